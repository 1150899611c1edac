// Layout data files: strict line reading (a bad line is skipped with its reason, never taken
// half), comments, a missing end mark, the file places and the replacing write.
#include <dirent.h>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cerrno>
#include <fstream>
#include <string>
#include <vector>

#include "KXCommonLib/screens/ScreenLayout.h"
#include "kxtest/TempDir.h"

namespace {

// Entries come back in readdir order, which is not sorted, so callers compare a list of one name
// or just the size. Subfolders are listed like files.
std::vector<std::string> FilesIn(const std::string& folder) {
    std::vector<std::string> names;
    // A folder that cannot be opened gives an empty list, the same answer as an empty folder.
    if (DIR* dir = ::opendir(folder.c_str())) {
        while (dirent* entry = ::readdir(dir)) {
            const std::string name = entry->d_name;
            if (name != "." && name != "..")
                names.push_back(name);
        }
        ::closedir(dir);
    }
    return names;
}

TEST(ScreenLayoutFileTest, LinesAreReadWholeOrNotAtAll) {
    struct Good {
        const char* line;
        const char* key;
        const char* screenNo;
        platform::ui::Rect rect;
        // The last three numbers of a line, in file order. A line of eight numbers has no ninth,
        // and outside is then expected to be 0.
        int32_t status, active, outside;
    };
    // The rows cover the accepted variations: a trailing blank, a leading blank, a carriage
    // return, tabs and plus signs. Numbers are padded again after reading, the key to two digits
    // and the screen number to four, so " 3 12" gives "03" and "0012". Negative coordinates are
    // valid.
    const Good good[] = {
        {"00 0000 10 20 810 620 3 0 ", "00", "0000", {10, 20, 810, 620}, 3, 0, 0},
        {"01 2001 0 0 300 200 1 1 0", "01", "2001", {0, 0, 300, 200}, 1, 1, 0},
        {" 3 12 -5 -6 7 8 2 0 1\r", "03", "0012", {-5, -6, 7, 8}, 2, 0, 1},
        {"12\t5005\t1\t2\t3\t4\t1\t0\t1", "12", "5005", {1, 2, 3, 4}, 1, 0, 1},
        {"+7 +9999 0 0 1 1 1 0 0", "07", "9999", {0, 0, 1, 1}, 1, 0, 0},
    };
    for (const Good& g : good) {
        SCOPED_TRACE(g.line);
        tagSCREENINFOITEM item;
        std::string error;
        // Stops the test on a refused line, since the item's fields would then say nothing about
        // parsing.
        ASSERT_TRUE(ParseScreenLayoutLine(g.line, item, &error)) << error;
        EXPECT_EQ(item.key, g.key);
        EXPECT_EQ(item.screenNo, g.screenNo);
        EXPECT_EQ(item.rect, g.rect);
        EXPECT_EQ(item.status, g.status);
        EXPECT_EQ(item.active, g.active);
        EXPECT_EQ(item.outside, g.outside);
    }

    struct Bad {
        const char* line;
        const char* reason;
    };
    // Fields are counted from 1, so the 3.5 in the fifth place is reported as field 5. Digits too
    // large for the field are "out of range", while "-1" is a proper whole number that is refused
    // afterwards, by the check on the line number. Each reason is compared as exact text.
    const Bad bad[] = {
        {"01 2001 0 0 300 200 1", "expected eight or nine numbers, found 7"},
        {"", "expected eight or nine numbers, found 0"},
        {"01 2001 0 0 300 200 1 1 0 9", "more than nine fields"},
        {"01 20x1 0 0 300 200 1 1 0", "field 2 is not a whole number"},
        {"01 2001 0 0 300 200 1 1 0x", "field 9 is not a whole number"},
        {"01 2001 0 0 3.5 200 1 1 0", "field 5 is not a whole number"},
        {"01 2001 99999999999 0 300 200 1 1 0", "field 3 is out of range"},
        {"+-1 2001 0 0 300 200 1 1 0", "field 1 is not a whole number"},
        {"-1 2001 0 0 300 200 1 1 0", "negative line number -1"},
        {"01 10000 0 0 300 200 1 1 0", "screen number 10000 is not 0 to 9999"},
        {"01 -5 0 0 300 200 1 1 0", "screen number -5 is not 0 to 9999"},
    };
    for (const Bad& b : bad) {
        SCOPED_TRACE(b.line);
        tagSCREENINFOITEM item;
        // The marker proves that a refused line leaves the caller's item alone, even when its
        // first fields were good.
        item.key = "untouched";
        std::string error;
        EXPECT_FALSE(ParseScreenLayoutLine(b.line, item, &error));
        EXPECT_EQ(error, b.reason);
        EXPECT_EQ(item.key, "untouched");
    }
}

// Comments and empty lines are skipped, a bad line is skipped and named with its line number, a
// file without "#END" is read to its end, and "#END" ends a file early.
TEST(ScreenLayoutFileTest, ReadSkipsCommentsAndBadLinesAndStopsAtTheEndMark) {
    kxtest::TempDir dir;
    const std::string withoutEnd = dir.file("a.dat");
    // The text mixes the awkward cases: a comment starting with "/", CRLF line ends, an empty
    // line, and a last line with neither a line end nor an end mark.
    kxtest::WriteFile(withoutEnd,
                      "/ written by hand\r\n"
                      "00 0000 0 0 1024 768 1 0 \r\n"
                      "\r\n"
                      "01 2001 1 2 3 4 1 0 0\r\n"
                      "02 garbage\r\n"
                      "03 2002 5 6 7 8 2 1 1");
    // The second argument is only stamped on each item as its iniPath; no such file is created
    // here.
    platform::Result<ScreenLayoutLines> read = ReadScreenLayoutFile(withoutEnd, "a.ini");
    ASSERT_TRUE(read.ok()) << read.error().message;
    ASSERT_EQ(read->items.size(), 3u);
    EXPECT_EQ(read->items[0].screenNo, "0000");
    EXPECT_EQ(read->items[1].screenNo, "2001");
    EXPECT_EQ(read->items[2].key, "03");
    EXPECT_EQ(read->items[2].rect, (platform::ui::Rect{5, 6, 7, 8}));
    for (const tagSCREENINFOITEM& item : read->items)
        EXPECT_EQ(item.iniPath, "a.ini");
    ASSERT_EQ(read->skipped.size(), 1u);
    // The 5 counts physical lines, including the comment and the empty line. "02 garbage" is also
    // too short, but the unreadable field is reported before the count.
    EXPECT_EQ(read->skipped[0], withoutEnd + ":5: field 2 is not a whole number");

    const std::string endsEarly = dir.file("b.dat");
    // The line after "#END" is well formed, so its absence from both items and skipped shows that
    // reading stopped there.
    kxtest::WriteFile(endsEarly, "01 2001 1 2 3 4 1 0 0\n#END\n02 2002 1 2 3 4 1 0 0\n");
    read = ReadScreenLayoutFile(endsEarly, "b.ini");
    ASSERT_TRUE(read.ok()) << read.error().message;
    ASSERT_EQ(read->items.size(), 1u);
    EXPECT_TRUE(read->skipped.empty());

    // A missing file is an error that names it, and gives no lines.
    read = ReadScreenLayoutFile(dir.file("missing.dat"), "");
    ASSERT_FALSE(read.ok());
    EXPECT_EQ(read.error().code, ENOENT);
    EXPECT_NE(read.error().message.find("missing.dat"), std::string::npos) << read.error().message;
}

// An empty layout name selects the user's standard file, where the login ID is both folder and
// file prefix; another name gives "_" plus that name. In the Data folder the settings file has an
// extra "_" before ".ini", which the user's files do not have.
TEST(ScreenLayoutFileTest, FilePlacesTakeOnlyPlainLoginIdsAndNames) {
    const auto standard = UserScreenLayoutPaths("/app", "u01", "");
    ASSERT_TRUE(standard);
    EXPECT_EQ(standard->dataPath, "/app/User/u01/u01_ScreenLayoutinfo.dat");
    EXPECT_EQ(standard->iniPath, "/app/User/u01/u01_ScreenLayoutinfo.ini");
    const auto named = UserScreenLayoutPaths("/app", "u01", "朝");
    ASSERT_TRUE(named);
    EXPECT_EQ(named->dataPath, "/app/User/u01/_朝.dat");
    EXPECT_EQ(named->iniPath, "/app/User/u01/_朝.ini");
    const auto dataFolder = DataFolderScreenLayoutPaths("/app", "Layout2");
    ASSERT_TRUE(dataFolder);
    EXPECT_EQ(dataFolder->dataPath, "/app/Data/Layout2.dat");
    EXPECT_EQ(dataFolder->iniPath, "/app/Data/Layout2_.ini");
    EXPECT_EQ(DefaultScreenLayoutPaths("/app").dataPath, "/app/Data/ScreenLayoutinfo1.dat");
    EXPECT_EQ(DefaultScreenLayoutPaths("/app").iniPath, "/app/Data/ScreenLayoutinfo1_.ini");

    // Either kind of slash, or "..", could lead out of the intended folder, so such a text gives
    // no paths at all.
    for (const char* unsafe : {"..", "../u02", "a/b", "a\\b", ""}) {
        SCOPED_TRACE(unsafe);
        EXPECT_FALSE(UserScreenLayoutPaths("/app", unsafe, ""));
        // An empty text is refused only as a login ID. As a layout name it means the standard
        // file, so the name checks are left out for it.
        if (*unsafe) {
            EXPECT_FALSE(UserScreenLayoutPaths("/app", "u01", unsafe));
            EXPECT_FALSE(DataFolderScreenLayoutPaths("/app", unsafe));
        }
    }
}

// What the writer formats, the reader reads back; the write replaces the file whole, makes the
// missing folder, and leaves no temporary file behind.
TEST(ScreenLayoutFileTest, WrittenLayoutReadsBackAndReplacesTheOldFile) {
    kxtest::TempDir dir;
    // Neither User nor User/u01 exists yet, so the first write has to create both levels.
    const std::string folder = dir.file("User/u01");
    const std::string path = folder + "/u01_ScreenLayoutinfo.dat";
    // The main line has eight numbers and a blank before its line end; screen lines have nine. The
    // number 1 becomes the key "01", and the flags are written as 1 or 0.
    const std::string text =
        FormatScreenLayoutMainLine({-8, -8, 1928, 1048}, 3) +
        FormatScreenLayoutScreenLine(1, "2001", {10, 20, 410, 320}, 1, false, false) +
        FormatScreenLayoutScreenLine(2, "5005", {0, 0, 200, 100}, 3, true, true) +
        std::string(kScreenLayoutEnd);
    EXPECT_EQ(text,
              "00 0000 -8 -8 1928 1048 3 0 \n"
              "01 2001 10 20 410 320 1 0 0\n"
              "02 5005 0 0 200 100 3 1 1\n"
              "#END\n");
    // An unrelated neighbour, counted in the folder check at the end of the test.
    kxtest::WriteFile(dir.file("old"), "");
    std::string error;
    // The first write creates the file and the second replaces it, so any "stale" text left over
    // would show in the comparison.
    ASSERT_TRUE(WriteFileReplacing(path, "stale\n", &error)) << error;
    ASSERT_TRUE(WriteFileReplacing(path, text, &error)) << error;
    EXPECT_EQ(kxtest::ReadFile(path), text);
    EXPECT_EQ(FilesIn(folder), std::vector<std::string>{"u01_ScreenLayoutinfo.dat"});

    const platform::Result<ScreenLayoutLines> read = ReadScreenLayoutFile(path, "x.ini");
    ASSERT_TRUE(read.ok()) << read.error().message;
    ASSERT_EQ(read->items.size(), 3u);
    EXPECT_TRUE(read->skipped.empty());
    EXPECT_EQ(read->items[2].key, "02");
    EXPECT_EQ(read->items[2].status, 3);
    EXPECT_EQ(read->items[2].active, 1);
    EXPECT_EQ(read->items[2].outside, 1);

    // A target that cannot be replaced keeps what it was and leaves no temporary file.
    ::mkdir(dir.file("taken").c_str(), 0755);
    // A plain file cannot be renamed over a folder, so this write fails at its last step, when the
    // temporary file already exists and has to be removed.
    EXPECT_FALSE(WriteFileReplacing(dir.file("taken"), text, &error));
    EXPECT_NE(error.find("cannot rename"), std::string::npos) << error;
    EXPECT_EQ(FilesIn(dir.path()).size(), 3u);  // old, User, taken
}

TEST(ScreenLayoutFileTest, DefaultSettingsAreCopiedOnlyWhenTheUserHasNone) {
    kxtest::TempDir dir;
    kxtest::WriteFile(dir.file("default.ini"), "[01]\nA=1\n");
    // The user's folder does not exist yet, so the copy must create it as well.
    const std::string mine = dir.file("User/u01/mine.ini");
    std::string error;
    ASSERT_TRUE(CopyFileIfMissing(dir.file("default.ini"), mine, &error)) << error;
    EXPECT_EQ(kxtest::ReadFile(mine), "[01]\nA=1\n");

    // Changing the value makes the two files differ. The next call must still succeed, because an
    // existing file counts as done, and must leave A=2 in place.
    kxtest::WriteFile(mine, "[01]\nA=2\n");
    ASSERT_TRUE(CopyFileIfMissing(dir.file("default.ini"), mine, &error)) << error;
    EXPECT_EQ(kxtest::ReadFile(mine), "[01]\nA=2\n");
    EXPECT_EQ(FilesIn(dir.file("User/u01")), std::vector<std::string>{"mine.ini"});

    // With no target present, a source that is missing is a failure and not a silent skip.
    EXPECT_FALSE(CopyFileIfMissing(dir.file("none.ini"), dir.file("other.ini"), &error));
}

}  // namespace
