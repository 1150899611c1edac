/*
 * Supplies what the order confirmation windows share: building cells, turning record fields into
 * display text, rearranging controls, and reporting the user's answer. A derived window passes its
 * template and button ids to the constructor, then fills, hides and moves controls while it
 * initialises. On the first show fitTexts() widens the window if a text would be cut. A button or
 * a rejection stores answer_ and closes the window. The price format and the main button's first
 * position are kept between calls, so setPriceFormatOf() must run before price(), and
 * rememberMainButton() before the moves that shorten() accounts for.
 */
#include "dialogs/ScreenDialog.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QPushButton>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <set>

#include "KXCommonLib/controls/CKXStatic.h"
#include "KXCommonLib/controls/ControlMessages.h"
#include "RSSZentiq/core/AddinText.h"
#include "RSSZentiq/core/CMasterManager.h"
#include "platform/core/Text.h"
#include "platform/ui/FontCache.h"
#include "platform/ui/ListView.h"
#include "platform/ui/WindowOps.h"

using namespace platform::ui;

namespace rss::dialogs {

namespace {

QString Q(std::string_view text) {
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

}  // namespace

// A field that fills its whole width has no terminator, so the search stops at width instead of
// running into the next field. With width 4, "AB\0x" gives the two bytes "AB", which are then
// converted from code page 932 to UTF-8.
std::string RecordText(const char* field, std::size_t width) {
    const std::size_t length =
        static_cast<std::size_t>(std::find(field, field + width, '\0') - field);
    return platform::Cp932ToUtf8Lossy(std::string_view(field, length));
}

int32_t TextNumber(std::string_view text) {
    // Clamped while still 64 bits wide, so 3000000000 becomes 2147483647 instead of wrapping to a
    // negative number.
    return static_cast<int32_t>(std::clamp<int64_t>(TextToInt64(text), INT32_MIN, INT32_MAX));
}

DialogItem Cell(int32_t id, int32_t x, int32_t y, int32_t cx, const char* text, uint32_t style) {
    return TemplateItem(id, ControlKind::Static, x, y, cx, 12, text, style);
}

// The ids listed in plainStatics get an ordinary control, the other statics a CKXStatic, and
// custom items a ListView. The set is captured by value because the creators run after this
// function has returned. If an item has both the centre and the right style, centre wins.
ControlFactory CellFactory(std::initializer_list<int32_t> plainStatics) {
    ControlFactory factory;
    const std::set<int32_t> plain(plainStatics);
    factory.setKindCreator(ControlKind::Static, [plain](QWidget* parent, const DialogItem& item) {
        if (plain.count(item.id) != 0) {
            return CreatePlainControl(parent, item);
        }
        const CKXStatic::Alignment alignment = (item.style & kStyleCenter) ? CKXStatic::kAlignCenter
                                               : (item.style & kStyleRight) ? CKXStatic::kAlignRight
                                                                            : CKXStatic::kAlignLeft;
        auto* cell = new CKXStatic(parent, alignment, CKXStatic::Build::AddIn);
        cell->SetWindowText(item.text);
        return static_cast<QWidget*>(cell);
    });
    factory.setKindCreator(ControlKind::Custom, [](QWidget* parent, const DialogItem&) {
        return static_cast<QWidget*>(new ListView(parent));
    });
    return factory;
}

// receipt_ is worked out once here, so receipt handling does not need the items later.
ScreenDialog::ScreenDialog(DialogTemplate dialogTemplate, const ControlFactory& factory,
                           int32_t screen, const ScreenLinkItems& items,
                           const WindowContext& context, int32_t mainButton, int32_t backButton)
    : TemplateDialog(std::move(dialogTemplate), nullptr, factory),
      screen_(screen),
      receipt_(items.confirmAccept == "2"),
      items_(items),
      context_(context),
      mainButton_(mainButton),
      backButton_(backButton) {}

// Confirmation screens such as 2008 have no entry and yield an empty caption. The four cancel
// receipts share one text.
const char* ReceiptCaption(int32_t screen) {
    switch (screen) {
        case 2009:
            return "単一注文受付";
        case 2011:
            return "IfDone注文受付";
        case 2013:
            return "OCO注文受付";
        case 2015:
            return "IfDoneOCO注文受付";
        case 2016:
            return "ストリーミング注文受付";
        case 2017:
            return "クイック注文受付";
        case 2019:
            return "注文変更受付";
        case 2021:
        case 2023:
        case 2025:
        case 2027:
            return "注文取消受付";
        case 2029:
            return "全決済注文受付";
        default:
            return "";
    }
}

// The main button now reads as a close button, but pressing it still answers kAnswerMain. With the
// back button hidden, press(kAnswerBack) ends in reject().
void ScreenDialog::showAsReceipt(int32_t messageId) {
    setCaption(ReceiptCaption(screen_));
    setCell(messageId, kAcceptedLine);
    setButtonText(mainButton_, "閉じる");
    hideRange(backButton_, backButton_);
}

// Both buttons end the dialog with the same kIdOkButton code, so answer_ is what tells them apart.
// It is set before endDialog() so that it is in place once the dialog has ended.
void ScreenDialog::onCommand(int32_t id) {
    if (id == mainButton_ || id == backButton_) {
        answer_ = id == mainButton_ ? kAnswerMain : kAnswerBack;
        endDialog(kIdOkButton);
        return;
    }
    if (id == kIdCancelButton) {
        reject();
    }
}

// The cancel command and the fallback in press() meet here, so answer_ reads kAnswerClosed for
// both.
void ScreenDialog::reject() {
    answer_ = kAnswerClosed;
    TemplateDialog::reject();
}

void ScreenDialog::showEvent(QShowEvent* event) {
    // Runs before the base handles the show, when the window's texts and layout are set. Texts
    // changed after the first show are not fitted again.
    fitTexts();
    TemplateDialog::showEvent(event);
}

// Works in three stages: cells too narrow for a margin of 4 get the tight margin, the window is
// widened by the largest factor still needed, and cells that remain too narrow lose their margin.
void ScreenDialog::fitTexts() {
    if (fitted_) {
        return;
    }
    fitted_ = true;
    // A cell's one-line text in its font, and the room it has inside the border (1 pixel) within
    // a margin.
    struct Fitted {
        CKXStatic* cell;
        int32_t textWidth;
    };
    std::vector<Fitted> tight;
    double factor = 1.0;
    for (CKXStatic* c : DescendantsOfType<CKXStatic>(this)) {
        const std::string& text = c->GetWindowText();
        // Multi-line texts are left out because the measurement is for one line. The width test
        // also keeps the division below away from zero.
        if (text.empty() || text.find('\n') != std::string::npos || c->width() <= 0) {
            continue;
        }
        const auto* set =
            Font::fromHandle(static_cast<FontHandle>(SendToWidget(c, kGetFontMessage, 0, 0)));
        const LogicalFont font = set != nullptr ? set->logical() : DefaultGuiFont();
        const int32_t textWidth = ResolveFont(font).measurer.width(Q(text).toStdU16String());
        // The 2 is the border, one pixel on either side. A text of 100 pixels with margin 4 needs
        // 110, so a cell of 104 counts as tight and one of 110 does not.
        const auto needs = [textWidth](int32_t margin) { return textWidth + 2 + 2 * margin; };
        if (needs(4) <= c->width()) {
            continue;
        }
        c->SetTextMargin(kTightTextMargin);
        tight.push_back({c, textWidth});
        // Where the tight margin is enough by itself, the ratio is at most 1 and the factor is
        // unchanged.
        factor = std::max(factor, static_cast<double>(needs(kTightTextMargin)) / c->width());
    }
    if (factor > 1.0) {
        widen(std::min(factor, kWidestFit));
    }
    // Needed because kWidestFit may have capped the factor; c->width() is read afresh and reflects
    // the widening.
    for (const Fitted& f : tight) {
        if (f.textWidth + 2 + 2 * kTightTextMargin > f.cell->width()) {
            f.cell->SetTextMargin(0);  // the last resort before the text is cut
        }
    }
}

// Scales the left and right edges rather than the width, so neighbours that touch still touch. At
// factor 1.1 a child from 5 to 10 becomes 6 to 11 and the one starting at 10 also starts at 11; a
// scaled width of 6 would overlap it by a pixel. Heights stay as they are.
void ScreenDialog::widen(double factor) {
    const auto scaled = [factor](int32_t x) {
        // The small subtraction absorbs floating-point noise: 50 * 1.1 comes out slightly above 55
        // and would otherwise round up to 56.
        return static_cast<int32_t>(std::ceil(x * factor - 1e-9));
    };
    for (QWidget* child : ChildWindows(this)) {
        const int32_t left = scaled(child->x());
        const int32_t right = scaled(child->x() + child->width());
        child->setGeometry(left, child->y(), right - left, child->height());
    }
    resize(scaled(width()), height());
}

// Answers the window from code by clicking the real button, so the click takes the same route as a
// user's. A hidden or absent button, or another answer value, closes the window as rejected.
void ScreenDialog::press(int32_t answer) {
    if (answer == kAnswerMain || answer == kAnswerBack) {
        auto* button =
            dynamic_cast<QPushButton*>(control(answer == kAnswerMain ? mainButton_ : backButton_));
        if (button != nullptr && button->isVisibleTo(this)) {
            button->click();
            return;
        }
    }
    reject();
}

std::string ScreenDialog::code(std::string_view category, std::string_view codeText) const {
    if (context_.master == nullptr) {
        return "-";
    }
    return context_.master->GetCodeToStr(category, codeText, false);
}

// Without a master the format is empty, and price() then returns its fallback or nothing.
void ScreenDialog::setPriceFormatOf(std::string_view symbol) {
    priceFormat_ = context_.master != nullptr ? context_.master->GetPriceFormat(symbol) : "";
}

// With the format "%.3f", "110.5" becomes "110.500". Text that is not a number is read as 0 and
// gives "0.000", so callers test for missing prices themselves.
std::string ScreenDialog::price(std::string_view text, bool withFallback) const {
    if (priceFormat_.empty()) {
        return withFallback ? std::string(text) : std::string();
    }
    // The format is "%.<d>f" with the master's checked decimals, never a text from a record.
    char buffer[64];
    std::snprintf(buffer, sizeof buffer, priceFormat_.c_str(),
                  std::strtod(std::string(text).c_str(), nullptr));
    return buffer;
}

// Type 3 is the one that shows a date and time; other types show their code's text. A time of
// "0630" becomes "06:30". An empty time gets no colon unless alwaysColon is set, and then it shows
// as ":".
std::string ScreenDialog::expiry(std::string_view type, std::string_view date,
                                 std::string_view time, bool alwaysColon) const {
    if (TextNumber(type) != 3) {
        return code("有効期限", type);
    }
    std::string clock(time);
    if (!clock.empty() || alwaysColon) {
        // The position is limited to the text's length because insert() throws beyond the end: "6"
        // becomes "6:".
        clock.insert(std::min<std::size_t>(2, clock.size()), ":");
    }
    return FormatDateText(date) + " " + clock;
}

std::string ScreenDialog::storedExpiry(std::string_view type, std::string_view text) const {
    return TextNumber(type) == 3 ? std::string(text) : code("有効期限", type);
}

// Gives null both for an absent id and for a control that is not a CKXStatic, such as the plain
// statics of CellFactory(). cellText() therefore returns an empty string for those.
CKXStatic* ScreenDialog::cell(int32_t id) const {
    return dynamic_cast<CKXStatic*>(control(id));
}

std::string ScreenDialog::cellText(int32_t id) const {
    if (const CKXStatic* c = cell(id)) {
        return c->GetWindowText();
    }
    return {};
}

void ScreenDialog::setCell(int32_t id, std::string_view text) {
    if (CKXStatic* c = cell(id)) {
        c->SetWindowText(text);
    } else if (QWidget* plain = control(id)) {
        // Plain controls are written through Qt's "text" property, the same one describe() reads
        // back.
        plain->setProperty("text", Q(text));
    }
}

void ScreenDialog::setCaption(std::string_view text) {
    setWindowTitle(Q(text));
}

void ScreenDialog::setButtonText(int32_t id, std::string_view text) {
    if (auto* button = dynamic_cast<QPushButton*>(control(id))) {
        button->setText(Q(text));
    }
}

// Both ends are included and ids without a control are skipped. Hiding leaves the space empty;
// closing it is up to the move helpers.
void ScreenDialog::hideRange(int32_t first, int32_t last) {
    for (int32_t id = first; id <= last; ++id) {
        if (QWidget* c = control(id)) {
            c->hide();
        }
    }
}

void ScreenDialog::showIds(std::initializer_list<int32_t> ids) {
    for (int32_t id : ids) {
        if (QWidget* c = control(id)) {
            c->show();
        }
    }
}

// Selects by id, not by position, and takes hidden children along. The distance is in pixels, not
// template units.
void ScreenDialog::moveUp(int32_t first, int32_t last, int32_t pixels) {
    for (QWidget* child : ChildWindows(this)) {
        const int32_t id = ControlIdOf(child);
        if (id >= first && id <= last) {
            child->move(child->x(), child->y() - pixels);
        }
    }
}

int32_t ScreenDialog::topOf(int32_t id) const {
    const QWidget* c = control(id);
    return c != nullptr ? c->y() : 0;
}

// Moves the whole span by one distance, so the spacing inside it is kept. If which is at 400 and
// below ends at 300, a gap of 5 gives 400 - 305 = 95 pixels up, and which lands at 305. It must
// lie inside the span, and below outside it and already in place.
void ScreenDialog::moveUpSoThat(int32_t first, int32_t last, int32_t which, int32_t gap,
                                int32_t below) {
    const QWidget* lower = control(below);
    // topOf() returns 0 for an absent control, which would send the span downwards.
    if (lower == nullptr || control(which) == nullptr) {
        return;
    }
    moveUp(first, last, topOf(which) - (lower->y() + lower->height() + gap));
}

void ScreenDialog::rememberMainButton() {
    mainButtonTop_ = topOf(mainButton_);
}

// If the main button rose from 440 to 300, the window loses 140 pixels and the space under the
// button stays the same.
void ScreenDialog::shorten() {
    const int32_t moved = mainButtonTop_ - topOf(mainButton_);
    resize(width(), height() - moved);
}

void ScreenDialog::makeWarning(int32_t id) {
    if (CKXStatic* c = cell(id)) {
        c->SetColor(Rgb(255, 0, 0), Rgb(255, 255, 255), 0);
    }
}

// The column order is relied on by fillSettleList(), which writes time, quantity and price to
// columns 0, 1 and 2.
void ScreenDialog::addSettleColumns(int32_t listId) {
    if (auto* list = dynamic_cast<ListView*>(control(listId))) {
        list->insertColumn(-1, "約定成立日時", 120);
        list->insertColumn(-1, "数量", 70);
        list->insertColumn(-1, "約定価格", 70);
    }
}

void ScreenDialog::fillSettleList(int32_t listId) {
    auto* list = dynamic_cast<ListView*>(control(listId));
    if (list == nullptr) {
        return;
    }
    int32_t index = 0;
    for (const RssCloseConditionRow& row : items_.closeConditions) {
        const int32_t at = list->insertRow(-1, FieldText(row.executionDateTime));
        list->setRowText(at, 1, FieldText(row.closeQty));
        list->setRowText(at, 2, FieldText(row.executionPrice));
        // Selects rows 0, 2, 4 and so on, whatever they hold.
        list->setRowSelected(at, index % 2 == 0);
        ++index;
    }
    // The date and time column is widened to its longest text where the list has the room: at
    // its 120 pixels the substitute face cuts the seconds.
    const int32_t set = list->columnWidthPixels(0);
    // The room is what the frame and the other two columns leave: a 300 pixel list with a frame of
    // 1 and columns of 70 has 158. A longest text needing 140 then gets 140, and one needing 170
    // gets 158.
    const int32_t room = list->width() - 2 * list->frameWidth() - list->columnWidthPixels(1) -
                         list->columnWidthPixels(2);
    list->resizeColumnToContents(0);
    // max(set, room) keeps the upper bound from falling below the lower one in a narrow list,
    // which std::clamp does not allow.
    list->setColumnWidth(0, std::clamp(list->columnWidthPixels(0), set, std::max(set, room)));
}

// Returns the window's state as compact JSON, with cells and buttons keyed by control id and list
// rows in one array.
std::string ScreenDialog::describe() const {
    QJsonObject window;
    window["screen"] = screen_;
    window["caption"] = windowTitle();
    QJsonObject cells;
    QJsonObject buttons;
    QJsonArray rows;
    for (QWidget* child : ChildWindows(this)) {
        // Asks whether the child would show with the window, so the result is the same before the
        // window itself is on screen. Hidden rows, and the entries of a hidden list, are left out.
        if (!child->isVisibleTo(this)) {
            continue;
        }
        const QString id = QString::number(ControlIdOf(child));
        if (const auto* c = dynamic_cast<const CKXStatic*>(child)) {
            cells[id] = Q(c->GetWindowText());
        } else if (const auto* button = dynamic_cast<const QPushButton*>(child)) {
            buttons[id] = button->text();
        } else if (const auto* list = dynamic_cast<const ListView*>(child)) {
            for (int32_t r = 0; r < list->rowCount(); ++r) {
                QJsonArray row;
                for (int32_t column = 0; column < list->columnCount(); ++column) {
                    row.append(Q(list->rowText(r, column)));
                }
                rows.append(QJsonObject{{"texts", row}, {"selected", list->rowSelected(r)}});
            }
        } else {
            cells[id] = child->property("text").toString();
        }
    }
    window["cells"] = cells;
    window["buttons"] = buttons;
    window["rows"] = rows;
    return QJsonDocument(window).toJson(QJsonDocument::Compact).toStdString();
}

}  // namespace rss::dialogs
