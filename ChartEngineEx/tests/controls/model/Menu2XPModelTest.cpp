// The plain part of the flat owner-drawn menus: the measurement word, the item record over the
// text tables, and the typed mnemonic.
#include <gtest/gtest.h>

#include <string>

#include "ChartEngineEx/controls/Menu2XPModel.h"
#include "platform/ui/RecordingContext.h"

using namespace platform::ui;

namespace {

// Checks how a menu item is measured, stored and found by key, all without a window. Sizes are
// packed into one 32-bit word and unpacked by the measuring function. Texts go into shared tables
// when a menu is prepared, and item records read them back from there by command number, or by
// handle for a sub-menu. The tables are not part of a menu, so the tests use separate command
// numbers and check what happens when two items share one.
TEST(Menu2XPMeasure, TheWordCarriesHeightShortcutAndLabelWidths) {
    // Text width in the upper 16 bits, shortcut width and height in a byte each: 150 = 0x0096, 10
    // = 0x0A, 22 = 0x16.
    EXPECT_EQ(0x00960A16u, Menu2XPItemData(150, 10, 22));
    EXPECT_EQ((Size{150 + 48 + 10, 22}), Menu2XPMeasure(Menu2XPItemData(150, 10, 22)));
    // A separator's word holds only its height: 48 wide.
    EXPECT_EQ((Size{48, 8}), Menu2XPMeasure(Menu2XPSeparatorHeight(12)));
    // A height of 0 is measured by another rule: 100 + 4 = 104, not 100 + 48 + 30 = 178.
    EXPECT_EQ((Size{104, 0}), Menu2XPMeasure(Menu2XPItemData(100, 30, 0)));
    EXPECT_EQ(18, Menu2XPItemHeight(12));
    EXPECT_EQ(14, Menu2XPItemHeight(5));  // at least 10 + 4
    EXPECT_EQ(8, Menu2XPSeparatorHeight(12));
    EXPECT_EQ(8, Menu2XPSeparatorHeight(13));
}

// Widths past the bits are clamped: a wrapped width would make a menu narrower than its texts.
TEST(Menu2XPMeasure, WidthsBeyondTheirBitsAreClampedNotWrapped) {
    struct Case {
        int32_t text, shortcut, height;
        Size expected;
    };
    // The limits are those of the bits: 65535 for the text, 255 for the shortcut and the height.
    // Wrapped, 65536 would become a width of 0. Negative widths count as 0, which leaves the fixed
    // 48.
    const Case cases[] = {
        {65535, 255, 255, {65535 + 48 + 255, 255}}, {65536, 10, 20, {65535 + 48 + 10, 20}},
        {70000, 256, 20, {65535 + 48 + 255, 20}},   {100, 300, 20, {100 + 48 + 255, 20}},
        {100, 10, 300, {100 + 48 + 10, 255}},       {-5, -5, 20, {48, 20}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.expected, Menu2XPMeasure(Menu2XPItemData(c.text, c.shortcut, c.height)))
            << c.text << " " << c.shortcut << " " << c.height;
}

// Builds a menu and stores its texts at once; a negative number stands for a separator, which has
// no text to store.
MenuModel XPMenuOf(std::initializer_list<std::pair<int32_t, std::string>> items) {
    MenuModel menu;
    for (const auto& [id, text] : items) {
        if (id < 0) {
            menu.appendSeparator();
        } else {
            menu.appendCommand(id, text);
            // Stored right after it is appended, so the item is the last one in the menu.
            Menu2XPMaps().storeText(menu.item(menu.count() - 1));
        }
    }
    return menu;
}

TEST(CMenuItem2XP, ReadsTextAndShortcutFromTheTablesByCommand) {
    MenuModel menu = XPMenuOf({{40001, "&Copy\tCtrl+C"}, {-1, ""}, {40002, "X\tDel"}});
    const FixedPitchMeasurer measure(6, 12);
    RecordingContext dc({0, 0, 10, 10}, measure);
    std::string label, shortcut;
    CMenuItem2XP copy(menu, 0);
    // The returned length is that of the whole label with its '&', while the width below is for
    // the four letters drawn: 4 * 6 = 24.
    EXPECT_EQ(5u, copy.GetText(label));
    EXPECT_EQ("&Copy", label);
    EXPECT_EQ(6u, copy.GetShortcut(shortcut));
    EXPECT_EQ("Ctrl+C", shortcut);
    EXPECT_EQ(4 * 6, copy.GetTextWidth(dc));  // the first '&' is not measured
    EXPECT_EQ(6 * 6, copy.GetShortcutWidth(dc));
    CMenuItem2XP separator(menu, 1);
    EXPECT_TRUE(separator.IsSeparator());
    EXPECT_EQ(0, separator.GetTextWidth(dc));
    CMenuItem2XP one(menu, 2);  // a one-character label keeps its shortcut
    EXPECT_EQ(1u, one.GetText(label));
    EXPECT_EQ(3u, one.GetShortcut(shortcut));
}

TEST(CMenuItem2XP, TwoItemsOfOneCommandShareTheTextConvertedLast) {
    // The table is keyed by command number, so storing "Second" replaces "First" for both items.
    MenuModel menu = XPMenuOf({{40010, "First"}, {40010, "Second"}});
    std::string a, b;
    CMenuItem2XP(menu, 0).GetText(a);
    CMenuItem2XP(menu, 1).GetText(b);
    EXPECT_EQ("Second", a);
    EXPECT_EQ("Second", b);
}

TEST(CMenuItem2XP, StoredTextIsCutToItsFirst255Bytes) {
    const std::string longText(300, 'a');
    MenuModel menu = XPMenuOf({{40020, longText}});
    std::string label;
    EXPECT_EQ(255u, CMenuItem2XP(menu, 0).GetText(label));
    // Two-byte characters are never split: 127 of them fill 254 bytes.
    std::string kana;
    for (int i = 0; i < 200; ++i)
        kana += "ア";
    MenuModel japanese = XPMenuOf({{40021, kana}});
    CMenuItem2XP(japanese, 0).GetText(label);
    // The limit counts two bytes for each kana, 127 * 2 = 254, as a 128th would need 256; the
    // label that comes back is UTF-8 with three bytes each, 381 in all.
    EXPECT_EQ(127u * 3u, label.size());
}

TEST(Menu2XPTables, SubMenuEntriesGoWithTheirMenus) {
    auto menu = std::make_unique<MenuModel>();
    MenuModel& sub = menu->appendPopup("Sub\tF2");
    // Copied while the menu exists: after the reset below the reference to the sub-menu is
    // dangling, but the handle can still be looked up.
    const MenuHandle handle = sub.handle();
    Menu2XPMaps().storeText(menu->item(0));
    std::string label;
    CMenuItem2XP(*menu, 0).GetText(label);
    EXPECT_EQ("Sub", label);
    menu.reset();
    // Destroying the menu does not by itself have to clear the table; pruning removes the entries
    // whose menus are gone.
    Menu2XPMaps().pruneSubMenus();
    EXPECT_EQ(0u, Menu2XPMaps().g_mapSubMenuText.count(handle));
}

TEST(Menu2XP_MenuChar, MnemonicsWithTheAmpersandRules) {
    struct Case {
        const char* label;
        char typed;
        int64_t expected;  // position | 0x20000, or 0
    };
    // Either case of the typed letter matches. A label without a mnemonic on that letter gives 0,
    // even if the letter comes first in it, as with 's' in "Sa&ve".
    const Case cases[] = {
        {"&File", 'f', 0x20000},  {"&File", 'F', 0x20000}, {"Sa&ve", 'v', 0x20000},
        {"Sa&ve", 's', 0},        {"A&&B", 'b', 0},  // a doubled ampersand is a plain '&'
        {"A&&&B", 'b', 0},                           // so is the third one here
        {"&&&B", 'b', 0},         {"X&", 'x', 0},    // an ampersand at the end starts nothing
        {"&Z & Y", 'z', 0x20000},
    };
    for (const Case& c : cases) {
        MenuModel menu = XPMenuOf({{40100, c.label}});
        EXPECT_EQ(c.expected, Menu2XP_MenuChar(menu, uint32_t(c.typed), 0x10)) << c.label;
    }
    MenuModel menu = XPMenuOf({{40101, "One"}, {40102, "&Two"}, {40103, "T&hree"}});
    // The low bits give the item's position: 0x20000 | 1 for the second item.
    EXPECT_EQ(0x20001, Menu2XP_MenuChar(menu, 't', 0));
    EXPECT_EQ(0x20002, Menu2XP_MenuChar(menu, 'h', 0x10));
    EXPECT_EQ(0, Menu2XP_MenuChar(menu, 't', 0x2010));  // a system menu
    EXPECT_EQ(0, Menu2XP_MenuChar(menu, 't', 0x2000));
}

TEST(Menu2XP_IsOwnerDrawnMenu, LooksAtTheFirstItem) {
    MenuModel menu;
    EXPECT_FALSE(Menu2XP_IsOwnerDrawnMenu(menu));
    menu.appendCommand(1, "A");
    EXPECT_FALSE(Menu2XP_IsOwnerDrawnMenu(menu));
    // The flag of the first item answers for the whole menu; the others are not asked.
    menu.itemAt(0).ownerDrawn = true;
    EXPECT_TRUE(Menu2XP_IsOwnerDrawnMenu(menu));
}

}  // namespace
