// The drawing tools' dialogs run as the chart window runs them: through the chart dialogs' door
// (RunTrendSettings, InputTrendText) with the sheet shown by the scripted modal runner, the
// person's clicks and typing on the real controls.
#include <gtest/gtest.h>

#include <QPlainTextEdit>
#include <vector>

#include "ChartEngineEx/controls/CLineStyle.h"
#include "ChartEngineEx/dialogs/TrendPages.h"
#include "ChartEngineEx/tools/TrendDialogs.h"
#include "DialogPagesTestSupport.h"
#include "platform/ui/CommonDialogs.h"

namespace ti = chartpages::trend_ids;
using pages_test::Click;
using pages_test::ClickBox;
using pages_test::TypeOver;

namespace {

// The sheet's pages while it is shown, by title.
template <class Page>
Page* PageOf(platform::ui::PropertySheet& sheet) {
    // The first page whose dynamic type matches is returned, so a null answer means the sheet was
    // built without such a page. The style test relies on that null to prove that boxes and arrows
    // get no information page.
    for (int32_t i = 0; i < sheet.pageCount(); ++i)
        if (auto* page = dynamic_cast<Page*>(sheet.page(i)))
            return page;
    return nullptr;
}

// The page is made the active one before its control is fetched, and hasWindow() is tested ahead
// of window() so that a page without a window yet is waited for instead of dereferenced. The page
// must belong to this sheet, since its index is looked up there. Visibility checks in the tests
// depend on this activation: a control on a hidden page reports isVisible() as false.
QWidget* Control(platform::ui::PropertySheet& sheet, platform::ui::PropertyPage& page, int32_t id) {
    sheet.setActivePage(sheet.pageIndex(page));
    kxtest::PumpUntil([&] { return page.hasWindow() && page.window()->isVisible(); });
    return static_cast<platform::ui::TemplateDialog*>(page.window())->control(id);
}

// The two arrows are told apart by height alone. On a spin 20 pixels high the click lands at y = 2
// for up and at y = 17 for down, horizontally centred in both cases.
void ClickSpin(QWidget* spin, bool up) {
    kxtest::MouseClick(spin, QPoint(spin->width() / 2, up ? 2 : spin->height() - 3));
}

// Runs the settings of info through the chart dialogs' door; step sees the shown sheet. The
// answer is RunTrendSettings': the information display flag after the run.
int32_t RunSettings(CTrendInfo& info, const std::function<void(platform::ui::PropertySheet&)>& step,
                    bool ok = true, int32_t* width = nullptr, int32_t* style = nullptr) {
    // The modal call at the end blocks until the dialog closes, so everything that happens to the
    // sheet has to be queued beforehand. The scoped runner must stay alive until RunTrendSettings
    // returns, because the queued function runs inside that call and uses these locals by
    // reference.
    kxtest::TestApp();
    platform::ui::ScriptedModalRunner runner;
    platform::ui::ScopedModalRunner scoped(runner);
    runner.then([&](QDialog& dialog) {
        dialog.show();
        kxtest::PumpUntil([&] { return dialog.isVisible(); });
        // Casting to a reference makes a wrong dialog throw std::bad_cast here instead of handing
        // step a bad sheet.
        auto& sheet = dynamic_cast<platform::ui::PropertySheet&>(dialog);
        step(sheet);
        // The result is read after the click, because the click is what ends the dialog. A failed
        // ASSERT inside step only leaves step, so the button is still clicked and the modal run
        // still ends.
        Click(ok ? sheet.okButton() : sheet.cancelButton());
        return dialog.result();
    });
    // Callers that don't care about the current width and style get these locals, so the call
    // receives valid pointers either way.
    COLORREF colour = 0;
    int32_t currentWidth = 1, currentStyle = 0;
    // The second argument is the information display flag going in, and a cancelled run answers it
    // unchanged. No bar times are supplied here, which is why the test that steps dates fills a
    // page by hand.
    return RunTrendSettings(&info, 0, nullptr, nullptr, &colour, width ? width : &currentWidth,
                            style ? style : &currentStyle);
}

// Points are stored in the order start, end, middle, so index 2 holds the date and price that lie
// between the other two. Prices are whole units scaled by the multiplier: 2000 with a multiplier
// of 1000 and 3 decimals reads "2.000".
CTrendInfo Tool(int32_t kind, int32_t mask = 1000, int32_t decimals = 3) {
    CTrendInfo info;
    info.kind = kind;
    info.valueMultiplier = mask;
    info.valueFormat = decimals;
    info.timeKind = 2;
    info.dateTime = {"20261211000000", "20261215000000", "20261214000000"};
    info.price = {1000, 2000, 1500};
    return info;
}

// Walks a table of tool kinds and checks on the real sheet which point fields can be edited and
// which option boxes appear. A regression or four-division figure, for instance, lets its two
// dates be stepped but keeps the three price edits disabled.
TEST(TrendPages, PointsPerKindEnableTheirFields) {
    struct Case {
        int32_t kind;
        // start, end, middle: price edit enabled, date spin enabled
        bool price[3], date[3];
        bool extensions, showInfo;
    };
    const Case cases[] = {
        {trendkind::kHorizontal, {false, true, false}, {false, false, false}, false, true},
        {trendkind::kVertical, {false, false, false}, {false, true, false}, false, true},
        {trendkind::kTrendLine, {true, true, false}, {true, true, false}, false, true},
        {trendkind::kPitchfork, {true, true, true}, {true, true, true}, false, true},
        {trendkind::kRegression, {false, false, false}, {true, true, false}, false, true},
        {trendkind::kFourDivision, {false, false, false}, {true, true, false}, true, true},
    };
    for (const Case& c : cases) {
        // A new tool is made for each row, since the run ends with OK and may write into it.
        CTrendInfo info = Tool(c.kind);
        RunSettings(info, [&](platform::ui::PropertySheet& sheet) {
            auto* page = PageOf<chartpages::DTrendInfoDlg>(sheet);
            ASSERT_NE(nullptr, page) << c.kind;
            // The control id arrays share the point order of the tool's own arrays, so p selects
            // the same point in the table, the ids and the data.
            for (int32_t p = 0; p < 3; ++p) {
                EXPECT_EQ(c.price[p], Control(sheet, *page, ti::kPriceEdit[p])->isEnabled())
                    << "kind " << c.kind << " point " << p;
                EXPECT_EQ(c.date[p], Control(sheet, *page, ti::kDateSpin[p])->isEnabled())
                    << "kind " << c.kind << " point " << p;
            }
            EXPECT_EQ(c.extensions, Control(sheet, *page, ti::kExtendLeft)->isVisible()) << c.kind;
            EXPECT_EQ(c.showInfo, Control(sheet, *page, ti::kShowInfo)->isVisible()) << c.kind;
        });
    }
    // A horizontal line shows its end price only; a vertical line its end date only.
    CTrendInfo horizontal = Tool(trendkind::kHorizontal);
    // Tool() gives the start a price of 1000 as well, yet its edit must be empty: the fields are
    // filled according to the kind, not according to what the tool happens to hold.
    RunSettings(horizontal, [&](platform::ui::PropertySheet& sheet) {
        auto* page = PageOf<chartpages::DTrendInfoDlg>(sheet);
        EXPECT_EQ("2.000",
                  static_cast<QLineEdit*>(Control(sheet, *page, ti::kPriceEdit[1]))->text());
        EXPECT_EQ("", static_cast<QLineEdit*>(Control(sheet, *page, ti::kPriceEdit[0]))->text());
    });
}

// A vertical line has one point, so its start must follow when the end date is stepped. The page
// is set up directly here because it needs a list of bars to step through.
TEST(TrendPages, OneArrowStepOfTheEndDateMovesAOnePointFiguresStart) {
    const int32_t oldestFirst[] = {20261211, 20261214, 20261215};
    // The page expects the newest bar first, so the readable oldest-first list is reversed to
    // 20261215, 20261214, 20261211.
    std::vector<int32_t> times(std::rbegin(oldestFirst), std::rend(oldestFirst));
    CTrendInfo info = Tool(trendkind::kVertical);
    info.dateTime = {"20261214000000", "20261214000000", ""};
    chartpages::DTrendInfoDlg page;
    page.m_TrendInfo = info;
    // The page is handed a bare pointer and a separate count, so the vector must outlive the run
    // and the count must match its size.
    page.m_pTimeData = times.data();
    page.m_nDataCnt = 3;
    page.m_nTimeKind = 2;
    chartpages::DSheetDlg sheet;
    sheet.addPage(page);
    pages_test::RunSheet(sheet, [&](platform::ui::PropertySheet&) {
        auto* date = static_cast<QLineEdit*>(pages_test::ControlOf(page, ti::kDateEdit[1]));
        EXPECT_EQ("2026/12/14", date->text());
        // Up moves towards newer bars, from the 14th to the 15th.
        ClickSpin(pages_test::ControlOf(page, ti::kDateSpin[1]), true);
        EXPECT_EQ("2026/12/15", date->text());
        ClickSpin(pages_test::ControlOf(page, ti::kDateSpin[1]), true);  // no newer bar
        EXPECT_EQ("2026/12/15", date->text());
    });
    EXPECT_EQ("20261215000000", page.m_TrendInfo.dateTime[1]);
    EXPECT_EQ(page.m_TrendInfo.dateTime[1], page.m_TrendInfo.dateTime[0]);
    // Bar indexes count from the oldest bar although the times are held newest first: the 15th is
    // element 0 of the array but bar 2.
    EXPECT_EQ(2, page.m_TrendInfo.barIndex[0]);
}

// Follows a price from the stored integer to the shown text, through typing and arrow clicks, and
// back to the integer on OK. Typing "1.2" and clicking up once gives "1.201", which is stored as
// 1201 with a multiplier of 1000.
TEST(TrendPages, PriceSpinsAndStoredPrices) {
    struct Case {
        int32_t mask, decimals, endPrice;
        QString typed;   // empty: left as shown
        int32_t clicks;  // + up, - down
        QString shown;
        int32_t stored;
    };
    // The third row shows the floor: a step down from zero stays at "0.000" and stores 0.
    const Case cases[] = {
        {1000, 3, 0, "", 1, "0.001", 1},
        {1000, 3, 0, "1.2", 1, "1.201", 1201},
        {1000, 3, 0, "0", -1, "0.000", 0},
        // An unedited price survives OK: 1.201 x 1000 is 1201, not 1200.
        {1000, 3, 1201, "", 0, "1.201", 1201},
        {1000, 3, 5, "1.201", 0, "1.201", 1201},
        // With 0 decimals "5" steps to "6", not "6.".
        {1, 0, 5, "", 1, "6", 6},
    };
    for (const Case& c : cases) {
        CTrendInfo info = Tool(trendkind::kHorizontal, c.mask, c.decimals);
        info.price[1] = c.endPrice;
        info.showInfo = 1;  // answered after OK (a cancel answers the 0 given)
        // The answer of 1 is the tool's own showInfo, so this assertion also proves that the sheet
        // was closed by OK before the stored price is examined.
        ASSERT_EQ(1, RunSettings(info, [&](platform::ui::PropertySheet& sheet) {
                      auto* page = PageOf<chartpages::DTrendInfoDlg>(sheet);
                      auto* edit =
                          static_cast<QLineEdit*>(Control(sheet, *page, ti::kPriceEdit[1]));
                      if (c.endPrice == 0) {
                          EXPECT_EQ("", edit->text());  // a price of 0 shows empty
                      }
                      // An empty entry means the edit is not touched, which lets the 1201 row test
                      // the plain round trip from stored price to text and back.
                      if (!c.typed.isEmpty())
                          TypeOver(edit, c.typed);
                      // The sign of clicks selects the arrow and its size the number of clicks; 0
                      // clicks none.
                      for (int32_t i = 0; i < std::abs(c.clicks); ++i)
                          ClickSpin(Control(sheet, *page, ti::kPriceSpin[1]), c.clicks > 0);
                      EXPECT_EQ(c.shown, edit->text()) << c.typed.toStdString();
                  }));
        EXPECT_EQ(c.stored, info.price[1]) << c.typed.toStdString() << " " << c.clicks;
    }
}

// The two boxes are packed into one number held in gannPricePerBar: 1 for neither, plus 1 for left
// and plus 2 for right, so both together give 4.
TEST(TrendPages, FourDivisionExtensionsStoreAndReopen) {
    struct Case {
        bool left, right;
        int32_t code;
    };
    for (const Case& c :
         {Case{false, false, 1}, Case{true, false, 2}, Case{false, true, 3}, Case{true, true, 4}}) {
        CTrendInfo info = Tool(trendkind::kFourDivision);
        // Code 1 opens the sheet with both boxes clear, so a single click on a box is sure to tick
        // it.
        info.gannPricePerBar = 1;
        RunSettings(info, [&](platform::ui::PropertySheet& sheet) {
            auto* page = PageOf<chartpages::DTrendInfoDlg>(sheet);
            if (c.left)
                ClickBox(Control(sheet, *page, ti::kExtendLeft));
            if (c.right)
                ClickBox(Control(sheet, *page, ti::kExtendRight));
        });
        EXPECT_EQ(c.code, info.gannPricePerBar);
        // The second run touches nothing. It checks that the code is decoded into the same boxes
        // and that another OK writes the same code back.
        RunSettings(info, [&](platform::ui::PropertySheet& sheet) {
            auto* page = PageOf<chartpages::DTrendInfoDlg>(sheet);
            EXPECT_EQ(c.left,
                      static_cast<QCheckBox*>(Control(sheet, *page, ti::kExtendLeft))->isChecked());
            EXPECT_EQ(
                c.right,
                static_cast<QCheckBox*>(Control(sheet, *page, ti::kExtendRight))->isChecked());
        });
        EXPECT_EQ(c.code, info.gannPricePerBar);
    }
}

// Makes the same width change twice, first cancelled and then accepted, so the first run proves
// that nothing leaks into the tool and the second that the width alone gets there.
TEST(TrendPages, StylePageStoresTheWidthOnlyAndCancelKeepsTheTool) {
    CTrendInfo info = Tool(trendkind::kTrendLine);
    info.attribute.width = 1;
    info.attribute.penStyle = 2;  // dotted, from the tool bar
    // Comparing with a full copy catches a change in any field the equality covers, not just the
    // width.
    const CTrendInfo before = info;
    // Rows start at width 1, so two steps down from row 0 reach row 2, which is width 3. The check
    // for row 0 also makes the second run confirm that the cancelled one left the width at 1.
    const auto pickWidth3 = [](platform::ui::PropertySheet& sheet) {
        auto* page = PageOf<chartpages::DTrendStyle>(sheet);
        ASSERT_NE(nullptr, page);
        auto* width = static_cast<CLineStyleCombo*>(Control(sheet, *page, ti::kWidth));
        EXPECT_EQ(0, width->currentIndex());
        width->setFocus();
        kxtest::KeyClick(width, Qt::Key_Down);
        kxtest::KeyClick(width, Qt::Key_Down);
        EXPECT_EQ(2, width->currentIndex());
    };
    int32_t width = 1, style = 0;
    EXPECT_EQ(0, RunSettings(info, pickWidth3, false, &width, &style));
    EXPECT_EQ(before, info);
    RunSettings(info, pickWidth3, true, &width, &style);
    EXPECT_EQ(3, info.attribute.width);
    EXPECT_EQ(2, info.attribute.penStyle);  // never the width's row
    // The accepted width is handed back through the caller's pointer as well as stored in the
    // tool.
    EXPECT_EQ(3, width);

    // Boxes and arrows keep their width; arrows their colour too.
    for (int32_t kind : {trendkind::kBox, trendkind::kUpArrow}) {
        CTrendInfo tool = Tool(kind);
        RunSettings(tool, [&](platform::ui::PropertySheet& sheet) {
            auto* page = PageOf<chartpages::DTrendStyle>(sheet);
            // These kinds get the style page alone, so the sheet must hold no information page.
            EXPECT_EQ(nullptr, PageOf<chartpages::DTrendInfoDlg>(sheet)) << kind;
            EXPECT_FALSE(Control(sheet, *page, ti::kWidth)->isEnabled()) << kind;
            EXPECT_EQ(kind == trendkind::kBox, Control(sheet, *page, ti::kColour)->isEnabled());
        });
    }
}

// Two scripts are nested here: the modal runner drives the text dialog, and clicking its font
// button makes that dialog ask the scripted common dialogs for a font. Both must be installed
// before InputTrendText is called.
TEST(TrendPages, TextDialogTakesTextFontAndColour) {
    kxtest::TestApp();
    platform::ui::ScriptedCommonDialogs common;
    platform::ui::ScopedCommonDialogs scopedCommon(common);
    platform::ui::FontChoice choice;
    choice.font.face = "Sans";
    choice.font.height = -20;
    choice.font.weight = 700;
    choice.color = 0x0000FF;
    // The choice is queued now and handed out when the font button is clicked. Its colour is a
    // COLORREF, with red in the low byte, so 0x0000FF is red.
    common.fonts.push_back(choice);
    platform::ui::ScriptedModalRunner runner;
    platform::ui::ScopedModalRunner scoped(runner);
    runner.then([&](QDialog& dialog) {
        dialog.show();
        kxtest::PumpUntil([&] { return dialog.isVisible(); });
        auto& text = dynamic_cast<chartpages::DTextInputDLG&>(dialog);
        auto* edit = static_cast<QPlainTextEdit*>(text.control(ti::kText));
        // The edit must have the focus as soon as the dialog opens, so that a person can type at
        // once.
        EXPECT_EQ(edit, text.focusWidget());
        EXPECT_EQ("old", edit->toPlainText());
        // With the old text selected, the first key typed replaces it.
        edit->selectAll();
        for (const QChar c : QString("a"))
            kxtest::KeyClick(edit, c.unicode(), Qt::NoModifier, QString(c));
        kxtest::KeyClick(edit, Qt::Key_Return);  // Enter makes a new line, not OK
        kxtest::KeyClick(edit, 'b', Qt::NoModifier, "b");
        Click(text.control(ti::kFont));
        Click(text.control(platform::ui::kIdOkButton));
        return dialog.result();
    });
    CTrendInfo info = Tool(trendkind::kText);
    info.text = "old";
    CHARTLOGFONT font;
    COLORREF colour = 0x00FF00;
    ASSERT_EQ(1, InputTrendText(&info, &font, &colour));
    EXPECT_EQ("a\nb", info.text);
    // The count is asserted before element 0 is read. The initial colour of that request must be
    // the caller's green, which shows that the font dialog opens on the current colour.
    ASSERT_EQ(1u, common.fontRequests.size());
    EXPECT_EQ(0x00FF00u, common.fontRequests[0].initialColor);
    EXPECT_EQ(-20, font.lfHeight);
    EXPECT_EQ(700, font.lfWeight);
    EXPECT_STREQ("Sans", font.lfFaceName.data());
    EXPECT_EQ(0x0000FFu, colour);
}

}  // namespace
