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

int64_t SaturatingAdd3009(int64_t a, int64_t b) {
    int64_t sum = 0;
    if (__builtin_add_overflow(a, b, &sum))
        return b > 0 ? kMax : kMin;
    return sum;
}

int64_t SaturatingSub3009(int64_t a, int64_t b) {
    int64_t difference = 0;
    if (__builtin_sub_overflow(a, b, &difference))
        return b < 0 ? kMax : kMin;
    return difference;
}

}  // namespace

int64_t CashHistoryTotals::Difference() const {
    return SaturatingSub3009(deposit, withdrawal);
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

namespace {

// The record fields a movement is read from, in the order of their slots.
constexpr std::size_t kFieldCount = 5;
const std::string kFieldNames[kFieldCount] = {"valueYmdDate", "eventDatetime", "cashflowType",
                                              "isPaymentSide", "cashflowAmount"};
const std::string kMissing = "-";

// A field's text; a missing field, or one that holds no text (null, a list), reads as "-".
const std::string& FieldText(const FieldPlaces::Fields& fields, std::size_t at) {
    const std::string* text = FieldPlaces::TextAt(fields, at);
    return text ? *text : kMissing;
}

}  // namespace

void AppendCashRows(const kxl::RecordData& page, const std::string& sideFilter,
                    std::vector<CNyuSyutsuKINHistoryInfo>& rows, CashHistoryTotals& totals) {
    const kxl::ListData* list = ReplyListOf(page, "cashBalanceInfoList");
    if (!list)
        return;
    // Room for the page, grown at least twofold so that five pages move the earlier rows no more
    // than a couple of times.
    const std::size_t needed = rows.size() + static_cast<std::size_t>(list->getCount());
    if (needed > rows.capacity())
        rows.reserve(std::max(needed, rows.capacity() * 2));
    FieldPlaces places(kFieldNames);
    ForEachReplyRecord(*list, [&](const kxl::RecordData& record) {
        const FieldPlaces::Fields fields = record.getAllFields();
        const std::size_t* at = places.Of(fields);
        const std::string& side = FieldText(fields, at[3]);
        if (!sideFilter.empty() && sideFilter != side)
            return;
        const std::string& amount = FieldText(fields, at[4]);
        CNyuSyutsuKINHistoryInfo& row = rows.emplace_back();
        row.valueDate = GetDateString(FieldText(fields, at[0]));
        row.eventDateTime = GetDateTimeString(FieldText(fields, at[1]));
        row.cashflowType = FieldText(fields, at[2]);
        row.isPaymentSide = side;
        // The stored amount is the text, or its whole yen when it has decimals; either reads as
        // the same yen, so the text is read once.
        const int64_t yen = CashAmountYen(amount);
        if (amount.find('.') == std::string::npos)
            row.amount = amount;
        else
            row.amount = CashTotalText(yen);
        if (side == "0")
            totals.deposit = SaturatingAdd3009(totals.deposit, yen);
        else
            totals.withdrawal = SaturatingSub3009(totals.withdrawal, yen);
    });
}

void CashHistoryCells(const CNyuSyutsuKINHistoryInfo& row, const CashflowTypeText& typeText,
                      std::vector<std::string>& cells) {
    const bool deposit = row.isPaymentSide == "0";
    cells.resize(5);
    cells[0].assign(row.valueDate);
    cells[1].assign(row.eventDateTime);
    if (typeText)
        cells[2].assign(typeText(row.cashflowType));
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
