#pragma once
// The login dialog: login id and password with their "保存" boxes, the login request, the
// agreement step the reply may ask for, and the two local panel pages beside the input.
//
// Flow
// - InitDialog fills the id from Config/CommInfo.ini ("LOGIN" "SAVE"/"ID") when it is saved and
//   is a plain id, then the saved password (SavedPasswordStore.h), and registers the dialog as a
//   listener of the client agent.
// - The login button checks the form (LoginInputCheck.h) and sends "login/Login". A reply with
//   status OK may run the agreement dialog; the login ends (OK) only through
//   WM_KX_LOGIN_FINISHED with wParam 1, posted to the dialog's own window. Refusals show the
//   reply's message, network failures 99991, other transport errors 99992, a redirect to a
//   maintenance page the maintenance text; a time-out only re-enables the button.
// - Ending the login or closing the dialog saves the id setting and the password (or clears
//   them when their boxes are not ticked) and removes the listener.
//
// The panels show local HTML files of the Data folder named by Data/URL.ini "LOGIN_URL" "01" and
// "02", in the HTML view that runs no scripts; their links open only in the desktop's browser.
// Message boxes and the agreement dialog run through the UI layer's modal runner. UI thread.

#include <QDialog>
#include <cstdint>
#include <memory>
#include <string>

#include "KXCommonLib/bridge/CVodavoZeverWnd.h"
#include "platform/core/MessageWindow.h"

class CHtmlCtrl;
class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;

inline constexpr int32_t kLoginTemplateId = 321;
inline constexpr int32_t kIdLoginIdEdit = 1048;
inline constexpr int32_t kIdPasswordEdit = 1049;
inline constexpr int32_t kIdSaveIdCheck = 1050;
inline constexpr int32_t kIdSavePasswordCheck = 1051;
inline constexpr int32_t kIdShowPasswordCheck = 1053;
inline constexpr int32_t kIdLoginCloseButton = 1029;
inline constexpr int32_t kIdConnSettingLink = 5;
inline constexpr int32_t kIdForgotLink = 3;

// The text shown when the gateway redirects the login to a maintenance page.
inline constexpr const char* kLoginMaintenanceText =
    "システムメンテナンス中です。\n\nシステムメンテナンスのため、サービスを一時停止させていただいて"
    "おります。\n大変ご不便をお掛けいたしますが、何卒ご了承いただきますよう、お願い申し上げます。";

// The Cancel caption of the box that offers the unread documents.
inline constexpr const char* kLaterButtonCaption = "後で確認";

// The OK/Cancel box with text whose Cancel button reads "後で確認"; its result (1 or 2).
int32_t AskReadDocumentsOrLater(QWidget* owner, const std::string& text);

class CLoginDlg : public QDialog, public CVodavoZeverWnd {
public:
    explicit CLoginDlg(QWidget* parent = nullptr);
    ~CLoginDlg() override;

    // Initialises the dialog (see above) and runs it through the modal runner: 1 (OK) when the
    // login is complete, 2 (Cancel) when the user closed the dialog.
    int32_t DoModal();
    // The initialisation of DoModal alone, for a caller that shows the dialog itself. False when
    // the focus was set (a saved password was filled in).
    bool InitDialog();

    // The login's results, valid after OK: the id and password as sent, and the reply header's
    // "responseDateTime".
    const std::string& GetLoginId() const { return m_strLoginId; }
    const std::string& GetPassword() const { return m_strPassword; }
    const std::string& GetResponseDateTime() const { return m_strResponseDateTime; }

    platform::WindowHandle GetOwnWindowHandle() const override { return m_wnd.handle(); }

    // Controls, for the start-up and for tests.
    QLineEdit* IdEdit() const { return m_pIdEdit; }
    QLineEdit* PasswordEdit() const { return m_pPasswordEdit; }
    QCheckBox* SaveIdCheck() const { return m_pSaveId; }
    QCheckBox* SavePasswordCheck() const { return m_pSavePassword; }
    QCheckBox* ShowPasswordCheck() const { return m_pShowPassword; }
    QPushButton* LoginButton() const { return m_pLogin; }
    QPushButton* CloseButton() const { return m_pClose; }
    QPushButton* ConnSettingLink() const { return m_pConnSetting; }
    QPushButton* ForgotLink() const { return m_pForgot; }
    CHtmlCtrl* PanelA() const { return m_pPanelA; }
    CHtmlCtrl* PanelB() const { return m_pPanelB; }

    // --- client agent ---
    void onReply(const kxl::RefCountedPtr<kxl::VodavoZeverMessage>& reply,
                 const kxl::RefCountedPtr<kxl::VodavoZeverMessage>& request, void* user) override;
    void onTimeout(const kxl::RefCountedPtr<kxl::VodavoZeverMessage>& request, void* user) override;
    void onCanceled(const kxl::RefCountedPtr<kxl::VodavoZeverMessage>& request,
                    void* user) override;
    void onError(const kxl::RefCountedPtr<kxl::VodavoZeverMessage>& request,
                 const kxl::ErrorInfo& error, void* user) override;
    void onError(kxl::VodavoZever* agent, const kxl::ErrorInfo& error) override;

    // The login button, the close button, the network settings link, the show-password box.
    void OnLogin();
    void OnClose();
    void OnConnSetting();
    void OnShowPassword();

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void reject() override;

private:
    void BuildControls();
    void LoadPanel(CHtmlCtrl* panel, const char* key);
    void OnLoginFinished(bool complete);
    void ShowGeneralError(const kxl::ErrorInfo& error);
    void SaveIdSetting();
    void SavePassword();
    void RemoveListener();
    void EndWith(int code);
    std::string Message(const std::string& code, const std::string& argument = {}) const;

    platform::MessageWindow m_wnd;
    QLineEdit* m_pIdEdit = nullptr;
    QLineEdit* m_pPasswordEdit = nullptr;
    QCheckBox* m_pSaveId = nullptr;
    QCheckBox* m_pSavePassword = nullptr;
    QCheckBox* m_pShowPassword = nullptr;
    QPushButton* m_pLogin = nullptr;
    QPushButton* m_pClose = nullptr;
    QPushButton* m_pConnSetting = nullptr;
    QPushButton* m_pForgot = nullptr;
    CHtmlCtrl* m_pPanelA = nullptr;
    CHtmlCtrl* m_pPanelB = nullptr;
    std::string m_strForgotUrl;
    std::string m_strLoginId;
    std::string m_strPassword;
    std::string m_strResponseDateTime;
    bool m_bListening = false;
    bool m_bEnded = false;
    QPoint m_dragOffset;
    bool m_bDragging = false;
};
