// The launcher's proxy dialog, driven with the mouse and keys: what it opens with, the program's
// checks with their texts, and what OK and Cancel leave in its three texts.

#include <gtest/gtest.h>

#include <QApplication>
#include <QLineEdit>
#include <QRadioButton>
#include <string>

#include "ProxyDlg.h"
#include "kxtest/TestApp.h"
#include "kxtest/WindowInput.h"
#include "platform/core/ProxySettings.h"
#include "platform/ui/Dialog.h"
#include "platform/ui/MessageBox.h"

namespace {

// Opens the proxy dialog under a scripted modal runner and drives it with simulated clicks and
// keys. A test fills the dialog's public strings and hands a step to Run; the step acts on the
// shown dialog until a button or Escape sets its end code. Message boxes raised on the way go to a
// second scripted runner, which keeps their requests. The tests then compare those requests, the
// end code and the strings left behind.
class ProxyDlgTest : public ::testing::Test {
protected:
    // The id must name a line edit: for a control of another class the cast gives null, which the
    // callers would dereference.
    static QLineEdit* Edit(CProxyDlg& dialog, int32_t id) {
        return qobject_cast<QLineEdit*>(dialog.control(id));
    }
    static QRadioButton* Radio(CProxyDlg& dialog, int32_t id) {
        return qobject_cast<QRadioButton*>(dialog.control(id));
    }
    static void Click(CProxyDlg& dialog, int32_t id) {
        QWidget* control = dialog.control(id);
        // Aims near the left edge, because a radio button reacts on its indicator and label, and
        // the middle of a wide one can lie past a short label.
        kxtest::MouseClick(control, QPoint(6, control->height() / 2));
    }
    static void Type(CProxyDlg& dialog, int32_t id, const std::string& text) {
        QLineEdit* edit = Edit(dialog, id);
        kxtest::MouseClick(edit, edit->rect().center());
        edit->selectAll();
        kxtest::KeyClick(edit, Qt::Key_Backspace);
        // Sends one key per byte and takes that byte as one character, so the text has to be
        // ASCII. The string argument carries the character itself, which keeps lower case.
        for (const char c : text)
            kxtest::KeyClick(edit, c, Qt::NoModifier, QString(QChar(c)));
    }
    // Runs the dialog shown, filled with the three texts, with step driving it.
    int32_t Run(CProxyDlg& dialog, const std::function<void(CProxyDlg&)>& step) {
        // The step is queued first because runModal plays it in place of a user. Showing the
        // dialog and handling pending events come before the step, so that sizes are settled when
        // clicks compute their positions.
        runner.then([step](QDialog& shown) {
            auto& proxy = static_cast<CProxyDlg&>(shown);
            shown.show();
            QApplication::processEvents();
            step(proxy);
            return proxy.endCode();
        });
        return dialog.runModal();
    }

