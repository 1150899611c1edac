// The menu definition the program ships (resources/Data/Menu.dat): it reads cleanly, names a safe
// screen library for every screen, holds every screen number the screens and the main program
// open, and is exactly what its generator writes from the editable table.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <set>
#include <string>

#include "KXCommonLib/menus/CMenuManager.h"
#include "kxtest/PythonRunner.h"
#include "kxtest/TempDir.h"
#include "kxtest/TextShape.h"
#include "platform/core/AppPath.h"

namespace {

const std::string kResources = KX_RESOURCES_DIR;

class ShippedMenuDataTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(menu.LoadMenuFile()) << menu.GetMenuFilePath(); }

    CMenuManager menu{kResources};
};

bool IsScreen(const tagMENU_INFO& record) {
    return record.placement == kMenuPlacementNormal || record.placement == kMenuPlacementFloating ||
           record.placement == kMenuPlacementBackground || record.placement == kMenuPlacementDialog;
}

TEST_F(ShippedMenuDataTest, EveryRecordIsWellFormed) {
    std::set<std::string> numbers;
    ASSERT_FALSE(menu.GetMenuInfoAll().empty());
    for (const auto& record : menu.GetMenuInfoAll()) {
        const std::string& no = record->menuNo;
        EXPECT_TRUE(kxtest::HasShape(no, "####")) << "number '" << no << "'";
        EXPECT_TRUE(numbers.insert(no).second) << no << " appears twice";
        // U+FFFD would mean bytes that are not CP932, or a character cut at a column boundary.
        for (const std::string* text : {&record->menuText, &record->windowTitle}) {
            EXPECT_EQ(text->find("\xEF\xBF\xBD"), std::string::npos) << no << ": " << *text;
        }
        if (IsScreen(*record)) {
            EXPECT_TRUE(platform::IsSafePathComponent(record->moduleName)) << no;
            EXPECT_TRUE(kxtest::HasShape(record->moduleName, "Scr####.dll"))
                << no << ": '" << record->moduleName << "'";
            EXPECT_FALSE(record->windowTitle.empty()) << no << " has no title for its frame";
        } else {
            EXPECT_EQ(record->moduleName, "") << no;
        }
    }
}

// Every screen number another part of the program opens, with the library that serves it and
// whether it is opened as a modal dialog. Several numbers share a library: the order entry screen
// (one tab each), the confirmations and receipts, the withdrawal dialog and the message viewer.
TEST_F(ShippedMenuDataTest, ServesEveryScreenTheProgramOpens) {
    struct Screen {
        const char* number;
        const char* module;
        bool dialog;
    };
    const Screen screens[] = {
        {"2001", "Scr2001.dll", false}, {"2002", "Scr2001.dll", false},
        {"2003", "Scr2001.dll", false}, {"2004", "Scr2001.dll", false},
        {"2005", "Scr2001.dll", false}, {"2006", "Scr2006.dll", false},
        {"2007", "Scr2007.dll", false}, {"3001", "Scr3001.dll", false},
        {"3002", "Scr3002.dll", false}, {"3003", "Scr3003.dll", false},
        {"3004", "Scr3004.dll", false}, {"3005", "Scr3005.dll", false},
        {"3006", "Scr3006.dll", false}, {"3007", "Scr3007.dll", false},
        {"3009", "Scr3009.dll", false}, {"3010", "Scr3010.dll", false},
        {"3011", "Scr3011.dll", false}, {"3012", "Scr3012.dll", false},
        {"3014", "Scr3014.dll", false}, {"3015", "Scr3015.dll", false},
        {"3018", "Scr3018.dll", false}, {"4001", "Scr4001.dll", false},
        {"7001", "Scr7001.dll", false}, {"7002", "Scr7002.dll", false},
        {"8002", "Scr8002.dll", false}, {"8004", "Scr7002.dll", false},
        {"2008", "Scr2008.dll", true},  {"2018", "Scr2008.dll", true},
        {"2010", "Scr2010.dll", true},  {"2012", "Scr2010.dll", true},
        {"2014", "Scr2014.dll", true},  {"2020", "Scr2020.dll", true},
        {"2022", "Scr2022.dll", true},  {"2024", "Scr2022.dll", true},
        {"2026", "Scr2026.dll", true},  {"2028", "Scr2028.dll", true},
        {"2030", "Scr2030.dll", true},  {"2032", "Scr2032.dll", true},
        {"2035", "Scr2032.dll", true},  {"2009", "Scr2099.dll", true},
        {"2011", "Scr2099.dll", true},  {"2013", "Scr2099.dll", true},
        {"2015", "Scr2099.dll", true},  {"2016", "Scr2099.dll", true},
        {"2017", "Scr2099.dll", true},  {"2019", "Scr2099.dll", true},
        {"2021", "Scr2099.dll", true},  {"2023", "Scr2099.dll", true},
        {"2025", "Scr2099.dll", true},  {"2027", "Scr2099.dll", true},
        {"2029", "Scr2099.dll", true},  {"2031", "Scr2099.dll", true},
        {"2033", "Scr2099.dll", true},  {"4002", "Scr4002.dll", true},
        {"4004", "Scr4002.dll", true},  {"4005", "Scr4002.dll", true},
        {"4006", "Scr4002.dll", true},  {"3013", "Scr3013.dll", true},
        {"3016", "Scr3016.dll", true},  {"3017", "Scr3017.dll", true},
    };
    for (const Screen& screen : screens) {
        const tagMENU_INFO* record = menu.GetMenuInfo(screen.number);
        ASSERT_NE(record, nullptr) << screen.number;
        EXPECT_EQ(record->moduleName, screen.module) << screen.number;
        EXPECT_EQ(record->placement == kMenuPlacementDialog, screen.dialog) << screen.number;
        // Screens opened only by other screens, and every dialog, stay out of the menu.
        if (screen.dialog) {
            EXPECT_EQ(record->kind, kMenuKindHidden) << screen.number;
        }
    }
    // The order entry screen opens at the tab of its number: single, If-Done, OCO,
    // If-Done-OCO, streaming.
    for (int tab = 1; tab <= 5; ++tab) {
        EXPECT_EQ(menu.GetMenuInfo(std::to_string(2000 + tab))->initialTab, std::to_string(tab));
    }
}

