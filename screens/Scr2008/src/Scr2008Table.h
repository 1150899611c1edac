#pragma once
// What the order confirmation shows, as plain data: the eight rows of its table (order number,
// order date-time, pair and side, new/settle, condition and trigger price, price and quantity,
// trail and trail width, expiry) and the rows of its settlement list.
//
// A new order comes from its register block, a change from the order as it stands and the
// change. A change shows the new value where one is given and the old one otherwise, the new
// ones in colour 186: the trigger price and expiry when given, the price when not 0, the
// quantity when not 0 and it either differs from the old one or the change settles no
// positions. Without a block the rows keep their labels and have no values.
// Plain logic over the master data's helpers, UI thread.

#include <array>
#include <functional>
#include <string>
#include <vector>

#include "KXGridEx/kit/LabelValueTable.h"

class CLinkModifyOrderInfo;
class CLinkOrderInfo;
class CLinkRegisterOrderInfo;

namespace scr2008 {

inline constexpr int kColumnWidth = 107;
inline constexpr int kTableRows = 8;
inline constexpr int kChangedColor = 186;
inline constexpr int kBuyColor = 181;
inline constexpr int kSellColor = 182;

// The text of a code of a group of the master data's code table; empty when it has none.
using CodeText = std::function<std::string(const std::string& group, const std::string& code)>;

// Which rows a display leaves out: a new-order confirmation the order number and date-time, a
// receipt the date-time.
struct HiddenRows {
    bool orderNo = false;
    bool orderDate = false;
};
HiddenRows HiddenRowsFor(const std::string& mode, const std::string& confirm);

// The table of a new order (block may be null).
LabelValueTableBuilder NewOrderTable(const CLinkRegisterOrderInfo* block, const std::string& format,
                                     HiddenRows hidden, const CodeText& code);
// The table of a change (either may be null: then the labels alone).
LabelValueTableBuilder ChangeTable(const CLinkOrderInfo* order, const CLinkModifyOrderInfo* change,
                                   const std::string& format, bool confirmation, HiddenRows hidden,
                                   const CodeText& code);

// One row of the settlement list: execution date-time, quantity, execution price.
using PositionRow = std::array<std::string, 3>;
// The positions a new order settles, each with its quantity to settle.
std::vector<PositionRow> NewOrderPositions(const CLinkRegisterOrderInfo& block);
// The positions a change settles with a new quantity above 0, in their order.
std::vector<PositionRow> ChangePositions(const CLinkModifyOrderInfo& change);

}  // namespace scr2008
