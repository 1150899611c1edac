// The demo from start to end, in this process: the program started with the launcher's argument
// against the simulated broker logs in through its login dialog, loads the start-up data,
// opens the shipped demo layout (rate board, rate panel, order entry), shows streaming prices in
// the board and the panel, places a one-click order from the panel that the broker fills, and
// ends cleanly.

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTreeWidget>
#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "KXBizManager/login/CLoginInfoManager.h"
#include "KXBizManager/master/CMasterManager.h"
#include "KXBizManager/positions/CPositionManager.h"
#include "KXCommonLib/bridge/CVodavoZeverWnd.h"
#include "KXCommonLib/controls/CKXButton.h"
#include "KXCommonLib/controls/CKXMaskedEdit.h"
#include "KXCommonLib/forms/CKXFormView.h"
#include "KXCommonLib/frames/CKXMDIChildWnd.h"
#include "KXCommonLib/msgbox/CKXMsgDlg.h"
#include "KXCommonLib/screens/CScreenManager.h"
#include "KXCommonLib/screens/KXScreenMessages.h"
#include "KXCommonLib/theme/CThemeManager.h"
#include "KXCommonLib/theme/FontManager.h"
#include "KXGridEx/grid/CKXGrid.h"
#include "app/KXMainApp.h"
#include "dialogs/NoticeDlg.h"
#include "frame/MainFrame.h"
#include "kxtest/SimBroker.h"
#include "kxtest/TempDir.h"
#include "kxtest/TestApp.h"
#include "kxtest/WindowInput.h"
#include "login/CLoginDlg.h"
#include "platform/core/AppPath.h"
#include "platform/core/MessageWindow.h"
#include "platform/core/QtMessagePump.h"
#include "platform/ui/CommonDialogs.h"
#include "platform/ui/Dialog.h"
#include "platform/ui/MdiClient.h"
#include "platform/ui/MessageBox.h"
#include "platform/ui/WindowOps.h"
#include "startup/CInitProgressDialog.h"
#include "startup/StartupLoad.h"

namespace {

namespace fs = std::filesystem;

constexpr const char* kLoginId = "zq100001";
constexpr const char* kPassword = "Zentiq2024";

// Every dialog the demo meets, answered as its user would: the login dialog gets the id and the
// password and its login button; the start-up progress runs until the load closes it; the
// quick-order terms are accepted; anything else is recorded and confirmed.
class DemoUser final : public platform::ui::ModalRunner {
public:
    int32_t run(QDialog& dialog) override {
        if (auto* login = dynamic_cast<CLoginDlg*>(&dialog)) {
            login->IdEdit()->setText(kLoginId);
            login->PasswordEdit()->setText(kPassword);
            login->LoginButton()->click();
            kxtest::PumpUntil([&] { return login->result() != 0; }, 30000);
            return login->result();
        }
        if (dynamic_cast<CInitProgressDialog*>(&dialog) != nullptr) {
            dialog.show();
            kxtest::PumpUntil([&] { return dialog.isHidden() || dialog.result() != 0; }, 60000);
            return dialog.result();
        }
        if (dynamic_cast<CQuickAgreeDlg*>(&dialog) != nullptr) {
            return platform::ui::kIdOkButton;
        }
        if (settings && dialog.windowTitle() == QString("設定画面")) {
            seen.push_back("settings");
            return settings(dialog);
        }
        if (auto* box = dynamic_cast<CKXMsgDlg*>(&dialog)) {
            seen.push_back("box: " + box->textStatic()->text().toStdString());
            return platform::ui::kIdOkButton;
        }
        seen.push_back(std::string("dialog: ") + typeid(dialog).name());
        return platform::ui::kIdOkButton;
    }
    std::vector<std::string> seen;
    // What the user does in the settings dialog (the dialog, shown by the step itself).
    std::function<int32_t(QDialog&)> settings;
};

class DemoEndToEndTest : public ::testing::Test {
protected:
    void SetUp() override {
        kxtest::TestApp();
        const fs::path screens = fs::path(KX_DIST_DIR) / "Screen";
        for (const char* library : {"Scr3001.so", "Scr2006.so", "Scr2001.so"}) {
            if (!fs::exists(screens / library)) {
                GTEST_SKIP() << "screen library " << library << " is not built";
            }
        }
        broker_ = std::make_unique<kxtest::SimBrokerInstall>(
            app_,
            std::vector<std::string>{
                "ErrorMessage.dat",   "CodeInfo.dat",     "DDEItemInfo.dat", "SoundInfo.ini",
                "gwmessagedef.txt",   "SystemErrors.txt", "FontInfo.dat",    "ColorInfo.dat",
                "ImageInfo.dat",      "Menu.dat",         "MenuBar.dat",     "SysLayout.dat",
                "DemoLayout1.dat",    "DemoLayout1_.ini", "MainEnv.ini",     "OrderScreen.ini",
                "OrderQtyButton.ini", "URL.ini",          "QuickAgree.txt",  "ChartProduct.ini"});
        ASSERT_EQ("", broker_->error());
        fs::create_directory_symlink(screens, app_.file("Screen"));
        fs::create_directory_symlink(fs::path(KX_DIST_DIR) / "Image", app_.file("Image"));
        // The libraries the program loads by name from its folder.
        for (const auto& entry : fs::directory_iterator(KX_DIST_DIR)) {
            const std::string name = entry.path().filename().string();
            if (name.rfind("lib", 0) == 0 && entry.path().extension() == ".so") {
                fs::create_symlink(entry.path(), app_.file(name));
            }
        }
        platform::SetAppPathForTesting(app_.path());
        ::setenv("XDG_DATA_HOME", userData_.path().c_str(), 1);
        if (const char* runtime = std::getenv("XDG_RUNTIME_DIR")) {
            savedRuntime_ = runtime;
        }
        ::setenv("XDG_RUNTIME_DIR", userData_.path().c_str(), 1);
    }
    void TearDown() override {
        ::unsetenv("XDG_DATA_HOME");
        if (savedRuntime_) {
            ::setenv("XDG_RUNTIME_DIR", savedRuntime_->c_str(), 1);
        } else {
            ::unsetenv("XDG_RUNTIME_DIR");
        }
    }

