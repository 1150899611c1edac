#pragma once
// The program's themed buttons.
//
// CKXButton: a push button drawn from theme pictures and theme colours that can also show a live
// price (the bid and ask buttons). Display modes (SetRealEffectType):
//   0 the caption over the normal, hot, pushed or disabled picture;
//   1 the price in three parts over the normal pictures, coloured by direction (24 rise,
//     25 unchanged, 26 fall);
//   2 the caption over the direction picture;
//   3 the price in three parts over the direction picture;
//   4 the whole price text over the normal pictures, coloured by direction;
//   5 the whole price text over the direction picture.
// SetBidAsk splits a price (PriceText.h) and shows a rise or fall for one second (window timer
// 6000), ended by the first wake of the UI thread after the second
// (platform::ui::LiveDataEndDue), so it lasts at most one frame interval more. The two price fonts
// derive from the button's font and are kept until it changes.
// A new price repaints only what it changes: the whole button when the direction changes in the
// modes that show it (1 to 5: the picture or the text colour), else only the area of the old and
// the new price text in the three-part modes, the button in modes 4 and 5, and nothing in modes 0
// and 2, which show the caption (OnPriceTextChanged; derived buttons that draw other content
// decide for it).
//
// Painting: the face (the ground, the picture stretched over the button, the border and the icon)
// with the text that does not follow the price (the caption, and what a derived button names in
// KeptTextKey) is drawn once for each look it takes (colours, picture, border, icon, size, text,
// font) and kept as the pixels it left; a paint on a widget lays the kept face down and draws the
// price on it. The faces are kept for all buttons together, so buttons that look alike share a
// face, and the least recently used go past kKeptFaces (a price button takes three pictures by
// turns, an amount label those with each amount). Draw draws everything, for other surfaces.
//
// Hover highlighting follows the pointer only while the button's screen is the active one (the
// client's active frame, or a floating frame that is the active window); a button outside any
// screen frame (a dialog, the toolbar) highlights while its window is the active one. A press on
// a button of an inactive screen activates the screen first (the frame's press activation) and
// is then a normal press.
//
// Full-text tooltip (EnableFullTextTooltip): when the caption a paint draws is one line wider
// than its text rectangle, the button's tooltip is that whole caption (the whole price in the
// price modes); otherwise it has none. The text, font, size, price or mode changing makes the
// next paint decide again.
//
// CKXRadioButton, CKXCheckButton: small themed radio and check boxes with their own check state;
// a radio click clears the other radio buttons of its group (the run of radio siblings from the
// one marked as a group start).
//
// All three take the theme message (kThemeChangeMessage) with their colour entry; repainting is
// left to the sender. Colours and pictures are theme indexes. UI thread only.
//
// Layer: Qt. Built into KXCommonLib over Qt Widgets; model code never includes it.

#include <QAbstractButton>
#include <QImage>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <typeinfo>
#include <vector>

#include "KXCommonLib/controls/PriceText.h"
#include "KXCommonLib/theme/CThemeManager.h"
#include "platform/core/MessageQueue.h"
#include "platform/core/WindowTimers.h"
#include "platform/ui/Bitmap.h"
#include "platform/ui/DrawingContext.h"
#include "platform/ui/Font.h"
#include "platform/ui/Window.h"

#pragma GCC visibility push(default)

// The timer that ends a rise or fall display.
inline constexpr uint32_t kPriceDirectionTimerId = 6000;

class CKXButton : public QAbstractButton {
public:
    enum FlatStyle : int32_t { k3D = 0, kFlat = 1, kSemiFlat = 2, kNoBorder = 3 };
    enum TextAlign : int32_t { kAlignCenter = 0, kAlignLeft = 1, kAlignRight = 2 };
    // The margins of the caption and pictures.
    static constexpr int32_t kImageHorzMargin = 10;
    static constexpr int32_t kVertMargin = 5;

    explicit CKXButton(QWidget* parent = nullptr);
    ~CKXButton() override;

    void SetWindowText(std::string_view utf8);
    std::string GetWindowText() const { return caption_; }

