// The list control, its header and drop list driven as a person does: clicks on cells, captions
// and dividers, keys in the drop list, the pointer over its rows, focus moving away; the parent
// records the messages the control sends.
#include <gtest/gtest.h>

#include <QApplication>
#include <QCursor>
#include <QHelpEvent>
#include <QScrollBar>
#include <QToolTip>
#include <memory>

#include "ChartEngineEx/controls/CXListCtrl.h"
#include "ControlsTestSupport.h"
#include "kxtest/WindowInput.h"
#include "platform/core/AppPath.h"
#include "platform/core/QtMessagePump.h"
#include "platform/ui/WindowOps.h"

using namespace platform::ui;
using namespace chart_list;
using controls_test::Received;
using controls_test::RecordingParent;

namespace {

// Shared constants, so the address handed to SetComboBox stays valid for the whole of a test.
// Index 1, 青, is the text the choice cells start with, and the Escape test relies on it.
const std::vector<std::string> kColours{"赤", "青", "緑", "黄"};
const std::vector<std::string> kNoTexts;

// A shown list of four rows under a recording parent: column 0 plain text, 1 a check box,
// 2 a text choice, 3 a line-thickness choice, 4 a colour.
struct ListOnParent {
    // The columns add up to 540 of the list's 580 pixels, which leaves room at the right for a
    // scroll bar. Their left edges are 0, 100, 180, 300, 400 and 480. Column 5 gets neither box
    // nor choice and serves as the plain cell for the editing test.
    ListOnParent() {
        parent.setGeometry(100, 100, 620, 300);
        list = new CXListCtrl(&parent);
        list->setGeometry(10, 10, 580, 260);
        list->InsertColumn(0, "名前", 100);
        list->InsertColumn(1, "表示", 80);
        list->InsertColumn(2, "色名", 120);
        list->InsertColumn(3, "太さ", 100);
        list->InsertColumn(4, "色", 80);
        list->InsertColumn(5, "値", 60);
        for (int32_t i = 0; i < 4; ++i) {
            list->InsertItem(i, "行" + std::to_string(i));
            list->SetCheckbox(i, 1, 0);
            list->SetComboBox(i, 2, ComboType::Text, &kColours, 4, 1);
            list->SetComboBox(i, 3, ComboType::LineThickness, &kNoTexts, 6, 0);
            list->SetComboBox(i, 4, ComboType::Colour, &kNoTexts, 1, 0, Rgb(0, 128, 255));
        }
        parent.show();
        QApplication::processEvents();
    }
    // Gives a point in the list's own coordinates, header height and scroll position included, so
    // it can go straight to a click on the list. Column 1 runs from 100 to 180 and yields x = 140.
    QPoint CellCentre(int32_t item, int32_t subItem) const {
        Rect r;
        list->GetSubItemRect(item, subItem, chart_list::kSubItemBounds, r);
        return QPoint((r.left + r.right) / 2, (r.top + r.bottom) / 2);
    }
    // This point is for clicks sent to the header widget, not to the list.
    QPoint CaptionCentre(int32_t column) const {
        const int32_t left = list->model().ColumnLeft(column);
        return QPoint(left + list->model().Column(column)->width / 2, 10);
    }
    // Returns null when the click opened nothing, so callers assert on the result before using it.
    CXComboList* OpenOn(int32_t item, int32_t subItem) {
        kxtest::MouseClick(list, CellCentre(item, subItem));
        return list->comboList();
    }
    // The drop list may go away some time after the key or click that ends it, so this pumps
    // messages until the control has let go of it.
    bool ClosedWithin() {
        return kxtest::PumpUntil([&] { return list->comboList() == nullptr; });
    }
    // Declared first because members are built in order: the application object has to exist
    // before the parent widget is made.
    QApplication& app = kxtest::TestApp();
    platform::QtMessagePump pump;  // delivers the control's timers
    RecordingParent parent;
    // Not deleted here: the list is a Qt child of the parent and goes with it.
    CXListCtrl* list = nullptr;
};

}  // namespace

