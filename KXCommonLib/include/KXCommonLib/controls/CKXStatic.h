#pragma once
// The label and value field of every screen: a static text that always draws itself in theme
// colours, with a one-pixel border, an optional suffix in a second colour and a tooltip with the
// whole text when it does not fit. Screens also use it as a coloured panel behind other controls:
// when it is shown, moved, resized or restacked it goes under the sibling controls that lie
// wholly inside it, so they are drawn over it whichever was created first. A paint
// only draws: it changes no widget's state and asks nothing else to repaint.
//
// Coloured by the theme message (kThemeChangeMessage) with its colour entry, or directly with
// SetColorIndex and SetColor; repainting after a colour change is left to the caller. Takes the
// set-font and get-font messages (ControlMessages.h). UI thread only.
//
// The spreadsheet add-in's windows use the add-in's build of the control (Build::AddIn): it
// draws alike but leaves the stacking of the controls inside it alone (a control on it shows
// only where it lies above it) and takes no theme message, so its colours come from SetColor.
//
// Layer: Qt. Built into KXCommonLib over Qt Widgets; model code never includes it.

#include <QWidget>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/MessageQueue.h"
#include "platform/ui/Color.h"
#include "platform/ui/DrawingContext.h"
#include "platform/ui/Font.h"
#include "platform/ui/Window.h"

#pragma GCC visibility push(default)

class CKXStatic : public QWidget {
public:
    enum Alignment : int32_t { kAlignLeft = 0, kAlignCenter = 1, kAlignRight = 2 };
    enum class Build : uint8_t { Framework, AddIn };

    explicit CKXStatic(QWidget* parent = nullptr, Alignment alignment = kAlignLeft,
                       Build build = Build::Framework);

    void SetWindowText(std::string_view utf8);
    const std::string& GetWindowText() const { return text_; }
    void SetAlignment(Alignment alignment) { alignment_ = alignment; }
    // The room kept between the text and the left and right borders (4 pixels unless set).
    void SetTextMargin(int32_t pixels) { textMargin_ = pixels; }
    // Draws the parent's background and no border.
    void SetTransparent(bool transparent) { transparent_ = transparent; }

    // Colours from the theme table in the current theme (border -1: as the background).
    void SetColorIndex(int16_t text, int16_t background, int16_t border = -1);
    // Colours given directly (border 0: as the background).
    void SetColor(platform::ui::ColorRef text, platform::ui::ColorRef background,
                  platform::ui::ColorRef border = 0);
    // A suffix drawn after the text in the colour of the index in the current theme; the theme
    // message does not change it.
    void SetPostFix(std::string_view utf8, int16_t colorIndex);
    // The next paint decides whether the tooltip shows the whole text.
    void EnableFullTextTooltip(int32_t enable) { tooltipPending_ = enable; }
    static constexpr int32_t GetVertMargin() { return 5; }

    platform::ui::ColorRef textColor() const { return textColor_; }
    platform::ui::ColorRef backgroundColor() const { return backgroundColor_; }
    platform::ui::ColorRef borderColor() const { return borderColor_; }
    platform::WindowHandle handle() const { return binding_.handle(); }

    // Draws the control into dc over rect (its client rectangle), and decides the pending tooltip.
    void Draw(platform::ui::DrawingContext& dc, const platform::ui::Rect& rect);
    // The sibling windows that lie wholly inside this control, bottom to top.
    std::vector<QWidget*> SiblingsInside() const;

protected:
    bool event(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    platform::MessageResult OnMessage(platform::Message& message);
    platform::ui::LogicalFont CurrentFont();
    // Keeps the siblings inside this control above it: stacks it under the lowest of them.
    void StackUnderSiblingsInside();

    std::string text_;
    Alignment alignment_;
    Build build_;
    bool transparent_ = false;
    int32_t textMargin_ = 4;
    int32_t tooltipPending_ = 0;
    int32_t theme_ = -1;
    int16_t textIndex_ = -1;
    int16_t backgroundIndex_ = -1;
    int16_t borderIndex_ = -1;
    platform::ui::ColorRef textColor_ = platform::ui::kNoColor;
    platform::ui::ColorRef backgroundColor_ = 0x555555;
    platform::ui::ColorRef borderColor_ = 0x555555;
    std::string suffix_;
    platform::ui::ColorRef suffixColor_ = 0;
    platform::ui::FontHandle font_ = 0;
    platform::ui::MessageWindowBinding binding_;
};

// The font a control draws with when it has none: the default GUI font.
platform::ui::LogicalFont DefaultGuiFont();

#pragma GCC visibility pop
