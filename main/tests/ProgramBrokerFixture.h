#pragma once
// The program started in this process against the simulated broker, as its user starts it: an
// install folder with the shipped data files, the built screen libraries and the program's own
// libraries, a private runtime folder for its local channels, and a scripted user who logs in as
// the demo customer through the login dialog, sits through the start-up load, accepts the
// quick-order terms and confirms anything else (recorded). Tests reach the open screens through
// the screen manager and their controls by id.

#include <gtest/gtest.h>
#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QDialog>
#include <QEvent>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPointer>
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

namespace programtest {

namespace fs = std::filesystem;

inline constexpr const char* kLoginId = "zq100001";
inline constexpr const char* kPassword = "Zentiq2024";

// Every dialog the demo meets, answered as its user would: the login dialog gets the id and the
// password and its login button; the start-up progress runs until the load closes it; the
// quick-order terms are accepted; anything else is recorded and confirmed.
class ProgramUser final : public platform::ui::ModalRunner {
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
        if (other)
            return other(dialog);
        return platform::ui::kIdOkButton;
    }
    std::vector<std::string> seen;
    // What the user does in any other dialog (the dialog, not yet shown; recorded first).
    std::function<int32_t(QDialog&)> other;
    // What the user does in the settings dialog (the dialog, shown by the step itself).
    std::function<int32_t(QDialog&)> settings;
};

class ProgramBrokerTest : public ::testing::Test {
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

    // One start of the program in a test: its start-up progress, its instance, whether its
    // start-up load has ended and whether its quit was reached. A test declares it in its body,
    // after what the program is to run with, so the program ends before that.
    struct TestProgram {
        InitProgress progress;
        CKXMainApp app{std::vector<std::string>{"/OK"}};
        bool loaded = false;
        bool ended = false;
    };

    static QWidget* Control(QWidget* form, int32_t id) {
        for (QWidget* child : form->findChildren<QWidget*>()) {
            if (platform::ui::ControlIdOf(child) == id) {
                return child;
            }
        }
        return nullptr;
    }
    // Shows a dialog handed to a modal step and waits until it is shown and active, as a
    // dialog the user works in is.
    static void ShowActive(QDialog& dialog) {
        dialog.show();
        kxtest::PumpUntil([&] { return dialog.isVisible(); });
        dialog.activateWindow();
        kxtest::PumpUntil([&] { return dialog.isActiveWindow(); });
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
    void StartProgram(TestProgram& program) {
        program.app.runLogin = [](CMainFrame& frame) -> std::optional<LoginOutcome> {
            CLoginDlg login(&frame);
            if (login.DoModal() != platform::ui::kIdOkButton) {
                return std::nullopt;
            }
            return LoginOutcome{login.GetLoginId(), login.GetPassword(),
                                login.GetResponseDateTime()};
        };
        program.app.prepareStartupLoad = [&program](CMainFrame& frame) {
            frame.quitApplication = [&program] { program.ended = true; };
            frame.runInitProgress = [&program, &frame] { program.progress.Run(&frame); };
            frame.closeInitProgress = [&program] { program.progress.Close(); };
            frame.isStartupProgress = [&program](const QDialog* dialog) {
                return dialog == program.progress.Current();
            };
            frame.startupLoad = [&frame, &program] {
                StartupFrame steps;
                steps.window = frame.handle();
                steps.hideAtPlacement = [&frame] { frame.hide(); };
                steps.postStartupSetup = [&frame] { frame.OnPostStartupSetup(); };
                steps.startBusinessDateTimer = [&frame] { frame.StartBusinessDateTimer(); };
                steps.restoreLayout = [&frame, &program] {
                    frame.ShowAtNormalPlacement();
                    program.loaded = true;
                };
                RunStartupLoad(steps);
            };
        };
        ASSERT_TRUE(program.app.InitInstance()) << ::testing::PrintToString(user_.seen);
        ASSERT_TRUE(kxtest::PumpUntil([&] { return program.loaded; }, 60000))
            << ::testing::PrintToString(user_.seen);
    }
    // The program ended as its user ends it: its quit reached, its instance ended cleanly.
    static void EndProgram(TestProgram& program) {
        program.app.GetMainFrame()->ExitProgram();
        EXPECT_TRUE(program.ended);
        EXPECT_EQ(program.app.ExitInstance(), 0);
    }
    // The demo customer's positions, working orders and relay orders, played into the broker.
    void PlayDemoPortfolio() {
        std::string failure;
        broker_->Admin("portfolio", "{}", &failure);
        ASSERT_EQ(failure, "");
    }
    // The demo layout applied as the layout menu applies it, its screens restored.
    static void OpenDemoLayout() {
        ScreenManager()->CreateScreenLayout("DemoLayout1", true);
        ASSERT_TRUE(kxtest::PumpUntil([] { return !ScreenManager()->IsRestoringLayout(); }, 20000));
    }
    // The program's order and execution notices reach the push channel's subscriptions.
    void WaitForOrderNotices() {
        ASSERT_TRUE(kxtest::PumpUntil(
            [&] {
                return broker_->PushSubscribed({"order", "execution"});
            },
            20000));
    }
    // The theme and font applied as the display page applies them: the theme made current, then
    // the theme and font messages sent to the main window.
    static void ApplyDisplay(CMainFrame& frame, int theme, int font) {
        ThemeManager()->ChangeThemeImage(theme);
        ThemeManager()->ChangeTheme(theme);
        platform::SendWindowMessage(frame.handle(), kThemeChangeMessage, 0, 0);
        platform::SendWindowMessage(frame.handle(), kFontChangeMessage,
                                    static_cast<platform::WParam>(font), 0);
    }
    // The screen opened as the menu opens it, its first requests answered: no request waits and
    // the screen shows no wait cursor (the chart loads its history outside the form's requests).
    // Null when it did not open.
    static CKXMDIChildWnd* OpenLoaded(const std::string& screenNo) {
        CKXMDIChildWnd* frame =
            ScreenManager()->GetHost().createScreen(screenNo, "", false, nullptr);
        if (frame == nullptr || frame->GetForm() == nullptr)
            return nullptr;
        CKXFormView* form = frame->GetForm();
        // Loaded is answered: a request the pacer holds back (its path was asked less than a
        // pacing interval ago, as when a screen is opened again at once) raises no wait state
        // yet, but its continuation is pending until the reply has been handled.
        kxtest::PumpUntil(
            [&] {
                return form->GetWaitCount() == 0 && form->PendingContinuations() == 0 &&
                       !(form->testAttribute(Qt::WA_SetCursor) &&
                         form->cursor().shape() == Qt::WaitCursor);
            },
            10000);
        kxtest::PumpUntil([] { return false; }, 150);
        return frame;
    }
    // The screen's frame closed and gone.
    static void CloseScreen(CKXMDIChildWnd* frame) {
        QPointer<CKXMDIChildWnd> closing(frame);
        frame->close();
        // The frame deletes itself later: a pump inside the test runs no deferred deletion.
        kxtest::PumpUntil(
            [&] {
                QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
                return closing.isNull();
            },
            5000);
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
    ProgramUser user_;
    platform::ui::ScopedModalRunner useDialogs_{user_};
    platform::ui::ScriptedMessageBoxRunner boxes_;
    platform::ui::ScopedMessageBoxRunner useBoxes_{boxes_};
};

}  // namespace programtest
