/*
 * Drives the masked edit's model directly with characters, selections and whole texts, so no
 * widget or key event is involved. EnableMask pairs a mask with a template of the same length: a
 * space in the mask fixes the template's character there as a literal, and the runs between
 * literals form the groups that typing, deleting and navigation work in. Editing calls take the
 * current selection and return an outcome with an accepted flag and the selection to show next,
 * while the text itself stays in the model. Each test's steps therefore build on the value left by
 * the steps before.
 */
#include "KXCommonLib/controls/MaskedEditModel.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using Sel = MaskedEditModel::Selection;
using Move = MaskedEditModel::Move;

// A time field "hh:mm" with two digit groups, and a signed field with mixed mask characters.
MaskedEditModel TimeField() {
    MaskedEditModel m;
    // Positions 0..2 and 3..5 are the two groups and the ':' at 2 is a literal. '_' is the fill
    // shown where nothing has been entered.
    m.EnableMask("DD DD", "__:__", U'_', std::nullopt);
    return m;
}

TEST(MaskedEditModel, MaskCharacterClasses) {
    struct Case {
        char32_t mask;
        std::u32string accepted;
        std::u32string refused;
    };
    // A lower-case class takes what its upper-case partner takes and a space as well. '*' takes
    // printable characters but no tab, and a letter that is no class, such as 'x', refuses
    // everything.
    const std::vector<Case> cases = {
        {U'D', U"09", U" aZ+."}, {U'd', U"5 ", U"a+"},    {U'+', U"+- ", U"0a"},
        {U'C', U"aZ", U"0 "},    {U'c', U"a ", U"0"},     {U'A', U"a0", U" -"},
        {U'a', U"a0 ", U"-"},    {U'*', U"a0 -.", U"\t"}, {U'x', U"", U"a0 "},
    };
    for (const Case& c : cases) {
        for (char32_t ch : c.accepted)
            EXPECT_TRUE(MaskedEditModel::IsMaskedChar(ch, c.mask)) << int(c.mask) << " " << int(ch);
        for (char32_t ch : c.refused)
            EXPECT_FALSE(MaskedEditModel::IsMaskedChar(ch, c.mask))
                << int(c.mask) << " " << int(ch);
    }
}

// One key press: the selection it starts from, then the outcome, value and selection expected
// after it. ch matters only for Type.
struct KeyStep {
    enum Kind { Type, Back, Del } kind;
    char32_t ch;
    Sel before;
    bool accepted;
    std::string value;
    Sel after;
};

// The selection is passed in by each step and not carried over from the last outcome, so a step
// can place the caret anywhere. The value does carry over, which makes the order of steps part of
// the test.
void RunKeys(MaskedEditModel& m, const std::vector<KeyStep>& steps) {
    for (std::size_t i = 0; i < steps.size(); ++i) {
        const KeyStep& s = steps[i];
        MaskedEditModel::Outcome o;
        switch (s.kind) {
            case KeyStep::Type:
                o = m.TypeChar(s.ch, s.before);
                break;
            case KeyStep::Back:
                o = m.Backspace(s.before);
                break;
            case KeyStep::Del:
                o = m.Delete(s.before);
                break;
        }
        EXPECT_EQ(s.accepted, o.accepted) << "step " << i;
        EXPECT_EQ(s.value, m.GetValue()) << "step " << i;
        EXPECT_EQ(s.after, o.selection)
            << "step " << i << " got " << o.selection.start << "," << o.selection.end;
    }
}

TEST(MaskedEditModel, TypingKeepsLiteralsAndJumpsBetweenGroups) {
    MaskedEditModel m = TimeField();
    // Typing '9' at 2 finds the caret at the end of the first group, so the digit goes to 3,
    // replacing '3', and the caret moves on to 4. A refused key leaves both the value and the
    // selection as they were.
    RunKeys(m, {
                   {KeyStep::Type, U'1', {0, 0}, true, "1_:__", {1, 1}},
                   {KeyStep::Type, U'2', {1, 1}, true, "12:__", {3, 3}},   // jumps the ':'
                   {KeyStep::Type, U'x', {3, 3}, false, "12:__", {3, 3}},  // letter on D
                   {KeyStep::Type, U'3', {3, 3}, true, "12:3_", {4, 4}},
                   {KeyStep::Type, U'4', {4, 4}, true, "12:34", {5, 5}},
                   {KeyStep::Type, U'5', {5, 5}, false, "12:34", {5, 5}},  // no next group
                   {KeyStep::Type, U'9', {2, 2}, true, "12:94", {4, 4}},   // end of group 1
                   {KeyStep::Type, U'0', {1, 4}, false, "12:94", {1, 4}},  // spans two groups
               });
}

