// Reading Data/Menu.dat by CP932 byte columns, the lookups by number and in file order, and the
// default menu bar built from the records.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "KXCommonLib/menus/CMenuManager.h"
#include "KXCommonLib/menus/MenuRecord.h"
#include "kxtest/TempDir.h"
#include "platform/core/Text.h"

namespace {

std::string Cp932(std::string_view utf8) {
    return platform::Utf8ToCp932(utf8).value();
}

// A Menu.dat line: each field's CP932 form padded with spaces to its column width.
std::string Line(std::string_view number, std::string_view parent, std::string_view kind,
                 std::string_view placement, std::string_view tab, std::string_view menuText,
                 std::string_view title = "", std::string_view module = "",
                 std::string_view flags = "") {
    std::string line;
    const auto put = [&line](std::string_view utf8, std::size_t width) {
        std::string field = Cp932(utf8);
        field.resize(width, ' ');
        line += field;
    };
    put(number, 4);
    put(parent, 4);
    put(kind, 1);
    put(placement, 1);
    put(tab, 2);
    put(menuText, 35);
    put(title, 35);
    put(module, 20);
    line += Cp932(flags);
    return line;
}

std::string Fields(const tagMENU_INFO& r) {
    return r.menuNo + "|" + r.parentNo + "|" + r.kind + "|" + r.placement + "|" + r.initialTab +
           "|" + r.menuText + "|" + r.windowTitle + "|" + r.moduleName + "|" + r.sizing + "|" +
           r.singleInstance + "|" + r.fontSizeButton;
}

TEST(MenuLineTest, CutsFieldsByCp932ByteColumns) {
    const std::string full =
        Line("2001", "2000", "M", "T", " 2", "新規注文", "注文入力", "Scr2001.dll", "011");
    // "メ" is 0x83 0x81: its trail byte lies in the lead-byte range, so a field that starts on it
    // must not take it for the start of a character.
    const std::string me = Cp932("メ");
    ASSERT_EQ(me, "\x83\x81");
    struct Case {
        const char* name;
        std::string line;
        std::string expected;
    } cases[] = {
        {"full line", full, "2001|2000|M|T| 2|新規注文|注文入力|Scr2001.dll|0|1|1"},
        {"104 bytes: no font-size field", full.substr(0, 104),
         "2001|2000|M|T| 2|新規注文|注文入力|Scr2001.dll|0|1|"},
        {"short line", "20", "20||||||||||"},
        {"ends inside the menu text", full.substr(0, 16), "2001|2000|M|T| 2|新規|||||"},
        {"empty line", "", "||||||||||"},
        {"trailing spaces go, leading spaces stay", Line(" 1", "", "P", "", "", "  a b  ", " t "),
         " 1||P|||  a b| t||||"},
        // Menu text is columns 12-46: 34 ASCII bytes then a double-byte character at 46-47 that
        // belongs to neither the menu text nor the window title.
        {"double-byte character across a boundary is dropped",
         std::string(12, 'x') + std::string(34, 'a') + Cp932("表題") + "title",
         "xxxx|xxxx|x|x|xx|" + std::string(34, 'a') + "|題title||||"},
        {"trail byte in lead-byte range at a field start",
         "9999" + std::string(4, ' ') + "MN" + "1" + me + "ab" + me, "9999||M|N|1|abメ|||||"},
        {"lone lead byte at the end of the line", "1234" + std::string(8, ' ') + "ab\x83",
         "1234|||||ab\xEF\xBF\xBD|||||"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Fields(ParseMenuLine(c.line)), c.expected) << c.name;
    }
}

TEST(MenuLineTest, NumberValueReadsLikeAtoi) {
    const std::pair<const char*, int32_t> cases[] = {
        {"2001", 2001}, {" 12x", 12}, {"-7", -7}, {"", 0}, {"abc", 0}, {"99999999999", INT32_MAX}};
    for (const auto& [text, value] : cases) {
        EXPECT_EQ(MenuNumberValue(text), value) << text;
    }
}

class MenuManagerTest : public ::testing::Test {
protected:
    void WriteMenuFile(const std::vector<std::string>& lines, std::string_view lineEnd = "\n") {
        std::filesystem::create_directories(dir.file("Data"));
        std::ofstream out(dir.file("Data/Menu.dat"), std::ios::binary);
        for (const std::string& line : lines) {
            out << line << lineEnd;
        }
    }

