/*
 * Shows one borderless tip window that serves several kinds of chart tip. A caller's text is
 * measured, a screen rectangle is worked out, and Show stores a callback that paintEvent runs
 * whenever the window is drawn. The Show... methods that take a text give way to a tip already
 * visible, while the Replace... ones update it in place. Most rectangles come in the owner's
 * client coordinates, so Create has to supply the owner first; data tips come in screen
 * coordinates. When the pointer leaves m_rcHover, or a button or key is pressed, the tip hides and
 * passes the input on.
 */
#include "ChartEngineEx/controls/CMSToolTipCtrl.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <algorithm>

#include "platform/core/Text.h"
#include "platform/ui/FontCache.h"
#include "platform/ui/Keys.h"
#include "platform/ui/PainterContext.h"
#include "platform/ui/RecordingContext.h"
#include "platform/ui/Window.h"
#include "platform/ui/WindowOps.h"

using namespace platform::ui;

namespace {

// The same separators play different parts. In a data tip, 14 ends the label, 15 the value and 16
// the row; in a summary tip, 14 ends the row, 15 the heading and 16 a column.
constexpr std::string_view kSep14("\x14\x14", 2);
constexpr std::string_view kSep15("\x15\x15", 2);
constexpr std::string_view kSep16("\x16\x16", 2);
constexpr int32_t kBorder = 1;

// One table column: its cells joined by line feeds, and the width of the widest cell.
struct Column {
    std::string text;
    int32_t width = 0;
};

}  // namespace

CMSToolTipCtrl::CMSToolTipCtrl()
    // A tip window: the window system never activates it, so showing one leaves the chart's
    // window active and its keyboard focus where it was.
    : QWidget(nullptr, Qt::ToolTip | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint |
                           Qt::NoDropShadowWindowHint) {
    setAttribute(Qt::WA_ShowWithoutActivating);
    setFocusPolicy(Qt::NoFocus);
    // Without tracking, Qt reports moves only while a button is held, and mouseMoveEvent could not
    // notice the pointer leaving the hover area.
    setMouseTracking(true);
}

CMSToolTipCtrl::~CMSToolTipCtrl() {
    m_pOwner = nullptr;
}

bool CMSToolTipCtrl::Create(QWidget* pOwner) {
    m_pOwner = pOwner;
    return true;
}

// Used for measuring and again inside the paint callbacks; the two must agree or the text will not
// fit its window.
LogicalFont CMSToolTipCtrl::TipFont() {
    LogicalFont font = LogicalFont::fromPoints("VIVadi", 9);
    font.pitchAndFamily = kFamilySwiss;
    return font;
}

// Treats text as a single line of UTF-8. The height comes from the font alone, so it does not
// depend on the characters.
Size CMSToolTipCtrl::Measure(const LogicalFont& font, std::string_view text) const {
    const ResolvedFont& resolved = ResolveFont(font);
    const QString q = QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
    return {resolved.measurer.width(q.toStdU16String()), resolved.measurer.metrics().height};
}

// Moves the part before the first sep into head and leaves the rest in src. If sep is missing,
// both strings stay untouched, which lets ShowPositionSummaryTip go on to use the whole row.
bool CMSToolTipCtrl::SplitHead(std::string& src, std::string& head, std::string_view sep) {
    const std::size_t p = src.find(sep);
    if (p == std::string::npos)
        return false;
    head = src.substr(0, p);
    src = src.substr(p + sep.size());
    return true;
}

// Collects only pieces that are closed by sep: with "," as separator, "a,b,c" gives a and b, and c
// is dropped. Empty pieces are kept. Results are appended, so the returned count includes whatever
// out already held.
int32_t CMSToolTipCtrl::SplitToArray(std::string_view src, std::string_view sep,
                                     std::vector<std::string>& out) {
    std::size_t start = 0;
    while (true) {
        const std::size_t p = src.find(sep, start);
        if (p == std::string_view::npos)
            break;
        out.emplace_back(src.substr(start, p - start));
        start = p + sep.size();
    }
    return static_cast<int32_t>(out.size());
}

Rect CMSToolTipCtrl::GetWorkAreaAt(Point pt) {
    return WorkAreaAt(pt);
}

