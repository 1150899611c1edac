// The chart screen's technical sets as the screen opens and saves them: the reserve copies taken
// from the shipped settings file (or the built-in defaults without it), the name lists of the
// user's set and view files, and the save command writing a set and its name into the user's
// set file.

#include <gtest/gtest.h>

#include <QApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QWidget>
#include <filesystem>
#include <string>
#include <vector>

#include "ChartEngineEx/panes/CRegionCanvas.h"
#include "KXBizManager/login/CLoginInfoManager.h"
#include "KXBizManager/records/CAccountInfo.h"
#include "KXCommonLib/theme/CThemeManager.h"
#include "Scr3002/history/ChartBars.h"
#include "Scr3002/settings/ChartSettingsText.h"
#include "Scr3002Form.h"
#include "kxtest/TempDir.h"
#include "kxtest/TestApp.h"
#include "platform/core/AppPath.h"
#include "platform/core/Files.h"
#include "platform/ui/ListBox.h"
#include "platform/ui/MessageBox.h"
#include "views/ChartNameSaveDlg.h"

namespace {

namespace fs = std::filesystem;

constexpr const char* kLogin = "zq100002";

void LogInForSets(const std::string& loginId) {
    CAccountInfo account;
    account.loginId = loginId;
    LoginInfoManager()->SetAccountInfo(account);
}

std::string ReadSetFile(const std::string& path) {
    return platform::ReadFileLimited(path, platform::kMaxSettingsFileBytes).value_or("");
}

// An install folder of its own: the build's shipped files, the settings file as the test gives
// it (none when `shipped` is null), and the user's folder.
struct TechSetInstall {
    explicit TechSetInstall(const std::string* shipped) {
        kxtest::TestApp();
        for (const char* folder : {"Config", "Image"})
            fs::create_symlink(fs::path(KX_DIST_DIR) / folder, fs::path(app.path()) / folder);
        fs::create_directory(fs::path(app.path()) / "Data");
        for (const auto& entry : fs::directory_iterator(fs::path(KX_DIST_DIR) / "Data")) {
            if (entry.path().filename() != "ChartTecProperty.dat")
                fs::create_symlink(entry.path(),
                                   fs::path(app.path()) / "Data" / entry.path().filename());
        }
        if (shipped != nullptr) {
            EXPECT_TRUE(platform::WriteFileAtomically(ShippedPath(), *shipped).ok());
        }
        platform::SetAppPathForTesting(app.path());
        LogInForSets(kLogin);
        host.resize(900, 600);
    }
    ~TechSetInstall() {
        LogInForSets("");
        platform::SetAppPathForTesting(KX_DIST_DIR);
    }
    std::string ShippedPath() const { return app.path() + "/Data/ChartTecProperty.dat"; }
    std::string UserFile(const char* name) const {
        return app.path() + "/User/" + kLogin + "/" + name;
    }
    // A form opened as the framework opens it; the caller deletes it.
    Scr3002Form* Open() {
        auto* form = new Scr3002Form;
        EXPECT_TRUE(form->CreateForm(&host));
        form->OnInitialUpdate();
        return form;
    }
    kxtest::TempDir app;
    QWidget host;
};

std::string ShippedSettingsText() {
    return ReadSetFile(std::string(KX_DIST_DIR) + "/Data/ChartTecProperty.dat");
}

// The reserve copies are the shipped file's values, also where they differ from the built-in
// defaults; without the shipped file they are the built-in defaults.
TEST(Scr3002TechSets, ReserveCopiesAreTakenFromTheStartUpLoad) {
    std::string shipped = ShippedSettingsText();
    ASSERT_FALSE(shipped.empty());
    scr3002::SetValue("MaPeriod", "MaPeriod1", "7", shipped);
    scr3002::SetValue("JipyoProperty", "Param_RSI", "21", shipped);
    scr3002::SetValue("JipyoMainProperty", "ChartStyle", "3", shipped);
    {
        TechSetInstall install(&shipped);
        Scr3002Form* form = install.Open();
        const scr3002::ReserveChartSettings& reserve = form->Reserve();
        EXPECT_EQ(7, reserve.ma.period[0]);
        EXPECT_EQ(form->Settings().ma.period, reserve.ma.period);
        EXPECT_EQ(form->Settings().ema.used, reserve.ema.used);
        EXPECT_EQ(form->Settings().chartStyle, reserve.chartStyle);
        EXPECT_EQ(form->Settings().bollingerUsed, reserve.bollingerUsed);
        const scr3002::IndicatorSpec* rsi = nullptr;
        int row = 0;
        for (; row < scr3002::kIndicatorCount; ++row) {
            if (scr3002::IndicatorTable()[row].word == "RSI") {
                rsi = &scr3002::IndicatorTable()[row];
                break;
            }
        }
        ASSERT_NE(nullptr, rsi);
        EXPECT_EQ(21, reserve.jipyo[row].m_Param.m_nValue[0]);
        EXPECT_EQ(form->Settings().data.m_MaProp[0].m_LineProps.m_Line[0].m_crLine,
                  reserve.data.m_MaProp[0].m_LineProps.m_Line[0].m_crLine);
        EXPECT_EQ("Default", form->ChartTecName());
        delete form;
    }
    {
        TechSetInstall install(nullptr);
        Scr3002Form* form = install.Open();
        scr3002::ChartSettings builtIn;
        scr3002::InitChartTecProp(builtIn);
        EXPECT_EQ(builtIn.ma.period, form->Reserve().ma.period);
        EXPECT_EQ(builtIn.ma.used, form->Reserve().ma.used);
        EXPECT_EQ(builtIn.jipyo[5].m_Param.m_nValue, form->Reserve().jipyo[5].m_Param.m_nValue);
        EXPECT_EQ("", form->ChartTecName());
        delete form;
    }
}

// The set and view names come from the user's files, split at ":" and trimmed, in file order;
// a missing file or key gives no names.
TEST(Scr3002TechSets, NameListsAreReadFromTheUsersFiles) {
    struct Case {
        const char* tecFile;   // null: no file
        const char* viewFile;  // null: no file
        std::vector<std::string> tecs;
        std::vector<std::string> views;
    };
    const Case cases[] = {
        {"[ChartTecName]\r\nChartTecName=A:B: C \r\n[A_Start]\r\n[A_End]\r\n",
         "[ChartViewName]\r\nChartViewName=V1:V2\r\n",
         {"A", "B", "C"},
         {"V1", "V2"}},
        {nullptr, nullptr, {}, {}},
        {"[ChartTecName]\r\nChartTecName=\r\n", "[Other]\r\nChartViewName=X\r\n", {}, {}},
        {"[ChartTecName]\r\nChartTecName=Only", nullptr, {"Only"}, {}},
    };
    for (const Case& c : cases) {
        TechSetInstall install(nullptr);
        if (c.tecFile != nullptr) {
            ASSERT_TRUE(
                platform::WriteFileAtomically(install.UserFile("ChartTecProperty.dat"), c.tecFile)
                    .ok());
        }
        if (c.viewFile != nullptr) {
            ASSERT_TRUE(
                platform::WriteFileAtomically(install.UserFile("ChartViewProperty.dat"), c.viewFile)
                    .ok());
        }
        Scr3002Form* form = install.Open();
        EXPECT_EQ(c.tecs, form->ChartTecNames()) << (c.tecFile ? c.tecFile : "(none)");
        EXPECT_EQ(c.views, form->ChartViewNames()) << (c.viewFile ? c.viewFile : "(none)");
        delete form;
    }
}

// The save command: the first save copies the shipped file to the user's and adds the set's
// block and name; saving the same name again keeps one block and one name; a second name joins
// the list; a screen opened afterwards lists both.
TEST(Scr3002TechSets, SaveCommandWritesTheSetAndItsName) {
    const std::string shipped = ShippedSettingsText();
    TechSetInstall install(&shipped);
    const std::string user = install.UserFile("ChartTecProperty.dat");
    Scr3002Form* form = install.Open();
    ASSERT_FALSE(fs::exists(user));

    form->OnChartTecSave("Mine");
    std::string text = ReadSetFile(user);
    EXPECT_EQ(0u, text.find(shipped));
    EXPECT_NE(std::string::npos, text.find("[Mine_Start]\r\n"));
    std::string list;
    EXPECT_TRUE(scr3002::GetValueString("ChartTecName", "ChartTecName", text, list));
    EXPECT_EQ("Mine", list);
    EXPECT_EQ(std::vector<std::string>{"Mine"}, form->ChartTecNames());

    form->Current().data.m_MaProp[0].m_LineProps.m_Line[0].m_nThickness = 3;
    form->OnChartTecSave("Mine");
    text = ReadSetFile(user);
    const size_t block = text.find("[Mine_Start]");
    EXPECT_EQ(std::string::npos, text.find("[Mine_Start]", block + 1));
    const std::string body = text.substr(block, text.find("[Mine_End]") - block);
    int width = 0;
    EXPECT_TRUE(scr3002::GetValue("MaThick", "MaThick1", 0, body, width));
    EXPECT_EQ(3, width);
    EXPECT_EQ(std::vector<std::string>{"Mine"}, form->ChartTecNames());

    form->OnChartTecSave("Two");
    text = ReadSetFile(user);
    EXPECT_TRUE(scr3002::GetValueString("ChartTecName", "ChartTecName", text, list));
    EXPECT_EQ("Mine:Two", list);
    EXPECT_TRUE(text.ends_with("[Two_End]\r\n"));
    delete form;

    form = install.Open();
    EXPECT_EQ((std::vector<std::string>{"Mine", "Two"}), form->ChartTecNames());
    delete form;
}

// An indicator pane closed with its button on the chart leaves the shown list, so the next
// rebuild and the next save go without it.
TEST(Scr3002TechSets, AnIndicatorClosedOnTheChartLeavesTheShownList) {
    TechSetInstall install(nullptr);
    Scr3002Form* form = install.Open();
    form->setGeometry(0, 0, 900, 600);
    install.host.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&install.host));
    std::vector<scr3002::HistoryRecord> page;
    for (int i = 0; i < 120; ++i) {
        const int close = 150000 + (i * 7919) % 900;
        page.push_back({std::to_string(20260101 + (i / 28) * 100 + i % 28), "000000",
                        std::to_string(close - 50), std::to_string(close + 200),
                        std::to_string(close - 200), std::to_string(close), "1000", "0"});
    }
    scr3002::BarCollector bars;
    bars.AddPage(page, scr3002::VolumeSource::BarVolume);
    form->Current().shown = {0, 28, 33};  // RSI and MACD in panes of their own
    ASSERT_TRUE(form->BuildChart(bars.Bars(), 101, 3, "USD/JPY"));
    ASSERT_EQ(3, form->Chart().GetRegionCount());
    form->Chart().repaint();
    const platform::ui::Rect button = form->Chart().GetRegion(1)->m_rcCloseBtn;
    ASSERT_FALSE(button.isEmpty());
    QTest::mouseClick(&form->Chart(), Qt::LeftButton, {}, QPoint(button.left + 3, button.top + 3));
    EXPECT_EQ(2, form->Chart().GetRegionCount());
    EXPECT_EQ((std::vector<int32_t>{0, 33}), form->Current().shown);
    delete form;
}

