/*
 * Turns order, relay order and history records into fixed-size rows in an add-in reply area, with
 * a row count in front of them. Working orders and history orders first pass through
 * setArrangedOrderInfo, which puts linked orders next to each other; relay orders keep the order
 * they come in. History takes two steps that share one list of owned records:
 * onReplyOrderHistoryInfo appends the records of a reply, then MakeOrderHistoryDataList arranges
 * and writes them and empties the list. Detail replies skip that stage and go straight from reply
 * record to row. Texts, lot amounts and price formats are worked out from master data along the
 * way.
 */
#include "KXBizManager/addin/AddinOrderRows.h"

#include <cstdlib>
#include <set>
#include <string_view>

#include "AddinRowsSupport.h"
#include "KXBizManager/format/RateFormat.h"
#include "KXBizManager/master/MasterDataLookup.h"
#include "KXBizManager/reply/ReplyStatus.h"
#include "KXCommonLib/reply/ListPaging.h"
#include "KXCommonLib/text/KXCommonUtil.h"

using addinrows::ForEachRecord;
using addinrows::ListOf;
using addinrows::PriceFormatOfPair;

namespace {

// Appends orders to the arranged list, each at most once.
class Arrangement {
public:
    // Starts with no ids noted, so orders already in the list are not recognised as placed. The
    // list is held by reference and must outlive this object.
    explicit Arrangement(RssOrderList& arranged) : arranged_(arranged) {}
    // Orders are told apart by cOrderId, not by address, so a second record with the same id
    // counts as placed. The order must not be null here; Append tests that first.
    bool Placed(const COrderInfo* order) const { return placed_.count(order->cOrderId) != 0; }
    void Append(COrderInfo* order) {
        // Null is accepted so that the result of a pair or parent lookup can be passed on without
        // a test when nothing was found.
        if (order == nullptr || Placed(order))
            return;
        placed_.insert(order->cOrderId);
        arranged_.push_back(order);
    }

private:
    RssOrderList& arranged_;
    std::set<std::string> placed_;
};

// These types are shown by a text from the code table; for other types RssExpiryText shows the
// expiry date and time instead.
bool IsCodeExpiry(const std::string& expirationType) {
    return expirationType == "0" || expirationType == "1" || expirationType == "2" ||
           expirationType == "7";
}

std::string CodeText(const char* group, const std::string& code) {
    return MasterDataLookup().CodeToStr(group, code);
}

// Writes the count at countOffset and the rows behind it; the count of rows written.
template <class Row, class Source, class Make>
uint32_t WriteList(RssReplyArea& area, std::size_t countOffset, const Source& source, Make&& make) {
    // The row size is fixed by Row, so the type named by the caller decides the layout behind the
    // count.
    RssListWriter list(area, countOffset, sizeof(Row));
    for (const auto& item : source) {
        // Null entries take no row and are not counted.
        if (item == nullptr)
            continue;
        const Row row = make(*item);
        // A refused row ends the list: the remaining items are dropped, and the count covers what
        // was written before.
        if (!list.appendRow(row))
            break;
    }
    return list.finish();
}

}  // namespace

// ---- Arrangement ----

COrderInfo* GetPairOCOOrder(const RssOrderList* list, const COrderInfo* order) {
    // Finds the other half of an OCO pair. Types "3" and "4" belong together, as do "6" and "7";
    // another type has no pair and gives null. The link is read from the other side: for an order
    // of type "3" with id "10", the match is the first type "4" order whose ocoOrderId is "10".
    // The order's own ocoOrderId is not looked at.
    if (list == nullptr || order == nullptr)
        return nullptr;
    std::string_view wanted;
    if (order->compositeType == "3")
        wanted = "4";
    else if (order->compositeType == "4")
        wanted = "3";
    else if (order->compositeType == "6")
        wanted = "7";
    else if (order->compositeType == "7")
        wanted = "6";
    else
        return nullptr;
    for (COrderInfo* other : *list) {
        if (other != nullptr && other->compositeType == wanted &&
            other->ocoOrderId == order->cOrderId)
            return other;
    }
    return nullptr;
}

