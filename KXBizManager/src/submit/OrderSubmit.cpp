/*
 * Turns order, cancel and netting data into request messages and passes them to the sender's
 * asynchronous calls. SubmitRegisterOrderRequest_Imp chooses an order function from the closing
 * flag, composite type and order type. Each order function gives SubmitOrder a lambda that fills
 * the body, while SubmitOrder does the checks, the product lookup and the sending. Cancel, netting
 * and close-all requests build their messages themselves and go straight to Send. A refusal
 * returns false with a text and sends nothing; true means only that the message was handed over,
 * not that the order was accepted.
 */
#include "KXBizManager/submit/OrderSubmit.h"

#include <algorithm>
#include <cstring>

#include "KXBizManager/addin/AddinChannelLayout.h"
#include "KXBizManager/format/RateFormat.h"
#include "KXBizManager/login/CLoginInfoManager.h"
#include "KXBizManager/master/CMasterManager.h"
#include "KXBizManager/master/MasterDataLookup.h"
#include "KXCommonLib/bridge/CVodavoZeverWnd.h"
#include "platform/core/UiThread.h"
#include "tradeagent-api/ListDataImpl.h"
#include "tradeagent-api/MappedMessage.h"
#include "tradeagent-api/MappedRecordData.h"

namespace {

using MessageRef = kxl::RefCountedPtr<kxl::MappedMessage>;
using Order = CLinkRegisterOrderInfo;

// Compares whole strings, so the code "1" does not match "12"; the callers list each code they
// accept.
bool Is(const std::string& value, std::initializer_list<const char*> set) {
    for (const char* s : set)
        if (value == s)
            return true;
    return false;
}

// Creates an empty request whose type id is the given path or type name; the caller adds the body
// fields.
MessageRef NewMessage(const char* type, const std::string& addInTag) {
    MessageRef message(new kxl::MappedMessage());
    message->header().setMessageTypeId(type);
    message->header().setMessageKind(kxl::MESSAGE_REQUEST);
    // Only the exact tag "1" is passed on in the header; with another value the rss field is not
    // set at all.
    if (addInTag == "1")
        message->header().setFieldValue("rss", addInTag);
    return message;
}

OrderSubmitResult Refused(std::string text) {
    return {false, std::move(text)};
}

// The text of a 4- or 7-character code of the error-message file, or the fallback.
std::string ErrorText(const char* code, const std::string& fallback) {
    // The static pointer is tested first, so a refusal can still be worded from the fallback when
    // no master manager exists. An unknown code that yields an empty text ends in the fallback
    // too.
    std::string text =
        CMasterManager::m_pMasterManager ? MasterManager()->GetErrorMessage(code) : std::string();
    return text.empty() ? fallback : text;
}

OrderSubmitResult Send(CVodavoZeverWnd* sender, const MessageRef& message, OrderReplyRoute route) {
    // Requests must be issued on the UI thread; every function here that sends passes through this
    // check.
    KX_CHECK_UI_THREAD();
    // The operation is released at once; the agent keeps what it needs.
    const kxl::RefCountedPtr<kxl::VodavoZeverMessage> outgoing(message.get());
    // A route with a then callback gets the reply through that callback. Otherwise the sender
    // itself is named as the receiver and route.context goes along with the request.
    if (route.then)
        sender->asyncRequestWith(outgoing, std::move(route.then), true);
    else
        sender->asyncRequest(outgoing, sender, route.context, true);
    return {true, {}};
}

// An order is built only for a pair of the master data: its product id and trade unit make the
// request's product and amounts.
const tagMASTER_INFO* ProductOf(const Order& order, std::string* refusal) {
    // A record with an empty product id is returned non-null but with the refusal filled in, so
    // the caller has to test both the pointer and the text.
    const tagMASTER_INFO* master = MasterDataLookup().FindCurrencyInfo(order.currencyPair);
    if (master == nullptr || master->productId.empty())
        *refusal =
            ErrorText("0001001", "この銘柄は取引できません。") + "(" + order.currencyPair + ")";
    return master;
}

// Takes the lots as text, the form in which an order holds them; contract quantities are numbers
// and are converted to text before the call.
std::string Amount(const Order& order, const std::string& lots) {
    return CalcOrderAmount(order.currencyPair, lots);
}

// Writes the fields shared by new and closing single orders. The quantity is left to the caller,
// because a new order sends one amount and a closing order sends one per contract. The order type
// decides which prices go out: "0" sends orderPrice, "1" sends triggerPrice, "12" sends both and
// "2" sends neither.
void SetSingleLeg(kxl::MappedMessage& m, const Order& o, const std::string& productId) {
    m.setFieldValue("productId", productId);
    m.setFieldValue("buySellType", o.buySellType);
    if (Is(o.orderType, {"0", "12"}))
        m.setFieldValue("orderPrice", o.orderPrice);
    if (Is(o.orderType, {"1", "12"}))
        m.setFieldValue("triggerPrice", o.triggerPrice);
    // Trailing belongs to type "1" alone, and the distance is sent only when the flag is "1". An
    // order of type "12" has a trigger price but no trail fields.
    if (o.orderType == "1") {
        m.setFieldValue("trailFlg", o.trailFlg);
        if (o.trailFlg == "1")
            m.setFieldValue("trailDistance", o.trailDistance);
    }
    m.setFieldValue("orderType", o.orderType);
    // Type "2" carries no expiry at all. For the other types the date and time are added only with
    // expiration type "3", so leftover date texts in the order are not sent with another type.
    if (o.orderType != "2") {
        m.setFieldValue("expirationType", o.expirationType);
        if (o.expirationType == "3") {
            m.setFieldValue("expirationYmd", o.expirationYmd);
            m.setFieldValue("expirationHm", o.expirationHm);
        }
    }
}

// Writes both legs of an OCO order, for new and closing orders alike. The order types are not
// written to the message; they only decide whether the price of each leg is included. As in
// SetSingleLeg, the quantity is left to the caller.
void SetOcoLegs(kxl::MappedMessage& m, const Order& o, const std::string& productId) {
    m.setFieldValue("productId", productId);
    m.setFieldValue("buySellType", o.buySellType);
    m.setFieldValue("buySellTypeOco", o.buySellType2);
    if (Is(o.orderType, {"0", "1"}))
        m.setFieldValue("orderPriceOco1", o.orderPrice);
    if (Is(o.orderType2, {"0", "1"}))
        m.setFieldValue("orderPriceOco2", o.orderPrice2);
    // One expiry covers both legs, taken from the first leg's fields; expirationType2 and its date
    // and time are not read here.
    m.setFieldValue("expirationType", o.expirationType);
    if (o.expirationType == "3") {
        m.setFieldValue("expirationYmd", o.expirationYmd);
        m.setFieldValue("expirationHm", o.expirationHm);
    }
}

// The expiry of leg n ("1" or "2") of a two-leg order.
void SetLegExpiry(kxl::MappedMessage& m, const char* n, const std::string& type,
                  const std::string& ymd, const std::string& hm) {
    // The leg number is appended to the field name, so n "2" gives expirationType2, expirationYmd2
    // and expirationHm2. The std::string is needed because two C strings cannot be joined with a
    // plus sign.
    m.setFieldValue(std::string("expirationType") + n, type);
    if (type == "3") {
        m.setFieldValue(std::string("expirationYmd") + n, ymd);
        m.setFieldValue(std::string("expirationHm") + n, hm);
    }
}

void SetContractList(kxl::MappedMessage& m, const Order& o) {
    // With no contracts to close, the contractList field is left out rather than sent as an empty
    // list.
    if (o.closeConditions.empty())
        return;
    kxl::RefCountedPtr<kxl::ListDataImpl> list(
        new kxl::ListDataImpl(o.closeConditions.size(), "ContractList"));
    for (const auto& c : o.closeConditions) {
        if (c == nullptr)
            continue;
        kxl::RefCountedPtr<kxl::MappedRecordData> record(new kxl::MappedRecordData());
        // Each contract carries its own amount, converted from its closeQty with the pair of the
        // order. Closing 3 lots of one contract and 2 of another gives two records, with the
        // amounts for "3" and "2".
        record->setFieldValue("orderAmount", Amount(o, std::to_string(c->closeQty)));
        record->setFieldValue("version", c->version);
        record->setFieldValue("contractId", c->contractId);
        record->setFieldValue("contractIdSubNo", c->contractIdSubNo);
        list->addElement(record.get());
    }
    m.setFieldValue("contractList", list);
}

// Builds the body with fill(message, order, productId) and sends it; refused for a missing
// sender or order, or a pair missing from the master data.
template <class Fill>
OrderSubmitResult SubmitOrder(CVodavoZeverWnd* sender, const Order* order, OrderReplyRoute route,
                              const std::string& addInTag, const char* path, Fill fill) {
    // Checked here as well as in SubmitRegisterOrderRequest_Imp, because the individual order
    // functions can also be called directly.
    if (sender == nullptr || order == nullptr)
        return Refused("no sender or order");
    std::string refusal;
    const tagMASTER_INFO* master = ProductOf(*order, &refusal);
    if (master == nullptr || !refusal.empty())
        return Refused(refusal);
    MessageRef message = NewMessage(path, addInTag);
    // fill runs synchronously, before the message is sent, so the order and the master record are
    // needed only for the duration of this call. The lambdas capture nothing and get all they use
    // as arguments.
    fill(*message, *order, master->productId);
    return Send(sender, message, std::move(route));
}

}  // namespace

