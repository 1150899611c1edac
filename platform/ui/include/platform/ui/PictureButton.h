#pragma once
// The picture button: a push button drawn only as one of its images, normal, hot (the pointer
// over it), pressed and disabled, with no border and no focus frame. A missing hot, pressed or
// disabled image falls back to the normal one. UI thread only.

#include <QAbstractButton>
#include <QImage>
#include <QString>

namespace platform::ui {

enum class PictureState : uint8_t { Normal, Hot, Pressed, Disabled };

class PictureButton : public QAbstractButton {
public:
    explicit PictureButton(QWidget* parent = nullptr);

    void setImage(PictureState state, const QImage& image);
    // The image of a state from a file (or a resource), read when the state is first drawn: a
    // window with many buttons decodes only the pictures it shows. The file is read in the
    // format its name's suffix names (".bmp", ".png"); one that cannot be read so draws as a
    // missing image does.
    void setImageFile(PictureState state, const QString& path);
    // The state it draws now.
    PictureState drawnState() const;

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;

private:
    // The state's own image (read from its file on first use), and the one drawn for it.
    const QImage& imageOf(PictureState state) const;
    const QImage& imageFor(PictureState state) const;

    // Images read so far; a state with a file and no image yet is read on first use.
    mutable QImage images_[4];
    mutable QString files_[4];
    bool hot_ = false;
};

}  // namespace platform::ui
