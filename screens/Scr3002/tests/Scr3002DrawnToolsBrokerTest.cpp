// A trader's drawings against the simulated broker: a line, a horizontal line right of the newest
// bar and a vertical line, drawn with the mouse, stay where they were drawn through every
// rebuild the screen's own controls make (the inquiry button, another style or period, the
// technical settings' OK and 適用, a technical set loaded from its menu), the feed's reconnect,
// and a view saved and loaded from its menu in a screen opened afresh.

#include <QApplication>
#include <QImage>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>
#include <cstdlib>
#include <functional>

#include "ChartEngineEx/canvas/ChartMessages.h"
#include "ChartEngineEx/panes/CRegionCanvas.h"
#include "ChartScreenOnBroker.h"
#include "KXBizManager/login/CLoginInfoManager.h"
#include "KXBizManager/records/CAccountInfo.h"
#include "KXCommonLib/theme/CThemeManager.h"
#include "kxtest/WindowInput.h"
#include "platform/core/MessageQueue.h"
#include "platform/ui/Dialog.h"
#include "platform/ui/Menu.h"
#include "settings/CTecSetupDlg.h"
#include "views/ChartNameSaveDlg.h"

namespace drawn_tools_test {

using namespace std::chrono_literals;

constexpr const char* kToolsLogin = "zq100001";

void LogInTools(const std::string& loginId) {
    CAccountInfo account;
    account.loginId = loginId;
    LoginInfoManager()->SetAccountInfo(account);
}

// What a drawn tool is to the trader: its kind, its points' times and prices, and the row its
// second point is drawn at on the chart.
struct DrawnTool {
    int32_t kind;
    std::array<std::string, 2> dateTime;
    std::array<int32_t, 2> price;
    int32_t row;
    friend bool operator==(const DrawnTool&, const DrawnTool&) = default;
};

std::ostream& operator<<(std::ostream& out, const DrawnTool& t) {
    return out << "{kind " << t.kind << ", " << t.dateTime[0] << "/" << t.dateTime[1] << ", "
               << t.price[0] << "/" << t.price[1] << ", row " << t.row << "}";
}

class DrawnToolsOnBroker : public scr3002test::ChartScreenOnBroker {
protected:
    void SetUp() override {
        LogInTools(kToolsLogin);
        Start(true);
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&host_));
        ASSERT_TRUE(Load(101));
        ASSERT_GT(form_->HeldBars(), 20);
    }
    void TearDown() override {
        ChartScreenOnBroker::TearDown();
        LogInTools("");
    }
    CCanvas& Chart() { return form_->Chart(); }
    CRegionCanvas& PricePane() { return *Chart().GetRegion(0); }
    QPoint At(double fx, double fy) {
        const platform::ui::Rect r = PricePane().GetRealRegionRect();
        return {r.left + static_cast<int>(fx * r.width()),
                r.top + static_cast<int>(fy * r.height())};
    }
    // A drawing tool chosen as the trend bar's buttons choose it.
    void Command(int32_t id) {
        platform::MessageQueue::ui().send(Chart().handle(), chartmsg::kCommand,
                                          static_cast<platform::WParam>(id), 0);
        QApplication::processEvents();
    }
    void Drag(QPoint from, QPoint to) {
        QWidget* chart = &Chart();
        kxtest::MousePress(chart, from);
        for (int i = 1; i <= 6; ++i)
            kxtest::MouseMove(chart, from + (to - from) * i / 6);
        kxtest::MouseRelease(chart, to);
        QApplication::processEvents();
    }
    // The tools on the chart, those of the price pane first. The row is where a tool of the
    // price pane is drawn when it is placed anew on these bars (by its points' times, as a
    // rebuild or a view places it).
    std::vector<DrawnTool> Tools() {
        Chart().repaint();
        std::vector<DrawnTool> tools;
        const int32_t start = Chart().m_nStartIndex;
        const int32_t end = start + Chart().m_nDispCnt - 1;
        for (CTrend* holder : {static_cast<CTrend*>(&PricePane()), &Chart().CanvasTrend()}) {
            for (const auto& tool : holder->GetTrendList()) {
                platform::ui::Point p1, p2, p3;
                int32_t kind = 0;
                holder->GetTrendPoints(tool.get(), start, end, Chart().m_fXScale, p1, p2, p3, kind);
                if (holder == &PricePane() && !tool->dateTime[1].empty()) {
                    CTrendInfo fresh = *tool;
                    fresh.indexResolved = 0;
                    p2 = PricePane().GetPointFromDateTime(1, fresh, fresh.price[1],
                                                          PricePane().GetRealRegionRect(), start,
                                                          end, Chart().m_fXScale);
                }
                tools.push_back({tool->kind,
                                 {tool->dateTime[0], tool->dateTime[1]},
                                 {tool->price[0], tool->price[1]},
                                 p2.y});
            }
        }
        return tools;
    }
    int32_t SnappedRow(QPoint at) {
        return PricePane().TransJapanPoint(platform::ui::Point{at.x(), at.y()}).y;
    }
    // The three tools drawn with the mouse; the facts as drawn.
    std::vector<DrawnTool> DrawThree() {
        Command(trendkind::CommandFromKind(trendkind::kLine));
        Drag(At(0.2, 0.3), At(0.6, 0.6));
        // The horizontal line in the blank bars right of the newest one.
        const platform::ui::Rect plot = PricePane().GetRealRegionRect();
        Command(trendkind::CommandFromKind(trendkind::kHorizontal));
        const QPoint release(plot.right - 3, At(0, 0.25).y());
        Drag(QPoint(plot.right - 4, At(0, 0.4).y()), release);
        horizontalRow_ = SnappedRow(release);
        Command(trendkind::CommandFromKind(trendkind::kVertical));
        Drag(At(0.4, 0.5), At(0.4, 0.5));
        // A click elsewhere leaves every tool unselected.
        kxtest::MouseClick(&Chart(), At(0.9, 0.95));
        QApplication::processEvents();
        return Tools();
    }
    static void ClickControl(CTecSetupDlg& dialog, int32_t id) {
        QWidget* button = dialog.control(id);
        ASSERT_NE(nullptr, button);
        kxtest::MouseClick(button, button->rect().center());
    }
    // A click on a save button whose menu answers with `id`.
    void Choose(QWidget* button, int32_t id) {
        menus_.chooseNext(id);
        QTest::mouseClick(button, Qt::LeftButton);
        QApplication::processEvents();
    }
    // The next save dialog saves under `name` and is closed.
    static void SaveInDialog(const QString& name) {
        QTimer::singleShot(0, [name] {
            auto* dialog = dynamic_cast<ChartNameSaveDlg*>(QApplication::activeModalWidget());
            ASSERT_NE(nullptr, dialog);
            QLineEdit* edit = dialog->NameEdit();
            edit->setFocus();
            edit->selectAll();
            QTest::keyClick(edit, Qt::Key_Delete);
            QTest::keyClicks(edit, name);
            QTest::mouseClick(dialog->SaveButton(), Qt::LeftButton);
            QTest::mouseClick(dialog->CloseButton(), Qt::LeftButton);
        });
    }
    // Waits for a load that the last step started to end.
    bool Reloaded(std::size_t loadsBefore) {
        return loop_.runUntil(
            [&] { return form_->SentPages().size() > loadsBefore && !form_->IsLoading(); }, 30s);
    }
    platform::ui::ScriptedPopupMenuRunner menus_;
    platform::ui::ScopedPopupMenuRunner useMenus_{menus_};
    int32_t horizontalRow_ = -1;  // the row the horizontal line was released at
};

