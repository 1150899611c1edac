// The margin status of the position manager and the margin figures of each product.

#include <cstdio>
#include <cstdlib>
#include <memory>

#include "../positions/PositionReplyFields.h"
#include "KXBizManager/CPositionManager.h"
#include "KXBizManager/ReplyStatus.h"
#include "tradeagent-api/MappedMessage.h"

using namespace positionreply;

namespace {

std::string DropOneMinus(std::string text) {
    if (!text.empty() && text.front() == '-')
        text.erase(0, 1);
    return text;
}

std::string FormatFixed(double value, int32_t decimals) {
    char text[64];
    std::snprintf(text, sizeof text, "%.*f", decimals, value);
    return text;
}

}  // namespace

void CPositionManager::RequestMarginInfoData(bool async) {
    m_MarginLoader.Start(async ? ListRequestMode::Async : ListRequestMode::Blocking);
}

void CPositionManager::UserRequestMarginInfoData(kxl::AsyncReplyHandler* handler) {
    cancelAsyncRequestsByHandler(handler, kPathGetAccountMargin);
    kxl::RefCountedPtr<kxl::MappedMessage> message(new kxl::MappedMessage());
    message->header().setMessageTypeId(kPathGetAccountMargin);
    message->header().setMessageKind(kxl::MESSAGE_REQUEST);
    asyncRequest(MessagePtr(message.get()), handler, nullptr, true);
}

std::string CPositionManager::ParseMarginReply(const MessagePtr& reply) {
    onReplyMarginInfo(reply, m_ShokokinJyokyoData, m_arrMarginProductData);
    return std::string();  // one page
}

void CPositionManager::onReplyMarginInfo(const MessagePtr& reply) {
    onReplyMarginInfo(reply, m_ShokokinJyokyoData, m_arrMarginProductData);
}

void CPositionManager::onReplyMarginInfo(const MessagePtr& reply, CShokokinJyokyoData& status,
                                         MarginProductList& products) {
    onReplyMarginInfo(reply, status);
    ProcessMarginProductList(reply, products);
}

void CPositionManager::onReplyMarginInfo(const MessagePtr& reply, CShokokinJyokyoData& s) {
    const auto text = [&](const char* key) { return GetStringValue(reply, key, true); };
    const std::string ratio = text("netAssetRatio");
    s.netAssetRatio = ratio == "-" ? ratio : FormatFixed(std::atof(ratio.c_str()) * 100, 2);
    s.effectiveMargin = WholePart(text("effectiveMargin"));
    s.receivedMargin = WholePart(text("receivedMargin"));
    s.marginBuyingPower = WholePart(text("marginBuyingPower"));
    s.reservedDeposit = WholePart(text("reservedDeposit"));
    s.withdrawalLimit = WholePart(text("withdrawalLimit"));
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

void CPositionManager::ProcessMarginProductList(const MessagePtr& reply,
                                                MarginProductList& products) {
    DeleteMarginProductList(products);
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
        if (master != nullptr && m.evalMidPrice != "-")
            m.evalMidPrice =
                FormatFixed(std::atof(m.evalMidPrice.c_str()), master->priceDecimals + 1);
        m.eodClosePrice = GetStringValue(element, "eodClosePrice");
        m.unsettledPLValue = ToInt64(m.unsettledPL);
        products.push_back(product.release());
    });
}

void CPositionManager::GetMarginProductData(MarginProductList& out) const {
    for (const CMarginProductData* product : m_arrMarginProductData) {
        auto* copy = new CMarginProductData();
        copy->DataCopy(*product);
        out.push_back(copy);
    }
}

bool CPositionManager::IsExistPositionDataInMarginProduct() const {
    for (const CMarginProductData* product : m_arrMarginProductData)
        if (ToInt64(product->positionRequriedMargin) != 0)
            return true;
    return false;
}

void CPositionManager::DeleteMarginProductList(MarginProductList& products) {
    for (CMarginProductData* product : products)
        delete product;
    products.clear();
}
