/*
 * Drives the proxy window with simulated mouse and key input and then checks the settings file it
 * leaves behind. Scripted runners take the place of the modal loop, the message boxes and the
 * popup menu: a test queues a step, runModal calls it with the window, and the texts shown are
 * kept for checking. The fixture points XDG_DATA_HOME at a temporary folder before a window is
 * made, since the window takes its path in the constructor. Most tests go through Run, which
 * queues the step and creates the window in the right order.
 */
#include "CConnSettingDlg.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QPalette>
#include <QPushButton>
#include <QRadioButton>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>

#include "kxtest/TempDir.h"
#include "kxtest/WindowInput.h"
#include "platform/core/IniFile.h"
#include "platform/ui/Dialog.h"
#include "platform/ui/Menu.h"
#include "platform/ui/MessageBox.h"

namespace {

namespace fs = std::filesystem;

// Every test runs as a user whose data folder is a fresh temporary folder; the windows are shown
// and driven with the mouse and keys a person uses.
class ConnSettingTest : public ::testing::Test {
protected:
    // The old value is kept as an optional because a variable that is not set differs from one set
    // to an empty string, and TearDown restores either state.
    void SetUp() override {
        if (const char* value = std::getenv("XDG_DATA_HOME"))
            savedDataHome_ = value;
        ::setenv("XDG_DATA_HOME", dataHome.path().c_str(), 1);
    }
    // Without this, later tests in the same process would inherit the path of a folder that is
    // deleted with this fixture.
    void TearDown() override {
        if (savedDataHome_)
            ::setenv("XDG_DATA_HOME", savedDataHome_->c_str(), 1);
        else
            ::unsetenv("XDG_DATA_HOME");
    }

    // Spelled out instead of asking UserCommInfoPath, so a change of the program's path makes
    // tests fail; the first-run test compares the two.
    std::string SettingsFile() const {
        return dataHome.path() + "/VarendaVuzadiSecurities/Quorvex Zentiq/Config/CommInfo.ini";
    }
    std::string Value(const char* key) const {
        return platform::IniFile(SettingsFile()).GetString("PROXY", key, "<none>");
    }
    // ASSERT_TRUE needs a function that returns void, and it leaves only this helper: the calling
    // test is marked as failed but goes on.
    void WriteSettings(const std::string& text) const {
        ASSERT_TRUE(kxtest::WriteFile(SettingsFile(), text));
    }

    // The cast is unchecked, so this and the helpers built on it are for the proxy window alone.
    // The About box is a plain TemplateDialog and must not be passed in.
    static QWidget* Control(QDialog& dialog, int32_t id) {
        return static_cast<CConnSettingDlg&>(dialog).control(id);
    }
    static QLineEdit* Edit(QDialog& dialog, int32_t id) {
        return qobject_cast<QLineEdit*>(Control(dialog, id));
    }
    static QRadioButton* Radio(QDialog& dialog, int32_t id) {
        return qobject_cast<QRadioButton*>(Control(dialog, id));
    }
    static void Click(QDialog& dialog, int32_t id) {
        QWidget* control = Control(dialog, id);
        kxtest::MouseClick(control, control->rect().center());
    }
    // Clears the edit and types the text into it, key by key.
    static void Type(QDialog& dialog, int32_t id, const QString& text) {
        // The edit has to be enabled, as Qt widgets ignore mouse and key events while disabled; a
        // test that starts without a proxy must click the proxy choice first. The click also gives
        // the edit the focus that KeyClickEnter relies on.
        QLineEdit* edit = Edit(dialog, id);
        kxtest::MouseClick(edit, edit->rect().center());
        edit->selectAll();
        kxtest::KeyClick(edit, Qt::Key_Backspace);
        // QLineEdit inserts the text carried by the event, so the character is passed as text too;
        // the key code alone would not type it.
        for (QChar c : text)
            kxtest::KeyClick(edit, c.unicode(), Qt::NoModifier, QString(c));
    }
    // Enter in the focused edit: the default button (OK).
    static void KeyClickEnter(QDialog& dialog) {
        kxtest::KeyClick(QApplication::focusWidget() ? QApplication::focusWidget() : &dialog,
                         Qt::Key_Return);
    }
    // Is 0 while the window has not ended, which is how tests see that a refused OK left it open.
    static int32_t EndCode(QDialog& dialog) {
        return static_cast<CConnSettingDlg&>(dialog).endCode();
    }
    // Runs the tool's window shown, with step driving it.
    int32_t Run(const std::function<int32_t(QDialog&)>& step) {
        // Queued before the window is made, because runModal takes the step from the runner. No
        // real modal loop runs, so the step has to show the window itself and let Qt handle the
        // pending events before any input is sent.
        runner.then([step](QDialog& dialog) {
            dialog.show();
            QApplication::processEvents();
            return step(dialog);
        });
        CConnSettingDlg dialog;
        return dialog.runModal();
    }