// Chooses the request for an order and passes the arguments on. Composite type "0" is a single or
// streaming order, "1" an IFD, "3" an OCO and "5" an IFD-OCO. Only one branch runs, so moving the
// route in each of them is sound.
OrderSubmitResult SubmitRegisterOrderRequest_Imp(CVodavoZeverWnd* sender, const Order* order,
                                                 OrderReplyRoute route,
                                                 const std::string& addInTag) {
    if (sender == nullptr || order == nullptr)
        return Refused("no sender or order");
    const Order& o = *order;
    const bool autoNetting = LoginInfoManager()->IsOrderAutoNetting();
    // With automatic netting on, a closing order takes the same path as a new one and its
    // closeConditions are not sent. Without it, a closing order supports fewer forms: composite
    // type "5" is refused here, whereas the same order with automatic netting goes out as a new
    // IFD-OCO order.
    if (o.isCloseOrder != "0" && !autoNetting) {
        if (o.compositeType == "0")
            return o.orderType == "3" ? SubmitCloseOrderStreamingRequest_Imp(
                                            sender, order, std::move(route), addInTag)
                                      : SubmitCloseOrderSingleRequest_Imp(
                                            sender, order, std::move(route), addInTag);
        if (o.compositeType == "3")
            return SubmitCloseOrderOcoRequest_Imp(sender, order, std::move(route), addInTag);
        return Refused("closing orders of composite type \"" + o.compositeType +
                       "\" are not supported");
    }
    if (o.compositeType == "0")
        return o.orderType == "3"
                   ? SubmitNewOrderStreamingRequest_Imp(sender, order, std::move(route), addInTag)
                   : SubmitNewOrderSingleRequest_Imp(sender, order, std::move(route), addInTag);
    if (o.compositeType == "1")
        return SubmitNewOrderIfdRequest_Imp(sender, order, std::move(route), addInTag);
    if (o.compositeType == "3")
        return SubmitNewOrderOcoRequest_Imp(sender, order, std::move(route), addInTag);
    if (o.compositeType == "5")
        return SubmitNewOrderIfdOcoRequest_Imp(sender, order, std::move(route), addInTag);
    // Composite types are matched exactly, so an empty or unlisted code ends here and is quoted in
    // the refusal text.
    return Refused("unknown composite type \"" + o.compositeType + "\"");
}

