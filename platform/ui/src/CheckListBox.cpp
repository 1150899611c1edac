/*
 * A single-selection list whose rows carry a check mark, read and set as 0 unchecked, 1 checked or
 * 2 partial. Both ways of adding a row pass through insertString, which prepares it.
 */
#include "platform/ui/CheckListBox.h"

namespace platform::ui {

CheckListBox::CheckListBox(QWidget* parent, CheckStates states)
    : ListBox(parent, ListSelection::Single), states_(states) {}

void CheckListBox::prepare(int32_t index) {
    QListWidgetItem* it = item(index);
    Qt::ItemFlags flags = it->flags() | Qt::ItemIsUserCheckable;
    if (states_ == CheckStates::Three)
        flags |= Qt::ItemIsUserTristate;
    it->setFlags(flags);
    it->setCheckState(Qt::Unchecked);
    if (itemHeight_ > 0)
        it->setSizeHint(QSize(0, itemHeight_));
}

int32_t CheckListBox::addString(const std::string& text) {
    return insertString(-1, text);
}

int32_t CheckListBox::insertString(int32_t index, const std::string& text) {
    const int32_t inserted = ListBox::insertString(index, text);
    // Uses the index the base returns, because the one passed in may be -1, as addString does.
    prepare(inserted);
    return inserted;
}

bool CheckListBox::setCheck(int32_t index, int32_t state) {
    QListWidgetItem* it = item(index);
    // State 2 is accepted only by a three-state list; a refused call changes nothing.
    if (!it || state < 0 || state > (states_ == CheckStates::Three ? 2 : 1))
        return false;
    it->setCheckState(state == 1 ? Qt::Checked : state == 2 ? Qt::PartiallyChecked : Qt::Unchecked);
    return true;
}

int32_t CheckListBox::check(int32_t index) const {
    const QListWidgetItem* it = item(index);
    if (!it)
        return -1;
    switch (it->checkState()) {
        case Qt::Checked:
            return 1;
        case Qt::PartiallyChecked:
            return 2;
        default:
            return 0;
    }
}

void CheckListBox::setItemHeight(int32_t pixels) {
    itemHeight_ = pixels;
    setUniformItemSizes(pixels > 0);
    // A height of -1 makes the size hint invalid, which hands the row back to its natural height.
    // Rows added later get a positive height from prepare.
    for (int i = 0; i < count(); ++i)
        item(i)->setSizeHint(QSize(0, pixels > 0 ? pixels : -1));
}

}  // namespace platform::ui
