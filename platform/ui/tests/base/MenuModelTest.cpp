/*
 * Exercises the menu tree without showing a menu: building nested pop-ups, finding items by name
 * or command id, changing them through the root, editing by position, splitting label from
 * shortcut, and the handle each menu carries. A MenuModel owns the menus of its pop-up items, so
 * removing such an item ends the nested menu and its handle too. References from appendPopup() or
 * itemAt() point into that tree and are used here while the item is still in place.
 */
#include "platform/ui/MenuModel.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using platform::ui::MenuItem;
using platform::ui::MenuModel;

// 注文 > (新規注文 2001, ---, 照会 > (注文照会 3005)), 情報 > (照会 > (ニュース 8002))
MenuModel SampleBar() {
    // The name 照会 occurs under both top pop-ups, with command 3005 in one and 8002 in the other,
    // so the id inside a found menu tells which of the two the search took.
    MenuModel bar;
    MenuModel& order = bar.appendPopup("注文");
    order.appendCommand(2001, "新規注文");
    order.appendSeparator();
    order.appendPopup("照会").appendCommand(3005, "注文照会");
    MenuModel& info = bar.appendPopup("情報");
    info.appendPopup("照会").appendCommand(8002, "ニュース");
    return bar;
}

TEST(MenuModel, FindSubMenuDepthFirstFirstHitWins) {
    MenuModel bar = SampleBar();
    MenuModel* order = bar.findSubMenu("注文");
    ASSERT_NE(nullptr, order);
    // The count covers the menu's own items, separator included: the command, the separator and
    // the pop-up. Command 3005 inside the nested pop-up is not counted.
    EXPECT_EQ(3u, order->count());
    EXPECT_EQ(MenuItem::Kind::Separator, order->item(1).kind);

    // Two pop-ups named 照会: the one under 注文 comes first depth first.
    MenuModel* inquiry = bar.findSubMenu("照会");
    ASSERT_NE(nullptr, inquiry);
    EXPECT_EQ(3005, inquiry->item(0).id);

    EXPECT_EQ(nullptr, bar.findSubMenu("新規注文"));  // a command, not a pop-up
    EXPECT_EQ(nullptr, bar.findSubMenu("なし"));
}

TEST(MenuModel, FindSubMenuComparesTheFirst1024Characters) {
    MenuModel bar;
    const std::string longText(1030, 'x');
    bar.appendPopup(longText).appendCommand(1, "a");
    // The item's text is cut to 1024 characters for the comparison but the sought name is not, so
    // the full 1030 characters fail to match their own item while exactly 1024 succeed.
    EXPECT_EQ(nullptr, bar.findSubMenu(longText));
    EXPECT_NE(nullptr, bar.findSubMenu(std::string(1024, 'x')));
}

TEST(MenuModel, CommandsAreFoundCheckedAndEnabledAnywhereBelow) {
    MenuModel bar = SampleBar();
    ASSERT_NE(nullptr, bar.findCommand(8002));
    EXPECT_EQ("ニュース", bar.findCommand(8002)->text);
    // The setters search the whole tree from the menu they are called on and return whether the id
    // was found; an unknown id such as 9999 changes nothing and gives false.
    EXPECT_TRUE(bar.setChecked(3005, true));
    EXPECT_TRUE(bar.findCommand(3005)->checked);
    EXPECT_TRUE(bar.setEnabled(2001, false));
    EXPECT_FALSE(bar.findCommand(2001)->enabled);
    EXPECT_FALSE(bar.setChecked(9999, true));
    EXPECT_EQ(nullptr, bar.findCommand(0));  // separators and pop-ups carry no command id
}

// Lists one level of a menu, with "-" for a separator. A pop-up shows as its own text, and its
// inner items are left out.
std::vector<std::string> Texts(const MenuModel& menu) {
    std::vector<std::string> texts;
    for (std::size_t i = 0; i < menu.count(); ++i)
        texts.push_back(menu.item(i).kind == MenuItem::Kind::Separator ? "-" : menu.item(i).text);
    return texts;
}