// Appends the orders whose parentOrderId is the parent's id, in list order. The maximum limits the
// total size of out, so entries already in it count too; callers here pass an empty list.
void GetCompositChildOrder(RssOrderList& out, const RssOrderList* list, const COrderInfo* parent,
                           int32_t maximum) {
    if (list == nullptr || parent == nullptr)
        return;
    for (COrderInfo* order : *list) {
        // The size is compared as a signed number, so a zero or negative maximum adds nothing
        // instead of turning into a huge unsigned limit.
        if (static_cast<int64_t>(out.size()) >= maximum)
            return;
        if (order != nullptr && order->parentOrderId == parent->cOrderId)
            out.push_back(order);
    }
}

COrderInfo* GetOrderInfo(const RssOrderList* list, const std::string& id) {
    // An empty id finds nothing, so an order without a parent id is not matched to a record whose
    // own id is empty.
    if (list == nullptr || id.empty())
        return nullptr;
    for (COrderInfo* order : *list) {
        if (order != nullptr && order->cOrderId == id)
            return order;
    }
    return nullptr;
}

// Appends the source orders so that linked ones stand together, wherever they were in the source.
// Each order reached pulls in its partners by compositeType, and the id set in Arrangement keeps
// those partners from being added again when the loop gets to them. For example, a source of c
// (type "7"), a (type "5"), b (type "6"), where b and c are children of a and name each other as
// OCO, comes out as a, b, c on the first step. The result is true on both paths, including a null
// source.
bool setArrangedOrderInfo(const RssOrderList* source, RssOrderList& arranged) {
    if (source == nullptr)
        return true;
    Arrangement placed(arranged);
    for (COrderInfo* order : *source) {
        if (order == nullptr)
            continue;
        // Changes the record itself, so callers must own the records or pass copies. It runs
        // before the placed test because an order pulled in earlier by a partner still needs its
        // price cleared when its own turn comes.
        if (order->orderType == "1") {
            order->orderPrice.clear();
            order->orderPriceValue = 0;
        }
        if (placed.Placed(order))
            continue;
        // An order whose type matches no branch below is left out of the arranged list, unless a
        // partner or parent pulls it in.
        const std::string& type = order->compositeType;
        if (type == "0") {
            placed.Append(order);
        } else if (type == "3") {
            placed.Append(order);
            placed.Append(GetPairOCOOrder(source, order));
        } else if (type == "4") {
            // The type "3" half goes first whichever half the source lists first. If it is not in
            // the source, the lookup gives null and this order stands alone.
            placed.Append(GetPairOCOOrder(source, order));
            placed.Append(order);
        } else if (type == "1") {
            placed.Append(order);
            RssOrderList children;
            // At most one child follows its parent directly; a further child is placed when the
            // loop reaches it.
            GetCompositChildOrder(children, source, order, 1);
            if (!children.empty())
                placed.Append(children.front());
        } else if (type == "2") {
            // A child met before its parent brings the parent in ahead of itself. If the parent
            // was already placed, the call does nothing.
            placed.Append(GetOrderInfo(source, order->parentOrderId));
            placed.Append(order);
        } else if (type == "5") {
            placed.Append(order);
            RssOrderList children;
            GetCompositChildOrder(children, source, order, 2);
            // Children are added here only as a complete pair, in source order. A single child is
            // left to its own turn in the loop, where its type "6" or "7" branch places it.
            if (children.size() == 2) {
                placed.Append(children[0]);
                placed.Append(children[1]);
            }
        } else if (type == "6") {
            // Parent first, then the pair with "6" before "7"; the branch for "7" keeps the same
            // order. Append passes over whatever is missing or already placed.
            placed.Append(GetOrderInfo(source, order->parentOrderId));
            placed.Append(order);
            placed.Append(GetPairOCOOrder(source, order));
        } else if (type == "7") {
            placed.Append(GetOrderInfo(source, order->parentOrderId));
            placed.Append(GetPairOCOOrder(source, order));
            placed.Append(order);
        }
    }
    return true;
}

// ---- Rows ----

std::string RssExpiryText(const std::string& expirationType, const std::string& expirationDatetime,
                          bool formatDateTime) {
    // The date and time are ignored for these types, even when present.
    if (IsCodeExpiry(expirationType))
        return CodeText("有効期限", expirationType);
    // formatDateTime is false for callers whose text has already been through GetDateTimeString,
    // as the history records have, so that it is not formatted twice.
    return formatDateTime ? GetDateTimeString(expirationDatetime) : expirationDatetime;
}

