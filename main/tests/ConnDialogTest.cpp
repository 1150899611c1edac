/*
 * Drives the proxy settings dialog through its controls and checks what it leaves in the settings
 * file. Each test queues a lambda on the scripted modal runner, and runModal() then hands that
 * lambda the dialog in place of a user. The lambda changes controls, presses a button and returns
 * the dialog's end code, which the test compares with runModal()'s result before reading the file
 * back. The file is removed before and after each test, so no test sees another's values.
 */
#include "dialogs/ConnSettingDlg.h"

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QLineEdit>
#include <QRadioButton>
#include <filesystem>

#include "MainFrameTestSupport.h"
#include "platform/core/IniFile.h"

namespace {

class ConnDialogTest : public ::testing::Test {
protected:
    void SetUp() override {
        shelltest::UseShellInstall();
        std::filesystem::remove(CConnSettingDlg::SettingsPath());
    }
    void TearDown() override { std::filesystem::remove(CConnSettingDlg::SettingsPath()); }

    std::string Value(const char* key) const {
        return platform::IniFile(CConnSettingDlg::SettingsPath()).GetString("PROXY", key, "<none>");
    }
    // The cast is unchecked, so the dialog must be a CConnSettingDlg. A control of another type
    // gives null, which the tests dereference without a check.
    static QLineEdit* Edit(QDialog& dialog, int32_t id) {
        return qobject_cast<QLineEdit*>(static_cast<CConnSettingDlg&>(dialog).control(id));
    }
    static QRadioButton* Radio(QDialog& dialog, int32_t id) {
        return qobject_cast<QRadioButton*>(static_cast<CConnSettingDlg&>(dialog).control(id));
    }
    // click() runs the connected handlers before it returns, so the end code can be read straight
    // after a press.
    static void Press(QDialog& dialog, int32_t id) {
        qobject_cast<QAbstractButton*>(static_cast<CConnSettingDlg&>(dialog).control(id))->click();
    }