// Expects screen coordinates and slides the rectangle left without changing its size: with a work
// area ending at 1920, a tip from 1900 to 2000 moves to 1820 to 1920.
Rect CMSToolTipCtrl::CorrectRightEdge(Rect r) const {
    const Rect work = GetWorkAreaAt(r.topLeft());
    if (r.right > work.right)
        r = r.offsetBy(work.right - r.right, 0);
    return r;
}

void CMSToolTipCtrl::Show(const Rect& r, Content content) {
    content_ = std::move(content);
    // Forgets which kind of tip was shown. PlaceValueTip and ReplaceDataTip must therefore set
    // their own markers after calling Show, not before.
    m_nValueMode = -1;
    m_bDataTip = false;
    MoveWindowTo(this, r);
    if (!isVisible()) {
        show();  // a tip window is raised as it is shown
        update();
        return;
    }
    // A shown tip takes its new content at once: the pointer moves on, and a repaint asked for
    // would only be posted to the event loop and waited for.
    repaint();
}

void CMSToolTipCtrl::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    const Rect window = ClientRectOf(this);
    {
        PainterContext frame(painter, window);
        frame.fillRect(window, GetSystemColor(SystemColor::InfoBackground));
        frame.frameRect(window, Rgb(0, 0, 0));
    }
    if (!content_)
        return;
    painter.translate(kBorder, kBorder);
    const Rect client{0, 0, window.width() - 2 * kBorder, window.height() - 2 * kBorder};
    PainterContext dc(painter, client);
    // The callback draws from an origin inside the border but is given the full window size. For a
    // window 100 wide, w is 100 while the client area ends at 98, so offsets such as w - 3 have to
    // allow for both border pixels.
    content_(dc, window.width(), window.height());
}

void CMSToolTipCtrl::ShowToolTip(Rect rc, std::string_view text, int32_t nGap, int32_t nAlign) {
    if (isVisible() || rc.isEmpty())
        return;
    // Taken before rc.bottom is overwritten, so the hover area keeps the height of the caller's
    // item and not the 18 pixels of the tip.
    m_rcHover = {-nGap - 1, -1, rc.width() - nGap, rc.height() + 1};
    rc.bottom = rc.top + 18;
    rc = MapRect(m_pOwner, nullptr, rc);
    const Size size = Measure(TipFont(), text);
    Rect tip;
    // Alignment 1 puts the tip to the left of the item, nGap pixels away; other values put it
    // directly above, starting at the item's left edge.
    if (nAlign == 1) {
        tip.right = rc.left - nGap;
        tip.left = tip.right - size.cx - 3;
        tip.top = rc.top;
        tip.bottom = rc.top + 18;
    } else {
        tip = {rc.left, rc.top - 18, rc.left + size.cx + 3, rc.top};
        const Rect owner = WindowRectOnScreen(m_pOwner);
        // Slides the tip left when it would stick out past the owner's right edge.
        if (m_pOwner && tip.right > owner.right)
            tip = tip.offsetBy(owner.right - tip.right, 0);
    }
    // The callback runs at later paints too, when the caller's buffer behind the string_view may
    // be gone, so it needs a string of its own.
    const std::string copy(text);
    Show(tip, [copy, size](DrawingContext& dc, int32_t, int32_t) {
        ScopedFont font(dc, TipFont());
        // Centres the line in 18 pixels: a height of 14 starts at 2. A taller font starts at 0 and
        // not above the window.
        dc.textOut({0, std::max((18 - size.cy) / 2, 0)}, copy);
    });
}

void CMSToolTipCtrl::ShowValueTip(Rect rc, std::string_view text, int32_t nMode) {
    if (isVisible() || rc.isEmpty())
        return;
    PlaceValueTip(rc, text, nMode);
}

// An empty rectangle takes the tip away, whereas ReplaceDataTip ignores one and leaves the tip
// standing.
void CMSToolTipCtrl::ReplaceValueTip(Rect rc, std::string_view text, int32_t nMode) {
    if (rc.isEmpty()) {
        hide();
        return;
    }
    PlaceValueTip(rc, text, nMode);
}