// A disabled row gives neither a toggle nor a selection nor a message. For an enabled one the
// message carries the item first and the column second, here 2 and 1.
TEST(XListCtrl, ADisabledRowSwallowsClicksAndABoxClickToggleTellsTheParent) {
    ListOnParent f;
    f.list->SetEnabled(1, false);
    kxtest::MouseClick(f.list, f.CellCentre(1, 1));
    EXPECT_EQ(0, f.list->GetCheckbox(1, 1));
    EXPECT_EQ(-1, f.list->GetCurSel());
    EXPECT_TRUE(f.parent.of(WM_XLISTCTRL_CHECKBOX_CLICKED).empty());

    kxtest::MouseClick(f.list, f.CellCentre(2, 1));
    EXPECT_EQ(1, f.list->GetCheckbox(2, 1));
    EXPECT_EQ(2, f.list->GetCurSel());
    EXPECT_EQ((std::vector<Received>{{WM_XLISTCTRL_CHECKBOX_CLICKED, 2, 1}}),
              f.parent.of(WM_XLISTCTRL_CHECKBOX_CLICKED));
}

TEST(XListCtrl, CaptionClicksSwitchTheColumnAndTheCaptionFollowsItsBoxes) {
    ListOnParent f;
    f.list->SetHeaderCheckedState(1, CaptionState::Unchecked);
    f.list->SetCheckbox(3, 1, -1);  // a cell without a box stays without
    // Caption 1 -> 2 checks every box of the column; 2 -> 1 clears them; item 3 stays without.
    kxtest::MouseClick(&f.list->header(), f.CaptionCentre(1));
    EXPECT_EQ(2, f.list->GetHeaderCheckedState(1));
    // Three of four: item 3 has no box, and checking the column does not give it one.
    EXPECT_EQ(3, f.list->CountCheckedItems(1));
    kxtest::MouseClick(&f.list->header(), f.CaptionCentre(1));
    EXPECT_EQ(1, f.list->GetHeaderCheckedState(1));
    for (int32_t i : {0, 1, 2})
        EXPECT_EQ(0, f.list->GetCheckbox(i, 1)) << i;
    EXPECT_EQ(-1, f.list->GetCheckbox(3, 1));
    // The caption follows its boxes: all checked by hand makes it 2, one cleared makes it 1.
    f.list->SetCheckbox(3, 1, 0);
    // The four boxes start out clear, so the last click is the one that completes the column and
    // turns the caption to 2.
    for (int32_t i : {0, 1, 2, 3})
        kxtest::MouseClick(f.list, f.CellCentre(i, 1));
    EXPECT_EQ(2, f.list->GetHeaderCheckedState(1));
    kxtest::MouseClick(f.list, f.CellCentre(0, 1));
    EXPECT_EQ(1, f.list->GetHeaderCheckedState(1));
}

TEST(XListCtrl, ATextListOpensFittedAndEnterTakesTheRowUnderThePointer) {
    ListOnParent f;
    // Empties the cell so that opening the list has to supply a text itself.
    f.list->SetItemText(0, 2, "");
    CXComboList* combo = f.OpenOn(0, 2);
    ASSERT_NE(nullptr, combo);
    EXPECT_EQ("赤", f.list->GetItemText(0, 2));  // the list's first text when the cell had none
    EXPECT_EQ(0, combo->GetCurSel());
    EXPECT_EQ(4, combo->GetCount());
    // The height less 4 must be a multiple of 14; a height of 60 passes, since 56 is 4 times 14.
    EXPECT_EQ((combo->height() - 4) % 14, 0);
    // The pointer rests over row 2: the 80 ms tick highlights it.
    const QPoint over = combo->mapToGlobal(QPoint(10, 1 + 2 * ((combo->height() - 2) / 4 + 1) + 3));
    // This moves the real pointer and sends no mouse event to the drop list. The highlight comes
    // from a timer, so the messages have to be pumped before Enter is pressed, or Enter would take
    // row 0.
    QCursor::setPos(over);
    ASSERT_TRUE(kxtest::PumpUntil([&] { return combo->GetCurSel() == 2; }));
    kxtest::KeyClick(combo, Qt::Key_Return);
    ASSERT_TRUE(f.ClosedWithin());
    EXPECT_EQ("緑", f.list->GetItemText(0, 2));
    // The 2 here is the column, not the chosen row, which happens to be 2 as well. The message
    // does not carry the choice; the owner has to read it from the cell.
    EXPECT_EQ((std::vector<Received>{{WM_XLISTCTRL_COMBO_SELECTION, 0, 2}}),
              f.parent.of(WM_XLISTCTRL_COMBO_SELECTION));
}