// Makes the row of one working order. The row starts zeroed, so a field that is not set below
// stays empty. Dates are formatted here, unlike in the history row, whose record already holds
// formatted ones.
_tag_OrderInfo MakeRssOrderInfo(const COrderInfo& o) {
    _tag_OrderInfo row{};
    PutRssText(row.orderDatetime, GetDateTimeString(o.orderDatetime));
    PutRssText(row.cOrderId, o.cOrderId);
    PutRssText(row.version, o.version);
    PutRssText(row.orderStatusType, o.orderStatusType);
    PutRssText(row.compositeType, o.compositeType);
    PutRssText(row.currencyPair, o.currencyPair);
    PutRssText(row.buySellType, o.buySellType);
    PutRssText(row.isCloseOrder, o.isCloseOrder);
    PutRssText(row.orderType, o.orderType);
    // Order type "1" has no price to show. It is tested again here, so the row does not depend on
    // the arrangement having cleared the record.
    PutRssText(row.orderPrice, o.orderType == "1" ? std::string() : o.orderPrice);
    PutRssText(row.orderAmount, o.orderAmount);
    PutRssText(row.trailStartPrice, o.trailStartPrice);
    PutRssText(row.trailDistance, o.trailDistance);
    PutRssText(row.triggerPrice, o.triggerPrice);
    PutRssText(row.expiryText, RssExpiryText(o.expirationType, o.expirationDatetime, true));
    PutRssText(row.executionAmount, o.executionAmount);
    PutRssText(row.trailStatusType, o.trailStatusType);
    PutRssText(row.trailType, o.trailType);
    PutRssText(row.isTrailStarted, o.isTrailStarted);
    PutRssText(row.parentOrderId, o.parentOrderId);
    PutRssText(row.ocoOrderId, o.ocoOrderId);
    PutRssText(row.cRelayOrderId, o.cRelayOrderId);
    PutRssText(row.specialExecutionOrderType, o.specialExecutionOrderType);
    // The working-order list does not carry a cancel reason: the field stays empty.
    PutRssText(row.expirationType, o.expirationType);
    PutRssText(row.isChangeable, o.isChangeable);
    PutRssText(row.isCancelable, o.isCancelable);
    PutRssText(row.isFifo, o.isFifo);
    return row;
}

// Makes the row of one relay order. The whole list is needed because the ids of its children are
// gathered from the other relays, not taken from the record.
_tag_RelayOrderInfo MakeRssRelayOrderInfo(const CRelayOrderInfo& r,
                                          const std::vector<CRelayOrderInfo*>& all) {
    _tag_RelayOrderInfo row{};
    PutRssText(row.searchRelayOrderId, r.searchRelayOrderId);
    PutRssText(row.orderStatusType, r.orderStatusType);
    PutRssText(row.compositeType, r.compositeType);
    PutRssText(row.currencyPair, r.currencyPair);
    PutRssText(row.buySellType, r.buySellType);
    PutRssText(row.isCloseOrder, r.isCloseOrder);
    PutRssText(row.orderType, r.orderType);
    PutRssText(row.orderPrice, r.orderPrice);
    PutRssText(row.orderAmount, r.orderAmount);
    PutRssText(row.executionAmount, r.executionAmount);
    PutRssText(row.cOrderId, r.cOrderId);
    // Empty or "-" is copied as it stands. Another value only signals that there are children and
    // is replaced by the gathered ids: children "21" and "22" give "21", a line feed, "22", a line
    // feed.
    if (r.childOrderId.empty() || r.childOrderId == "-") {
        PutRssText(row.childOrderId, r.childOrderId);
    } else {
        // The children's ids, each ended by a line feed; built only as far as the field holds.
        std::string children;
        for (const CRelayOrderInfo* other : all) {
            if (children.size() >= sizeof row.childOrderId)
                break;
            // The first test keeps a relay that names itself as parent from being listed as its
            // own child.
            if (other != nullptr && other->cOrderId != r.cOrderId &&
                other->parentOrderId == r.cOrderId)
                children += other->cOrderId + "\n";
        }
        PutRssText(row.childOrderId, children);
    }
    PutRssText(row.relayFlg, r.relayFlg);
    PutRssText(row.trailType, r.trailType);
    PutRssText(row.parentContractId, r.parentContractId);
    PutRssText(row.parentContractIdSubNo, r.parentContractIdSubNo);
    PutRssText(row.parentOrderId, r.parentOrderId);
    PutRssText(row.isFifo, r.isFifo);
    return row;
}