OrderSubmitResult SubmitNewOrderSingleRequest_Imp(CVodavoZeverWnd* sender, const Order* order,
                                                  OrderReplyRoute route,
                                                  const std::string& addInTag) {
    return SubmitOrder(sender, order, std::move(route), addInTag, kPathNewOrderSingle,
                       [](kxl::MappedMessage& m, const Order& o, const std::string& product) {
                           SetSingleLeg(m, o, product);
                           m.setFieldValue("orderAmount", Amount(o, o.orderQty));
                       });
}

// Unlike a single order, a streaming order sends no order type, trigger price or expiry;
// orderPrice always goes with it.
OrderSubmitResult SubmitNewOrderStreamingRequest_Imp(CVodavoZeverWnd* sender, const Order* order,
                                                     OrderReplyRoute route,
                                                     const std::string& addInTag) {
    return SubmitOrder(sender, order, std::move(route), addInTag, kPathNewOrderStreaming,
                       [](kxl::MappedMessage& m, const Order& o, const std::string& product) {
                           m.setFieldValue("productId", product);
                           m.setFieldValue("buySellType", o.buySellType);
                           m.setFieldValue("orderAmount", Amount(o, o.orderQty));
                           m.setFieldValue("orderPrice", o.orderPrice);
                       });
}

