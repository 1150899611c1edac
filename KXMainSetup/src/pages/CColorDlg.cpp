/*
 * Builds the display settings page from its template, fills it from the stored login settings and
 * drives a small live preview of a list. The stored values are copied into members when the page
 * is set up, and those copies are the baseline for everything later: applying compares the
 * controls with them, and cancelling restores from them. Theme and font choices go straight to the
 * shared theme and font managers so that the preview can draw with them, and a flag for each
 * records that there is something to undo. Background choices stay in the controls until they are
 * applied.
 */
#include "pages/CColorDlg.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <algorithm>
#include <cstdlib>

#include "KXBizManager/login/CLoginInfoManager.h"
#include "KXCommonLib/frames/CKXMDIChildWnd.h"
#include "KXCommonLib/messages/KXMessageNumbers.h"
#include "KXCommonLib/screens/KXScreenMessages.h"
#include "KXCommonLib/theme/CThemeManager.h"
#include "KXCommonLib/theme/FontManager.h"
#include "pages/ColorForm.h"
#include "platform/core/AppPath.h"
#include "platform/core/IniFile.h"
#include "platform/ui/ColorButton.h"
#include "platform/ui/CommonDialogs.h"
#include "platform/ui/MdiGeometry.h"
#include "platform/ui/WindowOps.h"
#include "setup/SetupLook.h"

namespace {

using namespace platform::ui;

// The position in this list is the stored theme index, passed unchanged to the login data and the
// theme manager, so a new name belongs at the end.
const char* const kThemeNames[] = {"ブラック", "シルバー"};
// As with the themes, the position is the stored layout index. Index 0 is also what unchecking the
// background image selects.
const char* const kLayoutNames[] = {"中央に表示", "拡大して表示", "並べて表示"};
// The preview frame's place on the page and the widest it is made (the list's own frame width).
constexpr int32_t kPreviewMargin = 4;
constexpr int32_t kPreviewMaxWidth = 573;

// The shared factory with one creator added: the constructor's cast of this id to ColorButton
// relies on it.
ControlFactory ColorFactory() {
    ControlFactory factory = SetupControlFactory();
    factory.setCreator(kIdColorBackColor, [](QWidget* parent, const DialogItem&) {
        return static_cast<QWidget*>(new ColorButton(parent));
    });
    return factory;
}

// The selection of a combo box as a stored index (0 when nothing is selected).
int32_t Selection(const QComboBox* combo) {
    // Qt reports -1 for no selection, and max(0, -1) gives 0, so no negative index reaches the
    // managers or the login data.
    return std::max(0, combo->currentIndex());
}

}  // namespace

// The theme combo, at y 154, is the highest of the choices, and the constructor takes its top as
// the preview's lower limit. A control placed above it could be covered by the preview.
platform::ui::DialogTemplate ColorTemplate() {
    DialogTemplate t;
    t.id = kColorTemplateId;
    t.cx = 330;
    t.cy = 260;
    // The preview frame takes the page's top (about 140 units); the choices sit below it.
    t.items = {
        {0, ControlKind::Static, 8, 156, 72, 10, kStyleNone, "画面配色スタイル：", ""},
        {kIdColorThemeCombo, ControlKind::ComboBox, 82, 154, 76, 60,
         kStyleTabStop | kStyleDropDownList, "", ""},
        {0, ControlKind::Static, 176, 156, 48, 10, kStyleNone, "文字サイズ：", ""},
        {kIdColorFontCombo, ControlKind::ComboBox, 226, 154, 76, 80,
         kStyleTabStop | kStyleDropDownList, "", ""},
        {kIdColorBackCheck, ControlKind::CheckBox, 8, 176, 90, 12, kStyleTabStop, "背景画像使用",
         ""},
        {kIdColorBackFile, ControlKind::Edit, 8, 192, 250, 13, kStyleTabStop | kStyleBorder, "",
         ""},
        {kIdColorBackBrowse, ControlKind::PushButton, 264, 191, 50, 15, kStyleTabStop, "参照", ""},
        {0, ControlKind::Static, 8, 214, 44, 10, kStyleNone, "背景配色：", ""},
        {kIdColorBackColor, ControlKind::Custom, 54, 211, 60, 15, kStyleTabStop, "", "ColorButton"},
        {0, ControlKind::Static, 136, 214, 44, 10, kStyleNone, "表示方法：", ""},
        {kIdColorBackLayout, ControlKind::ComboBox, 182, 212, 90, 60,
         kStyleTabStop | kStyleDropDownList, "", ""},
    };
    return t;
}