    void SetImageFile(int32_t normal, int32_t hot = -1, int32_t pushed = -1, int32_t disabled = -1);
    void SetRealImageFile(int32_t up, int32_t unchanged, int32_t down);
    void SetIconImageFile(int32_t index);
    void SetColorIndex(int16_t text, int16_t face, int32_t theme = -1);
    void SetTextHotColorIndex(int16_t index, int32_t theme = -1);
    void SetRadioSelectedColorIndex(int16_t index, int32_t theme = -1);
    void SetFlatStyle(FlatStyle style) { flatStyle_ = style; }
    void SetTextAlign(TextAlign align) { align_ = align; }
    // A radio-style button: checked shows the pushed picture and the radio-selected colour.
    void SetRadioStyle(bool on) { radioStyle_ = on; }
    void SetRealEffectType(int32_t mode);
    int32_t GetRealEffectType() const { return mode_; }
    void SetUseBidAskSize(bool on);
    void SetClickTextEffect(bool on) { clickShift_ = on; }
    void EnableFullTextTooltip(bool on = true);
    // The tooltip the last paint chose (empty: none).
    const std::string& GetFullTextTooltip() const { return fullTextTip_; }
    // Whether hover highlighting may follow the pointer now (see above).
    bool IsHoverAllowed() const;
    bool IsPointerOver() const { return pointerOver_; }
    // Empties the price and its parts and sets the tail length; derived buttons clear their own
    // shown values too.
    virtual void SetInit(int32_t tailLength);
    void SetButtonDrawCurrency(std::string_view currencyPair);
    void SetBidAsk(std::string_view price);
    const std::string& GetBidAsk() const { return wholePrice_; }
    bool GetUseBidAskSize() const { return enlarge_; }
    TextAlign GetTextAlign() const { return align_; }
    // The font given by the last set-font message; 0 for none.
    platform::ui::FontHandle GetFontHandle() const { return font_; }

    const PriceParts& priceParts() const { return parts_; }
    int32_t direction() const { return direction_; }
    int32_t tailLength() const { return tailLength_; }
    bool directionTimerRunning() const { return timers_.isRunning(kPriceDirectionTimerId); }
    platform::WindowHandle handle() const { return binding_.handle(); }
    // Hover state as the pointer sets it (tests set it directly).
    void SetPointerOver(bool over) { pointerOver_ = over; }

    // The text a paint keeps with the face (drawn once on the kept face) and the text it draws
    // each time (a price); Draw draws all of it.
    enum class TextLayer : uint8_t { All, Kept, Live };
    // Draws the whole button into dc over its client rectangle.
    void Draw(platform::ui::DrawingContext& dc);
    // Draws the caption (or the price) of the layer in the text rectangle: the caption is kept,
    // a price is live. Derived buttons draw their own content and call it for the rest; what
    // they keep they name in KeptTextKey.
    virtual void OnDrawText(platform::ui::DrawingContext& dc, const platform::ui::Rect& rect,
                            std::string_view caption, platform::ui::TextFormat format,
                            TextLayer layer);

protected:
    // A new price text with the direction unchanged: repaints what shows the price (above).
    virtual void OnPriceTextChanged();
    // The texts the kept layer of OnDrawText draws: a paint keeps them with the face while they,
    // the face and the text's colour, font and placement stay the same. A kept face serves every
    // button of the same class with the same key, so the key names all a derived button's kept
    // layer draws from that the face and the text's colour, font and placement do not.
    virtual std::string KeptTextKey() const;
    // The top of the three-part price's lines in the text rectangle r, from the price fonts
    // alone (whatever the price); r.bottom when the button has no font.
    int32_t PriceLinesTop(const platform::ui::Rect& r) const;

