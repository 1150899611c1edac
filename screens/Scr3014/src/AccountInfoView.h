#pragma once
// What the account information keeps of its three replies, and the texts of its value cells.
// Plain logic, Qt-free.
//
// An account reply without a mail list is an account without registered addresses: the chain
// goes on and both addresses show "-".

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

#include "KXBizManager/login/MailAddressValue.h"
#include "tradeagent-api/RecordData.h"

struct AccountInfoView {
    std::string customerId;
    std::string customerName;
    std::string genderType;  // read, not shown
    std::string openDate;    // YYYY/MM/DD
    std::string marginGroupId;
    MailAddressValue firstMail;
    MailAddressValue secondMail;
    std::string leverageCourse;
    std::string agreementTime;  // YYYY/MM/DD HH:MM:SS

    // An account/GetAccountInfo reply: the account fields and both mail addresses (an id "0"
    // is the first, "1" the second, others are ignored; an address the reply does not name is
    // empty).
    void ReadAccount(const kxl::RecordData& reply);
    // An account/GetLeverageCourseList reply: the name of the first selected course. False when
    // the reply has no course list or no course is selected (the chain then ends).
    bool ReadLeverage(const kxl::RecordData& reply);
    // A login/GetAgreementInfo reply.
    void ReadAgreement(const kxl::RecordData& reply);
};

// "法人" for the corporate margin group "MARGIN01", else "個人".
std::string AccountKindText(const std::string& marginGroupId);

// Width in pixels of a text in the table's font.
using MailTextWidth = std::function<int32_t(std::string_view)>;

// An address as the table shows it: "-" when empty; a valid address masked and shortened with
// "..." to be narrower than width; an invalid one unchanged.
std::string MailDisplayText(const MailAddressValue& mail, const MailTextWidth& measure,
                            int32_t width);