TEST(XListCtrl, AClickOnARowOfTheListChoosesIt) {
    ListOnParent f;
    CXComboList* combo = f.OpenOn(3, 2);
    ASSERT_NE(nullptr, combo);
    kxtest::MouseRelease(f.list, f.CellCentre(3, 2));
    // With a height of 60 a row is 56 / 4 = 14 high, and the click lands at y = 2 + 3 * 15 + 7 =
    // 54, inside the last row.
    const int32_t rowHeight = (combo->height() - 2 - 2) / 4;
    kxtest::MouseClick(combo, QPoint(10, 1 + 1 + 3 * (rowHeight + 1) + rowHeight / 2));
    ASSERT_TRUE(f.ClosedWithin());
    EXPECT_EQ("黄", f.list->GetItemText(3, 2));
    EXPECT_EQ((std::vector<Received>{{WM_XLISTCTRL_COMBO_SELECTION, 3, 2}}),
              f.parent.of(WM_XLISTCTRL_COMBO_SELECTION));
}

TEST(XListCtrl, EscapeRestoresATextCellAndEmptiesALineCell) {
    ListOnParent f;
    CXComboList* combo = f.OpenOn(1, 2);
    ASSERT_NE(nullptr, combo);
    // Moves the highlight to 黄 before Escape, which shows that a highlight alone is not a choice:
    // the cell still ends up with 青.
    combo->SetCurSel(3);
    kxtest::KeyClick(combo, Qt::Key_Escape);
    ASSERT_TRUE(f.ClosedWithin());
    EXPECT_EQ("青", f.list->GetItemText(1, 2));

    // A line cell does not get its text back: "2px" is gone after Escape. Anyone changing the
    // cancel path must keep the two kinds of cell apart.
    f.list->SetItemText(1, 3, "2px");
    combo = f.OpenOn(1, 3);
    ASSERT_NE(nullptr, combo);
    EXPECT_EQ(ComboListMode::Lines, combo->ListMode());
    kxtest::KeyClick(combo, Qt::Key_Escape);
    ASSERT_TRUE(f.ClosedWithin());
    EXPECT_EQ("", f.list->GetItemText(1, 3));
    EXPECT_TRUE(f.parent.of(WM_XLISTCTRL_COMBO_SELECTION).empty());
}

// The first two times focus moves away the drop list stays open, and the third closes it. Focus is
// brought back before each loss, since a list without focus has none to lose.
TEST(XListCtrl, TheThirdLossOfFocusCountsAsEscape) {
    ListOnParent f;
    QWidget elsewhere;
    elsewhere.setGeometry(700, 100, 50, 50);
    elsewhere.setFocusPolicy(Qt::StrongFocus);
    elsewhere.show();
    CXComboList* combo = f.OpenOn(2, 2);
    ASSERT_NE(nullptr, combo);
    for (int32_t loss = 1; loss <= 3; ++loss) {
        combo->activateWindow();
        combo->setFocus();
        ASSERT_TRUE(kxtest::PumpUntil([&] { return combo->hasFocus(); })) << loss;
        elsewhere.activateWindow();
        elsewhere.setFocus();
        ASSERT_TRUE(kxtest::PumpUntil([&] { return !combo->hasFocus(); })) << loss;
        // Skipped on the third round, when the drop list may already be closing.
        if (loss < 3) {
            EXPECT_EQ(combo, f.list->comboList()) << loss;
        }
    }
    EXPECT_TRUE(f.ClosedWithin());
}

// Opened from a caption, the choice is written to the whole column: rows that began with line
// choice 0 must all report 4. The click goes to the header, so OpenOn() is of no use here.
TEST(XListCtrl, ALineChoiceAppliesToTheWholeColumnFromTheCaption) {
    ListOnParent f;
    f.list->SetHeaderCheckedState(3, CaptionState::DropArrow);
    kxtest::MouseClick(&f.list->header(), f.CaptionCentre(3));
    CXComboList* combo = f.list->comboList();
    ASSERT_NE(nullptr, combo);
    combo->SetCurSel(4);
    kxtest::KeyClick(combo, Qt::Key_Return);
    ASSERT_TRUE(f.ClosedWithin());
    for (int32_t i = 0; i < 4; ++i)
        EXPECT_EQ(4, f.list->GetComboBox(i, 3, ComboType::LineThickness)) << i;
}

