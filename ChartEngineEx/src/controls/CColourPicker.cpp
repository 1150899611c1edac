/*
 * Lets the user choose a colour through a button that shows the current one as a swatch and opens
 * a palette below itself. A click runs OnClicked, which opens a CColourPopup with the button as
 * its owner. The pop-up reports back by message: WM_COLOURPICKER_SELCHANGE while the highlight
 * moves, then one closing message from FinishSelection. OnMessage receives these, updates the
 * button's colour and relays them to the parent window with the control's id. m_bPopupOpen keeps
 * the button drawn as pushed between opening and that closing message.
 */
#include "ChartEngineEx/controls/CColourPicker.h"

#include <QEvent>
#include <QHelpEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QToolTip>
#include <algorithm>

#include "platform/ui/CommonDialogs.h"
#include "platform/ui/FontCache.h"
#include "platform/ui/PainterContext.h"
#include "platform/ui/WindowOps.h"

using namespace platform::ui;

namespace {

// The system metrics the picker is sized with: the 3-D edge and the scroll-bar arrow.
constexpr int32_t kEdge = 2;
constexpr int32_t kThumb = 17;

// The drop-down arrow of a scroll bar's down button, into rect.
void DrawDownArrowButton(DrawingContext& dc, const Rect& rect, bool pushed, bool inactive) {
    dc.fillRect(rect, GetSystemColor(SystemColor::ButtonFace));
    if (pushed)
        dc.frameRect(rect, GetSystemColor(SystemColor::ButtonShadow));
    else
        dc.drawEdge(rect, Edge::Raised, EdgeSides::All);
    // A pushed button moves its arrow one pixel right and down, so that it seems to sink with the
    // face.
    const int32_t shift = pushed ? 1 : 0;
    const int32_t cx = (rect.left + rect.right) / 2 + shift;
    const int32_t cy = (rect.top + rect.bottom) / 2 - 1 + shift;
    auto triangle = [&](int32_t dx, int32_t dy, ColorRef colour) {
        // Four one-pixel rows, each two pixels narrower than the one above: 7, 5, 3 and 1 wide,
        // centred on cx.
        for (int32_t i = 0; i < 4; ++i)
            dc.fillRect({cx - 3 + i + dx, cy - 1 + i + dy, cx + 4 - i + dx, cy + i + dy}, colour);
    };
    // The highlight copy goes down first, one pixel off, and the shadow copy covers part of it. In
    // the reverse order the highlight would hide the shadow and the engraved look would be lost.
    if (inactive) {
        triangle(1, 1, GetSystemColor(SystemColor::ButtonHighlight));
        triangle(0, 0, GetSystemColor(SystemColor::ButtonShadow));
    } else {
        triangle(0, 0, GetSystemColor(SystemColor::ButtonText));
    }
}

}  // namespace

CColourPicker::CColourPicker(QWidget* parent)
    : QAbstractButton(parent),
      m_crBackground(GetSystemColor(SystemColor::ButtonFace)),
      m_crText(GetSystemColor(SystemColor::ButtonText)),
      binding_(this, [this](platform::Message& message) { return OnMessage(message); }) {
    setFocusPolicy(Qt::StrongFocus);
    connect(this, &QAbstractButton::clicked, this, [this] { OnClicked(); });
    // Needed before the first paint, because DrawItem relies on the m_rcArrow computed there.
    SetWindowSize();
}

CColourPicker::~CColourPicker() = default;

void CColourPicker::SetBkColour(COLORREF cr) {
    m_crBackground = cr;
    repaint();
}

void CColourPicker::SetTextColour(COLORREF cr) {
    m_crText = cr;
    repaint();
}

// Mode 1 edits the text colour and any other mode the background. GetColour makes the same choice,
// so the colour the pop-up starts from is the one it changes.
void CColourPicker::SetColour(COLORREF cr) {
    if (m_nSelectionMode == 1)
        SetTextColour(cr);
    else
        SetBkColour(cr);
}