void CMSToolTipCtrl::PlaceValueTip(Rect rc, std::string_view text, int32_t nMode) {
    const Size size = Measure(TipFont(), text);
    // Modes 0 and 1 keep the caller's width and grow in height, the others the reverse. A text 12
    // high adds 4 + 6 = 10 pixels above and below.
    if (nMode == 0 || nMode == 1) {
        rc.top -= 4 + size.cy / 2;
        rc.bottom += 4 + size.cy / 2;
    } else {
        rc.left -= 4 + size.cx / 2;
        rc.right += 4 + size.cx / 2;
    }
    // Relative to the tip's own client origin, with a pixel to spare around it: a 60 x 20 tip
    // gives {-1, -1, 61, 21}. It is set ahead of the early returns below, so it also holds for a
    // tip that merely moves.
    m_rcHover = {-1, -1, rc.width() + 1, rc.height() + 1};
    rc = MapRect(m_pOwner, nullptr, rc);
    if (isVisible() && m_nValueMode == nMode && m_strValueText == text) {
        // The same text: nothing to do at the same place, and at another place of the same size
        // the window only moves, what it shows stays.
        const Rect shown = WindowRectOnScreen(this);
        if (shown == rc)
            return;
        if (shown.width() == rc.width() && shown.height() == rc.height()) {
            MoveWindowTo(this, rc);
            return;
        }
    }
    const std::string copy(text);
    Show(rc, [copy, size, nMode](DrawingContext& dc, int32_t w, int32_t h) {
        dc.fillRect({0, 0, w - 1, h - 1}, Rgb(150, 255, 150));
        ScopedFont font(dc, TipFont());
        dc.setBackgroundMode(BackgroundMode::Transparent);
        // Mode 0 aligns left, mode 1 right, the others centre. With w = 100 and a text 40 wide, x
        // is 4, 51 or 31.
        const int32_t x = nMode == 0 ? 4 : (nMode == 1 ? w - size.cx - 9 : (w + 2 - size.cx) / 2);
        dc.textOut({x, std::max((h - size.cy) / 2, 0)}, copy);
    });
    // Recorded for the comparison above, and after Show, which resets m_nValueMode to -1.
    m_strValueText = copy;
    m_nValueMode = nMode;
}

void CMSToolTipCtrl::ShowDataTip(Rect rcScreen, std::string_view text, int32_t nOffset) {
    if (isVisible())
        return;
    ReplaceDataTip(rcScreen, text, nOffset);
}

void CMSToolTipCtrl::ReplaceDataTip(Rect rcScreen, std::string_view text, int32_t nOffset) {
    if (rcScreen.isEmpty() || text.empty())
        return;
    // The rectangle is already in screen coordinates, so it is not mapped from the owner as in the
    // other tips.
    const int32_t l = rcScreen.left + nOffset;
    const int32_t t = rcScreen.top + 30;
    if (ShowsDataTip() && m_strDataText == text) {
        // The same rows: the window only moves, what it shows and its size stay.
        MoveWindowTo(this, CorrectRightEdge({l, t, l + m_szDataTip.cx, t + m_szDataTip.cy}));
        return;
    }
    std::string left, right;
    int32_t width = 0;
    int32_t lineHeight = 0;
    int32_t rows = 0;
    std::vector<std::string> rowTexts;
    SplitToArray(text, kSep16, rowTexts);
    // Taken by value, because SplitHead eats the row from the front.
    for (std::string row : rowTexts) {
        std::string label, value;
        // A row without both separators is skipped and adds no height.
        if (!SplitHead(row, label, kSep14) || !SplitHead(row, value, kSep15))
            continue;
        left += label + "\n";
        right += value + "\n";
        // Labels and values are drawn into one rectangle, left-aligned and right-aligned.
        // Measuring them with two spaces between keeps them apart even in the widest row.
        const Size size = Measure(TipFont(), label + "  " + value);
        width = std::max(width, size.cx);
        lineHeight = size.cy;
        ++rows;
    }
    // Kept for the move-only path above. Three rows of 14 pixels give a height of 3 * 14 + 9 = 51.
    m_szDataTip = {width + 6, rows * lineHeight + 9};
    const Rect tip = CorrectRightEdge({l, t, l + m_szDataTip.cx, t + m_szDataTip.cy});
    Show(tip, [left, right](DrawingContext& dc, int32_t w, int32_t h) {
        // Leaves one pixel free on each side: with w = 100 the frame runs from 1 to 97 in a client
        // area that ends at 98.
        dc.frameRect({1, 1, w - 3, h - 3}, Rgb(133, 133, 133));
        ScopedFont font(dc, TipFont());
        dc.setBackgroundMode(BackgroundMode::Transparent);
        dc.drawText(left, {4, 4, w - 6, h - 2}, TextFormat::Left | TextFormat::NoPrefix);
        dc.drawText(right, {4, 4, w - 6, h - 2}, TextFormat::Right | TextFormat::NoPrefix);
    });
    m_strDataText.assign(text);
    m_bDataTip = true;
}

