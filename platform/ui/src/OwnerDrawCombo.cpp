/*
 * Draws the list rows and the closed field of a combo box through one routine, drawItem, so a
 * single callback serves both. Rows reach it from the item delegate, the field from paintEvent;
 * without a callback it fills the rectangle and writes the item's text in palette colours. A
 * 64-bit value is stored with each item under a role of its own.
 */
#include "platform/ui/OwnerDrawCombo.h"

#include <QAbstractItemView>
#include <QPainter>
#include <QStylePainter>
#include <QStyledItemDelegate>

#include "QtText.h"

namespace platform::ui {

namespace {

constexpr int kOwnerDrawComboDataRole = Qt::UserRole + 1;

class OwnerDrawDelegate final : public QStyledItemDelegate {
public:
    explicit OwnerDrawDelegate(OwnerDrawCombo& combo)
        : QStyledItemDelegate(&combo), combo_(combo) {}
    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override {
        combo_.drawItem(*painter, option.rect, index.row(),
                        option.state.testFlag(QStyle::State_Selected));
    }
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override {
        return QSize(QStyledItemDelegate::sizeHint(option, index).width(), combo_.itemHeight());
    }

private:
    OwnerDrawCombo& combo_;
};

}  // namespace

OwnerDrawCombo::OwnerDrawCombo(QWidget* parent, int32_t itemHeight)
    : QComboBox(parent), itemHeight_(itemHeight) {
    setItemDelegate(new OwnerDrawDelegate(*this));
}

int32_t OwnerDrawCombo::addItem(const std::string& text, int64_t data) {
    QComboBox::addItem(Q(text));
    const int32_t index = count() - 1;
    setItemData(index, QVariant::fromValue<qlonglong>(data), kOwnerDrawComboDataRole);
    return index;
}

int64_t OwnerDrawCombo::itemData(int32_t index) const {
    // An index out of range yields an invalid QVariant, which toLongLong() turns into 0, the same
    // result as a stored 0.
    return QComboBox::itemData(index, kOwnerDrawComboDataRole).toLongLong();
}

void OwnerDrawCombo::setDrawItem(DrawItem draw) {
    draw_ = std::move(draw);
    update();
}

void OwnerDrawCombo::drawItem(QPainter& painter, const QRect& rect, int32_t index,
                              bool selected) const {
    // The callback may change pen, font or clip; saving the painter keeps such changes from
    // reaching the next row.
    painter.save();
    if (draw_) {
        draw_(painter, rect, index, selected);
    } else {
        painter.fillRect(rect, palette().color(selected ? QPalette::Highlight : QPalette::Base));
        painter.setPen(palette().color(selected ? QPalette::HighlightedText : QPalette::Text));
        // Three pixels stay free on each side, so a rectangle 100 wide leaves 94 for the text.
        painter.drawText(rect.adjusted(3, 0, -3, 0), Qt::AlignVCenter | Qt::AlignLeft,
                         itemText(index));
    }
    painter.restore();
}

void OwnerDrawCombo::paintEvent(QPaintEvent*) {
    QStylePainter painter(this);
    QStyleOptionComboBox option;
    initStyleOption(&option);
    option.currentText.clear();
    option.currentIcon = QIcon();
    painter.drawComplexControl(QStyle::CC_ComboBox, option);
    // With no current item the index is -1: the field stays as the style drew it.
    if (currentIndex() < 0)
        return;
    const QRect field =
        style()->subControlRect(QStyle::CC_ComboBox, &option, QStyle::SC_ComboBoxEditField, this);
    drawItem(painter, field, currentIndex(), hasFocus());
}

}  // namespace platform::ui