// A caption drop list read item 0's records without checking it had any.
TEST(XListCtrl, ACaptionDropListOverAnItemWithoutRecordsOpensNothing) {
    ListOnParent f;
    f.list->DeleteAllItems();
    // Goes through the model, which can hold an item with no cell records; items added with the
    // list's own InsertItem and set up as in the fixture have them.
    f.list->model().InsertItemWithoutRecords(0, "bare");
    f.list->SetHeaderCheckedState(2, CaptionState::DropArrow);
    kxtest::MouseClick(&f.list->header(), f.CaptionCentre(2));
    EXPECT_EQ(nullptr, f.list->comboList());
    kxtest::MouseClick(f.list, f.CellCentre(0, 2));  // a row without records swallows clicks
    EXPECT_EQ(nullptr, f.list->comboList());
}

// The editor needs both a plain cell and SetEditLabels(true). Enter writes the text back to the
// cell, Escape drops it.
TEST(XListCtrl, PlainCellsAreEditedInPlaceWhenTheOwnerAllowsIt) {
    ListOnParent f;
    f.list->SetItemText(2, 5, "100");
    kxtest::MouseClick(f.list, f.CellCentre(2, 5));
    EXPECT_EQ(nullptr, f.list->editor());  // off by default
    f.list->SetEditLabels(true);
    kxtest::MouseClick(f.list, f.CellCentre(2, 5));
    CSubEdit* editor = f.list->editor();
    ASSERT_NE(nullptr, editor);
    Rect cell;
    f.list->GetSubItemRect(2, 5, chart_list::kSubItemBounds, cell);
    // The editor takes the cell's left, top and height but is 30 pixels wide, half the column's
    // 60. QRect takes a width and a height where Rect takes right and bottom.
    EXPECT_EQ(QRect(cell.left, cell.top, 30, cell.height()), editor->geometry());
    EXPECT_EQ(QString("100"), editor->text());
    // The first key replaces the old text, so the result is 25 and not 10025.
    kxtest::KeyClick(editor, Qt::Key_2, Qt::NoModifier, "2");
    kxtest::KeyClick(editor, Qt::Key_5, Qt::NoModifier, "5");
    kxtest::KeyClick(editor, Qt::Key_Return);
    EXPECT_EQ(nullptr, f.list->editor());
    EXPECT_EQ("25", f.list->GetItemText(2, 5));
    kxtest::MouseClick(f.list, f.CellCentre(2, 5));
    ASSERT_NE(nullptr, f.list->editor());
    // The cell holds 25 by now; the typed 9 must leave no trace after Escape.
    kxtest::KeyClick(f.list->editor(), Qt::Key_9, Qt::NoModifier, "9");
    kxtest::KeyClick(f.list->editor(), Qt::Key_Escape);
    EXPECT_EQ("25", f.list->GetItemText(2, 5));
}

TEST(XListCtrl, RowsBeyondTheViewAreReachedByTheScrollBar) {
    ListOnParent f;
    // Thirty rows are more than the list can show in its 260 pixels, which is what brings up the
    // scroll bar.
    for (int32_t i = 4; i < 30; ++i) {
        f.list->InsertItem(i, "行" + std::to_string(i));
        f.list->SetCheckbox(i, 1, 0);
    }
    auto* bar = f.list->findChild<QScrollBar*>();
    ASSERT_NE(nullptr, bar);
    ASSERT_TRUE(bar->isVisible());
    // A click near the bottom end of the bar moves the view down by one row, so three clicks bring
    // row 3 to the top.
    for (int32_t click = 0; click < 3; ++click)
        kxtest::MouseClick(bar, QPoint(bar->width() / 2, bar->height() - 4));
    ASSERT_EQ(3, f.list->TopItem());
    Rect cell;
    f.list->GetSubItemRect(3, 1, chart_list::kSubItemBounds, cell);
    EXPECT_EQ(CXListCtrl::kHeaderHeight, cell.top);
    // The click must be mapped through the scroll position: on screen this is the first row, but
    // item 3 has to toggle and item 0 must stay clear.
    kxtest::MouseClick(f.list, QPoint(cell.left + 10, cell.top + 10));
    EXPECT_EQ(1, f.list->GetCheckbox(3, 1));
    EXPECT_EQ(0, f.list->GetCheckbox(0, 1));
    // Emptying the list must also reset the scroll position; otherwise the top item would point
    // past the end.
    f.list->DeleteAllItems();
    EXPECT_EQ(0, f.list->TopItem());
    EXPECT_FALSE(bar->isVisible());
}