void CMSToolTipCtrl::ShowPositionTip(int32_t x, int32_t y, std::string_view text, int32_t nMode,
                                     COLORREF crText, COLORREF crBack, const LogicalFont& lf) {
    if (isVisible())
        return;
    ReplacePositionTip(x, y, text, nMode, crText, crBack, lf);
}

void CMSToolTipCtrl::ReplacePositionTip(int32_t x, int32_t y, std::string_view text, int32_t nMode,
                                        COLORREF crText, COLORREF crBack, const LogicalFont& lf) {
    std::vector<std::string> lines;
    SplitToArray(text, "\n", lines);
    // SplitToArray drops what follows the last line feed, so that part is fetched here. "A\nB"
    // gives one line and the rest "B"; "A\nB\n" gives two lines and an empty rest.
    const std::size_t lastFeed = text.rfind('\n');
    const std::string rest(lastFeed == std::string_view::npos ? text : text.substr(lastFeed + 1));
    int32_t maxWidth = 0;
    int32_t lastHeight = 0;
    auto widen = [&](const std::string& line) {
        const Size size = Measure(lf, line);
        const auto bytes = static_cast<double>(platform::Cp932ByteLength(line));
        // Adds two pixels and a tenth of a pixel per CP932 byte as slack: a line of 20 bytes and
        // 100 pixels counts as 104. A double-byte character therefore adds twice as much as a
        // single-byte one.
        maxWidth = std::max(maxWidth, static_cast<int32_t>(bytes * 0.1 + 2.0 + size.cx));
        lastHeight = size.cy;
    };
    for (const std::string& line : lines)
        widen(line);
    // The window's one-pixel border takes a pixel on each side of the text's room.
    maxWidth += 2 * kBorder;
    int32_t totalHeight = 0;
    // A text that ends in a line feed gets two extra pixels per line: two lines of 14 make 32.
    // Otherwise the rest counts as one more line without the extra, so "A\nB" makes 28.
    if (rest.empty()) {
        totalHeight = (lastHeight + 2) * static_cast<int32_t>(lines.size());
    } else {
        widen(rest);
        totalHeight = static_cast<int32_t>(lines.size() + 1) * lastHeight;
    }
    // Modes 0 and 1 place the tip left of x and centre it on y; the others place it 20 pixels
    // right of and below the point.
    Rect r = (nMode == 0 || nMode == 1)
                 ? Rect{x - maxWidth - 5, y - totalHeight / 2 - 2, x - 1, y + totalHeight / 2 + 2}
                 : Rect{x + 20, y + 20, x + 20 + maxWidth, y + 26 + totalHeight};
    m_rcHover = {-1, -1, r.width() + 1, r.height() + 1};
    // Mapped first, because the work area is looked up in screen coordinates.
    r = CorrectRightEdge(MapRect(m_pOwner, nullptr, r));
    const std::string copy(text);
    Show(r, [copy, crText, crBack, lf](DrawingContext& dc, int32_t w, int32_t h) {
        dc.fillRect({0, 0, w, h}, crBack);
        ScopedFont font(dc, lf);
        dc.setBackgroundMode(BackgroundMode::Transparent);
        dc.setTextColor(crText);
        dc.drawText(copy, {2, 2, w, h}, TextFormat::Left | TextFormat::NoPrefix);
    });
}

