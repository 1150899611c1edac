/*
 * Shows a flat table on top of QTreeWidget, where columns can be inserted at any place and rows
 * carry a 64-bit number and, if wanted, a check box. Both belong to column 0 of the row's item, so
 * they travel with it. The row methods look the item up first and answer a missing row with false,
 * 0 or empty text. sortRows() orders the rows by their numbers, not by their texts.
 */
#include "platform/ui/ListView.h"

#include <QHeaderView>
#include <algorithm>
#include <vector>

#include "QtText.h"

namespace platform::ui {

namespace {
constexpr int kListViewDataRole = Qt::UserRole + 1;
}

ListView::ListView(QWidget* parent, RowCheckBoxes checkBoxes)
    : QTreeWidget(parent), checkBoxes_(checkBoxes) {
    setRootIsDecorated(false);
    setItemsExpandable(false);
    setUniformRowHeights(true);
    setSelectionMode(QAbstractItemView::ExtendedSelection);
    // QTreeWidget starts with one column; here the first insertColumn() call creates the first
    // one.
    setColumnCount(0);
    header()->setStretchLastSection(false);
}

// Growing the column count adds a column at the right end, so titles, widths and row texts are
// shifted here to open the gap. Only texts move: the number and check box of a row stay in column
// 0, even when the new column is inserted there.
int32_t ListView::insertColumn(int32_t index, const std::string& title, int32_t widthPixels) {
    const int32_t columns = columnCount();
    if (index < 0 || index > columns)
        index = columns;
    QStringList titles;
    for (int32_t c = 0; c < columns; ++c)
        titles << headerItem()->text(c);
    std::vector<int32_t> widths;
    for (int32_t c = 0; c < columns; ++c)
        widths.push_back(columnWidth(c));
    titles.insert(index, Q(title));
    widths.insert(widths.begin() + index, widthPixels);
    setColumnCount(columns + 1);
    // Rows keep their texts in their columns.
    for (int32_t r = 0; r < topLevelItemCount(); ++r) {
        QTreeWidgetItem* item = topLevelItem(r);
        // Goes from right to left so that a text is copied before it is overwritten. Inserting at
        // 1 among three columns copies 2 to 3, then 1 to 2, and then empties 1.
        for (int32_t c = columns; c > index; --c)
            item->setText(c, item->text(c - 1));
        item->setText(index, QString());
    }
    setHeaderLabels(titles);
    // There is one more column now, and widths already holds the new entry, so the last index is
    // columns.
    for (int32_t c = 0; c <= columns; ++c)
        setColumnWidth(c, widths[c]);
    return index;
}

int32_t ListView::insertRow(int32_t index, const std::string& text) {
    if (index < 0 || index > topLevelItemCount())
        index = topLevelItemCount();
    auto* item = new QTreeWidgetItem(QStringList{Q(text)});
    item->setData(0, kListViewDataRole, QVariant::fromValue<qlonglong>(0));
    if (checkBoxes_ == RowCheckBoxes::Yes) {
        item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
        item->setCheckState(0, Qt::Unchecked);
    }
    insertTopLevelItem(index, item);
    return index;
}

bool ListView::setRowText(int32_t row, int32_t column, const std::string& text) {
    QTreeWidgetItem* item = topLevelItem(row);
    // The column is checked too, because an item would otherwise accept text for a column the view
    // does not have.
    if (!item || column < 0 || column >= columnCount())
        return false;
    item->setText(column, Q(text));
    return true;
}

std::string ListView::rowText(int32_t row, int32_t column) const {
    const QTreeWidgetItem* item = topLevelItem(row);
    return item ? item->text(column).toStdString() : std::string();
}

bool ListView::deleteRow(int32_t row) {
    // takeTopLevelItem() gives up ownership, or returns null for a missing row, which delete
    // ignores.
    QTreeWidgetItem* item = takeTopLevelItem(row);
    delete item;
    return item != nullptr;
}

bool ListView::setRowData(int32_t row, int64_t data) {
    QTreeWidgetItem* item = topLevelItem(row);
    if (!item)
        return false;
    item->setData(0, kListViewDataRole, QVariant::fromValue<qlonglong>(data));
    return true;
}

int64_t ListView::rowData(int32_t row) const {
    const QTreeWidgetItem* item = topLevelItem(row);
    return item ? item->data(0, kListViewDataRole).toLongLong() : 0;
}

bool ListView::setRowChecked(int32_t row, bool checked) {
    QTreeWidgetItem* item = topLevelItem(row);
    if (!item || checkBoxes_ == RowCheckBoxes::No)
        return false;
    item->setCheckState(0, checked ? Qt::Checked : Qt::Unchecked);
    return true;
}

bool ListView::rowChecked(int32_t row) const {
    const QTreeWidgetItem* item = topLevelItem(row);
    // Without check boxes every row counts as unchecked.
    return item && checkBoxes_ == RowCheckBoxes::Yes && item->checkState(0) == Qt::Checked;
}

bool ListView::setRowSelected(int32_t row, bool selected) {
    QTreeWidgetItem* item = topLevelItem(row);
    if (!item)
        return false;
    item->setSelected(selected);
    return true;
}

bool ListView::rowSelected(int32_t row) const {
    const QTreeWidgetItem* item = topLevelItem(row);
    return item && item->isSelected();
}

// The comparison gets the numbers of two rows and must be a strict ordering: true only when the
// first belongs before the second. Rows that compare equal keep their order.
void ListView::sortRows(const std::function<bool(int64_t, int64_t)>& before) {
    struct Taken {
        QTreeWidgetItem* item;
        bool selected;
    };
    std::vector<Taken> rows;
    rows.reserve(static_cast<size_t>(topLevelItemCount()));
    // The selection belongs to the view and is lost when the items are taken out, so it is noted
    // first.
    for (int32_t r = 0; r < topLevelItemCount(); ++r)
        rows.push_back({topLevelItem(r), topLevelItem(r)->isSelected()});
    invisibleRootItem()->takeChildren();  // all at once: taking rows one by one is quadratic
    std::stable_sort(rows.begin(), rows.end(), [&](const Taken& a, const Taken& b) {
        return before(a.item->data(0, kListViewDataRole).toLongLong(),
                      b.item->data(0, kListViewDataRole).toLongLong());
    });
    QList<QTreeWidgetItem*> items;
    items.reserve(static_cast<qsizetype>(rows.size()));
    for (const Taken& row : rows)
        items.push_back(row.item);
    // The tree owns the items again from here; since takeChildren() only the local list has held
    // them.
    addTopLevelItems(items);
    // Selecting works only on items that are back in the view.
    for (const Taken& row : rows)
        row.item->setSelected(row.selected);
}

}  // namespace platform::ui
