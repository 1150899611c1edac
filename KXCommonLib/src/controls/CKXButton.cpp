/*
 * Implements a self-drawn push button that can show a caption or a moving price, and the radio and
 * check boxes. A paint collects the button's state in FaceNow and KeptTextNow, fetches a matching
 * ready-made bitmap from a cache shared by all the buttons, and draws the price on top, so that
 * price changes do not spoil the cache. SetBidAsk feeds the price in: it splits the text, sets the
 * direction and starts a timer whose message ends the rise or fall look. The fonts for a price in
 * parts come from DeriveFonts and exist only once a font has been set. The radio and check boxes
 * share one base class for drawing and messages and differ in what a click does.
 */
#include "KXCommonLib/controls/CKXButton.h"

#include <QEnterEvent>
#include <QHelpEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QToolTip>
#include <algorithm>
#include <typeinfo>

#include "KXCommonLib/controls/CCtrlManager.h"
#include "KXCommonLib/controls/CKXStatic.h"
#include "KXCommonLib/controls/ControlMessages.h"
#include "KXCommonLib/text/KXCommonUtil.h"
#include "platform/ui/Bitmap.h"
#include "platform/ui/Cursors.h"
#include "platform/ui/FontCache.h"
#include "platform/ui/MdiChildFrame.h"
#include "platform/ui/MdiClient.h"
#include "platform/ui/PainterContext.h"
#include "platform/ui/Repaint.h"
#include "platform/ui/WindowOps.h"

using namespace platform::ui;

namespace {

constexpr int16_t kRiseColorIndex = 24;
constexpr int16_t kFlatColorIndex = 25;
constexpr int16_t kFallColorIndex = 26;
constexpr int16_t kButtonFrameColorIndex = 238;
constexpr platform::WindowTimers::TimerId kFirstAllocatedTimer = 0x10000;

const Bitmap* Raw(const ThemeImage& image) {
    return image.get();
}

}  // namespace

CKXButton::CKXButton(QWidget* parent)
    : QAbstractButton(parent),
      binding_(this, [this](platform::Message& m) { return OnMessage(m); }),
      timers_(binding_.handle(), kFirstAllocatedTimer) {
    // Pointer motion without a button decides the hover look (IsHoverAllowed).
    setMouseTracking(true);
}

CKXButton::~CKXButton() {
    // Stops the timers while the binding whose handle they were given still exists.
    timers_.killAll();
}

void CKXButton::SetWindowText(std::string_view utf8) {
    caption_ = std::string(utf8);
    RecheckFullTextTooltip();
    update();
}

void CKXButton::EnableFullTextTooltip(bool on) {
    fullTextTooltip_ = on;
    fullTextTip_.clear();
    RecheckFullTextTooltip();
    update();
}

// Looks up every picture again from the stored indexes, which is why a theme change only needs to
// call this. The unchanged and down pictures are loaded only if the up picture exists; otherwise
// all three are empty.
void CKXButton::LoadPictures() {
    CThemeManager* themes = ThemeManager();
    normal_ = themes->GetImageHandle(images_[0]);
    hot_ = themes->GetImageHandle(images_[1]);
    // The pushed picture is used only together with a normal one.
    pushed_ = normal_ ? themes->GetImageHandle(images_[2]) : nullptr;
    disabled_ = themes->GetImageHandle(images_[3]);
    up_ = unchanged_ = down_ = nullptr;
    if (ThemeImage up = themes->GetImageHandle(realImages_[0])) {
        up_ = std::move(up);
        unchanged_ = themes->GetImageHandle(realImages_[1]);
        down_ = themes->GetImageHandle(realImages_[2]);
    }
}

void CKXButton::SetImageFile(int32_t normal, int32_t hot, int32_t pushed, int32_t disabled) {
    images_[0] = normal;
    images_[1] = hot;
    images_[2] = pushed;
    images_[3] = disabled;
    LoadPictures();
}

void CKXButton::SetRealImageFile(int32_t up, int32_t unchanged, int32_t down) {
    realImages_[0] = up;
    realImages_[1] = unchanged;
    realImages_[2] = down;
    LoadPictures();
    // With an up picture present the button switches to mode 3, the direction picture with the
    // price in three parts.
    if (up_)
        SetRealEffectType(3);
}

void CKXButton::SetIconImageFile(int32_t index) {
    icon_ = index == -1 ? nullptr : ThemeManager()->GetImageHandle(index);
    // The icon takes room from the text, so whether the text fits has to be decided again.
    RecheckFullTextTooltip();
}

// The colours are looked up at once and the indexes are not stored. A theme change brings new
// indexes along in its CColorInfo.
void CKXButton::SetColorIndex(int16_t text, int16_t face, int32_t theme) {
    textColor_ = ThemeManager()->GetColor(text, theme);
    faceColor_ = ThemeManager()->GetColor(face, theme);
}