COLORREF CColourPicker::GetColour() const {
    return m_nSelectionMode == 1 ? m_crText : m_crBackground;
}

// Enforces a minimum width and a fixed height. With the constants above, side is max(17, 10) = 17,
// so the button is at least 2 * (17 + 2) = 38 wide and 17 + 4 = 21 high.
void CColourPicker::SetWindowSize() {
    const int32_t arrowWidth = std::max(kThumb, 5 * kEdge);
    const int32_t arrowHeight = std::max(kThumb, 5 * kEdge);
    const int32_t side = std::max(arrowWidth, arrowHeight);
    const Rect window = WindowRectInParent(this);
    MoveWindowTo(
        this, Rect::fromPointSize(window.topLeft(), {std::max(window.width(), 2 * (side + kEdge)),
                                                     side + 2 * kEdge}));
    // Read after the move, since the arrow hangs from the right edge of the new client area.
    const Rect client = ClientRectOf(this);
    m_rcArrow = {client.right - side - kEdge, client.top + kEdge, client.right - kEdge,
                 client.bottom - kEdge};
}

void CColourPicker::DrawItem(DrawingContext& dc, const Rect& rect) {
    const bool selected = isDown() || m_bPopupOpen;
    const bool disabled = !isEnabled();
    DrawDownArrowButton(dc, m_rcArrow, selected, disabled);
    Rect swatch = dc.drawEdge(rect, Edge::Sunken, EdgeSides::All);
    swatch = rect.deflatedBy(kEdge, kEdge);
    // The swatch ends where the arrow begins: in a client area 38 wide it runs from 2 to 36, loses
    // 17 and stops at 19, which is m_rcArrow.left.
    swatch.right -= m_rcArrow.width();
    {
        // Without a pen the rectangle gets no outline. A disabled button shows the face colour in
        // place of the chosen one.
        ScopedPen pen(dc, Pen::none());
        ScopedBrush brush(
            dc, Brush::solid(disabled ? GetSystemColor(SystemColor::ButtonFace) : m_crBackground));
        dc.rectangle(swatch);
    }
    const std::string caption = text().toStdString();
    if (!caption.empty()) {
        const TextFormat format = TextFormat::Center | TextFormat::VCenter | TextFormat::SingleLine;
        const BackgroundMode oldMode = dc.setBackgroundMode(BackgroundMode::Transparent);
        // A disabled caption is drawn twice, highlight one pixel off and shadow on top, to match
        // the arrow. The text colour and background mode are put back afterwards for whatever
        // draws next in this context.
        if (disabled) {
            const ColorRef old = dc.setTextColor(GetSystemColor(SystemColor::ButtonHighlight));
            dc.drawText(caption, swatch.offsetBy(1, 1), format);
            dc.setTextColor(GetSystemColor(SystemColor::ButtonShadow));
            dc.drawText(caption, swatch, format);
            dc.setTextColor(old);
        } else {
            const ColorRef old = dc.setTextColor(m_crText);
            dc.drawText(caption, swatch, format);
            dc.setTextColor(old);
        }
        dc.setBackgroundMode(oldMode);
    }
    if (hasFocus())
        dc.focusRect(swatch.deflatedBy(1, 1));
}

void CColourPicker::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    PainterContext dc(painter, ClientRectOf(this));
    dc.selectFont(LogicalFont::fromPoints("MS UI Gothic", 9));
    DrawItem(dc, ClientRectOf(this));
}

void CColourPicker::OnClicked() {
    const Rect window = WindowRectOnScreen(this);
    if (!CColourPopup::Open(window.left, window.bottom, GetColour(), handle(), 10, "More...")) {
        // The pop-up was freed: the picker stays closed and nothing was announced.
        return;
    }
    // Set once the pop-up is known to be open; a flag set before a failed Open would leave the
    // button drawn as pushed, as EndPopup would not come to clear it.
    m_bPopupOpen = true;
    repaint();
    SendToParent(WM_COLOURPICKER_DROPDOWN, GetColour());
}

