/*
 * Builds the proxy window and its About box from templates written in code, and carries the proxy
 * setting between the settings file and the controls. Opening reads the file into m_read and fills
 * the controls from it; OK goes through onCommand to Save, which starts from m_read, checks the
 * input and writes the file. The window ends on OK only when Save returns true. m_read is not
 * changed after opening, so it still holds the stored values when Save needs them.
 */
#include "CConnSettingDlg.h"

#include <QCheckBox>
#include <QContextMenuEvent>
#include <QLineEdit>
#include <QRadioButton>
#include <filesystem>
#include <system_error>

#include "platform/ui/Dialog.h"
#include "platform/ui/Menu.h"
#include "platform/ui/MenuModel.h"
#include "platform/ui/MessageBox.h"

namespace {

using platform::ui::ControlKind;
using platform::ui::DialogTemplate;

// Positions and sizes are in the template's own units, not pixels. The authentication row is
// hidden and disabled but has to stay in the list, because EnableProxyFields reaches its check box
// and edits by id. Labels and the group box have the id -1, as no code here looks them up.
DialogTemplate ConnSettingTemplate() {
    using namespace platform::ui;
    DialogTemplate t;
    t.id = kConnSettingTemplateId;
    t.caption = "接続設定";
    t.cx = 259;
    t.cy = 89;
    t.items = {
        {kIdNoProxyRadio, ControlKind::RadioButton, 7, 7, 200, 10, kStyleGroup | kStyleTabStop,
         "プロキシサーバーを利用しない(標準設定)", ""},
        {kIdProxyRadio, ControlKind::RadioButton, 7, 21, 200, 10, kStyleTabStop,
         "接続にプロキシサーバーを利用する", ""},
        {-1, ControlKind::Static, 17, 38, 64, 8, kStyleNone, "プロキシサーバー：", ""},
        {kIdProxyServerEdit, ControlKind::Edit, 85, 36, 107, 12, kStyleTabStop | kStyleBorder, "",
         ""},
        {-1, ControlKind::Static, 198, 38, 26, 8, kStyleNone, "ポート：", ""},
        {kIdProxyPortEdit, ControlKind::Edit, 224, 36, 28, 12,
         kStyleTabStop | kStyleBorder | kStyleNumber, "", ""},
        {-1, ControlKind::GroupBox, 13, 50, 239, 16, kStyleHidden | kStyleDisabled, "", ""},
        {kIdProxyAuthCheck, ControlKind::CheckBox, 19, 53, 90, 10, kStyleHidden | kStyleDisabled,
         "認証の必要なプロキシ", ""},
        {-1, ControlKind::Static, 112, 54, 40, 8, kStyleHidden | kStyleDisabled, "ログインID：",
         ""},
        {kIdProxyLoginEdit, ControlKind::Edit, 152, 52, 40, 12,
         kStyleHidden | kStyleDisabled | kStyleBorder, "", ""},
        {-1, ControlKind::Static, 196, 54, 30, 8, kStyleHidden | kStyleDisabled, "パスワード：",
         ""},
        {kIdProxyPasswordEdit, ControlKind::Edit, 224, 52, 28, 12,
         kStyleHidden | kStyleDisabled | kStyleBorder | kStylePassword, "", ""},
        {kIdOkButton, ControlKind::PushButton, 202, 69, 50, 14, kStyleDefault | kStyleTabStop, "OK",
         ""},
        {kIdHiddenCancelButton, ControlKind::PushButton, 147, 69, 50, 14,
         kStyleHidden | kStyleDisabled, "キャンセル", ""},
    };
    return t;
}

DialogTemplate AboutTemplate() {
    using namespace platform::ui;
    DialogTemplate t;
    t.id = kAboutTemplateId;
    t.caption = kAboutCaption;
    t.cx = 170;
    t.cy = 62;
    t.items = {
        {-1, ControlKind::Static, 14, 14, 114, 8, kStyleNone, kAboutText, ""},
        {-1, ControlKind::Static, 14, 26, 114, 8, kStyleNone, "Copyright (C) 2024", ""},
        {kIdOkButton, ControlKind::PushButton, 113, 41, 50, 14, kStyleDefault | kStyleTabStop, "OK",
         ""},
    };
    return t;
}

// The result is null when the id is missing or the control is of another class. The callers here
// use it directly, so the kind given to an id in the template must fit the class asked for.
template <class Control>
Control* ControlAs(const platform::ui::TemplateDialog& dialog, int32_t id) {
    return qobject_cast<Control*>(dialog.control(id));
}

}  // namespace

// The path is fetched once, here, and then used for making the folder, reading and writing.
// Whatever decides it, such as the environment a test sets, must be in place before the window is
// constructed.
CConnSettingDlg::CConnSettingDlg(QWidget* parent)
    : TemplateDialog(ConnSettingTemplate(), parent), m_strPath(platform::UserCommInfoPath()) {
    // Topmost, in the task bar, a caption without the system menu's buttons.
    setWindowFlags(Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                   Qt::WindowStaysOnTopHint);
}

