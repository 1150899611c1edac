#pragma once
// The account information (screen "3014"): a fixed four-by-four table of the login id, the
// customer's name, individual or corporate account, the opening date, the two registered mail
// addresses (masked and shortened to the column), the selected leverage course and the time the
// customer confirmed the explanatory documents.
//
// At opening it chains account/GetAccountInfo, account/GetLeverageCourseList and
// login/GetAgreementInfo and then writes the table; the account reply's margin group also goes
// into the logged-in account record. The settings tell it of changes: user-info kind 4 (mail
// addresses) asks for the account alone and rewrites the table, kind 5 (leverage course) asks
// for the course and the agreement time again. A failed step ends the chain with its text and
// the table keeps what it showed. Nothing is saved with the window.
//
// UI thread only.

#include <cstdint>

#include "AccountInfoView.h"
#include "KXCommonLib/forms/CKXFormView.h"
#include "KXCommonLib/reply/ReplyOutcome.h"
#include "platform/ui/DialogTemplate.h"

class CKXGrid;

class Scr3014Form : public CKXFormView {
public:
    static constexpr int32_t kIdGrid = 8022;
    // User-info kinds the settings send.
    static constexpr int32_t kMailAddressChanged = 4;
    static constexpr int32_t kLeverageCourseChanged = 5;

    Scr3014Form();
    ~Scr3014Form() override;

    // The dialog template 3014 (566 x 90 dialog units, "MS UI Gothic").
    static platform::ui::DialogTemplate Template();
    bool CreateForm(QWidget* parent);

    void OnInitialUpdate() override;
    void OnChangeUserInfo(int32_t kind) override;

    // --- state, for the program's tests ---
    CKXGrid* Grid() const { return m_pGrid; }
    const AccountInfoView& View() const { return m_view; }

private:
    enum class AccountThen { LeverageChain, TableOnly };

    void BuildTable();
    void RequestAccount(AccountThen then);
    void RequestLeverage();
    void RequestAgreement();
    void Send(const char* path, ReplyContinuation then);
    // False (after showing the failure) when the outcome is not good.
    bool Good(const ReplyOutcome& outcome);
    void ShowTable();
    int32_t MailColumnWidth() const;

    CKXGrid* m_pGrid = nullptr;
    AccountInfoView m_view;
};