void CKXButton::SetTextHotColorIndex(int16_t index, int32_t theme) {
    // The index is kept beside the colour so that OnMessage can look it up again for a new theme.
    // -1 means no hover colour, and ContentTextColor then falls through to the normal one.
    textHotIndex_ = index;
    hotColor_.reset();
    if (index != -1)
        hotColor_ = ThemeManager()->GetColor(index, theme);
}

void CKXButton::SetRadioSelectedColorIndex(int16_t index, int32_t theme) {
    radioSelectedIndex_ = index;
    radioSelectedColor_.reset();
    if (index != -1)
        radioSelectedColor_ = ThemeManager()->GetColor(index, theme);
}

// The mode picks text and picture. 1 is a price in three parts in direction colours, 2 the caption
// on a direction picture, 3 the three parts on a direction picture, 4 the whole price in direction
// colours, and 5 the whole price on a direction picture. Other values give the caption with the
// ordinary pictures. Modes 3 to 5 show the hand cursor.
void CKXButton::SetRealEffectType(int32_t mode) {
    mode_ = mode;
    RecheckFullTextTooltip();
    SetWidgetCursor(this, mode >= 3 && mode <= 5 ? CursorShape::Hand : CursorShape::Arrow);
}

void CKXButton::SetUseBidAskSize(bool on) {
    enlarge_ = on;
    DeriveFonts();
    RecheckFullTextTooltip();
}

// Forgets the current price, so the next SetBidAsk compares with an empty text. The tail length
// takes effect at that next split.
void CKXButton::SetInit(int32_t tailLength) {
    parts_ = {};
    wholePrice_.clear();
    tailLength_ = tailLength;
    RecheckFullTextTooltip();
}

void CKXButton::SetButtonDrawCurrency(std::string_view currencyPair) {
    layoutKind_ = PriceLayoutKind(currencyPair);
}

// Takes a new price, derives its direction from the previous one, and repaints as little as the
// change allows. The order matters: the old text, parts and direction are needed for comparison
// before they are replaced.
void CKXButton::SetBidAsk(std::string_view price) {
    const std::string_view trimmed = TrimBlanks(price);
    const int32_t oldDirection = direction_;
    // wholePrice_ still holds the previous price here; it is overwritten further down.
    direction_ = PriceDirection(wholePrice_, trimmed);
    // Separators already in the text are dropped first, so none is doubled.
    std::string plain;
    for (char c : trimmed) {
        if (c != ',')
            plain.push_back(c);
    }
    const std::string text = GetCommaString(plain);
    const PriceParts oldParts = parts_;
    SplitPriceText(text, layoutKind_, tailLength_, parts_);
    // The parts are compared too, because a new layout kind or tail length can split the same text
    // differently.
    const bool textChanged = text != wholePrice_ || !(parts_ == oldParts);
    if (text != wholePrice_)
        RecheckFullTextTooltip();
    wholePrice_ = text;
    // Starting the timer again restarts it. It ends the rise or fall a second on, up to a frame
    // interval late: with a frame painted anyway, not in a wake of its own.
    if (direction_ != 0) {
        constexpr std::chrono::milliseconds kDirectionShown{1000};
        const auto end = std::chrono::steady_clock::now() + kDirectionShown;
        const auto due = LiveDataEndDue(end);
        timers_.startAt(kPriceDirectionTimerId, due, kDirectionShown, due - end);
    } else
        timers_.kill(kPriceDirectionTimerId);
    // A new direction can change the colour or the picture, so the whole button is repainted; a
    // mere change of text can do with less.
    if (direction_ != oldDirection && ShowsDirection())
        InvalidateWindowForFrame(this);
    else if (textChanged)
        OnPriceTextChanged();
}

// Repaints what a new price text touches. Modes that show no price repaint nothing.
void CKXButton::OnPriceTextChanged() {
    if (mode_ == 1 || mode_ == 3) {
        // The old text's area (as last painted) and the new one's, laid out in the same
        // rectangle; before the first paint, the whole button.
        if (!lastPriceRect_ || !smallFont_ || !bigFont_) {
            InvalidateWindowForFrame(this);
            return;
        }
        // Both areas are needed: if the old digits covered 10 to 90 and the new ones cover 20 to
        // 80, repainting only the latter would leave remains at the edges.
        const Rect area =
            lastPriceInk_.unitedWith(LayOutPrice(*lastPriceRect_, MeasurePrice()).ink);
        InvalidateWindowRectForFrame(this, area);
        return;
    }
    if (mode_ == 4 || mode_ == 5)
        InvalidateWindowForFrame(this);
}

// Builds the two price fonts from the button's font. Without one both stay empty, and the price
// code checks for that before it measures or draws.
void CKXButton::DeriveFonts() {
    smallFont_.reset();
    bigFont_.reset();
    const Font* font = Font::fromHandle(font_);
    if (!font)
        return;
    LogicalFont small = font->logical();
    small.weight = 700;
    small.face = "メイリオ";
    small.charSet = 238;
    // Copied before the small font is enlarged, so both factors apply to the original height. With
    // a height of -12 and enlarge_ on, small becomes -14 and big -28, since the casts cut off the
    // fraction.
    LogicalFont big = small;
    big.weight = 800;
    if (enlarge_)
        small.height = static_cast<int32_t>(small.height * 1.2);
    big.height = static_cast<int32_t>(big.height * 2.4);
    smallFont_ = small;
    bigFont_ = big;
}

