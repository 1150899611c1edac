// The list control's cells without a window: the colour rule, grid lines, check marks, drop
// buttons, line-thickness pictures, caption states, choice cells, bounds; its drop list's rows,
// the header's items, all on the recording context; the skinned button's states, faces, titles
// and stretched parts.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "ChartEngineEx/controls/SkinButtonModel.h"
#include "ChartEngineEx/controls/XComboListModel.h"
#include "ChartEngineEx/controls/XListCtrlModel.h"
#include "platform/ui/RecordingContext.h"

using namespace platform::ui;
using namespace chart_list;

namespace {

// Paints cells, drop lists, headers and button parts into a recording context and checks the calls
// made, next to the state rules behind them. The list tests fill a model of three columns, change
// it through its setters, and then either ask the model or draw one cell into a fixed rectangle. A
// measurer with characters 6 wide and 12 high makes the positions exact. The helpers for the drop
// list, the header and the skinned button are tested the same way, each from plain data.
const FixedPitchMeasurer kMeasure(6, 12);
// Right and bottom are exclusive: the cell's last pixel column is 99 and its last row 39, which is
// where the grid lines are expected.
constexpr Rect kCell{0, 20, 100, 40};
// The empty third text is there on purpose: it holds position 2 in the list but is not counted in
// a choice's index.
const std::vector<std::string> kTexts{"赤", "青", "", "緑"};

XListModel ThreeColumns() {
    XListModel model;
    model.InsertColumn(0, "名前", 100);
    model.InsertColumn(1, "表示", 100);
    model.InsertColumn(2, "値", 100);
    return model;
}

std::vector<FillRectCall> FillsOf(const RecordingContext& dc) {
    return dc.callsOf<FillRectCall>();
}

}  // namespace

// The box in column 0 decides for the whole row. With no box there, or a checked one, text and
// background take the highlight colours; with an unchecked one each cell shows its own.
TEST(XListColourRule, CellsTakeTheHighlightUnlessColumnZeroHoldsAnUncheckedBox) {
    struct Case {
        const char* what;
        int32_t column0Box;  // -1 none, 0 unchecked, 1 checked
        ColorRef text, background;
    };
    const ColorRef own = Rgb(10, 20, 30);
    const ColorRef ownBack = Rgb(200, 210, 220);
    const Case cases[] = {{"no boxes", -1, kHighlightText, kHighlight},
                          {"checked row", 1, kHighlightText, kHighlight},
                          {"unchecked row", 0, own, ownBack}};
    for (const Case& c : cases) {
        XListModel model = ThreeColumns();
        model.InsertItem(0, "a", own, ownBack);
        model.SetItemText(0, 2, std::string_view("x"), own, ownBack);
        // Set in column 0 for each case, also when the cell in column 2 is drawn; -1 means no box.
        model.SetCheckbox(0, 0, c.column0Box);
        for (int32_t column : {0, 2}) {
            RecordingContext dc({0, 0, 300, 100}, kMeasure);
            DrawCell(dc, model, 0, column, kCell, {});
            // front() needs at least one fill, and the first fill is the background under
            // everything else.
            ASSERT_FALSE(FillsOf(dc).empty()) << c.what;
            EXPECT_EQ(c.background, FillsOf(dc).front().color) << c.what << " column " << column;
            const auto texts = dc.callsOf<TextCall>();
            ASSERT_EQ(1u, texts.size()) << c.what;
            EXPECT_EQ(c.text, texts[0].textColor) << c.what;
        }
    }
}

TEST(XListColourRule, UncheckingTheColumnZeroBoxReturnsTheRowToItsOwnColours) {
    XListModel model = ThreeColumns();
    model.InsertItem(0, "a", Rgb(1, 2, 3), Rgb(4, 5, 6));
    model.SetCheckbox(0, 0, 1);
    EXPECT_EQ(kHighlight, model.DrawColours(0, 0).background);
    // Checked to unchecked: the highlight goes and the colours given at insertion show again.
    ASSERT_TRUE(model.ToggleCheckbox(0, 0));
    EXPECT_EQ(Rgb(4, 5, 6), model.DrawColours(0, 0).background);
    EXPECT_EQ(Rgb(1, 2, 3), model.DrawColours(0, 0).text);
    // A disabled row has grey text in place of its own colour, here on a row whose box is
    // unchecked.
    model.SetEnabled(0, false);
    EXPECT_EQ(model.colours().grayText, model.DrawColours(0, 0).text);
}

