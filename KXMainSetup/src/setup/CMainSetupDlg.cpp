/*
 * Runs the settings dialog: it fills the page list from the menu, and each selection destroys the
 * current page and makes the next one from the page table. The buttons act on that one page, and
 * saving, applying and cancelling are handed to it. Leaving a page or cancelling the dialog first
 * cancels the page's pending requests, then runs its Cancel. The theme last used is remembered, so
 * a theme applied by a page can be noticed and the open dialog recoloured.
 */
#include "setup/CMainSetupDlg.h"

#include <QFont>
#include <QKeyEvent>
#include <QPalette>
#include <string>

#include "KXBizManager/login/CLoginInfoManager.h"
#include "KXBizManager/margin/CPositionMargin.h"
#include "KXBizManager/master/CMasterManager.h"
#include "KXCommonLib/controls/CKXButton.h"
#include "KXCommonLib/menus/CMenuManager.h"
#include "KXCommonLib/messages/KXMessageNumbers.h"
#include "KXCommonLib/theme/CThemeManager.h"
#include "KXMainSetup/setup/SetupPageList.h"
#include "KXMainSetup/setup/SetupRequestFailure.h"
#include "platform/ui/Keys.h"
#include "setup/SetupGridFit.h"
#include "setup/SetupLook.h"
#include "setup/SetupPageTable.h"
#include "setup/SetupRequest.h"

namespace {

using namespace platform::ui;

ControlFactory MainSetupFactory() {
    ControlFactory factory = SetupControlFactory();
    // The template names the list as a custom control, so the factory must supply a CTreeCtrlEx;
    // the constructor's dynamic_cast relies on that type.
    factory.setCreator(kIdSetupTree, [](QWidget* parent, const DialogItem&) {
        return static_cast<QWidget*>(new CTreeCtrlEx(parent));
    });
    return factory;
}

}  // namespace

platform::ui::DialogTemplate MainSetupTemplate() {
    using namespace platform::ui;
    DialogTemplate t;
    t.id = kMainSetupTemplateId;
    t.caption = "設定画面";
    t.cx = 451;
    t.cy = 345;
    // The authentication code button spans the OK and Cancel places (293 + 104 = 397, the right
    // edge of Cancel at 347 + 50), and the second cancel button lies exactly over Apply. Only one
    // of the two sets may be visible at a time, and the second starts hidden.
    t.items = {
        {kIdSetupTree, ControlKind::Custom, 3, 3, 110, 336, kStyleTabStop | kStyleBorder, "",
         "SysTreeView32"},
        {kIdSetupTitle, ControlKind::Static, 117, 4, 150, 13, kStyleNone, "", ""},
        {kIdSetupFrame, ControlKind::Static, 121, 20, 330, 295, kStyleNone, "", ""},
        {kIdOkButton, ControlKind::PushButton, 293, 325, 50, 14, kStyleTabStop, "OK", ""},
        {kIdCancelButton, ControlKind::PushButton, 347, 325, 50, 14, kStyleTabStop, "キャンセル",
         ""},
        {kIdSetupApply, ControlKind::PushButton, 401, 325, 50, 14, kStyleTabStop, "適用", ""},
        {kIdSetupAuthCode, ControlKind::PushButton, 293, 325, 104, 14, kStyleTabStop | kStyleHidden,
         "認証コードの発行", ""},
        {kIdSetupCancel2, ControlKind::PushButton, 401, 325, 50, 14, kStyleTabStop | kStyleHidden,
         "キャンセル", ""},
    };
    return t;
}

CTreeCtrlEx::CTreeCtrlEx(QWidget* parent) : FlatTree(parent) {
    // The selection moves only by mouse: the four arrow keys are swallowed.
    setKeyFilter([](int key) {
        return key == Qt::Key_Left || key == Qt::Key_Up || key == Qt::Key_Right ||
               key == Qt::Key_Down;
    });
}

CMainSetupDlg::CMainSetupDlg(int32_t pageId, QWidget* parent)
    : TemplateDialog(MainSetupTemplate(), parent, MainSetupFactory()),
      m_nCurrentPageId(pageId),
      m_Binding(this, [this](platform::Message& message) {
          // A page asks for closing by posting this message, which takes the same path as the
          // Cancel button.
          if (message.message == WM_KX_SETUP_CANCEL)
              OnBnClickedCancel();
          return platform::MessageResult(0);
      }) {
    m_pTree = dynamic_cast<CTreeCtrlEx*>(Control(kIdSetupTree));
}

CMainSetupDlg::~CMainSetupDlg() {
    // The page is a child of the page frame: it goes before the frame does.
    m_pCurrentPage.reset();
}

