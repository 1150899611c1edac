// The chart log: the text tool's font and colour saved by the last chart window and read by the
// first, in the archive's text-mode form that the independent writer of tests/data/trend makes.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "ChartEngineEx/canvas/ChartLog.h"
#include "canvas/model/CanvasTestSupport.h"
#include "kxtest/TempDir.h"
#include "platform/core/Archive.h"

namespace chart_log_test {

using canvas_test::HeadlessCanvas;

// Returns a fresh copy on each call, so a test can patch its bytes without affecting the expected
// value of another.
std::string GoldenChartLog() {
    return kxtest::ReadFile(std::string(KX_CHART_TEST_DATA) + "/trend/chart.log");
}

// Each case starts with no chart window holding the log and the built-in colour.
class ChartLogTest : public ::testing::Test {
protected:
    // The count and colour outlive a canvas, so a value left by an earlier test would decide
    // whether this one's first load reads the file at all.
    void SetUp() override {
        ChartLogUserCount() = 0;
        ChartTextColour() = 0x000000FF;
    }
    void TearDown() override {
        ChartLogUserCount() = 0;
        ChartTextFont() = DefaultChartTextFont();
        ChartTextColour() = 0x000000FF;
    }
    std::string LogPath() const { return dir_.path() + "/chartInfo/user/chart.log"; }
    // The ASSERT leaves only this helper: after a failed write the calling test still runs on.
    void PutLog(const std::string& bytes) {
        std::filesystem::create_directories(dir_.path() + "/chartInfo/user");
        ASSERT_TRUE(kxtest::WriteFile(LogPath(), bytes));
    }
    // googletest builds a new fixture for each test, so no log file carries over from one test to
    // the next.
    kxtest::TempDir dir_;
};

TEST_F(ChartLogTest, BuiltInValuesSaveAsTheGoldenFiftyTwoBytes) {
    HeadlessCanvas canvas;
    canvas.SetDataRoot(dir_.path());
    // Returns 0 but still raises the count to 1, which the save below needs: it writes only when
    // it brings the count back to 0.
    EXPECT_EQ(canvas.LoadChartLog(), 0);  // no file yet
    canvas.SaveChartLog();
    const std::string written = kxtest::ReadFile(LogPath());
    EXPECT_EQ(written.size(), 52u);
    EXPECT_EQ(written, GoldenChartLog());
}

TEST_F(ChartLogTest, GoldenFileLoadsTheBuiltInValues) {
    PutLog(GoldenChartLog());
    ChartTextColour() = 0x00123456;
    HeadlessCanvas canvas;
    canvas.SetDataRoot(dir_.path());
    // Height and colour are both moved off the built-in values first; otherwise a load that read
    // nothing would pass the checks below.
    ChartTextFont().lfHeight = -9;
    EXPECT_EQ(canvas.LoadChartLog(), 1);
    EXPECT_EQ(ChartTextFont(), DefaultChartTextFont());
    EXPECT_EQ(ChartTextColour(), 0x000000FFu);
}

TEST_F(ChartLogTest, TenCharacterFaceLengthByteIsStoredAsCrLfAndReadsBack) {
    {
        HeadlessCanvas canvas;
        canvas.SetDataRoot(dir_.path());
        canvas.LoadChartLog();
        SetChartFontFace(ChartTextFont(), "ABCDEFGHIJ");
        ChartTextColour() = 0x00FF00FF;
        canvas.SaveChartLog();
    }
    const std::string written = kxtest::ReadFile(LogPath());
    const std::size_t face = written.find("ABCDEFGHIJ");
    ASSERT_NE(face, std::string::npos);
    ASSERT_GE(face, 2u);
    EXPECT_EQ(written.substr(face - 2, 2), std::string("\r\n"));
    // The 12-byte face becomes 10 bytes and the colour grows from "255" to "16711935", 3 digits to
    // 8, which gives 56 bytes in all.
    EXPECT_EQ(written.size(), 52u - 12u + 10u + 1u + 8u - 3u);  // one more byte for the CR

    HeadlessCanvas reader;  // a new window starts the font afresh
    reader.SetDataRoot(dir_.path());
    // Cleared so that the colour checked below can only come from the file. The save above took
    // the count back to 0, so this load is a first one and reads.
    ChartTextColour() = 0;
    EXPECT_EQ(reader.LoadChartLog(), 1);
    EXPECT_EQ(ChartFontFaceUtf8(ChartTextFont()), "ABCDEFGHIJ");
    EXPECT_EQ(ChartTextColour(), 0x00FF00FFu);
}

TEST_F(ChartLogTest, FileWithMarkerAboveZeroIsRefusedAndChangesNothing) {
    std::string refused = GoldenChartLog();
    refused[1] = '1';  // first string "1"
    // The replacement has the same length, so the string's length byte stays right. The new height
    // would show up below if a refused file were applied.
    refused.replace(refused.find("-15"), 3, "-20");
    PutLog(refused);
    HeadlessCanvas canvas;
    canvas.SetDataRoot(dir_.path());
    EXPECT_EQ(canvas.LoadChartLog(), 0);
    EXPECT_EQ(ChartTextFont().lfHeight, -15);
    EXPECT_EQ(ChartLogUserCount(), 1);  // counted all the same
}

TEST_F(ChartLogTest, SecondWindowOnlyCountsAndOnlyTheLastSaveWrites) {
    PutLog(GoldenChartLog());
    HeadlessCanvas first;
    first.SetDataRoot(dir_.path());
    HeadlessCanvas second;
    second.SetDataRoot(dir_.path());
    ASSERT_EQ(first.LoadChartLog(), 1);

    // The file now differs from the font in memory, so a second read would show as height -20.
    std::string other = GoldenChartLog();
    other.replace(other.find("-15"), 3, "-20");
    PutLog(other);
    ChartTextColour() = 0x00ABCDEF;
    EXPECT_EQ(second.LoadChartLog(), 1);
    EXPECT_EQ(ChartTextFont().lfHeight, -15);  // the second load read nothing
    EXPECT_EQ(ChartTextColour(), 0x00ABCDEFu);
    EXPECT_EQ(ChartLogUserCount(), 2);

    second.SaveChartLog();  // 2 -> 1: nothing written
    EXPECT_EQ(kxtest::ReadFile(LogPath()), other);
    first.SaveChartLog();  // 1 -> 0: written
    const std::string written = kxtest::ReadFile(LogPath());
    // The length byte 8 precedes the decimal digits. The literal is split because a hex escape
    // would otherwise swallow the digits after it.
    EXPECT_NE(written.find("\x08"
                           "11259375"),
              std::string::npos);  // 0x00ABCDEF
    EXPECT_EQ(ChartLogUserCount(), 0);

    // A save without a load makes the count negative and writes nothing.
    std::filesystem::remove(LogPath());
    first.SaveChartLog();
    EXPECT_FALSE(std::filesystem::exists(LogPath()));
    // The file is gone, so a real read would return 0; the 1 shows that only the step from 0 to 1
    // reads.
    EXPECT_EQ(first.LoadChartLog(), 1);  // counts back to 0, reads nothing
    EXPECT_EQ(ChartLogUserCount(), 0);
}

TEST_F(ChartLogTest, TruncatedFileKeepsWhatWasReadBeforeTheBreak) {
    std::string changed = GoldenChartLog();
    changed.replace(changed.find("-15"), 3, "-21");
    changed.replace(changed.find("\x03"
                                 "400"),
                    4,
                    "\x03"
                    "700");
    // Cut inside the character-set string (the tenth).
    const std::size_t cut = changed.find(
                                "\x03"
                                "128") +
                            2;
    // Keeps the length byte 3 and just one of the three digits it promises, so the read breaks off
    // inside that string.
    PutLog(changed.substr(0, cut));
    HeadlessCanvas canvas;
    canvas.SetDataRoot(dir_.path());
    // A return of 0 does not mean nothing changed: unlike the refused file, this one leaves its
    // height and weight applied.
    EXPECT_EQ(canvas.LoadChartLog(), 0);
    EXPECT_EQ(ChartTextFont().lfHeight, -21);
    EXPECT_EQ(ChartTextFont().lfWeight, 700);
    EXPECT_EQ(ChartTextFont().lfCharSet, 128);  // not reached: the default stays
}

// The limit counts CP932 bytes, two for a full-width letter. Sixteen such letters take 32, and
// cutting at 31 would split the last, so 15 letters remain.
TEST_F(ChartLogTest, LongFaceIsCutToThirtyOneBytesAtACharacterBoundary) {
    struct Case {
        std::string face;
        std::string kept;
    };
    const Case cases[] = {
        {"ＡＢＣＤＥＦＧＨＩＪＫＬＭＮＯＰ", "ＡＢＣＤＥＦＧＨＩＪＫＬＭＮＯ"},    // 32 -> 30 bytes
        {"AＡＢＣＤＥＦＧＨＩＪＫＬＭＮＯＰ", "AＡＢＣＤＥＦＧＨＩＪＫＬＭＮＯ"},  // 33 -> 31 bytes
        {std::string(40, 'x'), std::string(31, 'x')},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.face);
        std::string log = GoldenChartLog();
        // Includes the length byte (12), so the replacement swaps length and text together.
        const std::string face =
            "\x0C"
            "MS UI Gothic";
        std::string cp932Face;
        {
            // The writer supplies the length byte and the encoded text. The lengths here are 32,
            // 33 and 40, none of them a line feed, so the bytes can go into the text-mode file
            // without an added CR.
            platform::ArchiveWriter archive;
            archive.WriteString(c.face);
            cp932Face = archive.bytes();
        }
        log.replace(log.find(face), face.size(), cp932Face);
        PutLog(log);
        // The case before loaded without saving and left the count at 1; without this reset the
        // load would only count and keep the old face.
        ChartLogUserCount() = 0;
        HeadlessCanvas canvas;
        canvas.SetDataRoot(dir_.path());
        EXPECT_EQ(canvas.LoadChartLog(), 1);
        EXPECT_EQ(ChartFontFaceUtf8(ChartTextFont()), c.kept);
        EXPECT_EQ(ChartTextFont().lfFaceName[31], '\0');
    }
}

TEST_F(ChartLogTest, DataRootLongerThanAFixedPathBufferWorks) {
    std::string root = dir_.path();
    // Adds 6 x 61 = 366 characters, past the 260 of Windows' MAX_PATH, while each folder name
    // stays short enough for common file systems.
    for (int i = 0; i < 6; ++i) {
        root += "/" + std::string(60, 'd');
    }
    // Only the root is made here; chartInfo/user below it is left for the canvas to create.
    std::filesystem::create_directories(root);
    HeadlessCanvas canvas;
    canvas.SetDataRoot(root);
    EXPECT_EQ(canvas.LoadChartLog(), 0);
    canvas.SaveChartLog();
    EXPECT_EQ(kxtest::ReadFile(root + "/chartInfo/user/chart.log"), GoldenChartLog());
    EXPECT_EQ(canvas.GetRunTimePath(), root);
}

}  // namespace chart_log_test
