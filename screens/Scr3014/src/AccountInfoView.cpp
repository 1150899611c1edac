/*
 * Turns the account, leverage and agreement replies into plain fields, and those fields into
 * display texts. Each Read method overwrites only its own fields, so one reply can be refreshed
 * while the values of the others stay.
 */
#include "AccountInfoView.h"

#include "KXBizManager/login/MailFilters.h"
#include "KXBizManager/reply/ReplyList.h"
#include "KXBizManager/reply/ReplyStatus.h"
#include "KXCommonLib/text/KXCommonUtil.h"

void AccountInfoView::ReadAccount(const kxl::RecordData& reply) {
    customerId = GetStringValue(reply, "customerId");
    customerName = GetStringValue(reply, "comCustNameKanji");
    genderType = GetStringValue(reply, "genderType");
    openDate = GetDateString(GetStringValue(reply, "accountOpenYmdhmDateTime").substr(0, 8));
    marginGroupId = GetStringValue(reply, "marginGroupId");
    // Cleared before the list is looked at, so an address that is gone from a newer reply does not
    // survive from the older one.
    firstMail.SetValue("");
    secondMail.SetValue("");
    const kxl::ListData* mails = ReplyListOf(reply, "mailAddressList");
    if (!mails)
        return;
    ForEachReplyRecord(*mails, [this](const kxl::RecordData& record) {
        const std::string id = GetStringValue(record, "mailAddressId");
        if (id == "0")
            firstMail.SetValue(GetStringValue(record, "mailAddress"));
        else if (id == "1")
            secondMail.SetValue(GetStringValue(record, "mailAddress"));
    });
}

bool AccountInfoView::ReadLeverage(const kxl::RecordData& reply) {
    const kxl::ListData* courses = ReplyListOf(reply, "marginGroupList");
    if (!courses)
        return false;
    bool found = false;
    ForEachReplyRecord(*courses, [&](const kxl::RecordData& record) {
        // The return ends only this record's callback, not the loop; found makes later records
        // pass by. With isSelected "0", "1", "1" the second name is taken.
        if (found || GetStringValue(record, "isSelected") != "1")
            return;
        leverageCourse = GetStringValue(record, "marginGroupName");
        found = true;
    });
    // On false, leverageCourse keeps its former value.
    return found;
}

void AccountInfoView::ReadAgreement(const kxl::RecordData& reply) {
    agreementTime = GetDateTimeString(GetStringValue(reply, "agreementDatetime"));
}

std::string AccountKindText(const std::string& marginGroupId) {
    // The match is exact, so an empty or unknown group also counts as an individual account.
    return marginGroupId == "MARGIN01" ? "法人" : "個人";
}

std::string MailDisplayText(const MailAddressValue& mail, const MailTextWidth& measure,
                            int32_t width) {
    // Built from the inside out, each step pointing to the one before: the empty case is settled
    // first, then the address is masked, then the masked text is cut. All three are locals, so the
    // text must be finished before the return.
    const Truncation truncation(measure, width);
    const Masking masking(&truncation);
    const Hyphen hyphen(&masking);
    return mail.GetValue(&hyphen);
}