// A context menu trimmed by position, as the chart's is: removals shift the later items up, so
// the same position removed twice takes two neighbours.
TEST(MenuModel, ItemsAreInsertedAndRemovedByPosition) {
    MenuModel menu;
    for (int i = 0; i < 6; ++i)
        menu.appendCommand(100 + i, "item" + std::to_string(i));
    // Positions refer to the menu as it stands at each call. The separator goes in before item2,
    // "first" then moves everything down by one, and "sub" at 3 lands between item1 and the
    // separator.
    menu.insertSeparator(2);
    menu.insertCommand(0, 99, "first");
    menu.insertCommand(1000, 200, "last");  // past the end: appended
    menu.insertPopup(3, "sub").appendCommand(300, "inner");
    EXPECT_EQ((std::vector<std::string>{"first", "item0", "item1", "sub", "-", "item2", "item3",
                                        "item4", "item5", "last"}),
              Texts(menu));

    // Position 5 holds item2; once it is gone item3 has moved into its place, so the second call
    // removes that one.
    EXPECT_TRUE(menu.removeAt(5));
    EXPECT_TRUE(menu.removeAt(5));
    EXPECT_TRUE(menu.removeAt(3));  // the pop-up goes with its menu
    // Ten items less three leave positions 0 to 6, so 7 is just past the end. Removal refuses it,
    // unlike insertion, which appends.
    EXPECT_FALSE(menu.removeAt(7));
    EXPECT_EQ((std::vector<std::string>{"first", "item0", "item1", "-", "item4", "item5", "last"}),
              Texts(menu));
    EXPECT_EQ(nullptr, menu.findCommand(300));
    EXPECT_EQ(nullptr, menu.findCommand(102));
    ASSERT_NE(nullptr, menu.findCommand(104));
}

TEST(MenuModel, CommandTextIsReplacedAnywhereBelow) {
    MenuModel bar = SampleBar();
    EXPECT_TRUE(bar.setText(3005, "注文照会 (全件)"));
    EXPECT_EQ("注文照会 (全件)", bar.findCommand(3005)->text);
    EXPECT_FALSE(bar.setText(4242, "x"));
    EXPECT_EQ("新規注文", bar.findCommand(2001)->text);
}

}  // namespace

namespace {

using namespace platform::ui;

TEST(MenuModel, LabelAndShortcutAreSplitAtTheFirstTab) {
    struct Case {
        std::string_view text, label, shortcut;
    };
    // Everything after the first tab belongs to the shortcut, including further tabs. Without a
    // tab the whole text is the label and the shortcut is empty.
    const Case cases[] = {
        {"Copy\tCtrl+C", "Copy", "Ctrl+C"},
        {"C\tDel", "C", "Del"},  // a one-character label keeps its shortcut
        {"Plain", "Plain", ""},
        {"\tF5", "", "F5"},
        {"A\tB\tC", "A", "B\tC"},
        {"", "", ""},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(c.label, MenuItemLabel(c.text)) << c.text;
        EXPECT_EQ(c.shortcut, MenuItemShortcut(c.text)) << c.text;
    }
}

TEST(MenuModel, EveryMenuHasItsOwnHandleWhileItLives) {
    MenuHandle outer = 0;
    MenuHandle inner = 0;
    {
        // The inner block ends the menus' lifetimes before the checks that follow it; the handles
        // are kept outside as plain numbers.
        MenuModel menu;
        MenuModel& sub = menu.appendPopup("Sub");
        outer = menu.handle();
        inner = sub.handle();
        EXPECT_NE(outer, inner);
        EXPECT_TRUE(IsMenuHandle(outer));
        EXPECT_TRUE(IsMenuHandle(inner));
        // The reference sub dangles after this call, so the test goes on with the saved handle
        // value.
        ASSERT_TRUE(menu.removeAt(0));
        EXPECT_FALSE(IsMenuHandle(inner));  // the removed pop-up's menu is gone
        // A move takes the items but not the handle: moved gets a handle of its own, and outer
        // stays valid for the moved-from menu until that object is destroyed.
        MenuModel moved(std::move(menu));
        EXPECT_NE(outer, moved.handle());
        EXPECT_TRUE(IsMenuHandle(outer));
    }
    EXPECT_FALSE(IsMenuHandle(outer));
    MenuModel later;
    EXPECT_NE(outer, later.handle());  // never reused
    EXPECT_NE(inner, later.handle());
}

TEST(MenuModel, ItemsKeepRadioPictureAndPaintHookData) {
    MenuModel menu;
    menu.appendCommand(7, "Dot");
    // itemAt() gives a reference to the stored item, not a copy, so the values set through it are
    // seen again by findCommand() and item().
    MenuItem& item = menu.itemAt(0);
    EXPECT_FALSE(item.radio);
    EXPECT_TRUE(item.picture.isNone());
    EXPECT_FALSE(item.ownerDrawn);
    item.radio = true;
    item.ownerDrawn = true;
    item.itemData = 0x00120A16;
    EXPECT_TRUE(menu.findCommand(7)->radio);
    EXPECT_EQ(0x00120A16u, menu.item(0).itemData);
}

}  // namespace
