#include <QLabel>
#include <cstdio>
#include <string>

#include "KXCommonLib/theme/FontManager.h"
#include "KXGridEx/grid/CKXGrid.h"
#include "KXMainSetup/pages/AccountPageRules.h"
#include "setup/SetupDialogFixture.h"
#include "setup/SetupGridFit.h"
#include "tradeagent-api/ListData.h"

namespace setuptest {
namespace {

constexpr int32_t kLeveragePage = 6011;
constexpr int32_t kStatusGrid = 8007, kCourseGrid = 12097, kRatioGrid = 12098;
constexpr int32_t kCourseCombo = 12058, kAlertCombo = 12068, kLossCutCombo = 12067;
constexpr const char* kCourses = "account/GetLeverageCourseList";
constexpr const char* kBases = "account/GetLosscutAlertBaseList";

struct Course {
    std::string id, name, selected, ratio;
};

// A whole amount as a trader reads it: the digits in groups of three ("4915305" -> "4,915,305").
std::string Grouped(const std::string& digits) {
    std::string text;
    for (size_t i = 0; i < digits.size(); ++i) {
        if (i > 0 && (digits.size() - i) % 3 == 0 && digits[i - 1] != '-')
            text += ',';
        text += digits[i];
    }
    return text;
}

class LeveragePageTest : public SetupDialogTest {
protected:
    // The broker's course list, as the tests' own request reads it.
    static std::vector<Course> BrokerCourses() {
        std::vector<Course> courses;
        const kxtest::MessagePtr reply = Ask(kCourses, {});
        if (!reply)
            return courses;
        const kxl::RefCountedPtr<kxl::FieldValue> list = reply->getFieldValue("marginGroupList");
        for (int32_t i = 0; list && i < list->asList().getCount(); ++i) {
            const kxl::RecordData& r = list->asList().getElement(i)->asRecord();
            courses.push_back({GetStringValue(r, "marginGroupId", true),
                               GetStringValue(r, "marginGroupName", true),
                               GetStringValue(r, "isSelected", true),
                               GetStringValue(r, "netAssetRatio", true)});
        }
        return courses;
    }
    // Opens the page and waits until the two lists filled the combos.
    void OpenLoaded(const std::function<void(QDialog&)>& step) {
        Open(kLeveragePage, [&](QDialog& dialog) {
            ASSERT_TRUE(kxtest::PumpUntil(
                [&] {
                    auto* courses = PageControl<QComboBox>(dialog, kCourseCombo);
                    auto* cuts = PageControl<QComboBox>(dialog, kLossCutCombo);
                    return courses && cuts && courses->count() > 0 && cuts->count() > 0;
                },
                5000));
            step(dialog);
            if (dialog.isVisible())
                ClickButton(dialog, 2);
        });
    }
    static CKXGrid* Grid(QDialog& dialog, int32_t id) { return PageControl<CKXGrid>(dialog, id); }
    static QComboBox* Combo(QDialog& dialog, int32_t id) {
        return PageControl<QComboBox>(dialog, id);
    }
    static std::vector<std::string> Row(CKXGrid* grid, uint32_t row, uint32_t columns) {
        std::vector<std::string> cells;
        for (uint32_t c = 0; c < columns; ++c)
            cells.push_back(grid->GetCellValue(row, c));
        return cells;
    }
};

// Where the page and its grids stand: each grid's place, scroll bars and column widths, the
// page's and the dialog's size.
std::string LaidOut(QDialog& dialog, QWidget& page, const std::vector<CKXGrid*>& grids) {
    std::string text = "dialog " + std::to_string(dialog.width()) + " page " +
                       std::to_string(page.width()) + "x" + std::to_string(page.height());
    for (CKXGrid* grid : grids) {
        const QRect at = static_cast<QWidget*>(grid)->geometry();
        text += "\ngrid " + std::to_string(platform::ui::ControlIdOf(grid)) + " at " +
                std::to_string(at.x()) + "," + std::to_string(at.y()) + " " +
                std::to_string(at.width()) + "x" + std::to_string(at.height()) + " bars " +
                std::to_string(grid->verticalScrollBarPolicy()) +
                std::to_string(grid->horizontalScrollBarPolicy()) + " columns";
        for (int32_t c = 1; c <= grid->core().colCount(); ++c)
            text += " " + std::to_string(grid->core().colWidth(c));
        text += " rows";
        for (int32_t r = 1; r <= grid->core().rowCount(); ++r)
            text += " " + std::to_string(grid->core().rowHeight(r));
    }
    return text;
}

// The page fits its three grids together, arranging itself once for all of them, at its opening
// and after each list the broker sends (measuring only the grids a list changed); once the lists
// are in, fitting all of them again must find nothing to move at any font size (a fit that moved
// the grids on every reply would shift the page under the user's pointer, and one that skipped a
// needed arrangement would leave the page as no whole fit leaves it).
TEST_F(LeveragePageTest, TheGridsFittedAgainStandWhereTheyStood) {
    for (int font = 0; font < FontManager()->GetCount(); ++font) {
        FontManager()->ChangeFont(font);
        SCOPED_TRACE("font " + std::to_string(font));
        OpenLoaded([&](QDialog& dialog) {
            // The ratios of the course list are in the grids too.
            ASSERT_TRUE(kxtest::PumpUntil(
                [&] { return !Grid(dialog, kRatioGrid)->GetCellValue(1, 1).empty(); }, 5000));
            const std::vector<CKXGrid*> grids = {
                Grid(dialog, kStatusGrid), Grid(dialog, kCourseGrid), Grid(dialog, kRatioGrid)};
            const std::string fitted = LaidOut(dialog, *Page(dialog), grids);
            FitSetupGrids({{grids[0], 0}, {grids[1], 0, GridRoom::ToLastColumn}, {grids[2], 1}});
            EXPECT_EQ(fitted, LaidOut(dialog, *Page(dialog), grids));

            // A reply's text that needs more room, fitted with its grid alone (the other two
            // given as unchanged), arranges the page as a fit of all three does: a fit that kept
            // the page's arrangement because the other grids had not changed would leave the
            // grown grid where it stood.
            grids[0]->SetCellValue(0, 3, "999,999,999,999,999,999,999,999");
            FitSetupGrids({{grids[0], 0},
                           {grids[1], 0, GridRoom::ToLastColumn, GridTexts::Unchanged},
                           {grids[2], 1, GridRoom::AsDesigned, GridTexts::Unchanged}});
            const std::string alone = LaidOut(dialog, *Page(dialog), grids);
            EXPECT_NE(fitted, alone);
            // The page arranged afresh, then fitted whole.
            ArrangeSetupPage(*Page(dialog));
            FitSetupGrids({{grids[0], 0}, {grids[1], 0, GridRoom::ToLastColumn}, {grids[2], 1}});
            EXPECT_EQ(alone, LaidOut(dialog, *Page(dialog), grids));
        });
    }
    FontManager()->ChangeFont(2);
}

// A reply whose texts change within their grids' designed room (a ratio of the course grid)
// moves nothing, so the page is not arranged again for it: an arrangement would put back a
// control moved by hand. The page still stands as a whole fit of a freshly arranged page leaves
// it, at every font size. Guards the arrangement's record against reading the order of the
// page's children, which raising a control changes (the combos are raised over the course grid
// after the page's first arrangement).
TEST_F(LeveragePageTest, TextsWithinTheirRoomLeaveThePageWhereItStands) {
    for (int font = 0; font < FontManager()->GetCount(); ++font) {
        FontManager()->ChangeFont(font);
        SCOPED_TRACE("font " + std::to_string(font));
        OpenLoaded([&](QDialog& dialog) {
            ASSERT_TRUE(kxtest::PumpUntil(
                [&] { return !Grid(dialog, kRatioGrid)->GetCellValue(1, 1).empty(); }, 5000));
            const std::vector<CKXGrid*> grids = {
                Grid(dialog, kStatusGrid), Grid(dialog, kCourseGrid), Grid(dialog, kRatioGrid)};
            QLabel* note = nullptr;
            for (QLabel* label : Page(dialog)->findChildren<QLabel*>()) {
                if (label->text().startsWith(QStringLiteral("※")))
                    note = label;
            }
            ASSERT_NE(nullptr, note);
            const QRect noteAt = note->geometry();
            note->move(noteAt.topLeft() + QPoint(3, 0));
            // Raised, it changes the order of the page's children, not the arrangement.
            note->raise();
            grids[1]->SetCellValue(3, 1, "1.00%");
            FitSetupGrids({{grids[0], 0, GridRoom::AsDesigned, GridTexts::Unchanged},
                           {grids[1], 0, GridRoom::ToLastColumn},
                           {grids[2], 1, GridRoom::AsDesigned, GridTexts::Unchanged}});
            // At the usual size the course grid's columns lie within its designed room.
            if (font == 2) {
                EXPECT_EQ(noteAt.translated(3, 0), note->geometry());
            }
            const std::string fitted = LaidOut(dialog, *Page(dialog), grids);
            ArrangeSetupPage(*Page(dialog));
            EXPECT_EQ(noteAt, note->geometry());
            FitSetupGrids({{grids[0], 0}, {grids[1], 0, GridRoom::ToLastColumn}, {grids[2], 1}});
            EXPECT_EQ(fitted, LaidOut(dialog, *Page(dialog), grids));
        });
    }
    FontManager()->ChangeFont(2);
}

TEST_F(LeveragePageTest, TheGridsShowTheBrokersMarginAndCourses) {
    ASSERT_NO_FATAL_FAILURE(Place("USD/JPY"));
    const QJsonObject margin = BrokerStateJson().value("margin").toObject();
    const std::vector<Course> courses = BrokerCourses();
    ASSERT_GE(courses.size(), 6u) << "the four courses, MARGIN01 and MARGIN06";
    OpenLoaded([&](QDialog& dialog) {
        CKXGrid* status = Grid(dialog, kStatusGrid);
        char ratio[32];
        std::snprintf(ratio, sizeof ratio, "%.2f%%",
                      std::stod(margin.value("ratio").toString().toStdString()) * 100);
        EXPECT_EQ(ratio, status->GetCellValue(0, 1));
        // The amounts read with their thousands separators.
        EXPECT_EQ(Grouped(std::to_string(margin.value("effective").toInteger())),
                  status->GetCellValue(0, 3));
        const std::string alert = status->GetCellValue(1, 1);
        EXPECT_FALSE(alert.empty());
        EXPECT_EQ(std::string::npos, alert.find('.'));
        std::string alertDigits = alert;
        std::erase(alertDigits, ',');
        EXPECT_EQ(Grouped(alertDigits), alert);
        EXPECT_GT(alertDigits.size(), 3u) << alert;

        // Only the four courses an individual account may choose, the current one selected.
        QComboBox* combo = Combo(dialog, kCourseCombo);
        std::vector<std::string> names, ratios{""};
        for (const Course& c : courses) {
            if (c.id == "MARGIN01" || c.id == "MARGIN06")
                continue;
            names.push_back(c.name);
            ratios.push_back(RatioText(c.ratio));
        }
        std::vector<std::string> listed;
        for (int i = 0; i < combo->count(); ++i)
            listed.push_back(combo->itemText(i).toStdString());
        EXPECT_EQ(names, listed);
        EXPECT_EQ(courses[0].name, combo->currentText().toStdString());
        EXPECT_EQ(RatioText(courses[0].ratio), Grid(dialog, kCourseGrid)->GetCellValue(3, 1));

        CKXGrid* grid = Grid(dialog, kRatioGrid);
        EXPECT_EQ((std::vector<std::string>{"", "最大25倍コース", "最大10倍コース", "最大5倍コース",
                                            "最大2倍コース"}),
                  Row(grid, 0, 5));
        ratios[0] = "有効比率";
        EXPECT_EQ(ratios, Row(grid, 1, 5));
        // The courses past the grid's last column (MARGIN01 and MARGIN06 come last in the
        // list) are never written: the grid keeps its five columns.
        EXPECT_EQ(5u, grid->GetGridTableInfo().nCols);

        // Choosing another course shows its ratio under the combos.
        ChooseIndex(combo, 2);
        EXPECT_EQ(RatioText(courses[2].ratio), Grid(dialog, kCourseGrid)->GetCellValue(3, 1));
    });
}

TEST_F(LeveragePageTest, ACourseChangeResetsTheBasesAndTellsTheMainWindowBeforeTheCoursesReload) {
    std::vector<size_t> courseRequestsAtKind5;
    onSent_ = [&](const SentMessage& sent) {
        if (sent.message == kOrderSettingChangeMessage && sent.wParam == 5)
            courseRequestsAtKind5.push_back(Count(kCourses));
    };
    ASSERT_EQ("CUT100", BrokerState("marginCutBaseId"));
    OpenLoaded([&](QDialog& dialog) {
        // The loss-cut base moves away from the default first: the course change resets it.
        ChooseIndex(Combo(dialog, kLossCutCombo), 1);
        ChooseIndex(Combo(dialog, kCourseCombo), 1);
        ClickButton(dialog, kApply);
        EXPECT_TRUE(dialog.isVisible());
        EXPECT_EQ("最大10倍コース", Combo(dialog, kCourseCombo)->currentText().toStdString());
        EXPECT_EQ(0, Combo(dialog, kLossCutCombo)->currentIndex()) << "back on the default";
    });
    EXPECT_EQ("MARGIN10", BrokerState("marginGroupId"));
    EXPECT_EQ("CUT100", BrokerState("marginCutBaseId"));
    EXPECT_EQ(std::vector<size_t>{1u}, courseRequestsAtKind5)
        << "kind 5 comes after the opening list and before the reload";
    EXPECT_EQ(2u, Count(kCourses));
    EXPECT_EQ(2u, Count(kBases));
    EXPECT_EQ(0u, Count("account/SetLosscutAlertBase"));
    EXPECT_EQ((std::vector<uint64_t>{5}), OrderSettingKinds());
}

TEST_F(LeveragePageTest, OnlyTheAlertBaseChangedSendsTheCurrentLossCutAndTheNewAlert) {
    OpenLoaded([&](QDialog& dialog) {
        ChooseIndex(Combo(dialog, kAlertCombo), 1);
        ClickButton(dialog, 1);
        EXPECT_FALSE(dialog.isVisible());
    });
    const std::vector<QJsonObject> sent = RequestBodies("account/SetLosscutAlertBase");
    ASSERT_EQ(1u, sent.size());
    EXPECT_EQ("CUT100", sent[0].value("marginCutBaseId").toString());
    EXPECT_EQ("CALL150", sent[0].value("alertBaseId").toString());
    EXPECT_EQ("1", sent[0].value("version").toString());
    EXPECT_EQ(0u, Count("account/SetLeverageCourse"));
    EXPECT_EQ("CALL150", BrokerState("marginCallBaseId"));
    EXPECT_EQ((std::vector<uint64_t>{6}), OrderSettingKinds());
}

TEST_F(LeveragePageTest, ACourseChangeWhileOrdersWorkIsRefusedAndTheCombosReturn) {
    ASSERT_NO_FATAL_FAILURE(Place("USD/JPY", "145.000"));
    OpenLoaded([&](QDialog& dialog) {
        ChooseIndex(Combo(dialog, kCourseCombo), 3);
        ClickButton(dialog, 1);
        EXPECT_TRUE(dialog.isVisible());
        EXPECT_EQ(0, Combo(dialog, kCourseCombo)->currentIndex());
    });
    ASSERT_FALSE(Text("0003009").empty());
    EXPECT_EQ(std::vector<std::string>{Text("0003009")}, Boxes());
    EXPECT_EQ("MARGIN25", BrokerState("marginGroupId"));
    EXPECT_TRUE(OrderSettingKinds().empty());
}

// Accounts of a course of their own see only that course.
class SingleCourseTest : public LeveragePageTest,
                         public ::testing::WithParamInterface<std::pair<const char*, const char*>> {
protected:
    std::string LoginId() const override { return GetParam().first; }
    std::string Password() const override { return "pw"; }
};

TEST_P(SingleCourseTest, TheRatioGridHasOneColumnAndTheComboOneCourse) {
    OpenLoaded([&](QDialog& dialog) {
        CKXGrid* grid = Grid(dialog, kRatioGrid);
        EXPECT_EQ(2u, grid->GetGridTableInfo().nCols);
        EXPECT_EQ(GetParam().second, grid->GetCellValue(0, 1));
        EXPECT_NE("", grid->GetCellValue(1, 1));
        QComboBox* combo = Combo(dialog, kCourseCombo);
        ASSERT_EQ(1, combo->count());
        EXPECT_EQ(GetParam().second, combo->currentText().toStdString());
        ClickButton(dialog, 1);
        EXPECT_FALSE(dialog.isVisible());
    });
    EXPECT_EQ(0u, Count("account/SetLeverageCourse"));
}

INSTANTIATE_TEST_SUITE_P(Courses, SingleCourseTest,
                         ::testing::Values(std::make_pair("corp01", "最大150倍コース"),
                                           std::make_pair("tr06", "最大1倍コース")));

}  // namespace
}  // namespace setuptest
