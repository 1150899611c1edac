#pragma once
// The withdrawal instruction screen (template 4001): one yen withdrawal from the trading account
// for the next scheduled withdrawal date.
//
// At start it asks for the withdrawable amount and the scheduled date ("asset/GetWithdrawalLimit"),
// then for the registered instruction ("asset/GetWithdrawalList"), and shows the input layout
// (no instruction: the amount entry, "確認" and "クリア") or the registered layout (the
// instruction's five values and "取消"). Registration ("asset/RequestFxEWithdrawal") and
// cancellation ("asset/CancelFxEWithdrawal") each pass a confirmation (dialog 4002 / 4005) and end
// in a receipt (4004 / 4006), after which the screen closes.
//
// Amounts are held as 64-bit numbers (up to 99,999,999,999 yen). A withdrawal or cancel request
// that timed out or failed in transport may have reached the gateway: the screen gives its button
// back and reads the list again, so an instruction that went through is shown (and cannot be sent
// twice) rather than offered again. UI thread only.

#include <QPoint>
#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "KXCommonLib/forms/CKXFormView.h"
#include "platform/ui/DialogTemplate.h"

class CKXButton;
class CKXGrid;
class CKXStatic;
class CCashOutResponseInfo;

// One registered instruction of the withdrawal list.
struct CWithdrawalData {
    std::string withdrawalId;
    std::string withdrawalStatusType;
    std::string withdrawalAmount;
    std::string withdrawalAcceptDatetime;  // yyyymmddhhmmss
    std::string withdrawalExpectYmdDate;   // yyyymmdd
    std::string withdrawDuePlus1Date;      // yyyymmdd
    std::string withdrawalType;
};

class Scr4001Form : public CKXFormView {
public:
    static constexpr int32_t kScreenNo = 4001;
    static constexpr int32_t kIdInputGrid = 8005;
    static constexpr int32_t kIdRegisteredGrid = 8006;
    static constexpr int32_t kIdConfirm = 12017;
    static constexpr int32_t kIdClear = 12018;
    static constexpr int32_t kIdCancel = 12019;
    static constexpr int32_t kIdFirstNote = 12031;
    static constexpr int32_t kIdRegisteredNote = 12036;
    static constexpr int32_t kTemplateWidth = 300;
    static constexpr int32_t kTemplateHeight = 312;

    Scr4001Form();
    ~Scr4001Form() override;

    static platform::ui::DialogTemplate Template();
    bool CreateForm(QWidget* parent);

    void OnInitialUpdate() override;
    void ChangeFont(int32_t entry = -1, bool scale = false) override;
    void OnCloseDialog(const std::string& screenNo, int32_t result) override;

    // The buttons' handlers (the buttons call them).
    void OnConfirm();
    void OnClear();
    void OnCancelInstruction();

    CKXGrid* InputGrid() const { return m_pInputGrid; }
    CKXGrid* RegisteredGrid() const { return m_pRegisteredGrid; }
    CKXButton* Button(int32_t id) const;
    CKXStatic* Static(int32_t id) const;
    const std::string& AmountText() const { return m_strAmount; }
    // The theme colour index of the amount label (141, or 186 after a refused entry).
    int AmountLabelColor() const;
    const std::vector<std::unique_ptr<CWithdrawalData>>& Withdrawals() const {
        return m_arrWithdrawals;
    }

private:
    void RequestLimit();
    void RequestList();
    void RequestWithdrawal();
    void RequestCancel();
    void OnLimitReply(const kxl::RefCountedPtr<kxl::VodavoZeverMessage>& reply);
    void OnListReply(const kxl::RefCountedPtr<kxl::VodavoZeverMessage>& reply);
    void OnWithdrawalReply(const kxl::RefCountedPtr<kxl::VodavoZeverMessage>& reply);
    void OnCancelReply();
    // A failed request: the error text (not for a session error), the button back, and for a
    // request that may have gone through, the list read again.
    void OnFailure(const ReplyOutcome& outcome, int32_t buttonId, bool mayHaveGoneThrough);
    void Display();
    // The controls of the layout shown (registered or input) placed under its table, and the
    // frame sized to hold them.
    void PlaceControls();
    void RestackNotes();
    void OpenCashOutDialog(const char* screenNo, const char* mode,
                           const CCashOutResponseInfo& record);
    void SetAmountLabel(bool error);
    void EnableButton(int32_t id, bool enable);
    void ShowMessage(const std::string& text);
    bool IsRegistered() const;

    CKXGrid* m_pInputGrid = nullptr;
    CKXGrid* m_pRegisteredGrid = nullptr;
    std::vector<std::unique_ptr<CWithdrawalData>> m_arrWithdrawals;
    std::string m_strAmount = "0";
    std::string m_strExpectDate;
    std::string m_strLimit;
    // Where the five notes stand in the input layout (the registered layout moves them).
    std::array<QPoint, 5> m_notePlaces{};
    // Whether the controls have their colours and places (from the first update on).
    bool m_bLaidOut = false;
};