platform::MessageResult CKXButton::OnMessage(platform::Message& message) {
    switch (message.message) {
        case kThemeChangeMessage: {
            theme_ = static_cast<int32_t>(message.lParam);
            // The colour info is optional; with a null pointer the text and face colours stay as
            // they are, while the radio, hover and picture lookups are still redone.
            if (const auto* info = reinterpret_cast<const CColorInfo*>(message.wParam))
                SetColorIndex(info->nColor1, info->nColor2, -1);
            SetRadioSelectedColorIndex(radioSelectedIndex_);
            SetTextHotColorIndex(textHotIndex_);
            LoadPictures();
            return 0;
        }
        case kSetFontMessage:
            font_ = static_cast<FontHandle>(message.wParam);
            DeriveFonts();
            RecheckFullTextTooltip();
            // The low word of lParam is the sender's wish for an immediate repaint.
            if ((message.lParam & 0xFFFF) != 0)
                update();
            return 0;
        case kGetFontMessage:
            return static_cast<platform::MessageResult>(font_);
        case platform::kTimerMessage:
            if (message.wParam == kPriceDirectionTimerId) {
                // One firing is enough: the timer is stopped and the price goes back to the
                // unchanged look until the next movement.
                timers_.kill(kPriceDirectionTimerId);
                direction_ = 0;
                if (ShowsDirection())
                    InvalidateWindowForFrame(this);
            }
            return 0;
        default:
            return 0;
    }
}

bool CKXButton::IsPressedLook() const {
    return isDown() || (isCheckable() && isChecked());
}

// Picks the first that applies: grey when disabled, the selected colour, the hover colour, then
// the normal one. A checked radio under the pointer drops its selected colour in favour of the
// hover one unless it is being pressed.
ColorRef CKXButton::ContentTextColor() const {
    if (!isEnabled())
        return GetSystemColor(SystemColor::GrayText);
    const bool checkedRadio = radioStyle_ && isChecked();
    if (radioSelectedColor_ && ((checkedRadio && !pointerOver_) || isDown()))
        return *radioSelectedColor_;
    if (pointerOver_ && hotColor_)
        return *hotColor_;
    return textColor_.value_or(GetSystemColor(SystemColor::ButtonText));
}

// Gathers everything that decides the pixels beneath the text, without drawing. The result doubles
// as part of the cache key, so anything new that DrawFace depends on has to go into Face, or
// buttons would get a bitmap with the wrong look.
CKXButton::Face CKXButton::FaceNow() const {
    Face face;
    face.size = {width(), height()};
    face.ground = faceColor_.value_or(GetSystemColor(SystemColor::ButtonFace));
    // Pictures, stretched over the whole button.
    const bool pushedLook = isDown() || (radioStyle_ && isChecked());
    if (mode_ == 2 || mode_ == 3 || mode_ == 5) {
        face.pictured = true;
        // In these modes the picture follows the direction only; hover, press and disabled
        // pictures are not used.
        face.picture = direction_ > 0 ? up_ : (direction_ < 0 ? down_ : unchanged_);
    } else if (normal_) {
        face.pictured = true;
        face.picture = normal_;
        if (!isEnabled()) {
            if (disabled_)
                face.picture = disabled_;
            else
                face.look = ImageState::Grayed;
        } else if (pointerOver_ && hot_) {
            face.picture = hot_;
        }
        // Checked last, so a pushed picture wins over the hover or disabled one.
        if (pushedLook && pushed_)
            face.picture = pushed_;
    }
    if (flatStyle_ != kNoBorder) {
        if (IsPressedLook()) {
            face.border = Border::Sunken;
        } else {
            // k3D has the raised edge at all times, kSemiFlat only under the pointer; the
            // remaining styles get the plain frame.
            face.border = flatStyle_ == k3D || (flatStyle_ == kSemiFlat && pointerOver_)
                              ? Border::FrameRaisedInner
                              : Border::Frame;
            face.frame = ThemeManager()->GetColor(kButtonFrameColorIndex);
        }
    }
    face.icon = icon_;
    return face;
}

// Paints ground, picture, border and icon in that order and returns the rectangle left for the
// text. It reads nothing but the given Face, so equal faces give equal pixels.
Rect CKXButton::DrawFace(DrawingContext& dc, const Face& face) {
    const Rect client{0, 0, face.size.cx, face.size.cy};
    dc.fillRect(client, face.ground);
    if (face.pictured)
        dc.drawBitmap(Raw(face.picture), client, face.look);

    // Border.
    Rect content = client;
    switch (face.border) {
        case Border::None:
            break;
        case Border::Sunken:
            content = dc.drawEdge(content, Edge::Sunken);
            break;
        case Border::Frame:
        case Border::FrameRaisedInner:
            dc.frameRect(content, face.frame);
            content = content.deflatedBy(1, 1);
            if (face.border == Border::FrameRaisedInner)
                content = dc.drawEdge(content, Edge::RaisedInner);
            break;
    }

    // Icon at the left, the caption after it.
    if (face.icon) {
        const Size size = face.icon->size();
        const int32_t x = content.left + kImageHorzMargin / 2 - 1;
        // Centred vertically: an icon 16 high in a content area of 20 starts 2 pixels down.
        dc.drawBitmapAt(Raw(face.icon), {x, content.top + (content.height() - size.cy) / 2});
        content.left = x + size.cx;
    }
    return content;
}