TEST_F(DrawnToolsOnBroker, DrawnToolsStayThroughEveryRebuildAndTheFeedsReconnect) {
    const std::vector<DrawnTool> drawn = DrawThree();
    ASSERT_EQ(3u, drawn.size());
    ASSERT_EQ(trendkind::kLine, drawn[0].kind);
    ASSERT_EQ(trendkind::kHorizontal, drawn[1].kind);
    ASSERT_EQ(trendkind::kVertical, drawn[2].kind);
    // The horizontal line lies on no bar: right of the newest one.
    const int32_t bars =
        Chart().MainTimeDataCell_GetDataCnt() - Chart().MainTimeDataCell().GetFeedBlankCnt();
    ASSERT_GE(PricePane().GetTrendList().back()->barIndex[1], bars);
    EXPECT_EQ(horizontalRow_, drawn[1].row);
    struct Rebuild {
        const char* name;
        std::function<void()> run;
    };
    const std::vector<Rebuild> rebuilds = {
        {"照会",
         [&] {
             kxtest::MouseClick(form_->InquiryButton(), {5, 5});
         }},
        {"style",
         [&] {
             PickLine(form_->StyleCombo(), 1);
             ASSERT_TRUE(WaitLoaded());
             PickLine(form_->StyleCombo(), 0);
         }},
        {"period",
         [&] {
             PickLine(form_->PeriodCombo(), 9);  // 週足
             ASSERT_TRUE(WaitLoaded());
             PickLine(form_->PeriodCombo(), 8);  // 日足
         }},
        {"テクニカル設定 OK",
         [&] {
             RunTecDialog(
                 [&](CTecSetupDlg& dialog) { ClickControl(dialog, platform::ui::kIdOkButton); });
         }},
        {"適用",
         [&] {
             RunTecDialog([&](CTecSetupDlg& dialog) {
                 const std::size_t loads = form_->SentPages().size();
                 ClickControl(dialog, CTecSetupDlg::kIdApply);
                 ASSERT_TRUE(Reloaded(loads));
                 ClickControl(dialog, platform::ui::kIdCancelButton);
             });
         }},
        {"technical set",
         [&] {
             SaveInDialog(QStringLiteral("Set"));
             Choose(form_->SaveTecButton(), 36000);
             ASSERT_EQ(std::vector<std::string>{"Set"}, form_->ChartTecNames());
             Choose(form_->SaveTecButton(), 36001);
         }},
        {"reconnect", [&] { Admin("chart-drop", "{}"); }},
    };
    for (const Rebuild& rebuild : rebuilds) {
        SCOPED_TRACE(rebuild.name);
        const std::size_t loads = form_->SentPages().size();
        rebuild.run();
        ASSERT_TRUE(Reloaded(loads));
        EXPECT_EQ(drawn, Tools());
        for (const auto& tool : PricePane().GetTrendList())
            EXPECT_EQ(0, tool->selected);
    }
    EXPECT_EQ(std::vector<std::string>{}, Boxes());
}