TEST(XListPainting, GridLinesCheckMarkAndTheEmptyListText) {
    XListModel model = ThreeColumns();
    model.InsertItem(0, "a");
    model.SetCheckbox(0, 1, 1);
    RecordingContext dc({0, 0, 300, 100}, kMeasure);
    DrawCell(dc, model, 0, 1, kCell, {});
    const auto lines = dc.callsOf<LineCall>();
    // Grid lines are told from the box and the check mark by their colour.
    const auto grid = std::count_if(lines.begin(), lines.end(),
                                    [](const LineCall& l) { return l.pen.color == kGridLine; });
    EXPECT_EQ(2, grid);
    EXPECT_TRUE(
        std::find_if(lines.begin(), lines.end(), [](const LineCall& l) {
            // A line's end point is not drawn, as in GDI, so this one covers rows 20 to 38; the
            // corner pixel at row 39 belongs to the bottom line.
            return l.pen.color == kGridLine && l.from == Point{99, 20} && l.to == Point{99, 39};
        }) != lines.end());
    EXPECT_TRUE(
        std::find_if(lines.begin(), lines.end(), [](const LineCall& l) {
            return l.pen.color == kGridLine && l.from == Point{0, 39} && l.to == Point{100, 39};
        }) != lines.end());
    // The check mark: twelve 3-pixel strokes in black, the first at the box's left + 14.
    std::vector<LineCall> strokes;
    for (const LineCall& l : lines)
        if (l.pen.color == 0 && l.to.y - l.from.y == 3)
            strokes.push_back(l);
    ASSERT_EQ(12u, strokes.size());
    // (100 - 18) / 2 = 41. The long arm runs from (55, 21) one pixel left and down per stroke to
    // (48, 28), and the short arm goes on from (47, 27).
    const int32_t boxLeft = (100 - 18) / 2;  // no text: centred
    EXPECT_EQ((Point{boxLeft + 14, 21}), strokes[0].from);
    EXPECT_EQ((Point{boxLeft + 7, 28}), strokes[7].from);
    EXPECT_EQ((Point{boxLeft + 6, 27}), strokes[8].from);
    EXPECT_EQ(1u, dc.callsOf<EdgeCall>().size());

    XListModel empty = ThreeColumns();
    RecordingContext emptyDc({0, 0, 300, 200}, kMeasure);
    DrawEmptyList(emptyDc, {0, 0, 300, 200}, 20, empty.colours());
    const auto texts = emptyDc.callsOf<TextCall>();
    ASSERT_EQ(1u, texts.size());
    EXPECT_EQ(std::string(kEmptyListText), texts[0].text);
    // The second argument is the caption's height: the text starts 10 pixels below it, at 20 + 10.
    EXPECT_EQ(30, texts[0].rect.top);
}

