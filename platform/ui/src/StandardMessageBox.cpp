/*
 * Builds a fixed-size message box from a request and reports which button ended it. The
 * constructor does the work in a fixed order: wrap and measure the text, hand the sizes to
 * LayoutMessageBox, create the child widgets at the planned rectangles, then place the window. The
 * plan stays in plan_ because paintEvent() needs its button band later. Button clicks, Escape and
 * the close box all end in press(), which stores the result id and closes the dialog with it.
 */
#include "platform/ui/StandardMessageBox.h"

#include <QApplication>
#include <QFontMetrics>
#include <QKeyEvent>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QStyle>
#include <QTextLayout>

#include "QtText.h"
#include "platform/ui/Color.h"
#include "platform/ui/FontCache.h"
#include "platform/ui/Icon.h"
#include "platform/ui/QtColor.h"
#include "platform/ui/WindowOps.h"

namespace platform::ui {

namespace {

constexpr ColorRef kBoxBackground = Rgb(255, 255, 255);
constexpr ColorRef kButtonBand = Rgb(240, 240, 240);
constexpr ColorRef kButtonBandEdge = Rgb(223, 223, 223);

// The font of message boxes: the desktop's message font, 9-point MS UI Gothic.
const QFont& MessageFont() {
    return ResolveFont(LogicalFont::fromPoints("MS UI Gothic", 9)).font;
}

// Two of the pictures come from the UI layer's own images and two from the Qt style, so the latter
// follow the style in use. For None the pixmap is null.
QPixmap IconPixmap(MessageBoxIcon icon, int size) {
    switch (icon) {
        case MessageBoxIcon::Exclamation:
            return QPixmap::fromImage(StandardIconImage(StandardIcon::Exclamation, size));
        case MessageBoxIcon::Question:
            return QPixmap::fromImage(StandardIconImage(StandardIcon::Question, size));
        case MessageBoxIcon::Stop:
            return QApplication::style()->standardIcon(QStyle::SP_MessageBoxCritical).pixmap(size);
        case MessageBoxIcon::Information:
            return QApplication::style()
                ->standardIcon(QStyle::SP_MessageBoxInformation)
                .pixmap(size);
        case MessageBoxIcon::None:
            break;
    }
    return {};
}

}  // namespace

// Breaks the text into lines no wider than width: at its line feeds, then between words, and
// inside a word only when the word alone is wider.
QStringList WrapMessageText(const QString& text, const QFont& font, int width) {
    QStringList lines;
    const QFontMetrics metrics(font);
    for (const QString& paragraph : text.split(QLatin1Char('\n'))) {
        // An empty paragraph is kept as an empty line, so "a\n\nb" gives three lines and the gap
        // stays visible. Empty text gives one empty line, so the result is never empty.
        if (paragraph.isEmpty()) {
            lines << QString();
            continue;
        }
        QTextLayout layout(paragraph, font);
        QTextOption option;
        option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
        layout.setTextOption(option);
        layout.beginLayout();
        for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
            // The width has to be set before the line's start and length are read, since setting
            // it is what decides where the line ends. Trimming drops the space left at a break,
            // and also any indent at the start of a paragraph.
            line.setLineWidth(width);
            lines << paragraph.mid(line.textStart(), line.textLength()).trimmed();
        }
        layout.endLayout();
    }
    return lines;
}

StandardMessageBox::StandardMessageBox(const MessageBoxRequest& request)
    : QDialog(request.owner ? request.owner->window() : nullptr), request_(request) {
    // This replaces the whole set of window flags, so whatever is not named here, such as the
    // context help button, is off.
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint |
                   Qt::WindowStaysOnTopHint | Qt::MSWindowsFixedSizeDialogHint);
    setWindowTitle(
        Q(request.caption.empty() ? MessageBoxDefaultCaption(request.style) : request.caption));
    setFont(MessageFont());

    const QFontMetrics metrics(font());
    // The same font is used for wrapping, for measuring and, through setFont() above, for the
    // label; with different ones the text could outgrow the rectangle planned for it.
    const QStringList lines =
        WrapMessageText(Q(request.text), font(), MessageBoxTextWidthCap(WorkArea()));
    int textWidth = 0;
    for (const QString& line : lines)
        textWidth = std::max(textWidth, metrics.horizontalAdvance(line));
    // Three lines at a line spacing of 12 make a text height of 36.
    const int textHeight = static_cast<int>(lines.size()) * metrics.lineSpacing();
    const MessageBoxIcon icon = MessageBoxIconOf(request.style);
    const std::vector<MessageBoxButton> buttons = MessageBoxButtons(request.style);
    plan_ = LayoutMessageBox({textWidth, std::max(textHeight, metrics.height())},
                             icon != MessageBoxIcon::None, static_cast<int32_t>(buttons.size()));

    if (icon != MessageBoxIcon::None) {
        icon_ = new QLabel(this);
        icon_->setGeometry(QRectOf(plan_.icon));
        icon_->setPixmap(IconPixmap(icon, plan_.icon.width()));
    }
    text_ = new QLabel(this);
    text_->setTextFormat(Qt::PlainText);
    text_->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    // The lines are joined with the breaks already chosen, and the label does no wrapping of its
    // own, so it shows exactly the lines that were measured.
    text_->setText(lines.join(QLatin1Char('\n')));
    text_->setGeometry(QRectOf(plan_.text));

    const int32_t defaultId = MessageBoxDefaultButton(request.style);
    for (std::size_t i = 0; i < buttons.size(); ++i) {
        auto* button = new QPushButton(Q(buttons[i].text), this);
        button->setGeometry(QRectOf(plan_.buttons[i]));
        // The lambda captures this copy of the id by value, so each button reports its own id
        // after the loop has ended. buttons_ and ids_ grow together and share their indexes.
        const int32_t id = buttons[i].id;
        button->setDefault(id == defaultId);
        // Lets Enter press whichever button has the focus, not just the one that was the default
        // at the start.
        button->setAutoDefault(true);
        connect(button, &QPushButton::clicked, this, [this, id] { press(id); });
        buttons_.push_back(button);
        ids_.push_back(id);
        if (id == defaultId)
            button->setFocus();
    }
    setFixedSize(plan_.client.cx, plan_.client.cy);

    // Without an owner an empty rectangle is passed to PlaceMessageBox.
    const Rect owner = request.owner ? WindowRectOnScreen(request.owner->window()) : Rect{};
    const Point at = PlaceMessageBox(plan_.client, owner, WorkArea(), DesktopRect());
    move(at.x, at.y);
}

void StandardMessageBox::press(int32_t id) {
    // The result is stored before done(), because done() emits the finished signals and whoever
    // handles them may ask for it.
    resultId_ = id;
    done(id);
}

// Qt calls this for Escape and for the close box. The result depends on the button style, so it is
// looked up rather than left as QDialog's own rejected code.
void StandardMessageBox::reject() {
    press(MessageBoxEscapeResult(request_.style));
}

void StandardMessageBox::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    // Painted from back to front: the whole box, the button band over it, then a one-pixel edge
    // along the top row of the band.
    painter.fillRect(rect(), QColorOf(kBoxBackground));
    const QRect band = QRectOf(plan_.buttonBand);
    painter.fillRect(band, QColorOf(kButtonBand));
    painter.fillRect(QRect(band.left(), band.top(), band.width(), 1), QColorOf(kButtonBandEdge));
}

}  // namespace platform::ui