std::string ListOf(const std::string& text, const char* list) {
    std::string value;
    scr3002::GetValueString(list, list, text, value);
    return value;
}

// Views and sets saved, loaded from their menus, renamed and deleted, each followed in the file;
// the menus give 35001+i and 36001+i and check the one last loaded, never both kinds.
TEST(Scr3002TechSets, ViewsAndSetsFollowTheirFilesAndMenus) {
    const std::string shipped = ShippedSettingsText();
    TechSetInstall install(&shipped);
    const std::string views = install.UserFile("ChartViewProperty.dat");
    Scr3002Form* form = install.Open();
    form->MutableSettings().ma.period[0] = 9;
    form->OnChartViewSave("V1");
    form->MutableSettings().ma.period[0] = 11;
    form->OnChartViewSave("V2");
    form->OnChartTecSave("S");
    std::string text = ReadSetFile(views);
    EXPECT_EQ("V1:V2", ListOf(text, "ChartViewName"));
    EXPECT_LT(text.find("[V1_Start]\r\n"), text.find("[V2_Start]\r\n"));
    EXPECT_EQ(std::string::npos, text.find("\r\n\r\n"));
    EXPECT_EQ(std::string::npos, text.find("_TrendList_Start]"));

    form->OnChartViewSetup(35001);
    EXPECT_EQ(9, form->Settings().ma.period[0]);
    EXPECT_EQ(0, form->SelectedView());
    EXPECT_EQ(-1, form->SelectedTec());
    platform::ui::MenuModel menu = form->ChartViewMenu();
    ASSERT_EQ(4u, menu.count());
    EXPECT_EQ(35000, menu.item(0).id);
    EXPECT_EQ(35001, menu.item(2).id);
    EXPECT_TRUE(menu.item(2).checked);
    EXPECT_FALSE(menu.item(3).checked);

    form->OnChartTecSetup(36001);
    EXPECT_EQ(11, form->Settings().ma.period[0]);
    EXPECT_EQ(0, form->SelectedTec());
    EXPECT_EQ(-1, form->SelectedView());
    EXPECT_FALSE(form->ChartViewMenu().item(2).checked);
    EXPECT_TRUE(form->ChartTecMenu().item(2).checked);
    EXPECT_EQ(36001, form->ChartTecMenu().item(2).id);
    form->OnChartTecSetup(36002);  // past the list: nothing
    EXPECT_EQ(0, form->SelectedTec());

    form->OnChartViewRename("V1", "W");
    text = ReadSetFile(views);
    EXPECT_EQ("W:V2", ListOf(text, "ChartViewName"));
    EXPECT_NE(std::string::npos, text.find("[W_Start]\r\n"));
    EXPECT_EQ(std::string::npos, text.find("[V1_"));
    form->OnChartViewDelete("V2");
    text = ReadSetFile(views);
    EXPECT_EQ("W", ListOf(text, "ChartViewName"));
    EXPECT_EQ(std::string::npos, text.find("[V2_"));
    form->OnChartTecDelete("S");
    text = ReadSetFile(install.UserFile("ChartTecProperty.dat"));
    std::string list = "x";
    EXPECT_TRUE(scr3002::GetValueString("ChartTecName", "ChartTecName", text, list));
    EXPECT_EQ("", list);
    EXPECT_EQ(std::string::npos, text.find("[S_Start]"));
    delete form;

    form = install.Open();
    EXPECT_EQ(std::vector<std::string>{"W"}, form->ChartViewNames());
    EXPECT_TRUE(form->ChartTecNames().empty());
    delete form;
}