TEST(XListPainting, DropButtonsUpAndPressed) {
    const XListColours colours = XListColours::System();
    const Rect changed = ChoiceRect(kCell);
    {
        RecordingContext dc({0, 0, 300, 100}, kMeasure);
        const Rect button = DrawDropButton(dc, changed, false, colours);
        // Inflating by 0 changes nothing, so the expected right edge is 101 - 1 = 100, the right
        // side of the cell.
        EXPECT_EQ((Rect{77, 20, 101, 42}).inflatedBy(0, 0).right - 1, button.right);
        ASSERT_EQ(1u, dc.callsOf<EdgeCall>().size());
        EXPECT_EQ(Edge::Etched, dc.callsOf<EdgeCall>()[0].edge);
        const auto lines = dc.callsOf<LineCall>();
        ASSERT_EQ(3u, lines.size());
        // The arrow is three horizontal lines, one below the other, that narrow from 5 pixels to
        // 1.
        EXPECT_EQ((Point{button.left + 2 + 5, button.top + 2 + 6}), lines[0].from);
        EXPECT_EQ(5, lines[0].to.x - lines[0].from.x);
        EXPECT_EQ(1, lines[2].to.x - lines[2].from.x);
    }
    {
        RecordingContext dc({0, 0, 300, 100}, kMeasure);
        const Rect button = DrawDropButton(dc, changed, true, colours);
        // A pressed button trades its etched edge for a single frame in the shadow colour.
        EXPECT_TRUE(dc.callsOf<EdgeCall>().empty());
        ASSERT_EQ(1u, dc.callsOf<FrameRectCall>().size());
        EXPECT_EQ(colours.shadow, dc.callsOf<FrameRectCall>()[0].color);
        // One pixel right and down of the raised arrow: left + 8 against left + 7, top + 9 against
        // top + 8.
        EXPECT_EQ((Point{button.left + 1 + 7, button.top + 1 + 8}), dc.callsOf<LineCall>()[0].from);
    }
}

TEST(XListPainting, LineThicknessCellsDrawTheirLinesAndRowFourDotted) {
    struct Case {
        int32_t k;
        std::size_t lines;
        PenStyle style;
    };
    // Kind k is drawn as k + 1 lines, except kind 4, which is one dotted line. With six kinds 9
    // and -3 are out of range and draw the single solid line of kind 0.
    const Case cases[] = {{0, 1, PenStyle::Solid}, {3, 4, PenStyle::Solid},
                          {4, 1, PenStyle::Dot},   {5, 6, PenStyle::Solid},
                          {9, 1, PenStyle::Solid}, {-3, 1, PenStyle::Solid}};
    for (const Case& c : cases) {
        XListModel model = ThreeColumns();
        model.InsertItem(0, "a");
        const std::vector<std::string> none;
        ASSERT_TRUE(model.SetComboBox(0, 2, ComboType::LineThickness, &none, 6, 0, 0));
        // The kind is set after the cell has become a line-thickness choice, as the choice starts
        // with its own initial kind.
        model.SetItemLine(0, 2, c.k);
        RecordingContext dc({0, 0, 300, 100}, kMeasure);
        DrawCell(dc, model, 0, 2, kCell, {});
        std::vector<LineCall> drawn;
        // Keeps horizontal lines longer than 10 pixels; a drop arrow, whose first line is 5 pixels
        // long, is not counted as a sample.
        for (const LineCall& l : dc.callsOf<LineCall>())
            if (l.from.y == l.to.y && l.to.x - l.from.x > 10)
                drawn.push_back(l);
        ASSERT_EQ(c.lines, drawn.size()) << c.k;
        EXPECT_EQ(c.style, drawn[0].pen.style) << c.k;
    }
}

TEST(XListCaptions, StateTwoClearsTheColumnsBoxesAndTheCaptionFollowsItsBoxes) {
    XListModel model = ThreeColumns();
    for (int32_t i = 0; i < 3; ++i)
        model.InsertItem(i, "r");
    // The state is read back as a number below: 1 for an unchecked caption, 2 for a checked one.
    model.SetHeaderCheckedState(1, CaptionState::Unchecked);
    model.SetCheckbox(0, 1, 1);
    model.SetCheckbox(1, 1, 1);
    // Item 2 has no box in the column, so not every item's cell is checked.
    EXPECT_EQ(1, model.GetHeaderCheckedState(1));
    model.SetCheckbox(2, 1, 1);
    // The third box completes the column, and the caption turns to checked without being set;
    // clearing one box turns it back.
    EXPECT_EQ(2, model.GetHeaderCheckedState(1));
    model.SetCheckbox(1, 1, 0);
    EXPECT_EQ(1, model.GetHeaderCheckedState(1));
    model.SetCheckbox(1, 1, 1);
    // Takes the box away from item 2, so that the switches below have a cell they must leave
    // alone.
    model.SetCheckbox(2, 1, -1);
    // Sets the starting state outright, so the switch does not depend on how the caption followed
    // the removal of the box.
    model.SetHeaderCheckedState(1, CaptionState::Checked);
    // Switching a checked caption unchecks the boxes of its column; switching again checks them.
    // The cell without a box stays at -1 both times and does not gain one.
    ASSERT_TRUE(model.SwitchCaption(1));
    EXPECT_EQ(1, model.GetHeaderCheckedState(1));
    EXPECT_EQ(0, model.GetCheckbox(0, 1));
    EXPECT_EQ(0, model.GetCheckbox(1, 1));
    EXPECT_EQ(-1, model.GetCheckbox(2, 1));
    ASSERT_TRUE(model.SwitchCaption(1));
    // Two of three: the item without a box is not among the checked ones.
    EXPECT_EQ(2, model.CountCheckedItems(1));
    EXPECT_EQ(-1, model.GetCheckbox(2, 1));
    model.SetHeaderCheckedState(2, CaptionState::DropArrow);
    // A drop arrow has no checked state to switch, so the call is refused.
    EXPECT_FALSE(model.SwitchCaption(2));
}

