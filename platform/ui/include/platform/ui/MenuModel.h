#pragma once
// Menus as data: a menu bar or pop-up holds items in order; an item is a command (id, text,
// check mark, enabled), a separator, or a pop-up with its own menu. The Qt menu bar and pop-up
// menus (Menu.h) are built from this model, so what a menu holds and how items are found is
// tested without a screen.
//
// Texts are UTF-8. A menu owns its sub-menus; pointers to them stay valid while the menu lives
// and the item is not removed.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace platform::ui {

class MenuModel;

struct MenuItem {
    enum class Kind : uint8_t { Command, Separator, Popup };
    Kind kind = Kind::Command;
    int32_t id = 0;  // command id; 0 for separators and pop-ups
    std::string text;
    bool checked = false;
    bool enabled = true;
    std::unique_ptr<MenuModel> submenu;  // pop-ups only
};

class MenuModel {
public:
    MenuModel() = default;
    MenuModel(const MenuModel&) = delete;
    MenuModel& operator=(const MenuModel&) = delete;
    MenuModel(MenuModel&&) = default;
    MenuModel& operator=(MenuModel&&) = default;

    void appendCommand(int32_t id, std::string text);
    void appendSeparator();
    // Appends a pop-up item and returns its (empty) menu.
    MenuModel& appendPopup(std::string text);
    void clear() { items_.clear(); }

    // Insert before the item at position (at the end when position is count() or more).
    void insertCommand(std::size_t position, int32_t id, std::string text);
    void insertSeparator(std::size_t position);
    // Inserts a pop-up item and returns its (empty) menu.
    MenuModel& insertPopup(std::size_t position, std::string text);
    // Removes the item at position (a pop-up with its sub-menu); false, changing nothing, when
    // there is no item there.
    bool removeAt(std::size_t position);

    std::size_t count() const { return items_.size(); }
    const MenuItem& item(std::size_t position) const { return items_.at(position); }

    // The sub-menu of the first item, depth first in position order, whose text equals text:
    // an item with that text and a sub-menu is the answer; otherwise the search goes on inside
    // the item's sub-menu before the next item. Item texts compare by their first 1024
    // characters. Null when none.
    MenuModel* findSubMenu(std::string_view text);
    // The first command with the id, searched depth first; null when none.
    MenuItem* findCommand(int32_t id);
    const MenuItem* findCommand(int32_t id) const;

    // Set the check mark or the enabled state of a command (anywhere below this menu); false
    // when there is no command with the id.
    bool setChecked(int32_t id, bool checked);
    bool setEnabled(int32_t id, bool enabled);
    // Replaces the text of a command (anywhere below this menu); false when there is no command
    // with the id.
    bool setText(int32_t id, std::string text);

private:
    std::vector<MenuItem> items_;
};

}  // namespace platform::ui
