/*
 * Draws a push button from up to four skin pictures and an optional title, and keeps the pictures
 * in one cache shared by all buttons. Faces are loaded through the cache, mouse events move
 * m_nState, and each paint lets the chart_list rules pick the face for that state from the
 * pictures present. A set of live buttons lets the removal of a picture group take its faces away
 * from buttons still showing them. The tool tip runs on two timers, one waiting for the pointer to
 * rest and one ending the display. A left release can also be reported to the parent window.
 */
#include "ChartEngineEx/controls/CSMCBarButtons.h"

#include <QMouseEvent>
#include <QPainter>
#include <map>
#include <set>

#include "platform/ui/PainterContext.h"
#include "platform/ui/Window.h"
#include "platform/ui/WindowOps.h"

using namespace platform::ui;
using chart_list::SkinFace;
using chart_list::SkinState;

namespace {

struct CachedPicture {
    CSMCBarButtons::Picture picture;
    int32_t group = 0;
};

std::map<std::string, CachedPicture>& Cache() {
    static std::map<std::string, CachedPicture> cache;
    return cache;
}

std::set<CSMCBarButtons*>& LiveButtons() {
    static std::set<CSMCBarButtons*> buttons;
    return buttons;
}

int32_t& LoadCount() {
    static int32_t count = 0;
    return count;
}

}  // namespace

namespace {

constexpr uintptr_t kTimerTipShow = 10;
constexpr uintptr_t kTimerTipPop = 11;
constexpr auto kTipDelay = std::chrono::milliseconds(500);
constexpr auto kTipShown = std::chrono::milliseconds(5000);

}  // namespace

CSMCBarButtons::CSMCBarButtons(QWidget* parent)
    : QAbstractButton(parent),
      m_crButtonBk(GetSystemColor(SystemColor::ButtonFace)),
      binding_(this, [this](platform::Message& m) { return OnMessage(m); }),
      timers_(binding_.handle(), 100) {
    setMouseTracking(true);
    setAttribute(Qt::WA_Hover);
    // SkinBitmapDelete calls into every button of this set, so the destructor has to take the
    // button out again, or that call would reach a destroyed object.
    LiveButtons().insert(this);
}

CSMCBarButtons::~CSMCBarButtons() {
    timers_.killAll();
    LiveButtons().erase(this);
}

bool CSMCBarButtons::Create(QWidget* parent, const Rect& rect, int32_t id, const char* title,
                            bool showTitle, int32_t textFormat) {
    if (parent == nullptr)
        return false;
    setParent(parent);
    m_strTitle = title != nullptr ? title : "";
    m_nID = id;
    m_bShowTitle = showTitle;
    m_nTextFormat = textFormat;
    SetControlId(this, id);
    setGeometry(QRectOf(rect));
    // The weight depends on the title: a null title gives 500, an empty one 400 and a text such as
    // "Buy" 700.
    const bool bold = title != nullptr && *title != '\0';
    m_Font = LogicalFont::fromPoints("VIVadi", 8, title == nullptr ? 500 : (bold ? 700 : 400));
    show();
    return true;
}

// A name is loaded once and then served from the cache. A failed load is stored as well, so the
// file is not tried again while its entry exists. The group of the first call stays: a picture
// loaded for group 1 and later asked for with group 2 still goes with group 1.
CSMCBarButtons::Picture CSMCBarButtons::GetBitmap(const std::string& fileName, int32_t group) {
    const std::string key = chart_list::CacheKey(fileName);
    auto found = Cache().find(key);
    if (found != Cache().end())
        return found->second.picture;
    ++LoadCount();
    Picture picture = Bitmap::load(fileName);
    Cache()[key] = CachedPicture{picture, group};
    return picture;
}

bool CSMCBarButtons::DeleteBitmap(const std::string& fileName) {
    return Cache().erase(fileName) != 0;
}

void CSMCBarButtons::SkinBitmapDelete(int32_t group) {
    // The iterator moves on through erase's return value, since the erased one is no longer valid.
    // Buttons let go of the picture first, compared by address; a cached failed load is null and
    // has no button to clear.
    for (auto it = Cache().begin(); it != Cache().end();) {
        if (it->second.group != group) {
            ++it;
            continue;
        }
        const void* picture = it->second.picture.get();
        if (picture != nullptr)
            for (CSMCBarButtons* button : LiveButtons())
                button->DropGroupPictures(picture);
        it = Cache().erase(it);
    }
}

