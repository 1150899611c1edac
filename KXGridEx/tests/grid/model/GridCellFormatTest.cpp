// Description records and the composition of displayed values, value colours, highlights, sort
// keys, edit filters and radio-button layout.

#include <gtest/gtest.h>

#include "KXGridEx/grid/GridCellFormat.h"
#include "KXGridEx/grid/GridInfo.h"

namespace {

// The template argument is one more than the number of bytes kept: 13 keeps 12. set() returns
// false when it had to cut the text, but still stores the part that fits.
TEST(GridText, FieldsKeepAtMostTheirCp932BytesAndNeverSplitACharacter) {
    GridText<13> suffix;
    EXPECT_TRUE(suffix.set("円"));
    EXPECT_EQ("円", suffix.view());
    // 12 CP932 bytes hold six two-byte characters; the seventh is left out whole.
    EXPECT_FALSE(suffix.set("あいうえおかき"));
    EXPECT_EQ("あいうえおか", suffix.view());
    // Twelve half-width katakana are 12 CP932 bytes but 36 UTF-8 bytes: all of them fit.
    EXPECT_TRUE(suffix.set("ｱｲｳｴｵｶｷｸｹｺｻｼ"));
    EXPECT_EQ("ｱｲｳｴｵｶｷｸｹｺｻｼ", suffix.view());
    // The constructor cuts in the same way, here from 200 characters to 50.
    GridText<51> title(std::string(200, 'x'));
    EXPECT_EQ(50u, title.view().size());
}

TEST(GridInfoDefaults, BodyTableAndStyleDescriptionsStartWithTheirDefaults) {
    tagGridBodyInfo body;
    ResetGridBodyInfo(body, 2, 5);
    ASSERT_EQ(2u, body.ppCells.size());
    EXPECT_EQ(5u, body.ppCells[1].size());
    EXPECT_EQ(127, body.ppCells[1][4].nTextColor);
    EXPECT_EQ(-1, body.ppCells[0][0].nLeftStyle);
    // At() answers null for a row outside the table; the rows here are 0 and 1.
    EXPECT_EQ(nullptr, body.At(2, 0));
    // A second reset replaces the table instead of growing it, so a smaller size leaves no old
    // rows behind.
    ResetGridBodyInfo(body, 1, 1);
    EXPECT_EQ(1u, body.ppCells.size());

    tagGridTableInfo table;
    ResetGridTableInfo(table, 2, 2);
    EXPECT_EQ(141, table.ppCells[1][0].nTextColor);
    EXPECT_EQ(152, table.ppCells[1][1].nBottomColor);
    EXPECT_TRUE(table.ppCells[0][1].bWrapText);
    // Index 11 is the last of the twelve list colour slots.
    EXPECT_EQ(0, table.ppCells[0][1].nListColors[11]);

    tagGridStyleInfo style;
    // A newly constructed style does not have its defaults yet; SetDefaults() has to be called to
    // switch the block colours on.
    EXPECT_FALSE(style.bBlockColor);
    style.SetDefaults();
    EXPECT_TRUE(style.bBlockColor);
    EXPECT_EQ(119, style.oddBlock.nBottomColor);
    EXPECT_EQ(-1, style.evenBlock.nLeftStyle);
}

// Without trimming, the value is rounded to the decimals: 0.126 with two becomes 0.13. With
// trimming, trailing zeros go but the point stays ("12."), and with no decimals the fraction is
// cut, not rounded: -9876543210.75 keeps its integer part. An empty value gets neither sign nor
// digits, only the suffix.
TEST(FormatDisplayValue, NumberFormattingTable) {
    struct Case {
        const char* value;
        int decimals;
        bool trim, comma, plus;
        const char* suffix;
        const char* shown;
    };
    const Case cases[] = {
        {"1234.5", 2, false, true, false, "", "1,234.50"},
        {"1234.5", 2, true, true, false, "", "1,234.5"},
        {"12.000", 2, true, false, false, "", "12."},
        {"-3", 0, false, false, true, "", "-3"},
        {"3", 0, false, false, true, "", "+3"},
        {"", 2, false, true, true, "円", "円"},
        {"1234567", 0, true, true, false, "", "1,234,567"},
        // The integer part of trimmed decimals is read as 64 bits.
        {"12345678901234", 0, true, true, false, "", "12,345,678,901,234"},
        {"-9876543210.75", 0, true, false, false, "", "-9876543210"},
        {"0.126", 2, false, false, true, "%", "+0.13%"},
        {"abc", 0, false, false, false, "", "abc"},
    };
    for (const Case& c : cases) {
        tagGridBaseCellInfo cell;
        cell.bFormat = true;
        cell.nDecimals = c.decimals;
        cell.bTrimDecimals = c.trim;
        cell.bComma = c.comma;
        cell.bPlusSign = c.plus;
        cell.szSuffix = c.suffix;
        EXPECT_EQ(c.shown, FormatDisplayValue(cell, c.value)) << c.value;
    }
}

// Mode 1 takes the sign of the reference value, mode 2 compares the cell's own value with the
// reference as numbers, so "1.40" equals "1.4", and mode 3 looks the text up in the value list. A
// colour results only if the compare column is the column asked about.
TEST(ValueColorOf, CompareModesTable) {
    struct Case {
        int mode, kind, compareCol, column;
        const char* own;
        const char* ref;
        // With -1 there is no reference cell, and mode 3 looks up the cell's own text instead.
        int refCol;
        ValueColorTarget target;
        int color;
    };
    const Case cases[] = {
        {1, 1, 0, 0, "", "2", 3, ValueColorTarget::Text, 10},   // positive
        {1, 1, 0, 0, "", "-2", 3, ValueColorTarget::Text, 12},  // negative
        {1, 1, 0, 0, "", "0", 3, ValueColorTarget::None, -1},   // zero with nZeroColor -1
        {1, 2, 0, 0, "", "2", 3, ValueColorTarget::Back, 10},   // kind 2: background
        {1, 3, 0, 0, "", "2", 3, ValueColorTarget::None, -1},   // kind 3: no value colour
        {1, 1, 1, 0, "", "2", 3, ValueColorTarget::None, -1},   // another compare column
        {2, 6, 0, 0, "1.5", "1.4", 3, ValueColorTarget::Text, 10},
        {2, 6, 0, 0, "1.3", "1.4", 3, ValueColorTarget::Text, 12},
        {2, 6, 0, 0, "1.40", "1.4", 3, ValueColorTarget::None, -1},
        {3, 1, 0, 0, "約\n定", "", -1, ValueColorTarget::Text, 21},  // line feeds removed
        {3, 1, 0, 0, "x", "買", 3, ValueColorTarget::Text, 20},      // reference cell's text
        {3, 1, 0, 0, "none", "", -1, ValueColorTarget::None, -1},
        {3, 1, 0, 0, "m", "", -1, ValueColorTarget::None, -1},  // 13th entry: no colour slot
    };
    for (const Case& c : cases) {
        tagGridBaseCellInfo cell;
        cell.nCompareMode = c.mode;
        cell.nColorKind = c.kind;
        cell.nCompareCol = c.compareCol;
        cell.nRefCol = c.refCol;
        cell.nUpColor = 10;
        cell.nDownColor = 12;
        // The position in szValueList selects the slot: 約定 is the second entry and gives 21. The
        // list below has thirteen entries for these twelve slots, which is what the "m" case
        // relies on.
        cell.nListColors = {20, 21, 22, 23, 24, 25, 26, 27, 28, 29, 30, 31};
        cell.szValueList = "買|約定|a|b|c|d|e|f|g|h|i|j|m";
        const ValueColor got = ValueColorOf(cell, c.column, c.own, c.ref);
        EXPECT_EQ(c.target, got.target) << c.mode << " " << c.own << " " << c.ref;
        // Without a target there is no colour to compare; the -1 in those rows only fills the
        // column.
        if (c.target != ValueColorTarget::None) {
            EXPECT_EQ(c.color, got.colorIndex) << c.mode << " " << c.own << " " << c.ref;
        }
    }
}

// Kind 3 colours the text, 4 and 6 the background, and 5 both, by whether the number rose or fell;
// the two flags are then ignored. For kind 0, or when the old text is empty, there is no such
// comparison and the flags choose between the default colours 123 and 124. A result of -1 means no
// colour.
TEST(HighlightOf, KindsAndTheEmptyOldText) {
    struct Case {
        int kind;
        const char* oldText;
        const char* newText;
        bool textFlag, backFlag;
        int text, back;
    };
    const Case cases[] = {
        {3, "1.5", "1.6", true, true, 1, -1},
        {3, "1.6", "1.6000", true, true, 3, -1},  // not greater counts as fallen
        {4, "2", "1", true, true, -1, 4},
        {6, "1", "2", false, false, -1, 2},
        {5, "1", "2", false, false, 1, 2},
        {3, "", "1.6", true, false, 123, -1},  // empty old text: the flags decide
        {3, "", "1.6", false, true, -1, 124},
        {0, "1", "2", true, true, 123, 124},
    };
    for (const Case& c : cases) {
        tagGridBaseCellInfo cell;
        cell.nColorKind = c.kind;
        // Four different numbers, so that a result shows which field it came from: 1 and 2 for a
        // rise, 3 and 4 for a fall.
        cell.nUpColor = 1, cell.nDownColor = 3, cell.nUpBackColor = 2, cell.nDownBackColor = 4;
        const HighlightColors h =
            HighlightOf(cell, c.oldText, c.newText, c.textFlag, c.backFlag, 123, 124);
        EXPECT_EQ(c.text, h.textColor) << c.kind << " " << c.oldText << "->" << c.newText;
        EXPECT_EQ(c.back, h.backColor) << c.kind << " " << c.oldText << "->" << c.newText;
    }
}

// Kind 0 takes any of the text tried here, kind 1 digits only, and kind 2 also a decimal point.
TEST(EditFilters, TypedAndPastedTextByInputKind) {
    EXPECT_FALSE(AcceptInputChar(1, 'a'));
    EXPECT_TRUE(AcceptInputChar(1, '7'));
    // Character 8 is backspace; a filter that refused it would leave the user unable to delete.
    EXPECT_TRUE(AcceptInputChar(1, 8));
    EXPECT_FALSE(AcceptInputChar(1, '.'));
    EXPECT_TRUE(AcceptInputChar(2, '.'));
    EXPECT_TRUE(AcceptInputChar(0, 'a'));
    EXPECT_FALSE(AcceptPastedText(1, "12a"));
    // Spaces around a pasted number do not make it unacceptable.
    EXPECT_TRUE(AcceptPastedText(1, " 123 "));
    EXPECT_TRUE(AcceptPastedText(2, "1.5"));
    EXPECT_FALSE(AcceptPastedText(1, "1.5"));
    // In a cell of input kind 1 a lone "-" gets a key of fifteen nines, which places it after
    // smaller numbers. Without a cell description the text is its own key.
    EXPECT_EQ("999999999999999", SortKeyOf(
                                     [] {
                                         // Static because the lambda returns its address, which
                                         // must still be valid when SortKeyOf reads it.
                                         static tagGridBaseCellInfo c;
                                         c.nInputKind = 1;
                                         return &c;
                                     }(),
                                     "-"));
    EXPECT_EQ("-", SortKeyOf(nullptr, "-"));
}

// Each band is the text height of 12 plus 4 pixels, and the bands are centred vertically as a
// group. The three here cover 6 to 22, 22 to 38 and 38 to 54.
TEST(RadioButtons, LayoutAndHitTestFollowTheBandsAndTexts) {
    const platform::ui::Rect cell{0, 0, 100, 60};
    const auto boxes = LayoutRadioButtons(cell, "A\nB\n\nC", 12);
    ASSERT_EQ(3u, boxes.size());  // the empty text is skipped
    // Offset (60 - 48) / 2 = 6; bands of 16 pixels.
    EXPECT_EQ(platform::ui::Rect({0, 6, 100, 22}), boxes[0].band);
    // The circle is 12 pixels wide, 3 from the left edge and 2 below the top of its band; the text
    // starts 3 pixels after it, at 18.
    EXPECT_EQ(platform::ui::Rect({3, 8, 15, 20}), boxes[0].circle);
    EXPECT_EQ(18, boxes[2].text.left);
    // The caller supplies the text widths, as the layout does not measure them. A width of 8 ends
    // the text of C at 26, so x = 20 hits and x = 60 misses.
    const std::vector<int> widths{8, 8, 8};
    EXPECT_EQ(2, HitTestRadioButtons(boxes, {20, 45}, widths));  // on the text of C
    // y = 30 lies in the second band and x = 5 on its circle, which counts as a hit just as the
    // text does.
    EXPECT_EQ(1, HitTestRadioButtons(boxes, {5, 30}, widths));
    EXPECT_EQ(-1, HitTestRadioButtons(boxes, {60, 45}, widths));  // right of the text
    // A wholly empty list still gives one button, unlike an empty entry between others, and it can
    // be hit without any text widths.
    const auto single = LayoutRadioButtons(cell, "", 12);
    ASSERT_EQ(1u, single.size());
    EXPECT_EQ(0, HitTestRadioButtons(single, {45, 30}, {}));
}

}  // namespace