// The order matters: colours and commands first, then the entries, then the selection handler, and
// last the first selection.
void CMainSetupDlg::onInitDialog() {
    ApplyTheme();
    ConnectSetupCommands(*this, [this](int32_t id) { onCommand(id); });

    CAccountInfo* account = LoginInfoManager()->GetAccountInfo();
    const SetupPageList pages =
        ChooseSetupPages(MenuManager()->GetMenuInfoAll(), account->marginGroupId, m_nCurrentPageId);
    // Each entry carries the address of its menu record as item data, so the records must stay in
    // place while the list exists.
    for (const tagMENU_INFO* entry : pages.entries)
        m_pTree->insertItem(entry->menuText, reinterpret_cast<int64_t>(entry));

    // The title's font, made once for the program.
    static const QFont bold = [] {
        QFont font(QStringLiteral("MS UI Gothic"));
        font.setPixelSize(13);
        font.setWeight(QFont::Bold);
        return font;
    }();
    Control(kIdSetupTitle)->setFont(bold);

    // Set before the first selection, because CreatePage is reached only through this handler.
    m_pTree->setOnSelectionChanged([this](int32_t index) { OnTvnSelchangedTree(index); });
    // With no entry to select, the dialog opens without a page; the button handlers allow for
    // that.
    if (pages.selected >= 0)
        m_pTree->selectItem(pages.selected);
}

void CMainSetupDlg::OnTvnSelchangedTree(int32_t index) {
    const auto* record = reinterpret_cast<const tagMENU_INFO*>(m_pTree->itemData(index));
    if (record == nullptr)
        return;
    // The old page goes before the page number changes, so its Cancel still runs under its own
    // number.
    DestroyPage();
    m_nCurrentPageId = MenuNumberValue(record->menuNo);
    CreatePage();
}

void CMainSetupDlg::DestroyPage() {
    if (!m_pCurrentPage)
        return;
    // Requests are cancelled before Cancel and deletion, so no reply reaches a page that is being
    // taken down.
    m_pCurrentPage->cancelAsyncRequestsByHandler(m_pCurrentPage.get());
    m_pCurrentPage->Cancel();
    m_pCurrentPage.reset();
}

void CMainSetupDlg::CreatePage() {
    // Each page widens the dialog as far as its own grids need.
    WidenSetupDialog(*this, 0);
    // The password page may have left OK or Apply disabled, so a new page starts with both usable.
    SetButtonEnabled(kIdOkButton, true);
    SetButtonEnabled(kIdSetupApply, true);
    // The record is looked up again by number; if the menu has none, no page is made.
    const tagMENU_INFO* record = MenuManager()->GetMenuInfo(std::to_string(m_nCurrentPageId));
    if (record == nullptr)
        return;
    // Restores the normal buttons first, since the page just left may have been the mail page.
    for (int32_t id : {kIdOkButton, kIdCancelButton, kIdSetupApply})
        SetButtonVisible(id, true);
    SetButtonVisible(kIdSetupAuthCode, false);
    SetButtonVisible(kIdSetupCancel2, false);

    if (const SetupPageRow* row = FindSetupPageRow(m_nCurrentPageId)) {
        m_pCurrentPage = row->make();
        // The dialog and the request window are handed over before Create, because Create runs the
        // page's OnInitDialog, which may already need them.
        if (row->keepsSetupDialog)
            m_pCurrentPage->SetSetupDialog(this);
        if (row->sendsRequests)
            m_pCurrentPage->SetRequesterWindow(m_pCurrentPage->GetOwnWindowHandle());
        m_pCurrentPage->Create(Control(kIdSetupFrame));
        static_cast<QLabel*>(Control(kIdSetupTitle))
            ->setText(QString::fromStdString(record->menuText));
        // The mail page swaps the three normal buttons for the code button and the second cancel
        // button.
        if (m_nCurrentPageId == kMailAddressPageId) {
            for (int32_t id : {kIdOkButton, kIdCancelButton, kIdSetupApply})
                SetButtonVisible(id, false);
            SetButtonVisible(kIdSetupAuthCode, true);
            SetButtonVisible(kIdSetupCancel2, true);
        }
    }
    // Shown last, once title and buttons match the page.
    if (m_pCurrentPage)
        m_pCurrentPage->show();
}

void CMainSetupDlg::onCommand(int32_t id) {
    switch (id) {
        case kIdOkButton:
            OnBnClickedOk();
            return;
        case kIdSetupApply:
            OnBnClickedApply();
            return;
        case kIdSetupAuthCode:
            OnBnClickedAuthCode();
            return;
        case kIdCancelButton:
        case kIdSetupCancel2:
            OnBnClickedCancel();
            return;
        default:
            return;
    }
}