TEST(XListChoices, ATextChoiceWithoutTextShowsItsInitialEntryAndIndexesSkipEmptyTexts) {
    XListModel model = ThreeColumns();
    model.InsertItem(0, "a");
    // The initial index counts positions in the full list, the empty text included: 3 is "緑".
    ASSERT_TRUE(model.SetComboBox(0, 1, ComboType::Text, &kTexts, 5, 3, 0));
    EXPECT_EQ("緑", model.GetComboText(0, 1));
    // The index read back counts "赤", "青", "緑" as 0, 1, 2, so it is not the 3 that was passed in.
    EXPECT_EQ(2, model.GetComboBox(0, 1, ComboType::Text));  // the empty text is not counted
    // Clearing the text does not clear the choice: what is shown falls back to the initial entry,
    // while the stored text stays empty.
    model.SetItemText(0, 1, "");
    EXPECT_EQ("緑", model.ShownText(0, 1));
    EXPECT_EQ("", model.GetItemText(0, 1));
    RecordingContext dc({0, 0, 300, 100}, kMeasure);
    DrawCell(dc, model, 0, 1, kCell, {});
    ASSERT_EQ(1u, dc.callsOf<TextCall>().size());
    EXPECT_EQ("緑", dc.callsOf<TextCall>()[0].text);
    // The row has no box in column 0, which elsewhere means highlighted text, yet a choice cell
    // keeps the window's text colour.
    EXPECT_EQ(model.colours().windowText, dc.callsOf<TextCall>()[0].textColor);
    // An initial index outside the texts is taken as 0; no texts at all is refused.
    ASSERT_TRUE(model.SetComboBox(0, 2, ComboType::Text, &kTexts, 5, 99, 0));
    EXPECT_EQ("赤", model.GetItemText(0, 2));
    EXPECT_FALSE(model.SetComboBox(0, 2, ComboType::Text, nullptr, 5, 0, 0));
    // The cell holds a text choice; asked for as a colour choice, it gives -1.
    EXPECT_EQ(-1, model.GetComboBox(0, 2, ComboType::Colour));
}

