/*
 * Lets the user choose between a direct connection and a proxy server with a port. onInitDialog
 * copies the three text members into the controls, and the radio buttons switch the two edits on
 * and off while the dialog is open. onCommand copies the values back only when OK is accepted, so
 * a caller sets the members before running the dialog and reads them after the OK end code.
 */
#include "ProxyDlg.h"

#include <QLineEdit>
#include <QRadioButton>

#include "platform/core/ProxySettings.h"
#include "platform/ui/MessageBox.h"

namespace {

platform::ui::DialogTemplate ProxyTemplate() {
    using namespace platform::ui;
    DialogTemplate t;
    t.id = kProxyDlgTemplateId;
    t.caption = "接続設定";
    t.cx = 259;
    t.cy = 72;
    // The two labels share the id -1 because no code looks them up; the other ids are the ones the
    // methods below use.
    t.items = {
        {kIdProxyNoneRadio, ControlKind::RadioButton, 7, 7, 200, 10, kStyleGroup | kStyleTabStop,
         "プロキシサーバーを利用しない(標準設定)", ""},
        {kIdProxyUseRadio, ControlKind::RadioButton, 7, 21, 200, 10, kStyleTabStop,
         "接続にプロキシサーバーを利用する", ""},
        {-1, ControlKind::Static, 17, 38, 64, 8, kStyleNone, "プロキシサーバー：", ""},
        {kIdProxyServer, ControlKind::Edit, 85, 36, 107, 12, kStyleTabStop | kStyleBorder, "", ""},
        {-1, ControlKind::Static, 198, 38, 26, 8, kStyleNone, "ポート：", ""},
        {kIdProxyPort, ControlKind::Edit, 224, 36, 28, 12,
         kStyleTabStop | kStyleBorder | kStyleNumber, "", ""},
        {kIdOkButton, ControlKind::PushButton, 147, 53, 50, 14, kStyleDefault | kStyleTabStop, "OK",
         ""},
        {kIdCancelButton, ControlKind::PushButton, 202, 53, 50, 14, kStyleTabStop, "キャンセル",
         ""},
    };
    return t;
}

// Null when the id is unknown or the control is of another class. The callers use the result
// unchecked, so a change of the template must keep ids and kinds in step.
template <class Control>
Control* ControlAs(const platform::ui::TemplateDialog& dialog, int32_t id) {
    return qobject_cast<Control*>(dialog.control(id));
}

}  // namespace

CProxyDlg::CProxyDlg(QWidget* parent) : TemplateDialog(ProxyTemplate(), parent) {}

void CProxyDlg::onInitDialog() {
    ControlAs<QLineEdit>(*this, kIdProxyServer)->setText(QString::fromStdString(m_strProxyServer));
    ControlAs<QLineEdit>(*this, kIdProxyPort)->setText(QString::fromStdString(m_strProxyPort));
    // Any type but "1", an empty one included, opens as no proxy.
    const bool proxy = m_strProxyType == "1";
    ControlAs<QRadioButton>(*this, proxy ? kIdProxyUseRadio : kIdProxyNoneRadio)->setChecked(true);
    // Called here as well because setChecked does not emit clicked, the signal connected below.
    EnableEdits(proxy);
    for (int32_t id : {kIdProxyNoneRadio, kIdProxyUseRadio}) {
        connect(ControlAs<QRadioButton>(*this, id), &QRadioButton::clicked, this,
                [this, id] { EnableEdits(id == kIdProxyUseRadio); });
    }
}

void CProxyDlg::EnableEdits(bool enabled) {
    control(kIdProxyServer)->setEnabled(enabled);
    control(kIdProxyPort)->setEnabled(enabled);
}

// Cancel and other commands go to the base class before a member is touched, so the caller's
// values stay as they were.
void CProxyDlg::onCommand(int32_t id) {
    if (id != platform::ui::kIdOkButton) {
        TemplateDialog::onCommand(id);
        return;
    }
    const bool proxy = ControlAs<QRadioButton>(*this, kIdProxyUseRadio)->isChecked();
    // Both values are checked before either is stored: with a good server and port "70000" the
    // port's message appears, the focus moves to the port, and m_strProxyServer still holds its
    // old text. Returning without endDialog keeps the dialog open.
    if (proxy) {
        const std::string server =
            ControlAs<QLineEdit>(*this, kIdProxyServer)->text().trimmed().toStdString();
        const std::string port =
            ControlAs<QLineEdit>(*this, kIdProxyPort)->text().trimmed().toStdString();
        if (!platform::IsValidProxyHost(server)) {
            platform::ui::ShowMessageBox(this, platform::kProxyServerInvalidText, {},
                                         platform::ui::kMessageBoxOk);
            control(kIdProxyServer)->setFocus();
            return;
        }
        if (!platform::IsValidProxyPort(port)) {
            platform::ui::ShowMessageBox(this, platform::kProxyPortInvalidText, {},
                                         platform::ui::kMessageBoxOk);
            control(kIdProxyPort)->setFocus();
            return;
        }
        m_strProxyServer = server;
        m_strProxyPort = port;
    }
    m_strProxyType = proxy ? "1" : "0";
    endDialog(platform::ui::kIdOkButton);
}