void CMSToolTipCtrl::ShowPositionSummaryTip(int32_t x, int32_t y, std::string_view text, int32_t,
                                            COLORREF crText, COLORREF crBack,
                                            const LogicalFont& lf) {
    if (isVisible() || text.empty())
        return;
    // Two tables, stacked when painted: rows without a heading go to plain, rows with one to
    // detail.
    std::vector<Column> plain, detail;
    int32_t plainRows = 0, detailRows = 0, lineHeight = 0;
    bool hasSP = false;
    auto measure = [&](const std::string& piece) {
        const Size size = Measure(lf, piece);
        lineHeight = size.cy;
        return size.cx;
    };
    // Adds a line to one column. Rows line up across columns only by counting line feeds, so later
    // rows should have as many cells as the first: a missing cell adds no line, and surplus cells
    // are dropped.
    auto append = [&](Column& column, const std::string& piece) {
        column.text += "\n" + piece;
        column.width = std::max(column.width, measure(piece));
    };
    std::vector<std::string> rows;
    SplitToArray(text, kSep14, rows);
    for (std::string row : rows) {
        std::string head;
        if (SplitHead(row, head, kSep15)) {
            ++detailRows;
            std::vector<std::string> columns;
            SplitToArray(row, kSep16, columns);
            if (detail.empty()) {
                // Column 0 holds the headings, which is why the cells of a row are shifted by one
                // below.
                detail.push_back({head, measure(head)});
                for (const std::string& c : columns)
                    detail.push_back({c, measure(c)});
            } else {
                append(detail[0], head);
                for (std::size_t k = 1; k < detail.size() && k - 1 < columns.size(); ++k)
                    append(detail[k], columns[k - 1]);
            }
        } else {
            ++plainRows;
            hasSP = hasSP || row.find("SP") != std::string::npos;
            std::vector<std::string> columns;
            SplitToArray(row, kSep16, columns);
            if (plain.empty()) {
                for (const std::string& c : columns)
                    plain.push_back({c, measure(c)});
            } else {
                for (std::size_t i = 0; i < plain.size() && i < columns.size(); ++i)
                    append(plain[i], columns[i]);
            }
        }
    }
    const Size space = Measure(lf, " ");
    lineHeight = space.cy;
    auto sum = [](const std::vector<Column>& cs) {
        int32_t total = 0;
        for (const Column& c : cs)
            total += c.width;
        return total;
    };
    // Must match the painting below, which leaves no space after a column containing "SP". Widths
    // 30, 20 and 10 with a space of 4 give 68, or 64 if such a column is present.
    int32_t plainWidth = 0;
    if (!plain.empty())
        plainWidth =
            sum(plain) + space.cx * static_cast<int32_t>(plain.size() - 1) - (hasSP ? space.cx : 0);
    int32_t detailWidth = 0;
    if (!detail.empty())
        detailWidth = sum(detail) + space.cx * static_cast<int32_t>(detail.size() - 1);
    Rect r{x + 20, y + 20, x + 26 + std::max(plainWidth, detailWidth),
           y + 26 + lineHeight * (plainRows + detailRows)};
    m_rcHover = {-1, -1, r.width() + 1, r.height() + 1};
    r = CorrectRightEdge(MapRect(m_pOwner, nullptr, r));
    Show(r, [=](DrawingContext& dc, int32_t w, int32_t h) {
        dc.fillRect({0, 0, w, h}, crBack);
        ScopedFont font(dc, lf);
        dc.setBackgroundMode(BackgroundMode::Transparent);
        dc.setTextColor(crText);
        const int32_t plainBottom = 2 + space.cy * plainRows;
        // The left edge stays at 2 while the right edge advances, so right-aligned text ends at
        // its own column's edge: widths 30 and 20 with a space of 4 end at 32 and 56.
        Rect band{2, 2, 2, plainBottom};
        for (const Column& c : plain) {
            band.right += c.width;
            dc.drawText(c.text, band, TextFormat::Right | TextFormat::NoPrefix);
            if (c.text.find("SP") == std::string::npos)
                band.right += space.cx;
        }
        const int32_t detailBottom = plainBottom + space.cy * detailRows;
        // Detail rows are indented by one space. With a space of 4 and widths 30 and 20, the
        // headings take 6 to 36 and the next column 40 to 60.
        int32_t right = space.cx + 2;
        for (std::size_t k = 0; k < detail.size(); ++k) {
            const Column& c = detail[k];
            if (k == 0) {
                dc.drawText(c.text, {right, plainBottom, right + c.width, detailBottom},
                            TextFormat::Left | TextFormat::NoPrefix);
                right += c.width;
            } else {
                right += space.cx + c.width;
                dc.drawText(c.text, {right - c.width, plainBottom, right, detailBottom},
                            TextFormat::Right | TextFormat::NoPrefix);
            }
        }
    });
}

// Finds who should get the input the tip intercepted. Over the tip itself, or over no window, that
// is the owner, which may be null.
QWidget* CMSToolTipCtrl::TargetAt(Point screen) const {
    QWidget* under = WindowAtPoint(screen);
    if (!under || under == this || under->window() == this)
        return m_pOwner;
    return under;
}

