#pragma once
// The list box of the dialog templates: one column of texts, each with a 64-bit item datum,
// single or extended selection (click, Shift and Ctrl), strings added at the end or inserted at
// an index. Indexes are 0-based; -1 is "none". Colours come from the palette (the caller's
// theme). UI thread only.

#include <QListWidget>
#include <cstdint>
#include <string>
#include <vector>

namespace platform::ui {

enum class ListSelection : uint8_t { Single, Extended };

class ListBox : public QListWidget {
public:
    explicit ListBox(QWidget* parent = nullptr, ListSelection selection = ListSelection::Single);

    // The new item's index.
    int32_t addString(const std::string& text);
    // Inserts before index (-1 or past the end: at the end); returns the new item's index.
    int32_t insertString(int32_t index, const std::string& text);
    void deleteString(int32_t index);
    int32_t itemCount() const { return count(); }
    std::string text(int32_t index) const;

    // False when there is no item at the index.
    bool setItemData(int32_t index, int64_t data);
    int64_t itemData(int32_t index) const;  // 0 without an item

    int32_t currentSelection() const;  // single selection: the selected item, -1 none
    bool setCurrentSelection(int32_t index);
    std::vector<int32_t> selectedRows() const;  // ascending
    bool setSelected(int32_t index, bool selected);
};

}  // namespace platform::ui
