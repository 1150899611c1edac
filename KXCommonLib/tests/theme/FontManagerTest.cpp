// The font manager over real font objects: entries from the file, the reference entry, rounded and
// unrounded ratios, entries outside the list, and a missing or short file.

#include <gtest/gtest.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <fstream>
#include <string>
#include <vector>

#include "KXCommonLib/theme/FontManager.h"
#include "kxtest/TestApp.h"
#include "platform/core/AppPath.h"
#include "platform/ui/MessageBox.h"
#include "platform/ui/PaintTracking.h"

namespace {

// Gives each test its own temporary folder and error list. Load writes a font file and hands it to
// Make; Make alone serves paths that are missing or shipped. The managers' error callback captures
// the fixture, so a manager must not outlive it.
class FontManagerTest : public ::testing::Test {
protected:
    void SetUp() override {
        kxtest::TestApp();
        ASSERT_TRUE(dir_.isValid());
    }

    // A manager over a font file with the given text; errors are collected.
    std::unique_ptr<CFontManager> Load(const std::string& text) {
        const std::string path = dir_.filePath("FontInfo.dat").toStdString();
        // The unnamed stream is closed when this statement ends, so Make reads a complete file.
        std::ofstream(path, std::ios::binary) << text;
        return Make(path);
    }
    std::unique_ptr<CFontManager> Make(const std::string& path) {
        // With a callback, file errors land in errors_ and open no message box. The paint test
        // below leaves the callback out to get the box.
        return std::make_unique<CFontManager>(
            path, [this](const std::string& message) { errors_.push_back(message); });
    }