// Makes the row of one history order, with status, method and condition as display texts. It
// expects a record filled by onReplyOrderHistoryInfo, where prices, amounts and dates are already
// formatted, and so copies them unchanged.
RssOrderHistoryRow MakeRssOrderHistoryRow(const COrderInfo& o) {
    RssOrderHistoryRow row{};
    std::string status;
    // The order of the tests matters: a trail status of "2" replaces the order status only while
    // that is "0". With order status "2" the cancel reason is shown, whatever the trail status.
    if (o.orderStatusType == "0" && o.trailStatusType == "2")
        status = CodeText("トレールステータス", o.trailStatusType);
    else if (o.orderStatusType == "2")
        status = CodeText("取消理由タイプ", o.cancelReasonType);
    else
        status = CodeText("注文種別", o.orderStatusType);
    PutRssText(row.statusText, status);
    std::string method;
    // A trail type wins over the special execution type, which in turn wins over the composite
    // type. An order with both a trail type and special type "2" therefore shows the trail text
    // here, but still "-" as its condition.
    if (!o.trailType.empty())
        method = "トレール";
    else if (o.specialExecutionOrderType == "1")
        method = "-";
    else if (o.specialExecutionOrderType == "2")
        method = "建玉整理";
    else
        method = CodeText("注文手法2", o.compositeType);
    PutRssText(row.methodText, method);
    PutRssText(row.currencyPair, o.currencyPair);
    PutRssText(row.buySellType, o.buySellType);
    PutRssText(row.isCloseOrder, o.isCloseOrder);
    // Depends on the special type alone, not on the method chosen above.
    const bool special = o.specialExecutionOrderType == "1" || o.specialExecutionOrderType == "2";
    PutRssText(row.conditionText, special ? std::string("-") : CodeText("執行条件", o.orderType));
    PutRssText(row.orderPrice, o.orderType == "1" ? std::string() : o.orderPrice);
    PutRssText(row.orderAmount, o.orderAmount);
    PutRssText(row.trailStartPrice, o.trailStartPrice);
    PutRssText(row.trailDistance, o.trailDistance);
    PutRssText(row.triggerPrice, o.triggerPrice);
    PutRssText(row.expiryText, RssExpiryText(o.expirationType, o.expirationDatetime, false));
    PutRssText(row.executionPrice, o.executionPrice);
    PutRssText(row.executionAmount, o.executionAmount);
    PutRssText(row.orderDatetime, o.orderDatetime);
    PutRssText(row.cOrderId, o.cOrderId);
    PutRssText(row.expirationType, o.expirationType);
    PutRssText(row.isFifo, o.isFifo);
    return row;
}

// ---- Lists ----

uint32_t WriteRssWorkingOrders(RssReplyArea& area, const RssOrderList& orders) {
    // The arrangement changes the records it arranges, so it works on copies.
    std::vector<std::unique_ptr<COrderInfo>> copies;
    RssOrderList source;
    for (const COrderInfo* order : orders) {
        if (order == nullptr)
            continue;
        // Each copy has its own heap allocation, so the pointers kept in source stay valid when
        // the vector grows. The copies must live until the rows are written, since arranged points
        // to them as well.
        copies.push_back(std::make_unique<COrderInfo>(*order));
        source.push_back(copies.back().get());
    }
    RssOrderList arranged;
    setArrangedOrderInfo(&source, arranged);
    // The count goes at offset 0, as no reply head is written in front of this list.
    return WriteList<_tag_OrderInfo>(area, 0, arranged, MakeRssOrderInfo);
}

uint32_t WriteRssRelayOrders(RssReplyArea& area, const std::vector<CRelayOrderInfo*>& relays) {
    // The lambda hands over the full list with each relay, so that children can be found before or
    // after their parent.
    return WriteList<_tag_RelayOrderInfo>(area, 0, relays, [&](const CRelayOrderInfo& r) {
        return MakeRssRelayOrderInfo(r, relays);
    });
}