// The drag starts exactly on the edge between columns 0 and 1, at x = 100, and runs 40 pixels to
// the right; a resizable header would make column 0 140 wide. The cursor over the header must not
// suggest resizing either.
TEST(XListCtrl, DividersCannotBeDraggedAndDoubleClicksDoNothing) {
    ListOnParent f;
    const int32_t divider = f.list->model().ColumnLeft(1);
    QWidget* header = &f.list->header();
    kxtest::MousePress(header, QPoint(divider, 10));
    kxtest::MouseMove(header, QPoint(divider + 40, 10));
    kxtest::MouseRelease(header, QPoint(divider + 40, 10));
    kxtest::MouseDoubleClick(header, QPoint(divider, 10));
    EXPECT_EQ(100, f.list->model().Column(0)->width);
    EXPECT_EQ(80, f.list->model().Column(1)->width);
    EXPECT_EQ(Qt::ArrowCursor, header->cursor().shape());
}

TEST(XListCtrl, TheHeaderCopiesOnlyThePartBeingPaintedAndLoadsItsCheckImages) {
    ListOnParent f;
    // The path is shared by the whole program. It is put back before the first assertion, because
    // a failed ASSERT leaves the test at once and would pass the changed path on to later tests.
    const std::string saved = platform::GetAppPath();
    platform::SetAppPathForTesting(KX_RESOURCES_DIR);
    const bool loaded = f.list->SetImageCheck();
    platform::SetAppPathForTesting(saved);
    ASSERT_TRUE(loaded);
    ASSERT_NE(nullptr, f.list->header().GetImageList());
    EXPECT_EQ(3, f.list->header().GetImageList()->count());
    EXPECT_EQ((Size{16, 16}), f.list->header().ImageSize());
    // Without this the pending full paint could still be outstanding when the partial one is
    // measured.
    QApplication::processEvents();  // the full paint the new images asked for
    // repaint() paints at once and takes x, y, width and height; 30 + 50 and 2 + 12 give the right
    // and bottom of 80 and 14 expected below.
    f.list->header().repaint(30, 2, 50, 12);
    EXPECT_EQ((Rect{30, 2, 80, 14}), f.list->header().LastCopied());
}

TEST(XListCtrl, ToolTipsAreCutTo80Characters) {
    ListOnParent f;
    f.list->EnableToolTips(true);
    f.list->SetItemToolTipText(1, 0, std::string(120, 'z'));
    const QPoint at = f.CellCentre(1, 0);
    EXPECT_EQ(std::string(80, 'z'), f.list->ToolTipAt({at.x(), at.y()}));
    // Sent directly in place of waiting for a hover; the event needs the point both in list and in
    // screen coordinates.
    QHelpEvent help(QEvent::ToolTip, at, f.list->mapToGlobal(at));
    QApplication::sendEvent(f.list, &help);
    EXPECT_EQ(QString(80, 'z'), QToolTip::text());
    // The tooltip is shared by the application, so it is put away before the next test.
    QToolTip::hideText();
}

// Escape is the path driven here: closing the popup that way must leave the cell's colour as it
// was.
TEST(XListCtrl, ColourCellsTakeThePopUpsChoice) {
    ListOnParent f;
    // Popups are counted relative to this number, so one left over from elsewhere does not upset
    // the test.
    const int32_t before = CapturingPopup::liveCount();
    kxtest::MouseClick(f.list, f.CellCentre(2, 4));
    ASSERT_EQ(before + 1, CapturingPopup::liveCount());
    QWidget* popup = nullptr;
    for (QWidget* w : QApplication::topLevelWidgets())
        if (dynamic_cast<CColourPopup*>(w) != nullptr && w->isVisible())
            popup = w;
    ASSERT_NE(nullptr, popup);
    kxtest::KeyClick(popup, Qt::Key_Escape);
    ASSERT_TRUE(controls_test::PopupsFreed(before));
    EXPECT_EQ(Rgb(0, 128, 255), f.list->GetComboColor(2, 4));
}

