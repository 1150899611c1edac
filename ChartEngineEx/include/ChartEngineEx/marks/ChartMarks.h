#pragma once
// The chart's mark list: reconciling it with the order and position lists the chart screen hands
// over, the display rules, the style groups, the move-to-price list and the texts of the marks'
// tooltips and money amounts.
//
// Reconciling (SetOrderInfoList, SetContractInfoList) works by key: a mark whose record is still
// in the list keeps its object, its icon placement and its state; its copy takes the new fields.
// Marks whose records are gone are deleted; new records get new marks at the end. With the merge
// bit of the position record set, a new position joins the first position mark of the same side
// and price; marks never split and never join later. Every lookup goes through a key table, so a
// list of n records costs O(n), not a search per mark.
//
// Display rules: an order mark is shown by the order display filter (IsDispalyOrder); a position
// mark when bit 0 of the position record's display word is set.
//
// Style groups: an order uses the order record's group by side ("3" buy) and new/settle ("0"
// new); a position the position record's group by side. Line style n below 5 is a solid pen n
// wide, 5 and above a dotted pen 1 wide.
//
// Layer: model. Qt-free, built into ChartEngineEx-base and tested under the sanitizer build.

#include <cstdint>
#include <string>
#include <vector>

#include "ChartEngineEx/marks/ChartMarkRecords.h"
#include "ChartEngineEx/records/StyleRecords.h"
#include "platform/ui/LogicalFont.h"

// Declared inside the exported region: a class's visibility is fixed where it is first
// declared.
#pragma GCC visibility push(default)

class CProperties;

namespace chartmarks {

// --- The list.
// Reconciles the order marks with list (see the header comment); an empty list removes every
// order mark.
void SetOrderInfoList(CPositionArray& marks, const std::vector<const CChartOrderInfo*>& list);
// Reconciles the position marks; merge is bit 4 of the position display word.
void SetContractInfoList(CPositionArray& marks, const std::vector<const CChartContractInfo*>& list,
                         bool merge);
// Deletes the marks of a kind (0 positions, 1 orders); a negative kind deletes every mark.
void RemoveAllPositionInfo(CPositionArray& marks, int32_t kind);
// The list position of the mark of that kind holding a record with the key; for a position mark
// index receives the record's place inside the mark. -1 (index -1) when none.
int32_t IsExistPosition(const CPositionArray& marks, int32_t kind, const std::string& key1,
                        const std::string& key2, int32_t& index);
// The first position mark with that side code and price; -1 when none.
int32_t GetMergePositionIndex(const CPositionArray& marks, const std::string& side, int32_t price);
// The first mark of that kind with a record whose two key texts joined equal id; null when none.
CPositionInfo* GetPositionInfoByPositionID(const CPositionArray& marks, int32_t kind,
                                           const std::string& id);

// --- Display rules and styles.
bool IsDispalyOrder(const CPositionInfo& mark, const DORDERLINEPROP& order);
bool IsShown(const CPositionInfo& mark, const CProperties& options);
const DLINEGROUP& StyleGroup(const CProperties& options, int32_t orderFlag, const std::string& side,
                             const std::string& newSettle);
// The style group's font as a logical font (height, weight, face; the face as the data files
// name it, which the face table substitutes).
platform::ui::LogicalFont StyleFont(const DLINEGROUP& group);

// --- Move to price: inserts price into the ascending list after the last entry not above it
// (unsigned comparison) and answers its index.
int32_t InsertMovePriceList(std::vector<uint32_t>& list, int32_t price);

// --- Texts.
// Thousands separators in a number text: trimmed, sign and decimals kept.
std::string GetCommaString(const std::string& text);
// Thousands separators in a digit string after leading zeros and blanks are dropped.
std::string AddComma(const std::string& text);
// Blanks in front up to width characters.
std::string GetLengthString(int32_t width, const std::string& text);
// At most four decimals; ".0000" added to a text without a point.
std::string MakeDispMoney(const std::string& text);
// A fixed-point amount as a decimal text (see the source for the rules).
std::string ConvertHyokaSonekiKIN_Int64ToString(int64_t value, int32_t p, int32_t q);
// "+12,345", "-20", "0": the signed money text of a yen amount.
std::string SignedMoney(int64_t value);
// The one-line tip text of an order copy (orderFlag 1) or a position copy (0), fields chosen by
// the record's tooltip word, each followed by one blank; empty for another flag.
std::string GetPositionTooltipString(int32_t orderFlag, const void* record,
                                     const CProperties& options);
// The table text of a merged position mark (rows end 0x14 0x14, cells 0x16 0x16, a total row's
// label ends 0x15 0x15); empty for an order mark.
std::string GetPositionSummaryTooltipString(const CPositionInfo& mark, const CProperties& options);
// The whole tip text of a mark: the table of a merged mark with the merge bit, else the lines of
// its copies without their trailing blanks. summary tells which it is.
std::string MarkTipText(const CPositionInfo& mark, const CProperties& options, bool* summary);
// A price as the chart writes it: the options' divisor and decimals, empty suffix.
std::string PriceText(int32_t price, const CProperties& options);

}  // namespace chartmarks

#pragma GCC visibility pop
