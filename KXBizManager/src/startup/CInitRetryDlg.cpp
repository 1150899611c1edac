/*
 * Asks the user whether to repeat a failed start or leave the application. AskInitRetry places the
 * caller's message in a frameless modal dialog, which shows it under a line read from System.ini.
 * The button handler stores the answer in m_bRetry, and AskInitRetry reads it once the dialog has
 * ended. If the answer is no, it posts messages that close the progress display and exit the
 * application. IsInitRedirectError stands apart and only classifies an error.
 */
#include "KXBizManager/startup/CInitRetryDlg.h"

#include <QGuiApplication>
#include <QPlainTextEdit>
#include <QScreen>

#include "KXCommonLib/bridge/CVodavoZeverWnd.h"
#include "KXCommonLib/screens/KXScreenMessages.h"
#include "platform/core/AppPath.h"
#include "platform/core/IniFile.h"
#include "platform/core/MessageWindow.h"
#include "tradeagent-api/StringData.h"

namespace {

platform::ui::DialogTemplate InitRetryTemplate() {
    using namespace platform::ui;
    DialogTemplate t;
    t.id = kInitRetryTemplateId;
    t.cx = 276;
    t.cy = 66;
    t.fontFace = "MS Shell Dlg";
    t.fontPoints = 8;
    t.items = {
        {kIdInitRetryMessage, ControlKind::Edit, 3, 3, 270, 40,
         kStyleBorder | kStyleTabStop | kStyleMultiLine | kStyleReadOnly, "", ""},
        {kIdInitRetryButton, ControlKind::PushButton, 135, 48, 50, 14,
         kStyleTabStop | kStyleDefault, "再試行", ""},
        {kIdCancelButton, ControlKind::PushButton, 189, 48, 85, 14, kStyleTabStop,
         "アプリケーション終了", ""},
    };
    return t;
}

}  // namespace

CInitRetryDlg::CInitRetryDlg() : TemplateDialog(InitRetryTemplate(), nullptr) {
    setWindowFlags(Qt::Dialog | Qt::FramelessWindowHint);
}

std::string CInitRetryDlg::MessageBoxText() const {
    const platform::IniFile system(
        platform::JoinPath(platform::GetAppPath(), "Config", "System.ini"));
    return system.GetString("INIT_ERRMSG", "01", "", 129) + "\n" + m_strMessage;
}

void CInitRetryDlg::onInitDialog() {
    // The template creates controls by kind, so the cast confirms that this one really is a
    // plain-text edit before its display options are set.
    if (auto* edit = qobject_cast<QPlainTextEdit*>(control(kIdInitRetryMessage))) {
        // Long texts scroll with the caret; the box shows no scroll bars.
        edit->setLineWrapMode(QPlainTextEdit::NoWrap);
        edit->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        edit->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        edit->setPlainText(QString::fromStdString(MessageBoxText()));
    }
    // Without a primary screen the dialog keeps the position it already has.
    if (QScreen* screen = QGuiApplication::primaryScreen()) {
        QRect frame = geometry();
        frame.moveCenter(screen->availableGeometry().center());
        move(frame.topLeft());
    }
    if (QWidget* retry = control(kIdInitRetryButton))
        retry->setFocus();
}

// Both buttons end the dialog with kIdOkButton, so the modal result cannot tell them apart;
// m_bRetry alone carries the choice and must be set before endDialog.
void CInitRetryDlg::onCommand(int32_t id) {
    if (id == kIdInitRetryButton) {
        m_bRetry = true;
        endDialog(platform::ui::kIdOkButton);
    } else if (id == platform::ui::kIdCancelButton) {
        m_bRetry = false;
        endDialog(platform::ui::kIdOkButton);
    }
}

// Dismissing the dialog without a button, for example with Esc, counts as choosing to exit.
void CInitRetryDlg::reject() {
    onCommand(platform::ui::kIdCancelButton);
}

bool IsInitRedirectError(const kxl::ErrorInfo& error) {
    if (error.getDomain() != kxl::ErrorInfo::ErrorDomain_UrlLoading || error.getErrorCode() != 302)
        return false;
    const kxl::ErrorInfo::UserInfoValue location = error.getUserInfo("redirect-location");
    // dynamic_cast gives null for a missing entry as well as for one of another type, so both
    // cases yield false, as does an empty location.
    const auto* text = dynamic_cast<const kxl::StringData*>(location.get());
    return text != nullptr && !text->toString().empty();
}

bool AskInitRetry(const std::string& message) {
    CInitRetryDlg dialog;
    // The message has to be in place before runModal, because onInitDialog builds the displayed
    // text from it.
    dialog.m_strMessage = message;
    dialog.runModal();
    if (dialog.m_bRetry)
        return true;
    const platform::WindowHandle main = CVodavoZeverWnd::GetMainFrame().window;
    // Posting only queues the messages, so the function returns false before the main window
    // handles them; the progress display is closed ahead of the exit command.
    platform::PostWindowMessage(main, WM_KX_CLOSE_INIT_PROGRESS, 0, 0);
    platform::PostWindowMessage(main, kCommandMessage, ID_APP_EXIT, 0);
    return false;
}
