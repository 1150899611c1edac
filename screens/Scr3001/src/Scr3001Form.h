#pragma once
// The rate board (screen "3001"): all of the user's products at once, in one of three displays
// chosen with the radio buttons at the top of the form:
//   1 "1行表示": the one-row grid, one line of prices per product;
//   2 "2行表示": the narrower two-row grid, two lines per product;
//   3 "個別表示": one quick-order rate panel per product, made from the panel library
//     (Screen/Scr2006.so) inside the board's own window and laid out in rows.
// The board asks for the latest prices itself (price/GetLatestPrice), keeps the grid current
// from "price" and "tradeprice" notices of the pairs it subscribed after its first good reply,
// shows a tick arrow for one second after a row's last price notice, opens the chart or the
// configured order screen from the grid, and keeps its display, font and panel pairs in its
// screen data.
//
// Products are the user's product list without "CNY/JPY", "KRW/JPY" and "INR/JPY" (never shown
// in any display). Replies and notices go to the display current at their arrival; every
// display change cancels the form's outstanding requests first.
//
// UI thread only.

#include <cstdint>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "KXCommonLib/forms/CKXFormView.h"
#include "RateBoardGrids.h"
#include "RateBoardPanels.h"
#include "platform/ui/DialogTemplate.h"
#include "platform/ui/Geometry.h"

class CKXButton;
class CKXGrid;
class BoardHostedPanel;
class ScreenLoader;
struct tagMASTER_INFO;