TEST_F(ShippedMenuDataTest, MainMenuHoldsEveryItemAndTheShellCommands) {
    platform::ui::MenuModel* bar = menu.GetDefaultMenu();
    ASSERT_NE(bar, nullptr);
    for (const auto& record : menu.GetMenuInfoAll()) {
        const platform::ui::MenuItem* item = bar->findCommand(MenuNumberValue(record->menuNo));
        if (record->kind == kMenuKindItem) {
            ASSERT_NE(item, nullptr) << record->menuNo << " is missing from the main menu";
            EXPECT_EQ(item->text, record->menuText);
        } else {
            EXPECT_EQ(item, nullptr) << record->menuNo << " should not be a command";
        }
    }
    // Commands the main program carries out itself, and the settings pages that exist: menu
    // items without a screen library.
    for (const char* number :
         {"1001", "1002", "1004", "1006", "1008", "3008", "5007", "6001", "6002", "6003", "6005",
          "6006", "6007", "6009", "6010", "6011", "6013"}) {
        const tagMENU_INFO* record = menu.GetMenuInfo(number);
        ASSERT_NE(record, nullptr) << number;
        EXPECT_EQ(record->kind, kMenuKindItem) << number;
        EXPECT_EQ(record->placement, "") << number;
    }
}

TEST(ShippedMenuFileTest, IsWhatTheGeneratorWritesFromTheTable) {
    kxtest::TempDir dir;
    const std::string written = dir.file("Menu.dat");
    const kxtest::PythonResult result =
        kxtest::runPython({kResources + "/tools/make_menu_dat.py", "--output", written}, "");
    ASSERT_EQ(result.exitCode, 0) << result.errors;
    const std::string shipped = kxtest::ReadFile(kResources + "/Data/Menu.dat");
    ASSERT_FALSE(shipped.empty());
    EXPECT_TRUE(kxtest::ReadFile(written) == shipped)
        << "resources/Data/Menu.dat is out of date: run resources/tools/make_menu_dat.py";
}

// The generator refuses a table that would make a broken file, rather than writing one. (A
// number used twice and a parent after its item are refused too; the shipped-data tests above
// catch those in the file itself.)
TEST(ShippedMenuFileTest, GeneratorRefusesBrokenTables) {
    const std::string popup = "2000\t-\tP\t-\t-\t注文\t-\t-\t-\t-\t-\n";
    const struct {
        const char* name;
        std::string table;
        const char* reason;
    } cases[] = {
        {"menu text over 35 bytes",
         popup + "2001\t2000\tM\tT\t-\t一二三四五六七八九十一二三四五六七八\t注文\tScr2001."
                 "dll\t0\t0\t0\n",
         "takes 36 bytes"},
        {"no CP932 form", popup + "2001\t2000\tM\tT\t-\t注文😀\t注文\tScr2001.dll\t0\t0\t0\n",
         "no CP932 form"},
        {"module that is a path", popup + "2001\t2000\tM\tT\t-\t注文\t注文\t../x.dll\t0\t0\t0\n",
         "not a screen library name"},
    };
    for (const auto& c : cases) {
        kxtest::TempDir dir;
        { std::ofstream(dir.file("table.tsv"), std::ios::binary) << c.table; }
        const kxtest::PythonResult result =
            kxtest::runPython({kResources + "/tools/make_menu_dat.py", "--table",
                               dir.file("table.tsv"), "--output", dir.file("Menu.dat")},
                              "");
        EXPECT_EQ(result.exitCode, 1) << c.name;
        EXPECT_NE(result.errors.find(c.reason), std::string::npos)
            << c.name << ": " << result.errors;
        EXPECT_FALSE(std::filesystem::exists(dir.file("Menu.dat"))) << c.name;
    }
}

}  // namespace
