// Named views against the simulated broker's chart data: a view saved from a chart the user set
// up (period and style from the lists, an indicator pane closed, a line and a text drawn with the
// mouse) and loaded again in a screen opened afresh shows the same pair, period, style,
// indicators and tools; the tools come once the data are in. Tools of a damaged view file that
// would lie off the chart's bars are skipped.

#include <QApplication>
#include <QComboBox>
#include <QImage>
#include <QInputMethodEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>
#include <functional>

#include "ChartEngineEx/canvas/ChartMessages.h"
#include "ChartEngineEx/panes/CRegionCanvas.h"
#include "ChartEngineEx/seams/ChartDialogs.h"
#include "ChartEngineEx/tools/TrendDialogs.h"
#include "ChartScreenOnBroker.h"
#include "KXBizManager/login/CLoginInfoManager.h"
#include "KXBizManager/records/CAccountInfo.h"
#include "KXCommonLib/theme/CThemeManager.h"
#include "kxtest/WindowInput.h"
#include "platform/core/Files.h"
#include "platform/core/MessageQueue.h"
#include "platform/ui/ListBox.h"
#include "platform/ui/Menu.h"
#include "platform/ui/WindowOps.h"
#include "views/ChartNameSaveDlg.h"

namespace {

constexpr const char* kViewLogin = "zq100001";

void LogInAs(const std::string& loginId) {
    CAccountInfo account;
    account.loginId = loginId;
    LoginInfoManager()->SetAccountInfo(account);
}

class ChartViewsOnBroker : public scr3002test::ChartScreenOnBroker {
protected:
    void SetUp() override {
        LogInAs(kViewLogin);
        Start(false);
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&host_));
    }
    void TearDown() override {
        ChartScreenOnBroker::TearDown();
        LogInAs("");
    }
    std::string ViewFile() const {
        return app_.path() + "/User/" + kViewLogin + "/ChartViewProperty.dat";
    }
    // The screen closed and opened again (its name lists read from the user's files).
    void Reopen() {
        delete form_;
        form_ = new Scr3002Form;
        ASSERT_TRUE(form_->CreateForm(&host_));
        form_->OnInitialUpdate();
        form_->show();
    }
    CRegionCanvas& PricePane() { return *form_->Chart().GetRegion(0); }
    // A point of the price pane's plot at a fraction of its size.
    QPoint At(double fx, double fy) {
        const platform::ui::Rect r = PricePane().GetRealRegionRect();
        return {r.left + static_cast<int>(fx * r.width()),
                r.top + static_cast<int>(fy * r.height())};
    }
    // A drawing-tool command of the chart's menu.
    void Command(int32_t id) {
        platform::MessageQueue::ui().send(form_->Chart().handle(), chartmsg::kCommand,
                                          static_cast<platform::WParam>(id), 0);
        QApplication::processEvents();
    }
    void Drag(QPoint from, QPoint to) {
        QWidget* chart = &form_->Chart();
        kxtest::MousePress(chart, from);
        for (int i = 1; i <= 8; ++i)
            kxtest::MouseMove(chart, from + (to - from) * i / 8);
        kxtest::MouseRelease(chart, to);
        QApplication::processEvents();
    }
    // A click on one of the two save buttons; its menu answers with `id`. The items the menu
    // showed are returned ("[x] " before the checked name).
    std::vector<std::string> Choose(QWidget* button, int32_t id) {
        menus_.chooseNext(id);
        const std::size_t before = menus_.shown().size();
        QTest::mouseClick(button, Qt::LeftButton);
        QApplication::processEvents();
        if (menus_.shown().size() != before + 1)
            return {"no menu"};
        const platform::ui::Point below =
            platform::ui::ClientToScreen(button, {0, button->height()});
        EXPECT_EQ(below, menus_.shown().back().at);
        return menus_.shown().back().items;
    }
    // Steps a person takes in the next save dialog, which is then closed.
    static void InDialog(std::function<void(ChartNameSaveDlg&)> steps) {
        QTimer::singleShot(0, [steps] {
            auto* dialog = dynamic_cast<ChartNameSaveDlg*>(QApplication::activeModalWidget());
            ASSERT_NE(nullptr, dialog);
            steps(*dialog);
            QTest::mouseClick(dialog->CloseButton(), Qt::LeftButton);
        });
    }
    // A name typed over the edit's text: Latin letters key by key, Japanese as the input method
    // commits it.
    static void TypeName(ChartNameSaveDlg& dialog, const QString& name) {
        QLineEdit* edit = dialog.NameEdit();
        edit->setFocus();
        edit->selectAll();
        QTest::keyClick(edit, Qt::Key_Delete);
        bool latin = true;
        for (const QChar c : name)
            latin = latin && c.unicode() < 0x80;
        if (latin) {
            QTest::keyClicks(edit, name);
            return;
        }
        QInputMethodEvent commit;
        commit.setCommitString(name);
        QApplication::sendEvent(edit, &commit);
    }
    static void PickRow(ChartNameSaveDlg& dialog, int row) {
        QListWidget* list = dialog.NameList();
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {},
                          list->visualItemRect(list->item(row)).center());
    }
    std::string TecFile() const {
        return app_.path() + "/User/" + kViewLogin + "/ChartTecProperty.dat";
    }
    // Closes the pane below the prices with its button.
    void ClosePaneBelowPrices() {
        form_->Chart().repaint();
        const platform::ui::Rect close = form_->Chart().GetRegion(1)->m_rcCloseBtn;
        ASSERT_FALSE(close.isEmpty());
        kxtest::MouseClick(&form_->Chart(), QPoint(close.left + 3, close.top + 3));
    }
    platform::ui::ScriptedPopupMenuRunner menus_;
    platform::ui::ScopedPopupMenuRunner useMenus_{menus_};
};

