// One price notice on the quick-order rate panel with 1,000 open positions of the pair in its
// position panel, as the UI thread handles it: the notice read and formatted, the four rate
// buttons given their prices, the positions revalued, the valuation row of the grid written, and
// the paint of what the notice invalidated, which the panel holds for its next frame.
//
// Against the floor: the same 64-bit valuation of the same 1,000 positions in a bare loop over
// integers parsed once, and a hand-written widget that repaints the same kind of content the
// notice changes on the panel: on each side the price button's picture under the price text and
// the price in the same three fonts (head, big digits, tail) where the old or the new text lies,
// and the two valuation cells (background and right-aligned figure). It invalidates only those
// areas, except when a side's price turns (a rise after a fall, or the other way): then, as on
// the panel, the side's price button and amount label show the other direction's picture and
// are painted whole, the label with its amount.
//
// Notices come one per 20 ms, past the panel's frame interval, so every notice's frame opens and
// paints; after each notice both sides run the same event loop for the same time. The time
// counted is the UI thread's processor time over the whole run (its waits cost nothing), and the
// paint events of each side's widgets (each event once, as its widget gets it) and the area they
// cover are counted and printed per notice beside it: a side that held its paints back would show
// fewer, not a lower cost. The panel paints each widget the notice changed (the two price
// buttons, the grid's valuation cells and, when a price turns, its amount label): three or more
// paint events where the floor's one widget takes one. Both sides run in one process on one
// processor, in windows of the same size on the offscreen platform, each warmed up first; the two
// take turns run by run so that both meet the same machine load, which is printed. Prints the
// medians per notice, the paints and painted pixels per notice and the ratio (goal: at most
// 1.5).

#include <QApplication>
#include <QEventLoop>
#include <QFontMetrics>
#include <QImage>
#include <QPaintEvent>
#include <QPainter>
#include <QTimer>
#include <QWidget>
#include <algorithm>
#include <chrono>
#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <memory>
#include <string>
#include <vector>

#include "CPositionForm.h"
#include "KXBizManager/master/CMasterManager.h"
#include "KXBizManager/reply/ReplyStatus.h"
#include "KXCommonLib/theme/CThemeManager.h"
#include "KXGridEx/grid/CKXGrid.h"
#include "QuickOrderMath.h"
#include "QuickRateButton.h"
#include "SameCpu.h"
#include "Scr2006Form.h"
#include "platform/core/AppPath.h"
#include "platform/core/QtMessagePump.h"
#include "platform/ui/Bitmap.h"
#include "platform/ui/Font.h"
#include "platform/ui/FontCache.h"
#include "platform/ui/PaintTracking.h"
#include "tradeagent-api/ListDataImpl.h"
#include "tradeagent-api/MappedMessage.h"
#include "tradeagent-api/MappedRecordData.h"

