#pragma once
// The price-alert mail page (menu id 6009): per product up to two sell-hit and two buy-hit
// prices, and whether alert mails go to the first and to the second address. The rows are the
// products of Data/HitMailCurrency.ini; the server's rows (account/GetTriggerMailPriceInfoList)
// fill them by product name. A row the server names with a product the master data lacks (the
// half-width names of CNY, KRW and INR) is kept aside and sent back with empty prices on every
// save, which clears it. Saving checks each row (equal prices, range, decimals) and stops at the
// first faulty one; the whole table goes with account/SaveOrUpdateTriggerMailPrice. Without a
// second address its radio buttons are disabled and its switch is not sent. UI thread only.

#include <QRadioButton>
#include <string>
#include <vector>

#include "KXBizManager/login/MailAddressValue.h"
#include "KXMainSetup/setup/CSetupBaseDlg.h"

class CKXGrid;

inline constexpr int32_t kTargetMailTemplateId = 12007;
inline constexpr int32_t kIdTargetPrimary = 12054;
inline constexpr int32_t kIdTargetSecondary = 12097;
inline constexpr int32_t kIdTargetPrimaryOn = 12099;
inline constexpr int32_t kIdTargetPrimaryOff = 12100;
inline constexpr int32_t kIdTargetSecondaryOn = 12102;
inline constexpr int32_t kIdTargetSecondaryOff = 12103;
inline constexpr int32_t kIdTargetGrid = 8005;
inline constexpr int32_t kIdTargetClearAll = 12081;
// The alert table's columns and its header rows.
inline constexpr uint32_t kTargetHeaderRows = 2;
inline constexpr uint32_t kTargetClearColumn = 5;
inline constexpr uint32_t kTargetPairColumn = 6;

platform::ui::DialogTemplate TargetMailTemplate();

class CTargetMailDlg : public CSetupBaseDlg {
public:
    CTargetMailDlg();

    int SaveData() override { return ApplyData(false); }
    int ApplyData(bool apply) override;

    void onReply(const MessagePtr& reply, const MessagePtr& request, void* user) override;
    void onTimeout(const MessagePtr& /*request*/, void* /*user*/) override {}

protected:
    void OnInitDialog() override;
    void OnPageCommand(int32_t id) override;
    platform::MessageResult OnPageMessage(platform::Message& message) override;

private:
    void InitGrid();
    void ClearRow(uint32_t row);
    void ShowFlags();
    void ParseList(const MessagePtr& reply);
    MessagePtr ListRequest() const;

    CKXGrid* m_pGrid = nullptr;
    uint32_t m_nRows = 0;  // body rows
    MailAddressValue m_Primary, m_Secondary;
    int m_nPrimaryActive = 0, m_nSecondaryActive = 0;
    std::string m_strPrimaryVersion, m_strSecondaryVersion;
    std::vector<std::string> m_UnlistedPairs;
};