// The text side of the cache key: whatever can change the kept caption's look has to be listed
// here.
CKXButton::KeptText CKXButton::KeptTextNow() const {
    KeptText text;
    text.texts = KeptTextKey();
    text.color = TextColorNow();
    text.shifted = CaptionShifted();
    text.mode = mode_;
    text.align = align_;
    text.enlarge = enlarge_;
    const Font* font = Font::fromHandle(font_);
    // The font's description is stored instead of its handle, so buttons with different handles to
    // equal fonts can share a bitmap.
    text.font = font ? font->logical() : DefaultGuiFont();
    // Keeps buttons of different classes apart even when their state is equal.
    text.type = &typeid(*this);
    text.smallFont = smallFont_;
    text.bigFont = bigFont_;
    text.layoutKind = layoutKind_;
    return text;
}

// Empty in modes 1, 3, 4 and 5, so that a new price still finds the same kept face instead of
// making a new one.
std::string CKXButton::KeptTextKey() const {
    // The caption; a price is drawn at each paint.
    return mode_ >= 1 && mode_ <= 5 && mode_ != 2 ? std::string() : caption_;
}

namespace {

// The multiplication comes before the exclusive or, so the result depends on the order of the
// values: a width and height of 20 and 30 mix differently from 30 and 20.
std::size_t Mixed(std::size_t h, std::size_t v) {
    return h * 1000003u ^ v;
}

}  // namespace

// Returns the bitmap for this look, drawing it only if no button has needed it lately. The
// reference points into the shared store, and a later call may overwrite that entry, so it must be
// used before the next call and not kept.
const CKXButton::KeptFace& CKXButton::KeptFaceOf(const Face& face, const KeptText& text,
                                                 QImage::Format format) {
    static std::vector<KeptFace> kept = [] {
        std::vector<KeptFace> faces;
        faces.reserve(kKeptFaces);  // the faces stay where they are
        return faces;
    }();
    static uint64_t paints = 0;
    // The hash only speeds up the search and covers part of the key. The full comparison below
    // decides, so two looks with the same hash are not mixed up.
    std::size_t hash = std::hash<std::string>()(text.texts);
    for (const std::size_t v :
         {static_cast<std::size_t>(face.size.cx), static_cast<std::size_t>(face.size.cy),
          std::size_t{face.ground}, std::hash<const void*>()(face.picture.get()),
          static_cast<std::size_t>(face.look), static_cast<std::size_t>(face.border),
          std::size_t{face.frame}, std::hash<const void*>()(face.icon.get()),
          std::hash<const void*>()(text.type), std::size_t{text.color},
          static_cast<std::size_t>(text.mode), static_cast<std::size_t>(text.align),
          platform::ui::LogicalFontHash()(text.font), static_cast<std::size_t>(format)}) {
        hash = Mixed(hash, v);
    }
    ++paints;
    const auto found = std::find_if(kept.begin(), kept.end(), [&](const KeptFace& k) {
        return k.hash == hash && k.format == format && k.face == face && k.text == text;
    });
    if (found != kept.end()) {
        // Marks the entry as recently used; the counter goes up by one per lookup and serves as a
        // clock.
        found->lastUse = paints;
        return *found;
    }
    QImage image(face.size.cx, face.size.cy, format);
    Rect content;
    {
        PainterContext dc(image);
        content = DrawFace(dc, face);
        // Only the caption goes into the bitmap. A price must stay out, since its text is not part
        // of the key.
        DrawContent(dc, content, TextLayer::Kept);
    }
    KeptFace made{face, text, format, Bitmap(std::move(image)), content, hash, paints};
    if (kept.size() < kKeptFaces) {
        kept.push_back(std::move(made));
        return kept.back();
    }
    // When the store is full, the entry unused for longest is replaced in place, so the vector
    // never grows beyond its reserved room.
    const auto oldest = std::min_element(
        kept.begin(), kept.end(),
        [](const KeptFace& a, const KeptFace& b) { return a.lastUse < b.lastUse; });
    *oldest = std::move(made);
    return *oldest;
}

// Draws everything directly, without the cache; paintEvent uses it when no bitmap can be kept.
void CKXButton::Draw(DrawingContext& dc) {
    ScopedDrawingState state(dc);
    DrawContent(dc, DrawFace(dc, FaceNow()), TextLayer::All);
}