    kxtest::TempDir dataHome;
    std::optional<std::string> savedDataHome_;
    platform::ui::ScriptedMessageBoxRunner boxes;
    // Declared after the runner it refers to, and so destroyed before it; the same holds for
    // runner and useRunner below. Swapping a pair would leave a destroyed runner in use for a
    // moment.
    platform::ui::ScopedMessageBoxRunner useBoxes{boxes};
    platform::ui::ScriptedModalRunner runner;
    platform::ui::ScopedModalRunner useRunner{runner};
};

// With no file yet the stored setting is empty, so OK writes TYPE "0" and creates SERVER and PORT
// with empty values.
TEST_F(ConnSettingTest, FirstRunMakesTheUsersFoldersAndOpensWithoutProxy) {
    const int32_t code = Run([this](QDialog& dialog) {
        EXPECT_TRUE(fs::is_directory(fs::path(SettingsFile()).parent_path()))
            << "the folders exist as soon as the window opens";
        EXPECT_EQ(dialog.windowTitle().toStdString(), "接続設定");
        EXPECT_TRUE(dialog.windowFlags() & Qt::WindowStaysOnTopHint);
        EXPECT_TRUE(Radio(dialog, kIdNoProxyRadio)->isChecked());
        EXPECT_FALSE(Edit(dialog, kIdProxyServerEdit)->isEnabled());
        EXPECT_FALSE(Edit(dialog, kIdProxyPortEdit)->isEnabled());
        // These controls exist in the template and can be found by id, but they must not show.
        for (int32_t hidden :
             {kIdProxyAuthCheck, kIdProxyLoginEdit, kIdProxyPasswordEdit, kIdHiddenCancelButton})
            EXPECT_FALSE(Control(dialog, hidden)->isVisible()) << hidden;
        Click(dialog, platform::ui::kIdOkButton);
        return EndCode(dialog);
    });
    EXPECT_EQ(code, platform::ui::kIdOkButton);
    EXPECT_EQ(Value("TYPE"), "0");
    EXPECT_EQ(Value("SERVER"), "");
    EXPECT_EQ(Value("PORT"), "");
    // The file is where the program looks for it when it takes the setting over.
    EXPECT_EQ(platform::UserCommInfoPath(), SettingsFile());
}

TEST_F(ConnSettingTest, ATypedProxyIsWritten) {
    const int32_t code = Run([](QDialog& dialog) {
        Click(dialog, kIdProxyRadio);
        EXPECT_TRUE(Edit(dialog, kIdProxyServerEdit)->isEnabled());
        Type(dialog, kIdProxyServerEdit, "proxy.example.jp");
        Type(dialog, kIdProxyPortEdit, "3128");
        // The port edit has the focus after the typing, so this also checks that Enter inside an
        // edit triggers OK.
        KeyClickEnter(dialog);
        return EndCode(dialog);
    });
    EXPECT_EQ(code, platform::ui::kIdOkButton);
    EXPECT_EQ(Value("TYPE"), "1");
    EXPECT_EQ(Value("SERVER"), "proxy.example.jp");
    EXPECT_EQ(Value("PORT"), "3128");
}

TEST_F(ConnSettingTest, StoredChoicesOpenAsTheyWereSaved) {
    struct Case {
        const char* type;
        bool proxyChecked;
    };
    // Only "1" selects the proxy; "2" and an empty TYPE open as no proxy. Server and port are
    // shown in every case, even while the edits are disabled. Each round writes the file anew and
    // leaves with Escape, so the cases do not affect each other.
    for (const Case& c : {Case{"1", true}, Case{"0", false}, Case{"2", false}, Case{"", false}}) {
        WriteSettings(std::string("[PROXY]\nTYPE=") + c.type + "\nSERVER=p.example.jp\nPORT=80\n");
        Run([&c](QDialog& dialog) {
            EXPECT_EQ(Radio(dialog, kIdProxyRadio)->isChecked(), c.proxyChecked) << c.type;
            EXPECT_EQ(Radio(dialog, kIdNoProxyRadio)->isChecked(), !c.proxyChecked) << c.type;
            EXPECT_EQ(Edit(dialog, kIdProxyServerEdit)->isEnabled(), c.proxyChecked) << c.type;
            EXPECT_EQ(Edit(dialog, kIdProxyServerEdit)->text(), "p.example.jp");
            EXPECT_EQ(Edit(dialog, kIdProxyPortEdit)->text(), "80");
            kxtest::KeyClick(&dialog, Qt::Key_Escape);
            return EndCode(dialog);
        });
    }
}

TEST_F(ConnSettingTest, NoProxyKeepsTheEarlierServerAndPort) {
    WriteSettings("[PROXY]\nTYPE=1\nSERVER=proxy.example.jp\nPORT=8080\n");
    Run([](QDialog& dialog) {
        // Typed while the proxy is still chosen, then abandoned by switching to no proxy: the file
        // must keep the value read at opening, not this one.
        Type(dialog, kIdProxyServerEdit, "other.example.jp");
        Click(dialog, kIdNoProxyRadio);
        EXPECT_FALSE(Edit(dialog, kIdProxyServerEdit)->isEnabled());
        Click(dialog, platform::ui::kIdOkButton);
        return EndCode(dialog);
    });
    EXPECT_EQ(Value("TYPE"), "0");
    EXPECT_EQ(Value("SERVER"), "proxy.example.jp");
    EXPECT_EQ(Value("PORT"), "8080");
}

TEST_F(ConnSettingTest, TheProxyChoiceWithEmptyEditsWritesEmptyValues) {
    Run([](QDialog& dialog) {
        Click(dialog, kIdProxyRadio);
        Click(dialog, platform::ui::kIdOkButton);
        return EndCode(dialog);
    });
    EXPECT_EQ(Value("TYPE"), "1");
    EXPECT_EQ(Value("SERVER"), "");
    EXPECT_EQ(Value("PORT"), "");
    // Empty edits skip both checks, so no message may appear.
    EXPECT_TRUE(boxes.shown().empty());
}

// What the program would refuse to take over is refused here, with the program's texts.
TEST_F(ConnSettingTest, AServerOrPortTheProgramRefusesIsNotWritten) {
    Run([this](QDialog& dialog) {
        Click(dialog, kIdProxyRadio);
        // The blank is inside the name, so trimming does not remove it and the check refuses it.
        // The port typed with it is valid, which makes the first message the server's.
        Type(dialog, kIdProxyServerEdit, "proxy host");
        Type(dialog, kIdProxyPortEdit, "8080");
        Click(dialog, platform::ui::kIdOkButton);
        EXPECT_EQ(EndCode(dialog), 0) << "the window stays open";
        Type(dialog, kIdProxyServerEdit, "proxy.example.jp");
        // The highest TCP port is 65535. The server is valid by now, so the second message comes
        // from the port.
        Type(dialog, kIdProxyPortEdit, "70000");
        Click(dialog, platform::ui::kIdOkButton);
        EXPECT_EQ(EndCode(dialog), 0);
        // Checked while the window is still open, after both refusals; the file did not exist
        // before, so its absence shows that neither OK wrote anything.
        EXPECT_FALSE(fs::exists(SettingsFile())) << "nothing is written";
        kxtest::KeyClick(&dialog, Qt::Key_Escape);
        return EndCode(dialog);
    });
    ASSERT_EQ(boxes.shown().size(), 2u);
    EXPECT_EQ(boxes.shown()[0].request.text, platform::kProxyServerInvalidText);
    EXPECT_EQ(boxes.shown()[1].request.text, platform::kProxyPortInvalidText);
}

// A write that fails used to end the window as if the setting were saved.
TEST_F(ConnSettingTest, AFailedWriteIsShownAndTheWindowStaysOpen) {
    // A folder where the settings file should be: the folders exist, the file cannot be written.
    fs::create_directories(SettingsFile());
    Run([this](QDialog& dialog) {
        Click(dialog, kIdProxyRadio);
        Type(dialog, kIdProxyServerEdit, "proxy.example.jp");
        Type(dialog, kIdProxyPortEdit, "8080");
        Click(dialog, platform::ui::kIdOkButton);
        EXPECT_EQ(EndCode(dialog), 0);
        EXPECT_TRUE(dialog.isVisible());
        kxtest::KeyClick(&dialog, Qt::Key_Escape);
        return EndCode(dialog);
    });
    // Server and port both pass their checks, so the one message is that of the failed write.
    ASSERT_EQ(boxes.shown().size(), 1u);
    const std::string& text = boxes.shown()[0].request.text;
    // rfind with position 0 can match only at the start, so this tests that the text begins with
    // kSaveFailedText; the cause follows it.
    EXPECT_EQ(text.rfind(kSaveFailedText, 0), 0u) << text;
    EXPECT_NE(text.find("CommInfo.ini"), std::string::npos) << "the text names the file: " << text;
}

// Opening the tool and leaving it writes nothing: the program would otherwise take a "no proxy"
// over at its next start.
TEST_F(ConnSettingTest, AFirstRunLeftWithEscapeMakesTheFoldersOnly) {
    const int32_t code = Run([](QDialog& dialog) {
        kxtest::KeyClick(&dialog, Qt::Key_Escape);
        return EndCode(dialog);
    });
    // Escape gives the standard cancel code, although the template's own hidden cancel button has
    // a different id.
    EXPECT_EQ(code, platform::ui::kIdCancelButton);
    EXPECT_TRUE(fs::is_directory(fs::path(SettingsFile()).parent_path()));
    EXPECT_FALSE(fs::exists(SettingsFile()));
}

// Unlike the first-run test, a file exists here and both the choice and the server are changed
// before leaving, so a write on Escape would show in the values.
TEST_F(ConnSettingTest, EscapeEndsWithoutWriting) {
    WriteSettings("[PROXY]\nTYPE=0\nSERVER=a.example.jp\nPORT=1\n");
    const int32_t code = Run([](QDialog& dialog) {
        Click(dialog, kIdProxyRadio);
        Type(dialog, kIdProxyServerEdit, "b.example.jp");
        kxtest::KeyClick(&dialog, Qt::Key_Escape);
        return EndCode(dialog);
    });
    EXPECT_EQ(code, platform::ui::kIdCancelButton);
    EXPECT_EQ(Value("TYPE"), "0");
    EXPECT_EQ(Value("SERVER"), "a.example.jp");
}

TEST_F(ConnSettingTest, TheContextMenuOpensTheAboutBox) {
    platform::ui::ScriptedPopupMenuRunner menus;
    platform::ui::ScopedPopupMenuRunner useMenus(menus);
    // The choice has to be queued before the window runs, because the right click opens the menu
    // in the middle of the first step.
    menus.chooseNext(kIdAboutCommand);
    std::string aboutText;
    // The first step queued goes to the proxy window and the second to the About box, which opens
    // while the first is still running. Run is not used, as it queues a single step.
    runner.then([](QDialog& dialog) {
        dialog.show();
        QApplication::processEvents();
        // The corner is free of controls: OK ends at 252 of 259 units across and 83 of 89 down.
        // The click therefore falls on the window itself.
        kxtest::MouseClick(&dialog, QPoint(dialog.width() - 4, dialog.height() - 4),
                           Qt::RightButton);
        kxtest::KeyClick(&dialog, Qt::Key_Escape);
        return EndCode(dialog);
    });
    // The box is never shown: its labels can be read without that, and the returned code stands
    // for pressing OK.
    runner.then([&aboutText](QDialog& about) {
        for (const QLabel* label : about.findChildren<QLabel*>())
            aboutText += label->text().toStdString() + "\n";
        return platform::ui::kIdOkButton;
    });
    CConnSettingDlg dialog;
    dialog.runModal();
    ASSERT_EQ(menus.shown().size(), 1u);
    EXPECT_EQ(menus.shown()[0].items, std::vector<std::string>{kAboutMenuText});
    // Titles are kept in the order the windows ran, so the proxy window is at 0 and the About box
    // at 1.
    ASSERT_EQ(runner.titles().size(), 2u);
    EXPECT_EQ(runner.titles()[1], kAboutCaption);
    EXPECT_NE(aboutText.find(kAboutText), std::string::npos) << aboutText;
}

// The window under a light and a dark application palette, kept in KX_RENDER_DIR; and the icon
// the program carries.
TEST_F(ConnSettingTest, PicturesAndIcon) {
    // A picture missing from the program's Qt resources, or one that cannot be decoded, loads as a
    // null image without any other error.
    EXPECT_FALSE(QImage(QStringLiteral(":/connsetting/icon128.bmp")).isNull());
    const QPalette saved = QApplication::palette();
    // Round 0 uses the palette the application already has, round 1 a dark one set before Run
    // creates the window, so that the window starts with it.
    for (int theme : {0, 1}) {
        if (theme == 1) {
            QPalette dark;
            dark.setColor(QPalette::Window, QColor(30, 32, 36));
            dark.setColor(QPalette::WindowText, QColor(232, 235, 240));
            dark.setColor(QPalette::Base, QColor(38, 41, 46));
            dark.setColor(QPalette::Text, QColor(232, 235, 240));
            dark.setColor(QPalette::Button, QColor(50, 54, 61));
            dark.setColor(QPalette::ButtonText, QColor(232, 235, 240));
            QApplication::setPalette(dark);
        }
        WriteSettings("[PROXY]\nTYPE=1\nSERVER=proxy.example.jp\nPORT=8080\n");
        Run([theme](QDialog& dialog) {
            // Without KX_RENDER_DIR the window is still opened and closed under both palettes, but
            // no picture is saved. With it the files are connsetting-theme0.png and
            // connsetting-theme1.png.
            if (const char* dir = std::getenv("KX_RENDER_DIR"))
                dialog.grab().save(QString::fromStdString(std::string(dir) + "/connsetting-theme" +
                                                          std::to_string(theme) + ".png"));
            kxtest::KeyClick(&dialog, Qt::Key_Escape);
            return EndCode(dialog);
        });
    }
    // The palette belongs to the whole application, so tests that follow in the same process would
    // otherwise run dark.
    QApplication::setPalette(saved);
}

}  // namespace