OrderSubmitResult SubmitNewOrderIfdRequest_Imp(CVodavoZeverWnd* sender, const Order* order,
                                               OrderReplyRoute route, const std::string& addInTag) {
    return SubmitOrder(sender, order, std::move(route), addInTag, kPathNewOrderIfd,
                       [](kxl::MappedMessage& m, const Order& o, const std::string& product) {
                           m.setFieldValue("productId", product);
                           m.setFieldValue("buySellType1", o.buySellType);
                           m.setFieldValue("buySellType2", o.buySellType2);
                           m.setFieldValue("orderType1", o.orderType);
                           m.setFieldValue("orderType2", o.orderType2);
                           // Each leg's prices follow its own order type. With "0" for the first
                           // leg and "1" for the second, the message holds orderPrice1 and
                           // triggerPrice2, but neither triggerPrice1 nor orderPrice2.
                           if (Is(o.orderType, {"1", "12"}))
                               m.setFieldValue("triggerPrice1", o.triggerPrice);
                           if (Is(o.orderType2, {"1", "12"}))
                               m.setFieldValue("triggerPrice2", o.triggerPrice2);
                           if (Is(o.orderType, {"0", "12"}))
                               m.setFieldValue("orderPrice1", o.orderPrice);
                           if (Is(o.orderType2, {"0", "12"}))
                               m.setFieldValue("orderPrice2", o.orderPrice2);
                           m.setFieldValue("orderAmount1", Amount(o, o.orderQty));
                           m.setFieldValue("orderAmount2", Amount(o, o.orderQty2));
                           // The two legs expire independently, so each takes its type, date and
                           // time from its own set of fields.
                           SetLegExpiry(m, "1", o.expirationType, o.expirationYmd, o.expirationHm);
                           SetLegExpiry(m, "2", o.expirationType2, o.expirationYmd2,
                                        o.expirationHm2);
                       });
}

OrderSubmitResult SubmitNewOrderOcoRequest_Imp(CVodavoZeverWnd* sender, const Order* order,
                                               OrderReplyRoute route, const std::string& addInTag) {
    return SubmitOrder(sender, order, std::move(route), addInTag, kPathNewOrderOco,
                       [](kxl::MappedMessage& m, const Order& o, const std::string& product) {
                           SetOcoLegs(m, o, product);
                           // Both OCO legs share this one amount, taken from the first leg's
                           // quantity; orderQty2 is not used.
                           m.setFieldValue("orderAmount", Amount(o, o.orderQty));
                       });
}

OrderSubmitResult SubmitNewOrderIfdOcoRequest_Imp(CVodavoZeverWnd* sender, const Order* order,
                                                  OrderReplyRoute route,
                                                  const std::string& addInTag) {
    return SubmitOrder(sender, order, std::move(route), addInTag, kPathNewOrderIfdOco,
                       [](kxl::MappedMessage& m, const Order& o, const std::string& product) {
                           // The order's first leg becomes the entry order, and its second and
                           // third legs become the OCO pair. The pair shares the side, amount and
                           // expiry of the second leg, so the third leg contributes only its
                           // trigger price.
                           m.setFieldValue("productId", product);
                           m.setFieldValue("orderAmount1", Amount(o, o.orderQty));
                           m.setFieldValue("orderAmount2", Amount(o, o.orderQty2));
                           m.setFieldValue("buySellType", o.buySellType);
                           m.setFieldValue("buySellTypeOco", o.buySellType2);
                           m.setFieldValue("orderType", o.orderType);
                           if (Is(o.orderType, {"0", "12"}))
                               m.setFieldValue("orderPrice", o.orderPrice);
                           if (Is(o.orderType, {"1", "12"}))
                               m.setFieldValue("triggerPrice", o.triggerPrice);
                           SetLegExpiry(m, "1", o.expirationType, o.expirationYmd, o.expirationHm);
                           // The prices of the OCO pair do not depend on order types: the first
                           // half always sends a limit price from leg 2 and the second half a
                           // trigger price from leg 3.
                           m.setFieldValue("orderPriceOco1", o.orderPrice2);
                           m.setFieldValue("triggerPriceOco2", o.triggerPrice3);
                           SetLegExpiry(m, "2", o.expirationType2, o.expirationYmd2,
                                        o.expirationHm2);
                       });
}