int32_t CMSToolTipCtrl::HitTest(QWidget* target, Point screen) const {
    if (!target)
        return HTNOWHERE;
    const platform::WindowHandle handle = HandleOfWidget(target);
    if (handle != 0) {
        const platform::MessageResult hit = platform::MessageQueue::ui().send(
            handle, WM_NCHITTEST, 0, MakePointLParam(screen.x, screen.y));
        // HTNOWHERE is 0 as well, so that answer counts as no answer and the client rectangle
        // decides.
        if (hit != 0)
            return static_cast<int32_t>(hit);
    }
    return ClientRectOf(target).contains(ScreenToClient(target, screen)) ? HTCLIENT : HTNOWHERE;
}

void CMSToolTipCtrl::mousePressEvent(QMouseEvent* event) {
    uint32_t client = 0, nonClient = 0;
    switch (event->button()) {
        case Qt::LeftButton:
            client = WM_LBUTTONDOWN;
            nonClient = WM_NCLBUTTONDOWN;
            break;
        case Qt::RightButton:
            client = WM_RBUTTONDOWN;
            nonClient = WM_NCRBUTTONDOWN;
            break;
        case Qt::MiddleButton:
            client = WM_MBUTTONDOWN;
            nonClient = WM_NCMBUTTONDOWN;
            break;
        default:
            // Other buttons are not passed on and leave the tip showing.
            return;
    }
    const QPoint global = event->globalPosition().toPoint();
    const Point screen{global.x(), global.y()};
    // Target and hit code are settled first; then the tip gives up the capture and hides, and the
    // press is posted to the target, so the click that dismisses the tip still takes effect there.
    QWidget* target = TargetAt(screen);
    const int32_t hit = HitTest(target, screen);
    ReleaseCaptureFrom(this);
    hide();
    const platform::WindowHandle handle = HandleOfWidget(target);
    // Following the Win32 convention, client messages carry client coordinates, while non-client
    // ones carry screen coordinates and the hit code in wParam.
    if (hit == HTCLIENT) {
        const Point p = ScreenToClient(target, screen);
        platform::MessageQueue::ui().post(handle, client, 0, MakePointLParam(p.x, p.y));
    } else {
        platform::MessageQueue::ui().post(handle, nonClient, static_cast<platform::WParam>(hit),
                                          MakePointLParam(screen.x, screen.y));
    }
}

// Keys go to the owner, wherever the pointer is, since the tip stands in for it. Alt turns the
// message into WM_SYSKEYDOWN, as Windows does.
void CMSToolTipCtrl::keyPressEvent(QKeyEvent* event) {
    ReleaseCaptureFrom(this);
    hide();
    const uint32_t message = (event->modifiers() & Qt::AltModifier) ? WM_SYSKEYDOWN : WM_KEYDOWN;
    platform::MessageQueue::ui().post(HandleOfWidget(m_pOwner), message,
                                      static_cast<platform::WParam>(KeyCodeOf(
                                          event->key(), event->modifiers() & Qt::KeypadModifier)),
                                      0);
}

void CMSToolTipCtrl::mouseMoveEvent(QMouseEvent* event) {
    const QPoint local = event->position().toPoint();
    // The window's client area starts inside its border.
    if (m_rcHover.contains({local.x() - kBorder, local.y() - kBorder}))
        return;
    ReleaseCaptureFrom(this);
    const QPoint global = event->globalPosition().toPoint();
    const Point screen{global.x(), global.y()};
    QWidget* target = TargetAt(screen);
    // Sent and not posted, so the target has handled the end of this tip before the move message
    // posted below can prompt it to ask for another.
    platform::MessageQueue::ui().send(HandleOfWidget(target), WM_TOOLTIP_HIDE, 0, 0);
    hide();
    const int32_t hit = HitTest(target, screen);
    const platform::WindowHandle handle = HandleOfWidget(target);
    if (hit == HTCLIENT) {
        const Point p = ScreenToClient(target, screen);
        platform::MessageQueue::ui().post(handle, WM_MOUSEMOVE, 0, MakePointLParam(p.x, p.y));
    } else {
        platform::MessageQueue::ui().post(handle, WM_NCMOUSEMOVE,
                                          static_cast<platform::WParam>(hit),
                                          MakePointLParam(screen.x, screen.y));
    }
}