struct ToolFacts {
    int32_t kind;
    std::array<int32_t, 3> barIndex;
    std::array<int32_t, 3> price;
    std::array<std::string, 3> dateTime;
    std::string text;
    COLORREF colour;
    friend bool operator==(const ToolFacts&, const ToolFacts&) = default;
};

std::vector<ToolFacts> FactsOf(const CTrend& holder) {
    std::vector<ToolFacts> facts;
    for (const auto& tool : holder.GetTrendList())
        facts.push_back({tool->kind, tool->barIndex, tool->price, tool->dateTime, tool->text,
                         tool->attribute.colour});
    return facts;
}

TEST_F(ChartViewsOnBroker, ASavedViewReopensWithItsChartAndTools) {
    ScriptedChartDialogs dialogs;
    ScopedChartDialogs scopedDialogs(dialogs);
    form_->SetPair("EUR/USD");
    ASSERT_TRUE(Load(101));
    // Weekly bars drawn as a line, chosen in the lists.
    PickLine(form_->PeriodCombo(), 9);  // 週足
    ASSERT_TRUE(WaitLoaded());
    ASSERT_EQ(107, form_->Period());
    PickLine(form_->StyleCombo(), 1);  // ラインチャート
    ASSERT_TRUE(WaitLoaded());
    ASSERT_EQ(0, form_->ChartStyle());
    ASSERT_GE(form_->Chart().GetRegionCount(), 2);
    form_->Chart().repaint();
    // The pane below the prices closed with its button.
    const std::vector<int32_t> shownBefore = form_->Current().shown;
    const platform::ui::Rect close = form_->Chart().GetRegion(1)->m_rcCloseBtn;
    ASSERT_FALSE(close.isEmpty());
    kxtest::MouseClick(&form_->Chart(), QPoint(close.left + 3, close.top + 3));
    const std::vector<int32_t> shown = form_->Current().shown;
    ASSERT_NE(shownBefore, shown);
    // A line dragged and a text with a bracket and a line break placed with the mouse.
    form_->Chart().repaint();
    Command(trendkind::CommandFromKind(trendkind::kLine));
    Drag(At(0.2, 0.3), At(0.7, 0.6));
    dialogs.Queue<TrendTextMembers>(chartdialogs::kTextInput, chartdialogs::kIdOk,
                                    [](TrendTextMembers& m) { m.text = "上値[抵抗]\n下値"; });
    Command(trendkind::CommandFromKind(trendkind::kText));
    kxtest::MouseClick(&form_->Chart(), At(0.5, 0.2));
    const std::vector<ToolFacts> drawn = FactsOf(PricePane());
    ASSERT_EQ(2u, drawn.size());
    ASSERT_EQ("上値[抵抗]\n下値", drawn[1].text);

    // Saved under a new name in the save dialog the button's menu opens.
    InDialog([](ChartNameSaveDlg& dialog) {
        TypeName(dialog, QStringLiteral("Weekly"));
        QTest::mouseClick(dialog.SaveButton(), Qt::LeftButton);
    });
    EXPECT_EQ((std::vector<std::string>{"保存", "-"}), Choose(form_->SaveViewButton(), 35000));
    ASSERT_EQ(std::vector<std::string>{"Weekly"}, form_->ChartViewNames());
    const std::string file =
        platform::ReadFileLimited(ViewFile(), platform::kMaxSettingsFileBytes).value_or("");
    EXPECT_NE(std::string::npos, file.find("[Weekly_TrendList_Start]\r\n[TrendMainProperty]\r\n"
                                           "Code=EUR/USD\r\nChartData=週足\r\n"
                                           "ChartStyle=ラインチャート\r\n"));
    EXPECT_NE(std::string::npos, file.find("\r\n[TREND_NORMAL]\r\n"));
    EXPECT_NE(std::string::npos, file.find("m_strText=上値\\x5B抵抗]\\x0A下値\r\n"));

    // The screen opened afresh shows the defaults until the view is chosen from the menu.
    Reopen();
    ASSERT_TRUE(Load(101));
    ASSERT_EQ("USD/JPY", form_->Pair());
    ASSERT_EQ((std::vector<std::string>{"保存", "-", "Weekly"}),
              Choose(form_->SaveViewButton(), 35001));
    EXPECT_EQ("Weekly", form_->PendingTrendList());
    EXPECT_EQ(0, PricePane().GetTrendCount());  // the tools wait for the data
    ASSERT_TRUE(WaitLoaded());
    EXPECT_EQ("", form_->PendingTrendList());
    EXPECT_EQ("EUR/USD", form_->Pair());
    EXPECT_EQ(107, form_->Period());
    EXPECT_EQ("週足", form_->PeriodCombo()->currentText().trimmed().toStdString());
    EXPECT_EQ(0, form_->ChartStyle());
    EXPECT_EQ("ラインチャート", form_->StyleCombo()->currentText().toStdString());
    EXPECT_EQ(shown, form_->Current().shown);
    EXPECT_EQ(drawn, FactsOf(PricePane()));
    for (const auto& tool : PricePane().GetTrendList())
        EXPECT_EQ(0, tool->selected);
    EXPECT_EQ((std::vector<std::string>{"保存", "-", "[x] Weekly"}),
              Choose(form_->SaveViewButton(), 0));
    EXPECT_EQ(0, form_->SkippedTrends());
    // The reopened view in both themes, for looking at (KX_RENDER_DIR).
    for (int32_t theme : {0, 1}) {
        ThemeManager()->ChangeTheme(theme);
        form_->ChangeTheme(theme);
        const QImage shot = form_->grab().toImage();
        ASSERT_FALSE(shot.isNull());
        if (const char* dir = std::getenv("KX_RENDER_DIR"))
            shot.save(QString::fromStdString(std::string(dir) + "/scr3002_view_reopened_theme" +
                                             std::to_string(theme) + ".png"));
    }
    ThemeManager()->ChangeTheme(0);
}