CColorDlg::CColorDlg() : CSetupBaseDlg(ColorTemplate(), ColorFactory()) {
    // A second copy of the template, needed only to work out the theme combo's rectangle; the
    // first went to the base class.
    const DialogTemplate page = ColorTemplate();
    m_nChoicesTop = page.itemRect(*page.find(kIdColorThemeCombo)).top;
    // The controls already exist here, made by the base constructor. The later methods use these
    // pointers without a null check, so each id must keep its control type in the template.
    m_pTheme = dynamic_cast<QComboBox*>(Control(kIdColorThemeCombo));
    m_pFont = dynamic_cast<QComboBox*>(Control(kIdColorFontCombo));
    m_pBackCheck = dynamic_cast<QCheckBox*>(Control(kIdColorBackCheck));
    m_pBackFile = dynamic_cast<QLineEdit*>(Control(kIdColorBackFile));
    m_pBrowse = Control(kIdColorBackBrowse);
    m_pBackColor = dynamic_cast<ColorButton*>(Control(kIdColorBackColor));
    m_pLayout = dynamic_cast<QComboBox*>(Control(kIdColorBackLayout));
}

CColorDlg::~CColorDlg() = default;

void CColorDlg::OnInitDialog() {
    CLoginInfoManager* login = LoginInfoManager();
    m_nThemeIdx = login->GetThemeIdx();
    // Starting from the stored theme lets a font change made before any theme change reapply the
    // right one.
    m_nPreviewTheme = m_nThemeIdx;
    for (const char* name : kThemeNames)
        m_pTheme->addItem(QString::fromUtf8(name));
    m_pTheme->setCurrentIndex(m_nThemeIdx);

    m_nFontIdx = login->GetFontIdx();
    // Entries are added in the font manager's order because the combo index is later handed back
    // to it as the entry number.
    for (const auto& entry : FontManager()->GetFontList())
        m_pFont->addItem(QString::fromStdString(entry->label));
    m_pFont->setCurrentIndex(m_nFontIdx);

    // These four values are the baseline that ApplyData compares the background controls with.
    m_nBackImageUse = login->GetBackImageUse();
    m_strBackImageFile = login->GetBackImageFile();
    m_crBackColor = login->GetBackColor();
    m_nBackImageDispIdx = login->GetBackImageDispIdx();
    m_pBackFile->setText(QString::fromStdString(m_strBackImageFile));
    m_pBackColor->setAutomatic(m_crBackColor, "Default");
    m_pBackColor->setColor(m_crBackColor);
    m_pBackColor->setToolTip(QStringLiteral("Default Color"));
    m_pBackCheck->setChecked(m_nBackImageUse != 0);
    for (const char* name : kLayoutNames)
        m_pLayout->addItem(QString::fromUtf8(name));
    m_pLayout->setCurrentIndex(m_nBackImageDispIdx);
    EnableBackground(m_nBackImageUse != 0);

    // The preview: a frame of the framework as a plain, disabled child of the page. It gets no
    // screen number, so it stays out of the screen manager, the tab bar and desktop mode.
    m_pFrame = new CKXMDIChildWnd(nullptr);
    // Qt::Widget embeds the frame in the page instead of giving it a window of its own. Qt hides a
    // widget when its parent changes, so CreateScreen has to show it afterwards.
    m_pFrame->setParent(this, Qt::Widget);
    m_pFrame->Create("注文一覧",
                     kStyleChild | kStyleCaption | kStyleSystemMenu | kStyleSizingBorder,
                     Rect{0, 0, 0, 0});
    // Must come before the focus loop below, which reaches only the controls that exist by then.
    CreateScreen(*m_pFrame);
    // The preview answers no input. Disabling it would grey every control in it here, so a
    // pane of glass over it takes the pointer and nothing in it takes the keyboard.
    for (QWidget* child : m_pFrame->findChildren<QWidget*>())
        child->setFocusPolicy(Qt::NoFocus);
    m_pFrame->setFocusPolicy(Qt::NoFocus);
    m_pGlass = new QWidget(this);
    // CreateScreen has already fitted the frame, but the glass did not exist then; this second
    // call lays the glass over it.
    FitFrame();
    m_pGlass->show();

    // Only the user's choices preview: the selections above were made before these connect.
    QObject::connect(m_pTheme, &QComboBox::currentIndexChanged, this,
                     [this](int) { OnSelchangeTheme(); });
    QObject::connect(m_pFont, &QComboBox::currentIndexChanged, this,
                     [this](int) { OnSelchangeFont(); });
}

