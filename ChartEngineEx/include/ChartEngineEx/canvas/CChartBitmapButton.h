#pragma once
// CChartBitmapButton: an owner-drawn push button that shows a picture file combined by exclusive
// or into its inverted background; CChartComboBox: a drop-down list that fills itself with four
// sample items when it is created. The library offers both; none of its bars uses them.
//
// Layer: view (Qt Widgets).

#include <QAbstractButton>
#include <QComboBox>
#include <cstdint>
#include <memory>
#include <string>

#include "platform/ui/Bitmap.h"
#include "platform/ui/Color.h"
#include "platform/ui/Geometry.h"

namespace platform::ui {
class DrawingContext;
}

#pragma GCC visibility push(default)

class CChartBitmapButton : public QAbstractButton {
public:
    explicit CChartBitmapButton(QWidget* parent = nullptr);

    // 1 when the file was read as a picture (it then replaces the one shown), else 0 and the
    // button keeps what it had.
    int32_t LoadBitampsFromFile(const std::string& path);
    // With a picture: the item rectangle filled with the background colour inverted, and the
    // picture combined into it by exclusive or, from its first image when the first-image flag
    // is set, else from the image one item width to the right. Without one nothing is drawn.
    void DrawItem(platform::ui::DrawingContext& dc, const platform::ui::Rect& item) const;

    void SetFirstImage(int32_t first) { m_bFirstImage = first; }
    void SetBackColor(platform::ui::ColorRef colour) { m_crBack = colour; }
    bool HasBitmap() const { return m_pBitmap != nullptr; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    std::shared_ptr<const platform::ui::Bitmap> m_pBitmap;
    int32_t m_bFirstImage = 1;
    platform::ui::ColorRef m_crBack = platform::ui::Rgb(255, 255, 255);
};

class CChartComboBox : public QComboBox {
public:
    CChartComboBox() = default;
    // Makes the box a child of parent at rc and adds the items "1111", "2222", "3333" and
    // "4444"; 1.
    int32_t Create(QWidget* parent, const platform::ui::Rect& rc);
};

#pragma GCC visibility pop