// A view file written elsewhere, with tools whose points lie past the chart's bars or whose
// price multiplier is nonsense: those sections are skipped, the good one is placed and the chart
// draws it.
TEST_F(ChartViewsOnBroker, ToolsOffTheBarsAreSkipped) {
    const std::string tool =
        "m_nStartIndex=5\r\nm_lStartData=15000000\r\nm_nEndIndex=%END%\r\nm_lEndData=15100000\r\n"
        "m_nThirdIndex=-99999999\r\nm_lThirdData=-1\r\nm_nTrendType=1\r\nm_bInfoDisplayOpt=0\r\n"
        "m_nMask=%MASK%\r\nm_nValidPoint=3\r\nm_strStartTime=\r\nm_strEndTime=\r\n"
        "m_strThirdTime=\r\nm_TimeKind=2\r\nm_bIsActive=1\r\nm_nGannDrawFlag=-1\r\n"
        "m_color=RGB(255,0,0)\r\nm_nThickness=1\r\nm_nLineStyle=0\r\n\r\n";
    const auto section = [&](const char* end, const char* mask) {
        std::string text = "[TREND_NORMAL]\r\n" + tool;
        text.replace(text.find("%END%"), 5, end);
        text.replace(text.find("%MASK%"), 6, mask);
        return text;
    };
    const std::string view =
        "[ChartViewName]\r\nChartViewName=Old\r\n[Old_Start]\r\n[JipyoMainProperty]\r\n"
        "ChartStyle=1\r\n[Old_End]\r\n[Old_TrendList_Start]\r\n[TrendMainProperty]\r\n"
        "Code=USD/JPY\r\nChartData=日足\r\nChartStyle=ローソク足\r\nRate=買気配\r\n"
        "Count=100\r\nSliderBarPos=100\r\n\r\n" +
        section("20", "100000") + section("2000000000", "100000") + section("30", "-7") +
        "[Old_TrendList_End]\r\n";
    ASSERT_TRUE(platform::WriteFileAtomically(ViewFile(), view).ok());
    Reopen();
    Choose(form_->SaveViewButton(), 35001);
    ASSERT_TRUE(WaitLoaded());
    ASSERT_GT(form_->Chart().MainTimeDataCell_GetDataCnt(), 20);
    EXPECT_EQ(2, form_->SkippedTrends());
    ASSERT_EQ(1, PricePane().GetTrendCount());
    EXPECT_EQ(20, PricePane().GetTrendList().front()->barIndex[1]);
    EXPECT_EQ(0, PricePane().GetTrendList().front()->selected);
    form_->Chart().repaint();
}

