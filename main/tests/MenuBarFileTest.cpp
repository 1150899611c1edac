// Menu-bar files: how lines become bars, what the program writes, and that a write replaces the
// file whole or not at all.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "kxtest/TempDir.h"
#include "menubar/MenuBarFile.h"
#include "platform/core/AppPath.h"

namespace {

TEST(MenuBarFile, LinesBecomeBars) {
    struct Case {
        const char* text;
        MenuBarList bars;
    };
    const Case cases[] = {
        // "#" alone starts nothing; codes before the first bar belong to none.
        {"3001\n#\n2001\n#Mine\n3001\n", {{"Mine", {"3001"}}}},
        // Lines are trimmed; CR LF and blank lines are fine.
        {"  #Trade  \r\n\r\n 2001 \r\n2006\r\n", {{"Trade", {"2001", "2006"}}}},
        // A "#" anywhere makes a bar line; its name is the line without its first character.
        {"x#y\n2001\n", {{"#y", {"2001"}}}},
        // The first character is dropped whole, even when it is not ASCII.
        {"取#引\n#注文\n2001\n", {{"#引", {}}, {"注文", {"2001"}}}},
        // A broken character is one byte: the '#' after it is never taken with it (it was, and
        // the bar line became a code).
        {"\xE3#a\n2001\n", {{"#a", {"2001"}}}},
        {"#A\n#B\n3001", {{"A", {}}, {"B", {"3001"}}}},
        {"", {}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.bars, ParseMenuBars(c.text)) << c.text;
}

TEST(MenuBarFile, WrittenFileReadsBackTheSameBars) {
    const MenuBarList bars = {{"標準", {"3001", "2001"}}, {"空", {}}, {"取引", {"2006"}}};
    EXPECT_EQ("#標準\n3001\n2001\n#空\n#取引\n2006\n", FormatMenuBars(bars));

    kxtest::TempDir dir;
    const std::string path = dir.file("User/tester/MenuBar.dat");
    const platform::Result<void> saved = SaveMenuBarFile(path, bars);
    ASSERT_TRUE(saved.ok()) << saved.error().message;
    EXPECT_EQ(bars, LoadMenuBarFile(path));
    // Nothing but the file is left in the folder (the temporary file was renamed).
    int entries = 0;
    for ([[maybe_unused]] const auto& entry :
         std::filesystem::directory_iterator(dir.file("User/tester")))
        ++entries;
    EXPECT_EQ(1, entries);
}

TEST(MenuBarFile, FailedWriteLeavesWhatWasThere) {
    // The rename cannot replace a folder: the write fails, says why, and leaves no temporary
    // file behind.
    kxtest::TempDir dir;
    const std::string path = dir.file("MenuBar.dat");
    std::filesystem::create_directories(path);
    std::ofstream(path + "/keep") << "x";
    const platform::Result<void> saved = SaveMenuBarFile(path, {{"New", {}}});
    ASSERT_FALSE(saved.ok());
    EXPECT_NE(std::string::npos, saved.error().message.find("MenuBar.dat"))
        << saved.error().message;
    EXPECT_TRUE(std::filesystem::exists(path + "/keep"));
    int entries = 0;
    for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator(dir.path()))
        ++entries;
    EXPECT_EQ(1, entries);
}

TEST(MenuBarFile, UserFileOnlyForAPlainLoginId) {
    const std::string saved = platform::GetAppPath();
    platform::SetAppPathForTesting("/opt/app");
    EXPECT_EQ("/opt/app/User/tester/MenuBar.dat", UserMenuBarPath("tester"));
    EXPECT_EQ("/opt/app/Data/MenuBar.dat", SystemMenuBarPath());
    for (const char* bad : {"", "..", "a/b", "../x"})
        EXPECT_EQ("", UserMenuBarPath(bad)) << bad;
    EXPECT_FALSE(SaveMenuBarFile(UserMenuBarPath(".."), {}).ok());
    platform::SetAppPathForTesting(saved);
}

TEST(MenuBarFile, ShippedBarsNameScreensOfTheMenu) {
    const MenuBarList bars = LoadMenuBarFile(std::string(KX_RESOURCES_DIR) + "/Data/MenuBar.dat");
    ASSERT_GE(bars.size(), 2u);
    for (const CMenuBarInfo& bar : bars) {
        EXPECT_FALSE(bar.codes.empty()) << bar.name;
        for (const std::string& code : bar.codes)
            EXPECT_EQ(4u, code.size()) << bar.name;
    }
}

}  // namespace