    // Each runner is declared before the scope object that refers to it, so it is built first and
    // destroyed last.
    platform::ui::ScriptedMessageBoxRunner boxes;
    platform::ui::ScopedMessageBoxRunner useBoxes{boxes};
    platform::ui::ScriptedModalRunner runner;
    platform::ui::ScopedModalRunner useRunner{runner};
};

TEST_F(ProxyDlgTest, TheTypeDecidesTheRadioAndTheEdits) {
    // Of these types just "1" means a proxy; "0", an empty type and "2" all open with no proxy
    // selected.
    for (const char* type : {"1", "0", "", "2"}) {
        CProxyDlg dialog;
        dialog.m_strProxyType = type;
        dialog.m_strProxyServer = "proxy.example.jp";
        dialog.m_strProxyPort = "8080";
        const bool proxy = std::string(type) == "1";
        Run(dialog, [&](CProxyDlg& shown) {
            EXPECT_EQ(shown.windowTitle().toStdString(), "接続設定");
            EXPECT_EQ(Radio(shown, kIdProxyUseRadio)->isChecked(), proxy) << type;
            EXPECT_EQ(Radio(shown, kIdProxyNoneRadio)->isChecked(), !proxy) << type;
            EXPECT_EQ(Edit(shown, kIdProxyServer)->isEnabled(), proxy) << type;
            EXPECT_EQ(Edit(shown, kIdProxyPort)->isEnabled(), proxy) << type;
            EXPECT_EQ(Edit(shown, kIdProxyServer)->text(), "proxy.example.jp");
            kxtest::KeyClick(&shown, Qt::Key_Escape);
        });
        EXPECT_EQ(dialog.endCode(), platform::ui::kIdCancelButton);
    }
}

TEST_F(ProxyDlgTest, InvalidValuesAreRefusedWithTheProgramsTexts) {
    CProxyDlg dialog;
    dialog.m_strProxyType = "0";
    const int32_t code = Run(dialog, [](CProxyDlg& shown) {
        Click(shown, kIdProxyUseRadio);
        EXPECT_TRUE(Edit(shown, kIdProxyServer)->isEnabled());
        // The blank inside the host name earns the first refusal; the port is valid here, so it
        // plays no part.
        Type(shown, kIdProxyServer, "proxy host");
        Type(shown, kIdProxyPort, "8080");
        Click(shown, platform::ui::kIdOkButton);
        EXPECT_EQ(shown.endCode(), 0) << "the dialog stays open";
        Type(shown, kIdProxyServer, "proxy.example.jp");
        // 65536 is one past the highest port, 65535, and the server is valid by now, so the second
        // refusal is the port's.
        Type(shown, kIdProxyPort, "65536");
        Click(shown, platform::ui::kIdOkButton);
        EXPECT_EQ(shown.endCode(), 0);
        Type(shown, kIdProxyPort, "3128");
        Click(shown, platform::ui::kIdOkButton);
    });
    EXPECT_EQ(code, platform::ui::kIdOkButton);
    ASSERT_EQ(boxes.shown().size(), 2u);
    EXPECT_EQ(boxes.shown()[0].request.text, platform::kProxyServerInvalidText);
    EXPECT_EQ(boxes.shown()[1].request.text, platform::kProxyPortInvalidText);
    EXPECT_EQ(dialog.m_strProxyType, "1");
    EXPECT_EQ(dialog.m_strProxyServer, "proxy.example.jp");
    EXPECT_EQ(dialog.m_strProxyPort, "3128");
}

TEST_F(ProxyDlgTest, NoProxyKeepsTheEarlierServerAndPortAndCancelChangesNothing) {
    CProxyDlg dialog;
    dialog.m_strProxyType = "1";
    dialog.m_strProxyServer = "proxy.example.jp";
    dialog.m_strProxyPort = "8080";
    Run(dialog, [](CProxyDlg& shown) {
        // This name is dropped: choosing no proxy before OK stores type "0" but leaves the server
        // and port as they were on opening.
        Type(shown, kIdProxyServer, "other.example.jp");
        Click(shown, kIdProxyNoneRadio);
        EXPECT_FALSE(Edit(shown, kIdProxyServer)->isEnabled());
        Click(shown, platform::ui::kIdOkButton);
    });
    EXPECT_EQ(dialog.m_strProxyType, "0");
    EXPECT_EQ(dialog.m_strProxyServer, "proxy.example.jp");
    EXPECT_EQ(dialog.m_strProxyPort, "8080");

    CProxyDlg cancelled;
    cancelled.m_strProxyType = "0";
    Run(cancelled, [](CProxyDlg& shown) {
        Click(shown, kIdProxyUseRadio);
        Type(shown, kIdProxyServer, "proxy.example.jp");
        Click(shown, platform::ui::kIdCancelButton);
    });
    EXPECT_EQ(cancelled.endCode(), platform::ui::kIdCancelButton);
    EXPECT_EQ(cancelled.m_strProxyType, "0");
    EXPECT_EQ(cancelled.m_strProxyServer, "");
}

}  // namespace