// The form holds the display choice, the screen data, the requests and their replies; its grids
// and its panel display are owned collaborators that reach back through their Host interfaces.
class Scr3001Form : public CKXFormView,
                    private RateBoardGrids::Host,
                    private RateBoardPanels::Host {
public:
    // Control ids of dialog template 3001.
    static constexpr int32_t kIdOneRowGrid = 8005;
    static constexpr int32_t kIdTwoRowGrid = 8006;
    static constexpr int32_t kIdOneRowButton = 8023;
    static constexpr int32_t kIdTwoRowButton = 8024;
    static constexpr int32_t kIdPanelButton = 8025;
    static constexpr int32_t kIdExcelButton = 12017;
    // Version of the saved panel pairs; older screen data loses them.
    static constexpr int32_t kCurrencyDataVersion = 4;
    // Width in design pixels of the form in display 2.
    static constexpr int32_t kTwoRowDesignWidth = 555;

    enum Display : int32_t {
        kDisplayNone = 0,
        kDisplayOneRow = 1,
        kDisplayTwoRow = 2,
        kDisplayPanels = 3
    };

    Scr3001Form();
    ~Scr3001Form() override;

    // The dialog template 3001 (959 x 590 dialog units, "MS UI Gothic" 6 pt).
    static platform::ui::DialogTemplate Template();
    // Creates the form with its controls as a visible child of parent.
    bool CreateForm(QWidget* parent);

    // Where the panel library is looked for; the process's screen loader by default.
    void SetPanelLoader(ScreenLoader* loader) { m_panels.SetLoader(loader); }

    // --- screen framework ---
    void OnInitialUpdate() override;
    void ChangeFont(int32_t entry, bool scale) override;
    void ChangeTheme(int32_t theme) override;
    void OnChangeCurrencyList() override;
    void onRealTimeServiceStarted() override;
    using CKXFormView::onRealTimeServiceStarted;
    void SaveScreenData(const std::string& iniPath, const std::string& section) override;
    bool LoadScreenData(const std::string& iniPath, const std::string& section) override;
    void OnGridClickedButtonRowCol(QWidget* grid, int32_t row, int32_t col) override;
    void OnGridClickedHeader(QWidget* grid, int32_t row, int32_t col) override;
    void OnGridClickedSelectRowCol(QWidget* grid, int32_t row, int32_t col) override;
    void OnGridDoubleClickedRowCol(QWidget* grid, int32_t row, int32_t col) override;
    void TradingSessionStatus(const std::string& status) override;
    // Ends the subscriptions and the tick timers, then the base teardown.
    void RemoveVodavoZeverInfo() override;
    platform::MessageResult WindowProc(platform::Message& message) override;

    // --- replies and notices ---
    void onReply(const kxl::RefCountedPtr<kxl::VodavoZeverMessage>& reply,
                 const kxl::RefCountedPtr<kxl::VodavoZeverMessage>& request, void* user) override;
    void onTimeout(const kxl::RefCountedPtr<kxl::VodavoZeverMessage>& request, void* user) override;
    void onError(const kxl::RefCountedPtr<kxl::VodavoZeverMessage>& request,
                 const kxl::ErrorInfo& error, void* user) override;
    using CVodavoZeverWnd::onError;

    // A click on the radio button of a display (1, 2 or 3); the current display's does nothing.
    void OnClickDisplay(int32_t display);
    void OnClickExcelLink();

    // --- state, for the program's tests ---
    int32_t GetDisplay() const { return m_nDisplay; }
    CKXGrid* OneRowGrid() const { return m_grids.OneRow(); }
    CKXGrid* TwoRowGrid() const { return m_grids.TwoRow(); }
    CKXButton* DisplayButton(int32_t display) const;
    const std::vector<std::string>& PairList() const { return m_grids.PairList(); }
    bool IsSubscribed() const { return m_grids.IsSubscribed(); }
    // The running tick-arrow timers as (display, first row of the product).
    std::set<std::pair<int32_t, int32_t>> TickTimers() const { return m_grids.TickTimers(); }
    double ScreenScale() const override;
    int32_t PanelCount() const { return m_panels.Count(); }
    const std::vector<BoardHostedPanel*>& Panels() const { return m_panels.Panels(); }
    bool PanelsLoaded() const { return m_panels.IsLoaded(); }
    int32_t PanelsPerRow() const { return m_panels.PerRow(); }
    const platform::ui::Rect& PanelArea() const { return m_panels.Area(); }

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void EnableDisplayButtons(bool enable, int32_t except = 0);
    void SetDisplayRadio(int32_t display);
    void ResizeFrame(int32_t width, int32_t height);
    void PlaceGrids();
    void SendLatestPriceRequest(const std::vector<std::string>& productIds);
    void RequestAllBoardPrices();
    void ShowReplyError(const std::string& errorCode, const std::string& message);

    // --- what the grids and the panel display use of the board ---
    int32_t Display() const override { return m_nDisplay; }
    std::vector<const tagMASTER_INFO*> BoardProducts() const override;
    std::vector<std::string> BoardPairs() const override;
    int32_t FontEntry() const override { return GetFontEntry(); }
    bool FontFollowsScale() const override { return m_bFontFollow; }
    void BeginWait() override { RaiseWaitState(false); }
    void EndWait() override { EndWaitState(); }
    void RequestLatestPrices(const std::vector<std::string>& productIds) override {
        SendLatestPriceRequest(productIds);
    }
    void SubscribePair(const std::string& pair) override;
    void UnsubscribePair(const std::string& pair) override;
    const CPriceInfo* LatestPrice(const std::string& pair) const override {
        return GetPriceInfo(pair);
    }
    void OpenChart(const std::string& pair) override;
    void OpenOrderScreen(int32_t screen, CLinkCurrencyInfo& info) override;
    int32_t PanelButtonTop() const override;
    void ShowMessage(const std::string& text) override;
    void ResizeForPanels(int32_t width, int32_t height, int32_t clientHeight) override;

    int32_t m_nDisplay = kDisplayNone;
    // The form's size in the one-row and two-row displays when the panel display took over
    // (empty until then): coming back from the panels restores it.
    platform::ui::Size m_rowFormSizes[2] = {};
    bool m_bFontFollow = false;
    std::string m_strScreenDataFile;
    std::string m_strScreenDataSection;
    // The panel pairs read from the screen data; written back unchanged while the panel display
    // has not been shown, so closing the board in a grid display keeps them.
    std::vector<std::string> m_arrSavedPairs;
    RateBoardPanels m_panels{*this, *this};
    // Last, so its price subscription ends first.
    RateBoardGrids m_grids{*this};
    // Whether the prices are current: the grids show it, and the board asks for every price
    // again when they are current once more.
    PriceSubscription m_pricesCurrent = PriceFeed().WatchCurrent([this](bool current) {
        m_grids.ShowPricesCurrent(current);
        if (current) {
            RequestAllBoardPrices();
        }
    });
};