OrderSubmitResult SubmitCloseOrderSingleRequest_Imp(CVodavoZeverWnd* sender, const Order* order,
                                                    OrderReplyRoute route,
                                                    const std::string& addInTag) {
    return SubmitOrder(sender, order, std::move(route), addInTag, kPathCloseOrderSingle,
                       [](kxl::MappedMessage& m, const Order& o, const std::string& product) {
                           SetSingleLeg(m, o, product);
                           // The quantity travels inside the contract records, so the message has
                           // no orderAmount field and orderQty is not read.
                           SetContractList(m, o);
                       });
}

OrderSubmitResult SubmitCloseOrderStreamingRequest_Imp(CVodavoZeverWnd* sender, const Order* order,
                                                       OrderReplyRoute route,
                                                       const std::string& addInTag) {
    return SubmitOrder(sender, order, std::move(route), addInTag, kPathCloseOrderStreaming,
                       [](kxl::MappedMessage& m, const Order& o, const std::string& product) {
                           // The body matches the new streaming order, except that the contract
                           // list replaces the single amount.
                           m.setFieldValue("productId", product);
                           m.setFieldValue("buySellType", o.buySellType);
                           m.setFieldValue("orderPrice", o.orderPrice);
                           SetContractList(m, o);
                       });
}

OrderSubmitResult SubmitCloseOrderOcoRequest_Imp(CVodavoZeverWnd* sender, const Order* order,
                                                 OrderReplyRoute route,
                                                 const std::string& addInTag) {
    return SubmitOrder(sender, order, std::move(route), addInTag, kPathCloseOrderOco,
                       [](kxl::MappedMessage& m, const Order& o, const std::string& product) {
                           SetOcoLegs(m, o, product);
                           SetContractList(m, o);
                       });
}

// Sends a message without body fields. The two text parameters are unnamed and ignored, and no
// order or pair is looked up, so only a null sender is refused.
OrderSubmitResult SubmitCloseAllPositionOrderRequest_Imp(CVodavoZeverWnd* sender,
                                                         const std::string&, const std::string&) {
    if (sender == nullptr)
        return Refused("no sender");
    return Send(sender, NewMessage(kPathDoAllSettlementOrder, std::string()), nullptr);
}

namespace {

// A NUL-terminated text in a fixed field; a field without a NUL ends at its end.
template <std::size_t N>
std::string FieldText(const char (&field)[N]) {
    return std::string(field, strnlen(field, N));
}

// Adds one order to the cancel list. The version accompanies the id in every record, whichever of
// the two sources it came from.
void AddCancelEntry(kxl::ListDataImpl& list, const std::string& orderId,
                    const std::string& version) {
    kxl::RefCountedPtr<kxl::MappedRecordData> record(new kxl::MappedRecordData());
    record->setFieldValue("orderId", orderId);
    record->setFieldValue("version", version);
    list.addElement(record.get());
}

}  // namespace

OrderSubmitResult SubmitCancelOrderRequest_Imp(
    CVodavoZeverWnd* sender, const std::vector<COrderInfo*>* orders,
    const std::vector<_tag_CancelOrderRequestUnit>* cancelUnits, OrderReplyRoute route,
    const std::string& addInTag) {
    if (sender == nullptr)
        return Refused("no sender");
    kxl::RefCountedPtr<kxl::ListDataImpl> list(new kxl::ListDataImpl("orderList"));
    // The two sources are alternatives, not merged: if orders has elements, cancelUnits is not
    // looked at, even when both are given. A null or empty orders vector falls through to the
    // units.
    if (orders != nullptr && !orders->empty()) {
        for (const COrderInfo* order : *orders)
            if (order != nullptr)
                AddCancelEntry(*list, order->cOrderId, order->version);
    } else if (cancelUnits != nullptr && !cancelUnits->empty()) {
        for (const _tag_CancelOrderRequestUnit& unit : *cancelUnits) {
            const std::string id = FieldText(unit.orderId);
            // Units with an empty id are skipped, as null order pointers are in the other branch.
            if (!id.empty())
                AddCancelEntry(*list, id, FieldText(unit.version));
        }
    } else {
        // Reached only when both sources are null or empty, before a message has been created.
        return Refused(ErrorText("1001", "対象となる注文または建玉がありません。"));
    }
    MessageRef message = NewMessage(kPathCancelOrder, addInTag);
    message->setFieldValue("orderList", list);
    return Send(sender, message, std::move(route));
}