// Modes 1 and 4 show the direction as a text colour. The other modes use the colours of an
// ordinary caption.
ColorRef CKXButton::TextColorNow() const {
    if (mode_ == 1 || mode_ == 4) {
        return ThemeManager()->GetColor(direction_ > 0
                                            ? kRiseColorIndex
                                            : (direction_ < 0 ? kFallColorIndex : kFlatColorIndex));
    }
    return ContentTextColor();
}

// Draws the text of one layer: Kept while a bitmap is being made, Live on top of it at each paint,
// and All when there is no bitmap.
void CKXButton::DrawContent(DrawingContext& dc, Rect content, TextLayer layer) {
    ScopedDrawingState state(dc);
    if (CaptionShifted())
        content = content.offsetBy(1, 1);

    dc.setTextColor(TextColorNow());
    dc.setBackgroundMode(BackgroundMode::Transparent);
    const std::string_view caption = (mode_ == 4 || mode_ == 5) ? wholePrice_ : caption_;
    // Skipped while a bitmap is made, because that happens only on a cache miss; the Live pass
    // comes with every cached paint and so reliably settles the question.
    if (fullTextTipPending_ && layer != TextLayer::Kept)
        DecideFullTextTooltip(dc, content, caption);
    TextFormat format = TextFormat::EndEllipsis;
    if (align_ == kAlignLeft)
        format = format | TextFormat::Left;
    else if (align_ == kAlignRight)
        format = format | TextFormat::Right;
    else
        format = format | TextFormat::Center;
    OnDrawText(dc, content, caption, format, layer);
}

void CKXButton::OnDrawText(DrawingContext& dc, const Rect& rect, std::string_view caption,
                           TextFormat format, TextLayer layer) {
    if (mode_ == 1 || mode_ == 3) {
        if (layer != TextLayer::Kept)
            DrawPrice(dc, rect);
        return;
    }
    // The caption is kept with the face; the whole price (modes 4 and 5) is drawn each time.
    const TextLayer own = mode_ == 4 || mode_ == 5 ? TextLayer::Live : TextLayer::Kept;
    // A caption is thus drawn in the Kept pass and skipped in the Live one, and a whole price the
    // other way round, so neither is painted twice.
    if (layer != TextLayer::All && layer != own)
        return;
    const Font* font = Font::fromHandle(font_);
    ScopedFont scopedFont(dc, font ? font->logical() : DefaultGuiFont());
    // Vertical centring works for single lines only, so a text with line breaks starts at the top
    // with a small margin instead.
    if (caption.find('\n') == std::string_view::npos) {
        dc.drawText(caption, rect, format | TextFormat::SingleLine | TextFormat::VCenter);
    } else {
        dc.drawText(caption, rect.deflatedBy(0, kVertMargin / 2), format);
    }
}

// Decides whether the tooltip must show the whole text because the button cuts it off. It runs
// once per request, at a paint, since only then are a drawing context and the final text rectangle
// at hand. Empty texts and texts with line breaks get no tooltip.
void CKXButton::DecideFullTextTooltip(DrawingContext& dc, const Rect& rect,
                                      std::string_view caption) {
    fullTextTipPending_ = false;
    fullTextTip_.clear();
    const bool threeParts = mode_ == 1 || mode_ == 3;
    const std::string_view shown = threeParts ? std::string_view(wholePrice_) : caption;
    if (shown.empty() || shown.find('\n') != std::string_view::npos)
        return;
    ScopedDrawingState state(dc);
    int32_t width = 0;
    if (threeParts) {
        width = PriceWidth(dc);
    } else {
        const Font* font = Font::fromHandle(font_);
        dc.selectFont(font ? font->logical() : DefaultGuiFont());
        width = dc.textExtent(shown).cx;
    }
    // A text 120 wide in a rectangle of 100 gets the tooltip; one of exactly 100 still fits and
    // gets none.
    if (width > rect.width())
        fullTextTip_ = std::string(shown);
}

// Without price fonts the width is 0, which counts as fitting, so no tooltip appears. Leaves the
// big font selected; the caller's saved drawing state undoes that.
int32_t CKXButton::PriceWidth(DrawingContext& dc) {
    if (!smallFont_ || !bigFont_)
        return 0;
    dc.selectFont(*smallFont_);
    const int32_t small = dc.textExtent(parts_.head).cx + dc.textExtent(parts_.tail).cx;
    dc.selectFont(*bigFont_);
    return small + dc.textExtent(parts_.big).cx;
}

