// The technical settings dialog over a chart loaded from the simulated broker, driven as a person
// drives it: lines clicked, marks toggled with the space key, numbers typed, buttons clicked on
// the shown dialog. What the form holds afterwards (the shown list, the indicator records, the
// moving-average lines) and what the chart shows are checked; pictures of the dialog in both
// themes are kept with KX_RENDER_DIR.

#include <gtest/gtest.h>

#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTabWidget>
#include <QTest>
#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

#include "ChartEngineEx/dialogs/DJipyoGeneralAttPage.h"
#include "ChartEngineEx/dialogs/DJipyoGeneralPage.h"
#include "ChartScreenOnBroker.h"
#include "KXCommonLib/theme/CThemeManager.h"
#include "Scr3002/settings/ChartSettings.h"
#include "Scr3002/settings/TecSetup.h"
#include "kxtest/WindowInput.h"
#include "platform/ui/CheckListBox.h"
#include "platform/ui/Dialog.h"
#include "platform/ui/WindowOps.h"
#include "settings/CTecSetupDlg.h"

namespace {

using namespace std::chrono_literals;
namespace jg = chartpages::jipyo_general;

class TecSetupOnBroker : public scr3002test::ChartScreenOnBroker {
protected:
    void SetUp() override {
        Start(false);
        ASSERT_TRUE(Load(101));
        ASSERT_GT(form_->HeldBars(), 0);
    }

