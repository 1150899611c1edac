// The chart's mark list: reconciling by key, the display rules, the style groups, the
// move-to-price list and the tooltip and money texts.

#include "ChartEngineEx/marks/ChartMarks.h"

#include <algorithm>
#include <atomic>
#include <cinttypes>
#include <cstdio>
#include <unordered_map>

#include "ChartEngineEx/records/CProperties.h"
#include "ChartEngineEx/text/ChartTexts.h"
#include "platform/core/Text.h"

namespace chartmarks {

namespace {

// Sits between the two halves of a key, so that "12" with "3" and "1" with "23" stay different
// keys. This holds as long as the halves do not contain the character themselves.
constexpr char kKeyGlue = '\x1f';

// Number and composite type together identify an order, so legs that share one order number still
// get a mark each.
std::string OrderKey(const CChartOrderInfo& o) {
    return o.m_strOrderNo + kKeyGlue + o.m_strCompositeType;
}
std::string ContractKey(const CChartContractInfo& c) {
    return c.m_strPositionNo + kKeyGlue + c.m_strSubNo;
}
// Positions on the same side at the same price share this key. It is the condition under which
// SetContractInfoList puts several copies into one mark.
std::string MergeKey(const std::string& side, int32_t price) {
    return side + kKeyGlue + std::to_string(price);
}

// Marks the array changed: a revision no array of the process had before.
void Touch(CPositionArray& marks) {
    // One counter serves the arrays of the whole process, so a remembered revision cannot match
    // another array by chance. The atomic increment keeps two threads from drawing the same
    // number; the first one handed out is 1.
    static std::atomic<uint64_t> last{0};
    marks.revision = ++last;
}

// Removes the marks for which drop answers true, keeping the others in order.
template <typename Drop>
void EraseMarks(CPositionArray& marks, Drop drop) {
    // The array owns its marks, so erasing destroys them and pointers to them die here. The
    // survivors only have their owning pointers shifted, so pointers to those marks stay valid.
    auto& items = marks.items;
    items.erase(std::remove_if(items.begin(), items.end(),
                               [&](const std::unique_ptr<CPositionInfo>& m) { return drop(*m); }),
                items.end());
}

// The tip builders end every field with a space; this takes the last one off again. Spaces inside
// the text and at its start stay.
std::string RightTrimmed(std::string text) {
    while (!text.empty() && text.back() == ' ') {
        text.pop_back();
    }
    return text;
}

// The result is cut at 255 bytes, since snprintf stops at the buffer's end. The values pass
// through C varargs, so hand over plain numbers that match the format, not std::string objects.
std::string Format(const char* format, auto... values) {
    char buffer[256];
    std::snprintf(buffer, sizeof buffer, format, values...);
    return buffer;
}

}  // namespace

// Brings the order marks in line with the list: marks whose key is gone are dropped, known keys
// are updated in place and new keys are appended. Position marks are untouched. The records are
// copied, so the caller's pointers are needed only during the call, and null entries are skipped.
void SetOrderInfoList(CPositionArray& marks, const std::vector<const CChartOrderInfo*>& list) {
    // The revision moves on each call, even when the list turns out to change nothing.
    Touch(marks);
    if (list.empty()) {
        RemoveAllPositionInfo(marks, CPositionInfo::kOrder);
        return;
    }
    std::unordered_map<std::string, const CChartOrderInfo*> records;
    records.reserve(list.size());
    for (const CChartOrderInfo* record : list) {
        if (record != nullptr) {
            records.emplace(OrderKey(*record), record);
        }
    }
    EraseMarks(marks, [&](const CPositionInfo& m) {
        // An order mark without a record is dropped as well. The lookup below relies on that,
        // because it reads the record of every remaining order mark without a check.
        return m.IsOrder() && (!m.m_pOrderInfo || !records.contains(OrderKey(*m.m_pOrderInfo)));
    });
    std::unordered_map<std::string, CPositionInfo*> existing;
    // The table holds pointers to the marks themselves, not to slots of the array, so it stays
    // right when push_back below makes the array grow.
    existing.reserve(marks.size() + list.size());
    for (const auto& m : marks.items) {
        if (m->IsOrder()) {
            existing.emplace(OrderKey(*m->m_pOrderInfo), m.get());
        }
    }
    for (const CChartOrderInfo* record : list) {
        if (record == nullptr) {
            continue;
        }
        const std::string key = OrderKey(*record);
        if (auto it = existing.find(key); it != existing.end()) {
            // Only the record's fields are replaced. The mark keeps its place in the list, its
            // icon x, its automatic flag and its state, so a refresh does not make icons jump.
            const std::string number = it->second->m_pOrderInfo->m_strOrderNo;
            *it->second->m_pOrderInfo = *record;
            it->second->m_pOrderInfo->m_strOrderNo = number;
            continue;
        }
        auto mark = std::make_unique<CPositionInfo>();
        mark->m_nKind = CPositionInfo::kOrder;
        // A set flag lets DrawPosition work out the icon's x again at each paint, from the date of
        // the record and the icons already placed.
        mark->m_bAutoIconX = 1;
        mark->m_pOrderInfo = std::make_unique<CChartOrderInfo>(*record);
        // Entered at once, so a second record with the same key later in the list updates this
        // mark instead of adding another. For orders the last duplicate therefore wins.
        existing.emplace(key, mark.get());
        marks.items.push_back(std::move(mark));
    }
}

// Brings the position marks in line with the list. One mark can hold several copies, so the work
// goes in two levels: copies first, then marks left empty. The merge flag affects new records
// only: copies that are already held stay in the mark they are in, so turning it on or off neither
// joins nor splits existing marks.
void SetContractInfoList(CPositionArray& marks, const std::vector<const CChartContractInfo*>& list,
                         bool merge) {
    Touch(marks);
    if (list.empty()) {
        RemoveAllPositionInfo(marks, CPositionInfo::kPosition);
        return;
    }
    std::unordered_map<std::string, const CChartContractInfo*> records;
    records.reserve(list.size());
    for (const CChartContractInfo* record : list) {
        if (record != nullptr) {
            records.emplace(ContractKey(*record), record);
        }
    }
    // The copies have to be pruned before the marks are. A merged mark of three copies that loses
    // one stays with two, and goes only when its last copy goes.
    for (const auto& m : marks.items) {
        if (m->IsOrder()) {
            continue;
        }
        auto& copies = m->m_arrContractInfo;
        copies.erase(std::remove_if(copies.begin(), copies.end(),
                                    [&](const std::unique_ptr<CChartContractInfo>& c) {
                                        return !records.contains(ContractKey(*c));
                                    }),
                     copies.end());
    }
    EraseMarks(marks,
               [](const CPositionInfo& m) { return !m.IsOrder() && m.m_arrContractInfo.empty(); });
    // Maps each surviving copy by key, whichever mark holds it, so that the update can write
    // straight into it.
    std::unordered_map<std::string, CChartContractInfo*> existing;
    existing.reserve(marks.size() + list.size());
    for (const auto& m : marks.items) {
        if (!m->IsOrder()) {
            for (const auto& c : m->m_arrContractInfo) {
                existing.emplace(ContractKey(*c), c.get());
            }
        }
    }
    // Copies that stay take their new fields first, so the merge table below sees the prices
    // the marks are drawn at.
    for (const CChartContractInfo* record : list) {
        if (record != nullptr) {
            if (auto it = existing.find(ContractKey(*record)); it != existing.end()) {
                *it->second = *record;
            }
        }
    }
    std::unordered_map<std::string, CPositionInfo*> mergeTargets;
    if (merge) {
        // Where two marks already share side and price, emplace keeps the first in list order, the
        // same one GetMergePositionIndex would answer.
        for (const auto& m : marks.items) {
            if (!m->IsOrder()) {
                mergeTargets.emplace(MergeKey(m->GetBuySell(), m->GetPrice()), m.get());
            }
        }
    }
    for (const CChartContractInfo* record : list) {
        if (record == nullptr) {
            continue;
        }
        const std::string key = ContractKey(*record);
        // This skips records updated above and also repeats of a new key. For a new position the
        // first of several duplicates therefore wins, unlike in SetOrderInfoList.
        if (existing.contains(key)) {
            continue;
        }
        auto copy = std::make_unique<CChartContractInfo>(*record);
        existing.emplace(key, copy.get());
        if (merge) {
            const std::string where = MergeKey(record->m_strBuySell, record->m_lExecPrice);
            if (auto it = mergeTargets.find(where); it != mergeTargets.end()) {
                // The copy's address is already in the existing table. Moving the owning pointer
                // does not move the copy, so that entry stays good.
                it->second->m_arrContractInfo.push_back(std::move(copy));
                continue;
            }
        }
        auto mark = std::make_unique<CPositionInfo>();
        mark->m_nKind = CPositionInfo::kPosition;
        mark->m_bAutoIconX = 1;
        mark->m_arrContractInfo.push_back(std::move(copy));
        if (merge) {
            // Makes the new mark a target for the rest of the list: three new records of side "3"
            // at 15025 give one mark with three copies. This must come before the move below,
            // after which mark is null.
            mergeTargets.emplace(MergeKey(record->m_strBuySell, record->m_lExecPrice), mark.get());
        }
        marks.items.push_back(std::move(mark));
    }
}

// A negative kind empties the whole array; any other value removes the marks of exactly that kind.
void RemoveAllPositionInfo(CPositionArray& marks, int32_t kind) {
    Touch(marks);
    if (kind < 0) {
        marks.items.clear();
        return;
    }
    EraseMarks(marks, [&](const CPositionInfo& m) { return m.m_nKind == kind; });
}

// Answers the mark's place in the array, or -1. For a position, index also tells which copy inside
// the mark matched; for an order it stays -1 even on success, so test the return value and not
// index.
int32_t IsExistPosition(const CPositionArray& marks, int32_t kind, const std::string& key1,
                        const std::string& key2, int32_t& index) {
    index = -1;
    for (std::size_t i = 0; i < marks.size(); ++i) {
        const CPositionInfo& m = *marks.items[i];
        if (m.m_nKind != kind) {
            continue;
        }
        if (m.IsOrder()) {
            if (m.m_pOrderInfo && m.m_pOrderInfo->m_strOrderNo == key1 &&
                m.m_pOrderInfo->m_strCompositeType == key2) {
                return static_cast<int32_t>(i);
            }
            continue;
        }
        for (std::size_t j = 0; j < m.m_arrContractInfo.size(); ++j) {
            const CChartContractInfo& c = *m.m_arrContractInfo[j];
            if (c.m_strPositionNo == key1 && c.m_strSubNo == key2) {
                index = static_cast<int32_t>(j);
                return static_cast<int32_t>(i);
            }
        }
    }
    return -1;
}

// The first position mark with this side and price, or -1. Order marks at the same price do not
// count.
int32_t GetMergePositionIndex(const CPositionArray& marks, const std::string& side, int32_t price) {
    for (std::size_t i = 0; i < marks.size(); ++i) {
        const CPositionInfo& m = *marks.items[i];
        if (!m.IsOrder() && m.GetBuySell() == side && m.GetPrice() == price) {
            return static_cast<int32_t>(i);
        }
    }
    return -1;
}

// Here id is the two key parts run together with no separator, for example "123" and "01" as
// "12301", so it cannot be swapped with the keys of OrderKey and ContractKey. The first match in
// list order is answered and stays owned by the array.
CPositionInfo* GetPositionInfoByPositionID(const CPositionArray& marks, int32_t kind,
                                           const std::string& id) {
    for (const auto& m : marks.items) {
        if (m->m_nKind != kind) {
            continue;
        }
        if (m->IsOrder()) {
            if (m->m_pOrderInfo &&
                m->m_pOrderInfo->m_strOrderNo + m->m_pOrderInfo->m_strCompositeType == id) {
                return m.get();
            }
            continue;
        }
        for (const auto& c : m->m_arrContractInfo) {
            if (c->m_strPositionNo + c->m_strSubNo == id) {
                return m.get();
            }
        }
    }
    return nullptr;
}

// Bit 0 is the master switch. Bits 7 and 8 then admit m_strNewSettle "0" and "1", and one status
// bit decides: 3 for status "1", 4 for status "0" with trail status "2", 2 for other orders of
// status "0". With the option 0x85 (bits 0, 2 and 7) an order with new/settle "0" and status "0"
// shows, but hides once its status is "1". Any further status is hidden.
bool IsDispalyOrder(const CPositionInfo& mark, const DORDERLINEPROP& order) {
    const int32_t bits = order.m_nDispOption;
    const auto bit = [bits](int n) { return (bits >> n & 1) != 0; };
    if (!mark.IsOrder() || !mark.m_pOrderInfo || !bit(0)) {
        return false;
    }
    const CChartOrderInfo& o = *mark.m_pOrderInfo;
    if ((o.m_strNewSettle == "0" && !bit(7)) || (o.m_strNewSettle == "1" && !bit(8))) {
        return false;
    }
    if (o.m_strOrderStatus == "1") {
        return bit(3);
    }
    if (o.m_strOrderStatus != "0") {
        return false;
    }
    if (o.m_strTrailStatus == "2") {
        return bit(4);
    }
    return bit(2);
}

// The one test for whether a mark is drawn and can be hit; DrawPosition and the hit test both use
// it, so a hidden mark cannot be picked. Positions have no status rules, just their bit 0.
bool IsShown(const CPositionInfo& mark, const CProperties& options) {
    if (mark.IsOrder()) {
        return IsDispalyOrder(mark, options.m_OrderLineProp);
    }
    return (options.m_ContractLineProp.m_nDispOption & 1) != 0;
}

// Side "3" is buy and anything else counts as sell. DrawPosition passes a mark's kind as
// orderFlag, so the position kind has to be 0 and the order kind nonzero. The answer refers into
// options and lives no longer than that.
const DLINEGROUP& StyleGroup(const CProperties& options, int32_t orderFlag, const std::string& side,
                             const std::string& newSettle) {
    const bool buy = side == "3";
    if (orderFlag != 0) {
        const DORDERLINEPROP& o = options.m_OrderLineProp;
        if (newSettle == "0") {
            return buy ? o.m_Buy : o.m_Sell;
        }
        return buy ? o.m_BuySettle : o.m_SellSettle;
    }
    return buy ? options.m_ContractLineProp.m_Buy : options.m_ContractLineProp.m_Sell;
}

platform::ui::LogicalFont StyleFont(const DLINEGROUP& group) {
    platform::ui::LogicalFont font;
    const CHARTLOGFONT& lf = group.m_Font;
    font.height = lf.lfHeight;
    font.weight = lf.lfWeight;
    font.italic = lf.lfItalic != 0;
    font.underline = lf.lfUnderline != 0;
    font.charSet = lf.lfCharSet;
    font.pitchAndFamily = lf.lfPitchAndFamily;
    // The face name is a fixed array that may be filled to its last byte without a terminator, so
    // the search stops at the array's end. The bytes are in code page 932 and are converted to
    // UTF-8.
    const auto end = std::find(lf.lfFaceName.begin(), lf.lfFaceName.end(), '\0');
    font.face = platform::Cp932ToUtf8Lossy(std::string(lf.lfFaceName.begin(), end));
    return font;
}

// The list must already be ascending and stays so. An equal price goes after those present: 200
// into {100, 200, 200, 300} lands at index 3, which is the answer. Prices compare as unsigned, so
// a negative one counts as very large.
int32_t InsertMovePriceList(std::vector<uint32_t>& list, int32_t price) {
    const auto value = static_cast<uint32_t>(price);
    for (std::size_t i = list.size(); i-- > 0;) {
        if (list[i] <= value) {
            list.insert(list.begin() + static_cast<std::ptrdiff_t>(i + 1), value);
            return static_cast<int32_t>(i + 1);
        }
    }
    list.insert(list.begin(), value);
    return 0;
}

// ------------------------------------------------------------------------------------ texts

std::string GetCommaString(const std::string& text) {
    // Outer spaces are dropped, and a text of spaces only gives an empty one.
    const auto first = text.find_first_not_of(' ');
    if (first == std::string::npos) {
        return {};
    }
    std::string s = text.substr(first, text.find_last_not_of(' ') - first + 1);
    // A text without digits, such as "--", is a placeholder rather than a number and passes
    // through uncut.
    if (s.find_first_of("0123456789") == std::string::npos) {
        return s;
    }
    // Without a decimal point find answers npos, and min turns that into the text's end.
    const std::size_t end = std::min(s.find('.'), s.size());
    int32_t n = static_cast<int32_t>(end);
    if (s[0] == '+' || s[0] == '-') {
        --n;
    }
    // The sign was taken out of the count, or "-123" would become "-,123". For "-1234567.5" end is
    // 8 and n is 7, giving two commas, put in at 5 and then at 2: "-1,234,567.5".
    const int32_t commas = n > 0 ? (n - 1) / 3 : 0;
    for (int32_t k = 1; k <= commas; ++k) {
        // Each comma goes 3k digits left of the integer part's end, counted before the commas
        // already put in on its right.
        s.insert(end - static_cast<std::size_t>(3 * k), ",");
    }
    return s;
}

// Groups a text of plain digits: "0012345" loses its zeros and becomes "12,345". It counts from
// the end of the whole text, so a sign or decimals would be grouped as digits; GetCommaString
// handles those. Zeros only give an empty text.
std::string AddComma(const std::string& text) {
    std::string s = text;
    s.erase(0, std::min(s.find_first_not_of('0'), s.size()));
    s.erase(0, std::min(s.find_first_not_of(' '), s.size()));
    // The position is signed, so a text shorter than three characters starts below zero and the
    // loop does not run.
    for (auto at = static_cast<std::ptrdiff_t>(s.size()) - 3; at > 0; at -= 3) {
        s.insert(static_cast<std::size_t>(at), ",");
    }
    return s;
}

// Pads on the left, for right-aligned columns. The width counts bytes, not characters, and a
// longer text is left whole.
std::string GetLengthString(int32_t width, const std::string& text) {
    std::string s = text;
    if (static_cast<int32_t>(s.size()) < width) {
        s.insert(0, static_cast<std::size_t>(width) - s.size(), ' ');
    }
    return s;
}

// Cuts to four decimals without rounding and does not pad: "12.34567" gives "12.3456", "12.5"
// stays as it is, and only a text with no point gets ".0000".
std::string MakeDispMoney(const std::string& text) {
    const auto point = text.find('.');
    if (point == std::string::npos) {
        return text + ".0000";
    }
    return text.substr(0, point + 1 + std::min<std::size_t>(4, text.size() - point - 1));
}

// Puts the decimal point into an integer amount that carries p + q decimals, or four when both are
// 0. With p 2 and q 1, 12345 has five digits, so the point goes at 2: "12.345".
std::string ConvertHyokaSonekiKIN_Int64ToString(int64_t value, int32_t p, int32_t q) {
    std::string s = Format("%" PRId64, value);
    int64_t point = 0;
    if (p != 0 || q != 0) {
        point = static_cast<int64_t>(s.size()) - p - q;
    } else {
        if (value == 0) {
            return "0.0000";
        }
        if (value < 0) {
            // Zeros go in behind the sign until four digits stand there: -5 becomes "-0005", then
            // "-.0005", and the last step before the cut makes it "-0.0005".
            while (s.size() < 5) {
                s.insert(1, "0");
            }
        } else {
            while (s.size() < 4) {
                s.insert(0, "0");
            }
        }
        point = static_cast<int64_t>(s.size()) - 4;
    }
    // Fewer characters than decimals leave no place for the point: 12 with p 4 and q 2 gives 2 - 6
    // = -4, answered as zero.
    if (point < 0 || point > static_cast<int64_t>(s.size())) {
        return "0.0000";
    }
    s.insert(static_cast<std::size_t>(point), ".");
    if (value > 0 && s[0] == '.') {
        s.insert(0, "0");
    }
    if (value < 0 && (s.size() < 2 || s[1] < '0' || s[1] > '9')) {
        s.insert(1, "0");
    }
    const auto dot = s.find('.');
    // At most four decimals remain, cut and not rounded: 1234567 with p 3 and q 3 is "1.234567"
    // and leaves as "1.2345".
    return s.substr(0, std::min(s.size(), dot + 5));
}

// A gain gets a plus, a loss has its minus from the formatting and zero has no sign.
// GetCommaString leaves the sign out of its grouping, so 1234567 reads "+1,234,567".
std::string SignedMoney(int64_t value) {
    std::string s = Format("%" PRId64, value);
    if (value > 0) {
        s.insert(0, "+");
    }
    return GetCommaString(s);
}

std::string PriceText(int32_t price, const CProperties& options) {
    return Gl_GetMaskedString(price, "", static_cast<uint32_t>(options.m_CurValue[3]),
                              options.m_CurValue[4]);
}

namespace {

// The fields of a position copy in tip order (bits 0, 9, 3, 7, 6, 10, 11); swap gives "SP" and
// the amount as two parts.
std::vector<std::string> PositionFields(const CChartContractInfo& c, const CProperties& options,
                                        bool swapApart) {
    const int32_t bits = options.m_ContractLineProp.m_nDispInfoItems;
    std::vector<std::string> fields;
    // The order of this list is the order of the fields in the tip, and a bit missing from it has
    // no effect.
    for (const int bit : {0, 9, 3, 7, 6, 10, 11}) {
        if ((bits >> bit & 1) == 0) {
            continue;
        }
        switch (bit) {
            case 0:
                fields.push_back(c.m_strPositionNo + "-" + c.m_strSubNo);
                break;
            case 9:
                fields.push_back(c.m_strExecDateTime);
                break;
            case 3:
                fields.push_back(c.m_strBuySellName);
                break;
            case 7:
                fields.push_back(Format("%d(%d)枚", c.m_nQuantity, c.m_nPossibleQuantity));
                break;
            case 6:
                fields.push_back(PriceText(c.m_lExecPrice, options));
                break;
            case 10:
                fields.push_back(SignedMoney(c.m_llHyokaSoneki) + "円");
                break;
            // Serves bit 11. Another bit added to the list above needs a case of its own, or it
            // would show the swap.
            default:
                if (swapApart) {
                    fields.push_back("SP");
                    fields.push_back(SignedMoney(c.m_llSwap) + "円");
                } else {
                    fields.push_back("SP" + SignedMoney(c.m_llSwap) + "円");
                }
                break;
        }
    }
    return fields;
}

// Each field whose bit is set is added with one space behind it, so the text ends in a space that
// MarkTipText trims.
std::string OrderTip(const CChartOrderInfo& o, const CProperties& options) {
    const int32_t bits = options.m_OrderLineProp.m_nDispInfoItems;
    const auto on = [bits](int n) { return (bits >> n & 1) != 0; };
    std::string text;
    const auto add = [&text](const std::string& field) { text += field + " "; };
    if (on(0))
        add(o.m_strOrderNo);
    if (on(1))
        add(o.m_strStatusName);
    if (on(2))
        add(o.m_strOrderMethodName);
    if (on(3))
        add(o.m_strBuySellName);
    if (on(4))
        add(o.m_strNewSettleName);
    if (on(5))
        add(o.m_strExecCondName);
    if (on(6)) {
        // Type "12" shows its trigger with the limit in brackets, and other types except "1" show
        // the limit. Type "1" shows its trigger, unless status "0" meets trail status "2", the
        // pair IsDispalyOrder also singles out: then it is the trail start with its distance in
        // brackets.
        if (o.m_strOrderType == "12") {
            text += PriceText(o.m_lTriggerPrice, options) + "(" +
                    PriceText(o.m_lLimitPrice, options) + ") ";
        } else if (o.m_strOrderType != "1") {
            add(PriceText(o.m_lLimitPrice, options));
        } else if (o.m_strOrderStatus == "0" && o.m_strTrailStatus == "2") {
            text += PriceText(o.m_lTrailStartPrice, options) + "(" + o.m_strTrailDistance + ") ";
        } else {
            add(PriceText(o.m_lTriggerPrice, options));
        }
    }
    if (on(7))
        add(o.m_strOrderQty + "枚");
    if (on(8))
        add(o.m_strExpiryName);
    return text;
}

}  // namespace

// The record comes untyped and orderFlag alone says what it is: 1 for a CChartOrderInfo, 0 for a
// CChartContractInfo. A flag that does not fit the pointer would read the wrong type. Null or
// another flag gives an empty text.
std::string GetPositionTooltipString(int32_t orderFlag, const void* record,
                                     const CProperties& options) {
    if (record == nullptr) {
        return {};
    }
    if (orderFlag == 1) {
        return OrderTip(*static_cast<const CChartOrderInfo*>(record), options);
    }
    if (orderFlag != 0) {
        return {};
    }
    std::string text;
    for (const std::string& field :
         PositionFields(*static_cast<const CChartContractInfo*>(record), options, false)) {
        text += field + " ";
    }
    return text;
}

std::string GetPositionSummaryTooltipString(const CPositionInfo& mark, const CProperties& options) {
    if (mark.IsOrder()) {
        return {};
    }
    // These pairs of control characters end the rows, labels and cells of the summary table,
    // unlike the spaces and newlines of the plain tip. MarkTipText reports through summary which
    // of the two forms it answers.
    static const std::string kRowEnd = "\x14\x14";
    static const std::string kLabelEnd = "\x15\x15";
    static const std::string kCellEnd = "\x16\x16";
    std::string text;
    for (const auto& c : mark.m_arrContractInfo) {
        for (const std::string& field : PositionFields(*c, options, true)) {
            text += field + kCellEnd;
        }
        text += kRowEnd;
    }
    // The totals follow the same bits as the columns, so a hidden column has no total either.
    // Their values come from the mark, which sums up its copies.
    const int32_t bits = options.m_ContractLineProp.m_nDispInfoItems;
    const auto total = [&](const char* label, const std::string& value) {
        text += label + kLabelEnd + "：" + kCellEnd + value + kCellEnd + kRowEnd;
    };
    if ((bits >> 7 & 1) != 0) {
        total("合計数量", Format("%d(%d)枚", mark.GetQuantity(), mark.GetPossibleQuantity()));
    }
    if ((bits >> 10 & 1) != 0) {
        total("合計損益", SignedMoney(mark.GetHyokaSoneki()) + "円");
    }
    if ((bits >> 11 & 1) != 0) {
        total("合計ＳＰ", SignedMoney(mark.GetSwap()) + "円");
    }
    return text;
}

// The summary table is used only when the mark holds more than one copy and display bit 4 is set;
// otherwise each copy gets a plain line. The summary pointer may be null.
std::string MarkTipText(const CPositionInfo& mark, const CProperties& options, bool* summary) {
    if (summary != nullptr) {
        *summary = false;
    }
    if (mark.IsOrder()) {
        return RightTrimmed(GetPositionTooltipString(1, mark.m_pOrderInfo.get(), options));
    }
    const bool merged = (options.m_ContractLineProp.m_nDispOption >> 4 & 1) != 0;
    if (mark.m_arrContractInfo.size() > 1 && merged) {
        if (summary != nullptr) {
            *summary = true;
        }
        return GetPositionSummaryTooltipString(mark, options);
    }
    std::string text;
    for (const auto& c : mark.m_arrContractInfo) {
        // The newline goes between tips, so the text neither starts nor ends with one.
        if (!text.empty()) {
            text += "\n";
        }
        text += RightTrimmed(GetPositionTooltipString(0, c.get(), options));
    }
    return text;
}

}  // namespace chartmarks