// Empties the cache only. Unlike SkinBitmapDelete it does not touch the faces that buttons have
// already taken.
void CSMCBarButtons::BitmapListRemoveAll() {
    Cache().clear();
}

int32_t CSMCBarButtons::FilesLoaded() {
    return LoadCount();
}

void CSMCBarButtons::DropGroupPictures(const void* picture) {
    for (Picture* face : {&m_hBmpNormal, &m_hBmpPressed, &m_hBmpHover, &m_hBmpDisabled})
        if (face->get() == picture)
            face->reset();
    update();
}

// Without a normal picture nothing changes and the old faces stay. Otherwise all four are
// replaced, and 0 is still returned if one of the other three is missing, so 0 does not mean that
// the button looks as before.
int32_t CSMCBarButtons::LoadBitampsFromFile(const std::string& normal, const std::string& pressed,
                                            const std::string& hover, const std::string& disabled,
                                            int32_t group) {
    Picture face = GetBitmap(normal, group);
    if (face == nullptr)
        return 0;
    m_hBmpNormal = face;
    m_hBmpPressed = GetBitmap(pressed, group);
    m_hBmpHover = GetBitmap(hover, group);
    m_hBmpDisabled = GetBitmap(disabled, group);
    update();
    return m_hBmpPressed != nullptr && m_hBmpHover != nullptr && m_hBmpDisabled != nullptr ? 1 : 0;
}

void CSMCBarButtons::SetTitle(const std::string& title) {
    m_strTitle = title;
    // A text turns the title display on, but an empty one does not turn it off.
    if (!title.empty())
        m_bShowTitle = true;
    update();
}

void CSMCBarButtons::SetToolTip(const std::string& text) {
    timers_.kill(kTimerTipShow);
    timers_.kill(kTimerTipPop);
    m_ToolTip = std::make_unique<ToolTipWindow>(this);
    m_ToolTip->setTipColours(Rgb(254, 252, 225), Rgb(0, 0, 0));
    m_strToolTip = text;
}

// Called from every mouse handler. With moved false it ends both timers and hides the tip at once;
// with moved true it notes the position and, unless the tip is already visible, starts the waiting
// time.
void CSMCBarButtons::RelayToTip(bool moved, QPoint global) {
    if (m_ToolTip == nullptr) {
        return;
    }
    if (!moved) {
        timers_.kill(kTimerTipShow);
        timers_.kill(kTimerTipPop);
        m_ToolTip->hideTip();
        return;
    }
    m_ptTip = global;
    if (!m_ToolTip->isVisible()) {
        timers_.start(kTimerTipShow, kTipDelay);  // waits until the pointer rests
    }
}

platform::MessageResult CSMCBarButtons::OnMessage(platform::Message& message) {
    if (message.message != platform::kTimerMessage || m_ToolTip == nullptr) {
        return 0;
    }
    // Stopping the timer that has just fired makes each start good for one tick. The pointer may
    // have left during the wait, hence the underMouse() test before showing.
    timers_.kill(message.wParam);
    if (message.wParam == kTimerTipShow && underMouse()) {
        // Below the pointer, as the system places a tip.
        m_ToolTip->showText(m_strToolTip, {m_ptTip.x(), m_ptTip.y() + 20});
        timers_.start(kTimerTipPop, kTipShown);
    } else if (message.wParam == kTimerTipPop) {
        m_ToolTip->hideTip();
    }
    return 0;
}

SkinFace CSMCBarButtons::ChosenFace() const {
    chart_list::FaceInputs in;
    in.hasNormal = m_hBmpNormal != nullptr;
    in.hasPressed = m_hBmpPressed != nullptr;
    in.hasHover = m_hBmpHover != nullptr;
    in.hasDisabled = m_hBmpDisabled != nullptr;
    in.selected = isDown();
    in.focused = hasFocus();
    in.disabled = !isEnabled();
    return chart_list::ChooseFace(m_nState, in);
}

const CSMCBarButtons::Picture& CSMCBarButtons::Face(SkinFace face) const {
    // The result is a reference, so the case without a face needs an object that outlives the
    // call.
    static const Picture none;
    switch (face) {
        case SkinFace::Normal:
            return m_hBmpNormal;
        case SkinFace::Pressed:
            return m_hBmpPressed;
        case SkinFace::Hover:
            return m_hBmpHover;
        case SkinFace::Disabled:
            return m_hBmpDisabled;
        default:
            return none;
    }
}