// Texts and ranges of the list are bounded: a huge row count or text cannot grow a drop list's
// height or a buffer past its room.
TEST(XListBounds, TextsToolTipsRowsAndIndexesAreBounded) {
    XListModel model = ThreeColumns();
    model.InsertItem(0, "a");
    const std::string huge(5000, 'x');
    model.SetItemText(0, 1, huge);
    // A text that is too long is cut to the limit, not refused.
    EXPECT_EQ(kMaxTextBytes, model.GetItemText(0, 1).size());
    model.SetItemToolTipText(0, 1, std::string(100, 'y'));
    // Tool tips are limited by characters, not bytes: 80 for the plain letters, and 80 * 3 = 240
    // bytes for the kana below.
    EXPECT_EQ(80u, model.GetItemToolTipText(0, 1).size());
    std::string wide;
    for (int32_t i = 0; i < 90; ++i)
        wide += "あ";
    model.SetItemToolTipText(0, 2, wide);
    EXPECT_EQ(80u * 3u, model.GetItemToolTipText(0, 2).size());  // 80 characters, none split
    ASSERT_TRUE(model.SetComboBox(0, 2, ComboType::Text, &kTexts, 2000000000, 0, 0));
    // The row count is held between 1 and kMaxComboRows, so neither 2000000000 nor -5 reaches the
    // height of a drop list.
    EXPECT_EQ(kMaxComboRows, model.Cell(0, 2)->nComboRows);
    ASSERT_TRUE(model.SetComboBox(0, 2, ComboType::Text, &kTexts, -5, 0, 0));
    EXPECT_EQ(1, model.Cell(0, 2)->nComboRows);
    // Out of range: nothing happens.
    EXPECT_FALSE(model.SetCheckbox(1, 0, 1));
    // Columns run from 0 to 2 and the single item is 0, so item 1, column 3 and the negative index
    // are all outside.
    EXPECT_FALSE(model.SetCheckbox(0, 3, 1));
    EXPECT_EQ(-1, model.GetCheckbox(-1, 0));
    EXPECT_EQ("", model.GetItemText(0, 7));
    EXPECT_EQ(-1, model.GetHeaderCheckedState(9));
    EXPECT_EQ(-1, model.InsertItem(-1, "x"));
    // An item without records ignores every setter.
    const int32_t bare = model.InsertItemWithoutRecords(1, "bare");
    EXPECT_FALSE(model.HasRecords(bare));
    EXPECT_FALSE(model.SetCheckbox(bare, 0, 1));
    EXPECT_EQ(kHighlight, model.DrawColours(bare, 0).background);
}

TEST(XComboList, SelectionSearchHeightAndFocusCount) {
    XComboListModel list;
    for (const char* t : {"a", "b", "a", "c"})
        list.AddString(t);
    // An index outside the four rows, -1 or 4, gives 0, the first row.
    EXPECT_EQ(0, list.SetCurSel(-1));
    EXPECT_EQ(0, list.SetCurSel(4));
    EXPECT_EQ(3, list.SetCurSel(3));
    // A negative start searches from the top. From 1 the search finds the second "a" at 2, and a
    // start past the end finds nothing instead of wrapping round. Case counts: "A" is not "a".
    EXPECT_EQ(0, list.FindStringExact(-7, "a"));
    EXPECT_EQ(2, list.FindStringExact(1, "a"));
    EXPECT_EQ(-1, list.FindStringExact(9, "a"));
    EXPECT_EQ(-1, list.FindStringExact(0, "A"));
    // A fitted height holds whole rows: 4 * 14 + 4 = 60 and 5 * 14 + 4 = 74. 65 goes down and 70
    // goes up, each to the nearer one.
    EXPECT_EQ(60, XComboListModel::FittedHeight(65));
    EXPECT_EQ(74, XComboListModel::FittedHeight(70));
    std::string text = "keep";
    // On a bad index the caller's string is left as it was.
    EXPECT_FALSE(list.GetText(9, text));
    EXPECT_EQ("keep", text);
    // The first two losses of focus are let pass; from the third on the answer is true.
    EXPECT_FALSE(list.LoseFocus());
    EXPECT_FALSE(list.LoseFocus());
    EXPECT_TRUE(list.LoseFocus());
    EXPECT_TRUE(list.LoseFocus());
    // Hit test over four rows of a 60-pixel client: rows of 14 and a gap pixel.
    const Rect client{0, 0, 80, 60};
    EXPECT_EQ(0, list.HitTest(client, {5, 1}));
    EXPECT_EQ(1, list.HitTest(client, {5, 16}));
    // The first row starts at y = 1, so the pixel above it belongs to no row.
    EXPECT_EQ(-1, list.HitTest(client, {5, 0}));
}