// Places the three parts of a price in r and works out the area their glyphs cover. Painting and
// the repaint of a changed price both use it, so the two agree on where the digits are. It only
// calculates and needs no drawing context.
CKXButton::PriceLayout CKXButton::LayOutPrice(const Rect& r, const PriceMeasures& m) const {
    const int32_t h = r.height();
    const int32_t hb = m.bigHeight;
    const int32_t d = m.bigDescent;
    // Centres the three parts as one row. With r 100 wide and parts of 30, 40 and 10, x0 is 10,
    // the head spans 8 to 38, the big part starts at 39 and a tail of layout kind 1 at 79.
    const int32_t x0 = r.left + (r.width() - m.big - m.tail - m.head) / 2;
    // The small parts end half the big font's descent higher than the big part. For a height of
    // 40, a big height of 30 and a descent of 6, the bottoms are 32 and 35, or 37 and 40 when
    // enlarged.
    const int32_t bs = enlarge_ ? r.bottom - d / 2 : r.bottom - (h - hb) / 2 - d / 2;
    const int32_t bb = enlarge_ ? r.bottom : r.bottom - (h - hb) / 2;
    const int32_t bigLeft = (x0 - 2) + m.head + 1;

    PriceLayout layout;
    layout.head = {x0 - 2, r.top, x0 - 2 + m.head, bs};
    layout.big = {bigLeft, r.top, r.right, bb};
    layout.tail = layoutKind_ == 1
                      ? Rect{bigLeft + m.big, r.top, r.right, bs}
                      : Rect{r.left, r.top, r.right - kImageHorzMargin, r.bottom - kVertMargin};
    // Each part's line: bottom-aligned in its rectangle, as wide as its text (the tail of layout
    // kind 0 right-aligned). A pixel of slack on each side covers glyphs that overhang their
    // advance.
    const auto line = [&](const Rect& in, int32_t width, int32_t height, bool right) {
        // An empty part has no line, whatever its rectangle.
        if (width <= 0)
            return Rect{};
        const Rect text = right ? Rect{in.right - width, in.bottom - height, in.right, in.bottom}
                                : Rect{in.left, in.bottom - height, in.left + width, in.bottom};
        return text.intersectedWith(in).inflatedBy(2, 1);
    };
    // Cut to r at the end, so the slack cannot ask for a repaint outside the text rectangle.
    layout.ink = line(layout.head, m.head, m.smallHeight, false)
                     .unitedWith(line(layout.big, m.big, m.bigHeight, false))
                     .unitedWith(line(layout.tail, m.tail, m.smallHeight, layoutKind_ != 1))
                     .intersectedWith(r);
    return layout;
}

// Tells how far up the price reaches. Only the heights are filled in, because the widths have no
// influence on the bottoms used here. Without price fonts it answers r.bottom, as if no line took
// any room.
int32_t CKXButton::PriceLinesTop(const Rect& r) const {
    if (!smallFont_ || !bigFont_)
        return r.bottom;
    PriceMeasures m;
    m.bigHeight = ResolveFont(*bigFont_).measurer.metrics().height;
    m.bigDescent = ResolveFont(*bigFont_).measurer.metrics().descent;
    m.smallHeight = ResolveFont(*smallFont_).measurer.metrics().height;
    const PriceLayout layout = LayOutPrice(r, m);
    return std::min(layout.big.bottom - m.bigHeight, layout.head.bottom - m.smallHeight);
}

// Measures without a drawing context, so that SetBidAsk can find the new text's area outside a
// paint. Both price fonts must exist; OnPriceTextChanged checks this before calling.
CKXButton::PriceMeasures CKXButton::MeasurePrice() const {
    const auto width = [](const LogicalFont& font, const std::string& text) {
        // Prices are ASCII (digits, separators, the point, "-").
        const std::u16string wide(text.begin(), text.end());
        return ResolveFont(font).measurer.width(wide);
    };
    const TextMetrics& small = ResolveFont(*smallFont_).measurer.metrics();
    const TextMetrics& big = ResolveFont(*bigFont_).measurer.metrics();
    PriceMeasures m;
    m.head = width(*smallFont_, parts_.head);
    m.tail = width(*smallFont_, parts_.tail);
    m.big = width(*bigFont_, parts_.big);
    m.bigHeight = big.height;
    m.bigDescent = big.descent;
    m.smallHeight = small.height;
    return m;
}

// Measures with the context it paints with, lays the parts out and draws them. Without the price
// fonts it draws nothing.
void CKXButton::DrawPrice(DrawingContext& dc, const Rect& r) {
    if (!smallFont_ || !bigFont_)
        return;
    const TextFormat bottomLine = TextFormat::Bottom | TextFormat::SingleLine |
                                  TextFormat::EndEllipsis | TextFormat::NoPrefix;
    PriceMeasures m;
    dc.selectFont(*smallFont_);
    m.head = dc.textExtent(parts_.head).cx;
    m.tail = dc.textExtent(parts_.tail).cx;
    m.smallHeight = dc.textMetrics().height;
    dc.selectFont(*bigFont_);
    const Size big = dc.textExtent(parts_.big);
    m.big = big.cx;
    m.bigHeight = big.cy;
    m.bigDescent = dc.textMetrics().descent;
    const PriceLayout layout = LayOutPrice(r, m);
    // Remembered for OnPriceTextChanged, which needs the area of the digits now on screen to clear
    // them.
    lastPriceRect_ = r;
    lastPriceInk_ = layout.ink;

    dc.selectFont(*smallFont_);
    dc.drawText(parts_.head, layout.head, bottomLine | TextFormat::Right);
    dc.selectFont(*bigFont_);
    dc.drawText(parts_.big, layout.big, bottomLine | TextFormat::Left);
    dc.selectFont(*smallFont_);
    dc.drawText(parts_.tail, layout.tail,
                bottomLine | (layoutKind_ == 1 ? TextFormat::Left : TextFormat::Right));
}

