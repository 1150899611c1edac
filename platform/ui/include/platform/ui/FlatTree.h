#pragma once
// The flat tree: a tree control used as a one-level list (a settings dialog's page list), items
// with a 64-bit datum, a selection notice and a key filter. The notice is called with the newly
// selected item's index whenever the selection changes, by a click, a key or selectItem. The key
// filter sees each key pressed in the tree first and swallows it by returning true (a page list
// that must not move on letters, for example). UI thread only.

#include <QTreeWidget>
#include <cstdint>
#include <functional>
#include <string>

namespace platform::ui {

class FlatTree : public QTreeWidget {
public:
    explicit FlatTree(QWidget* parent = nullptr);

    // Inserts before index (-1: at the end); returns the new item's index.
    int32_t insertItem(const std::string& text, int64_t data = 0, int32_t index = -1);
    void deleteAllItems() { clear(); }
    int32_t itemCount() const { return topLevelItemCount(); }
    std::string text(int32_t index) const;
    int64_t itemData(int32_t index) const;  // 0 without an item
    bool selectItem(int32_t index);
    int32_t selectedIndex() const;  // -1 none

    void setOnSelectionChanged(std::function<void(int32_t index)> notice) {
        onSelection_ = std::move(notice);
    }
    void setKeyFilter(std::function<bool(int key)> filter) { keyFilter_ = std::move(filter); }

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    std::function<void(int32_t)> onSelection_;
    std::function<bool(int)> keyFilter_;
};

}  // namespace platform::ui
