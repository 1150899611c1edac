/*
 * Builds the account margin request and turns its reply into display strings: one status record
 * for the account and a list of records per product. The one-argument reply handler fills the
 * object's own members, the three-argument one fills the caller's targets, and both end in the
 * same two parsers. The copy and query methods at the end read the stored list, so they reflect
 * the last reply parsed into the members.
 */
#include "KXBizManager/margin/CPositionMargin.h"

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <utility>

#include "../positions/PositionReplyFields.h"
#include "KXBizManager/reply/ReplyStatus.h"
#include "tradeagent-api/MappedMessage.h"

namespace {

// Removes at most one leading minus: "-500" becomes "500" and "--5" becomes "-5". Text without
// one, empty text included, comes back unchanged.
std::string DropOneMinus(std::string text) {
    if (!text.empty() && text.front() == '-')
        text.erase(0, 1);
    return text;
}

// Rounds to the given number of decimals. A result longer than the buffer is cut at 63 characters
// rather than overrunning it.
std::string FormatFixed(double value, int32_t decimals) {
    char text[64];
    std::snprintf(text, sizeof text, "%.*f", decimals, value);
    return text;
}

}  // namespace

CPositionMargin::MessagePtr CPositionMargin::BuildRequest() {
    kxl::RefCountedPtr<kxl::MappedMessage> message(new kxl::MappedMessage());
    message->header().setMessageTypeId("reference/GetAccountMargin");
    message->header().setMessageKind(kxl::MESSAGE_REQUEST);
    // The local pointer still holds its reference while the returned one is built from the raw
    // pointer.
    return MessagePtr(message.get());
}

void CPositionMargin::onReplyMarginInfo(const MessagePtr& reply) {
    onReplyMarginInfo(reply, m_ShokokinJyokyoData, m_arrMarginProductData);
}

void CPositionMargin::onReplyMarginInfo(const MessagePtr& reply, CShokokinJyokyoData& status,
                                        MarginProductList& products) {
    onReplyMarginInfo(reply, status);
    ProcessMarginProductList(reply, products);
}

void CPositionMargin::onReplyMarginInfo(const MessagePtr& reply, CShokokinJyokyoData& s) {
    using namespace positionreply;
    const auto text = [&](const char* key) { return GetStringValue(reply, key, true); };
    const std::string ratio = text("netAssetRatio");
    // A lone "-" passes through as the mark for no ratio. Other text is a fraction turned into a
    // percentage, so "1.2345" becomes "123.45", and text that holds no number becomes "0.00".
    s.netAssetRatio = ratio == "-" ? ratio : FormatFixed(std::atof(ratio.c_str()) * 100, 2);
    s.effectiveMargin = WholePart(text("effectiveMargin"));
    s.receivedMargin = WholePart(text("receivedMargin"));
    s.marginBuyingPower = WholePart(text("marginBuyingPower"));
    s.reservedDeposit = WholePart(text("reservedDeposit"));
    s.withdrawalLimit = WholePart(text("withdrawalLimit"));
    // Loses its minus here because ApplyValuationChange subtracts this figure and the unrealized
    // commission from the received margin; a negative text would be added instead.
    s.registeredCashOut = WholePart(DropOneMinus(text("registeredCashOut")));
    s.previousAddtionalMargin = WholePart(text("previousAddtionalMargin"));
    s.positionRequiredMargin = WholePart(text("positionRequiredMargin"));
    s.orderingRequiredMargin = WholePart(text("orderingRequiredMargin"));
    s.unsettledPL = WholePart(text("unsettledPL"));
    s.unsettledSwap = WholePart(text("unsettledSwap"));
    s.plUnrealizedCashflowValue = WholePart(text("plUnrealizedCashflowValue"));
    s.unrealizedCommission = WholePart(DropOneMinus(text("unrealizedCommission")));
    s.receivableCommission = WholePart(DropOneMinus(text("receivableCommission")));
}

void CPositionMargin::ProcessMarginProductList(const MessagePtr& reply,
                                               MarginProductList& products) {
    using namespace positionreply;
    // Cleared ahead of the null test, so a null reply leaves an empty list instead of the products
    // of an earlier one.
    products.clear();
    if (!reply)
        return;
    ForEachListRecord(*reply, "fxEAccountMarginProductList", [&](const kxl::RecordData& element) {
        auto product = std::make_unique<CMarginProductData>();
        CMarginProductData& m = *product;
        m.currencyPair = GetStringValue(element, "currencyPair");
        m.productName = GetStringValue(element, "productName");
        m.positionRequriedMargin = GetStringValue(element, "positionRequriedMargin");
        m.constraintOrderingRequriedMargin =
            GetStringValue(element, "constraintOrderingRequriedMargin");
        m.unsettledPL = WholePart(GetStringValue(element, "unsettledPL"));
        m.unsettledSwap = WholePart(GetStringValue(element, "unsettledSwap"));
        m.unrealizedSettledPL = WholePart(GetStringValue(element, "unrealizedSettledPL"));
        m.evalMidPrice = GetStringValue(element, "evalMidPrice");
        const tagMASTER_INFO* master = MasterDataLookup().FindCurrencyInfo(m.currencyPair);
        // One decimal more than the price itself has, which the midpoint of two adjacent prices
        // needs: 1.23 and 1.24 give 1.235. For an unknown pair or a "-" the text stays as
        // received.
        if (master != nullptr && m.evalMidPrice != "-")
            m.evalMidPrice =
                FormatFixed(std::atof(m.evalMidPrice.c_str()), master->priceDecimals + 1);
        m.eodClosePrice = GetStringValue(element, "eodClosePrice");
        // Numeric twin of the text set above, so it must follow that assignment. MarginValuation
        // overwrites and sums this number in its own copies.
        m.unsettledPLValue = ToInt64(m.unsettledPL);
        products.push_back(std::move(product));
    });
}

// Appends deep copies and does not clear the target, so a second call with the same vector adds
// the products again.
void CPositionMargin::GetMarginProductData(MarginProductList& out) const {
    for (const auto& product : m_arrMarginProductData)
        out.push_back(std::make_unique<CMarginProductData>(*product));
}

// Stops at the first product whose required margin reads as non-zero; an empty list gives false.
bool CPositionMargin::IsExistPositionDataInMarginProduct() const {
    using namespace positionreply;
    for (const auto& product : m_arrMarginProductData)
        if (ToInt64(product->positionRequriedMargin) != 0)
            return true;
    return false;
}