namespace {

constexpr int kNotices = 200;
// Past the panel's frame interval (16 ms), so each notice's frame is painted before the next.
constexpr int kNoticeSpacingMs = 20;
constexpr int kPositions = 1000;
constexpr int kRuns = 9;

using MessagePtr = kxl::RefCountedPtr<kxl::VodavoZeverMessage>;

MessagePtr Message(const std::string& type, kxl::MessageKindEnum kind,
                   const std::vector<std::pair<std::string, std::string>>& body) {
    kxl::RefCountedPtr<kxl::MappedMessage> m(new kxl::MappedMessage());
    m->header().setMessageTypeId(type);
    m->header().setMessageKind(kind);
    for (const auto& [name, value] : body)
        m->setFieldValue(name, value);
    return MessagePtr(m.get());
}

// The product master of USD/JPY as the gateway sends it.
void LoadMaster() {
    kxl::RefCountedPtr<kxl::MappedMessage> reply(new kxl::MappedMessage());
    reply->header().setMessageTypeId("util/GetAllProductList");
    reply->header().setMessageKind(kxl::MESSAGE_REPLY);
    kxl::RefCountedPtr<kxl::ListDataImpl> list(new kxl::ListDataImpl("allProductList"));
    kxl::RefCountedPtr<kxl::MappedRecordData> product(new kxl::MappedRecordData());
    product->setFieldValue("productId", std::string("SPOT_USD/JPY"));
    product->setFieldValue("currencyPair", std::string("USD/JPY"));
    product->setFieldValue("productName", std::string("米ドル/円"));
    product->setFieldValue("tickPrice", std::string("0.001"));
    product->setFieldValue("tradeRuleTradeUnit", std::string("10000"));
    product->setFieldValue("tradeRuleOrderMaxQuantity", std::string("1000000"));
    product->setFieldValue("tradeRulePriceLimit", std::string("10.000"));
    product->setFieldValue("tradeRuleCanProductTradeType", std::string("1"));
    list->addElement(product.get());
    reply->setFieldValue("allProductList", list);
    MasterManager()->onReplyGetAllProductList(MessagePtr(reply.get()));
}

// Prices that move by a few pips a notice, mostly upwards, as a quiet market does.
std::vector<MessagePtr> Notices() {
    std::vector<MessagePtr> notices;
    for (int i = 0; i < kNotices; ++i) {
        char bid[16], ask[16];
        const int milli = 120 + (i * 37) % 800;
        std::snprintf(bid, sizeof bid, "150.%03d", milli);
        std::snprintf(ask, sizeof ask, "150.%03d", milli + 3);
        notices.push_back(Message("price", kxl::MESSAGE_NOTICE,
                                  {{"symbolCode", "USD/JPY"},
                                   {"bidPrice", bid},
                                   {"askPrice", ask},
                                   {"bidAmount", "5000000.00"},
                                   {"askAmount", "4000000.00"}}));
    }
    return notices;
}

// The event loop after a notice, the same time for both sides: the posted events, the frame's
// timer and the paints it makes.
void RunLoopUntilNextNotice() {
    QEventLoop loop;
    QTimer::singleShot(kNoticeSpacingMs, Qt::PreciseTimer, &loop, &QEventLoop::quit);
    loop.exec();
}

double ThreadCpuMs() {
    timespec ts{};
    ::clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
    return ts.tv_sec * 1000.0 + ts.tv_nsec / 1e6;
}

// Counts the paint events of the widgets of each side's window, and the area they paint. The
// program's paint tracker hands every paint event on again inside its paint scope; only that
// delivery, which paints, is counted (the first one never reaches the widget).
class PaintCounter : public QObject {
public:
    PaintCounter(QWidget* ours, QWidget* floor) : ours_(ours), floor_(floor) {}
    struct Tally {
        long paints = 0;
        int64_t pixels = 0;
    };
    Tally ours, floor;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() != QEvent::Paint || !platform::ui::IsPainting())
            return false;
        auto* widget = qobject_cast<QWidget*>(watched);
        if (widget == nullptr)
            return false;
        Tally* tally = nullptr;
        if (widget == ours_ || ours_->isAncestorOf(widget))
            tally = &ours;
        else if (widget == floor_ || floor_->isAncestorOf(widget))
            tally = &floor;
        if (tally == nullptr)
            return false;
        ++tally->paints;
        for (const QRect& r : static_cast<QPaintEvent*>(event)->region())
            tally->pixels += static_cast<int64_t>(r.width()) * r.height();
        return false;
    }

private:
    QWidget* ours_;
    QWidget* floor_;
};

// The floor's widget: the panel's two price buttons and two valuation cells, drawn directly.
class FloorPanel : public QWidget {
public:
    // The direction a price shows, as the index of its picture: rise, unchanged, fall.
    enum Direction { kRise, kUnchanged, kFall };
    struct Side {
        QRect button;        // in this widget
        QImage pictures[3];  // the button's pictures by direction, its size
        QRect label;         // the amount label, in this widget
        QImage labels[3];    // the label's pictures by direction, its size
        QString labelText;   // the label's caption and amount
        int direction = kUnchanged;
        int64_t last = 0;  // the last price, scaled
        QString head, big, tail;
        QRect ink;  // where the last text lies
    };
    struct Cell {
        QRect rect;
        QString text;
    };

