/*
 * Shows a text file from the Data folder in a read-only box, together with a label that can act as
 * a web link. The shared base class loads the text and routes link clicks to OpenWebLink; each
 * derived dialog supplies its template, file name and link id. They differ in when the address is
 * read: the quick-order terms set their link at opening, the history notice only when its button
 * is pressed.
 */
#include "dialogs/NoticeDlg.h"

#include <QLabel>
#include <QPlainTextEdit>

#include "dialogs/WebLink.h"
#include "platform/core/AppPath.h"
#include "platform/core/IniFile.h"
#include "platform/ui/MessageBox.h"

namespace {

using namespace platform::ui;

// Makes text fit for the label's rich text, both as content and inside the quoted href: "a&b"
// becomes "a&amp;b", and a double quote cannot end the attribute.
QString Escaped(const std::string& text) {
    return QString::fromStdString(text).toHtmlEscaped();
}

DialogTemplate QuickAgreeTemplate() {
    DialogTemplate t;
    t.id = kQuickAgreeTemplateId;
    t.caption = "クイック注文のご利用に関する同意事項";
    t.cx = 386;
    t.cy = 193;
    t.items = {
        {kIdNoticeTextEdit, ControlKind::Edit, 7, 7, 372, 140,
         kStyleMultiLine | kStyleReadOnly | kStyleBorder, "", ""},
        {kIdQuickManualLink, ControlKind::Static, 7, 153, 250, 10, kStyleNone,
         "クイック注文操作マニュアル（ＰＤＦ）", ""},
        {kIdOkButton, ControlKind::PushButton, 132, 172, 58, 14, kStyleDefault | kStyleTabStop,
         "同意する", ""},
        {kIdCancelButton, ControlKind::PushButton, 196, 172, 58, 14, kStyleTabStop, "同意しない",
         ""},
    };
    return t;
}

DialogTemplate OldDataGotoWebTemplate() {
    DialogTemplate t;
    t.id = kOldDataGotoWebTemplateId;
    t.caption = "過去履歴（WEB版）";
    t.cx = 236;
    t.cy = 90;
    t.items = {
        {kIdNoticeTextEdit, ControlKind::Edit, 7, 7, 222, 52,
         kStyleMultiLine | kStyleReadOnly | kStyleBorder, "", ""},
        {kIdWebLoginLink, ControlKind::Static, 7, 64, 60, 8, kStyleHidden, "ログインLINK", ""},
        {kIdOkButton, ControlKind::PushButton, 83, 69, 70, 14, kStyleDefault | kStyleTabStop,
         "WEB版 ログイン", ""},
    };
    return t;
}

}  // namespace

std::string ReadScreenUrl(const std::string& key) {
    const platform::IniFile ini(
        platform::JoinPath(platform::GetAppPath(), platform::kDataFolder, "URL.ini"));
    return ini.GetString("SCREEN_URL", key, "", 128);
}

CNoticeTextDlg::CNoticeTextDlg(DialogTemplate dialogTemplate, QWidget* parent, std::string fileName,
                               int32_t linkId)
    : TemplateDialog(std::move(dialogTemplate), parent),
      m_strFileName(std::move(fileName)),
      m_nLinkId(linkId) {}

QLabel* CNoticeTextDlg::GetLink() const {
    return qobject_cast<QLabel*>(control(m_nLinkId));
}

void CNoticeTextDlg::onInitDialog() {
    const std::string path =
        platform::JoinPath(platform::GetAppPath(), platform::kDataFolder, m_strFileName);
    // A failed read is reported but does not stop the dialog; the box and the link are still set
    // up.
    if (!ReadNoticeText(path, m_strText))
        ShowMessageBox(this, m_strFileName + " ファイルオープンエラー", {}, kMessageBoxOk);
    if (auto* edit = qobject_cast<QPlainTextEdit*>(control(kIdNoticeTextEdit))) {
        // Only the displayed copy gets plain "\n" line ends; m_strText keeps the text as it was
        // read, which is what GetNoticeText() returns.
        QString shown = QString::fromStdString(m_strText);
        shown.replace("\r\n", "\n");
        edit->setPlainText(shown);
    }
    if (QLabel* link = GetLink()) {
        link->setTextFormat(Qt::RichText);
        // With external opening off, QLabel emits linkActivated instead of opening the address
        // itself, so each click passes through OpenWebLink.
        link->setOpenExternalLinks(false);
        link->setTextInteractionFlags(Qt::LinksAccessibleByMouse | Qt::LinksAccessibleByKeyboard);
        connect(link, &QLabel::linkActivated, this,
                [](const QString& url) { OpenWebLink(url.toStdString()); });
    }
}

void CNoticeTextDlg::SetLink(const std::string& url) {
    QLabel* link = GetLink();
    if (!link)
        return;
    // The caption comes from the template, not from the label, whose text is already HTML after
    // the first call. Both values go into one arg() call, so a "%20" in the address is not taken
    // for a placeholder.
    link->setText(QString("<a href=\"%1\" style=\"color:#0000ff; text-decoration:none\">%2</a>")
                      .arg(Escaped(url), Escaped(dialogTemplate().find(m_nLinkId)->text)));
    link->setToolTip({});
    link->adjustSize();
}

CQuickAgreeDlg::CQuickAgreeDlg(QWidget* parent)
    : CNoticeTextDlg(QuickAgreeTemplate(), parent, "QuickAgree.txt", kIdQuickManualLink) {}

void CQuickAgreeDlg::onInitDialog() {
    CNoticeTextDlg::onInitDialog();
    SetLink(ReadScreenUrl("QUICK"));
}

COldDataGotoWebDlg::COldDataGotoWebDlg(QWidget* parent)
    : CNoticeTextDlg(OldDataGotoWebTemplate(), parent, "OldDataGotoWeb.txt", kIdWebLoginLink) {}

void COldDataGotoWebDlg::onCommand(int32_t id) {
    if (id == kIdOkButton) {
        // The address is read at the moment of the click, so a change to the ini file while the
        // dialog is open takes effect. The dialog then ends with OK whatever OpenWebLink does.
        const std::string url = ReadScreenUrl("LOGIN");
        SetLink(url);
        OpenWebLink(url);
        endDialog(kIdOkButton);
        return;
    }
    TemplateDialog::onCommand(id);
}
