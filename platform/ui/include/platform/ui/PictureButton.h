#pragma once
// The picture button: a push button drawn only as one of its images, normal, hot (the pointer
// over it), pressed and disabled, with no border and no focus frame. A missing hot, pressed or
// disabled image falls back to the normal one. UI thread only.

#include <QAbstractButton>
#include <QImage>

namespace platform::ui {

enum class PictureState : uint8_t { Normal, Hot, Pressed, Disabled };

class PictureButton : public QAbstractButton {
public:
    explicit PictureButton(QWidget* parent = nullptr);

    void setImage(PictureState state, const QImage& image);
    // The state it draws now.
    PictureState drawnState() const;

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;

private:
    const QImage& imageFor(PictureState state) const;

    QImage images_[4];
    bool hot_ = false;
};

}  // namespace platform::ui