    FloorPanel(QWidget* parent, const platform::ui::LogicalFont& buttonFont,
               const platform::ui::LogicalFont& cellFont)
        : QWidget(parent) {
        setAttribute(Qt::WA_OpaquePaintEvent);
        platform::ui::LogicalFont small = buttonFont;
        small.weight = 700;
        small.face = "メイリオ";
        small.charSet = 238;
        platform::ui::LogicalFont big = small;
        big.weight = 800;
        big.height = static_cast<int32_t>(big.height * 2.4);
        label_ = platform::ui::ResolveFont(buttonFont).font;
        small_ = platform::ui::ResolveFont(small).font;
        big_ = platform::ui::ResolveFont(big).font;
        cell_ = platform::ui::ResolveFont(cellFont).font;
    }

    Side sides[2];
    Cell cells[2];

    // A side's new price ("150.123": head "150.", big "12", tail "3"), scaled the price as an
    // integer.
    void SetPrice(int i, const std::string& price, int64_t scaled) {
        Side& s = sides[i];
        const QString text = QString::fromStdString(price);
        s.head = text.left(text.size() - 3);
        s.big = text.mid(text.size() - 3, 2);
        s.tail = text.right(1);
        const int direction = s.last == 0       ? kUnchanged
                              : scaled > s.last ? kRise
                              : scaled < s.last ? kFall
                                                : kUnchanged;
        s.last = scaled;
        const QRect ink = Ink(s);
        if (direction != s.direction) {
            s.direction = direction;
            update(s.button);
            update(s.label);
        } else {
            update(s.ink.united(ink));
        }
        s.ink = ink;
    }
    void SetCell(int i, const std::string& text) {
        cells[i].text = QString::fromStdString(text);
        update(cells[i].rect);
    }

protected:
    void paintEvent(QPaintEvent* event) override {
        QPainter painter(this);
        for (const Side& s : sides) {
            if (event->rect().intersects(s.label)) {
                painter.drawImage(s.label, s.labels[s.direction]);
                painter.setPen(Qt::white);
                painter.setFont(label_);
                painter.drawText(s.label.adjusted(4, 0, -4, 0), Qt::AlignCenter, s.labelText);
            }
            const QRect area = event->rect().intersected(s.button);
            if (area.isEmpty())
                continue;
            painter.drawImage(area, s.pictures[s.direction], area.translated(-s.button.topLeft()));
            const Layout l = LayOut(s);
            painter.setPen(Qt::white);
            painter.setFont(small_);
            painter.drawText(l.head, s.head);
            painter.setFont(big_);
            painter.drawText(l.big, s.big);
            painter.setFont(small_);
            painter.drawText(l.tail, s.tail);
        }
        painter.setFont(cell_);
        for (const Cell& c : cells) {
            if (!event->rect().intersects(c.rect))
                continue;
            painter.fillRect(c.rect, QColor(40, 40, 48));
            painter.setPen(Qt::white);
            painter.drawText(c.rect.adjusted(2, 0, -3, 0), Qt::AlignRight | Qt::AlignVCenter,
                             c.text);
        }
    }

private:
    struct Layout {
        QPoint head, big, tail;  // baselines
        int right = 0;
    };
    Layout LayOut(const Side& s) const {
        const QFontMetrics sm(small_), bm(big_);
        const int wh = sm.horizontalAdvance(s.head);
        const int wb = bm.horizontalAdvance(s.big);
        const int wt = sm.horizontalAdvance(s.tail);
        const QRect& r = s.button;
        const int x0 = r.left() + (r.width() - wh - wb - wt) / 2;
        const int bb = r.bottom() - (r.height() - bm.height()) / 2;
        Layout l;
        l.head = {x0, bb - bm.descent()};
        l.big = {x0 + wh, bb - bm.descent()};
        l.tail = {x0 + wh + wb, bb - bm.descent()};
        l.right = x0 + wh + wb + wt;
        return l;
    }
    QRect Ink(const Side& s) const {
        const Layout l = LayOut(s);
        const QFontMetrics bm(big_);
        return QRect(QPoint(l.head.x() - 2, l.big.y() - bm.ascent() - 1),
                     QPoint(l.right + 2, l.big.y() + bm.descent() + 1))
            .intersected(s.button);
    }

