#include "KXButtonS.h"

#include <QFile>
#include <QImage>
#include <QPainter>

namespace {

// The caption starts right of the glyph the pictures carry at their left end.
constexpr int kGlyphWidth = 22;

}  // namespace

QString LauncherBitmapPath(int32_t bitmapId) {
    return QStringLiteral(":/launcher/bitmap%1.bmp").arg(bitmapId);
}

CKXButtonS::CKXButtonS(QWidget* parent) : PictureButton(parent) {}

bool CKXButtonS::SetButtonImages(int32_t normal, int32_t hot, int32_t disabled, int32_t pressed) {
    using platform::ui::PictureState;
    bool loaded = true;
    // Each picture is decoded when its state is first drawn: the window shows three of its
    // thirteen at first, and decoding the rest would hold up the start of the update run.
    const auto load = [this, &loaded](PictureState state, int32_t id) {
        if (id == 0)
            return;
        const QString path = LauncherBitmapPath(id);
        loaded = loaded && QFile::exists(path);
        setImageFile(state, path);
    };
    load(PictureState::Normal, normal);
    load(PictureState::Hot, hot);
    load(PictureState::Disabled, disabled);
    load(PictureState::Pressed, pressed);
    return loaded;
}

QColor CKXButtonS::CaptionColor(platform::ui::PictureState state) {
    switch (state) {
        case platform::ui::PictureState::Pressed:
            return Qt::white;
        case platform::ui::PictureState::Disabled:
            return QColor(160, 160, 160);
        default:
            return QColor(0, 78, 162);
    }
}

void CKXButtonS::paintEvent(QPaintEvent* event) {
    PictureButton::paintEvent(event);
    if (text().isEmpty())
        return;
    QPainter painter(this);
    painter.setFont(font());
    const platform::ui::PictureState state = drawnState();
    painter.setPen(CaptionColor(state));
    const int shift = state == platform::ui::PictureState::Pressed ? 1 : 0;
    painter.drawText(rect().adjusted(kGlyphWidth + shift, shift, shift, shift), Qt::AlignCenter,
                     text());
}