void CColorDlg::CreateScreen(CKXMDIChildWnd& frame) {
    auto* form = new ColorForm();
    // A form that could not be created is deleted here and m_pForm stays null, which the other
    // methods check before using it.
    if (!form->CreateForm(&frame)) {
        delete form;
        return;
    }
    // Set before FitFrame, which returns at once while this pointer is null.
    m_pForm = form;
    SetControlId(form, kPaneControlId);
    platform::MessageQueue::ui().send(form->GetSafeHwnd(), kInitialUpdateMessage, 0, 0);
    FitFrame();
    frame.show();
}

// Sizes the frame to the scaled form plus its borders, within the room on the page. It runs again
// after each font choice, since the form's size may have changed.
void CColorDlg::FitFrame() {
    if (m_pFrame == nullptr || m_pForm == nullptr)
        return;
    const FrameBorders borders = m_pFrame->CalcFrameBorders();
    const Rect design = m_pForm->GetDesignRect();
    // A ratio of zero or less counts as 1.0, so the form keeps its design size.
    const double ratio = m_pForm->GetSizeRatio() > 0.0 ? m_pForm->GetSizeRatio() : 1.0;
    const int32_t formWidth = static_cast<int32_t>(design.width() * ratio);
    const int32_t formHeight = static_cast<int32_t>(design.height() * ratio);
    // At most the page's width and the room above the choices: a larger font shows less of
    // the list, never a frame over the page's own controls.
    const int32_t widest = std::min(kPreviewMaxWidth, std::max(0, width() - 2 * kPreviewMargin));
    // With the choices starting at pixel 250 the limit is 250 - 8 = 242. A form 300 high at ratio
    // 1.25 needs 375 plus borders, so the frame is cut to 242.
    const int32_t highest = std::max(0, m_nChoicesTop - 2 * kPreviewMargin);
    const int32_t frameWidth = std::min(widest, formWidth + borders.left + borders.right);
    const int32_t frameHeight = std::min(highest, formHeight + borders.top + borders.bottom);
    // One pixel short first, then the real size: the second resize lays the pane out again.
    m_pFrame->setGeometry(kPreviewMargin, kPreviewMargin, frameWidth, frameHeight - 1);
    m_pFrame->setGeometry(kPreviewMargin, kPreviewMargin, frameWidth, frameHeight);
    m_pFrame->update();
    if (m_pGlass != nullptr) {
        // Frame and glass are both children of the page, so the geometry can be copied as it is.
        // Raising keeps the glass above the frame.
        m_pGlass->setGeometry(m_pFrame->geometry());
        m_pGlass->raise();
    }
}

// The flag is set when the choice leaves the stored theme and is not cleared on the way back: with
// 0 stored, choosing 1 and then 0 still makes Cancel reload the pictures of 0.
void CColorDlg::OnSelchangeTheme() {
    const int32_t theme = Selection(m_pTheme);
    if (theme != m_nThemeIdx)
        m_bThemePreviewed = true;
    m_nPreviewTheme = theme;
    // The pictures are loaded first, because the frame and form below draw with them.
    ThemeManager()->ChangeThemeImage(theme);
    if (m_pFrame != nullptr)
        m_pFrame->ChangeTheme(theme);
    if (m_pForm != nullptr) {
        m_pForm->ChangeTheme(theme);
        m_pForm->update();
    }
}

void CColorDlg::OnSelchangeFont() {
    const int32_t entry = Selection(m_pFont);
    if (entry != m_nFontIdx)
        m_bFontPreviewed = true;
    // The font manager changes before the form, which draws with the manager's current entry; the
    // frame is fitted only after the form has its new font.
    FontManager()->ChangeFont(entry);
    if (m_pForm != nullptr)
        m_pForm->ChangeFont(entry, false);
    FitFrame();
    // The new layout keeps the theme being previewed.
    if (m_pFrame != nullptr)
        m_pFrame->ChangeTheme(m_nPreviewTheme);
    if (m_pForm != nullptr)
        m_pForm->ChangeTheme(m_nPreviewTheme);
}

// Only the check box and the browse button arrive here; the theme and font combos are connected
// directly in OnInitDialog.
void CColorDlg::OnPageCommand(int32_t id) {
    if (id == kIdColorBackCheck)
        OnClickedBackImage();
    else if (id == kIdColorBackBrowse)
        OnClickedBrowse();
}

