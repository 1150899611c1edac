/*
 * Gives the settings pages their common behaviour: being placed in the dialog's frame, sending
 * requests, showing messages and passing on commands. Create stores the frame and connects the
 * commands before the page's own setup runs. A page never closes the dialog itself; it posts a
 * message and the dialog does the closing.
 */
#include "KXMainSetup/setup/CSetupBaseDlg.h"

#include "KXBizManager/master/CMasterManager.h"
#include "KXCommonLib/messages/KXMessageNumbers.h"
#include "KXMainSetup/setup/SetupRequestFailure.h"
#include "platform/core/MessageWindow.h"
#include "setup/SetupLook.h"
#include "setup/SetupRequest.h"
#include "tradeagent-api/VodavoZever.h"
#include "tradeagent-api/VodavoZeverContainer.h"

CSetupBaseDlg::CSetupBaseDlg(platform::ui::DialogTemplate dialogTemplate,
                             const platform::ui::ControlFactory& factory)
    : TemplateDialog(std::move(dialogTemplate), nullptr, factory),
      m_Binding(this, [this](platform::Message& message) { return OnPageMessage(message); }) {}

CSetupBaseDlg::~CSetupBaseDlg() {
    // Nothing of this page may answer once it is gone.
    cancelAsyncRequestsByHandler(this);
}

bool CSetupBaseDlg::Create(QWidget* pageFrame) {
    m_pParent = pageFrame;
    makeChildPage(pageFrame);
    // The page takes the settings dialog's theme colours from its parent and paints its ground.
    setAutoFillBackground(true);
    ConnectSetupCommands(*this, [this](int32_t id) { onCommand(id); });
    // Runs last, so the page's setup finds its parent, colours and commands in place.
    OnInitDialog();
    return true;
}

void CSetupBaseDlg::cancelAsyncRequestsByHandler(kxl::AsyncReplyHandler* /*handler*/) {
    kxl::VodavoZeverContainer* container = kxl::VodavoZeverContainer::instance();
    // The page can be destroyed when the request service is already gone or was never started;
    // then there is nothing to cancel.
    if (container == nullptr || container->getVodavoZever() == nullptr)
        return;
    // The handler argument is ignored: a page cancels only its own requests.
    CVodavoZeverWnd::cancelAsyncRequestsByHandler(this);
}

void CSetupBaseDlg::onTimeout(const MessagePtr& request, void* user) {
    CVodavoZeverWnd::onTimeout(request, user);
    ShowText(ErrorText(kSetupTimeoutCode));
}

bool CSetupBaseDlg::SendSetupRequest(const MessagePtr& request) {
    // The leading :: picks the free function; without it the name would find this member.
    return ::SendSetupRequest(*this, this, request);
}

void CSetupBaseDlg::ShowText(const std::string& text) {
    ShowSetupText(this, text);
}

std::string CSetupBaseDlg::ErrorText(const std::string& code) {
    return MasterManager()->GetErrorMessage(code);
}

void CSetupBaseDlg::SendToMainWindow(uint32_t message, int64_t wParam, int64_t lParam) {
    // Without a main window the message is dropped silently.
    const platform::WindowHandle main = CVodavoZeverWnd::GetMainFrame().window;
    if (main != 0)
        platform::SendWindowMessage(main, message, static_cast<platform::WParam>(wParam),
                                    static_cast<platform::LParam>(lParam));
}

void CSetupBaseDlg::onCommand(int32_t id) {
    if (id == platform::ui::kIdOkButton)
        return;  // Enter never closes a page or the dialog.
    if (id == platform::ui::kIdCancelButton) {
        OnCancel();
        return;
    }
    // Pages receive every command except OK and Cancel, which are dealt with above.
    OnPageCommand(id);
}

void CSetupBaseDlg::OnCancel() {
    // m_pParent is the frame, and the frame's parent is the dialog; before Create there is
    // neither.
    if (m_pParent == nullptr || m_pParent->parentWidget() == nullptr)
        return;
    const platform::WindowHandle dialog = platform::ui::HandleOfWidget(m_pParent->parentWidget());
    // Posted rather than sent, so the page's handler returns before the dialog starts cancelling
    // and closing.
    if (dialog != 0)
        platform::PostWindowMessage(dialog, WM_KX_SETUP_CANCEL, 0, 0);
}