TEST(XComboList, LineRowsAndRowFourDottedWhateverTheHighlight) {
    // Run once with the highlight on a solid row and once on the dotted row itself, which must
    // look the same in both.
    for (int32_t highlighted : {0, 4}) {
        XComboListModel list;
        // In this mode the rows come from the line count, so no strings are added.
        list.SetListMode(ComboListMode::Lines);
        list.SetLineCount(6);
        list.SetCurSel(highlighted);
        RecordingContext dc({0, 0, 100, 200}, kMeasure);
        list.Paint(dc, {0, 0, 100, 188}, XListColours::System());
        std::vector<std::vector<LineCall>> rows(6);
        const Rect client{0, 0, 100, 188};
        // Sorts the recorded lines by the row their starting point is in, so each row's sample can
        // be counted by itself.
        for (const LineCall& l : dc.callsOf<LineCall>())
            for (int32_t row = 0; row < 6; ++row)
                if (list.RowRect(client, row).contains(l.from))
                    rows[static_cast<std::size_t>(row)].push_back(l);
        EXPECT_EQ(1u, rows[0].size());
        EXPECT_EQ(4u, rows[3].size());
        ASSERT_EQ(1u, rows[4].size());
        EXPECT_EQ(PenStyle::Dot, rows[4][0].pen.style);
        // Black even while row 4 is the highlighted one.
        EXPECT_EQ(ColorRef{0}, rows[4][0].pen.color);
        EXPECT_EQ(6u, rows[5].size());
    }
}

TEST(XHeader, ImagesEllipsisAndTheDropArrowTakingSixPixels) {
    const XListColours colours = XListColours::System();
    // Index 1 is the unchecked box and index 2 the checked one; the first picture is not expected
    // for any of the four states.
    HeaderImages images;
    images.size = {16, 16};
    // Stand-ins for the three pictures: the painter only hands them on, so their identity is
    // all the recording needs (they are never read).
    const Bitmap* fake[3] = {reinterpret_cast<const Bitmap*>(0x10),
                             reinterpret_cast<const Bitmap*>(0x20),
                             reinterpret_cast<const Bitmap*>(0x30)};
    std::copy(fake, fake + 3, images.images);
    struct Case {
        CaptionState state;
        const Bitmap* image;
        int32_t textLeft, textRight;
    };
    // A box picture moves the text's left side by its width of 16; the drop arrow takes 6 from the
    // right, 80 - 6 = 74.
    const Case cases[] = {{CaptionState::Nothing, nullptr, 0, 80},
                          {CaptionState::Unchecked, fake[1], 16, 80},
                          {CaptionState::Checked, fake[2], 16, 80},
                          {CaptionState::DropArrow, nullptr, 0, 74}};
    for (const Case& c : cases) {
        RecordingContext dc({0, 0, 200, 20}, kMeasure);
        XListColumn column{"とても長い見出しの文字列です", 80, ColumnAlign::Left, c.state};
        DrawHeaderItem(dc, {0, 0, 80, 20}, column, images);
        const auto bitmaps = dc.callsOf<BitmapCall>();
        EXPECT_EQ(c.image != nullptr ? 1u : 0u, bitmaps.size());
        if (c.image != nullptr) {
            EXPECT_EQ(c.image, bitmaps[0].bitmap);
        }
        const auto texts = dc.callsOf<TextCall>();
        ASSERT_EQ(1u, texts.size());
        EXPECT_EQ(c.textLeft, texts[0].rect.left);
        EXPECT_EQ(c.textRight, texts[0].rect.right);
        // The caption is far wider than its 80-pixel column, so it has to end in an ellipsis.
        EXPECT_TRUE(HasFlag(texts[0].format, TextFormat::EndEllipsis));
        EXPECT_EQ(kHeaderCaption, texts[0].textColor);
        // The three lines are the drop arrow; the other states draw no line inside the item.
        EXPECT_EQ(c.state == CaptionState::DropArrow ? 3u : 0u, dc.callsOf<LineCall>().size());
    }
    // Without an image list boxes are not drawn; items without text draw only the frame.
    RecordingContext dc({0, 0, 200, 20}, kMeasure);
    // The first column is marked as checked, yet without pictures no bitmap is drawn for it.
    DrawHeader(dc, {0, 0, 200, 20}, {0, 0, 200, 20},
               {XListColumn{"", 50, ColumnAlign::Left, CaptionState::Checked},
                XListColumn{"", 50, ColumnAlign::Left, CaptionState::Nothing}},
               HeaderImages{}, 0, colours);
    EXPECT_TRUE(dc.callsOf<BitmapCall>().empty());
    EXPECT_TRUE(dc.callsOf<TextCall>().empty());
    EXPECT_EQ(2u + 4u, dc.callsOf<LineCall>().size());  // one divider pair and the frame
}

