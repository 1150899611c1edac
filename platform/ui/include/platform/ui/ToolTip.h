#pragma once
// A tooltip window: a small top-most pop-up with one line of text, sized to the text, that never
// takes the focus or the mouse (input goes to the window beneath). Frames show it for their
// caption buttons, controls for texts cut short. UI thread only.

#include <QWidget>
#include <optional>
#include <string>
#include <string_view>

#include "platform/ui/Color.h"
#include "platform/ui/Geometry.h"
#include "platform/ui/LogicalFont.h"

namespace platform::ui {

class ToolTipWindow final : public QWidget {
public:
    explicit ToolTipWindow(QWidget* owner = nullptr);

    // The tip's font; 9-point MS UI Gothic until set.
    void setTipFont(const LogicalFont& font);
    // A look of the tip's own (background and text colours) in place of the theme's info colours.
    void setTipColours(ColorRef background, ColorRef text);
    // Shows the text with the tip's top-left corner at the screen point, moved left or up where
    // it would leave the work area. An empty text hides the tip.
    void showText(std::string_view utf8, Point screenPoint);
    void hideTip();
    const std::string& text() const { return text_; }
    // The size a text needs: its extent plus 4 pixels left and right and 2 above and below,
    // inside a one-pixel frame.
    Size sizeFor(std::string_view utf8) const;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    LogicalFont font_;
    std::string text_;
    std::optional<ColorRef> background_;
    std::optional<ColorRef> textColour_;
};

}  // namespace platform::ui