    static QWidget* Control(QWidget* form, int32_t id) {
        for (QWidget* child : form->findChildren<QWidget*>()) {
            if (platform::ui::ControlIdOf(child) == id) {
                return child;
            }
        }
        return nullptr;
    }
    // The page of a settings dialog shown by the modal step, and its control of the id.
    static QWidget* PageControl(QDialog& dialog, int32_t id) {
        QWidget* frameStatic = nullptr;
        for (QWidget* child : dialog.findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
            if (platform::ui::ControlIdOf(child) == 1359) {
                frameStatic = child;
            }
        }
        QWidget* page = frameStatic ? frameStatic->findChild<QDialog*>() : nullptr;
        return page ? platform::ui::ChildWindowById(page, id) : nullptr;
    }
    // The settings dialog's OK as the pointer presses it; the code it ended with (0: still open).
    static int32_t PressOk(QDialog& dialog) {
        for (QWidget* child : dialog.findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
            if (platform::ui::ControlIdOf(child) == platform::ui::kIdOkButton) {
                kxtest::MouseClick(child, child->rect().center());
            }
        }
        return dialog.isVisible() ? 0 : dialog.result();
    }
    std::vector<std::string> Boxes() const {
        std::vector<std::string> texts;
        for (const auto& shown : boxes_.shown()) {
            texts.push_back(shown.request.text);
        }
        return texts;
    }
    // With KX_RENDER_DIR set, a picture of the main window for people to look at.
    static void Picture(CKXMainApp& app, const char* name) {
        const char* dir = std::getenv("KX_RENDER_DIR");
        if (dir != nullptr && app.GetMainFrame() != nullptr) {
            kxtest::PumpUntil([] { return false; }, 200);
            app.GetMainFrame()->grab().save(QString("%1/%2.png").arg(dir, name));
        }
    }
    // The program started and logged in through its dialogs, its start-up data loaded.
    void StartProgram(CKXMainApp& app, InitProgress& progress, bool& loaded, bool& ended) {
        app.runLogin = [](CMainFrame& frame) -> std::optional<LoginOutcome> {
            CLoginDlg login(&frame);
            if (login.DoModal() != platform::ui::kIdOkButton) {
                return std::nullopt;
            }
            return LoginOutcome{login.GetLoginId(), login.GetPassword(),
                                login.GetResponseDateTime()};
        };
        app.prepareStartupLoad = [&](CMainFrame& frame) {
            frame.quitApplication = [&] { ended = true; };
            frame.runInitProgress = [&progress, &frame] { progress.Run(&frame); };
            frame.closeInitProgress = [&progress] { progress.Close(); };
            frame.isStartupProgress = [&progress](const QDialog* dialog) {
                return dialog == progress.Current();
            };
            frame.startupLoad = [&frame, &loaded] {
                StartupFrame steps;
                steps.window = frame.handle();
                steps.hideAtPlacement = [&frame] { frame.hide(); };
                steps.postStartupSetup = [&frame] { frame.OnPostStartupSetup(); };
                steps.startBusinessDateTimer = [&frame] { frame.StartBusinessDateTimer(); };
                steps.restoreLayout = [&frame, &loaded] {
                    frame.ShowAtNormalPlacement();
                    loaded = true;
                };
                RunStartupLoad(steps);
            };
        };
        ASSERT_TRUE(app.InitInstance()) << ::testing::PrintToString(user_.seen);
        ASSERT_TRUE(kxtest::PumpUntil([&] { return loaded; }, 60000))
            << ::testing::PrintToString(user_.seen);
    }
    CKXFormView* Form(const std::string& screenNo) {
        CKXMDIChildWnd* frame = ScreenManager()->GetChildFrm(screenNo, 0);
        return frame ? frame->GetForm() : nullptr;
    }