TEST(SkinButtonModel, MouseStatesFacesTitlesAndNineParts) {
    struct Move {
        SkinState from;
        bool inside, held;
        SkinState to;
    };
    // While the button is held, moving out and back in switches between Pressed and
    // PressedOutside. A move never ends Hover or Released here: Hover stays even with the mouse
    // outside, and Released stays with it inside.
    const Move moves[] = {{SkinState::Normal, true, false, SkinState::Hover},
                          {SkinState::Normal, false, false, SkinState::Normal},
                          {SkinState::Pressed, false, true, SkinState::PressedOutside},
                          {SkinState::PressedOutside, true, true, SkinState::Pressed},
                          {SkinState::PressedOutside, false, true, SkinState::PressedOutside},
                          {SkinState::Hover, false, false, SkinState::Hover},
                          {SkinState::Released, true, false, SkinState::Released}};
    for (const Move& m : moves)
        EXPECT_EQ(m.to, AfterMouseMove(m.from, m.inside, m.held))
            << static_cast<int>(m.from) << m.inside << m.held;

    // The four leading values make all four faces available; the three after them are off, among
    // them the disabled flag set below.
    FaceInputs all{true, true, true, true, false, false, false};
    EXPECT_EQ(SkinFace::Pressed, ChooseFace(SkinState::Pressed, all));
    EXPECT_EQ(SkinFace::Hover, ChooseFace(SkinState::Hover, all));
    // Dragged off while held, the button looks as if it were not pressed.
    EXPECT_EQ(SkinFace::Normal, ChooseFace(SkinState::PressedOutside, all));
    FaceInputs disabled = all;
    // The disabled flag chooses the face as long as there is a picture for it; without one the
    // normal face is used.
    disabled.disabled = true;
    EXPECT_EQ(SkinFace::Disabled, ChooseFace(SkinState::Normal, disabled));
    disabled.hasDisabled = false;
    EXPECT_EQ(SkinFace::Normal, ChooseFace(SkinState::Normal, disabled));
    // With no picture at all there is no face to fall back on, not even the normal one.
    EXPECT_EQ(SkinFace::None, ChooseFace(SkinState::Pressed, FaceInputs{}));

    EXPECT_TRUE(SplitTitle("買い`注文").twoLines);
    EXPECT_EQ("買い", SplitTitle("買い`注文").first);
    EXPECT_EQ("注文", SplitTitle("買い`注文").second);
    // A back-quote at position 0 does not split the title and stays in the text.
    EXPECT_FALSE(SplitTitle("`注文").twoLines);
    EXPECT_EQ("`注文", SplitTitle("`注文").first);
    EXPECT_FALSE(SplitTitle("注文").twoLines);
    // The one at position 0 is skipped and the one at position 1 splits, leaving "a" for the
    // second line.
    EXPECT_EQ("a", SplitTitle("``a").second);  // the first back-quote after position 0

    // Margins wider than a small picture are cut to half of it; parts tile the client.
    const auto parts = NineParts({8, 8}, {40, 20}, Margins{});
    EXPECT_EQ((Rect{0, 0, 4, 4}), parts[0].source);
    EXPECT_EQ((Rect{4, 4, 36, 16}), parts[4].dest);
    EXPECT_EQ((Rect{36, 16, 40, 20}), parts[8].dest);
    // The key is the path in lower case, so spellings that differ just in case share one entry.
    EXPECT_EQ("c:/skin/a.bmp", CacheKey("C:/Skin/A.BMP"));
}
