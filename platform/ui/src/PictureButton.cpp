/*
 * Draws a button as one picture per state, unscaled from the top left corner. A picture arrives
 * decoded or as a path, and a path is decoded only when painting or sizeHint first needs it.
 * Painting picks the state, then its picture, and falls back to the Normal one when that is null.
 */
#include "platform/ui/PictureButton.h"

#include <QEnterEvent>
#include <QImageReader>
#include <QPainter>

namespace platform::ui {

PictureButton::PictureButton(QWidget* parent) : QAbstractButton(parent) {
    setFocusPolicy(Qt::NoFocus);
    setAttribute(Qt::WA_Hover);
}

void PictureButton::setImage(PictureState state, const QImage& image) {
    images_[static_cast<int>(state)] = image;
    // A path left here would be decoded later and overwrite this image.
    files_[static_cast<int>(state)].clear();
    update();
}

void PictureButton::setImageFile(PictureState state, const QString& path) {
    images_[static_cast<int>(state)] = QImage();
    files_[static_cast<int>(state)] = path;
    update();
}

PictureState PictureButton::drawnState() const {
    // The order is the precedence: a disabled button under the mouse still draws Disabled, and a
    // held one Pressed, not Hot.
    if (!isEnabled())
        return PictureState::Disabled;
    if (isDown())
        return PictureState::Pressed;
    return hot_ ? PictureState::Hot : PictureState::Normal;
}

const QImage& PictureButton::imageOf(PictureState state) const {
    const int index = static_cast<int>(state);
    if (!files_[index].isEmpty()) {
        // Read as the name's suffix says, without asking every image plug-in whether it knows
        // the contents first.
        const QString& file = files_[index];
        QImageReader reader(file, file.mid(file.lastIndexOf(u'.') + 1).toLatin1());
        reader.setAutoDetectImageFormat(false);
        images_[index] = reader.read();
        // Cleared even when the read fails, so a bad file is tried once and its null image stays
        // until replaced.
        files_[index].clear();
    }
    return images_[index];
}

const QImage& PictureButton::imageFor(PictureState state) const {
    const QImage& image = imageOf(state);
    return image.isNull() ? imageOf(PictureState::Normal) : image;
}

QSize PictureButton::sizeHint() const {
    const QImage& normal = imageOf(PictureState::Normal);
    return normal.isNull() ? QSize(16, 16) : normal.size();
}

void PictureButton::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    const QImage& image = imageFor(drawnState());
    if (!image.isNull())
        painter.drawImage(QPoint(0, 0), image);
}

void PictureButton::enterEvent(QEnterEvent* event) {
    hot_ = true;
    update();
    QAbstractButton::enterEvent(event);
}

void PictureButton::leaveEvent(QEvent* event) {
    hot_ = false;
    update();
    QAbstractButton::leaveEvent(event);
}

}  // namespace platform::ui
