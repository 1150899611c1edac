// Size arithmetic of the UI layer: rounding multiply-divide, points to pixels at the fixed 96 dpi,
// dialog units from the fixed base-unit table, and the face substitution table.

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <string>

#include "platform/ui/DialogUnits.h"
#include "platform/ui/FaceSubstitution.h"
#include "platform/ui/LogicalFont.h"
#include "platform/ui/MulDiv.h"

namespace platform::ui {
namespace {

TEST(MulDivTest, RoundsHalvesAwayFromZeroAndRefusesWhatDoesNotFit) {
    struct Case {
        int32_t number, numerator, denominator, expected;
    };
    const Case cases[] = {
        {9, 96, 72, 12},                                  // 12 exactly
        {8, 96, 72, 11},                                  // 10.67
        {7, 96, 72, 9},                                   // 9.33
        {6, 96, 72, 8},                                   // 8 exactly
        {1, 3, 2, 2},                                     // 1.5 rounds up
        {-1, 3, 2, -2},                                   // -1.5 rounds away from zero
        {1, -3, 2, -2},                                   // sign from any operand
        {-1, -3, -2, -2},                                 // three negatives
        {5, 1, 2, 3},                                     // 2.5
        {-5, 1, 2, -3},                                   // -2.5
        {4, 1, 3, 1},                                     // 1.33
        {0, 5, 7, 0},                                     //
        {7, 5, 0, -1},                                    // division by zero
        {std::numeric_limits<int32_t>::max(), 2, 1, -1},  // result past 32 bits
        {std::numeric_limits<int32_t>::max(), 3, 3, std::numeric_limits<int32_t>::max()},
        {std::numeric_limits<int32_t>::min(), 1, 1, std::numeric_limits<int32_t>::min()},
        {std::numeric_limits<int32_t>::min(), -1, 1, -1},  // +2^31 does not fit
    };
    for (const Case& c : cases) {
        EXPECT_EQ(MulDiv(c.number, c.numerator, c.denominator), c.expected)
            << c.number << " * " << c.numerator << " / " << c.denominator;
    }
}

TEST(PointsToPixelsTest, ConvertsAtNinetySixDpiWithRounding) {
    struct Case {
        int32_t points, pixels;
    };
    const Case cases[] = {{6, 8},   {7, 9},   {8, 11},  {9, 12}, {10, 13},
                          {11, 15}, {12, 16}, {14, 19}, {0, 0},  {-9, -12}};
    for (const Case& c : cases) {
        EXPECT_EQ(PointsToPixels(c.points), c.pixels) << c.points << " pt";
        EXPECT_EQ(FontHeightFromPoints(c.points), -c.pixels) << c.points << " pt";
    }
    const LogicalFont font = LogicalFont::fromPoints("MS UI Gothic", 9, kWeightBold);
    EXPECT_EQ(font.height, -12);
    EXPECT_EQ(font.weight, kWeightBold);
    EXPECT_EQ(font.face, "MS UI Gothic");
}

TEST(DialogUnitsTest, BaseUnitsComeFromTheFixedTableNotFromTheSubstitute) {
    struct Case {
        const char* face;
        int32_t points;
        DialogBaseUnits units;
    };
    const Case cases[] = {
        {"MS UI Gothic", 6, {4, 8}},
        {"ms ui gothic", 6, {4, 8}},  // face names ignore ASCII case
        {"MS UI Gothic", 9, {6, 12}},
        {"ＭＳ Ｐゴシック", 9, {6, 12}},
        {"MS Shell Dlg", 8, {6, 11}},
        {"MS Sans Serif", 8, {6, 13}},
        {"Tahoma", 8, {6, 13}},
        // Not in the table: the MS UI Gothic rule, x = (em + 1) / 2, y = em.
        {"MS UI Gothic", 12, {8, 16}},
        {"Unknown Face", 10, {7, 13}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(BaseUnitsFor(c.face, c.points), c.units) << c.face << ' ' << c.points;
    }
}

TEST(DialogUnitsTest, ItemsAndRectanglesConvertWithRoundingPerValue) {
    const DialogBaseUnits small = BaseUnitsFor("MS UI Gothic", 6);  // 4 x 8: 1 unit = 1 px
    EXPECT_EQ(DialogItemToPixels(small, 7, 9, 50, 14), (Rect{7, 9, 57, 23}));

    const DialogBaseUnits message = BaseUnitsFor("MS UI Gothic", 9);  // 6 x 12: 1.5 px
    // The message box template: 235 x 81 units; the OK button at (180, 58), 50 x 14.
    EXPECT_EQ(DialogXToPixels(message, 235), 353);  // 352.5 rounds up
    EXPECT_EQ(DialogYToPixels(message, 81), 122);   // 121.5 rounds up
    EXPECT_EQ(DialogItemToPixels(message, 180, 58, 50, 14), (Rect{270, 87, 345, 108}));
    // Position and size convert separately: an odd position does not change the width.
    EXPECT_EQ(DialogItemToPixels(message, 1, 1, 3, 3).width(), 5);
    EXPECT_EQ(DialogItemToPixels(message, 2, 2, 3, 3).width(), 5);
    // Edge by edge, a rectangle's width follows its edges' rounding.
    EXPECT_EQ(DialogRectToPixels(message, Rect{1, 1, 4, 4}), (Rect{2, 2, 6, 6}));
    EXPECT_EQ(DialogRectToPixels(message, Rect{2, 2, 5, 5}), (Rect{3, 3, 8, 8}));
}

TEST(FaceSubstitutionTest, EveryFaceTheSystemNamesHasAFixedFamily) {
    struct Case {
        const char* face;
        uint8_t charSet;
        uint8_t pitchAndFamily;
        std::string_view family;
    };
    const Case cases[] = {
        {"MS UI Gothic", kCharSetShiftJis, 0, "IPAPGothic"},
        {"MS UI GOTHIC", kCharSetShiftJis, 0, "IPAPGothic"},
        {"ＭＳ Ｐゴシック", kCharSetShiftJis, 0, "IPAPGothic"},
        {"メイリオ", 238, 0, "IPAPGothic"},
        {"MS Shell Dlg", kCharSetDefault, 0, "IPAPGothic"},
        {"ＭＳ ゴシック", kCharSetShiftJis, 0, "IPAGothic"},
        {"Tahoma", kCharSetDefault, 0, "DejaVu Sans"},
        {"Verdana", kCharSetAnsi, kPitchFixed, "DejaVu Sans"},  // the table wins over the pitch
        {"Arial", kCharSetShiftJis, 0, "DejaVu Sans"},
        {"VIVadi", kCharSetDefault, kFamilySwiss, "DejaVu Sans"},
        {"Courier New", kCharSetAnsi, 0, "DejaVu Sans Mono"},
        // Names the table lacks: by character set and pitch.
        {"No Such Face", kCharSetAnsi, kFamilySwiss | kPitchVariable, "DejaVu Sans"},
        {"No Such Face", kCharSetAnsi, kFamilyModern | kPitchFixed, "DejaVu Sans Mono"},
        {"No Such Face", kCharSetShiftJis, 0, "IPAPGothic"},
        {"No Such Face", kCharSetShiftJis, kPitchFixed, "IPAGothic"},
        {"", kCharSetDefault, 0, "IPAPGothic"},
        // Only ASCII letters fold: a full-width name in another width is another name.
        {"MS Ｐゴシック", kCharSetAnsi, 0, "DejaVu Sans"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(SubstituteFace(c.face, c.charSet, c.pitchAndFamily), c.family)
            << '"' << c.face << '"';
    }
}

TEST(FaceSubstitutionTest, TableNamesOnlyTheFourInstalledFamiliesAndNoFaceTwice) {
    const auto table = FaceSubstitutionTable();
    ASSERT_FALSE(table.empty());
    for (std::size_t i = 0; i < table.size(); ++i) {
        EXPECT_TRUE(table[i].family == kFamilyJapaneseProportional ||
                    table[i].family == kFamilyJapaneseFixed || table[i].family == kFamilyLatin ||
                    table[i].family == kFamilyLatinFixed)
            << table[i].face;
        for (std::size_t j = i + 1; j < table.size(); ++j) {
            EXPECT_FALSE(SameFaceName(table[i].face, table[j].face)) << table[i].face;
        }
    }
}

}  // namespace
}  // namespace platform::ui