    QFont label_, small_, big_, cell_;
};

}  // namespace

int main(int argc, char** argv) {
    ::setenv("QT_QPA_PLATFORM", "offscreen", 0);
    QApplication app(argc, argv);
    platform::QtMessagePump pump;
    const int cpu = kxbench::KeepOnCurrentCpu();
    std::setlocale(LC_NUMERIC, "C");
    platform::SetAppPathForTesting(KX_RESOURCES_DIR);
    ThemeManager()->ChangeTheme(0);
    ThemeManager()->ChangeThemeImage(0);
    LoadMaster();

    QWidget host;
    host.resize(300, 360);
    auto panel = std::make_unique<Scr2006Form>();
    panel->CreateForm(&host);
    panel->OnInitialUpdate();
    panel->OnSelchangeCodeCombo("USD/JPY");
    panel->TogglePositionPanel();
    CPositionForm* positions = panel->GetPositionForm();
    std::vector<int64_t> executions;
    std::vector<int32_t> lots;
    for (int i = 0; i < kPositions; ++i) {
        auto p = std::make_unique<CPositionData>();
        p->cContractId = "C" + std::to_string(i);
        p->cSubNo = "1";
        p->currencyPair = "USD/JPY";
        p->productId = "SPOT_USD/JPY";
        p->buySellType = i % 2 ? "1" : "3";
        p->noSettledAmount = p->possibleOrderAmount = 1 + i % 5;
        char price[16];
        std::snprintf(price, sizeof price, "150.%03d", (i * 7) % 1000);
        p->executionPrice = price;
        executions.push_back(QuickPriceToScaled(price, 3));
        lots.push_back(p->noSettledAmount);
        positions->AppendPosition(std::move(p));
    }
    positions->DispPositionSum(true);
    host.show();
    QApplication::processEvents();

    // The floor in a window of its own, the same size, laid out like the panel.
    QuickRateButton* bid = panel->RateButton(Scr2006Form::IDC_BID);
    QuickRateButton* ask = panel->RateButton(Scr2006Form::IDC_ASK);
    CKXGrid* grid = positions->Grid();
    const platform::ui::Font* buttonFont = platform::ui::Font::fromHandle(bid->GetFontHandle());
    if (buttonFont == nullptr) {
        std::fprintf(stderr, "the rate buttons have no font\n");
        return 1;
    }
    QWidget floorHost;
    floorHost.resize(host.size());
    FloorPanel floor(&floorHost, buttonFont->logical(),
                     platform::ui::LogicalFont::fromPoints("MS UI Gothic", 9));
    floor.setGeometry(panel->geometry());
    // The pictures of the panel's font size: rise, unchanged and fall of the bid side's price
    // button and amount label, then the ask side's.
    const int32_t buttonPictures[2][3] = {{342, 344, 346}, {348, 350, 352}};
    const int32_t labelPictures[2][3] = {{341, 343, 345}, {347, 349, 351}};
    QuickRateButton* buttons[2] = {bid, ask};
    QuickRateButton* labels[2] = {panel->RateButton(Scr2006Form::IDC_BID_AMOUNT),
                                  panel->RateButton(Scr2006Form::IDC_ASK_AMOUNT)};
    const auto picture = [](int32_t index, QSize size) {
        const ThemeImage image = ThemeManager()->GetImageHandle(index);
        return image ? image->image().scaled(size) : QImage(size, QImage::Format_RGB32);
    };
    for (int i = 0; i < 2; ++i) {
        FloorPanel::Side& side = floor.sides[i];
        side.button = buttons[i]->geometry();
        side.label = labels[i]->geometry();
        for (int d = 0; d < 3; ++d) {
            side.pictures[d] = picture(buttonPictures[i][d], buttons[i]->size());
            side.labels[d] = picture(labelPictures[i][d], labels[i]->size());
        }
    }
    for (int i = 0; i < 2; ++i) {
        const platform::ui::Rect r = grid->cellRect(4, i == 0 ? 1 : 3);
        const QPoint at = grid->viewport()->mapTo(panel.get(), QPoint(r.left, r.top));
        floor.cells[i].rect = QRect(at, QSize(r.width(), r.height()));
    }
    floorHost.show();
    QApplication::processEvents();

    const std::vector<MessagePtr> notices = Notices();
    std::vector<std::pair<int64_t, int64_t>> quotes;
    std::vector<std::pair<std::string, std::string>> texts;
    for (const MessagePtr& notice : notices) {
        const std::string bidText = GetStringValue(notice, "bidPrice");
        const std::string askText = GetStringValue(notice, "askPrice");
        quotes.emplace_back(QuickPriceToScaled(bidText, 3), QuickPriceToScaled(askText, 3));
        texts.emplace_back(bidText, askText);
    }

    const auto ours = [&] {
        for (const MessagePtr& notice : notices) {
            PriceFeed().Publish(notice);
            RunLoopUntilNextNotice();
        }
    };
    volatile int64_t sink = 0;
    const auto reference = [&] {
        for (std::size_t n = 0; n < quotes.size(); ++n) {
            const auto [bidScaled, askScaled] = quotes[n];
            int64_t buys = 0, sells = 0;
            for (int i = 0; i < kPositions; ++i) {
                if (i % 2)
                    sells += (executions[i] - askScaled) * lots[i] * 10000 / 1000;
                else
                    buys += (bidScaled - executions[i]) * lots[i] * 10000 / 1000;
            }
            sink = sink + buys + sells;
            floor.SetPrice(0, texts[n].first, bidScaled);
            floor.SetPrice(1, texts[n].second, askScaled);
            floor.SetCell(0, std::to_string(sells));
            floor.SetCell(1, std::to_string(buys));
            RunLoopUntilNextNotice();
        }
    };

    // Warm-up, then the two sides by turns.
    PaintCounter paints(&host, &floorHost);
    app.installEventFilter(&paints);
    ours();
    // The labels' texts as the panel shows them once the notices gave them their amounts.
    for (int i = 0; i < 2; ++i) {
        floor.sides[i].labelText =
            QString::fromStdString(i == 0 ? labels[i]->GetWindowText() + labels[i]->GetSize()
                                          : labels[i]->GetSize() + labels[i]->GetWindowText());
    }
    reference();
    std::vector<double> oursMs, referenceMs;
    PaintCounter::Tally oursPaints, floorPaints;
    const auto time = [](const auto& run, const PaintCounter::Tally& counter,
                         PaintCounter::Tally& total) {
        const PaintCounter::Tally before = counter;
        const double start = ThreadCpuMs();
        run();
        const double used = ThreadCpuMs() - start;
        total.paints += counter.paints - before.paints;
        total.pixels += counter.pixels - before.pixels;
        return used;
    };
    for (int run = 0; run < kRuns; ++run) {
        oursMs.push_back(time(ours, paints.ours, oursPaints));
        referenceMs.push_back(time(reference, paints.floor, floorPaints));
    }
    app.removeEventFilter(&paints);
    const auto median = [](std::vector<double> v) {
        std::sort(v.begin(), v.end());
        return v[v.size() / 2];
    };
    const double oursMedian = median(oursMs);
    const double referenceMedian = median(referenceMs);
    double load[3] = {0, 0, 0};
    ::getloadavg(load, 3);
    const double timedNotices = static_cast<double>(kNotices) * kRuns;
    std::printf(
        "rate panel: %d price notices %d ms apart with %d positions, on cpu %d, load %.2f; "
        "per notice (processor time of the UI thread) ours %.1f us with %.2f paint events "
        "(%.0f pixels), floor %.1f us with %.2f paint events (%.0f pixels); ratio %.2f (goal: at "
        "most 1.5)\n",
        kNotices, kNoticeSpacingMs, kPositions, cpu, load[0], oursMedian * 1000.0 / kNotices,
        oursPaints.paints / timedNotices, oursPaints.pixels / timedNotices,
        referenceMedian * 1000.0 / kNotices, floorPaints.paints / timedNotices,
        floorPaints.pixels / timedNotices, oursMedian / referenceMedian);
    panel->OnDestroy();
    panel.reset();
    return 0;
}
