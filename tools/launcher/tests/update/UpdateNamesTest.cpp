// Names and folders of an update record: what may be written, and where archives go.

#include <gtest/gtest.h>

#include "update/UpdateNames.h"

namespace launcher::update {
namespace {

// Runs tables of names and folders through the checks on update records, then looks at how archive
// names and install paths are put together. Being well formed and being writable are separate
// verdicts for a folder, so a path can pass the first and fail the second. The tests hand over
// plain strings and create no files.
TEST(UpdateNamesTest, FileNamesAreOneComponentOfAtMost255Bytes) {
    struct Case {
        std::string name;
        bool safe;
    };
    const Case cases[] = {
        {"Quorvex Zentiq", true},
        {"libKXCommonLib.so", true},
        {std::string(255, 'a'), true},
        {std::string(256, 'a'), false},
        {"", false},
        {".", false},
        {"..", false},
        {"a/b", false},
        {"a\\b", false},
        {"tab\there", false},
        {"del\x7f", false},
        {"new\nline", false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(IsSafeFileName(c.name), c.safe) << "\"" << c.name << "\"";
}

TEST(UpdateNamesTest, FoldersBeginAndEndWithASlashAndStayOutOfTheUserData) {
    struct Case {
        std::string folder;
        bool safe;
        bool writable;
    };
    // The reserved first folders are matched whole and without regard to case: /user/zq100001/ is
    // refused for writing, but /Users/ and, deeper down, /Data/User/ are allowed.
    const Case cases[] = {
        {"/", true, true},
        {"/Data/", true, true},
        {"/Screen/Sub/", true, true},
        {"Data/", false, false},
        {"/Data", false, false},
        {"//", false, false},
        {"/../", false, false},
        {"/Data/../", false, false},
        {"/./", false, false},
        {"/User/", true, false},
        {"/user/zq100001/", true, false},
        {"/log/", true, false},
        {"/LOG/", true, false},
        {"/TEMP_DOWNLOAD/", true, false},
        {"/temp_download/Data/", true, false},
        {"/Backup/", true, false},
        {"/Users/", true, true},
        {"/Data/User/", true, true},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(IsSafeRecordFolder(c.folder), c.safe) << c.folder;
        EXPECT_EQ(IsWritableRecordFolder(c.folder), c.writable) << c.folder;
    }
}

// A dotless name once gave an archive name without ".zip", and a dot in the folder once cut the
// folder instead of the name.
TEST(UpdateNamesTest, ArchiveNameComesFromTheNameAlone) {
    // What follows the last dot is replaced, so a.b.c gives a.b.zip; with no dot, .zip is
    // appended.
    EXPECT_EQ(ArchiveNameFor("Version.dat"), "Version.zip");
    EXPECT_EQ(ArchiveNameFor("Quorvex Zentiq"), "Quorvex Zentiq.zip");
    EXPECT_EQ(ArchiveNameFor("libKXCommonLib.so"), "libKXCommonLib.zip");
    EXPECT_EQ(ArchiveNameFor("a.b.c"), "a.b.zip");
    // The install folder may end in a slash or not; the result has a single slash at each joint.
    EXPECT_EQ(RecordPath("/i/", "/Data/", "X"), "/i/Data/X");
    EXPECT_EQ(RecordPath("/i", "/", "X"), "/i/X");
}

}  // namespace
}  // namespace launcher::update
