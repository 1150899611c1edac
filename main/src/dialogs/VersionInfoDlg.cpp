/*
 * Shows the version dialog as a stack of controls over one picture. The template makes the ground
 * picture a push button as large as the dialog; onInitDialog puts it at the bottom, fills in the
 * texts and raises the other controls above it. Since the ground is a button, its clicks arrive in
 * onCommand like those of the close button and are dropped there. The version is read from the ini
 * file and the notices come from ProductNoticesText.
 */
#include "dialogs/VersionInfoDlg.h"

#include <QFile>
#include <QFont>
#include <QLabel>
#include <QPainter>
#include <QPixmap>
#include <QPlainTextEdit>
#include <QPushButton>

#include "KXCommonLib/theme/CThemeManager.h"
#include "dialogs/AboutDlg.h"
#include "dialogs/ProductNotices.h"
#include "platform/core/AppPath.h"
#include "platform/core/IniFile.h"

namespace {

using namespace platform::ui;

// The picture's own size in dialog units and its place: centred at the top.
constexpr int32_t kVersionPictureWidth = 240;
constexpr int32_t kVersionPictureHeight = 133;
constexpr int32_t kVersionPictureTop = 8;
// The ground around the picture: the colour its lower edge fades to.
const QColor kVersionGroundColor(8, 18, 40);
constexpr int32_t kVersionPictureImage = 1012;
constexpr int32_t kVersionCloseImage = 1013;

// The picture item has the dialog's full size, 500 by 336, so the other items lie within it and
// depend on the stacking order set in onInitDialog.
DialogTemplate VersionInfoTemplate() {
    DialogTemplate t;
    t.id = kVersionInfoTemplateId;
    t.cx = 500;
    t.cy = 336;
    t.items = {
        {kIdVersionProduct, ControlKind::Static, 20, 146, 460, 12, kStyleCenter, kAboutProductText,
         ""},
        {kIdVersionText, ControlKind::Static, 20, 160, 460, 12, kStyleCenter, "", ""},
        {kIdVersionCopyright, ControlKind::Static, 20, 174, 460, 12, kStyleCenter,
         kAboutCopyrightText, ""},
        {kIdVersionNotices, ControlKind::Edit, 20, 192, 460, 132,
         kStyleMultiLine | kStyleReadOnly | kStyleTabStop, "", ""},
        {kIdVersionClose, ControlKind::PushButton, 470, 6, 24, 14, kStyleTabStop, "×", ""},
        {kIdVersionPicture, ControlKind::PushButton, 0, 0, 500, 336, kStyleNone, "", ""},
    };
    return t;
}

// The whole dialog's ground with the picture of image 1012 at its place (the ground alone when
// the install folder has no picture).
QPixmap VersionGroundPicture(const DialogTemplate& t, const QSize& size) {
    QPixmap ground(size);
    ground.fill(kVersionGroundColor);
    QPixmap picture;
    const QString file = QString::fromStdString(ThemeManager()->GetFileName(kVersionPictureImage));
    // The tests run in this order and any failure leaves the plain ground, which is still a
    // complete picture for the dialog.
    if (!file.isEmpty() && QFile::exists(file) && picture.load(file)) {
        // A made-up item lets itemRect place the picture with the same conversion as the real
        // controls: x is (500 - 240) / 2 = 130 dialog units.
        DialogItem place;
        place.x = (t.cx - kVersionPictureWidth) / 2;
        place.y = kVersionPictureTop;
        place.cx = kVersionPictureWidth;
        place.cy = kVersionPictureHeight;
        const Rect r = t.itemRect(place);
        // At its own size, centred in its place, so it is never blurred by scaling.
        const QPoint at(r.left + (r.right - r.left - picture.width()) / 2,
                        r.top + (r.bottom - r.top - picture.height()) / 2);
        // A picture larger than its place gets a negative offset and overhangs evenly on both
        // sides. The painter ends with this block, before the pixmap it draws on is returned.
        QPainter painter(&ground);
        painter.drawPixmap(at, picture);
    }
    return ground;
}

// The transparent background lets the ground picture show through behind the text; the white is
// fixed and does not come from the theme.
void VersionWhiteText(QWidget* text, int points) {
    QFont font("Arial");
    font.setPointSize(points);
    font.setWeight(QFont::Normal);
    text->setFont(font);
    text->setStyleSheet("color: #ffffff; background: transparent;");
}

}  // namespace

std::string VersionInfoText() {
    // The file is read anew on each call. The length 51 leaves room for 50 characters and a
    // terminator.
    const platform::IniFile ini(
        platform::JoinPath(platform::GetAppPath(), platform::kConfigFolder, "Version.ini"));
    return "Ver. " + ini.GetString("VERSION_INFO", "VER", "", 51);
}

CVersionInfoDlg::CVersionInfoDlg(QWidget* parent) : TemplateDialog(VersionInfoTemplate(), parent) {
    // Without a frame there is no title bar to close the window by, so the template brings its own
    // close button.
    setWindowFlags(Qt::Dialog | Qt::FramelessWindowHint);
}

void CVersionInfoDlg::onInitDialog() {
    // The casts in this method go with the item kinds of the template: when an item changes its
    // kind there, the class expected here must change too.
    auto* picture = qobject_cast<QPushButton*>(control(kIdVersionPicture));
    picture->setFlat(true);
    // The ground is drawn at the button's actual size and the icon size is set to the same, so it
    // covers the button without scaling.
    picture->setIcon(QIcon(VersionGroundPicture(dialogTemplate(), picture->size())));
    picture->setIconSize(picture->size());
    // Without focus the ground stays out of the tab order.
    picture->setFocusPolicy(Qt::NoFocus);
    picture->lower();

    for (int32_t id : {kIdVersionProduct, kIdVersionText, kIdVersionCopyright}) {
        QWidget* text = control(id);
        VersionWhiteText(text, 10);
        text->raise();
    }
    qobject_cast<QLabel*>(control(kIdVersionText))
        ->setText(QString::fromStdString(VersionInfoText()));

    auto* notices = qobject_cast<QPlainTextEdit*>(control(kIdVersionNotices));
    notices->setReadOnly(true);
    // Set as plain text, so the angle brackets in a notice are shown and not read as markup.
    notices->setPlainText(QString::fromStdString(ProductNoticesText()));
    notices->setStyleSheet(
        "QPlainTextEdit { color: #dfe6f2; background: #101c34; border: 1px solid #34466a; }");
    notices->raise();

    auto* close = qobject_cast<QPushButton*>(control(kIdVersionClose));
    QPixmap closePicture;
    const QString closeFile =
        QString::fromStdString(ThemeManager()->GetFileName(kVersionCloseImage));
    // When the picture is missing or does not load, the button keeps the "×" of the template.
    if (!closeFile.isEmpty() && QFile::exists(closeFile) && closePicture.load(closeFile)) {
        close->setText(QString());
        close->setFlat(true);
        close->setIcon(QIcon(closePicture));
        close->setIconSize(closePicture.size());
    }
    close->raise();
}

void CVersionInfoDlg::onCommand(int32_t id) {
    if (id == kIdVersionClose) {
        // The dialog ends with the OK result, though CMainFrame does not look at it.
        endDialog(kIdOkButton);
        return;
    }
    if (id == kIdVersionPicture)
        return;
    TemplateDialog::onCommand(id);
}