// The technical-set save dialog driven with keys and clicks: a trimmed name is saved, bad
// characters and a rename onto an existing name are refused with their messages, an existing
// name is overwritten only after the question, ▲ on the first and ▼ on the last line do nothing,
// and the edit takes 16 double-byte characters but not a 17th.
TEST(Scr3002TechSets, SaveDialogChecksNamesAndFollowsTheList) {
    const std::string shipped = ShippedSettingsText();
    TechSetInstall install(&shipped);
    Scr3002Form* form = install.Open();
    platform::ui::ScriptedMessageBoxRunner boxes;
    platform::ui::ScopedMessageBoxRunner useBoxes(boxes);
    ChartNameSaveDlg dialog(ChartNameSaveDlg::Kind::Tec, form, {}, "", &install.host);
    dialog.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));
    const auto type = [&](const char* text) {
        dialog.NameEdit()->setFocus();
        dialog.NameEdit()->selectAll();
        QTest::keyClicks(dialog.NameEdit(), QString::fromUtf8(text));
    };
    type(" name ");
    QTest::mouseClick(dialog.SaveButton(), Qt::LeftButton);
    EXPECT_EQ(std::vector<std::string>{"name"}, form->ChartTecNames());
    EXPECT_EQ(std::vector<std::string>{"name"}, dialog.Names());

    type("a:b");
    QTest::mouseClick(dialog.SaveButton(), Qt::LeftButton);
    ASSERT_EQ(1u, boxes.shown().size());
    EXPECT_EQ("テクニカル名には次の文字は使えません：\n\\/:*?<>|[]", boxes.shown()[0].request.text);
    type("x_TrendList");
    QTest::mouseClick(dialog.SaveButton(), Qt::LeftButton);
    EXPECT_EQ(2u, boxes.shown().size());
    EXPECT_EQ(std::vector<std::string>{"name"}, form->ChartTecNames());

    type("other");
    QTest::mouseClick(dialog.SaveButton(), Qt::LeftButton);
    type("name");
    boxes.answerNext(platform::ui::kIdNo);
    QTest::mouseClick(dialog.SaveButton(), Qt::LeftButton);
    ASSERT_EQ(3u, boxes.shown().size());
    EXPECT_EQ("同一テクニカル名が存在します。上書きしますか？", boxes.shown()[2].request.text);
    EXPECT_EQ((std::vector<std::string>{"name", "other"}), form->ChartTecNames());

    // "other" is selected: renaming it onto "name" is refused.
    ASSERT_EQ(1, dialog.NameList()->currentSelection());
    type("name");
    QTest::mouseClick(dialog.RenameButton(), Qt::LeftButton);
    ASSERT_EQ(4u, boxes.shown().size());
    EXPECT_EQ("同一テクニカル名が存在します。", boxes.shown()[3].request.text);
    type("third");
    QTest::mouseClick(dialog.RenameButton(), Qt::LeftButton);
    EXPECT_EQ((std::vector<std::string>{"name", "third"}), form->ChartTecNames());

    QTest::mouseClick(dialog.DownButton(), Qt::LeftButton);  // the last line
    EXPECT_EQ("third", dialog.NameList()->text(1));
    QTest::mouseClick(dialog.UpButton(), Qt::LeftButton);
    EXPECT_EQ("third", dialog.NameList()->text(0));
    QTest::mouseClick(dialog.UpButton(), Qt::LeftButton);  // the first line
    EXPECT_EQ("third", dialog.NameList()->text(0));

    dialog.NameEdit()->clear();
    dialog.NameEdit()->setFocus();
    // Each character as a key press carrying its text, as an input method delivers it.
    for (QChar c : QString::fromUtf8("ドル円ドル円ドル円ドル円ドル円ドル"))
        QTest::sendKeyEvent(QTest::Click, dialog.NameEdit(), Qt::Key_unknown, QString(c), {});
    EXPECT_EQ("ドル円ドル円ドル円ドル円ドル円ド", dialog.NameEdit()->text().toStdString());

    QTest::mouseClick(dialog.CloseButton(), Qt::LeftButton);
    EXPECT_EQ((std::vector<std::string>{"third", "name"}), dialog.Names());
    EXPECT_EQ(4u, boxes.shown().size());
    delete form;
}