std::string RssNextPageNo(const RssReplyMessage& reply) {
    // Without a reply there is no next page, shown as an empty text.
    if (!reply)
        return std::string();
    const std::string pageNo = GetStringValue(reply, "pageNo", true);
    const std::string pageSize = GetStringValue(reply, "pageSize", true);
    const std::string totalCount = GetStringValue(reply, "totalCount", true);
    return NextListPage({pageNo, pageSize, totalCount});
}

// Appends the records of one history reply to rows and returns the next page number. Existing rows
// are kept, so several replies can be gathered before MakeOrderHistoryDataList writes them.
// Without a reply or without its list, rows stays as it is and the page number is empty.
std::string onReplyOrderHistoryInfo(RssOwnedOrders& rows, const RssReplyMessage& reply) {
    if (!reply)
        return std::string();
    const kxl::ListData* list = ListOf(*reply, "orderList");
    if (list == nullptr)
        return std::string();
    ForEachRecord(*list, [&](const kxl::RecordData& e) {
        auto order = std::make_unique<COrderInfo>();
        COrderInfo& o = *order;
        const auto text = [&](const char* name) { return GetStringValue(e, name); };
        o.cOrderId = text("cOrderId");
        o.orderStatusType = text("orderStatusType");
        o.cancelReasonType = text("cancelReasonType");
        o.compositeType = text("compositeType");
        o.currencyPair = text("currencyPair");
        o.buySellType = text("buySellType");
        o.isFifo = text("isFifo");
        // isFifo has to be read first: with "1" the close flag of the reply is passed over and "-"
        // is stored.
        o.isCloseOrder = o.isFifo == "1" ? std::string("-") : text("isCloseOrder");
        o.orderType = text("orderType");
        // The price format and the lot amounts depend on the currency pair, so the pair must be
        // filled in before this point.
        const std::string format = PriceFormatOfPair(o.currencyPair);
        o.orderPrice =
            o.orderType == "1" ? std::string() : GetRateFormatData(format, text("orderPrice"));
        o.orderAmount = CalcOrderQty(o.currencyPair, text("orderAmount"));
        o.trailStatusType = text("trailStatusType");
        o.trailType = text("trailType");
        o.trailStartPrice = GetRateFormatData(format, text("trailStartPrice"));
        o.trailDistance = GetRateFormatData(format, text("trailDistance"));
        o.isTrailStarted = text("isTrailStarted");
        o.triggerPrice = GetRateFormatData(format, text("triggerPrice"));
        // Formatted on storing; the history row relies on this and asks RssExpiryText for the text
        // unchanged.
        o.expirationDatetime = GetDateTimeString(text("expirationDatetime"));
        o.expirationType = text("expirationType");
        o.executionPrice = GetRateFormatData(format, text("executionPrice"));
        o.executionAmount = CalcOrderQty(o.currencyPair, text("executionAmount"));
        o.orderDatetime = GetDateTimeString(text("orderDatetime"));
        o.parentOrderId = text("parentOrderId");
        o.ocoOrderId = text("ocoOrderId");
        o.specialExecutionOrderType = text("specialExecutionOrderType");
        rows.push_back(std::move(order));
    });
    return RssNextPageNo(reply);
}

// Writes the head and the arranged history rows behind it, and returns the number of rows. The
// owned records are arranged directly, without copies, because they are given up at the end.
uint32_t MakeOrderHistoryDataList(RssReplyArea& area, const _tag_Response_Data_Info& head,
                                  RssOwnedOrders& rows) {
    area.writeHead(head);
    RssOrderList source;
    for (const auto& order : rows)
        source.push_back(order.get());
    RssOrderList arranged;
    setArrangedOrderInfo(&source, arranged);
    const uint32_t count = WriteList<RssOrderHistoryRow>(area, KX_RSS_REPLY_DATA_OFFSET, arranged,
                                                         MakeRssOrderHistoryRow);
    // Must come after the writing, since source and arranged hold plain pointers into these
    // records. Clearing also lets the next history reply start from an empty list.
    rows.clear();
    return count;
}

