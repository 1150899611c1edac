#pragma once
// The colour button: a push button showing a swatch of its colour. A click drops down a palette
// of fixed colours, an automatic entry with its own text ("Default" unless the caller names
// another) that chooses the automatic colour, and "Other..." that opens the colour dialog
// (CommonDialogs.h) on the current colour. Choosing calls the change callback. The colours it
// draws with come from its palette (the caller's theme). UI thread only.

#include <QAbstractButton>
#include <functional>
#include <string>
#include <vector>

#include "platform/ui/Color.h"

class QMenu;

namespace platform::ui {

class ColorButton : public QAbstractButton {
public:
    explicit ColorButton(QWidget* parent = nullptr);

    ColorRef color() const { return color_; }
    // Sets the colour without calling the change callback.
    void setColor(ColorRef color);

    // The automatic colour and the text of its entry; no automatic entry until this is called.
    void setAutomatic(ColorRef color, std::string text = "Default");
    bool hasAutomatic() const { return hasAutomatic_; }
    // The fixed colours of the palette (a default set of 16 until replaced).
    void setPaletteColors(std::vector<ColorRef> colors);
    const std::vector<ColorRef>& paletteColors() const { return paletteColors_; }

    void setOnChanged(std::function<void(ColorRef)> onChanged) {
        onChanged_ = std::move(onChanged);
    }

    // The drop-down as a click shows it (built each time, so a test can look at it and
    // trigger its entries): the automatic entry, one entry per palette colour, "Other...".
    QMenu* buildDropDown();
    // What choosing an entry does: set the colour and call the callback; for "Other..." the
    // colour dialog is asked first and a cancel changes nothing.
    void chooseColor(ColorRef color);
    void chooseOther();

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void showDropDown();

    ColorRef color_ = 0;
    ColorRef automatic_ = 0;
    bool hasAutomatic_ = false;
    std::string automaticText_;
    std::vector<ColorRef> paletteColors_;
    std::function<void(ColorRef)> onChanged_;
};

}  // namespace platform::ui
