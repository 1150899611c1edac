#include "CashHistoryRows.h"

#include <algorithm>
#include <cinttypes>
#include <cstdio>
#include <limits>

#include "KXBizManager/reply/ReplyList.h"
#include "KXBizManager/reply/ReplyStatus.h"
#include "KXCommonLib/text/KXCommonUtil.h"
#include "KXGridEx/kit/ListRecordLayout.h"

namespace {

constexpr int64_t kMax = std::numeric_limits<int64_t>::max();
constexpr int64_t kMin = std::numeric_limits<int64_t>::min();

int64_t SaturatingAdd(int64_t a, int64_t b) {
    int64_t sum = 0;
    if (__builtin_add_overflow(a, b, &sum))
        return b > 0 ? kMax : kMin;
    return sum;
}

int64_t SaturatingSub(int64_t a, int64_t b) {
    int64_t difference = 0;
    if (__builtin_sub_overflow(a, b, &difference))
        return b < 0 ? kMax : kMin;
    return difference;
}

}  // namespace

int64_t CashHistoryTotals::Difference() const {
    return SaturatingSub(deposit, withdrawal);
}

int64_t CashAmountYen(std::string_view text) {
    std::size_t i = 0;
    while (i < text.size() && (text[i] == ' ' || text[i] == '\t'))
        ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == '-' || text[i] == '+'))
        negative = text[i++] == '-';
    // The magnitude as an unsigned number, stopped at the range of the sign.
    const uint64_t limit = negative ? static_cast<uint64_t>(kMax) + 1 : static_cast<uint64_t>(kMax);
    uint64_t magnitude = 0;
    bool digits = false;
    for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i) {
        digits = true;
        const uint64_t digit = static_cast<uint64_t>(text[i] - '0');
        magnitude = magnitude > (limit - digit) / 10 ? limit : magnitude * 10 + digit;
    }
    if (i < text.size() && text[i] == '.' && i + 1 < text.size() && text[i + 1] >= '0' &&
        text[i + 1] <= '9') {
        digits = true;
        if (text[i + 1] >= '5' && magnitude < limit)
            ++magnitude;
    }
    if (!digits)
        return 0;
    if (negative)
        return magnitude == static_cast<uint64_t>(kMax) + 1 ? kMin
                                                            : -static_cast<int64_t>(magnitude);
    return static_cast<int64_t>(magnitude);
}

std::string CashAmountText(const std::string& text) {
    if (text.find('.') == std::string::npos)
        return text;
    return CashTotalText(CashAmountYen(text));
}

std::string CashflowPartnerType(const std::string& type) {
    if (type == "4")
        return "5";
    if (type == "6")
        return "7";
    if (type == "20")
        return "21";
    return {};
}

void AppendCashRows(const kxl::RecordData& page, const std::string& sideFilter,
                    std::vector<CNyuSyutsuKINHistoryInfo>& rows, CashHistoryTotals& totals) {
    const kxl::ListData* list = ReplyListOf(page, "cashBalanceInfoList");
    if (!list)
        return;
    // One walk over each record's fields; a missing field reads as "-".
    static const ListRecordLayout layout = [] {
        ListRecordLayout fields(1, 5, "-");
        fields.Place("valueYmdDate", 0, 0)
            .Place("eventDatetime", 0, 1)
            .Place("cashflowType", 0, 2)
            .Place("isPaymentSide", 0, 3)
            .Place("cashflowAmount", 0, 4);
        return fields;
    }();
    // Room for the page, grown at least twofold so that five pages move the earlier rows no more
    // than a couple of times.
    const std::size_t needed = rows.size() + static_cast<std::size_t>(list->getCount());
    if (needed > rows.capacity())
        rows.reserve(std::max(needed, rows.capacity() * 2));
    // One buffer for every record's texts: reading a record allocates no lines.
    ListGridRecordTexts texts;
    ForEachReplyRecord(*list, [&](const kxl::RecordData& record) {
        layout.ReadInto(record, texts);
        std::vector<std::string>& field = texts[0];
        if (!sideFilter.empty() && sideFilter != field[3])
            return;
        CNyuSyutsuKINHistoryInfo row;
        row.valueDate = GetDateString(field[0]);
        row.eventDateTime = GetDateTimeString(field[1]);
        row.cashflowType = std::move(field[2]);
        row.isPaymentSide = std::move(field[3]);
        row.amount = CashAmountText(field[4]);
        const int64_t yen = CashAmountYen(row.amount);
        if (row.isPaymentSide == "0")
            totals.deposit = SaturatingAdd(totals.deposit, yen);
        else
            totals.withdrawal = SaturatingSub(totals.withdrawal, yen);
        rows.push_back(std::move(row));
    });
}

void CashHistoryCells(const CNyuSyutsuKINHistoryInfo& row, const CashflowTypeText& typeText,
                      std::vector<std::string>& cells) {
    const bool deposit = row.isPaymentSide == "0";
    cells.resize(5);
    cells[0].assign(row.valueDate);
    cells[1].assign(row.eventDateTime);
    if (typeText)
        cells[2] = typeText(row.cashflowType);
    else
        cells[2].assign(row.cashflowType);
    cells[3].assign(deposit ? std::string_view(row.amount) : std::string_view("-"));
    if (deposit) {
        cells[4].assign("-");
        return;
    }
    // A withdrawal shows its amount without the minus sign ("-" alone stays).
    std::string_view withdrawal = row.amount;
    if (!withdrawal.empty() && withdrawal.front() == '-' && withdrawal != "-")
        withdrawal.remove_prefix(1);
    cells[4].assign(withdrawal);
}

std::string CashTotalText(int64_t total) {
    char text[32];
    std::snprintf(text, sizeof text, "%" PRId64, total);
    return text;
}
