/*
 * Paints a button from one half of a picture strip, loaded by LoadBitampsFromFile, over an
 * inverted background, and sets up a small combo box with fixed entries.
 */
#include "ChartEngineEx/canvas/CChartBitmapButton.h"

#include <QPainter>

#include "platform/ui/PainterContext.h"
#include "platform/ui/WindowOps.h"

using platform::ui::Rect;

CChartBitmapButton::CChartBitmapButton(QWidget* parent) : QAbstractButton(parent) {}

int32_t CChartBitmapButton::LoadBitampsFromFile(const std::string& path) {
    auto bitmap = platform::ui::Bitmap::load(path);
    if (!bitmap) {
        return 0;
    }
    // A file that cannot be read has returned above, so a picture loaded earlier stays in use.
    m_pBitmap = std::move(bitmap);
    update();
    return 1;
}

void CChartBitmapButton::DrawItem(platform::ui::DrawingContext& dc, const Rect& item) const {
    if (!m_pBitmap) {
        return;
    }
    // The background filled and inverted in one step: its inverse colour.
    dc.fillRect(item, m_crBack ^ 0x00FFFFFF);
    // The strip holds two pictures side by side, each as wide as the button: at 20 pixels the
    // second starts at x 20.
    const platform::ui::Point source{m_bFirstImage != 0 ? 0 : item.width(), 0};
    dc.bitBlt(item, m_pBitmap.get(), source, platform::ui::BlitOp::Invert);
}

void CChartBitmapButton::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    const Rect r = platform::ui::ClientRectOf(this);
    platform::ui::PainterContext dc(painter, r);
    DrawItem(dc, r);
}

int32_t CChartComboBox::Create(QWidget* parent, const Rect& rc) {
    setParent(parent);
    setGeometry(rc.left, rc.top, rc.width(), rc.height());
    for (const char* item : {"1111", "2222", "3333", "4444"}) {
        addItem(QString::fromLatin1(item));
    }
    show();
    return 1;
}
