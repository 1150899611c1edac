#pragma once
// The toolbar form at the top of the main window, hosted by the main frame's dialog bar.
//
// Three things live here:
// - the screen-layout button (10002) with its menu of system and user layouts, and the layout
//   dialog's messages (save, remove and rename a user layout);
// - the menu-bar button (10007) with its menu of system and user menu bars, the row of buttons of
//   the current bar (ids 34000 + position) that open screens, and the "▼" button (10008) that
//   lists the buttons a narrow window hides;
// - the account summary (effective ratio, loss-cut base, margin amounts, total P/L, withdrawable
//   amount), kept current from margin replies, the position manager's link events and the live
//   prices of the pairs the account holds (CAccountSummary does the arithmetic).
// At its bottom edge it owns the tab control of the open screens.
//
// Live prices: the form subscribes "price" for every pair that moves a position summary (its own
// pairs and the yen pairs of their quote currencies) at the agent, and takes those pairs' quotes
// from the price feed (KXBizManager/kit/PriceFeed.h), which the process's one price-notice
// handler feeds. OnPriceTick is cheap: one pass over the
// summaries comparing pair texts, the valuation of the summaries the pair moves, and a redisplay
// only when the margin figures changed.
//
// UI thread only.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "KXBizManager/kit/PriceFeed.h"
#include "KXCommonLib/forms/CKXFormView.h"
#include "menubar/MenuBarFile.h"
#include "toolbar/AccountSummary.h"
#include "toolbar/LayoutLists.h"

class CKXButton;
class CKXStatic;
class CKXTabCtrl;

class CMainDlg : public CKXFormView {
public:
    static constexpr int32_t kTemplateId = 311;
    // Controls.
    static constexpr int32_t kIdLayoutButton = 10002;
    static constexpr int32_t kIdMenuBarButton = 10007;
    static constexpr int32_t kIdOverflowButton = 10008;
    static constexpr int32_t kIdRefreshButton = 1013;
    static constexpr int32_t kIdLogoButton = 1014;
    static constexpr int32_t kIdScreenTabs = 1059;
    static constexpr int32_t kIdEffectiveRatio = 1005;
    static constexpr int32_t kIdLossCutRate = 1006;
    static constexpr int32_t kIdReceivedMargin = 1011;
    static constexpr int32_t kIdLossCutAmount = 1012;
    static constexpr int32_t kIdEffectiveMargin = 1019;
    static constexpr int32_t kIdBuyingPower = 1020;
    static constexpr int32_t kIdTotalPL = 1023;
    static constexpr int32_t kIdWithdrawable = 1025;
    // Commands.
    static constexpr int32_t kCmdLayoutSetup = 32000;
    static constexpr int32_t kCmdFirstLayout = 32001;
    static constexpr int32_t kCmdLastLayout = 32999;
    static constexpr int32_t kCmdMenuBarSetup = 33000;
    static constexpr int32_t kCmdFirstMenuBar = 33001;
    static constexpr int32_t kCmdLastMenuBar = 33999;
    static constexpr int32_t kFirstBarButtonId = 34000;
    static constexpr int32_t kLastBarButtonId = 34999;
    // The request of the loss-cut rates.
    static constexpr const char* kPathLosscutBaseList = "account/GetLosscutAlertBaseList";
    // Height of the screen tab strip along the bottom.
    static constexpr int32_t kTabHeight = 22;

    CMainDlg();
    ~CMainDlg() override;

    // Creates the form (template 311) as a child of parent.
    bool Create(QWidget* parent);

    // --- what the frame calls ---
    // A quote of a subscribed pair: values the summaries the pair moves (see above).
    void OnPriceTick(const PriceTick& tick);
    // A command of the form's range (32000-34999); the frame sends 32000 and 33000 for its
    // menu's layout and menu-bar items.
    void OnCommand(int32_t id);
    CKXTabCtrl* GetTabCtrl() const { return m_pTabCtrl; }

    // --- CKXFormView ---
    void OnInitialUpdate() override;
    void ChangeTheme(int32_t theme = -1) override;
    void OnChangeUserInfo(int32_t kind) override;
    void OnLinkDataEvent(const std::string& key) override;
    void OnLinkDataEvent(const std::string& key, void* data) override;
    void RemoveVodavoZeverInfo() override;
    platform::MessageResult WindowProc(platform::Message& message) override;
    void onError(kxl::VodavoZever* agent, const kxl::ErrorInfo& error) override;

