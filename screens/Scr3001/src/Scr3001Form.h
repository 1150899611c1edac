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

#include <QPointer>
#include <cstdint>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "KXBizManager/kit/PriceFeed.h"
#include "KXCommonLib/CKXFormView.h"
#include "KXCommonLib/ScreenLibrary.h"
#include "platform/ui/DialogTemplate.h"
#include "platform/ui/Geometry.h"

class CKXButton;
class CKXGrid;
class BoardHostedPanel;
class ScreenLibrary;
class ScreenLoader;
struct tagMASTER_INFO;

namespace kxl {
class RecordData;
}

class Scr3001Form : public CKXFormView {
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
    // How long a tick arrow stays after its row's last price notice.
    static constexpr int32_t kTickMilliseconds = 1000;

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
    void SetPanelLoader(ScreenLoader* loader) { m_pPanelLoader = loader; }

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
    void onNoticeMessage(const kxl::RefCountedPtr<kxl::VodavoZeverMessage>& notice) override;
    using CVodavoZeverWnd::onError;

    // A click on the radio button of a display (1, 2 or 3); the current display's does nothing.
    void OnClickDisplay(int32_t display);
    void OnClickExcelLink();

    // --- state, for the program's tests ---
    int32_t GetDisplay() const { return m_nDisplay; }
    CKXGrid* OneRowGrid() const { return m_pOneRowGrid; }
    CKXGrid* TwoRowGrid() const { return m_pTwoRowGrid; }
    CKXButton* DisplayButton(int32_t display) const;
    const std::vector<std::string>& PairList() const { return m_arrPairs; }
    bool IsSubscribed() const { return m_bSubscribed; }
    const std::set<uint32_t>& TickTimers() const { return m_setTickTimers; }
    double ScreenScale() const;
    int32_t PanelCount() const { return m_nPanelCount; }
    const std::vector<BoardHostedPanel*>& Panels() const { return m_arrPanels; }
    bool PanelsLoaded() const { return m_bPanelsLoaded; }
    int32_t PanelsPerRow() const { return m_nPanelsPerRow; }
    const platform::ui::Rect& PanelArea() const { return m_rcPanelArea; }

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    // --- form (Scr3001Form.cpp) ---
    void EnableDisplayButtons(bool enable, int32_t except = 0);
    void SetDisplayRadio(int32_t display);
    void ResizeFrame(int32_t width, int32_t height);
    void PlaceGrids();
    void Subscribe();
    void Unsubscribe();
    void SendLatestPriceRequest(const std::vector<std::string>& productIds);
    void RequestAllBoardPrices();
    void ShowReplyError(const std::string& errorCode, const std::string& message);
    void KillTickTimers();
    std::vector<const tagMASTER_INFO*> BoardProducts() const;

    // --- grids (Scr3001FormGrid.cpp) ---
    void SetUpOneRowGrid();
    void SetUpTwoRowGrid();
    CKXGrid* CurrentGrid() const;
    // Row fill and price request; mode 3 leaves the pair list alone.
    void FillRowsAndRequest(int32_t mode);
    void ApplyLatestPriceReply(const kxl::RefCountedPtr<kxl::VodavoZeverMessage>& reply);
    void ApplyPriceRecord(int32_t row, const CPriceInfo& price, const std::string& swapText);
    // Writes bid and ask of a reply (full highlight, no tick arrow) into the row.
    void WriteReplyPrices(int32_t row, const CPriceInfo& price);
    int32_t FindRow(const std::string& pair) const;
    void OnPriceTick(const PriceTick& tick);
    void OnQuoteTick(const PriceTick& tick);
    void OnTradeTick(const PriceTick& tick);
    void OnTickTimer(uint32_t id);
    void ClearAllArrows();
    void ResetGridForSession();
    void OpenOrderScreenFromGrid(int32_t row, int32_t col);

    // --- panels (Scr3001FormPanels.cpp) ---
    void ShowPanelDisplay();
    void OnPanelAreaResized(int32_t cx, int32_t cy);
    void DestroyPanels();
    void LoadPanels();
    BoardHostedPanel* CreatePanel();
    void LayoutPanels(bool reassign, bool keepFrame);
    void ResyncPanels();
    void AssignPanelPair(BoardHostedPanel* panel, const std::string& pair);
    static void RemoveExcludedPairs(BoardHostedPanel* panel);
    void PassPricesToPanels(const kxl::RefCountedPtr<kxl::VodavoZeverMessage>& reply);
    void ApplySavedPanelPairs();
    std::vector<std::string> BoardPairs() const;

    int32_t m_nDisplay = kDisplayNone;
    CKXGrid* m_pOneRowGrid = nullptr;
    CKXGrid* m_pTwoRowGrid = nullptr;
    std::vector<std::string> m_arrPairs;
    bool m_bSubscribed = false;
    std::set<uint32_t> m_setTickTimers;
    bool m_bFontFollow = false;
    std::string m_strScreenDataFile;
    std::string m_strScreenDataSection;
    platform::ui::Rect m_rcPanelArea;

    // Panel display.
    ScreenLoader* m_pPanelLoader = nullptr;
    ScreenLibrary* m_pPanelLibrary = nullptr;
    std::vector<BoardHostedPanel*> m_arrPanels;
    std::vector<LoadedScreen> m_arrPanelScreens;  // the panels' forms, in the same order
    int32_t m_nPanelCount = 0;
    bool m_bPanelsLoaded = false;
    bool m_bResync = false;
    int32_t m_nPanelsPerRow = 0;
    platform::ui::Point m_ptLayoutOrigin;
    platform::ui::Point m_ptContentExtent;
    bool m_bInLayout = false;
    // The panel pairs read from the screen data; written back unchanged while the panel display
    // has not been shown, so closing the board in a grid display keeps them.
    std::vector<std::string> m_arrSavedPairs;
    // Every pair's ticks from the price feed; the grids show those of their rows. Last, so it
    // ends first.
    PriceSubscription m_priceTicks =
        PriceFeed().Subscribe(std::string(CPriceFeed::kAllPairs), PriceTopics::Both,
                              [this](const PriceTick& tick) { OnPriceTick(tick); });
};
