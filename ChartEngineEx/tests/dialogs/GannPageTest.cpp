// The Gann fan page in the trend-line settings sheet run through the scripted runner.
#include <gtest/gtest.h>

#include "ChartEngineEx/dialogs/GannPage.h"
#include "DialogPagesTestSupport.h"

namespace gi = chartpages::gann_ids;
using pages_test::ControlOf;
using pages_test::TypeOver;

namespace {

// Checks the Gann page's price field, its spin button and its angle boxes inside the trend-line
// sheet, and the resizing done by that sheet. A case holds the starting members, the text expected
// on opening, an optional action, and the text and integer expected afterwards. RunGann loads a
// case into a page, runs the sheet around the action and compares the results, while the resizing
// test drives the sheet directly.
struct GannCase {
    int32_t scale, unit, decimals;
    QString opened;
    std::function<void(chartpages::DGannProp&)> step;
    QString shown;
    int32_t stored;
};

// The mask goes in before the sheet runs and is copied out after OK, when the page has stored its
// boxes. Callers that only test the price leave both mask arguments out.
void RunGann(const GannCase& c, int32_t mask = 0, int32_t* maskAfter = nullptr) {
    kxtest::TestApp();
    chartpages::DGannProp page;
    // The price is kept as an integer count of 1/scale, so a unit of 250 at a scale of 100 opens
    // as 2.5.
    page.m_nUnitScale = c.scale;
    page.m_nPriceUnit = c.unit;
    page.m_nDecimals = c.decimals;
    page.m_nAngleMask = mask;
    chartpages::DSheetDlg sheet;
    sheet.addPage(page);
    pages_test::RunSheet(sheet, [&](platform::ui::PropertySheet&) {
        auto* field = static_cast<QLineEdit*>(ControlOf(page, gi::kPrice));
        EXPECT_EQ(c.opened, field->text()) << c.opened.toStdString();
        // A case without a step just opens the sheet and presses OK, which must leave the stored
        // price as it was.
        if (c.step)
            c.step(page);
        EXPECT_EQ(c.shown, field->text()) << c.opened.toStdString();
    });
    EXPECT_EQ(c.stored, page.m_nPriceUnit) << c.opened.toStdString();
    if (maskAfter)
        *maskAfter = page.m_nAngleMask;
}

void ClickSpin(chartpages::DGannProp& page, bool up) {
    QWidget* spin = ControlOf(page, gi::kSpin);
    // The up half is hit 2 pixels below the top edge and the down half just above the bottom edge.
    kxtest::MouseClick(spin, QPoint(spin->width() / 2, up ? 2 : spin->height() - 3));
}

void Type(chartpages::DGannProp& page, const QString& text) {
    TypeOver(static_cast<QLineEdit*>(ControlOf(page, gi::kPrice)), text);
}

// The field opens with two digits more than m_nDecimals: 2 gives "2.5000" and 0 gives "3.00". A
// spin click moves the integer by one, so 250 becomes 251 and shows "2.5100", and it stops at 1.
// Typed text stays as typed, and an eighth digit is not taken.
TEST(GannPage, PricePerUnitShownSteppedAndStored) {
    const GannCase cases[] = {
        {100, 250, 2, "2.5000", nullptr, "2.5000", 250},
        {100, 250, 2, "2.5000", [](auto& p) { ClickSpin(p, true); }, "2.5100", 251},
        {100, 250, 2, "2.5000", [](auto& p) { ClickSpin(p, false); }, "2.4900", 249},
        {100, 250, 2, "2.5000", [](auto& p) { Type(p, "2.5"); }, "2.5", 250},
        {100, 1, 2, "0.0100", [](auto& p) { ClickSpin(p, false); }, "0.0100", 1},
        {0, 3, 0, "3.00", nullptr, "3.00", 3},  // a scale of 0 counts as 1
        // A price text becomes its integer by rounding: 1.15 at 100 is 115 (the double product
        // is 114.99999999999999), 1.201 at 1000 is 1201.
        {100, 5, 0, "0.05", [](auto& p) { Type(p, "1.15"); }, "1.15", 115},
        {1000, 5, 1, "0.005", [](auto& p) { Type(p, "1.201"); }, "1.201", 1201},
        {1, 7, 0, "7.00", [](auto& p) { Type(p, "99999999"); }, "9999999", 9999999},
    };
    for (const GannCase& c : cases)
        RunGann(c);
}

// Box i stands for bit i of the mask. Clearing box 4 takes 0x10 from 0x1FF, which leaves 0x1EF.
TEST(GannPage, AngleMaskIsRebuiltFromTheBoxes) {
    GannCase c{1,
               1,
               0,
               "1.00",
               [](chartpages::DGannProp& p) {
                   pages_test::ClickBox(ControlOf(p, gi::kAngleBoxes[4]));  // "1/1"
               },
               "1.00",
               1};
    int32_t mask = 0;
    RunGann(c, 0x1FF, &mask);
    EXPECT_EQ(0x1EF, mask);
}

}  // namespace

namespace {

TEST(GannPage, FitWindowNarrowsTheShownSheetAndMovesItsButtons) {
    kxtest::TestApp();
    chartpages::DGannProp page;
    chartpages::DSheetDlg sheet;
    sheet.addPage(page);
    sheet.FitWindow();  // not shown yet: nothing
    pages_test::RunSheet(sheet, [&](platform::ui::PropertySheet&) {
        // The geometry is read once the sheet is shown, so the differences below come from the
        // second FitWindow call alone.
        const QSize size = sheet.size();
        const QRect tabs = sheet.tabs()->geometry();
        const QRect window = page.window()->geometry();
        const QRect ok = sheet.okButton()->geometry();
        const QRect cancel = sheet.cancelButton()->geometry();
        sheet.FitWindow();
        QApplication::processEvents();  // a layout would undo the placement here
        EXPECT_EQ(sheet.size(), QSize(size.width() - 100, size.height() + 10));
        // Only the right and bottom edges move, so the tabs keep their top left corner.
        EXPECT_EQ(sheet.tabs()->geometry(), tabs.adjusted(0, 0, -100, 10));
        // The page window moves down by 10 and loses 100 in width, but its height stays the same.
        EXPECT_EQ(page.window()->geometry(), window.translated(0, 10).adjusted(0, 0, -100, 0));
        EXPECT_EQ(sheet.okButton()->geometry(), ok.translated(-100, 10));
        EXPECT_EQ(sheet.cancelButton()->geometry(), cancel.translated(-100, 10));
        EXPECT_TRUE(sheet.okButton()->isVisible());
    });
}

}  // namespace