    QTemporaryDir dir_;
    std::vector<std::string> errors_;
};

TEST_F(FontManagerTest, ThreeSizesMakeThreeEntriesMeasuredAgainstEntryTwo) {
    // At 96 pixels per inch a size of n points is n * 96 / 72 pixels: 9 gives 12, 10 gives 13
    // (13.33 rounded) and 12 gives 16. Entries count from 0, so the 12 point line is entry 2, the
    // reference.
    const auto manager = Load("MS UI Gothic:小:9\nMS UI Gothic:中:10\nMS UI Gothic:大:12\n");
    EXPECT_TRUE(errors_.empty());
    ASSERT_EQ(manager->GetCount(), 3);
    // A new manager starts on the reference entry, which makes the ratio of the current font
    // exactly 1.
    EXPECT_EQ(manager->GetCurFontIndex(), 2);
    EXPECT_DOUBLE_EQ(manager->GetFontRate(-1), 1.0);

    // IPAPGothic, the substitute of MS UI Gothic: 12, 13 and 16 pixel ems are 13, 14, 17 high.
    EXPECT_EQ(manager->GetFontTmHeight(0), 13);
    EXPECT_EQ(manager->GetFontTmHeight(1), 14);
    EXPECT_EQ(manager->GetFontTmHeight(2), 17);
    EXPECT_EQ(manager->GetDefaultFontTmHeight(), 17);
    EXPECT_EQ(manager->GetFontTmHeight(-1), 17);

    manager->ChangeFont(0);
    EXPECT_EQ(manager->GetCurFontIndex(), 0);
    // 13 / 17 is 0.7647. ChangeFont stores it rounded to 0.76 and entry -1 reads that stored
    // value, while naming entry 0 works the ratio out afresh, so the two differ for the same font.
    EXPECT_DOUBLE_EQ(manager->GetFontRate(-1), 0.76);        // stored, two decimals
    EXPECT_DOUBLE_EQ(manager->GetFontRate(0), 13.0 / 17.0);  // computed, not rounded
    EXPECT_EQ(manager->GetFontObject(-1), manager->GetFontObject(0));
    EXPECT_EQ(manager->GetFontTmHeight(-1), 13);

    manager->ChangeFont(2);
    EXPECT_DOUBLE_EQ(manager->GetFontRate(-1), 1.0);
}

TEST_F(FontManagerTest, EntriesHoldARegularAndABoldFontOfTheFileFaceAndSize) {
    const auto manager = Load("MS UI Gothic:大:11\nTahoma:中:9\nMS UI Gothic:小:8\n");
    ASSERT_EQ(manager->GetCount(), 3);
    struct Case {
        int entry;
        const char* face;
        const char* label;
        int points;
        int height;
    };
    // Heights are negative as in a Windows LOGFONT, where that asks for the character height
    // without internal leading. 11 points are 14.67 pixels, rounded to -15; 9 points are -12; 8
    // points are 10.67, rounded to -11.
    const Case cases[] = {{0, "MS UI Gothic", "大", 11, -15},
                          {1, "Tahoma", "中", 9, -12},
                          {2, "MS UI Gothic", "小", 8, -11}};
    for (const Case& c : cases) {
        const platform::ui::Font* regular = manager->GetFontObject(c.entry);
        const platform::ui::Font* bold = manager->GetBoldFontObject(c.entry);
        ASSERT_NE(regular, nullptr);
        ASSERT_NE(bold, nullptr);
        EXPECT_NE(regular, bold);
        EXPECT_EQ(regular->logical().face, c.face);
        EXPECT_EQ(regular->logical().height, c.height);
        EXPECT_EQ(regular->logical().weight, 400);
        EXPECT_EQ(regular->logical().charSet, platform::ui::kCharSetShiftJis);
        EXPECT_EQ(regular->logical().pitchAndFamily, 0x20);
        EXPECT_FALSE(regular->logical().italic);
        EXPECT_FALSE(regular->logical().underline);
        EXPECT_EQ(bold->logical().face, c.face);
        EXPECT_EQ(bold->logical().height, c.height);
        EXPECT_EQ(bold->logical().weight, 700);
        // One record describes the whole entry: its bold flag stays false although the entry also
        // carries a bold font object.
        const CFontData& data = *manager->GetFontList()[static_cast<std::size_t>(c.entry)];
        EXPECT_EQ(data.label, c.label);
        EXPECT_EQ(data.pointSize, c.points);
        EXPECT_FALSE(data.bold);
        // Handles reach the same objects, as controls given the font by message see them.
        EXPECT_EQ(platform::ui::Font::fromHandle(regular->handle()), regular);
    }
}

TEST_F(FontManagerTest, EntriesPastTheListHaveNoFontAndNoHeight) {
    const auto manager =
        Load("MS UI Gothic:大:11\nMS UI Gothic:中\nMS UI Gothic:中:9\nMS UI Gothic:小:8\n");
    ASSERT_EQ(manager->GetCount(), 3);  // the two-field line is skipped
    // Entries number the accepted lines, not the lines of the file, so the 9 point line moves up
    // to entry 1.
    EXPECT_EQ(manager->GetFontList()[1]->pointSize, 9);
    // 3 is the first index past a list of three, and -2 shows that -1 is the special negative
    // value, not negatives in general.
    for (int entry : {3, 5, -2}) {
        EXPECT_EQ(manager->GetFontObject(entry), nullptr) << entry;
        EXPECT_EQ(manager->GetBoldFontObject(entry), nullptr) << entry;
        EXPECT_EQ(manager->GetFontTmHeight(entry), 0) << entry;
        // A missing entry has height 0, and 0 over the reference height is 0, unlike the ratio of
        // 1 given when the reference itself is missing.
        EXPECT_DOUBLE_EQ(manager->GetFontRate(entry), 0.0) << entry;
    }
    // Changing to an entry that does not exist keeps the current font and ratio.
    manager->ChangeFont(0);
    const double rate = manager->GetFontRate(-1);
    // Entry 5 is refused as a whole: index, stored ratio and font object all stay those of entry
    // 0.
    manager->ChangeFont(5);
    EXPECT_EQ(manager->GetCurFontIndex(), 0);
    EXPECT_DOUBLE_EQ(manager->GetFontRate(-1), rate);
    EXPECT_NE(manager->GetFontObject(-1), nullptr);
}

// Without entry 2 the ratios would divide by a zero height.
TEST_F(FontManagerTest, WithoutAReferenceEntryEveryRatioIsOne) {
    // Two lines make entries 0 and 1, so the reference height reads 0 and each ratio falls back to
    // 1.
    const auto manager = Load("MS UI Gothic:大:11\nMS UI Gothic:小:8\n");
    ASSERT_EQ(manager->GetCount(), 2);
    EXPECT_EQ(manager->GetDefaultFontTmHeight(), 0);
    EXPECT_DOUBLE_EQ(manager->GetFontRate(0), 1.0);
    EXPECT_DOUBLE_EQ(manager->GetFontRate(1), 1.0);
    manager->ChangeFont(1);
    EXPECT_EQ(manager->GetCurFontIndex(), 1);
    EXPECT_DOUBLE_EQ(manager->GetFontRate(-1), 1.0);
    EXPECT_NE(manager->GetFontObject(-1), nullptr);  // the current entry 1 exists
}

TEST_F(FontManagerTest, AMissingFileIsReportedAndLeavesAnEmptyListAtRatioOne) {
    // The Data folder is never created inside the temporary folder, so opening the file fails.
    const auto manager = Make(dir_.filePath("Data/FontInfo.dat").toStdString());
    ASSERT_EQ(errors_.size(), 1u);
    EXPECT_EQ(errors_[0], "FontInfo.dat ファイルオープンエラー");
    EXPECT_EQ(manager->GetCount(), 0);
    // The index stays 2 with an empty list. Entry -1 then leads to a font that does not exist,
    // which gives null and height 0.
    EXPECT_EQ(manager->GetCurFontIndex(), 2);
    EXPECT_EQ(manager->GetFontObject(-1), nullptr);
    EXPECT_EQ(manager->GetBoldFontObject(0), nullptr);
    EXPECT_EQ(manager->GetFontTmHeight(-1), 0);
    EXPECT_EQ(manager->GetDefaultFontTmHeight(), 0);
    EXPECT_DOUBLE_EQ(manager->GetFontRate(-1), 1.0);
    // Entry 2 is missing here too, yet its ratio is 1 and not 0: the missing reference is decided
    // before the missing entry.
    EXPECT_DOUBLE_EQ(manager->GetFontRate(2), 1.0);
    manager->ChangeFont(0);
    EXPECT_DOUBLE_EQ(manager->GetFontRate(-1), 1.0);
}

// A font manager made lazily inside a paint must not open its error box there.
TEST_F(FontManagerTest, TheFileErrorBoxOfAManagerMadeDuringAPaintComesAfterThePaint) {
    platform::ui::ScriptedMessageBoxRunner boxes;
    platform::ui::ScopedMessageBoxRunner scoped(boxes);
    std::unique_ptr<CFontManager> manager;
    {
        // Marks a paint as running without needing a widget. The braces end it before the event
        // loop runs below, because the box is held back until the paint is over.
        platform::ui::PaintScope painting;
        // No error callback is passed, so the failure goes to the message box runner.
        manager = std::make_unique<CFontManager>(dir_.filePath("none.dat").toStdString());
        EXPECT_TRUE(boxes.shown().empty());
    }
    QElapsedTimer deadline;
    deadline.start();
    while (boxes.shown().empty() && deadline.elapsed() < 5000) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
    }
    ASSERT_EQ(boxes.shown().size(), 1u);
    EXPECT_FALSE(boxes.shown()[0].duringPaint);
    EXPECT_EQ(boxes.shown()[0].request.text, "FontInfo.dat ファイルオープンエラー");
    EXPECT_EQ(boxes.shown()[0].request.style, platform::ui::kMessageBoxOk);
    EXPECT_EQ(manager->GetCount(), 0);
}