// The horizontal-line tool on the screen's chart, each gesture quick (one move): drawing makes a
// line at the release row, a first drag of the unselected line moves it there, and no price tag
// stays on the scale after either release.
TEST_F(DrawnToolsOnBroker, OneQuickGestureMakesOrMovesAHorizontalLine) {
    const auto tagShown = [&] {
        return Chart().ValueTip(0).isVisible() || Chart().ValueTip(1).isVisible();
    };
    const auto quick = [&](QPoint from, QPoint to) {
        kxtest::MousePress(&Chart(), from);
        kxtest::MouseMove(&Chart(), to);
        kxtest::MouseRelease(&Chart(), to);
        QApplication::processEvents();
    };
    Command(trendkind::CommandFromKind(trendkind::kHorizontal));
    const QPoint to = At(0.5, 0.3);
    quick(At(0.5, 0.5), to);
    ASSERT_EQ(1, PricePane().GetTrendCount());
    EXPECT_EQ(SnappedRow(to), Tools().front().row);
    EXPECT_FALSE(tagShown());
    kxtest::MouseClick(&Chart(), At(0.9, 0.95));
    QApplication::processEvents();
    ASSERT_EQ(0, Chart().m_nSelTrend);
    const QPoint grab(At(0.7, 0).x(), Tools().front().row);
    const QPoint drop(grab.x(), At(0, 0.7).y());
    quick(grab, drop);
    ASSERT_EQ(1, PricePane().GetTrendCount());
    EXPECT_EQ(SnappedRow(drop), Tools().front().row);
    EXPECT_FALSE(tagShown());
}

// Another pair starts without the tools of the one before.
TEST_F(DrawnToolsOnBroker, AnotherPairStartsWithoutTools) {
    ASSERT_EQ(3u, DrawThree().size());
    const std::size_t loads = form_->SentPages().size();
    form_->OnSelchangeCodeCombo("EUR/USD");
    ASSERT_TRUE(Reloaded(loads));
    EXPECT_EQ(std::vector<DrawnTool>{}, Tools());
    EXPECT_EQ(0u, form_->KeptTools());
}

// A view saved with the tools and loaded from its menu in a screen opened afresh shows them where
// they were drawn, the horizontal line right of the newest bar too.
TEST_F(DrawnToolsOnBroker, AViewBringsTheToolsBackWhereTheyWereDrawn) {
    const std::vector<DrawnTool> drawn = DrawThree();
    ASSERT_EQ(3u, drawn.size());
    SaveInDialog(QStringLiteral("Drawn"));
    Choose(form_->SaveViewButton(), 35000);
    ASSERT_EQ(std::vector<std::string>{"Drawn"}, form_->ChartViewNames());
    delete form_;
    form_ = new Scr3002Form;
    ASSERT_TRUE(form_->CreateForm(&host_));
    form_->OnInitialUpdate();
    form_->show();
    ASSERT_TRUE(Load(101));
    ASSERT_EQ(std::vector<DrawnTool>{}, Tools());
    const std::size_t loads = form_->SentPages().size();
    Choose(form_->SaveViewButton(), 35001);
    ASSERT_TRUE(Reloaded(loads));
    EXPECT_EQ(0, form_->SkippedTrends());
    EXPECT_EQ(drawn, Tools());
    EXPECT_EQ(horizontalRow_, Tools()[1].row);
    // The reopened view in both themes, for looking at (KX_RENDER_DIR).
    if (const char* dir = std::getenv("KX_RENDER_DIR")) {
        for (int32_t theme : {0, 1}) {
            ThemeManager()->ChangeTheme(theme);
            form_->ChangeTheme(theme);
            form_->grab().toImage().save(QString::fromStdString(
                std::string(dir) + "/scr3002_drawn_tools_theme" + std::to_string(theme) + ".png"));
        }
        ThemeManager()->ChangeTheme(0);
        form_->ChangeTheme(0);
    }
}

}  // namespace drawn_tools_test