void CConnSettingDlg::onInitDialog() {
    // A first run for this user: the folders of the settings file are made now, so the file can
    // be written on OK; the file itself is written only then. A failure shows again, with its
    // cause, when OK cannot write.
    const std::filesystem::path folder = std::filesystem::path(m_strPath).parent_path();
    // With an error code is_directory does not throw; a path that cannot be examined counts as
    // missing, and making the folder then gives the cause.
    std::error_code error;
    if (!std::filesystem::is_directory(folder, error)) {
        const platform::Result<void> made = platform::CreateSettingsFolder(m_strPath);
        if (!made)
            m_folderError = made.error().message;
    }

    m_read = platform::ReadProxySetting(m_strPath);
    ControlAs<QLineEdit>(*this, kIdProxyServerEdit)->setText(QString::fromStdString(m_read.server));
    ControlAs<QLineEdit>(*this, kIdProxyPortEdit)->setText(QString::fromStdString(m_read.port));
    const bool proxy = m_read.UsesProxy();
    ControlAs<QRadioButton>(*this, proxy ? kIdProxyRadio : kIdNoProxyRadio)->setChecked(true);
    // setChecked does not emit clicked, so the state of the edits has to be set here for the
    // stored choice; the connections below only serve later clicks.
    EnableProxyFields(proxy);

    for (int32_t id : {kIdNoProxyRadio, kIdProxyRadio}) {
        connect(ControlAs<QRadioButton>(*this, id), &QRadioButton::clicked, this,
                [this, id] { EnableProxyFields(id == kIdProxyRadio); });
    }
}

// The authentication controls are only ever disabled here: choosing the proxy enables the server
// and port edits and leaves that row as the template made it.
void CConnSettingDlg::EnableProxyFields(bool proxy) {
    control(kIdProxyServerEdit)->setEnabled(proxy);
    control(kIdProxyPortEdit)->setEnabled(proxy);
    if (!proxy) {
        for (int32_t id : {kIdProxyAuthCheck, kIdProxyLoginEdit, kIdProxyPasswordEdit})
            control(id)->setEnabled(false);
    }
}

// OK does not reach the base class, so a Save that returns false leaves the window open with what
// was typed. Other commands take the base class's usual way.
void CConnSettingDlg::onCommand(int32_t id) {
    if (id == platform::ui::kIdOkButton) {
        if (Save())
            endDialog(platform::ui::kIdOkButton);
        return;
    }
    TemplateDialog::onCommand(id);
}

bool CConnSettingDlg::Save() {
    // Starting from the values read at opening is what keeps server and port when no proxy is
    // chosen. With "proxy.example.jp" stored and "other.example.jp" typed before switching to no
    // proxy, TYPE becomes "0" and SERVER stays "proxy.example.jp".
    platform::ProxySetting setting = m_read;
    const bool proxy = !ControlAs<QRadioButton>(*this, kIdNoProxyRadio)->isChecked();
    setting.type = proxy ? "1" : "0";
    if (proxy) {
        // Trimmed before the check, so a blank picked up when pasting is neither refused nor
        // stored. A blank inside the name remains and is left to the check.
        setting.server =
            ControlAs<QLineEdit>(*this, kIdProxyServerEdit)->text().trimmed().toStdString();
        setting.port =
            ControlAs<QLineEdit>(*this, kIdProxyPortEdit)->text().trimmed().toStdString();
        // Empty edits are allowed (the proxy is then left to the program's own dialog); what
        // is typed must be a server and a port the program takes over.
        if (!setting.server.empty() && !platform::IsValidProxyHost(setting.server)) {
            platform::ui::ShowMessageBox(this, platform::kProxyServerInvalidText, {},
                                         platform::ui::kMessageBoxOk);
            // Only after the message is closed, so the user can go on typing in the refused edit.
            control(kIdProxyServerEdit)->setFocus();
            return false;
        }
        // Reached only with an accepted or empty server, so two wrong values are reported one at a
        // time, on successive OKs. Allowing digits alone in the edit is not enough: 70000 passes
        // that and is refused here.
        if (!setting.port.empty() && !platform::IsValidProxyPort(setting.port)) {
            platform::ui::ShowMessageBox(this, platform::kProxyPortInvalidText, {},
                                         platform::ui::kMessageBoxOk);
            control(kIdProxyPortEdit)->setFocus();
            return false;
        }
    }
    // Folders are asked for again because making them at opening may have failed, or they may have
    // been removed while the window was open.
    const platform::Result<void> written =
        platform::WriteProxySetting(m_strPath, setting, platform::CreateFolders::Yes);
    if (!written) {
        // The general sentence comes first and the cause on the next line. This is also where the
        // reason for a folder that could not be made at opening reaches the user.
        platform::ui::ShowMessageBox(this,
                                     std::string(kSaveFailedText) + "\n" + written.error().message,
                                     {}, platform::ui::kMessageBoxOk);
        return false;
    }
    return true;
}

void CConnSettingDlg::contextMenuEvent(QContextMenuEvent* event) {
    platform::ui::MenuModel menu;
    menu.appendCommand(kIdAboutCommand, kAboutMenuText);
    const QPoint at = event->globalPos();
    // The menu runs until it is closed and returns the chosen command, so the About box opens
    // after the menu is gone; closing it without a choice opens nothing. The position is global
    // because the menu is placed on the screen, not in the window.
    if (platform::ui::TrackPopupMenu(menu, {at.x(), at.y()}, this) == kIdAboutCommand)
        ShowAbout();
    event->accept();
}

void CConnSettingDlg::ShowAbout() {
    // A local object is enough because runModal returns only when the box has ended; it is
    // destroyed before its parent, which therefore does not delete it a second time.
    platform::ui::TemplateDialog about(AboutTemplate(), this);
    about.runModal();
}