// The colour travels in wParam and the control's id in lParam, so a parent with several pickers
// can tell them apart. Without a parent handle nothing is sent.
void CColourPicker::SendToParent(uint32_t message, COLORREF colour) {
    const platform::WindowHandle parent = HandleOfWidget(parentWidget());
    if (parent == 0)
        return;
    platform::MessageQueue::ui().send(parent, message, colour,
                                      static_cast<platform::LParam>(ControlIdOf(this)));
}

// The colour is stored before the parent is told, so a handler that calls GetColour already reads
// the final value. After a cancel the colour is the initial one, which undoes what tracking had
// previewed. The parent gets the close-up first, then the reason for it.
void CColourPicker::EndPopup(uint32_t endMessage, COLORREF colour) {
    m_bPopupOpen = false;
    SetColour(colour);
    SendToParent(WM_COLOURPICKER_CLOSEUP, colour);
    SendToParent(endMessage, colour);
}

platform::MessageResult CColourPicker::OnMessage(platform::Message& message) {
    const auto colour = static_cast<COLORREF>(message.wParam);
    switch (message.message) {
        case WM_COLOURPICKER_SELCHANGE:
            // Without tracking the button keeps its old colour until the pop-up finishes, though
            // the parent still hears of each change.
            if (m_bTrackSelection)
                SetColour(colour);
            SendToParent(WM_COLOURPICKER_SELCHANGE, colour);
            return 1;
        case WM_COLOURPICKER_SELENDOK:
        case WM_COLOURPICKER_SELENDCANCEL:
            EndPopup(message.message, colour);
            return 1;
        default:
            return 0;
    }
}

// Binds value to the control by reference, so the variable must outlive the exchange. A control of
// another type makes the callback return false and leaves value untouched.
void DDX_ColourButton(DataExchange& dx, int32_t nIDC, COLORREF& value) {
    dx.custom(nIDC, [&value](QWidget& control, ExchangeDirection direction) {
        auto* picker = dynamic_cast<CColourPicker*>(&control);
        if (!picker)
            return false;
        if (direction == ExchangeDirection::FromControls)
            value = picker->GetColour();
        else
            picker->SetColour(value);
        return true;
    });
}

// --- the pop-up -----------------------------------------------------------------------------

CColourPopup::CColourPopup(COLORREF initial, platform::WindowHandle owner, const char* customText)
    : CapturingPopup(owner), m_crInitial(initial), m_crResult(initial) {
    // The flag tells a null customText from an empty one, which the string alone could not.
    palette_.setCustomText(customText ? customText : "", customText != nullptr);
    setMouseTracking(true);
}

bool CColourPopup::Open(int32_t x, int32_t y, COLORREF initial, platform::WindowHandle owner,
                        int32_t, const char* customText) {
    // The 100 x 100 rectangle is provisional: opened() keeps its top-left corner and takes the
    // size from the palette's layout.
    auto* popup = new CColourPopup(initial, owner, customText);
    return CapturingPopup::open(popup, {x, y, x + 100, y + 100});
}

void CColourPopup::opened() {
    Size text;
    if (palette_.hasCustomBox()) {
        const ResolvedFont& font = ResolveFont(ColourPalette::customFont());
        const QString custom = QString::fromStdString(palette_.customText());
        text = {font.measurer.width(custom.toStdU16String()), font.measurer.metrics().height};
    }
    const Rect desktop = DesktopRect();
    const QWidget* ownerWidget = WidgetOfHandle(owner());
    const int32_t ownerHeight = ownerWidget ? WindowRectOnScreen(ownerWidget).height() : 0;
    const Rect window =
        palette_.layout(screenRect().topLeft(), text, {desktop.right, desktop.bottom}, ownerHeight);
    MoveWindowTo(this, window);
    // Remembered apart from hot_, so painting can tell the starting colour's cell from the
    // highlighted one.
    initial_ = palette_.locate(m_crInitial);
}

void CColourPopup::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    PainterContext dc(painter, ClientRectOf(this));
    palette_.paint(dc, hot_, initial_);
}

