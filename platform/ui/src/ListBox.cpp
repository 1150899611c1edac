/*
 * Offers a list of text rows addressed by index, each carrying a 64-bit number, on top of
 * QListWidget. The number is stored in the item itself, so it moves and disappears with its row.
 * Reading a missing row gives empty text or 0, and the setters return false for it.
 */
#include "platform/ui/ListBox.h"

#include <algorithm>

#include "QtText.h"

namespace platform::ui {

namespace {
constexpr int kListBoxDataRole = Qt::UserRole + 1;
}

ListBox::ListBox(QWidget* parent, ListSelection selection) : QListWidget(parent) {
    setSelectionMode(selection == ListSelection::Extended ? QAbstractItemView::ExtendedSelection
                                                          : QAbstractItemView::SingleSelection);
}

int32_t ListBox::addString(const std::string& text) {
    return insertString(-1, text);
}

int32_t ListBox::insertString(int32_t index, const std::string& text) {
    // A negative index or one past the end appends, and the corrected index is returned.
    if (index < 0 || index > count())
        index = count();
    auto* item = new QListWidgetItem(Q(text));
    item->setData(kListBoxDataRole, QVariant::fromValue<qlonglong>(0));
    insertItem(index, item);
    return index;
}

void ListBox::deleteString(int32_t index) {
    // takeItem() hands over ownership, or null for a missing row, which delete ignores.
    delete takeItem(index);
}

std::string ListBox::text(int32_t index) const {
    const QListWidgetItem* it = item(index);
    return it ? it->text().toStdString() : std::string();
}

bool ListBox::setItemData(int32_t index, int64_t data) {
    QListWidgetItem* it = item(index);
    if (!it)
        return false;
    it->setData(kListBoxDataRole, QVariant::fromValue<qlonglong>(data));
    return true;
}

int64_t ListBox::itemData(int32_t index) const {
    const QListWidgetItem* it = item(index);
    return it ? it->data(kListBoxDataRole).toLongLong() : 0;
}

// With several rows selected this is the topmost: 5 and 2 give 2.
int32_t ListBox::currentSelection() const {
    const std::vector<int32_t> selected = selectedRows();
    return selected.empty() ? -1 : selected.front();
}

bool ListBox::setCurrentSelection(int32_t index) {
    // A negative index clears the selection and counts as success.
    if (index < 0) {
        clearSelection();
        return true;
    }
    if (!item(index))
        return false;
    setCurrentRow(index, QItemSelectionModel::ClearAndSelect);
    return true;
}

std::vector<int32_t> ListBox::selectedRows() const {
    std::vector<int32_t> rows;
    for (const QListWidgetItem* it : selectedItems())
        rows.push_back(row(it));
    // Qt does not promise selected items in row order.
    std::sort(rows.begin(), rows.end());
    return rows;
}

bool ListBox::setSelected(int32_t index, bool selected) {
    QListWidgetItem* it = item(index);
    if (!it)
        return false;
    it->setSelected(selected);
    return true;
}

}  // namespace platform::ui