    // --- menu bars ---
    const MenuBarList& SystemMenuBars() const { return m_systemBars; }
    const MenuBarList& UserMenuBars() const { return m_userBars; }
    // Index over both lists, system bars first; -1 none.
    int32_t CurrentMenuBar() const { return m_nMenuBarIdx; }
    // Reads both files again (the user file of the login manager's login id).
    void LoadMenuBars();
    // Makes the index current and builds its buttons.
    void BuildMenuBarButtons(int32_t index);
    const std::vector<CKXButton*>& BarButtons() const { return m_barButtons; }
    CKXButton* OverflowButton() const;
    // Hides the bar buttons past the form's right edge and puts "▼" in the first one's place.
    void LayoutOverflow();
    // The menu-bar editor with copies of the user bars; afterwards the form takes the editor's
    // bars and selection.
    void OnMenuBarSetup();

    // --- layouts ---
    const std::vector<SystemLayout>& SystemLayouts() const { return m_systemLayouts; }
    const std::vector<std::string>& UserLayouts() const { return m_userLayouts; }
    int32_t CurrentLayout() const { return m_nLayoutIdx; }
    void SetCurrentLayout(int32_t index) { m_nLayoutIdx = index; }
    void SetUserLayouts(std::vector<std::string> names) { m_userLayouts = std::move(names); }
    void LoadLayouts();

    // --- account summary ---
    CAccountSummary& Account() { return m_account; }
    bool IsPriceSubscribed() const { return m_bPriceSubscribed; }
    const std::vector<std::string>& SubscribedPairs() const { return m_subscribedPairs; }
    // Whether the latest prices valued the positions held (live prices move nothing before).
    bool IsFirstValuationDone() const { return m_account.Valued(); }
    // Shows the summary texts (only once the position manager loaded the margin status).
    void ShowSummary();
    // The latest prices of every product arrived (the reply's records).
    void OnLatestPrices(const std::vector<CPriceInfo>& prices);
    // The loss-cut base list reply.
    void OnLossCutReply(const kxl::RefCountedPtr<kxl::VodavoZeverMessage>& reply);
    // The margin reply of a refresh.
    void OnMarginReply(const kxl::RefCountedPtr<kxl::VodavoZeverMessage>& reply);
    // Subscribes (or unsubscribes) "price" for the summaries' pairs.
    void SubscribePrices(bool subscribe);
    // The form's requests, each with its continuation: the loss-cut base list, every product's
    // latest price and the margin status (through the position manager).
    void RequestLossCutList();
    void RequestLatestPrices();
    void RequestMargin();

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void CreateTabCtrl();
    void SetUpControls();
    void OnLayoutMenu();
    void OnLayoutChosen(int32_t id);
    void OnLayoutSetup();
    void OnMenuBarMenu();
    void OnOverflowMenu();
    void OnBarButton(int32_t id);
    void OnRefresh();
    void OnPositionsChanged();
    void CopyMarginFromManager();
    void CopyPositionsFromManager();
    void RemoveBarButtons();
    // Widens the summary's columns to the texts in the form's font and moves "更新" and the logo
    // after them; run after every ChangeFontForCtrl, which puts the controls back on the template.
    void LayoutSummary();
    void PlaceLogo();
    void SetValue(int32_t id, const std::string& text);
    void SetAmountColor(int32_t id, bool negative);
    void EnableRefresh(bool enable);
    // True for a good reply. A failure shows what the kind of failure shows (the error text of
    // a refusal, the time-out text) and gives the refresh button back.
    bool TakeOutcome(const ReplyOutcome& outcome);
    std::string LoginId() const;
    platform::MessageResult OnSaveLayout(platform::WParam index, const char* name);
    platform::MessageResult OnRenameLayout(platform::WParam index, const char* name);
    platform::MessageResult OnRemoveLayout(const char* name);

    CKXTabCtrl* m_pTabCtrl = nullptr;
    MenuBarList m_systemBars;
    MenuBarList m_userBars;
    int32_t m_nMenuBarIdx = -1;
    std::vector<CKXButton*> m_barButtons;
    std::vector<SystemLayout> m_systemLayouts;
    std::vector<std::string> m_userLayouts;
    int32_t m_nLayoutIdx = -1;
    CAccountSummary m_account;
    std::vector<std::string> m_subscribedPairs;
    std::vector<PriceSubscription> m_priceTicks;  // one per subscribed pair
    bool m_bPriceSubscribed = false;
    bool m_bInitialized = false;
    bool m_bLinkSubscribed = false;
};

// How the main frame's dialog bar gets the toolbar form (CMainFrame::makeToolbarForm): a new form
// created as a child of parent and initialised; null when it could not be created.
QWidget* MakeToolbarForm(QWidget* parent);
// The tab control of open screens of a form MakeToolbarForm made (CMainFrame::toolbarTabs); null
// for any other widget.
CKXTabCtrl* ToolbarTabs(QWidget* form);