// Switches the browse button, colour and layout together; the file edit is not among them.
void CColorDlg::EnableBackground(bool on) {
    m_pBrowse->setEnabled(on);
    m_pBackColor->setEnabled(on);
    m_pLayout->setEnabled(on);
}

void CColorDlg::OnClickedBackImage() {
    if (m_pBackCheck->isChecked()) {
        EnableBackground(true);
        // Replaces whatever path the edit held, including one the user typed.
        m_pBackFile->setText(QString::fromStdString(
            platform::JoinPath(platform::GetAppPath(), "Image", "logo_back.bmp")));
        return;
    }
    EnableBackground(false);
    m_nBackImageDispIdx = 0;
    m_pLayout->setCurrentIndex(0);
    m_pBackFile->clear();
    m_pBackColor->setColor(DefaultBackColor());
}

platform::ui::ColorRef CColorDlg::DefaultBackColor() {
    const platform::IniFile defaults(
        platform::JoinPath(platform::GetAppPath(), "Data", "MainEnv.ini"));
    // The number is read as decimal from the leading digits, so "255" gives 255 and text without
    // leading digits gives 0.
    std::string text = defaults.GetString("BACKIMAGE", "COLOR", "0");
    if (text.size() > 128)
        text.resize(128);
    return static_cast<platform::ui::ColorRef>(std::strtol(text.c_str(), nullptr, 10));
}

void CColorDlg::OnClickedBrowse() {
    FileRequest request;
    request.mode = FileDialogMode::Open;
    request.filter = "Image File (*.bmp)|*.bmp||";
    request.initialName = "*.bmp";
    request.defaultExtension = "bmp";
    request.checks = kFileMustExist;
    // An empty result means the user cancelled, and the path in the edit stays. A chosen path is
    // stored only by ApplyData.
    const std::optional<std::string> chosen = CurrentCommonDialogs().chooseFile(this, request);
    if (chosen)
        m_pBackFile->setText(QString::fromStdString(*chosen));
}

// Each group is stored and announced only when it differs from the baseline, which is updated at
// the same time, so a second Apply without edits sends no message. With theme 0 stored, applying 1
// makes 1 the baseline; previewing 0 and then cancelling returns to 1.
int CColorDlg::ApplyData(bool /*apply*/) {
    CLoginInfoManager* login = LoginInfoManager();
    const int32_t theme = Selection(m_pTheme);
    if (theme != m_nThemeIdx) {
        m_nThemeIdx = theme;
        login->SetThemeIdx(theme);
        // The previewed theme is now the stored one, so Cancel has nothing to undo.
        m_bThemePreviewed = false;
        ThemeManager()->ChangeTheme(theme);
        SendToMainWindow(kThemeChangeMessage, 0, 0);
    }
    const int32_t font = Selection(m_pFont);
    if (font != m_nFontIdx) {
        m_nFontIdx = font;
        login->SetFontIdx(font);
        m_bFontPreviewed = false;
        // The font manager needs no call here, since choosing the entry already made it current
        // for the preview.
        SendToMainWindow(kFontChangeMessage, font, 0);
    }
    const int32_t use = m_pBackCheck->isChecked() ? 1 : 0;
    const std::string file = m_pBackFile->text().toStdString();
    const ColorRef color = m_pBackColor->color();
    const int32_t layout = Selection(m_pLayout);
    // One difference among the four is enough to store all of them and send a single message. That
    // message carries no values, so the login data is filled before it is sent.
    if (use != m_nBackImageUse || file != m_strBackImageFile || color != m_crBackColor ||
        layout != m_nBackImageDispIdx) {
        m_nBackImageUse = use;
        m_strBackImageFile = file;
        m_crBackColor = color;
        m_nBackImageDispIdx = layout;
        login->SetBackImageUse(use);
        login->SetBackImageFile(file);
        login->SetBackColor(color);
        login->SetBackImageDispIdx(layout);
        SendToMainWindow(kBackgroundChangeMessage, 0, 0);
    }
    (void)login->SaveMainEnvInfo(kColorPageId);
    return 1;
}

// Only what was previewed and not applied is put back. ChangeThemeImage is enough for the theme
// because a preview does not call ChangeTheme.
void CColorDlg::Cancel() {
    if (m_bThemePreviewed)
        ThemeManager()->ChangeThemeImage(m_nThemeIdx);
    if (m_bFontPreviewed)
        FontManager()->ChangeFont(m_nFontIdx);
    // With both flags cleared, a repeated Cancel does nothing.
    m_bThemePreviewed = false;
    m_bFontPreviewed = false;
}
