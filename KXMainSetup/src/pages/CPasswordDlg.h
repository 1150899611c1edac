#pragma once
// The password page (menu id 6010): the login password changed at the server with
// account/ChangePassword. The three edits take at most 47 of the characters the notes allow
// and show "*" unless "パスワード表示" is checked. Saving checks, in this order, that no field
// is empty (one line per empty field), that the current password is the one of the login,
// that the two new ones agree and that the new one has 6 to 47 characters; the server checks
// the rest of the notes' rules and its refusal is shown as it comes. After a change the login
// keeps the new password, and a password saved at login ([PASSWORD] SAVE=1 of
// Config/CommInfo.ini) is saved again with it. UI thread only.

#include <array>

#include "KXMainSetup/setup/CSetupBaseDlg.h"

class CKXMaskedEdit;

inline constexpr int32_t kPasswordTemplateId = 12008;
inline constexpr int32_t kIdPasswordCurrent = 12073;
inline constexpr int32_t kIdPasswordNew = 12074;
inline constexpr int32_t kIdPasswordConfirm = 12047;
inline constexpr int32_t kIdPasswordShow = 12242;
// What the edits accept, and how many of them.
inline constexpr const char* kPasswordChars =
    "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789#+-./:_";
inline constexpr int kPasswordMaxLength = 47;

// The page's template (12008).
platform::ui::DialogTemplate PasswordTemplate();

class CPasswordDlg : public CSetupBaseDlg {
public:
    CPasswordDlg();

    int SaveData() override { return ApplyData(false); }
    int ApplyData(bool apply) override;

protected:
    void OnInitDialog() override;
    void OnPageCommand(int32_t id) override;

private:
    std::array<CKXMaskedEdit*, 3> m_Edits{};  // current, new, confirmation
};