// Technical sets and views are reached from the two save buttons ("テクニカル保存▼" and
// "画面保存▼" were once missing, so nothing outside the tests saved or loaded them): each is
// saved, loaded, renamed and deleted through the button's menu and its save dialog, and the
// names and blocks in the user's files follow.
TEST_F(ChartViewsOnBroker, SetsAndViewsAreKeptThroughTheSaveButtons) {
    ASSERT_TRUE(Load(101));
    const std::vector<int32_t> full = form_->Current().shown;
    InDialog([](ChartNameSaveDlg& dialog) {
        TypeName(dialog, QStringLiteral("Full"));
        QTest::mouseClick(dialog.SaveButton(), Qt::LeftButton);
    });
    EXPECT_EQ((std::vector<std::string>{"保存", "-"}), Choose(form_->SaveTecButton(), 36000));
    ASSERT_NO_FATAL_FAILURE(ClosePaneBelowPrices());
    const std::vector<int32_t> fewer = form_->Current().shown;
    ASSERT_NE(full, fewer);
    InDialog([](ChartNameSaveDlg& dialog) {
        TypeName(dialog, QStringLiteral("Fewer"));
        QTest::mouseClick(dialog.SaveButton(), Qt::LeftButton);
    });
    Choose(form_->SaveTecButton(), 36000);
    ASSERT_EQ((std::vector<std::string>{"Full", "Fewer"}), form_->ChartTecNames());

    // Loading "Full" from the menu brings the closed pane back and marks the set.
    EXPECT_EQ((std::vector<std::string>{"保存", "-", "Full", "Fewer"}),
              Choose(form_->SaveTecButton(), 36001));
    ASSERT_TRUE(WaitLoaded());
    EXPECT_EQ(full, form_->Current().shown);
    EXPECT_EQ((std::vector<std::string>{"保存", "-", "[x] Full", "Fewer"}),
              Choose(form_->SaveTecButton(), 0));

    // "Fewer" renamed, "Full" deleted; a screen opened afresh reads the list and loads the set.
    InDialog([](ChartNameSaveDlg& dialog) {
        PickRow(dialog, 1);
        TypeName(dialog, QStringLiteral("Slim"));
        QTest::mouseClick(dialog.RenameButton(), Qt::LeftButton);
        PickRow(dialog, 0);
        QTest::mouseClick(dialog.DeleteButton(), Qt::LeftButton);
    });
    Choose(form_->SaveTecButton(), 36000);
    EXPECT_EQ(std::vector<std::string>{"Slim"}, form_->ChartTecNames());
    const std::string tec =
        platform::ReadFileLimited(TecFile(), platform::kMaxSettingsFileBytes).value_or("");
    EXPECT_NE(std::string::npos, tec.find("[Slim_Start]"));
    EXPECT_EQ(std::string::npos, tec.find("[Fewer_Start]"));
    EXPECT_EQ(std::string::npos, tec.find("[Full_Start]"));
    Reopen();
    ASSERT_TRUE(Load(101));
    ASSERT_EQ(full, form_->Current().shown);
    EXPECT_EQ((std::vector<std::string>{"保存", "-", "Slim"}),
              Choose(form_->SaveTecButton(), 36001));
    ASSERT_TRUE(WaitLoaded());
    EXPECT_EQ(fewer, form_->Current().shown);

    // A view of EUR/USD saved, renamed and loaded again from the other button, then deleted.
    form_->SetPair("EUR/USD");
    ASSERT_TRUE(Load(101));
    InDialog([](ChartNameSaveDlg& dialog) {
        TypeName(dialog, QStringLiteral("Euro"));
        QTest::mouseClick(dialog.SaveButton(), Qt::LeftButton);
        PickRow(dialog, 0);
        TypeName(dialog, QStringLiteral("ユーロ"));
        QTest::mouseClick(dialog.RenameButton(), Qt::LeftButton);
    });
    EXPECT_EQ((std::vector<std::string>{"保存", "-"}), Choose(form_->SaveViewButton(), 35000));
    EXPECT_EQ(std::vector<std::string>{"ユーロ"}, form_->ChartViewNames());
    Reopen();
    ASSERT_TRUE(Load(101));
    ASSERT_EQ("USD/JPY", form_->Pair());
    EXPECT_EQ((std::vector<std::string>{"保存", "-", "ユーロ"}),
              Choose(form_->SaveViewButton(), 35001));
    ASSERT_TRUE(WaitLoaded());
    EXPECT_EQ("EUR/USD", form_->Pair());
    InDialog([](ChartNameSaveDlg& dialog) {
        PickRow(dialog, 0);
        QTest::mouseClick(dialog.DeleteButton(), Qt::LeftButton);
    });
    Choose(form_->SaveViewButton(), 35000);
    EXPECT_EQ(std::vector<std::string>{}, form_->ChartViewNames());
    EXPECT_EQ(std::string::npos,
              platform::ReadFileLimited(ViewFile(), platform::kMaxSettingsFileBytes)
                  .value_or("")
                  .find("ユーロ"));
    EXPECT_EQ(std::vector<std::string>{}, Boxes());
}

}  // namespace
