#pragma once
// The base of every settings page: a dialog made from its template as a child of the settings
// dialog's page frame, and a bridge object of its own for the page's gateway requests.
//
// The settings dialog calls four operations of the current page:
// - SaveData: OK. Non-zero lets the dialog close; zero keeps it open (the page has told the
//   user why). Base: 1.
// - ApplyData(apply): Apply (apply true) and the pages' own SaveData (apply false). Base: 1.
// - DefaultData: nothing calls it. Base: 1.
// - Cancel: the user cancelled the dialog or chose another page; the page's edits are dropped
//   with it. Base: nothing.
// Enter in a page does nothing; Escape in a page closes the whole dialog (WM_KX_SETUP_CANCEL to
// the settings dialog). A push button or check box of the template reaches OnPageCommand with
// its id.
//
// A page that sends gateway requests does so through SendSetupRequest (the settings dialog's
// one request routine: send, status, error text, failure box). A time-out of one of its
// asynchronous requests runs the bridge's own time-out handling and then shows the text of
// "99993".
//
// Adding a page: a class derived from this one with its template, and one row of the page
// table (src/setup/SetupPageTable.cpp).
// UI thread only.
//
// Layer: Qt. Built into KXMainSetup over Qt Widgets; model code never includes it.

#include <cstdint>
#include <string>

#include "KXCommonLib/bridge/CVodavoZeverWnd.h"
#include "platform/ui/TemplateDialog.h"
#include "platform/ui/Window.h"

#pragma GCC visibility push(default)

class CMainSetupDlg;

class CSetupBaseDlg : public platform::ui::TemplateDialog, public CVodavoZeverWnd {
public:
    using MessagePtr = kxl::RefCountedPtr<kxl::VodavoZeverMessage>;

    explicit CSetupBaseDlg(platform::ui::DialogTemplate dialogTemplate,
                           const platform::ui::ControlFactory& factory);
    ~CSetupBaseDlg() override;

    // Makes the page a child of the page frame (the settings dialog's frame static), themes it
    // and runs its OnInitDialog. The page is shown by the caller.
    bool Create(QWidget* pageFrame);
    // The settings dialog, for the pages that keep it (null until set).
    void SetSetupDialog(CMainSetupDlg* dialog) { m_pSetupDlg = dialog; }
    CMainSetupDlg* GetSetupDialog() const { return m_pSetupDlg; }

    virtual int SaveData() { return 1; }
    virtual int DefaultData() { return 1; }
    virtual int ApplyData(bool /*apply*/) { return 1; }
    virtual void Cancel() {}

    // Cancels every pending asynchronous request of this page at the agent (the argument is not
    // used; nothing happens without an agent).
    using CVodavoZeverWnd::cancelAsyncRequestsByHandler;
    void cancelAsyncRequestsByHandler(kxl::AsyncReplyHandler* handler) override;
    void onTimeout(const MessagePtr& request, void* user) override;
    platform::WindowHandle GetOwnWindowHandle() const override { return m_Binding.handle(); }

protected:
    // The page's own set-up, after its controls exist.
    virtual void OnInitDialog() {}
    // A push button or check box of the page's template was clicked.
    virtual void OnPageCommand(int32_t /*id*/) {}
    // A message posted or sent to the page's window (a grid's button cell, for one). Base: 0.
    virtual platform::MessageResult OnPageMessage(platform::Message& /*message*/) {
        return platform::MessageResult(0);
    }

    // The page's control of the template id; null when the template has none (the dialog's
    // table of its controls, TemplateDialog::control).
    QWidget* Control(int32_t id) const { return control(id); }

    // The shared request routine with this page as the bridge and the owner of its boxes.
    bool SendSetupRequest(const MessagePtr& request);
    // The text in a message box over the page with an OK button.
    void ShowText(const std::string& text);
    // The master data's error text of the code, with its arguments.
    static std::string ErrorText(const std::string& code);
    // Sends (not posts) the message to the application's main window.
    static void SendToMainWindow(uint32_t message, int64_t wParam, int64_t lParam = 0);

private:
    void onInitDialog() final { OnInitDialog(); }
    void onCommand(int32_t id) final;
    // Escape: WM_KX_SETUP_CANCEL to the settings dialog (the page frame's parent).
    void OnCancel();

    QWidget* m_pParent = nullptr;
    CMainSetupDlg* m_pSetupDlg = nullptr;
    platform::ui::MessageWindowBinding m_Binding;
};

#pragma GCC visibility pop