// The menu's "保存" runs the dialog modally; the order the user gave the names there becomes the
// form's list and the file's, and the menu mark of that kind is cleared.
TEST(Scr3002TechSets, TheDialogsOrderReachesTheFormAndTheFile) {
    const std::string shipped = ShippedSettingsText();
    TechSetInstall install(&shipped);
    Scr3002Form* form = install.Open();
    form->OnChartTecSave("A");
    form->OnChartTecSave("B");
    form->OnChartTecSetup(36002);
    ASSERT_EQ(1, form->SelectedTec());
    QTimer::singleShot(0, [] {
        auto* dialog = dynamic_cast<ChartNameSaveDlg*>(QApplication::activeModalWidget());
        ASSERT_NE(nullptr, dialog);
        ASSERT_EQ(1, dialog->NameList()->currentSelection());  // the set last loaded
        QTest::mouseClick(dialog->UpButton(), Qt::LeftButton);
        QTest::keyClick(dialog, Qt::Key_Escape);
    });
    form->OnChartTecSetup(36000);
    EXPECT_EQ((std::vector<std::string>{"B", "A"}), form->ChartTecNames());
    EXPECT_EQ(-1, form->SelectedTec());
    EXPECT_EQ("B:A", ListOf(ReadSetFile(install.UserFile("ChartTecProperty.dat")), "ChartTecName"));
    delete form;
}

