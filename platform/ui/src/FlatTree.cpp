#include "platform/ui/FlatTree.h"

#include <QHeaderView>
#include <QKeyEvent>

#include "QtText.h"

namespace platform::ui {

namespace {
constexpr int kFlatTreeDataRole = Qt::UserRole + 1;
}

FlatTree::FlatTree(QWidget* parent) : QTreeWidget(parent) {
    setHeaderHidden(true);
    // One column as wide as the control: no horizontal scroll bar for short page names.
    header()->setSectionResizeMode(QHeaderView::Stretch);
    setColumnCount(1);
    setRootIsDecorated(false);
    setItemsExpandable(false);
    setSelectionMode(QAbstractItemView::SingleSelection);
    // Every row is one line of text in the control's font: the view sizes one row, not each
    // row's text, when it lays the rows out.
    setUniformRowHeights(true);
    connect(this, &QTreeWidget::currentItemChanged, this,
            [this](QTreeWidgetItem* current, QTreeWidgetItem*) {
                if (onSelection_ && current)
                    onSelection_(indexOfTopLevelItem(current));
            });
}

int32_t FlatTree::insertItem(const std::string& text, int64_t data, int32_t index) {
    if (index < 0 || index > topLevelItemCount())
        index = topLevelItemCount();
    auto* item = new QTreeWidgetItem(QStringList{Q(text)});
    item->setData(0, kFlatTreeDataRole, QVariant::fromValue<qlonglong>(data));
    insertTopLevelItem(index, item);
    return index;
}

std::string FlatTree::text(int32_t index) const {
    const QTreeWidgetItem* item = topLevelItem(index);
    return item ? item->text(0).toStdString() : std::string();
}

int64_t FlatTree::itemData(int32_t index) const {
    const QTreeWidgetItem* item = topLevelItem(index);
    return item ? item->data(0, kFlatTreeDataRole).toLongLong() : 0;
}

bool FlatTree::selectItem(int32_t index) {
    QTreeWidgetItem* item = topLevelItem(index);
    if (!item)
        return false;
    setCurrentItem(item);
    return true;
}

int32_t FlatTree::selectedIndex() const {
    QTreeWidgetItem* item = currentItem();
    return item && item->isSelected() ? indexOfTopLevelItem(item) : -1;
}

void FlatTree::keyPressEvent(QKeyEvent* event) {
    if (keyFilter_ && keyFilter_(event->key())) {
        event->accept();
        return;
    }
    QTreeWidget::keyPressEvent(event);
}

}  // namespace platform::ui
