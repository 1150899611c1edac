/*
 * Holds the texts and pictures of owner-drawn menus apart from the menus themselves, and answers
 * measuring and keyboard questions from them. storeText and storePicture fill shared tables, keyed
 * by command id for plain items and by menu handle for submenus. CMenuItem2XP later looks the same
 * keys up, so an item not stored beforehand has no text or picture. Measured sizes travel as one
 * packed 32-bit value from Menu2XPItemData to Menu2XPMeasure.
 */
#include "ChartEngineEx/controls/Menu2XPModel.h"

#include <algorithm>

#include "platform/core/Text.h"

using namespace platform::ui;

namespace {

constexpr std::size_t kTextBytes = 255;

char UpperAscii(char c) {
    return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c;
}

}  // namespace

// One set of tables is built on the first call and shared by all callers.
Menu2XPTables& Menu2XPMaps() {
    static Menu2XPTables tables;
    return tables;
}

// Submenu entries are keyed by handle, and a handle may be reused after its menu is destroyed, so
// entries of dead menus are dropped before they can describe another one. Entries keyed by command
// id stay.
void Menu2XPTables::pruneSubMenus() {
    std::erase_if(g_mapSubMenuText, [](const auto& entry) { return !IsMenuHandle(entry.first); });
    std::erase_if(g_mapSubMenuImage, [](const auto& entry) { return !IsMenuHandle(entry.first); });
}

void Menu2XPTables::storeText(const MenuItem& item) {
    std::string text(platform::TruncateToCp932Bytes(item.text, kTextBytes));
    if (item.submenu)
        g_mapSubMenuText[item.submenu->handle()] = std::move(text);
    else
        g_mapMenuText[item.id] = std::move(text);
}

void Menu2XPTables::storePicture(const MenuItem& item, const CImgDesc2& picture) {
    if (item.submenu)
        g_mapSubMenuImage[item.submenu->handle()] = picture;
    else
        g_mapMenuImage[item.id] = picture;
}

// Text width takes the upper 16 bits, shortcut width the next 8 and height the lowest 8. Widths
// 120 and 40 with height 18 pack to 0x00782812. The clamps keep one field from spilling into the
// next.
uint32_t Menu2XPItemData(int32_t maxTextWidth, int32_t maxShortcutWidth, int32_t itemHeight) {
    const auto text = static_cast<uint32_t>(std::clamp(maxTextWidth, 0, 0xFFFF));
    const auto shortcut = static_cast<uint32_t>(std::clamp(maxShortcutWidth, 0, 0xFF));
    const auto height = static_cast<uint32_t>(std::clamp(itemHeight, 0, 0xFF));
    return text << 16 | shortcut << 8 | height;
}

Size Menu2XPMeasure(uint32_t itemData) {
    const auto height = static_cast<int32_t>(itemData & 0xFF);
    const auto shortcut = static_cast<int32_t>((itemData >> 8) & 0xFF);
    const auto text = static_cast<int32_t>(itemData >> 16);
    // A packed height of 0 gives a zero-height size. Otherwise 48 pixels are added around the
    // texts: the value 0x00782812 measures 208 by 18.
    if (height == 0)
        return {text + 4, 0};
    return {text + 48 + shortcut, height};
}

int32_t Menu2XPItemHeight(int32_t fontHeight) {
    return std::max(fontHeight + 2, 10) + 4;
}

int32_t Menu2XPSeparatorHeight(int32_t fontHeight) {
    return fontHeight / 2 + 2;
}

CMenuItem2XP::CMenuItem2XP(const MenuModel& menu, std::size_t position) {
    if (position >= menu.count())
        return;
    const MenuItem& item = menu.item(position);
    separator_ = item.kind == MenuItem::Kind::Separator;
    if (separator_)
        return;
    radio_ = item.radio;
    checked_ = item.checked;
    disabled_ = !item.enabled;
    Menu2XPTables& maps = Menu2XPMaps();
    if (item.submenu) {
        const MenuHandle handle = item.submenu->handle();
        // Using find instead of operator[] keeps a lookup from adding empty entries to the shared
        // table.
        if (auto it = maps.g_mapSubMenuText.find(handle); it != maps.g_mapSubMenuText.end())
            text_ = it->second;
        if (auto it = maps.g_mapSubMenuImage.find(handle); it != maps.g_mapSubMenuImage.end())
            image_ = it->second;
    } else {
        if (auto it = maps.g_mapMenuText.find(item.id); it != maps.g_mapMenuText.end())
            text_ = it->second;
        if (auto it = maps.g_mapMenuImage.find(item.id); it != maps.g_mapMenuImage.end())
            image_ = it->second;
    }
}

std::size_t CMenuItem2XP::GetText(std::string& label) const {
    label = std::string(MenuItemLabel(text_));
    return label.size();
}

std::size_t CMenuItem2XP::GetShortcut(std::string& shortcut) const {
    shortcut = std::string(MenuItemShortcut(text_));
    return shortcut.size();
}

int32_t CMenuItem2XP::GetTextWidth(DrawingContext& dc) const {
    std::string label;
    if (separator_ || GetText(label) == 0)
        return 0;
    // The first ampersand marks the shortcut letter and takes no room, so it is removed before
    // measuring.
    if (const std::size_t amp = label.find('&'); amp != std::string::npos)
        label.erase(amp, 1);
    return dc.textExtent(label).cx;
}

int32_t CMenuItem2XP::GetShortcutWidth(DrawingContext& dc) const {
    std::string shortcut;
    if (separator_ || GetShortcut(shortcut) == 0)
        return 0;
    return dc.textExtent(shortcut).cx;
}

// Answers the Windows menu character message: the low word is the item position and a high word of
// 2 asks the system to execute it. Item 3 gives 0x20003; 0 means no match.
int64_t Menu2XP_MenuChar(const MenuModel& menu, uint32_t nChar, uint32_t nFlags) {
    constexpr uint32_t kPopup = 0x10;
    constexpr uint32_t kSysMenu = 0x2000;
    if (nFlags != 0 && (nFlags & (kSysMenu | kPopup)) != kPopup)
        return 0;
    const char target = nChar < 0x80 ? UpperAscii(static_cast<char>(nChar)) : '\0';
    if (target == '\0')
        return 0;
    for (std::size_t i = 0; i < menu.count(); ++i) {
        std::string label;
        CMenuItem2XP(menu, i).GetText(label);
        if (label.size() < 2)
            continue;
        // The scan runs from the second last character back, so label[j + 1] is always valid. An
        // ampersand preceded by another is skipped, so "A&&B" does not answer to B.
        for (std::size_t j = label.size() - 1; j-- > 0;) {
            if (label[j] == '&' && UpperAscii(label[j + 1]) == target &&
                (j == 0 || label[j - 1] != '&'))
                return static_cast<int64_t>((i & 0xFFFF) | 0x20000);
        }
    }
    return 0;
}

bool Menu2XP_IsOwnerDrawnMenu(const MenuModel& menu) {
    // The first item alone stands for the whole menu.
    return menu.count() > 0 && menu.item(0).ownerDrawn;
}
