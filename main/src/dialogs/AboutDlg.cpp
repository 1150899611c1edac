/*
 * Builds the about box from a fixed template and fills in its version line when the dialog
 * initialises, since that text is only known at run time.
 */
#include "dialogs/AboutDlg.h"

#include <QLabel>

#include "dialogs/VersionInfoDlg.h"

namespace {

using namespace platform::ui;

DialogTemplate AboutTemplate() {
    DialogTemplate t;
    t.id = kAboutTemplateId;
    t.caption = "Quorvex Zentiq のバージョン情報";
    t.cx = 200;
    t.cy = 66;
    t.items = {
        {kIdAboutProduct, ControlKind::Static, 14, 8, 180, 10, kStyleNone, kAboutProductText, ""},
        {kIdAboutVersion, ControlKind::Static, 14, 20, 180, 10, kStyleNone, "", ""},
        {kIdAboutCopyright, ControlKind::Static, 14, 32, 180, 10, kStyleNone, kAboutCopyrightText,
         ""},
        {kIdOkButton, ControlKind::PushButton, 143, 46, 50, 14, kStyleTabStop | kStyleDefault, "OK",
         ""},
    };
    return t;
}

}  // namespace

CAboutDlg::CAboutDlg(QWidget* parent) : TemplateDialog(AboutTemplate(), parent) {}

void CAboutDlg::onInitDialog() {
    // The template leaves this label empty. The cast gives null if the control is missing or is
    // not a QLabel, and the line then stays blank.
    if (auto* version = qobject_cast<QLabel*>(control(kIdAboutVersion)))
        version->setText(QString::fromStdString(VersionInfoText()));
}
