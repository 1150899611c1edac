#pragma once
// The add-in channel's order answers: working orders (kind 22), relay orders (kind 30), the
// order history (kind 24) and the detail of one order (kind 31), written as fixed rows into the
// reply area (AddinChannelLayout.h), and the arrangement that puts the legs of IFD, OCO and
// IFD-OCO orders next to each other.
//
// Rules
// - Every row is zero-filled, then its texts are written as CP932, cut on a character boundary
//   to leave room for their terminator.
// - Lists go through RssListWriter: the count is the number of rows actually written, and rows
//   that would pass the reply area or KX_RSS_MAX_ROWS are left out.
// - Code texts come from the registered master data (MasterDataLookup.h), "-" when missing.
// UI thread only.
//
// Layer: model. Qt-free, built into KXBizManager-base and tested under the sanitizer build; it
// includes no Qt header and no header of the Qt layer.

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "KXBizManager/addin/AddinChannel.h"
#include "KXBizManager/master/MasterInfo.h"
#include "KXBizManager/records/COrderInfo.h"
#include "tradeagent-api/RefCountedPtr.h"
#include "tradeagent-api/VodavoZeverMessage.h"

#pragma GCC visibility push(default)

using RssOrderList = std::vector<COrderInfo*>;
// The order records collected for one order-history request, owned by that request.
using RssOwnedOrders = std::vector<std::unique_ptr<COrderInfo>>;
using RssReplyMessage = kxl::RefCountedPtr<kxl::VodavoZeverMessage>;
// The product master's record of a product name (the master data manager's lookup by name), or
// null.
using RssProductByName = std::function<const tagMASTER_INFO*(const std::string& productName)>;

// ---- Arrangement ----

// The other leg of an OCO pair: the first order of the list whose compositeType is the pair's
// ("4" for "3", "3" for "4", "7" for "6", "6" for "7") and whose ocoOrderId is the order's
// cOrderId. Null for other types, a null list or order, or no match.
COrderInfo* GetPairOCOOrder(const RssOrderList* list, const COrderInfo* order);
// Appends the orders of the list whose parentOrderId is the parent's cOrderId, in list order,
// until out holds `maximum` entries. Nothing for a null parent or list.
void GetCompositChildOrder(RssOrderList& out, const RssOrderList* list, const COrderInfo* parent,
                           int32_t maximum);
// The first order whose cOrderId is id; null for an empty id or no match.
COrderInfo* GetOrderInfo(const RssOrderList* list, const std::string& id);
// Appends the orders of the source to arranged, each at most once, with every composite
// order's legs next to it (parent first, OCO "3"/"6" leg before its "4"/"7" pair). Orders of
// orderType "1" get an empty orderPrice and orderPriceValue 0 (the records are changed). Orders
// of an unknown compositeType are left out. Always true.
bool setArrangedOrderInfo(const RssOrderList* source, RssOrderList& arranged);

// ---- Rows ----

// The expiry text of a row: for expirationType "0", "1", "2" or "7" the code text of group
// "有効期限"; otherwise the date-time text of expirationDatetime when formatDateTime, else
// expirationDatetime as it stands.
std::string RssExpiryText(const std::string& expirationType, const std::string& expirationDatetime,
                          bool formatDateTime);

// One working-order row (kind 22) of an order as the order manager keeps it.
_tag_OrderInfo MakeRssOrderInfo(const COrderInfo& order);
// One relay-order row (kind 30). When the order's childOrderId is neither empty nor "-", the
// child field holds the cOrderId of every other relay order of `all` whose parentOrderId is this
// order's cOrderId, each followed by a line feed, cut at the field's room.
_tag_RelayOrderInfo MakeRssRelayOrderInfo(const CRelayOrderInfo& relay,
                                          const std::vector<CRelayOrderInfo*>& all);
// One order-history row (kind 24) of an order read by onReplyOrderHistoryInfo.
RssOrderHistoryRow MakeRssOrderHistoryRow(const COrderInfo& order);

// ---- Lists ----

// Kind 22: copies the orders (the manager's records stay unchanged), arranges the copies and
// writes the count at 0 and the rows from 4. Returns the count written.
uint32_t WriteRssWorkingOrders(RssReplyArea& area, const RssOrderList& orders);
// Kind 30: the count at 0 and one row per relay order from 4, in list order.
uint32_t WriteRssRelayOrders(RssReplyArea& area, const std::vector<CRelayOrderInfo*>& relays);

// The next page of a paged list reply by the lists' paging rule (KXCommonLib/reply/ListPaging.h),
// else an empty text.
std::string RssNextPageNo(const RssReplyMessage& reply);

// Kind 24, one reply page: appends every record of "orderList" as an order (prices formatted,
// amounts in lots, date-times as text) and returns the next page number, or an empty text after
// the last page or for a reply without the list.
std::string onReplyOrderHistoryInfo(RssOwnedOrders& rows, const RssReplyMessage& reply);
// Kind 24, the complete reply: the head at 0, the arranged rows as a list at
// KX_RSS_REPLY_DATA_OFFSET ("0000" without orders). The collected orders are freed. Returns the
// count written.
uint32_t MakeOrderHistoryDataList(RssReplyArea& area, const _tag_Response_Data_Info& head,
                                  RssOwnedOrders& rows);

// Kind 31: the head at 0, then by display type the contract rows (0), the parent (1) or child
// (2) order rows, or the status-history rows of orderId (3) as a list at
// KX_RSS_REPLY_DATA_OFFSET; "0000" when the reply lacks the list. A contract's pair comes from
// productByName; a product it does not know gives an empty pair and "-" quantities. Returns the
// count written, or -1 for any other display type, which writes the head alone.
int32_t onReplyOrderInfoDetailData(RssReplyArea& area, const _tag_Response_Data_Info& head,
                                   const RssReplyMessage& reply, int32_t dispType,
                                   const std::string& orderId,
                                   const RssProductByName& productByName = {});

#pragma GCC visibility pop