    kxtest::TempDir app_;
    kxtest::TempDir userData_;
    std::optional<std::string> savedRuntime_;
    std::unique_ptr<kxtest::SimBrokerInstall> broker_;
    platform::QtMessagePump pump_;
    DemoUser user_;
    platform::ui::ScopedModalRunner useDialogs_{user_};
    platform::ui::ScriptedMessageBoxRunner boxes_;
    platform::ui::ScopedMessageBoxRunner useBoxes_{boxes_};
};

TEST_F(DemoEndToEndTest, LoginLayoutPricesOneClickOrderAndExit) {
    InitProgress progress;
    CKXMainApp app({"/OK"});
    bool loaded = false;
    bool ended = false;
    ASSERT_NO_FATAL_FAILURE(StartProgram(app, progress, loaded, ended));
    EXPECT_EQ(LoginInfoManager()->GetLoginID(), kLoginId);

    // The demo layout: the board, the panel and the order entry screen.
    ScreenManager()->CreateScreenLayout("DemoLayout1", true);
    CKXFormView* board = Form("3001");
    CKXFormView* panel = Form("2006");
    ASSERT_NE(board, nullptr) << ::testing::PrintToString(user_.seen);
    ASSERT_NE(panel, nullptr) << ::testing::PrintToString(user_.seen);
    ASSERT_NE(Form("2001"), nullptr) << ::testing::PrintToString(user_.seen);
    auto* grid = dynamic_cast<CKXGrid*>(Control(board, 8005));
    auto* bid = dynamic_cast<CKXButton*>(Control(panel, 15014));
    ASSERT_NE(grid, nullptr);
    ASSERT_NE(bid, nullptr);
    int usdRow = -1;
    for (int row = 0; row < grid->GetBodyRows(); ++row) {
        if (grid->GetCellValue(row, 2) == "USD/JPY") {
            usdRow = row;
        }
    }
    ASSERT_GE(usdRow, 0);
    // The latest prices first, then the stream.
    ASSERT_TRUE(kxtest::PumpUntil([&] { return !grid->GetCellValue(usdRow, 4).empty(); }, 20000));
    ASSERT_TRUE(kxtest::PumpUntil([&] { return !bid->GetBidAsk().empty(); }, 20000));
    std::string failure;
    broker_->Admin("price", R"({"product": "USD/JPY", "bid": "151.234"})", &failure);
    ASSERT_EQ(failure, "");
    EXPECT_TRUE(kxtest::PumpUntil(
        [&] { return grid->GetCellValue(usdRow, 4) == "151.234" && bid->GetBidAsk() == "151.234"; },
        20000))
        << grid->GetCellValue(usdRow, 4) << " / " << bid->GetBidAsk();

    Picture(app, "demo-layout");

    // A one-click sell of one lot at the bid, filled by the broker.
    auto* quantity = dynamic_cast<CKXMaskedEdit*>(Control(panel, 15008));
    auto* newOrder = dynamic_cast<CKXRadioButton*>(Control(panel, 15024));
    ASSERT_NE(quantity, nullptr);
    ASSERT_NE(newOrder, nullptr);
    quantity->SetWindowText("1");
    newOrder->SetCheck(1);
    bid->click();
    ASSERT_TRUE(kxtest::PumpUntil(
        [&] { return !broker_->Requests("order/neworder/NewOrderSingle").empty(); }, 20000))
        << ::testing::PrintToString(user_.seen) << ::testing::PrintToString(Boxes());
    const std::string state = broker_->Admin("state", R"({"loginId": "zq100001"})", &failure);
    EXPECT_NE(state.find("USD/JPY"), std::string::npos) << state;
    // The execution notice reloads the positions: the sold lot shows in the position manager.
    EXPECT_TRUE(kxtest::PumpUntil(
        [&] { return !PositionManager()->GetPositionData("USD/JPY").positions.empty(); }, 20000));

    // The board's panel display: one rate panel per product inside the board's frame, none
    // offering the pairs the board leaves out.
    auto* panelsButton = dynamic_cast<CKXButton*>(Control(board, 8025));
    ASSERT_NE(panelsButton, nullptr);
    ASSERT_TRUE(kxtest::PumpUntil([&] { return panelsButton->isEnabled(); }, 20000));
    panelsButton->click();
    std::vector<CKXFormView*> hosted;
    for (QObject* child : board->children()) {
        if (auto* form = dynamic_cast<CKXFormView*>(child)) {
            hosted.push_back(form);
        }
    }
    std::size_t products = 0;
    for (const tagMASTER_INFO* info : *MasterManager()->GetUserCurrencyInfo()) {
        const std::string& pair = info->currencyPair;
        products += pair != "CNY/JPY" && pair != "KRW/JPY" && pair != "INR/JPY" ? 1 : 0;
    }
    ASSERT_GT(products, 0u);
    EXPECT_EQ(hosted.size(), products);
    for (CKXFormView* form : hosted) {
        EXPECT_FALSE(form->isHidden());
        QComboBox* combo = form->GetCurrencyCombo();
        ASSERT_NE(combo, nullptr);
        for (const char* excluded : {"CNY/JPY", "KRW/JPY", "INR/JPY"}) {
            EXPECT_EQ(combo->findData(QString(excluded)), -1) << excluded;
        }
    }

    Picture(app, "demo-board-panels");

    // The end: the frame's exit, then the application's.
    app.GetMainFrame()->ExitProgram();
    EXPECT_TRUE(ended);
    EXPECT_EQ(app.ExitInstance(), 0);
    EXPECT_EQ(app.GetMainFrame(), nullptr);
}

// The settings commands from the running program: the settings library loads at login without
// a box, and each command opens "設定画面" through OpenMainSetup with its entry selected. A pair
// hidden on the currency-pair page leaves the rate board; a quantity button changed on the order
// page shows on the rate panel.
TEST_F(DemoEndToEndTest, SettingsCommandsChangeTheOpenScreens) {
    InitProgress progress;
    CKXMainApp app({"/OK"});
    bool loaded = false;
    bool ended = false;
    ASSERT_NO_FATAL_FAILURE(StartProgram(app, progress, loaded, ended));
    CMainFrame* frame = app.GetMainFrame();
    EXPECT_TRUE(frame->HasSettingsLibrary());
    for (const std::string& text : Boxes()) {
        EXPECT_EQ(text.find("読み込みエラー"), std::string::npos) << text;
    }

    ScreenManager()->CreateScreenLayout("DemoLayout1", true);
    CKXFormView* board = Form("3001");
    CKXFormView* panel = Form("2006");
    ASSERT_NE(board, nullptr);
    ASSERT_NE(panel, nullptr);
    auto* grid = dynamic_cast<CKXGrid*>(Control(board, 8005));
    ASSERT_NE(grid, nullptr);
    const auto boardPairs = [&] {
        std::vector<std::string> pairs;
        for (int row = 0; row < grid->GetBodyRows(); ++row) {
            pairs.push_back(grid->GetCellValue(row, 2));
        }
        return pairs;
    };
    ASSERT_TRUE(kxtest::PumpUntil([&] { return !boardPairs().empty(); }, 20000));
    std::vector<std::string> expected = boardPairs();
    ASSERT_NE(std::find(expected.begin(), expected.end(), "USD/JPY"), expected.end());
    std::erase(expected, "USD/JPY");

    const auto selectedEntry = [](QDialog& dialog) {
        auto* tree = dialog.findChild<QTreeWidget*>();
        return tree && tree->currentItem() ? tree->currentItem()->text(0).toStdString()
                                           : std::string();
    };

    // The currency-pair page: USD/JPY hidden.
    std::string entry;
    user_.settings = [&](QDialog& dialog) {
        dialog.show();
        kxtest::PumpUntil([&] { return dialog.isVisible(); });
        entry = selectedEntry(dialog);
        auto* shown = dynamic_cast<QListWidget*>(PageControl(dialog, 1026));
        if (shown == nullptr) {
            return 0;
        }
        for (int row = 0; row < shown->count(); ++row) {
            if (shown->item(row)->text().startsWith("USD/JPY(")) {
                kxtest::MouseClick(shown->viewport(),
                                   shown->visualItemRect(shown->item(row)).center());
            }
        }
        QWidget* hide = PageControl(dialog, 1033);
        kxtest::MouseClick(hide, hide->rect().center());
        return PressOk(dialog);
    };
    platform::SendWindowMessage(frame->handle(), kCommandMessage, 6002, 0);
    EXPECT_EQ(entry, "通貨ペア表示設定");
    EXPECT_TRUE(kxtest::PumpUntil([&] { return boardPairs() == expected; }, 20000))
        << ::testing::PrintToString(boardPairs());
    Picture(app, "demo-settings-pairs");

    // The order page: the second plus button becomes 7, and the panel shows it.
    auto* secondPreset = dynamic_cast<CKXButton*>(Control(panel, 15028));
    ASSERT_NE(secondPreset, nullptr);
    ASSERT_NE(secondPreset->GetWindowText(), "7");
    user_.settings = [&](QDialog& dialog) {
        dialog.show();
        kxtest::PumpUntil([&] { return dialog.isVisible(); });
        entry = selectedEntry(dialog);
        dialog.activateWindow();
        kxtest::PumpUntil([&] { return dialog.isActiveWindow(); });
        auto* quantities = dynamic_cast<CKXGrid*>(PageControl(dialog, 8006));
        if (quantities == nullptr) {
            return 0;
        }
        const platform::ui::Rect cell =
            quantities->cellRect(2 + quantities->GetHeaderRows(), 2 + 1);
        kxtest::MouseClick(quantities->viewport(),
                           QPoint((cell.left + cell.right) / 2, (cell.top + cell.bottom) / 2));
        if (QWidget* editor = quantities->GetActiveEdit()) {
            kxtest::KeyClick(editor, Qt::Key_A, Qt::ControlModifier);
            kxtest::KeyClick(editor, Qt::Key_7, Qt::NoModifier, "7");
        }
        return PressOk(dialog);
    };
    platform::SendWindowMessage(frame->handle(), kCommandMessage, 6003, 0);
    EXPECT_EQ(entry, "注文設定");
    EXPECT_TRUE(kxtest::PumpUntil([&] { return secondPreset->GetWindowText() == "7"; }, 5000))
        << secondPreset->GetWindowText();
    if (const char* dir = std::getenv("KX_RENDER_DIR")) {
        panel->grab().save(QString("%1/demo-settings-panel.png").arg(dir));
    }

    app.GetMainFrame()->ExitProgram();
    EXPECT_TRUE(ended);
    EXPECT_EQ(app.ExitInstance(), 0);
}

// The display page from the running program: a theme and a font chosen with the keys change
// only the page's preview while it is open; Apply recolours and re-fonts the open screens
// through the main window, and a picture chosen in the file dialog becomes the main window's
// background.
TEST_F(DemoEndToEndTest, TheDisplayPageChangesTheRunningProgramOnApply) {
    InitProgress progress;
    CKXMainApp app({"/OK"});
    bool loaded = false;
    bool ended = false;
    ASSERT_NO_FATAL_FAILURE(StartProgram(app, progress, loaded, ended));
    CMainFrame* frame = app.GetMainFrame();
    ASSERT_TRUE(frame->HasSettingsLibrary());
    ScreenManager()->CreateScreenLayout("DemoLayout1", true);
    CKXFormView* board = Form("3001");
    ASSERT_NE(board, nullptr);
    const int32_t theme = ThemeManager()->GetCurrentTheme();
    const int32_t other = theme == 0 ? 1 : 0;
    const int32_t font = board->GetFontEntry();
    ASSERT_LT(font + 1, FontManager()->GetCount());
    const auto boardColor = [&](int32_t inTheme) {
        return ThemeManager()->GetColor(board->GetBackgroundColorIndex(), inTheme);
    };
    ASSERT_NE(boardColor(theme), boardColor(other));
    ASSERT_EQ(boardColor(theme), board->GetBackgroundColor());

    // A blue picture for the background, chosen through the file dialog.
    const std::string picture = app_.file("blue.bmp");
    QImage blue(16, 16, QImage::Format_RGB32);
    blue.fill(qRgb(0, 0, 255));
    ASSERT_TRUE(blue.save(QString::fromStdString(picture), "BMP"));
    platform::ui::ScriptedCommonDialogs dialogs;
    platform::ui::ScopedCommonDialogs useDialogs(dialogs);
    dialogs.files = {picture};

    bool previewOnly = false;
    user_.settings = [&](QDialog& dialog) {
        dialog.show();
        kxtest::PumpUntil([&] { return dialog.isVisible(); });
        dialog.activateWindow();
        kxtest::PumpUntil([&] { return dialog.isActiveWindow(); });
        auto* themes = dynamic_cast<QComboBox*>(PageControl(dialog, 1379));
        auto* fonts = dynamic_cast<QComboBox*>(PageControl(dialog, 1380));
        auto* backImage = dynamic_cast<QCheckBox*>(PageControl(dialog, 12086));
        auto* layout = dynamic_cast<QComboBox*>(PageControl(dialog, 12090));
        QWidget* browse = PageControl(dialog, 12088);
        if (!themes || !fonts || !backImage || !layout || !browse) {
            return 0;
        }
        themes->setFocus();
        kxtest::KeyClick(themes, other > theme ? Qt::Key_Down : Qt::Key_Up);
        fonts->setFocus();
        kxtest::KeyClick(fonts, Qt::Key_Down);
        kxtest::PumpUntil([] { return false; }, 200);
        previewOnly = ThemeManager()->GetCurrentTheme() == theme &&
                      board->GetBackgroundColor() == boardColor(theme) &&
                      board->GetFontEntry() == font;
        if (!backImage->isChecked()) {
            kxtest::MouseClick(backImage, backImage->rect().center());
        }
        kxtest::MouseClick(browse, browse->rect().center());
        layout->setFocus();
        kxtest::KeyClick(layout, Qt::Key_Home);
        kxtest::KeyClick(layout, Qt::Key_Down);  // 拡大して表示: the picture fills the window
        return PressOk(dialog);
    };
    platform::SendWindowMessage(frame->handle(), kCommandMessage, 6001, 0);
    EXPECT_TRUE(previewOnly);
    EXPECT_EQ(other, ThemeManager()->GetCurrentTheme());
    EXPECT_EQ(boardColor(other), board->GetBackgroundColor());
    // Every screen that follows the program's font (no font-size button of its own) takes the
    // chosen entry.
    EXPECT_EQ(font + 1, FontManager()->GetCurFontIndex());
    int followers = 0;
    for (CKXMDIChildWnd* open : ScreenManager()->GetOpenFrames()) {
        if (!open->IsFontSizeButton() && open->GetForm() != nullptr) {
            ++followers;
            EXPECT_EQ(font + 1, open->GetForm()->GetFontEntry()) << open->GetScreenNo();
        }
    }
    EXPECT_GT(followers, 0);
    EXPECT_EQ(picture, LoginInfoManager()->GetBackImageFile());
    // The main window's client area shows the picture stretched to its corners.
    kxtest::PumpUntil([] { return false; }, 200);
    const QImage client = frame->GetMdiClient()->grab().toImage();
    ASSERT_GT(client.width(), 10);
    EXPECT_EQ(qRgb(0, 0, 255) & 0xFFFFFF,
              client.pixel(client.width() - 1, client.height() - 1) & 0xFFFFFF);
    Picture(app, "demo-settings-display");

    app.GetMainFrame()->ExitProgram();
    EXPECT_TRUE(ended);
    EXPECT_EQ(app.ExitInstance(), 0);
}

}  // namespace