void CKXButton::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    PainterContext dc(painter, ClientRectOf(this));
    const QImage::Format format = dc.keptPixelsFormat();
    // An empty button or a target without a suitable pixel format cannot have a kept bitmap, so it
    // is drawn directly.
    if (format == QImage::Format_Invalid || width() <= 0 || height() <= 0) {
        Draw(dc);
        return;
    }
    const KeptFace& kept = KeptFaceOf(FaceNow(), KeptTextNow(), format);
    dc.drawBitmapAt(&kept.pixels, {0, 0});
    // Must follow the bitmap, which covers the whole button. It uses the text rectangle stored
    // with the bitmap, so the border and icon need not be worked out again.
    DrawContent(dc, kept.content, TextLayer::Live);
}

bool CKXButton::event(QEvent* event) {
    if (event->type() == QEvent::ToolTip && fullTextTooltip_) {
        const auto* help = static_cast<QHelpEvent*>(event);
        // The text is empty when everything fits, and then a tooltip still showing is hidden.
        if (fullTextTip_.empty())
            QToolTip::hideText();
        else
            QToolTip::showText(help->globalPos(), QString::fromStdString(fullTextTip_), this);
        return true;
    }
    return QAbstractButton::event(event);
}

void CKXButton::resizeEvent(QResizeEvent* event) {
    // A different width can cut off a text that used to fit, or make room for one that did not.
    RecheckFullTextTooltip();
    QAbstractButton::resizeEvent(event);
}

bool CKXButton::IsHoverAllowed() const {
    // Within a screen: only the active screen's buttons follow the pointer.
    if (MdiChildFrame* frame = FrameOfWidget(const_cast<CKXButton*>(this))) {
        if (frame->isFloating())
            return frame->isActiveWindow();
        // A docked frame counts as active if its MDI client names it as the active one; without a
        // client there is no hover.
        return frame->mdiClient() && frame->mdiClient()->activeFrame() == frame;
    }
    // Outside a screen (a dialog, the toolbar): while its window is the foreground one.
    return isActiveWindow();
}

// Called for every pointer move, so it repaints only when the look really changes.
void CKXButton::SetPointerOverLook(bool over) {
    if (over == pointerOver_)
        return;
    pointerOver_ = over;
    update();
}

void CKXButton::enterEvent(QEnterEvent* event) {
    SetPointerOverLook(IsHoverAllowed());
    QAbstractButton::enterEvent(event);
}

void CKXButton::leaveEvent(QEvent* event) {
    SetPointerOverLook(false);
    QAbstractButton::leaveEvent(event);
}

void CKXButton::mouseMoveEvent(QMouseEvent* event) {
    QAbstractButton::mouseMoveEvent(event);
    // The screen may have become active, or stopped being so, since the pointer came in.
    SetPointerOverLook(rect().contains(event->position().toPoint()) && IsHoverAllowed());
    // Accepted in any case, so that the move does not go on to the parent.
    event->accept();
}

void CKXButton::mousePressEvent(QMouseEvent* event) {
    // A press on an inactive screen's button has activated the screen by now.
    SetPointerOverLook(rect().contains(event->position().toPoint()) && IsHoverAllowed());
    QAbstractButton::mousePressEvent(event);
}

// --- radio and check boxes ----------------------------------------------------------------------

CKXCheckBoxBase::CKXCheckBoxBase(QWidget* parent, bool radio)
    : QAbstractButton(parent),
      radio_(radio),
      binding_(this, [this](platform::Message& m) { return OnMessage(m); }) {
    // The state lives in check_, which is what Draw reads; Qt's click signal only triggers
    // OnClicked, where the derived classes decide the new state.
    connect(this, &QAbstractButton::clicked, this, [this] { OnClicked(); });
}

void CKXCheckBoxBase::SetWindowText(std::string_view utf8) {
    caption_ = std::string(utf8);
    update();
}

void CKXCheckBoxBase::SetColorIndex(int16_t text, int16_t background, int32_t theme) {
    textColor_ = ThemeManager()->GetColor(text, theme);
    backgroundColor_ = ThemeManager()->GetColor(background, theme);
}

void CKXCheckBoxBase::SetCheck(int32_t check) {
    check_ = check;
    update();
}

