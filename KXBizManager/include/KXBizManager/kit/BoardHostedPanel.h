#pragma once
// What a hosting screen (the rate board) uses of a quick-order rate panel it shows inside its own
// window.
//
// The host loads Screen/Scr2006.so, makes each panel with the library's "CreateScreen" (the
// screen pointer is the panel's CKXFormView) and asks the library's "BoardHostedPanel" export for
// the panel's board interface:
//
//   auto* panelOf = library.function<BoardHostedPanelFunction>(kBoardHostedPanelExport);
//   BoardHostedPanel* panel = panelOf ? panelOf(screen) : nullptr;   // null: not a rate panel
//
// The export does the cast inside the library, so the host needs neither the panel's class nor
// its type information. The interface lives as long as the panel's form.
//
// A host then, in this order: hides the form, calls SetBoardHosted(1), calls the form's
// OnInitialUpdate and its ChangeFont (entry, flag). A hosted panel shows only its rate area (chart
// button, pair combo, high and low, the four rate buttons and the spread), takes its pair, prices,
// font, theme and trading-session status from the host, and a click on a rate opens the order
// screen chosen in the user's settings with the pair, the side and the price instead of ordering.
// To show a pair the host selects it in GetCodeCombo() (CurrencyPairUtil::SelCodeCombo), calls
// SetSkipPriceRequest(1) and the form's virtual OnSelchangeCodeCombo (pair); the host requests the
// latest prices itself and passes them to the form's UpdatePriceInfo. The panel subscribes its own
// real-time notices. ChangeTheme, OnChangeCurrencyList and TradingSessionStatus are the form's
// virtual operations as for any screen.
//
// UI thread only.
//
// Layer: Qt. Built into KXBizManager over Qt Widgets; model code never includes it.

#include <cstdint>
#include <string>

#include "platform/ui/Geometry.h"

class CKXFormView;
class QComboBox;

class BoardHostedPanel {
public:
    // The panel's form (the screen pointer CreateScreen gave).
    virtual CKXFormView* Form() = 0;

    // 1 marks the panel as hosted; set before the form's OnInitialUpdate. 0 after construction.
    virtual void SetBoardHosted(int32_t hosted) = 0;
    virtual int32_t IsBoardHosted() const = 0;

    // When set, the panel's next own latest-price request only clears the flag (the host prices
    // the panel).
    virtual void SetSkipPriceRequest(int32_t skip) = 0;

    // The pair shown; empty when none.
    virtual const std::string& GetCurrencyPair() const = 0;
    // Forgets the pair (ending its subscription), so that the next OnSelchangeCodeCombo with any
    // pair (also the same one) takes it afresh.
    virtual void ClearCurrencyPair() = 0;

    // The panel's pair combo box (items carry the pair as Qt::UserRole data).
    virtual QComboBox* GetCodeCombo() const = 0;

    // Makes the next ChangeFont apply the panel's font-dependent images and sizes even for the
    // font entry the panel already has.
    virtual void ResetFontEntry() = 0;

    // The panel's design rectangle in pixels at the design font. The hosted initial update makes
    // it 4 pixels wider than the full panel and 114 pixels high.
    virtual platform::ui::Rect GetPanelDesignRect() const = 0;

protected:
    ~BoardHostedPanel() = default;
};

// The library export that gives a panel's board interface; screen is the pointer CreateScreen
// stored. Null for a null screen.
using BoardHostedPanelFunction = BoardHostedPanel*(void* screen);
inline constexpr const char* kBoardHostedPanelExport = "BoardHostedPanel";
