#pragma once
// The mail address page (menu id 6007) and its confirmation-code dialog "認証コード入力".
//
// The page shows the chosen address (first or second) masked and takes the new one twice. The
// settings dialog's "認証コードの発行" checks the input (empty fields, address form, equality,
// length, the other address) and sends account/UpdateAccount with the new address; the server
// mails a 6-digit code to it, which the modal CAuthCodeDlg sends back with the same addresses
// and version. Once the code is taken the page shows the new address, tells the main window
// (kind 4) and reads the account again. The secondary address travels only when the account
// has one (or when it is the one changed). A request that comes back without a reply and
// without an error is a failure, never a success. UI thread only.

#include <QComboBox>
#include <string>

#include "KXBizManager/login/MailAddressValue.h"
#include "KXCommonLib/bridge/CVodavoZeverWnd.h"
#include "KXMainSetup/setup/CSetupBaseDlg.h"
#include "platform/ui/TemplateDialog.h"
#include "platform/ui/Window.h"

class CKXGrid;
class CKXMaskedEdit;

inline constexpr int32_t kMailAddressTemplateId = 12005;
inline constexpr int32_t kIdMailKind = 12056;
inline constexpr int32_t kIdMailGrid = 8005;
inline constexpr int32_t kAuthCodeTemplateId = 12013;
inline constexpr int32_t kIdAuthCodeEdit = 15177;
inline constexpr int32_t kIdAuthCodeSet = 15178;
inline constexpr int32_t kIdAuthCodeBack = 15179;

platform::ui::DialogTemplate MailAddressTemplate();
platform::ui::DialogTemplate AuthCodeTemplate();

// The addresses and version of the first request, which the code is sent back with.
struct MailChangeRequest {
    std::string primary, secondary, version;
};

// "認証コード入力": the code edit, "設定" (sends the code; closes with 1 when the server took
// it) and "戻る" (closes with 2). Enter and Escape do nothing.
class CAuthCodeDlg : public platform::ui::TemplateDialog, public CVodavoZeverWnd {
public:
    CAuthCodeDlg(MailChangeRequest change, QWidget* parent);

    platform::WindowHandle GetOwnWindowHandle() const override { return m_Binding.handle(); }
    void reject() override {}

protected:
    void onInitDialog() override;
    void onCommand(int32_t id) override;

private:
    void OnSet();

    MailChangeRequest m_Change;
    CKXMaskedEdit* m_pCode = nullptr;
    platform::ui::MessageWindowBinding m_Binding;
};

class CMailAddressDlg : public CSetupBaseDlg {
public:
    CMailAddressDlg();

    int SaveData() override { return ApplyData(false); }
    int ApplyData(bool apply) override;

    void onReply(const MessagePtr& reply, const MessagePtr& request, void* user) override;

protected:
    void OnInitDialog() override;

private:
    void InitGrid();
    void OnKindChanged(int index);
    void ShowCurrent();
    void ParseAccount(const MessagePtr& reply);
    bool IsSecondKind() const { return m_pKind->currentIndex() == 1; }

    QComboBox* m_pKind = nullptr;
    CKXGrid* m_pGrid = nullptr;
    std::string m_strVersion;
    MailAddressValue m_Primary;
    MailAddressValue m_Secondary;
};