TEST(MaskedEditModel, TypingOverASelectionRebuildsTheRun) {
    MaskedEditModel m;
    m.EnableMask("DDDCC", "_____", U' ', std::nullopt);
    ASSERT_TRUE(m.SetText("12345") == false);  // letters positions refuse digits
    ASSERT_TRUE(m.SetText("123AB"));
    // Although no literal separates them, the digits at 0..3 and the letters at 3..5 are separate
    // runs. Typing '9' over "12" gives '9', then the remaining '3', then one fill space, and the
    // letters don't move.
    RunKeys(m, {
                   // selection 0..2 in the digit run 0..3: typed, then the run's rest, then fill
                   {KeyStep::Type, U'9', {0, 2}, true, "93 AB", {1, 1}},
                   // a selection longer than its run is refused and the run selected
                   {KeyStep::Type, U'7', {1, 4}, false, "93 AB", {1, 3}},
               });
}

TEST(MaskedEditModel, BackspaceAndDeleteStayInsideTheGroup) {
    MaskedEditModel m;
    m.EnableMask("DDD DDD", "___-___", U'_', std::nullopt);
    ASSERT_TRUE(m.SetText("123-456"));
    // Removing a character pulls the rest of its group left and puts fill at the group's end:
    // "123" without its '2' is "13_", and "-456" stays in place. Backspace at a group's start
    // removes nothing but still counts as accepted, because the caret moves.
    RunKeys(m, {
                   {KeyStep::Back, 0, {2, 2}, true, "13_-456", {1, 1}},
                   {KeyStep::Del, 0, {4, 4}, true, "13_-56_", {4, 4}},
                   {KeyStep::Back, 0, {4, 4}, true, "13_-56_", {3, 3}},  // to previous group end
                   {KeyStep::Back, 0, {0, 0}, false, "13_-56_", {0, 0}},
                   {KeyStep::Del, 0, {3, 3}, false, "13_-56_", {3, 3}},  // at the group's end
                   {KeyStep::Del, 0, {4, 6}, true, "13_-___", {4, 4}},
               });
    // A character that would move onto a position whose mask refuses it: no change.
    MaskedEditModel mixed;
    mixed.EnableMask("DC", "__", U'_', std::nullopt);
    ASSERT_TRUE(mixed.SetText("1A"));
    // Removing '1' would pull 'A' onto the digit position, so the whole edit is refused.
    RunKeys(mixed, {{KeyStep::Back, 0, {1, 1}, false, "1A", {1, 1}}});
}

TEST(MaskedEditModel, NavigationSkipsLiterals) {
    MaskedEditModel m;
    // The two brackets and the '-' are literals, leaving the groups 2..4 and 5..7. Home therefore
    // stops at 2, and Left from 5 goes to 4, across the '-'.
    m.EnableMask("  DD DD", "((__-__", U'_', std::nullopt);
    struct Case {
        Move move;
        Sel from;
        bool ok;
        Sel to;
    };
    const std::vector<Case> cases = {
        {Move::Home, {6, 6}, true, {2, 2}},         {Move::End, {2, 2}, true, {7, 7}},
        {Move::Left, {5, 5}, true, {4, 4}},         {Move::Left, {2, 2}, false, {2, 2}},
        {Move::Right, {4, 4}, true, {5, 5}},        {Move::Right, {7, 7}, false, {7, 7}},
        {Move::NextGroup, {2, 2}, true, {5, 5}},    {Move::PreviousGroup, {6, 6}, true, {2, 2}},
        {Move::NextGroup, {6, 6}, false, {6, 6}},   {Move::ExtendRight, {5, 6}, true, {5, 7}},
        {Move::ExtendRight, {3, 4}, false, {3, 4}}, {Move::ExtendLeft, {3, 4}, true, {2, 4}},
    };
    for (const Case& c : cases) {
        const auto o = m.Navigate(c.move, c.from);
        EXPECT_EQ(c.ok, o.accepted) << int(c.move) << " from " << c.from.start;
        EXPECT_EQ(c.to, o.selection) << int(c.move) << " from " << c.from.start;
    }
    // Selecting by group confines a selection to one group, and focus selects the first. With it
    // switched off, a selection may run over the '-' and focus takes the whole text, literals
    // included.
    EXPECT_EQ((Sel{2, 4}), m.FocusSelection());
    m.EnableSelectByGroup(false);
    EXPECT_EQ((Sel{3, 5}), m.Navigate(Move::ExtendRight, {3, 4}).selection);
    EXPECT_EQ((Sel{0, 7}), m.FocusSelection());
}

