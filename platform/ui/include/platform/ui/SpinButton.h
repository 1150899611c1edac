#pragma once
// The spin control: an up-down button pair, optionally beside a buddy edit that shows its
// position. Range and position are 32-bit; the arithmetic, with the Windows design's sign of the
// delta, is SpinArithmetic.h: the up arrow (upper half, Up key) reports +1 when the maximum is
// above the minimum and -1 otherwise (the default range, minimum 100 and maximum 0, gives -1).
// Each arrow first reports its delta through the delta callback (even at an end of the range,
// where the position then stays), which may refuse the move; then the position moves and the
// buddy shows it. With a buddy the Up and Down keys in the buddy step too. Colours come from
// the palette (the caller's theme). UI thread only.

#include <QPointer>
#include <QWidget>
#include <cstdint>
#include <functional>

#include "platform/ui/SpinArithmetic.h"

class QLineEdit;

namespace platform::ui {

class SpinButton : public QWidget {
public:
    explicit SpinButton(QWidget* parent = nullptr);

    // The edit that shows the position and whose Up and Down keys step; null for none.
    void setBuddy(QLineEdit* buddy);
    QLineEdit* buddy() const { return buddy_; }

    void setRange(int32_t minimum, int32_t maximum);
    SpinRange range() const { return range_; }
    // Sets the position (held in the range) without a callback; the buddy shows it.
    void setPosition(int32_t position);
    int32_t position() const { return position_; }
    void setWrap(SpinWrap wrap) { wrap_ = wrap; }

    // Called with the position before the move and the delta; returning false refuses the move.
    using DeltaCallback = std::function<bool(int32_t position, int32_t delta)>;
    void setOnDelta(DeltaCallback onDelta) { onDelta_ = std::move(onDelta); }

    // What an arrow does (a click, a key).
    void arrow(SpinArrow which);

    QSize sizeHint() const override { return QSize(16, 22); }

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void showPosition();

    QPointer<QLineEdit> buddy_;
    SpinRange range_;
    int32_t position_ = 0;
    SpinWrap wrap_ = SpinWrap::No;
    DeltaCallback onDelta_;
    int pressedHalf_ = 0;  // 1 upper, -1 lower, 0 none
};

}  // namespace platform::ui