    platform::ui::ScriptedMessageBoxRunner boxes;
    // Declared after the runner it refers to, so it is destroyed first and never outlives it; the
    // modal pair below follows the same order.
    platform::ui::ScopedMessageBoxRunner useBoxes{boxes};
    platform::ui::ScriptedModalRunner runner;
    platform::ui::ScopedModalRunner useRunner{runner};
};

TEST_F(ConnDialogTest, WithoutSettingsOpensWithoutProxyAndWritesTypeZero) {
    runner.then([](QDialog& dialog) {
        EXPECT_EQ(dialog.windowTitle().toStdString(), "接続設定");
        EXPECT_TRUE(Radio(dialog, kIdNoProxyRadio)->isChecked());
        EXPECT_FALSE(Edit(dialog, kIdProxyServerEdit)->isEnabled());
        EXPECT_FALSE(Edit(dialog, kIdProxyPortEdit)->isEnabled());
        EXPECT_TRUE(dialog.windowFlags() & Qt::WindowStaysOnTopHint);
        Press(dialog, platform::ui::kIdOkButton);
        return static_cast<platform::ui::TemplateDialog&>(dialog).endCode();
    });
    CConnSettingDlg dialog;
    EXPECT_EQ(dialog.runModal(), platform::ui::kIdOkButton);
    EXPECT_EQ(Value("TYPE"), "0");
    EXPECT_EQ(Value("SERVER"), "");
    EXPECT_EQ(Value("PORT"), "");
}

TEST_F(ConnDialogTest, SwitchingProxyOffKeepsTheStoredServerAndPort) {
    // The values must be in the file before the dialog below is built and run.
    platform::IniFile ini(CConnSettingDlg::SettingsPath());
    ini.WriteString("PROXY", "TYPE", "1");
    ini.WriteString("PROXY", "SERVER", "proxy.example.jp");
    ini.WriteString("PROXY", "PORT", "3128");
    runner.then([](QDialog& dialog) {
        EXPECT_TRUE(Radio(dialog, kIdProxyRadio)->isChecked());
        EXPECT_EQ(Edit(dialog, kIdProxyServerEdit)->text(), "proxy.example.jp");
        EXPECT_TRUE(Edit(dialog, kIdProxyPortEdit)->isEnabled());
        // Typed but then abandoned by switching the proxy off; the stored name must survive OK.
        Edit(dialog, kIdProxyServerEdit)->setText("ignored.example.jp");
        Radio(dialog, kIdNoProxyRadio)->click();
        EXPECT_FALSE(Edit(dialog, kIdProxyServerEdit)->isEnabled());
        Press(dialog, platform::ui::kIdOkButton);
        return static_cast<platform::ui::TemplateDialog&>(dialog).endCode();
    });
    CConnSettingDlg dialog;
    EXPECT_EQ(dialog.runModal(), platform::ui::kIdOkButton);
    EXPECT_EQ(Value("TYPE"), "0");
    EXPECT_EQ(Value("SERVER"), "proxy.example.jp");
    EXPECT_EQ(Value("PORT"), "3128");
}

// A wrong server or port is reported and keeps the dialog open; nothing is written until both
// are right.
TEST_F(ConnDialogTest, ProxyServerAndPortAreCheckedBeforeAnythingIsWritten) {
    runner.then([this](QDialog& dialog) {
        Radio(dialog, kIdProxyRadio)->click();
        EXPECT_TRUE(Edit(dialog, kIdProxyServerEdit)->isEnabled());
        // The space makes the server name invalid while the port is good, so the first box can
        // only concern the server.
        Edit(dialog, kIdProxyServerEdit)->setText("proxy host");
        Edit(dialog, kIdProxyPortEdit)->setText("8080");
        Press(dialog, platform::ui::kIdOkButton);
        EXPECT_EQ(boxes.shown().size(), 1u);
        // An end code of 0 means the dialog has not ended.
        EXPECT_EQ(static_cast<CConnSettingDlg&>(dialog).endCode(), 0);

        Edit(dialog, kIdProxyServerEdit)->setText("proxy.example.jp");
        // Above 65535, the highest TCP port; the server is valid now, so the port is what fails.
        Edit(dialog, kIdProxyPortEdit)->setText("70000");
        Press(dialog, platform::ui::kIdOkButton);
        EXPECT_EQ(boxes.shown().size(), 2u);
        EXPECT_FALSE(std::filesystem::exists(CConnSettingDlg::SettingsPath()));

        // The surrounding blanks are accepted and dropped: " 8080 " is stored as "8080".
        Edit(dialog, kIdProxyPortEdit)->setText(" 8080 ");
        Press(dialog, platform::ui::kIdOkButton);
        return static_cast<CConnSettingDlg&>(dialog).endCode();
    });
    CConnSettingDlg dialog;
    EXPECT_EQ(dialog.runModal(), platform::ui::kIdOkButton);
    // Fatal on a mismatch, because the next lines index both boxes.
    ASSERT_EQ(boxes.shown().size(), 2u);
    EXPECT_EQ(boxes.shown()[0].request.text, platform::kProxyServerInvalidText);
    EXPECT_EQ(boxes.shown()[1].request.text, platform::kProxyPortInvalidText);
    EXPECT_EQ(Value("TYPE"), "1");
    EXPECT_EQ(Value("SERVER"), "proxy.example.jp");
    EXPECT_EQ(Value("PORT"), "8080");
}

TEST_F(ConnDialogTest, CancelWritesNothing) {
    runner.then([](QDialog& dialog) {
        // Makes a change first, so that Cancel has something to discard.
        Radio(dialog, kIdProxyRadio)->click();
        Press(dialog, platform::ui::kIdCancelButton);
        return static_cast<platform::ui::TemplateDialog&>(dialog).endCode();
    });
    CConnSettingDlg dialog;
    EXPECT_EQ(dialog.runModal(), platform::ui::kIdCancelButton);
    EXPECT_FALSE(std::filesystem::exists(CConnSettingDlg::SettingsPath()));
}

}  // namespace