TEST(MaskedEditModel, SetAndGetTextRules) {
    MaskedEditModel m = TimeField();
    // with separators: literals must match
    EXPECT_TRUE(m.SetText("12:34"));
    EXPECT_FALSE(m.SetText("12-34"));
    EXPECT_FALSE(m.SetText("12:345"));  // longer than the mask
    // An accepted text replaces the whole value, so nothing of "12:34" remains behind the '9'.
    EXPECT_TRUE(m.SetText("9"));        // shorter: the rest is fill
    EXPECT_EQ("9_:__", m.GetValue());
    // GetText drops the separator but keeps the fill, while GetMaskedValue(false) drops the fill
    // too.
    EXPECT_EQ("9___", m.GetText());
    EXPECT_EQ("9", m.GetMaskedValue(false));
    m.EnableGetMaskedCharsOnly(false);
    EXPECT_EQ("9_:__", m.GetText());
    // masked characters only: no separators, at most the editable count
    m.EnableSetMaskedCharsOnly(true);
    EXPECT_TRUE(m.SetText("0815"));
    EXPECT_EQ("08:15", m.GetValue());
    EXPECT_FALSE(m.SetText("08151"));
    EXPECT_FALSE(m.SetText("08a5"));
    // Refusal is all or nothing: the "08" in front of the bad 'a' isn't written either.
    EXPECT_EQ("08:15", m.GetValue());
    // the window text as the edit shows it keeps its separators whatever that flag says
    EXPECT_TRUE(m.SetFullText("09:30"));
    EXPECT_EQ("09:30", m.GetValue());
    EXPECT_FALSE(m.SetFullText("0930"));
    EXPECT_FALSE(m.SetFullText("109:30"));
    EXPECT_EQ("09:30", m.GetValue());
    // valid characters narrow the mask
    m.SetValidChars("0123");
    EXPECT_FALSE(m.SetText("0915"));
    EXPECT_TRUE(m.SetText("03__"));
    EXPECT_FALSE(m.TypeChar(U'7', {2, 2}).accepted);
}

TEST(MaskedEditModel, PasteAndCutWithAMask) {
    MaskedEditModel m = TimeField();
    ASSERT_TRUE(m.SetText("12:34"));
    // Pasting overwrites from the caret and keeps what lies beyond: four characters replace "12:3"
    // and the '4' stays. One character that doesn't fit refuses the whole paste, as "9x" does
    // next.
    auto o = m.Paste("56:7", {0, 0});
    EXPECT_TRUE(o.accepted);
    EXPECT_EQ("56:74", m.GetValue());
    o = m.Paste("9x", {3, 3});
    EXPECT_FALSE(o.accepted);
    EXPECT_EQ("56:74", m.GetValue());
    m.EnableSetMaskedCharsOnly(true);
    o = m.Paste("01", {3, 3});  // counted in editable positions: 3rd and 4th
    EXPECT_TRUE(o.accepted);
    EXPECT_EQ("56:01", m.GetValue());
    EXPECT_EQ((Sel{3, 3}), o.selection);
    std::string cut;
    // Cut closes the gap inside the group as Delete does, so '6' moves to 0 and fill follows it.
    o = m.Cut({0, 1}, &cut);
    EXPECT_TRUE(o.accepted);
    EXPECT_EQ("5", cut);
    EXPECT_EQ("6_:01", m.GetValue());
}

TEST(MaskedEditModel, PriceModeWithoutAMask) {
    MaskedEditModel m;
    m.SetValidChars("1234567890.");
    m.EnableSetFXPrice(true);
    struct Case {
        char32_t ch;
        const char* windowText;
        bool accepted;
    };
    const std::vector<Case> typed = {
        {U'1', "", true},   {U'.', "12", true},  {U'.', "12.", false},
        {U'a', "1", false}, {U'5', "12.", true},
    };
    // Without a mask, a character is judged by the valid list and the text already in the window:
    // '.' is fine after "12" but not after "12.".
    for (const Case& c : typed)
        EXPECT_EQ(c.accepted, m.CheckChar(c.ch, 0, c.windowText)) << int(c.ch) << c.windowText;
    // Whole texts (paste, cut) obey the one-point rule as typing does.
    EXPECT_TRUE(m.SetText("112.5"));
    EXPECT_FALSE(m.SetText("1.2.3"));
    EXPECT_FALSE(m.SetText("1a"));
    EXPECT_EQ("112.5", m.GetText());
    m.EnableSetFXPrice(false);
    // The one-point rule belongs to price mode alone. With it off, only the valid characters still
    // count, and a model with neither mask nor list takes any character tried here.
    EXPECT_TRUE(m.SetText("1.2.3"));
    MaskedEditModel anything;
    EXPECT_TRUE(anything.CheckChar(U'x', 0, ""));
}

}  // namespace