platform::MessageResult CKXCheckBoxBase::OnMessage(platform::Message& message) {
    switch (message.message) {
        case kThemeChangeMessage:
            // -1 means the theme stays as it is; colours sent along are still applied.
            if (message.lParam != -1)
                theme_ = static_cast<int32_t>(message.lParam);
            if (const auto* info = reinterpret_cast<const CColorInfo*>(message.wParam))
                SetColorIndex(info->nColor1, info->nColor2, -1);
            return 0;
        case kGetCheckMessage:
            return check_;
        case kSetCheckMessage:
            SetCheck(static_cast<int32_t>(message.wParam));
            return 0;
        case kSetFontMessage:
            font_ = static_cast<FontHandle>(message.wParam);
            if ((message.lParam & 0xFFFF) != 0)
                update();
            return 0;
        default:
            return 0;
    }
}

void CKXCheckBoxBase::Draw(DrawingContext& dc) {
    ScopedDrawingState state(dc);
    const Rect item = ClientRectOf(this);
    dc.fillRect(item, backgroundColor_);
    // The glyph: 13 pixels square, centred 8 pixels from the left edge.
    const int32_t cy = item.top + item.height() / 2;
    // The right and bottom edges are exclusive: in a box 20 high the glyph covers 2 to 15 across
    // and 4 to 17 down, 13 pixels each way.
    const Rect glyph{item.left + 8 - 6, cy - 6, item.left + 8 + 7, cy + 7};
    const ColorRef ink = isEnabled() ? GetSystemColor(SystemColor::WindowText)
                                     : GetSystemColor(SystemColor::GrayText);
    const ColorRef face =
        isEnabled() ? GetSystemColor(SystemColor::Window) : GetSystemColor(SystemColor::ButtonFace);
    if (radio_) {
        ScopedPen pen(dc, Pen::solid(GetSystemColor(SystemColor::ButtonShadow)));
        ScopedBrush brush(dc, Brush::solid(face));
        dc.ellipse(glyph);
        if (check_ != 0) {
            ScopedPen dotPen(dc, Pen::solid(ink));
            ScopedBrush dot(dc, Brush::solid(ink));
            // Taking 4 pixels off each side of 13 leaves a dot of 5.
            dc.ellipse(glyph.deflatedBy(4, 4));
        }
    } else {
        ScopedPen pen(dc, Pen::solid(GetSystemColor(SystemColor::ButtonShadow)));
        ScopedBrush brush(dc, Brush::solid(face));
        dc.rectangle(glyph);
        if (check_ != 0) {
            ScopedPen mark(dc, Pen::solid(ink));
            // The tick is the same line drawn three times, each a pixel lower, which makes it
            // three pixels thick.
            for (int32_t dy = 0; dy < 3; ++dy) {
                dc.moveTo({glyph.left + 3, glyph.top + 5 + dy});
                dc.lineTo({glyph.left + 5, glyph.top + 7 + dy});
                dc.lineTo({glyph.left + 10, glyph.top + 2 + dy});
            }
        }
    }
    const Font* font = Font::fromHandle(font_);
    dc.selectFont(font ? font->logical() : DefaultGuiFont());
    dc.setTextColor(isEnabled() ? textColor_ : GetSystemColor(SystemColor::GrayText));
    dc.setBackgroundMode(BackgroundMode::Transparent);
    // The glyph ends at 15, so a caption starting at 17 leaves a gap of two pixels.
    dc.drawText(caption_, item.offsetBy(17, 0),
                TextFormat::SingleLine | TextFormat::VCenter | TextFormat::EndEllipsis);
}

void CKXCheckBoxBase::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    PainterContext dc(painter, ClientRectOf(this));
    Draw(dc);
}

CKXRadioButton::CKXRadioButton(QWidget* parent) : CKXCheckBoxBase(parent, true) {}

// Finds the run of radio buttons this one belongs to, in sibling order. A group start or a sibling
// that is not a radio button ends the previous run. For A (start), B, a label, C (start), asking B
// collects A and B and stops at the label; asking C drops the earlier ones and returns C alone.
std::vector<CKXRadioButton*> CKXRadioButton::Group() const {
    std::vector<CKXRadioButton*> group;
    bool inGroup = false;
    for (QWidget* sibling : ChildWindows(ParentWindow(this))) {
        auto* radio = dynamic_cast<CKXRadioButton*>(sibling);
        if (!radio || radio->IsGroupStart()) {
            if (inGroup)
                break;
            group.clear();
        }
        if (radio)
            group.push_back(radio);
        if (radio == this)
            inGroup = true;
    }
    return group;
}

// Clears the others before setting itself, so two of a group are not checked at once. Clicking a
// checked button leaves it checked.
void CKXRadioButton::OnClicked() {
    for (CKXRadioButton* other : Group()) {
        if (other != this && other->GetCheck() != 0)
            other->SetCheck(0);
    }
    SetCheck(1);
}

CKXCheckButton::CKXCheckButton(QWidget* parent) : CKXCheckBoxBase(parent, false) {}

void CKXCheckButton::SetCheck(int32_t check) {
    // Anything but 1 becomes unchecked, so 2 is stored as 0 and the toggle in OnClicked has just
    // two states to deal with.
    CKXCheckBoxBase::SetCheck(check == 1 ? 1 : 0);
}

void CKXCheckButton::OnClicked() {
    SetCheck(check_ == 1 ? 0 : 1);
}