    bool event(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;

private:
    platform::MessageResult OnMessage(platform::Message& message);
    void LoadPictures();
    void DeriveFonts();
    // The next paint decides the full-text tooltip again.
    void RecheckFullTextTooltip() { fullTextTipPending_ = fullTextTooltip_; }
    void DecideFullTextTooltip(platform::ui::DrawingContext& dc, const platform::ui::Rect& rect,
                               std::string_view caption);
    void SetPointerOverLook(bool over);
    // The widths and heights a three-part price is laid out with.
    struct PriceMeasures {
        int32_t head = 0, tail = 0, big = 0;    // widths of the parts
        int32_t bigHeight = 0, bigDescent = 0;  // of the big font
        int32_t smallHeight = 0;                // of the small font
    };
    // Where the parts are drawn in the text rectangle r, and the area their text covers.
    struct PriceLayout {
        platform::ui::Rect head, big, tail;
        platform::ui::Rect ink;
    };
    PriceLayout LayOutPrice(const platform::ui::Rect& r, const PriceMeasures& m) const;
    // The measures of the current parts in the current price fonts (which must exist).
    PriceMeasures MeasurePrice() const;
    void DrawPrice(platform::ui::DrawingContext& dc, const platform::ui::Rect& rect);
    // The widths of the three price parts in their fonts (head, big, tail).
    int32_t PriceWidth(platform::ui::DrawingContext& dc);
    platform::ui::ColorRef ContentTextColor() const;
    bool IsPressedLook() const;

    // The face of the button as its state, size and theme make it now: what its paints draw
    // before the caption or the price.
    enum class Border : uint8_t { None, Sunken, Frame, FrameRaisedInner };
    struct Face {
        platform::ui::Size size;
        platform::ui::ColorRef ground = 0;
        bool pictured = false;  // the picture is drawn (null draws nothing)
        ThemeImage picture;
        platform::ui::ImageState look = platform::ui::ImageState::Normal;
        Border border = Border::None;
        platform::ui::ColorRef frame = 0;
        ThemeImage icon;
        bool operator==(const Face&) const = default;
    };
    // What the kept text is drawn from besides the face: with the button's class, everything the
    // kept layer of its drawing reads (a price button's side name is placed above the price's
    // lines, which its price fonts and layout place).
    struct KeptText {
        const std::type_info* type = nullptr;
        std::string texts;  // KeptTextKey
        platform::ui::ColorRef color = 0;
        bool shifted = false;  // the pressed caption's offset
        int32_t mode = 0;
        TextAlign align = kAlignCenter;
        bool enlarge = false;
        platform::ui::LogicalFont font;
        std::optional<platform::ui::LogicalFont> smallFont;
        std::optional<platform::ui::LogicalFont> bigFont;
        int32_t layoutKind = 0;
        bool operator==(const KeptText&) const = default;
    };
    // A face with its kept text as the pixels their drawing left on an image of the format, with
    // the rectangle the face leaves for the text.
    struct KeptFace {
        Face face;
        KeptText text;
        QImage::Format format = QImage::Format_Invalid;
        platform::ui::Bitmap pixels{QImage()};
        platform::ui::Rect content;
        std::size_t hash = 0;  // of face, text and format
        uint64_t lastUse = 0;  // the paint that used it last
    };
    // The looks kept for all the process's buttons together: buttons that look alike (the same
    // side's amount labels on several rate panels) share them, and a look that comes back to a
    // button (an amount, a direction) is found again. The least recently used goes first.
    static constexpr std::size_t kKeptFaces = 128;
    Face FaceNow() const;
    KeptText KeptTextNow() const;
    // Draws the face over the client rectangle; returns the rectangle left for the caption.
    static platform::ui::Rect DrawFace(platform::ui::DrawingContext& dc, const Face& face);
    // The kept face (drawn and kept first when it is not); valid until the next call.
    const KeptFace& KeptFaceOf(const Face& face, const KeptText& text, QImage::Format format);
    // The colour the caption or price is drawn in.
    platform::ui::ColorRef TextColorNow() const;
    bool CaptionShifted() const { return clickShift_ && flatStyle_ == kNoBorder && isDown(); }
    // The caption or the price of the layer in the rectangle the face left.
    void DrawContent(platform::ui::DrawingContext& dc, platform::ui::Rect content, TextLayer layer);
    // Modes 1 to 5 show the direction: in the price's colour or the picture.
    bool ShowsDirection() const { return mode_ >= 1 && mode_ <= 5; }

    std::string caption_;
    platform::ui::FontHandle font_ = 0;
    std::optional<platform::ui::LogicalFont> smallFont_;
    std::optional<platform::ui::LogicalFont> bigFont_;
    int32_t layoutKind_ = 0;
    ThemeImage normal_, hot_, pushed_, disabled_;
    ThemeImage up_, unchanged_, down_;
    ThemeImage icon_;
    int16_t radioSelectedIndex_ = -1;
    int16_t textHotIndex_ = -1;
    int32_t images_[4] = {-1, -1, -1, -1};
    int32_t realImages_[3] = {-1, -1, -1};
    PriceParts parts_;
    std::string wholePrice_;
    // The text rectangle and the text area of the price the last paint drew (three-part modes).
    std::optional<platform::ui::Rect> lastPriceRect_;
    platform::ui::Rect lastPriceInk_;
    int32_t tailLength_ = 0;
    int32_t direction_ = 0;
    int32_t mode_ = 0;
    bool enlarge_ = false;
    bool clickShift_ = false;
    bool pointerOver_ = false;
    bool radioStyle_ = false;
    bool fullTextTooltip_ = false;
    bool fullTextTipPending_ = false;
    std::string fullTextTip_;
    int32_t theme_ = -1;
    FlatStyle flatStyle_ = k3D;
    TextAlign align_ = kAlignCenter;
    std::optional<platform::ui::ColorRef> textColor_;
    std::optional<platform::ui::ColorRef> hotColor_;
    std::optional<platform::ui::ColorRef> faceColor_;
    std::optional<platform::ui::ColorRef> radioSelectedColor_;
    platform::ui::MessageWindowBinding binding_;
    platform::WindowTimers timers_;
};

// The shared part of the radio and check boxes.
class CKXCheckBoxBase : public QAbstractButton {
public:
    void SetWindowText(std::string_view utf8);
    void SetColorIndex(int16_t text, int16_t background, int32_t theme = -1);
    virtual void SetCheck(int32_t check);
    int32_t GetCheck() const { return check_; }
    platform::ui::ColorRef textColor() const { return textColor_; }
    platform::ui::ColorRef backgroundColor() const { return backgroundColor_; }
    platform::WindowHandle handle() const { return binding_.handle(); }
    void Draw(platform::ui::DrawingContext& dc);

protected:
    CKXCheckBoxBase(QWidget* parent, bool radio);
    void paintEvent(QPaintEvent* event) override;
    virtual void OnClicked() = 0;
    platform::MessageResult OnMessage(platform::Message& message);

