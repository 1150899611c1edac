#pragma once
// The launcher's picture button: one of four pictures of the launcher's own resources (normal,
// hot, pressed, disabled; a missing one falls back to the normal picture), with no border and no
// focus frame, and its caption drawn over the picture right of the picture's glyph in the colour
// that suits the state. The start-up window's background is one too, without a caption.
// UI thread only.

#include <QColor>
#include <cstdint>

#include "platform/ui/PictureButton.h"

// The resource path of a launcher bitmap id (":/launcher/bitmap130.bmp").
QString LauncherBitmapPath(int32_t bitmapId);

class CKXButtonS final : public platform::ui::PictureButton {
public:
    explicit CKXButtonS(QWidget* parent = nullptr);

    // The four pictures by bitmap id; an id of 0 leaves that state on the normal picture.
    // False when a picture other than an omitted one is missing. Each picture is decoded when
    // its state is first drawn.
    bool SetButtonImages(int32_t normal, int32_t hot, int32_t disabled, int32_t pressed);

    // The caption's colour in a state: the bar's blue, white when pressed, grey when disabled.
    static QColor CaptionColor(platform::ui::PictureState state);

protected:
    void paintEvent(QPaintEvent* event) override;
};