namespace {

// A quantity in lots for a known pair; "-" when the product is unknown, so an amount in currency
// units is never shown as lots.
std::string LotsOrDash(const tagMASTER_INFO* master, const std::string& amount) {
    return master ? CalcOrderQty(master->currencyPair, amount) : std::string("-");
}

// Makes a contract row from a reply record that names its product rather than its pair. An empty
// productByName or an unknown name leaves the pair empty and the amounts at "-", while the row
// itself is still written with its date, side and price.
RssOrderContractRow MakeContractRow(const kxl::RecordData& e,
                                    const RssProductByName& productByName) {
    RssOrderContractRow row{};
    const auto text = [&](const char* name) { return GetStringValue(e, name); };
    const tagMASTER_INFO* master = productByName ? productByName(text("productName")) : nullptr;
    const std::string pair = master ? master->currencyPair : std::string();
    PutRssText(row.executionDateTime, GetDateTimeString(text("executionDateTime")));
    PutRssText(row.buySellType, text("buySellType"));
    PutRssText(row.initialAmount, LotsOrDash(master, text("initialAmount")));
    PutRssText(row.settledAmount, LotsOrDash(master, text("settledAmount")));
    PutRssText(row.possibleOrderAmount, LotsOrDash(master, text("possibleOrderAmount")));
    PutRssText(row.executionPrice,
               GetRateFormatData(PriceFormatOfPair(pair), text("executionPrice")));
    PutRssText(row.currencyPair, pair);
    return row;
}

// Makes the row of a parent or child order straight from the reply record. Pair, order type and
// isFifo are read up front because other fields depend on them.
RssOrderDetailRow MakeDetailRow(const kxl::RecordData& e) {
    RssOrderDetailRow row{};
    const auto text = [&](const char* name) { return GetStringValue(e, name); };
    const std::string pair = text("currencyPair");
    const std::string format = PriceFormatOfPair(pair);
    const std::string orderType = text("orderType");
    const std::string isFifo = text("isFifo");
    PutRssText(row.orderDatetime, GetDateTimeString(text("orderDatetime")));
    PutRssText(row.cOrderId, text("cOrderId"));
    PutRssText(row.orderStatusType, text("orderStatusType"));
    PutRssText(row.compositeType, text("compositeType"));
    PutRssText(row.currencyPair, pair);
    PutRssText(row.buySellType, text("buySellType"));
    PutRssText(row.isCloseOrder, isFifo == "1" ? std::string("-") : text("isCloseOrder"));
    PutRssText(row.orderType, orderType);
    // For type "1" the price is not set, which leaves the zeroed field of the new row.
    if (orderType != "1")
        PutRssText(row.orderPrice, GetRateFormatData(format, text("orderPrice")));
    PutRssText(row.orderAmount, CalcOrderQty(pair, text("orderAmount")));
    PutRssText(row.trailDistance, GetRateFormatData(format, text("trailDistance")));
    PutRssText(row.triggerPrice, GetRateFormatData(format, text("triggerPrice")));
    PutRssText(row.expiryText,
               RssExpiryText(text("expirationType"), text("expirationDatetime"), true));
    PutRssText(row.executionAmount, CalcOrderQty(pair, text("executionAmount")));
    PutRssText(row.trailStatusType, text("trailStatusType"));
    PutRssText(row.trailType, text("trailType"));
    PutRssText(row.specialExecutionOrderType, text("specialExecutionOrderType"));
    PutRssText(row.cancelReasonType, text("cancelReasonType"));
    PutRssText(row.isFifo, isFifo);
    return row;
}

// Makes one status history row. The pair and its price format come from the caller, which reads
// them from another list of the same reply.
RssOrderStatusRow MakeStatusRow(const kxl::RecordData& e, const std::string& pair,
                                const std::string& format) {
    RssOrderStatusRow row{};
    const auto text = [&](const char* name) { return GetStringValue(e, name); };
    // The field name starts with a capital "C" in this list, unlike in the order lists; the
    // caller's filter uses the same spelling.
    PutRssText(row.cOrderId, text("COrderId"));
    // Only the first 14 characters are formatted: a text of 17 loses its last 3, and a shorter one
    // is taken whole. The string behind the view is a temporary that lives until the end of this
    // statement, long enough for the call.
    PutRssText(row.lastUpdateDatetime,
               GetDateTimeString(std::string_view(text("lastUpdateDatetime")).substr(0, 14)));
    PutRssText(row.event, text("event"));
    PutRssText(row.orderStatusType, text("orderStatusType"));
    PutRssText(row.price, GetRateFormatData(format, text("price")));
    PutRssText(row.orderAmount, CalcOrderQty(pair, text("orderAmount")));
    PutRssText(row.executionAmount, CalcOrderQty(pair, text("executionAmount")));
    PutRssText(row.executionPrice, GetRateFormatData(format, text("executionPrice")));
    PutRssText(row.canceledAmount, CalcOrderQty(pair, text("canceledAmount")));
    PutRssText(row.expiryText,
               RssExpiryText(text("expirationType"), text("expirationDatetime"), true));
    PutRssText(row.cancelReasonType, text("cancelReasonType"));
    PutRssText(row.currencyPair, pair);
    return row;
}

// Writes one row per record of the list at the reply's data offset.
template <class Row, class Make>
uint32_t WriteReplyList(RssReplyArea& area, const kxl::ListData* list, Make&& make) {
    RssListWriter writer(area, KX_RSS_REPLY_DATA_OFFSET, sizeof(Row));
    // A missing list still reaches finish, so the area gets a list without rows.
    if (list != nullptr) {
        bool full = false;
        ForEachRecord(*list, [&](const kxl::RecordData& e) {
            // ForEachRecord cannot be stopped early, so the flag makes the remaining records pass
            // without building a row once the area has refused one.
            if (!full)
                full = !writer.appendRow(make(e));
        });
    }
    return writer.finish();
}

}  // namespace