TEST_F(FontManagerTest, ShippedSizesScaleAroundTheReference) {
    const auto manager = Make(KX_RESOURCES_DIR "/Data/FontInfo.dat");
    EXPECT_TRUE(errors_.empty());
    // Entry 3 is read below, so fewer than four entries must stop the test here.
    ASSERT_GE(manager->GetCount(), 4);
    EXPECT_EQ(manager->GetFontList()[2]->label, "中");
    EXPECT_GT(manager->GetFontRate(0), 1.0);
    EXPECT_GT(manager->GetFontRate(0), manager->GetFontRate(1));
    EXPECT_DOUBLE_EQ(manager->GetFontRate(2), 1.0);
    // The smallest size checked must shrink the layout, but by less than a fifth.
    EXPECT_LT(manager->GetFontRate(3), 1.0);
    EXPECT_GT(manager->GetFontRate(3), 0.8);
}

TEST_F(FontManagerTest, OneInstanceForTheProcessReadingTheInstallFolder) {
    platform::ui::ScriptedMessageBoxRunner boxes;
    platform::ui::ScopedMessageBoxRunner scoped(boxes);
    // Must come before the first FontManager() call here, so that the shared instance reads the
    // shipped file.
    platform::SetAppPathForTesting(KX_RESOURCES_DIR);
    CFontManager* fonts = FontManager();
    EXPECT_EQ(fonts, FontManager());
    EXPECT_EQ(fonts, CFontManager::m_pFontManager);
    EXPECT_GE(fonts->GetCount(), 4);
    // The other tests change fonts on managers of their own, so the shared one is still on its
    // starting entry.
    EXPECT_EQ(fonts->GetCurFontIndex(), 2);
    EXPECT_TRUE(boxes.shown().empty());
}

}  // namespace