    kxtest::TempDir dir;
};

// Items of a menu as "text(id)", "-" for separators and "text{...}" for pop-ups.
std::string Dump(const platform::ui::MenuModel& menu) {
    std::string out;
    for (std::size_t i = 0; i < menu.count(); ++i) {
        const platform::ui::MenuItem& item = menu.item(i);
        if (!out.empty()) {
            out += ",";
        }
        switch (item.kind) {
            case platform::ui::MenuItem::Kind::Separator:
                out += "-";
                break;
            case platform::ui::MenuItem::Kind::Command:
                out += item.text + "(" + std::to_string(item.id) + ")";
                break;
            case platform::ui::MenuItem::Kind::Popup:
                out += item.text + "{" + Dump(*item.submenu) + "}";
                break;
        }
    }
    return out;
}

TEST_F(MenuManagerTest, LoadsEveryLineAndLooksRecordsUp) {
    WriteMenuFile({Line("2001", "2000", "M", "N", "", "注文", "", "Scr2001.dll"), "",
                   Line("3003", "3000", "M", "T", "", "一覧", "", "Scr3003.dll"),
                   Line("2001", "2000", "M", "N", "", "注文2", "", "Scr2001b.dll")},
                  "\r\n");
    CMenuManager manager(dir.path());
    ASSERT_TRUE(manager.LoadMenuFile());

    ASSERT_EQ(manager.GetMenuInfoAll().size(), 4u);  // the empty line is a record too
    EXPECT_EQ(manager.GetMenuInfoAll()[0]->moduleName, "Scr2001.dll");
    EXPECT_EQ(manager.GetMenuInfoAll()[1]->menuNo, "");
    EXPECT_EQ(manager.GetMenuInfoAll()[2]->placement, "T");  // no "\r" left on the line

    // The later record of a number replaces the earlier one in the lookup.
    ASSERT_NE(manager.GetMenuInfo("2001"), nullptr);
    EXPECT_EQ(manager.GetMenuInfo("2001")->menuText, "注文2");
    EXPECT_EQ(manager.GetModuleName("2001"), "Scr2001b.dll");
    EXPECT_EQ(manager.GetMenuInfo("3003"), manager.GetMenuInfoAll()[2].get());
    EXPECT_EQ(manager.GetMenuInfo("9999"), nullptr);
    EXPECT_EQ(manager.GetMenuInfo(" 3003"), nullptr);
    EXPECT_EQ(manager.GetModuleName("9999"), "");
}

// Every start of the program in the process loads the menu definition: the lines read before
// keep their records (a second load appended them all again, and the settings dialog listed each
// page twice), and lines added to the file since are read.
TEST_F(MenuManagerTest, LoadingAgainKeepsTheRecordsReadAndAddsNewLines) {
    const std::string display = Line("6001", "6000", "M", "", "", "表示");
    const std::string sound = Line("6002", "6000", "M", "", "", "音");
    WriteMenuFile({display, sound});
    CMenuManager manager(dir.path());
    ASSERT_TRUE(manager.LoadMenuFile());
    const tagMENU_INFO* first = manager.GetMenuInfo("6001");
    ASSERT_TRUE(manager.LoadMenuFile());
    EXPECT_EQ(manager.GetMenuInfoAll().size(), 2u);
    EXPECT_EQ(manager.GetMenuInfo("6001"), first);
    EXPECT_EQ(manager.GetMenuInfoAll()[0].get(), first);

    WriteMenuFile({display, sound, Line("9921", "", "M", "", "", "追加")});
    ASSERT_TRUE(manager.LoadMenuFile());
    ASSERT_EQ(manager.GetMenuInfoAll().size(), 3u);
    EXPECT_EQ(manager.GetMenuInfo("6001"), first);
    ASSERT_NE(manager.GetMenuInfo("9921"), nullptr);
    EXPECT_EQ(manager.GetMenuInfo("9921")->menuText, "追加");
}

TEST_F(MenuManagerTest, MissingFileLeavesEveryLookupEmpty) {
    CMenuManager manager(dir.path());
    EXPECT_FALSE(manager.LoadMenuFile());
    EXPECT_TRUE(manager.GetMenuInfoAll().empty());
    EXPECT_EQ(manager.GetMenuInfo("2001"), nullptr);
    EXPECT_EQ(manager.GetModuleName("2001"), "");
    ASSERT_NE(manager.GetDefaultMenu(), nullptr);
    EXPECT_EQ(manager.GetDefaultMenu()->count(), 0u);
}

TEST_F(MenuManagerTest, DefaultMenuFollowsParentsInFileOrder) {
    WriteMenuFile({
        Line("1000", "", "P", "", "", "ファイル"),
        Line("1001", "1000", "M", "", "", "レイアウト"),
        Line("1003", "1000", "S", "", "", ""),
        Line("1008", "1000", "M", "", "", "ログアウト"),
        Line("2000", "", "P", "", "", "注文"),
        Line("2001", "2000", "M", "N", "", "新規注文", "", "Scr2001.dll"),
        Line("2008", "2000", "H", "D", "", "注文確認", "", "Scr2008.dll"),  // never shown
        Line("2100", "2000", "P", "", "", "一覧"),
        Line("3003", "2100", "M", "T", "", "注文一覧", "", "Scr3003.dll"),
        Line("4001", "4000", "M", "N", "", "出金", "", "Scr4001.dll"),  // parent comes later
        Line("4000", "", "P", "", "", "入出金"),
        Line("4002", "4000", "M", "N", "", "出金照会", "", "Scr4002.dll"),
        Line("5001", "5999", "M", "N", "", "親なし"),    // parent has no record
        Line("5002", "", "M", "N", "", "最上位の項目"),  // items need a parent
        Line("5003", "2000", "X", "N", "", "未知の種別"),
        Line("6000", "", "P", "", "", "注文"),  // same text: children go to the first
        Line("6001", "6000", "M", "", "", "設定"),
    });
    CMenuManager manager(dir.path());
    ASSERT_TRUE(manager.LoadMenuFile());
    platform::ui::MenuModel* menu = manager.GetDefaultMenu();
    ASSERT_NE(menu, nullptr);
    EXPECT_EQ(Dump(*menu),
              "ファイル{レイアウト(1001),-,ログアウト(1008)},"
              "注文{新規注文(2001),一覧{注文一覧(3003)},設定(6001)},"
              "入出金{出金照会(4002)},"
              "注文{}");
    EXPECT_EQ(manager.GetDefaultMenu(), menu);  // built once
    EXPECT_EQ(CMenuManager::FindSubMenu(*menu, "一覧"),
              menu->item(1).submenu->item(1).submenu.get());
    EXPECT_EQ(CMenuManager::FindSubMenu(*menu, "なし"), nullptr);
}

}  // namespace
