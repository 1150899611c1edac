#pragma once
// The margin status screen (template 3007).
//
// The margin table (8022) and the requirement table (8023) show the account's margin figures;
// the product list (8005) each product's margin, valuation and swap. The figures come from the
// position manager's margin request ("reference/GetAccountMargin"), the loss-cut settings from
// "account/GetLosscutAlertBaseList"; with open positions the screen then asks for the positions
// and the latest prices, values every position summary and from then on revalues the summaries
// a price notice concerns (its own pair, or the pair that converts its quote currency into yen):
// the change of a summary's valuation moves the effective margin, the buying power, the
// unsettled P/L and the withdrawable amount (MarginStatusFigures.h), and its product row shows
// the new valuation. Trade-price notices change nothing, and so does every price before the
// latest prices valued the positions. The valuation is MarginValuation.h, which the toolbar's
// account summary values through too.
//
// "更新" (12017) is off from a refresh until its chain of requests ends. The screen reloads on the
// position manager's link events (also when the positions another screen asked for arrive), on the
// user-info kinds 5 (margin) and 6 (loss-cut settings) and on the trading session status "12". A
// link event shows the gateway's figures of the reloaded positions and margin at once, as the
// position list shows the positions at once; the latest prices then value them. UI thread only.

#include <cstdint>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "KXBizManager/kit/PriceFeed.h"
#include "KXBizManager/margin/CPositionMargin.h"
#include "KXBizManager/margin/MarginValuation.h"
#include "KXBizManager/records/CPositionData.h"
#include "KXBizManager/records/CShokokinJyokyoData.h"
#include "KXCommonLib/forms/CKXFormView.h"
#include "platform/ui/DialogTemplate.h"

class CKXButton;
class CKXGrid;
class CKXStatic;

class Scr3007Form : public CKXFormView {
public:
    static constexpr int32_t kScreenNo = 3007;
    static constexpr int32_t kIdMarginGrid = 8022;
    static constexpr int32_t kIdRequirementGrid = 8023;
    static constexpr int32_t kIdProductGrid = 8005;
    static constexpr int32_t kIdRefresh = 12017;
    static constexpr int32_t kIdTime = 12043;
    // The product list's valuation column.
    static constexpr uint32_t kValuationColumn = 4;

    Scr3007Form();
    ~Scr3007Form() override;

    static platform::ui::DialogTemplate Template();
    bool CreateForm(QWidget* parent);

    void OnInitialUpdate() override;
    void OnChangeUserInfo(int32_t kind) override;
    void OnLinkDataEvent(const std::string& key, void* data) override;
    void OnLinkDataEvent(const std::string& key) override;
    void OnGridDoubleClickedRowCol(QWidget* grid, int32_t row, int32_t col) override;
    void TradingSessionStatus(const std::string& status) override;
    void RemoveVodavoZeverInfo() override;

    // "更新": every price unsubscribed, the margin and the loss-cut settings asked for again.
    void Refresh();
    // Revalues the summaries one price concerns (a price notice's tick).
    void OnPriceTick(const PriceTick& tick);

    // The steps of the reply handling, each on data already read:
    // the margin figures and the product records (without the pairs no list shows) shown;
    void ShowMargin(const CShokokinJyokyoData& status,
                    const CPositionMargin::MarginProductList& products);
    // the position summaries taken (prices unsubscribed, not ready until prices are applied);
    void ShowPositions(PositionSet positions);
    // the latest prices applied: every summary valued, the figures moved by the list's total,
    // prices ready and subscribed, "更新" back.
    void ApplyLatestPrices(const std::vector<CPriceInfo>& prices);

    CKXButton* RefreshButton() const { return m_pRefresh; }
    CKXGrid* MarginGrid() const { return m_pMarginGrid; }
    CKXGrid* RequirementGrid() const { return m_pRequirementGrid; }
    CKXGrid* ProductGrid() const { return m_pProductGrid; }
    CKXStatic* TimeLabel() const { return m_pTime; }
    const CShokokinJyokyoData& Status() const { return m_valuation.Status(); }
    const PositionSet& Positions() const { return m_valuation.Positions(); }
    bool PricesReady() const { return m_valuation.Ready(); }
    const std::set<std::string>& SubscribedPairs() const { return m_subscribed; }

private:
    void RequestMargin();
    void RequestLossCut();
    void RequestLatestPrices();
    void OnMarginReply(const kxl::RefCountedPtr<kxl::VodavoZeverMessage>& reply);
    void OnLossCutReply(const kxl::RefCountedPtr<kxl::VodavoZeverMessage>& reply);
    void OnLatestPriceReply(const kxl::RefCountedPtr<kxl::VodavoZeverMessage>& reply);
    void OnFailure(const ReplyOutcome& outcome);
    void OnPositionsArrived();
    void ShowMargin(const CShokokinJyokyoData& status);
    // The manager's product records (copies); the list leaves some pairs out.
    void TakeProducts();
    void TakeProducts(const CPositionMargin::MarginProductList& products);
    // Takes the manager's summaries (copies) and asks for their prices; false when there is none.
    bool TakePositions();
    void Subscribe(bool on);
    // The row of the pair in the product list; -1 when the list does not show it.
    int32_t ProductRowOf(const std::string& pair) const;

    void SetUpTable(CKXGrid& grid, const char* const labels[8], bool marginTable);
    void SetUpProductList();
    void ShowDataTime();
    void FillMarginTable();
    void FillRequirementTable(const std::string& rateText, const std::string& amountText);
    void FillProductList();
    void EnableRefresh(bool enable);

    CKXButton* m_pRefresh = nullptr;
    CKXGrid* m_pMarginGrid = nullptr;
    CKXGrid* m_pRequirementGrid = nullptr;
    CKXGrid* m_pProductGrid = nullptr;
    CKXStatic* m_pTime = nullptr;
    bool m_bPricesSubscribed = false;
    // The figures, the product records and the positions, valued at the prices (the toolbar's
    // summary values through the same routine).
    MarginValuation m_valuation;
    std::string m_strRateText;
    std::string m_strAmountText;
    double m_dRate = 0;
    std::set<std::string> m_subscribed;  // pairs subscribed at the agent
    // The price feed's quotes, of every pair; those of the summaries' pairs are used. Last, so
    // it ends first.
    PriceSubscription m_ticks;
};