namespace {

// Fields 1 to 7 of a netting request: the customer and the two contracts.
MessageRef NettingMessage(const std::string& customer, const CPositionNettingUnit& buy,
                          const CPositionNettingUnit& sell) {
    // Netting messages use a type name rather than one of the path constants, and no add-in tag is
    // passed. Buy and sell contracts fill parallel field groups, so swapping the two arguments
    // would put each contract on the wrong side.
    MessageRef m = NewMessage(kTypePositionNetting, std::string());
    m->setFieldValue("KokyakuCD", customer);
    m->setFieldValue("KaiYakujoDATE", std::string());
    m->setFieldValue("KaiYakujoSeiritsuNO", buy.cContractId);
    m->setFieldValue("KaiYakujoSeiritsuNoSEQ", buy.cSubNo);
    m->setFieldValue("UriYakujoDATE", std::string());
    m->setFieldValue("UriYakujoSeiritsuNO", sell.cContractId);
    m->setFieldValue("UriYakujoSeiritsuNoSEQ", sell.cSubNo);
    return m;
}

}  // namespace

OrderSubmitResult SubmitRegisterPositionNettingRequest_Imp(CVodavoZeverWnd* sender,
                                                           const CPositionNetting* netting) {
    if (sender == nullptr || netting == nullptr)
        return Refused("no sender or netting");
    const auto& buys = netting->buyUnits;
    const auto& sells = netting->sellUnits;
    // Pairing needs a unit on each side; an empty side is never read.
    if (buys.empty() || sells.empty() || buys.front() == nullptr || sells.front() == nullptr)
        return Refused(ErrorText("1001", "対象となる注文または建玉がありません。"));
    const std::string customer = LoginInfoManager()->GetKokyakuCD();
    // One unit on each side goes out as a plain message without a list around it. Both pointers
    // were checked above, so they can be dereferenced here.
    if (buys.size() == 1 && sells.size() == 1)
        return Send(sender, NettingMessage(customer, *buys.front(), *sells.front()), nullptr);

    // The list needs one entry per unit of the longer side: one buy against three sells makes
    // three sub-messages.
    MessageRef list = kxl::MappedMessage::createListMessage(std::max(buys.size(), sells.size()));
    // The list message is not made by NewMessage, so it has to be marked as a request separately.
    list->header().setMessageKind(kxl::MESSAGE_REQUEST);
    if (buys.size() == sells.size()) {
        // Equal counts: each buy unit against the sell unit at the same place.
        for (std::size_t i = 0; i < buys.size(); ++i)
            if (buys[i] != nullptr && sells[i] != nullptr)
                list->addSubMessage(NettingMessage(customer, *buys[i], *sells[i]).get());
    } else {
        // The side with several units is walked and each of its units is paired with the first
        // unit of the other side. With one buy and three sells, manyBuys is false, the sells are
        // walked and the same buy appears in all three sub-messages.
        const bool manyBuys = buys.size() > 1;
        const auto& iterated = manyBuys ? buys : sells;
        for (const auto& unit : iterated) {
            if (unit == nullptr)
                continue;
            MessageRef sub = manyBuys ? NettingMessage(customer, *unit, *sells.front())
                                      : NettingMessage(customer, *buys.front(), *unit);
            // The amount comes from the unit being walked, not from the repeated one, so each
            // sub-message nets only what its own contract can give. Equal-count pairs and the
            // single pair send no such field.
            sub->setFieldValue("ShinseiNUM", std::to_string(unit->possibleOrderAmount));
            sub->setFieldValue("HacchuPasswordCD", std::string(" "));
            list->addSubMessage(sub.get());
        }
    }
    // The whole list goes out as one request, so all pairs share a single reply.
    return Send(sender, list, nullptr);
}
