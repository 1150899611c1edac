#pragma once
// The owner-drawn combo box: a drop-down list whose items (in the list and in the closed box)
// the caller draws, given the painter, the item's rectangle, its index and whether it is
// selected; each item carries a 64-bit datum. Without a draw function the text is drawn.
// UI thread only.

#include <QComboBox>
#include <cstdint>
#include <functional>
#include <string>

namespace platform::ui {

class OwnerDrawCombo : public QComboBox {
public:
    using DrawItem =
        std::function<void(QPainter& painter, const QRect& rect, int32_t index, bool selected)>;

    explicit OwnerDrawCombo(QWidget* parent = nullptr, int32_t itemHeight = 18);

    int32_t addItem(const std::string& text, int64_t data = 0);
    int64_t itemData(int32_t index) const;
    void setDrawItem(DrawItem draw);
    int32_t itemHeight() const { return itemHeight_; }
    // Draws an item as the list and the closed box do (the caller's function, or the text).
    void drawItem(QPainter& painter, const QRect& rect, int32_t index, bool selected) const;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    DrawItem draw_;
    int32_t itemHeight_;
};

}  // namespace platform::ui