// Writes the part of a detail reply that dispType selects: 0 contracts, 1 parent orders, 2 child
// orders, 3 status history. Returns the number of rows, or -1 for another dispType. productByName
// matters only for 0 and orderId only for 3.
int32_t onReplyOrderInfoDetailData(RssReplyArea& area, const _tag_Response_Data_Info& head,
                                   const RssReplyMessage& reply, int32_t dispType,
                                   const std::string& orderId,
                                   const RssProductByName& productByName) {
    // The head goes in before dispType is tested, so it is written even when the result is -1.
    area.writeHead(head);
    if (dispType < 0 || dispType > 3)
        return -1;
    const kxl::RecordData* body = reply.get();
    // Gives null for a missing reply as well as a missing list, so both end in a list without
    // rows.
    const auto list = [&](const char* name) { return body ? ListOf(*body, name) : nullptr; };
    switch (dispType) {
        case 0:
            return static_cast<int32_t>(WriteReplyList<RssOrderContractRow>(
                area, list("contractList"),
                [&](const auto& e) { return MakeContractRow(e, productByName); }));
        case 1:
        case 2:
            return static_cast<int32_t>(WriteReplyList<RssOrderDetailRow>(
                area, list(dispType == 1 ? "parentOrderList" : "childrenOrderList"),
                MakeDetailRow));
        default:
            break;
    }
    const kxl::ListData* history = list("orderHistoryInfoList");
    // Without the history list there is no pair to format by, so no rows are written even if
    // statuses exist. With a null list the lambda is never called; it only completes the template
    // call.
    if (history == nullptr)
        return static_cast<int32_t>(WriteReplyList<RssOrderStatusRow>(
            area, nullptr, [](const kxl::RecordData&) { return RssOrderStatusRow{}; }));
    std::string pair;
    bool found = false;
    ForEachRecord(*history, [&](const kxl::RecordData& e) {
        // The first record decides the pair. The separate flag keeps that choice even when its
        // pair text is empty.
        if (!found) {
            pair = GetStringValue(e, "currencyPair");
            found = true;
        }
    });
    const std::string format = PriceFormatOfPair(pair);
    RssListWriter writer(area, KX_RSS_REPLY_DATA_OFFSET, sizeof(RssOrderStatusRow));
    if (const kxl::ListData* statuses = list("orderStatusHistList")) {
        bool full = false;
        ForEachRecord(*statuses, [&](const kxl::RecordData& e) {
            // Only the statuses of the requested order become rows, by exact match of the id; the
            // count returned covers just these.
            if (!full && GetStringValue(e, "COrderId") == orderId)
                full = !writer.appendRow(MakeStatusRow(e, pair, format));
        });
    }
    return static_cast<int32_t>(writer.finish());
}
