#pragma once
// The plain part of the chart's flat ("XP") owner-drawn menus (Menu2XP.h holds the Qt part): the
// process-wide tables of item texts and pictures, the record of one item as it is measured and
// drawn, the measurement word an item carries, and the answer to a typed mnemonic character.
//
// Owner-drawn items keep no text of their own: when a menu is converted, each item's text (the
// label, then a tab and the shortcut) goes into a table keyed by its command id, or by its
// sub-menu's handle for an item that opens a sub-menu; its picture likewise. Two items of one
// command id so share one text and picture, the last converted. Entries by command id stay for
// the life of the process; entries by sub-menu handle go when that menu is gone.
//
// Layer: model. Qt-free, built into ChartEngineEx-base and tested under the sanitizer build.

#include <cstdint>
#include <string>
#include <unordered_map>

#include "platform/ui/DrawingContext.h"
#include "platform/ui/MenuModel.h"

#pragma GCC visibility push(default)

// The picture of one item: an image of a tool bar's image list, or none.
struct CImgDesc2 {
    platform::ui::MenuPicture m_picture;
    bool isNone() const { return m_picture.isNone(); }
};

struct Menu2XPTables {
    std::unordered_map<int32_t, std::string> g_mapMenuText;
    std::unordered_map<platform::ui::MenuHandle, std::string> g_mapSubMenuText;
    std::unordered_map<int32_t, CImgDesc2> g_mapMenuImage;
    std::unordered_map<platform::ui::MenuHandle, CImgDesc2> g_mapSubMenuImage;
    // Drops the entries of sub-menus that no longer exist.
    void pruneSubMenus();
    // Stores an item's text as the menu held it, cut to its first 255 bytes (CP932 bytes, never
    // splitting a character).
    void storeText(const platform::ui::MenuItem& item);
    void storePicture(const platform::ui::MenuItem& item, const CImgDesc2& picture);
};
// The process's tables (UI thread only).
Menu2XPTables& Menu2XPMaps();

// The measurement word: bits 0-7 the item height, 8-15 the widest shortcut, 16-31 the widest
// label. Widths that do not fit are clamped to the largest value the bits hold (a wrapped width
// would make a menu too narrow for its own texts).
uint32_t Menu2XPItemData(int32_t maxTextWidth, int32_t maxShortcutWidth, int32_t itemHeight);
// The size an item with the word measures: height bits 0-7; width label + 48 + shortcut, or
// label + 4 for a word whose height is 0. A separator's word (its height only) measures 48 wide.
platform::ui::Size Menu2XPMeasure(uint32_t itemData);
// The heights of a menu's items and separators from the menu font's line height.
int32_t Menu2XPItemHeight(int32_t fontHeight);
int32_t Menu2XPSeparatorHeight(int32_t fontHeight);

// One item as it is measured and drawn, built from the menu and the tables.
class CMenuItem2XP {
public:
    CMenuItem2XP(const platform::ui::MenuModel& menu, std::size_t position);

    bool IsSeparator() const { return separator_; }
    bool IsRadioCheck() const { return radio_; }
    bool IsChecked() const { return checked_; }
    bool IsDisabled() const { return disabled_; }
    // The stored text up to the first tab; returns its length in bytes.
    std::size_t GetText(std::string& label) const;
    // The stored text after the first tab (empty without one); returns its length.
    std::size_t GetShortcut(std::string& shortcut) const;
    // Width of the label with its first '&' removed, in the context's font; 0 for a separator or
    // an empty label.
    int32_t GetTextWidth(platform::ui::DrawingContext& dc) const;
    int32_t GetShortcutWidth(platform::ui::DrawingContext& dc) const;

    const std::string& m_strText() const { return text_; }
    const CImgDesc2& m_img() const { return image_; }

private:
    bool separator_ = false;
    bool radio_ = false;
    bool checked_ = false;
    bool disabled_ = false;
    std::string text_;
    CImgDesc2 image_;
};

// The answer to a typed character in a menu: (position | 0x20000) for the first item, from the
// top, whose label has '&' before that letter (not preceded by another '&'), 0 when none does or
// when the flags name a system menu. nFlags: 0x10 pop-up, 0x2000 system menu.
int64_t Menu2XP_MenuChar(const platform::ui::MenuModel& menu, uint32_t nChar, uint32_t nFlags);
// True when the menu's first item is owner-drawn (false for an empty menu).
bool Menu2XP_IsOwnerDrawnMenu(const platform::ui::MenuModel& menu);

#pragma GCC visibility pop