// The mask decides which fields are taken, and a field outside it is ignored even when filled in.
// SetItem returns 1 when done, 0 for a column that does not exist, and -1 for a negative item or a
// null description.
TEST(XListCtrl, ItemDescriptionsCarryTextAndPictureIntoTheirCell) {
    ListOnParent f;
    ListItem row;
    row.mask = ListItem::kText | ListItem::kImage;
    row.iItem = 2;
    row.text = "挿入";
    row.iImage = 1;
    EXPECT_EQ(f.list->InsertItem(&row), 2);
    EXPECT_EQ(f.list->GetItemText(2, 0), "挿入");
    EXPECT_EQ(f.list->model().Cell(2, 0)->nImage, 1);
    EXPECT_EQ(f.list->GetItemText(3, 0), "行2");  // the old row moved down

    ListItem cell;
    cell.mask = ListItem::kImage;  // the text is not in the mask: the cell keeps its own
    cell.iItem = 3;
    cell.iSubItem = 5;
    cell.text = "無視";
    cell.iImage = 0;
    f.list->SetItemText(3, 5, "値");
    EXPECT_EQ(f.list->SetItem(&cell), 1);
    EXPECT_EQ(f.list->model().Cell(3, 5)->nImage, 0);
    EXPECT_EQ(f.list->GetItemText(3, 5), "値");
    cell.iSubItem = 6;  // no such column
    EXPECT_EQ(f.list->SetItem(&cell), 0);
    // The column is still the invalid 6, so the -1 also shows that a bad item outranks a bad
    // column.
    cell.iItem = -1;
    EXPECT_EQ(f.list->SetItem(&cell), -1);
    EXPECT_EQ(f.list->InsertItem(&cell), -1);
    EXPECT_EQ(f.list->SetItem(nullptr), -1);
}

TEST(XListCtrl, SubItemRectSplitsThePictureFromTheLabel) {
    ListOnParent f;
    Rect bounds, icon, label;
    // Without pictures the icon part is empty and the label is the whole cell.
    ASSERT_TRUE(f.list->GetSubItemRect(1, 2, kSubItemBounds, bounds));
    ASSERT_TRUE(f.list->GetSubItemRect(1, 2, kSubItemIcon, icon));
    ASSERT_TRUE(f.list->GetSubItemRect(1, 2, kSubItemLabel, label));
    EXPECT_EQ(icon.width(), 0);
    EXPECT_EQ(label, bounds);
    // A refused call must leave the rectangle untouched, because bounds is used again below for
    // the expected icon and label parts.
    EXPECT_FALSE(f.list->GetSubItemRect(1, 2, 7, bounds));  // no such area

    // Wide enough for two pictures of 16 by 16.
    QImage strip(32, 16, QImage::Format_RGB32);
    strip.fill(Qt::red);
    f.list->SetSmallImages(
        std::make_shared<const ImageList>(std::make_shared<const Bitmap>(strip), Size{16, 16}));
    ASSERT_TRUE(f.list->GetSubItemRect(1, 2, kSubItemIcon, icon));
    ASSERT_TRUE(f.list->GetSubItemRect(1, 2, kSubItemLabel, label));
    // Once pictures are set, the icon part takes the header's spacing plus the picture's width,
    // and the label starts where it ends. The cell on row 1 was given no picture, yet its label
    // moves over too.
    const int32_t picture = f.list->header().Spacing() + 16;
    EXPECT_EQ(icon, (Rect{bounds.left, bounds.top, bounds.left + picture, bounds.bottom}));
    EXPECT_EQ(label, (Rect{bounds.left + picture, bounds.top, bounds.right, bounds.bottom}));
    // Column 0 ends where column 1 begins.
    ASSERT_TRUE(f.list->GetSubItemRect(0, 0, kSubItemBounds, bounds));
    // Column 0 is treated as a cell like the others: its bounds stop at 100 and do not span the
    // whole row, as a native Windows list view reports for subitem 0.
    EXPECT_EQ(bounds.right, f.list->model().ColumnLeft(1));
}