    int32_t check_ = 0;

private:
    bool radio_;
    std::string caption_;
    int32_t theme_ = -1;
    platform::ui::ColorRef textColor_ = 0x0000FF;
    platform::ui::ColorRef backgroundColor_ = 0xF0F0F0;
    platform::ui::FontHandle font_ = 0;
    platform::ui::MessageWindowBinding binding_;
};

class CKXRadioButton : public CKXCheckBoxBase {
public:
    explicit CKXRadioButton(QWidget* parent = nullptr);
    // Starts a new group at this button (the run of radio siblings up to the next start).
    void SetGroupStart(bool start) { groupStart_ = start; }
    bool IsGroupStart() const { return groupStart_; }
    // The radio buttons of this button's group, in sibling order.
    std::vector<CKXRadioButton*> Group() const;

protected:
    void OnClicked() override;

private:
    bool groupStart_ = false;
};

class CKXCheckButton : public CKXCheckBoxBase {
public:
    explicit CKXCheckButton(QWidget* parent = nullptr);
    void SetCheck(int32_t check) override;

protected:
    void OnClicked() override;
};

// Get-check and set-check messages of the radio and check boxes.
inline constexpr uint32_t kGetCheckMessage = 0x00F0;
inline constexpr uint32_t kSetCheckMessage = 0x00F1;

#pragma GCC visibility pop