// The save dialogs in both themes, for looking at (KX_RENDER_DIR).
TEST(Scr3002TechSets, SaveDialogsInBothThemes) {
    const char* dir = std::getenv("KX_RENDER_DIR");
    TechSetInstall install(nullptr);
    for (int theme : {0, 1}) {
        ThemeManager()->ChangeTheme(theme);
        for (auto kind : {ChartNameSaveDlg::Kind::View, ChartNameSaveDlg::Kind::Tec}) {
            Scr3002Form* form = install.Open();
            ChartNameSaveDlg dialog(kind, form, {"USD/JPY 日足", "EUR/USD 5分足", "Mine"}, "Mine",
                                    &install.host);
            dialog.show();
            ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));
            const QImage shot = dialog.grab().toImage();
            ASSERT_FALSE(shot.isNull());
            if (dir != nullptr)
                shot.save(
                    QString::fromStdString(std::string(dir) + "/scr3002_save_" +
                                           (kind == ChartNameSaveDlg::Kind::View ? "view" : "tec") +
                                           "_theme" + std::to_string(theme) + ".png"));
            delete form;
        }
    }
    ThemeManager()->ChangeTheme(0);
}

// Screen data: the view of the screen ("DATA") or of a layout screen ("01") is saved into the
// framework's file and read back when the screen opens from it; without that file the shipped
// Data/3002.ini gives the view "DATA", which is the default settings as the writer writes them.
TEST(Scr3002TechSets, ScreenDataKeepsTheViewOfTheScreen) {
    const std::string shipped = ShippedSettingsText();
    TechSetInstall install(&shipped);
    const std::string layout = install.app.path() + "/layout.ini";
    Scr3002Form* form = install.Open();
    const std::string written = install.app.path() + "/data.ini";
    form->SaveScreenData(written, "DATA");
    const std::string shippedView = ReadSetFile(std::string(KX_DIST_DIR) + "/Data/3002.ini");
    EXPECT_EQ(shippedView, ReadSetFile(written));
    EXPECT_NE(std::string::npos, shippedView.find("[DATA]\r\nScreen=DATA\r\n"));
    form->MutableSettings().ma.period[0] = 9;
    form->SaveScreenData(layout, "01");
    form->MutableSettings().ma.period[0] = 13;
    form->SaveScreenData(layout, "02");
    delete form;

    form = install.Open();
    form->LoadScreenData(layout, "01");
    EXPECT_EQ(9, form->Settings().ma.period[0]);
    form->LoadScreenData(layout, "02");
    EXPECT_EQ(13, form->Settings().ma.period[0]);
    form->LoadScreenData(install.app.path() + "/missing.ini", "DATA");
    EXPECT_EQ(5, form->Settings().ma.period[0]);
    EXPECT_EQ("DATA", form->ChartTecName());
    delete form;
}

}  // namespace