// Paints in layers: background, face, title. If no face can be chosen it stops after the
// background, so the title is not drawn either.
void CSMCBarButtons::DrawItem(DrawingContext& dc) const {
    const Rect client = ClientRectOf(this);
    dc.fillRect(client, m_crButtonBk);
    const SkinFace chosen = ChosenFace();
    if (chosen == SkinFace::None)
        return;
    const Picture& face = Face(chosen);
    if (face != nullptr) {
        if (m_bStretch) {
            for (const chart_list::FacePart& part :
                 chart_list::NineParts(face->size(), client.size(), m_margins))
                if (!part.dest.isEmpty() && !part.source.isEmpty()) {
                    const Bitmap piece(face->image().copy(QRectOf(part.source)));
                    dc.drawBitmap(&piece, part.dest);
                }
        } else {
            dc.drawBitmapAt(face.get(), {0, 0});
        }
    }
    if (!m_bShowTitle)
        return;
    ScopedFont font(dc, m_Font);
    const ColorRef oldText = dc.setTextColor(m_crTitle);
    const BackgroundMode oldMode = dc.setBackgroundMode(BackgroundMode::Transparent);
    // For one line, only the low six bits of m_nTextFormat count and the fixed flags are added:
    // 0x125 becomes 0x25 before they join. Two-line titles ignore m_nTextFormat.
    const TextFormat fixed =
        TextFormat::Center | TextFormat::VCenter | TextFormat::SingleLine | TextFormat::NoPrefix;
    const chart_list::TitleLines lines = chart_list::SplitTitle(m_strTitle);
    if (!lines.twoLines) {
        dc.drawText(lines.first, client,
                    static_cast<TextFormat>(static_cast<uint32_t>(m_nTextFormat) & 0x3Fu) | fixed);
    } else {
        const auto rects = chart_list::TitleLineRects(client);
        dc.drawText(lines.first, rects[0], fixed);
        dc.drawText(lines.second, rects[1], fixed);
    }
    dc.setBackgroundMode(oldMode);
    dc.setTextColor(oldText);
}

void CSMCBarButtons::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    PainterContext dc(painter, ClientRectOf(this));
    DrawItem(dc);
}

void CSMCBarButtons::mouseMoveEvent(QMouseEvent* event) {
    const bool inside = rect().contains(event->position().toPoint());
    const SkinState next =
        chart_list::AfterMouseMove(m_nState, inside, (event->buttons() & Qt::LeftButton) != 0);
    if (next != m_nState) {
        m_nState = next;
        repaint();
    }
    RelayToTip(event->buttons() == Qt::NoButton && inside, event->globalPosition().toPoint());
    QAbstractButton::mouseMoveEvent(event);
}

void CSMCBarButtons::mousePressEvent(QMouseEvent* event) {
    RelayToTip(false, {});
    if (event->button() == Qt::LeftButton)
        m_nState = SkinState::Pressed;
    // The base class updates isDown(), which ChosenFace reads, so the repaint has to come after
    // it.
    QAbstractButton::mousePressEvent(event);
    repaint();
}

void CSMCBarButtons::mouseReleaseEvent(QMouseEvent* event) {
    RelayToTip(false, {});
    if (event->button() != Qt::LeftButton) {
        QAbstractButton::mouseReleaseEvent(event);
        return;
    }
    m_nState = SkinState::Released;
    // The base class emits clicked(), and a slot may delete this button. The guarded pointer then
    // becomes null and no member may be touched any more.
    QPointer<CSMCBarButtons> self(this);
    QAbstractButton::mouseReleaseEvent(event);
    if (self == nullptr)
        return;
    repaint();
    if (m_bReceiveMessage) {
        const platform::WindowHandle parent = HandleOfWidget(parentWidget());
        if (parent != 0)
            platform::MessageQueue::ui().send(parent, WM_SKINBUTTON_RELEASED,
                                              static_cast<platform::WParam>(m_nID), 0);
    }
}

void CSMCBarButtons::leaveEvent(QEvent* event) {
    RelayToTip(false, {});
    m_nState = SkinState::Normal;
    repaint();
    QAbstractButton::leaveEvent(event);
}