void CMainSetupDlg::reject() {
    // Escape must go through the full cancel path, or the requests and the page's Cancel would be
    // skipped.
    OnBnClickedCancel();
}

void CMainSetupDlg::OnBnClickedOk() {
    if (!m_pCurrentPage) {
        endDialog(kIdOkButton);
        return;
    }
    const bool password = m_nCurrentPageId == kPasswordPageId;
    // Keeps a second click from sending the password change again while the save is running.
    if (password)
        SetButtonEnabled(kIdOkButton, false);
    // A nonzero result means saved; 0 keeps the dialog and the user's input.
    if (m_pCurrentPage->SaveData() != 0) {
        endDialog(kIdOkButton);
        return;
    }
    // A refused save keeps the dialog open with OK usable again.
    SetButtonEnabled(kIdOkButton, true);
}

void CMainSetupDlg::OnBnClickedApply() {
    if (!m_pCurrentPage)
        return;
    const bool password = m_nCurrentPageId == kPasswordPageId;
    if (password)
        SetButtonEnabled(kIdSetupApply, false);
    // The page's result is not looked at: Apply leaves the dialog open either way.
    m_pCurrentPage->ApplyData(true);
    if (password)
        SetButtonEnabled(kIdSetupApply, true);
    // Applying may have changed the program's theme; comparing it with the remembered one avoids
    // recolouring after every Apply.
    if (ThemeManager()->GetCurrentTheme() != m_nTheme)
        ApplyTheme();
}

void CMainSetupDlg::ApplyTheme() {
    // m_nTheme is -1 only before the first call, which therefore sets the palettes and stops
    // before the button update.
    const bool change = m_nTheme != -1;
    m_nTheme = ThemeManager()->GetCurrentTheme();
    const QPalette colors = SetupColors(palette());
    // The page list lies on the dialog's ground: an input's white would stand out as a band
    // beside the page in a light theme. It takes its colours first, with every colour the dialog
    // is given among them, so that the dialog's colours reach it unchanged and go no further:
    // each of the list's parts (its rows' view, header and scroll bars) takes the theme once
    // instead of once from the dialog and again from the list.
    QPalette list = colors;
    list.setColor(QPalette::Base, colors.color(QPalette::Window));
    list.setColor(QPalette::Text, colors.color(QPalette::WindowText));
    m_pTree->setPalette(list);
    setPalette(colors);
    setAutoFillBackground(true);
    if (!change)
        return;
    // The buttons of the dialog and of its page take the theme's pictures and colours (the
    // display page's preview shows the theme already).
    ApplySetupButtonsTheme(*this, m_nTheme);
    if (m_pCurrentPage)
        ApplySetupButtonsTheme(*m_pCurrentPage, m_nTheme);
    update();
}

void CMainSetupDlg::OnBnClickedAuthCode() {
    if (!m_pCurrentPage)
        return;
    SetButtonEnabled(kIdSetupAuthCode, false);
    // The code button uses the page's ApplyData just as Apply does, and stays disabled during the
    // call.
    m_pCurrentPage->ApplyData(true);
    SetButtonEnabled(kIdSetupAuthCode, true);
}

void CMainSetupDlg::OnBnClickedCancel() {
    // The dialog can have requests of its own, such as the margin request, so they are cancelled
    // apart from the page's.
    CVodavoZeverWnd::cancelAsyncRequestsByHandler(this);
    if (m_pCurrentPage) {
        m_pCurrentPage->cancelAsyncRequestsByHandler(m_pCurrentPage.get());
        m_pCurrentPage->Cancel();
    }
    // The page is not deleted here; it lives until the dialog's destructor.
    endDialog(kIdCancelButton);
}

bool CMainSetupDlg::RequestAccountMargin() {
    SetupMessagePtr reply;
    // On failure the function leaves before the reply is read, so the previous margin record stays
    // as it was.
    if (!SendSetupRequest(*this, this, CPositionMargin::BuildRequest(), &reply))
        return false;
    CPositionMargin::onReplyMarginInfo(reply, m_MarginStatus);
    return true;
}

void CMainSetupDlg::onTimeout(const kxl::RefCountedPtr<kxl::VodavoZeverMessage>& request,
                              void* user) {
    CVodavoZeverWnd::onTimeout(request, user);
    ShowSetupText(this, MasterManager()->GetErrorMessage(kSetupTimeoutCode));
}

void CMainSetupDlg::SetButtonVisible(int32_t id, bool visible) {
    if (QWidget* button = Control(id))
        button->setVisible(visible);
}

void CMainSetupDlg::SetButtonEnabled(int32_t id, bool enabled) {
    if (QWidget* button = Control(id))
        button->setEnabled(enabled);
}
