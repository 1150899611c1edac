#pragma once
// The rate board's one-row and two-row grids: their set-up, the rows filled from the board
// products, the latest-price replies written into them, the price feed's quote and trade ticks
// with their one-second tick arrows, the session reset, and the clicks that open the chart or an
// order screen.
//
// The board owns one of these beside its panel display. The grids themselves are controls of the
// board's dialog template; this object works them and keeps what only the grid displays need:
// the pairs subscribed after the first good reply and the tick-arrow timers. Everything it needs
// of the board goes through Host. UI thread only.

#include <cstdint>
#include <map>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "KXBizManager/kit/PriceFeed.h"
#include "platform/core/MessageWindow.h"
#include "platform/core/TextMap.h"
#include "platform/core/TimeoutQueue.h"
#include "platform/ui/Color.h"

class CKXGrid;
class CLinkCurrencyInfo;
class CPriceInfo;
class QWidget;
struct tagMASTER_INFO;

class RateBoardGrids {
public:
    // What the grids need of the board that holds them.
    class Host {
    public:
        // The board's display: 1 one-row grid, 2 two-row grid, anything else no grid.
        virtual int32_t Display() const = 0;
        virtual std::vector<const tagMASTER_INFO*> BoardProducts() const = 0;
        virtual int32_t FontEntry() const = 0;
        // The board's wait cursor around a fill, and its end once a reply is shown.
        virtual void BeginWait() = 0;
        virtual void EndWait() = 0;
        // Asks for the latest prices of the products (every product when the list is empty).
        virtual void RequestLatestPrices(const std::vector<std::string>& productIds) = 0;
        virtual void SubscribePair(const std::string& pair) = 0;
        virtual void UnsubscribePair(const std::string& pair) = 0;
        // The program's latest price of the pair; null when it has none.
        virtual const CPriceInfo* LatestPrice(const std::string& pair) const = 0;
        // Opens the chart of the pair.
        virtual void OpenChart(const std::string& pair) = 0;
        // Opens order screen `screen` with the record handed over for the time it opens.
        virtual void OpenOrderScreen(int32_t screen, CLinkCurrencyInfo& info) = 0;

    protected:
        ~Host() = default;
    };

    static constexpr int32_t kDisplayOneRow = 1;
    static constexpr int32_t kDisplayTwoRow = 2;
    // How long a tick arrow stays after its row's last price notice.
    static constexpr int32_t kTickMilliseconds = 1000;

    explicit RateBoardGrids(Host& host);
    ~RateBoardGrids();
    RateBoardGrids(const RateBoardGrids&) = delete;
    RateBoardGrids& operator=(const RateBoardGrids&) = delete;

    // The two grid controls, once the board has made them.
    void Attach(CKXGrid* oneRow, CKXGrid* twoRow);
    // Initialises both grids and applies their header and body descriptions.
    void SetUp();

    CKXGrid* OneRow() const { return m_pOneRowGrid; }
    CKXGrid* TwoRow() const { return m_pTwoRowGrid; }
    // The grid of the board's display; null in the panel display.
    CKXGrid* Current() const;

    // Fills the current grid's rows with the board products and asks for their prices; mode 3
    // leaves the pair list alone.
    void FillRowsAndRequest(int32_t mode);
    // Writes a good latest-price reply into the current grid, subscribing the pairs first.
    void ApplyLatestPriceReply(const kxl::RefCountedPtr<kxl::VodavoZeverMessage>& reply);
    // The trading session's "12": every row back to the program's latest prices.
    void ResetForSession();

    void Unsubscribe();
    bool IsSubscribed() const { return m_bSubscribed; }
    const std::vector<std::string>& PairList() const { return m_arrPairs; }

    void StopTickTimers();

    // Prices that are not current (the push channel's events stopped) are drawn dimmed in both
    // grids, every column from the first amount on, until they are current again.
    void ShowPricesCurrent(bool current);
    // The dimmed text colour.
    static constexpr platform::ui::ColorRef kNotCurrentTextColor = platform::ui::Rgb(128, 128, 128);
    // The rows whose tick arrows wait for their end, as (display, first row of the product).
    std::set<std::pair<int32_t, int32_t>> TickTimers() const;

    // Clicks on the current grid.
    void OnClickedHeader(QWidget* grid, int32_t col);
    void OnClickedButton(QWidget* grid, int32_t row, int32_t col);
    void OnDoubleClicked(QWidget* grid, int32_t row, int32_t col);

private:
    void SetUpOneRowGrid();
    void SetUpTwoRowGrid();
    void Subscribe();
    void ApplyPriceRecord(int32_t row, const CPriceInfo& price, const std::string& swapText);
    // Writes bid and ask of a reply (full highlight, no tick arrow) into the row.
    void WriteReplyPrices(int32_t row, const CPriceInfo& price);
    // The body row showing the pair in the grid shown now; -1 when none does.
    int32_t FindRow(const std::string& pair) const;
    void OnPriceTick(const PriceTick& tick);
    void OnQuoteTick(const PriceTick& tick);
    void OnTradeTick(const PriceTick& tick);
    void ClearAllArrows();
    platform::MessageResult OnTimerMessage(const platform::Message& message);
    // A row's tick-arrow timer fired: its arrows go.
    void EndTickArrows(int32_t display, int32_t row);
    void OpenOrderScreenFromGrid(int32_t row, int32_t col);

    Host& m_host;
    CKXGrid* m_pOneRowGrid = nullptr;
    CKXGrid* m_pTwoRowGrid = nullptr;
    std::vector<std::string> m_arrPairs;
    bool m_bSubscribed = false;
    // The row each pair was last found in (of m_rowHintGrid): a notice checks that row's pair
    // cell and reads the other rows only when the rows have changed since.
    mutable platform::TextMap<int32_t> m_rowHints;
    mutable const CKXGrid* m_rowHintGrid = nullptr;

    // A row's tick arrows go one second after the row's last quote: one queue of the rows that
    // show arrows, keyed by (display, first row of the product), with one timer for every row,
    // due a frame interval after the earliest row's second (platform::ui::LiveDataEndDue) and
    // taken along by any wake of the UI thread from the second on. So a quote costs no timer work
    // while the timer runs, the arrows whose seconds have ended go in one wake together with the
    // grids' change highlights that have ended, and an arrow stays its second and at most one
    // frame interval more. The timer runs on a window of its own.
    static constexpr std::uintptr_t kArrowTimerId = 1;
    platform::MessageWindow m_timerWindow{
        [this](platform::Message& message) { return OnTimerMessage(message); }};
    platform::TimeoutQueue m_arrows;
    // Every pair's ticks from the price feed; the grids show those of their rows. Last, so it
    // ends first.
    PriceSubscription m_priceTicks =
        PriceFeed().Subscribe(std::string(CPriceFeed::kAllPairs), PriceTopics::Both,
                              [this](const PriceTick& tick) { OnPriceTick(tick); });
};