    static void Click(QWidget* widget) {
        ASSERT_NE(nullptr, widget);
        kxtest::MouseClick(widget, widget->rect().center());
    }
    static void ClickButton(CTecSetupDlg& dialog, int32_t id) { Click(dialog.control(id)); }
    // Clicks a line of a selector page's list, opening the page's tab first.
    static void ClickLine(CTecSetupDlg& dialog, int32_t page, int32_t kind) {
        if (dialog.SelectorSheet()->tabs()->currentIndex() != page)
            OpenSelectorTab(dialog, page);
        platform::ui::CheckListBox* list = dialog.IndicatorList(page);
        ASSERT_NE(nullptr, list);
        const int32_t row = RowOf(page, kind);
        ASSERT_GE(row, 0);
        list->scrollToItem(list->item(row));
        kxtest::MouseClick(list->viewport(), list->visualItemRect(list->item(row)).center());
    }
    // Toggles the mark of a line as the space key does it (the line is selected first).
    static void ToggleMark(CTecSetupDlg& dialog, int32_t page, int32_t kind) {
        ClickLine(dialog, page, kind);
        kxtest::KeyClick(dialog.IndicatorList(page), Qt::Key_Space, Qt::NoModifier, " ");
    }
    static void OpenSelectorTab(CTecSetupDlg& dialog, int32_t page) {
        QTabBar* bar = dialog.SelectorSheet()->tabs()->tabBar();
        kxtest::MouseClick(bar, bar->tabRect(page).center());
        ASSERT_EQ(page, dialog.SelectorSheet()->tabs()->currentIndex());
    }
    static int32_t RowOf(int32_t page, int32_t kind) {
        const auto& kinds = scr3002::kIndicator1Kinds;
        if (page == 0) {
            for (size_t i = 0; i < kinds.size(); ++i)
                if (kinds[i] == kind)
                    return static_cast<int32_t>(i);
            return -1;
        }
        for (size_t i = 0; i < scr3002::kIndicator2Kinds.size(); ++i)
            if (scr3002::kIndicator2Kinds[i] == kind)
                return static_cast<int32_t>(i);
        return -1;
    }
    // A parameter field of the settings sheet's shown page.
    static QLineEdit* Field(CTecSetupDlg& dialog, int32_t id) {
        for (QLineEdit* child : dialog.SettingsSheet()->findChildren<QLineEdit*>()) {
            if (platform::ui::ControlIdOf(child) == id && child->isVisible())
                return child;
        }
        return nullptr;
    }
    static void Type(QLineEdit* edit, const std::string& text) {
        ASSERT_NE(nullptr, edit);
        kxtest::MouseClick(edit, edit->rect().center());
        kxtest::KeyClick(edit, Qt::Key_A, Qt::ControlModifier);
        for (char c : text)
            kxtest::KeyClick(edit, Qt::Key_0 + (c - '0'), Qt::NoModifier, QString(QChar(c)));
    }
    const DJIPYOPROP& Item(int32_t kind) {
        for (const DJIPYOPROP& item : form_->Current().items)
            if (item.m_nTag == kind)
                return item;
        ADD_FAILURE() << "no item of kind " << kind;
        return form_->Current().items[0];
    }
    void FocusPrice() { form_->Chart().SetActiveRegion(0, 0); }
    // The chart loaded again showing these series.
    void ShowSeries(const std::vector<int32_t>& kinds) {
        form_->Current().shown = kinds;
        form_->SetChartData(101);
        ASSERT_TRUE(WaitLoaded());
    }
    void FocusPane(int32_t kind) {
        const int32_t pane = form_->Chart().GetRegionIndex(kind);
        ASSERT_NE(-1, pane) << kind;
        form_->Chart().SetActiveRegion(pane, 0);
    }
    // The lines of `after` that `before` lacks, for a failure's message.
    static std::string NewLines(const std::string& before, const std::string& after) {
        std::string added;
        size_t at = 0;
        while (at < after.size()) {
            size_t end = after.find("\r\n", at);
            end = end == std::string::npos ? after.size() : end;
            const std::string line = after.substr(at, end - at);
            if (before.find(line + "\r\n") == std::string::npos)
                added += line + "\n";
            at = end + 2;
        }
        return added;
    }
    // Every setting as the writer saves it.
    std::string SavedText() {
        std::string text;
        scr3002::SaveChartTecPropertyToString(form_->Settings(), form_->Current(), text);
        return text;
    }
};

// The dialog opens on the focused series: a pane indicator on "インジケータ2" with its line
// selected, an average of the price pane on "インジケータ１", an average of the volume pane as
// the volume chart (kind 1).
TEST_F(TecSetupOnBroker, OpensOnTheFocusedSeries) {
    form_->RateCombo()->setCurrentIndex(1);  // trade prices: the volume pane has averages
    form_->OnCbnSelchangeComboRate();
    ASSERT_TRUE(WaitLoaded());
    form_->Current().shown = {0, 2, 1, 28};
    form_->SetChartData(101);
    ASSERT_TRUE(WaitLoaded());
    CCanvas& chart = form_->Chart();
    struct Case {
        const char* what;
        std::function<void()> focus;
        int32_t page;
        int32_t kind;
    };
    const Case cases[] = {
        {"RSI pane", [&] { chart.SetActiveRegion(chart.GetRegionIndex(28), 0); }, 1, 28},
        {"price average", [&] { chart.SetActiveObjectInTopRegion(2, 0); }, 0, 2},
        {"volume average",
         [&] {
             const int32_t pane = form_->VolumePane();
             chart.SetActiveRegion(pane, chart.GetRegion(pane)->GetDrawObjectIndex(2));
         },
         1, 1},
        {"price series", [&] { chart.SetActiveRegion(0, 0); }, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        c.focus();
        RunTecDialog([&](CTecSetupDlg& dialog) {
            EXPECT_EQ(c.kind, dialog.m_nCurrentKind);
            EXPECT_EQ(c.page, dialog.SelectorSheet()->activeIndex());
            platform::ui::CheckListBox* list = dialog.IndicatorList(c.page);
            ASSERT_NE(nullptr, list);
            EXPECT_EQ(RowOf(c.page, c.kind), list->currentSelection());
            ClickButton(dialog, platform::ui::kIdCancelButton);
        });
    }
}

// The price chart's line cannot lose its mark and stays first; a first-page kind marked goes
// in list order; unmarking a pane indicator removes it, a newly marked one goes last; the chart
// is loaded again after OK.
TEST_F(TecSetupOnBroker, MarksBecomeTheShownList) {
    ShowSeries({0, 2, 28, 1, 33});
    const size_t loads = form_->SentPages().size();
    FocusPrice();
    const int32_t code = RunTecDialog([&](CTecSetupDlg& dialog) {
        platform::ui::CheckListBox* first = dialog.IndicatorList(0);
        ASSERT_NE(nullptr, first);
        EXPECT_EQ(2, first->check(0));
        ToggleMark(dialog, 0, 0);
        EXPECT_EQ(2, first->check(0));
        ToggleMark(dialog, 0, 13);  // Bollinger band
        EXPECT_EQ(1, first->check(RowOf(0, 13)));
        OpenSelectorTab(dialog, 1);
        ToggleMark(dialog, 1, 28);  // RSI off
        ToggleMark(dialog, 1, 32);  // ADX on
        ToggleMark(dialog, 1, 36);  // CCI on
        ClickButton(dialog, platform::ui::kIdOkButton);
    });
    EXPECT_EQ(platform::ui::kIdOkButton, code);
    EXPECT_EQ((std::vector<int32_t>{0, 2, 13, 1, 33, 36, 32}), form_->Current().shown);
    ASSERT_TRUE(WaitLoaded());
    EXPECT_GT(form_->SentPages().size(), loads);
    // The Bollinger band and the three pane indicators are on the chart.
    EXPECT_NE(-1, form_->Chart().GetRegionIndex(13));
    for (int32_t kind : {33, 36, 32})
        EXPECT_NE(-1, form_->Chart().GetRegionIndex(kind)) << kind;
    EXPECT_EQ(-1, form_->Chart().GetRegionIndex(28));
}

// When "インジケータ2" was never opened, OK leaves the pane indicators as they were.
TEST_F(TecSetupOnBroker, UnopenedSecondPageKeepsThePaneIndicators) {
    ShowSeries({0, 2, 28, 1, 21});
    FocusPrice();
    RunTecDialog([&](CTecSetupDlg& dialog) {
        ToggleMark(dialog, 0, 2);  // the moving average off
        EXPECT_EQ(nullptr, dialog.IndicatorList(1));
        ClickButton(dialog, platform::ui::kIdOkButton);
    });
    EXPECT_EQ((std::vector<int32_t>{0, 21, 28, 1}), form_->Current().shown);
}

// An edit survives a switch to another series and back; キャンセル drops every edit; OK hands
// them over.
TEST_F(TecSetupOnBroker, EditsSurviveSwitchingAndCancelDropsThem) {
    ShowSeries({0, 2, 28, 36});
    const int32_t rsi = Item(28).m_Param.m_nValue[0];
    const int32_t cci = Item(36).m_Param.m_nValue[0];
    for (int32_t end : {platform::ui::kIdCancelButton, platform::ui::kIdOkButton}) {
        SCOPED_TRACE(end);
        FocusPane(28);
        RunTecDialog([&](CTecSetupDlg& dialog) {
            Type(Field(dialog, jg::kEdit[0]), "21");
            ClickLine(dialog, 1, 36);
            EXPECT_EQ(36, dialog.m_nCurrentKind);
            Type(Field(dialog, jg::kEdit[0]), "30");
            ClickLine(dialog, 1, 28);
            ASSERT_NE(nullptr, Field(dialog, jg::kEdit[0]));
            EXPECT_EQ("21", Field(dialog, jg::kEdit[0])->text().toStdString());
            ClickLine(dialog, 1, 36);
            EXPECT_EQ("30", Field(dialog, jg::kEdit[0])->text().toStdString());
            EXPECT_EQ((std::vector<int32_t>{28, 36}), dialog.WorkingKinds());
            // Nothing reaches the form before OK.
            EXPECT_EQ(rsi, Item(28).m_Param.m_nValue[0]);
            ClickButton(dialog, end);
        });
        const bool ok = end == platform::ui::kIdOkButton;
        EXPECT_EQ(ok ? 21 : rsi, Item(28).m_Param.m_nValue[0]);
        EXPECT_EQ(ok ? 30 : cci, Item(36).m_Param.m_nValue[0]);
        ASSERT_TRUE(WaitLoaded());
    }
}

// A width chosen on the line page ("スタイル設定") reaches the indicator's record after OK.
TEST_F(TecSetupOnBroker, LinePageWidthReachesTheRecord) {
    ShowSeries({0, 2, 28});
    ASSERT_EQ(1, Item(28).m_LineProps.m_Line[0].m_nThickness);
    FocusPane(28);
    RunTecDialog([&](CTecSetupDlg& dialog) {
        QTabBar* bar = dialog.SettingsSheet()->tabs()->tabBar();
        kxtest::MouseClick(bar, bar->tabRect(1).center());
        QWidget* width = nullptr;
        for (QWidget* child : dialog.SettingsSheet()->findChildren<QWidget*>()) {
            if (platform::ui::ControlIdOf(child) == chartpages::jipyo_att::kWidth[0])
                width = child;
        }
        ASSERT_NE(nullptr, width);
        width->setFocus();
        kxtest::KeyClick(width, Qt::Key_Down);
        ClickButton(dialog, platform::ui::kIdOkButton);
    });
    EXPECT_EQ(2, Item(28).m_LineProps.m_Line[0].m_nThickness);
}

// The moving average's rows keep their edits across a switch; OK makes them the lines' periods
// and labels.
TEST_F(TecSetupOnBroker, MovingAverageRowsBecomeTheLines) {
    form_->Chart().SetActiveObjectInTopRegion(2, 0);
    RunTecDialog([&](CTecSetupDlg& dialog) {
        EXPECT_EQ(2, dialog.m_nCurrentKind);
        Type(Field(dialog, jg::kEdit[1]), "33");
        ClickLine(dialog, 0, 13);
        ClickLine(dialog, 0, 2);
        EXPECT_EQ("33", Field(dialog, jg::kEdit[1])->text().toStdString());
        ClickButton(dialog, platform::ui::kIdOkButton);
    });
    EXPECT_EQ(33, form_->Settings().ma.period[1]);
    EXPECT_EQ(" 33 MA", form_->Current().data.m_MaProp[1].m_LineProps.m_Line[0].m_strName);
    EXPECT_EQ(33, form_->Current().data.m_MaProp[1].m_Param.m_nValue[0]);
}

// 適用 hands the settings over and loads the chart again while the dialog stays open.
TEST_F(TecSetupOnBroker, ApplyRebuildsTheChartAtOnce) {
    ShowSeries({0, 2, 1});
    FocusPrice();
    RunTecDialog([&](CTecSetupDlg& dialog) {
        OpenSelectorTab(dialog, 1);
        ToggleMark(dialog, 1, 33);  // MACD on
        const size_t loads = form_->SentPages().size();
        ClickButton(dialog, CTecSetupDlg::kIdApply);
        EXPECT_TRUE(dialog.isVisible());
        EXPECT_GT(form_->SentPages().size(), loads);
        ASSERT_TRUE(WaitLoaded());
        EXPECT_NE(-1, form_->Chart().GetRegionIndex(33));
        EXPECT_TRUE(dialog.isVisible());
        ClickButton(dialog, platform::ui::kIdCancelButton);
    });
    EXPECT_EQ((std::vector<int32_t>{0, 2, 1, 33}), form_->Current().shown);
}

// 初期値 puts the reserve values into the pages and sends nothing to the form; without a
// selected line it does nothing.
TEST_F(TecSetupOnBroker, DefaultFillsTheReserveValuesAndSendsNothing) {
    ShowSeries({0, 2, 28});
    int32_t reserveRsi = 0;
    for (const DJIPYOPROP& r : form_->Reserve().jipyo)
        if (r.m_nTag == 28)
            reserveRsi = r.m_Param.m_nValue[0];
    // The form holds another period than the reserve.
    FocusPane(28);
    RunTecDialog([&](CTecSetupDlg& dialog) {
        Type(Field(dialog, jg::kEdit[0]), "40");
        ClickButton(dialog, platform::ui::kIdOkButton);
    });
    ASSERT_TRUE(WaitLoaded());
    ASSERT_EQ(40, Item(28).m_Param.m_nValue[0]);
    const std::string before = SavedText();
    const size_t loads = form_->SentPages().size();
    FocusPane(28);
    RunTecDialog([&](CTecSetupDlg& dialog) {
        EXPECT_EQ("40", Field(dialog, jg::kEdit[0])->text().toStdString());
        ClickButton(dialog, CTecSetupDlg::kIdDefault);
        EXPECT_EQ(std::to_string(reserveRsi), Field(dialog, jg::kEdit[0])->text().toStdString());
        EXPECT_EQ(40, Item(28).m_Param.m_nValue[0]);
        EXPECT_EQ(loads, form_->SentPages().size());
        ClickButton(dialog, platform::ui::kIdCancelButton);
    });
    EXPECT_EQ(before, SavedText());
    // Nothing focused: no line is selected and 初期値 changes nothing.
    form_->Chart().SetActiveRegion(-1, 0);
    RunTecDialog([&](CTecSetupDlg& dialog) {
        EXPECT_EQ(-1, dialog.IndicatorList(0)->currentSelection());
        ClickButton(dialog, CTecSetupDlg::kIdDefault);
        ClickButton(dialog, platform::ui::kIdOkButton);
    });
    EXPECT_EQ(before, SavedText());
}

// OK without edits, opened on any series of either page, leaves every setting as it was (the
// Set members fill the pages, the Get members copy the same values back).
TEST_F(TecSetupOnBroker, OkWithoutEditsKeepsEverySetting) {
    // The order OK gives the defaults' list (0, 2, 1, 21): the first page's kinds lead.
    ShowSeries({0, 2, 21, 1});
    const std::string before = SavedText();
    const std::vector<int32_t> shown = form_->Current().shown;
    std::vector<int32_t> kinds(scr3002::kIndicator1Kinds.begin(), scr3002::kIndicator1Kinds.end());
    kinds.insert(kinds.end(), scr3002::kIndicator2Kinds.begin(), scr3002::kIndicator2Kinds.end());
    FocusPrice();
    RunTecDialog([&](CTecSetupDlg& dialog) {
        OpenSelectorTab(dialog, 1);
        OpenSelectorTab(dialog, 0);
        for (int32_t kind : kinds) {
            SCOPED_TRACE(kind);
            const int32_t page = RowOf(0, kind) >= 0 ? 0 : 1;
            if (dialog.SelectorSheet()->tabs()->currentIndex() != page)
                OpenSelectorTab(dialog, page);
            ClickLine(dialog, page, kind);
            ASSERT_EQ(kind, dialog.m_nCurrentKind);
            // Each of the settings sheet's pages is opened once.
            QTabBar* bar = dialog.SettingsSheet()->tabs()->tabBar();
            for (int tab = bar->count() - 1; tab >= 0; --tab)
                kxtest::MouseClick(bar, bar->tabRect(tab).center());
        }
        ClickButton(dialog, platform::ui::kIdOkButton);
    });
    EXPECT_EQ(shown, form_->Current().shown);
    const std::string after = SavedText();
    EXPECT_EQ("", NewLines(before, after));
    EXPECT_EQ(before, after);
}

// Series deleted on the chart with the Delete key: a pane indicator leaves the shown list; a
// price or volume average clears the use flag of the first line of its family with its period.
TEST_F(TecSetupOnBroker, SeriesDeletedOnTheChartKeepTheListsInStep) {
    form_->RateCombo()->setCurrentIndex(1);  // trade prices: the volume pane has averages
    form_->OnCbnSelchangeComboRate();
    ASSERT_TRUE(WaitLoaded());
    ShowSeries({0, 2, 1, 28});
    CCanvas& chart = form_->Chart();
    const auto pressDelete = [&] {
        chart.setFocus();
        kxtest::KeyClick(&chart, Qt::Key_Delete);
    };
    ASSERT_EQ(1, form_->Settings().ma.used[0]);
    ASSERT_EQ(1, form_->Settings().ma.used[6]);
    const scr3002::MaFamily before = form_->Settings().ma;
    FocusPane(28);
    pressDelete();
    EXPECT_EQ((std::vector<int32_t>{0, 2, 1}), form_->Current().shown);
    EXPECT_EQ(-1, chart.GetRegionIndex(28));
    chart.SetActiveObjectInTopRegion(2, 0);  // the first price average (period 5)
    pressDelete();
    EXPECT_EQ(0, form_->Settings().ma.used[0]);
    EXPECT_EQ(before.used[1], form_->Settings().ma.used[1]);
    EXPECT_EQ(1, form_->Settings().ma.used[6]);  // the volume line of period 5 stays
    const int32_t pane = form_->VolumePane();
    ASSERT_GE(pane, 0);
    chart.SetActiveRegion(pane, chart.GetRegion(pane)->GetDrawObjectIndex(2));
    pressDelete();
    EXPECT_EQ(0, form_->Settings().ma.used[6]);
    EXPECT_EQ(before.used[7], form_->Settings().ma.used[7]);
    EXPECT_EQ((std::vector<int32_t>{0, 2, 1}), form_->Current().shown);
}

// The dialog on the price chart and on the moving average in both themes (KX_RENDER_DIR).
TEST_F(TecSetupOnBroker, DialogInBothThemes) {
    const char* dir = std::getenv("KX_RENDER_DIR");
    for (int theme : {0, 1}) {
        ThemeManager()->ChangeTheme(theme);
        form_->ChangeTheme(theme);
        for (int32_t kind : {0, 2, 28}) {
            if (kind == 0)
                FocusPrice();
            else if (kind == 2)
                form_->Chart().SetActiveObjectInTopRegion(2, 0);
            else
                form_->Chart().SetActiveRegion(-1, 0);
            RunTecDialog([&](CTecSetupDlg& dialog) {
                if (kind == 28) {
                    OpenSelectorTab(dialog, 1);
                    ClickLine(dialog, 1, 28);
                }
                QTest::qWait(20);
                const QImage shot = dialog.grab().toImage();
                ASSERT_FALSE(shot.isNull());
                if (dir != nullptr)
                    shot.save(QString::fromStdString(std::string(dir) + "/scr3002_tec_kind" +
                                                     std::to_string(kind) + "_theme" +
                                                     std::to_string(theme) + ".png"));
                ClickButton(dialog, platform::ui::kIdCancelButton);
            });
        }
    }
    ThemeManager()->ChangeTheme(0);
}

}  // namespace
