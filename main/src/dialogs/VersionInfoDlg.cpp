#include "dialogs/VersionInfoDlg.h"

#include <QFile>
#include <QFont>
#include <QLabel>
#include <QPixmap>
#include <QPushButton>

#include "platform/core/AppPath.h"
#include "platform/core/IniFile.h"

namespace {

using namespace platform::ui;

DialogTemplate VersionInfoTemplate() {
    DialogTemplate t;
    t.id = kVersionInfoTemplateId;
    t.cx = 500;
    t.cy = 336;
    t.items = {
        {kIdVersionText, ControlKind::Static, 20, 300, 200, 12, kStyleNone, "", ""},
        {kIdVersionClose, ControlKind::PushButton, 470, 6, 24, 14, kStyleTabStop, "×", ""},
        {kIdVersionPicture, ControlKind::PushButton, 0, 0, 500, 336, kStyleNone, "", ""},
    };
    return t;
}

// The picture of the dialog, or a plain one when the install folder has none.
QPixmap VersionPicture(const QSize& size) {
    const QString file = QString::fromStdString(
        platform::JoinPath(platform::GetAppPath(), platform::kImageFolder, "VersionInfo.bmp"));
    QPixmap picture;
    if (QFile::exists(file) && picture.load(file))
        return picture.scaled(size);
    picture = QPixmap(size);
    picture.fill(QColor(0x1f, 0x2f, 0x4f));
    return picture;
}

}  // namespace

std::string VersionInfoText() {
    const platform::IniFile ini(
        platform::JoinPath(platform::GetAppPath(), platform::kConfigFolder, "Version.ini"));
    return "Ver. " + ini.GetString("VERSION_INFO", "VER", "", 51);
}

CVersionInfoDlg::CVersionInfoDlg(QWidget* parent) : TemplateDialog(VersionInfoTemplate(), parent) {
    setWindowFlags(Qt::Dialog | Qt::FramelessWindowHint);
}

void CVersionInfoDlg::onInitDialog() {
    auto* picture = qobject_cast<QPushButton*>(control(kIdVersionPicture));
    picture->setFlat(true);
    picture->setIcon(QIcon(VersionPicture(picture->size())));
    picture->setIconSize(picture->size());
    picture->setFocusPolicy(Qt::NoFocus);
    picture->lower();

    auto* text = qobject_cast<QLabel*>(control(kIdVersionText));
    QFont font("Arial");
    font.setPointSize(10);
    font.setWeight(QFont::Normal);
    text->setFont(font);
    text->setStyleSheet("color: #ffffff; background: transparent;");
    text->setText(QString::fromStdString(VersionInfoText()));
    text->raise();
    control(kIdVersionClose)->raise();
}

void CVersionInfoDlg::onCommand(int32_t id) {
    if (id == kIdVersionClose) {
        endDialog(kIdOkButton);
        return;
    }
    if (id == kIdVersionPicture)
        return;
    TemplateDialog::onCommand(id);
}
