/*
 * Keeps a menu as a tree: a vector of items in which a popup item owns its submenu. Every
 * MenuModel registers a handle in one shared set when constructed and removes it when destroyed,
 * which is how a bare handle can be tested for life. The setters reach a command through
 * findCommand, which searches the submenus too.
 */
#include "platform/ui/MenuModel.h"

#include <algorithm>
#include <unordered_set>

#include "platform/core/Text.h"

namespace platform::ui {

namespace {

// The first 1024 characters of a menu text, as a menu hands its texts out.
constexpr std::size_t kMenuTextLimit = 1024;

std::string_view MenuTextPrefix(std::string_view text) {
    // The limit counts steps of NextUtf8CharPos, not bytes, so pos can go well past 1024 for
    // multi-byte text.
    std::size_t pos = 0;
    for (std::size_t n = 0; n < kMenuTextLimit && pos < text.size(); ++n)
        pos = platform::NextUtf8CharPos(text, pos);
    return text.substr(0, pos);
}

// The handles of the living menus; menus are made and destroyed on the UI thread.
std::unordered_set<MenuHandle>& LiveMenus() {
    // The set is built inside the first menu's constructor, so it also outlives a menu with static
    // storage.
    static std::unordered_set<MenuHandle> live;
    return live;
}

MenuHandle NewMenuHandle() {
    static MenuHandle next = 0;
    // Numbering starts at 1 and a dead menu's number is not put back for reuse.
    const MenuHandle handle = ++next;
    LiveMenus().insert(handle);
    return handle;
}

}  // namespace

std::string_view MenuItemLabel(std::string_view text) {
    // Without a tab, find returns npos and substr yields the whole text; "Open\tCtrl+O" yields
    // "Open".
    return text.substr(0, text.find('\t'));
}

std::string_view MenuItemShortcut(std::string_view text) {
    const std::size_t tab = text.find('\t');
    return tab == std::string_view::npos ? std::string_view{} : text.substr(tab + 1);
}

bool IsMenuHandle(MenuHandle handle) {
    return LiveMenus().count(handle) != 0;
}

MenuModel::MenuModel() : handle_(NewMenuHandle()) {}

MenuModel::~MenuModel() {
    LiveMenus().erase(handle_);
}

// The new menu takes the items but gets a handle of its own. Sharing the handle would let the
// source's destructor unregister a menu that is still alive.
MenuModel::MenuModel(MenuModel&& other) noexcept
    : items_(std::move(other.items_)), handle_(NewMenuHandle()) {}

MenuModel& MenuModel::operator=(MenuModel&& other) noexcept {
    // Only the items move; both menus keep the handles they were registered with.
    items_ = std::move(other.items_);
    return *this;
}

void MenuModel::appendCommand(int32_t id, std::string text) {
    MenuItem item;
    item.kind = MenuItem::Kind::Command;
    item.id = id;
    item.text = std::move(text);
    items_.push_back(std::move(item));
}

void MenuModel::appendSeparator() {
    MenuItem item;
    item.kind = MenuItem::Kind::Separator;
    items_.push_back(std::move(item));
}

MenuModel& MenuModel::appendPopup(std::string text) {
    MenuItem item;
    item.kind = MenuItem::Kind::Popup;
    item.text = std::move(text);
    item.submenu = std::make_unique<MenuModel>();
    items_.push_back(std::move(item));
    // The submenu lives on the heap, so this reference stays good when items_ reallocates.
    return *items_.back().submenu;
}

void MenuModel::insertCommand(std::size_t position, int32_t id, std::string text) {
    MenuItem item;
    item.kind = MenuItem::Kind::Command;
    item.id = id;
    item.text = std::move(text);
    // A position past the end appends: with 3 items, position 9 inserts at 3.
    items_.insert(items_.begin() + static_cast<std::ptrdiff_t>(std::min(position, items_.size())),
                  std::move(item));
}

void MenuModel::insertSeparator(std::size_t position) {
    MenuItem item;
    item.kind = MenuItem::Kind::Separator;
    items_.insert(items_.begin() + static_cast<std::ptrdiff_t>(std::min(position, items_.size())),
                  std::move(item));
}

MenuModel& MenuModel::insertPopup(std::size_t position, std::string text) {
    MenuItem item;
    item.kind = MenuItem::Kind::Popup;
    item.text = std::move(text);
    item.submenu = std::make_unique<MenuModel>();
    // Taken before item is moved from; moving the unique_ptr leaves the submenu itself in place.
    MenuModel& submenu = *item.submenu;
    items_.insert(items_.begin() + static_cast<std::ptrdiff_t>(std::min(position, items_.size())),
                  std::move(item));
    return submenu;
}

bool MenuModel::removeAt(std::size_t position) {
    if (position >= items_.size())
        return false;
    // Erasing a popup item destroys its submenu as well, which unregisters the handles below it.
    items_.erase(items_.begin() + static_cast<std::ptrdiff_t>(position));
    return true;
}

// Searches depth first, so a popup's own submenus come before its next sibling and the first match
// wins. The item's text, including any tab part, is cut to the menu text limit before comparing,
// while the argument is used whole.
MenuModel* MenuModel::findSubMenu(std::string_view text) {
    for (MenuItem& item : items_) {
        if (!item.submenu)
            continue;
        if (MenuTextPrefix(item.text) == text)
            return item.submenu.get();
        if (MenuModel* found = item.submenu->findSubMenu(text))
            return found;
    }
    return nullptr;
}

MenuItem* MenuModel::findCommand(int32_t id) {
    for (MenuItem& item : items_) {
        // The kind is checked because separators and popups carry an id field too, which the
        // append and insert methods leave at its default. With duplicate ids the first in
        // depth-first order is returned, as a pointer into items_ that inserting or removing items
        // can invalidate.
        if (item.kind == MenuItem::Kind::Command && item.id == id)
            return &item;
        if (item.submenu) {
            if (MenuItem* found = item.submenu->findCommand(id))
                return found;
        }
    }
    return nullptr;
}

const MenuItem* MenuModel::findCommand(int32_t id) const {
    // The non-const search only reads, so casting const away changes nothing.
    return const_cast<MenuModel*>(this)->findCommand(id);
}

bool MenuModel::setChecked(int32_t id, bool checked) {
    MenuItem* item = findCommand(id);
    if (item)
        item->checked = checked;
    return item != nullptr;
}

bool MenuModel::setEnabled(int32_t id, bool enabled) {
    MenuItem* item = findCommand(id);
    if (item)
        item->enabled = enabled;
    return item != nullptr;
}

bool MenuModel::setText(int32_t id, std::string text) {
    MenuItem* item = findCommand(id);
    if (item)
        item->text = std::move(text);
    return item != nullptr;
}

}  // namespace platform::ui
