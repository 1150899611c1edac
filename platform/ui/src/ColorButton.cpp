/*
 * A button that shows a colour and opens a menu of swatches when clicked. The automatic and
 * palette entries go straight to chooseColor, while "Other..." asks the common colour dialog
 * first. chooseColor stores the colour and reports it through onChanged_; setColor by itself only
 * stores and repaints. The menu is built anew for each opening, so changes to the palette or the
 * automatic entry show the next time.
 */
#include "platform/ui/ColorButton.h"

#include <QMenu>
#include <QPainter>
#include <QPixmap>
#include <QStyleOptionButton>
#include <QStylePainter>

#include "QtText.h"
#include "platform/ui/CommonDialogs.h"

namespace platform::ui {

namespace {

std::vector<ColorRef> DefaultPaletteColors() {
    return {Rgb(0, 0, 0),       Rgb(128, 0, 0),   Rgb(0, 128, 0),   Rgb(128, 128, 0),
            Rgb(0, 0, 128),     Rgb(128, 0, 128), Rgb(0, 128, 128), Rgb(192, 192, 192),
            Rgb(128, 128, 128), Rgb(255, 0, 0),   Rgb(0, 255, 0),   Rgb(255, 255, 0),
            Rgb(0, 0, 255),     Rgb(255, 0, 255), Rgb(0, 255, 255), Rgb(255, 255, 255)};
}

QIcon SwatchIcon(ColorRef color, const QColor& frame) {
    QPixmap pixmap(16, 16);
    pixmap.fill(QColorOf(color));
    QPainter painter(&pixmap);
    painter.setPen(frame);
    // The outline reaches one pixel past the given size, so 15 frames the 16-pixel pixmap exactly.
    painter.drawRect(0, 0, 15, 15);
    return QIcon(pixmap);
}

}  // namespace

ColorButton::ColorButton(QWidget* parent)
    : QAbstractButton(parent), paletteColors_(DefaultPaletteColors()) {
    setFocusPolicy(Qt::StrongFocus);
    connect(this, &QAbstractButton::clicked, this, [this] { showDropDown(); });
}

void ColorButton::setColor(ColorRef color) {
    color_ = color;
    update();
}

void ColorButton::setAutomatic(ColorRef color, std::string text) {
    hasAutomatic_ = true;
    automatic_ = color;
    automaticText_ = std::move(text);
}

void ColorButton::setPaletteColors(std::vector<ColorRef> colors) {
    paletteColors_ = std::move(colors);
}

QMenu* ColorButton::buildDropDown() {
    auto* menu = new QMenu(this);
    // The menu is a child of the button and a new one is made per opening; without this, closed
    // menus would pile up until the button is destroyed.
    menu->setAttribute(Qt::WA_DeleteOnClose);
    // The menu is a window of its own, and a window does not take its owner's palette: without
    // this it drew on the desktop's ground beside a page in another theme. Every role is marked
    // as set, because an inherited palette marks none and would leave the menu on its own.
    QPalette owners = palette();
    owners.setResolveMask(~QPalette::ResolveMask(0));
    menu->setPalette(owners);
    const QColor frame = palette().color(QPalette::WindowText);
    if (hasAutomatic_) {
        QAction* automatic = menu->addAction(SwatchIcon(automatic_, frame), Q(automaticText_));
        // Reads automatic_ when the entry is chosen, while the palette entries below carry their
        // own copy of the colour, since the loop variable is gone by then.
        connect(automatic, &QAction::triggered, this, [this] { chooseColor(automatic_); });
        menu->addSeparator();
    }
    for (const ColorRef color : paletteColors_) {
        const QString name = QColorOf(color).name(QColor::HexRgb);
        QAction* entry = menu->addAction(SwatchIcon(color, frame), name);
        entry->setCheckable(true);
        // Marks the entry equal to the current colour; a colour listed twice is marked twice, and
        // one outside the palette leaves no mark.
        entry->setChecked(color == color_);
        connect(entry, &QAction::triggered, this, [this, color] { chooseColor(color); });
    }
    menu->addSeparator();
    QAction* other = menu->addAction(QStringLiteral("Other..."));
    connect(other, &QAction::triggered, this, [this] { chooseOther(); });
    return menu;
}

void ColorButton::showDropDown() {
    QMenu* menu = buildDropDown();
    // popup returns at once, so the choice arrives later through the entries' triggered signals.
    menu->popup(mapToGlobal(rect().bottomLeft()));
}

void ColorButton::chooseColor(ColorRef color) {
    // Stored before the callback runs, so a callback that asks the button sees the new colour.
    // Choosing the current colour again is reported too.
    setColor(color);
    if (onChanged_)
        onChanged_(color);
}

void ColorButton::chooseOther() {
    const std::optional<ColorRef> chosen =
        CurrentCommonDialogs().chooseColor(window(), ColorRequest{color_, ""});
    // An empty answer from the dialog leaves the colour alone and reports nothing.
    if (chosen)
        chooseColor(*chosen);
}

QSize ColorButton::sizeHint() const {
    return QSize(48, 22);
}

void ColorButton::paintEvent(QPaintEvent*) {
    QStylePainter painter(this);
    QStyleOptionButton option;
    option.initFrom(this);
    option.features = QStyleOptionButton::None;
    if (isDown())
        option.state |= QStyle::State_Sunken;
    painter.drawControl(QStyle::CE_PushButtonBevel, option);
    // The swatch, with the drop-down arrow at the right.
    const int arrowWidth = 12;
    // At the hinted 48 by 22 pixels the swatch starts at (5, 5) and is 26 wide and 12 high, which
    // leaves 12 pixels for the arrow and a margin of 5.
    QRect swatch = rect().adjusted(5, 5, -5 - arrowWidth, -5);
    const QColor ink =
        palette().color(isEnabled() ? QPalette::Active : QPalette::Disabled, QPalette::ButtonText);
    // A disabled button hides its colour behind the button ground; color_ itself is kept.
    painter.fillRect(swatch, isEnabled() ? QColorOf(color_) : palette().color(QPalette::Button));
    painter.setPen(ink);
    painter.drawRect(swatch.adjusted(0, 0, -1, -1));
    // Centre of the arrow strip: for a width of 48 this is 48 - 5 - 6 = 37.
    const int cx = width() - 5 - arrowWidth / 2;
    const int cy = height() / 2;
    painter.setPen(Qt::NoPen);
    painter.setBrush(ink);
    painter.drawPolygon(
        QPolygon({QPoint(cx - 3, cy - 1), QPoint(cx + 4, cy - 1), QPoint(cx, cy + 3)}));
    if (hasFocus()) {
        painter.setPen(QPen(ink, 1, Qt::DotLine));
        painter.setBrush(Qt::NoBrush);
        // Minus 3 on the far sides makes up for the outline's extra pixel, so the dotted frame
        // stays 2 pixels inside each edge.
        painter.drawRect(rect().adjusted(2, 2, -3, -3));
    }
}

}  // namespace platform::ui