// The custom box has no colour of its own yet, so the owner is sent the initial colour and
// m_crResult stays as it was; FinishSelection settles it.
void CColourPopup::MoveHighlight(PaletteCell cell) {
    hot_ = cell;
    update();
    if (cell.isCustomBox()) {
        sendToOwner(WM_COLOURPICKER_SELCHANGE, m_crInitial, 0);
    } else {
        m_crResult = palette_.colourAt(cell);
        sendToOwner(WM_COLOURPICKER_SELCHANGE, m_crResult, 0);
    }
}

void CColourPopup::mouseMoveEvent(QMouseEvent* event) {
    if (hasEnded())
        return;
    const QPoint p = event->position().toPoint();
    const PaletteCell cell = palette_.cellAt({p.x(), p.y()});
    // Gaps between cells leave the highlight where it was, and moving within one cell sends no
    // repeated messages.
    if (cell != kNoCell && cell != hot_)
        MoveHighlight(cell);
}

void CColourPopup::keyPressEvent(QKeyEvent* event) {
    if (hasEnded() || finishing_)
        return;
    switch (event->key()) {
        case Qt::Key_Down:
            MoveHighlight(palette_.cellAfterKey(PaletteKey::Down, hot_));
            return;
        case Qt::Key_Up:
            MoveHighlight(palette_.cellAfterKey(PaletteKey::Up, hot_));
            return;
        case Qt::Key_Right:
            MoveHighlight(palette_.cellAfterKey(PaletteKey::Right, hot_));
            return;
        case Qt::Key_Left:
            MoveHighlight(palette_.cellAfterKey(PaletteKey::Left, hot_));
            return;
        case Qt::Key_Return:
        case Qt::Key_Enter:
            FinishSelection(WM_COLOURPICKER_SELENDOK);
            return;
        default:
            CapturingPopup::keyPressEvent(event);
    }
}

void CColourPopup::escapePressed() {
    if (finishing_)
        return;
    m_crResult = m_crInitial;
    FinishSelection(WM_COLOURPICKER_SELENDCANCEL);
}

// Releasing the button inside accepts the last highlighted cell, even if the pointer is in a gap;
// outside it cancels.
void CColourPopup::leftButtonReleased(Point, bool inside) {
    if (finishing_)
        return;
    FinishSelection(inside ? WM_COLOURPICKER_SELENDOK : WM_COLOURPICKER_SELENDCANCEL);
}

// finishing_ is set first because the colour dialog can process events while it is open, and a key
// or button release must not finish a second time. Capture and keyboard grab are given up
// beforehand so that the dialog can receive input. A dialog closed without a choice yields the
// initial colour, yet message is still sent as it came in.
void CColourPopup::FinishSelection(uint32_t message) {
    finishing_ = true;
    ReleaseCaptureFrom(this);
    if (QWidget::keyboardGrabber() == this)
        releaseKeyboard();
    if (message == WM_COLOURPICKER_SELENDCANCEL) {
        m_crResult = m_crInitial;
    } else if (hot_.isCustomBox()) {
        ColorRequest request;
        request.initial = m_crInitial;
        m_crResult = CurrentCommonDialogs().chooseColor(this, request).value_or(m_crInitial);
    }
    sendToOwner(message, m_crResult, 0);
    end();
}

bool CColourPopup::event(QEvent* event) {
    if (event->type() == QEvent::ToolTip) {
        auto* help = static_cast<QHelpEvent*>(event);
        const PaletteCell cell = palette_.cellAt({help->pos().x(), help->pos().y()});
        // The table is read row by row with eight colours to a row: row 2, column 3 is entry 19. A
        // negative row or column has no entry, so the tip is hidden.
        if (cell.row >= 0 && cell.col >= 0)
            QToolTip::showText(
                help->globalPos(),
                QString::fromLatin1(s_ColourTable[size_t(cell.row * 8 + cell.col)].szName));
        else
            QToolTip::hideText();
        return true;
    }
    return CapturingPopup::event(event);
}
