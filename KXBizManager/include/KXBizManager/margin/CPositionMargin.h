#pragma once
// The account's margin status and the margin figures of each product: the part of the position
// manager (CPositionManager.h) that reads "reference/GetAccountMargin" replies. The position
// manager owns it, sends its requests and hands it each good reply; a screen that asked for the
// margin itself hands its reply to onReplyMarginInfo.
//
// Ownership: the status record lives as long as the part and every reply overwrites it; the
// product list is rebuilt by every reply. Lists handed to callers own their records.
// Everything runs on the UI thread.
//
// Layer: Qt. Built into KXBizManager over Qt Widgets; model code never includes it.

#include <memory>
#include <string>
#include <vector>

#include "KXBizManager/records/CShokokinJyokyoData.h"
#include "tradeagent-api/RefCountedPtr.h"
#include "tradeagent-api/VodavoZeverMessage.h"

#pragma GCC visibility push(default)

class CPositionMargin {
public:
    using MessagePtr = kxl::RefCountedPtr<kxl::VodavoZeverMessage>;
    using MarginProductList = std::vector<std::unique_ptr<CMarginProductData>>;

    // The margin request (no body field).
    static MessagePtr BuildRequest();

    // The margin status and the product list into the part's records.
    void onReplyMarginInfo(const MessagePtr& reply);
    static void onReplyMarginInfo(const MessagePtr& reply, CShokokinJyokyoData& status);
    static void onReplyMarginInfo(const MessagePtr& reply, CShokokinJyokyoData& status,
                                  MarginProductList& products);
    // Empties the list and fills it from the reply's product list.
    static void ProcessMarginProductList(const MessagePtr& reply, MarginProductList& products);

    // The part's own record, overwritten by every margin reply.
    CShokokinJyokyoData* GetShokokinJyokyoData() { return &m_ShokokinJyokyoData; }
    const CShokokinJyokyoData& Status() const { return m_ShokokinJyokyoData; }
    const MarginProductList& MarginProducts() const { return m_arrMarginProductData; }
    // Appends copies of every product record; the list owns them.
    void GetMarginProductData(MarginProductList& out) const;
    // True when some product holds a position margin other than 0.
    bool IsExistPositionDataInMarginProduct() const;
    void SetHacchuKanogakuKIN(const std::string& marginBuyingPower) {
        m_ShokokinJyokyoData.marginBuyingPower = marginBuyingPower;
    }

private:
    CShokokinJyokyoData m_ShokokinJyokyoData;
    MarginProductList m_arrMarginProductData;
};

#pragma GCC visibility pop
