#pragma once
// Menus as data: a menu bar or pop-up holds items in order; an item is a command (id, text,
// check mark, enabled), a separator, or a pop-up with its own menu. The Qt menu bar and pop-up
// menus (Menu.h) are built from this model, so what a menu holds and how items are found is
// tested without a screen.
//
// Texts are UTF-8. A menu owns its sub-menus; pointers to them stay valid while the menu lives
// and the item is not removed.
//
// An item's text may carry its shortcut after a tab ("Copy\tCtrl+C"): MenuItemLabel and
// MenuItemShortcut split it. A command may have a picture (an image of a tool bar's image list,
// ImageList.h in platform-ui) and a radio check (a dot instead of a check mark). An owner-drawn
// item is measured and drawn by the menu's paint hook (Menu.h), which keeps what it needs in the
// item's 32-bit item data. Every menu has a handle, a number that names it while it lives and is
// never reused, so a table keyed by menus can tell which of its keys are gone.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace platform::ui {

class MenuModel;
class ImageList;  // ImageList.h (platform-ui)

// One picture of an image list; none when images is null or index is -1.
struct MenuPicture {
    std::shared_ptr<const ImageList> images;
    int32_t index = -1;
    bool isNone() const { return !images || index < 0; }
    friend bool operator==(const MenuPicture&, const MenuPicture&) = default;
};

using MenuHandle = uint64_t;

// The text before the first tab (the whole text without one), and the text after it (empty
// without one).
std::string_view MenuItemLabel(std::string_view text);
std::string_view MenuItemShortcut(std::string_view text);

// True while a menu with the handle lives.
bool IsMenuHandle(MenuHandle handle);

struct MenuItem {
    enum class Kind : uint8_t { Command, Separator, Popup };
    Kind kind = Kind::Command;
    int32_t id = 0;  // command id; 0 for separators and pop-ups
    std::string text;
    bool checked = false;
    bool enabled = true;
    bool radio = false;                  // a checked command shows a dot, not a check mark
    MenuPicture picture;                 // commands and pop-ups
    bool ownerDrawn = false;             // measured and drawn by the menu's paint hook
    uint32_t itemData = 0;               // the paint hook's own word
    std::unique_ptr<MenuModel> submenu;  // pop-ups only
};

class MenuModel {
public:
    MenuModel();
    ~MenuModel();
    MenuModel(const MenuModel&) = delete;
    MenuModel& operator=(const MenuModel&) = delete;
    // The items move; each menu keeps its own handle.
    MenuModel(MenuModel&& other) noexcept;
    MenuModel& operator=(MenuModel&& other) noexcept;

    MenuHandle handle() const { return handle_; }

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
    // For those that change an item in place (its flags, picture, paint hook data).
    MenuItem& itemAt(std::size_t position) { return items_.at(position); }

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
    MenuHandle handle_;
};

}  // namespace platform::ui
