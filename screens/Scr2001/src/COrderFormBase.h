#pragma once
// The base of the five order forms of the order entry screen, with the mechanics they share:
// - control making (themed radio and check boxes, buttons, price, quantity and time edits with
//   their input limits, spin buttons, date pickers) with the control id as object name;
// - the label grid with its error marks (OrderLabelGrid.h);
// - the quantity buttons and spins, the price spins and the 最新レート buttons (ask for a buy,
//   bid for a sell, mid without a side);
// - the presets (quantity, and the expiry by the "有効期限" code group, OrderPresets.h);
// - the skip-confirmation and keep-screen check boxes and the confirm button's caption, kept in
//   step with the host's shared states;
// - the hand-over of the order record: straight to the host's SubmitOrder when confirmation is
//   skipped, else to the confirmation dialog screen, whose result 1 submits;
// - Tab-key focus groups: Tab and Shift+Tab move between groups (a radio group is one stop, its
//   selected button), disabled groups are skipped, and past the form's last group the focus goes
//   to the host's own controls.
//
// The host calls the virtual hooks below; each form overrides what concerns it. UI thread only.

#include <QDateTimeEdit>
#include <array>
#include <cstdint>
#include <functional>
#include <initializer_list>
#include <memory>
#include <string>
#include <vector>

#include "KXBizManager/forms/ExpiryRadioGroup.h"
#include "KXBizManager/forms/OrderLabelGrid.h"
#include "KXBizManager/forms/OrderQtyButtonGroup.h"
#include "KXBizManager/forms/OrderSpinButton.h"
#include "KXCommonLib/controls/CKXButton.h"
#include "KXCommonLib/controls/CKXMaskedEdit.h"
#include "KXCommonLib/controls/CKXStatic.h"
#include "KXCommonLib/forms/CKXFormView.h"

class Scr2001Form;
class SettlementPanel;
class CLinkCurrencyInfo;
class CLinkPositionInfo;

// Theme colour indexes of the order forms.
inline constexpr int16_t kColorLabelText = 141;
inline constexpr int16_t kColorLabelError = 186;
inline constexpr int16_t kColorBuyBack = 191;
inline constexpr int16_t kColorSellBack = 192;
inline constexpr int16_t kColorSideText = 93;
inline constexpr int16_t kColorNeutralText = 16;
inline constexpr int16_t kColorNeutralBack = 148;
inline constexpr int16_t kColorRowText = 147;
inline constexpr int16_t kColorButtonText = 23;
// The price, quantity and time edits and the date pickers: text and background while enabled;
// while disabled they take the disabled text colour on the form's background.
inline constexpr int16_t kColorEditText = 14;
inline constexpr int16_t kColorEditBack = 15;
inline constexpr int16_t kColorEditDisabledText = 88;

// Side codes of the order record.
inline constexpr const char* kSideBuy = "3";
inline constexpr const char* kSideSell = "1";

class COrderFormBase : public CKXFormView {
public:
    // design: the form's template size in pixels at the design font.
    COrderFormBase(Scr2001Form* host, int32_t tab, platform::ui::Size design);
    ~COrderFormBase() override;

    Scr2001Form* Host() const { return m_pHost; }
    int32_t TabIndex() const { return m_nTab; }
    const platform::ui::Size& DesignSize() const { return m_design; }
    // The form's height changed (a settlement list shown or hidden): the form and, once shown,
    // the screen's frame follow.
    void SetDesignHeight(int32_t height);
    // Sizes the form to its design width and height at the font's size ratio.
    void FitToDesign();
    // Creates the window (hidden) and its controls (BuildControls).
    bool CreateForm(QWidget* parent);

    // --- what the host calls ---

    // Every time the tab is chosen, before the form is shown (mode texts, headings).
    virtual void OnEveryActivation() {}
    // A later activation: handed-over positions are filled into the settlement list, else the
    // form is reset. Then the check boxes follow the host's states.
    virtual void OnLaterActivation();
    // The クリア button: ResetForm, then tabs 1, 3 and 4 enabled again.
    virtual void OnClearClicked();
    virtual void ResetForm() {}
    // Empties the price inputs (the product changed).
    virtual void ClearPriceInputs() {}
    virtual void FillSettlementList() {}
    virtual void ApplySideColour() {}
    // True when this form takes handed-over positions into a settlement list.
    virtual bool TakesHandedOverPositions() const { return false; }
    // The confirm button, enabled while no order is under way.
    virtual void EnableConfirmButton(bool enable);
    // The skip-confirmation and keep-screen boxes and the confirm caption follow the host's
    // states (the user settings while they are -1); the keep-screen state is stored back.
    void SyncConfirmChecks();
    // Hooks of the streaming form: prices changed, an order's outcome arrived (success or not),
    // the product changed, the real-time service restarted, a latest-price request left.
    virtual void OnHostPricesChanged() {}
    virtual void OnOrderOutcome(bool /*success*/) {}
    virtual void OnProductChanged() {}
    virtual void OnRealTimeServiceRestarted() {}
    virtual void OnLatestPriceRequested() {}

    // --- CKXFormView ---
    void OnInitialUpdate() override;
    // The base change (controls scaled), then the label grid built again at the new size.
    void ChangeFont(int32_t entry = -1, bool scale = false) override;
    // The base change, then the edits in the theme's colours (see ApplyEditColours), and the
    // buttons and choice boxes in theirs (SetBoxColours, ApplyButtonLook).
    void ChangeTheme(int32_t theme = -1) override;
    void OnChangeOrderConfirmNotUse() override;
    void OnChangeOrderLeaveNotUse() override;
    void OnOrderQtyButtonChange() override;
    void OnCloseDialog(const std::string& screenNo, int32_t result) override;

    // --- keyboard ---
    bool TabInProgress() const { return m_bTabInProgress; }
    void SetTabInProgress(bool on) { m_bTabInProgress = on; }
    // Focus into the first (backward: last) enabled group of the form.
    void FocusFirstGroup(bool backward = false);

    // --- for tests ---
    OrderLabelGrid* LabelGrid() const { return m_pLabels.get(); }
    CKXButton* ConfirmButton() const { return m_pConfirm; }
    CKXCheckButton* SkipConfirmCheck() const { return m_pSkipConfirm; }
    CKXCheckButton* KeepScreenCheck() const { return m_pKeepScreen; }
    // The control made with that id, or null.
    QWidget* Control(int32_t id) const;
    // The text the last input check showed (empty when none failed).
    const std::string& LastCheckText() const { return m_strLastCheck; }
    // Clicks a radio button as the user would (nothing when it is disabled).
    static void Click(CKXRadioButton* button) {
        if (button && button->isEnabled())
            button->click();
    }
    // Presses the confirm button as the user would (click handler).
    virtual void OnConfirmClicked() = 0;

protected:
    virtual void BuildControls() = 0;
    // The colour entries of controls that colour themselves, registered with the form's
    // controls when it is made: registered later, at the form's first activation, the controls'
    // places at that moment's font would count as their design places and be scaled again.
    virtual std::vector<CColorInfo> ControlColours() const { return {}; }
    // The form's focus groups, registered with the host as list 1 + tab.
    void RegisterFocusGroups(std::vector<std::vector<QWidget*>> groups);
    bool focusNextPrevChild(bool next) override;

    // Control making: placed at the pixel rectangle (design font), id as object name.
    CKXRadioButton* MakeRadio(int32_t id, const char* text, platform::ui::Rect rect,
                              bool groupStart, std::function<void()> onClick);
    CKXCheckButton* MakeCheck(int32_t id, const char* text, platform::ui::Rect rect,
                              std::function<void()> onClick);
    CKXButton* MakeButton(int32_t id, const char* text, platform::ui::Rect rect,
                          std::function<void()> onClick);
    CKXStatic* MakeStatic(int32_t id, const char* text, platform::ui::Rect rect);
    // Price and trail edits: "1234567890." up to 8; quantity "1234567890" up to 5; time up to 4.
    CKXMaskedEdit* MakePriceEdit(int32_t id, platform::ui::Rect rect);
    CKXMaskedEdit* MakeQtyEdit(int32_t id, platform::ui::Rect rect);
    CKXMaskedEdit* MakeTimeEdit(int32_t id, platform::ui::Rect rect);
    QDateTimeEdit* MakeDatePicker(int32_t id, platform::ui::Rect rect);
    OrderSpinButton* MakeSpin(int32_t id, platform::ui::Rect rect,
                              std::function<void(int32_t delta)> onStep);
    // A lose-focus handler of an edit.
    void OnEditLosesFocus(QWidget* edit, std::function<void()> handler);
    void MakeLabelGrid(int32_t id, platform::ui::Rect rect);
    // The settlement panel (SettlementPanel.h): caption "■決済相手情報" with id captionId at
    // caption, in the neutral text colour on captionBack; the list with id gridId at grid.
    // share: the part of the form's design height the panel takes while shown. The form owns
    // the result.
    std::unique_ptr<SettlementPanel> MakeSettlementPanel(int32_t captionId,
                                                         platform::ui::Rect caption,
                                                         int16_t captionBack, int32_t gridId,
                                                         platform::ui::Rect grid, int32_t share);
    OrderLabelGrid& Labels() { return *m_pLabels; }

    // Shared bottom controls: skip-confirmation and keep-screen boxes, confirm and clear.
    void MakeConfirmControls(int32_t skipId, int32_t keepId, int32_t confirmId, int32_t clearId,
                             platform::ui::Point skipAt, platform::ui::Point confirmAt);
    // Moves the four bottom controls (same arrangement as MakeConfirmControls).
    void MoveConfirmControls(platform::ui::Point skipAt, platform::ui::Point confirmAt);
    void OnSkipConfirmClicked();
    void OnKeepScreenClicked();
    void SetConfirmCaption(bool skip);

    // The four expiry radios of a group (ExpiryRadioGroup.h), made like the form's other radios.
    void MakeExpiryRadios(ExpiryRadioGroup& group, const std::array<int32_t, 4>& ids,
                          const std::array<platform::ui::Rect, 4>& rects,
                          std::function<void(int32_t choice)> onChoice);
    // Quantity buttons: "+" (or "X") and four value buttons.
    void MakeQtyButtons(int32_t modeId, const std::array<int32_t, 4>& valueIds,
                        platform::ui::Rect first, CKXMaskedEdit* quantity);
    // The host's quantity-button mode from the user settings when it is still -1.
    void InitQtyButtonMode();
    void StepQuantity(CKXMaskedEdit& quantity, int32_t delta);
    // One tick of the host's product up or down.
    void StepPrice(CKXMaskedEdit& edit, int32_t delta);
    // The host's ask (side "3"), bid (side "1") or mid (no side).
    std::string LatestRateFor(const std::string& sideCode) const;

    // Presets: the quantity text, and the expiry button index (0 当日 .. 3 日時指定, -1 none).
    std::string PresetQuantity() const;
    int32_t PresetExpiryIndex() const;
    // The preset quantity into the edit (when there is one), and the preset expiry checked in each
    // of the expiry groups (when there is one; not looked up without groups).
    void ApplyPresets(CKXMaskedEdit& quantity,
                      std::initializer_list<const std::vector<CKXRadioButton*>*> expiryGroups);
    // The limit price of a handed-over rate moved by the preset distance in ticks (up for a
    // buy, down otherwise); the rate unchanged without a distance.
    std::string PresetShiftedPrice(const std::string& rate, const std::string& sideCode) const;

    // With a product: its latest price asked for and, while the screen has not opened yet, its
    // price notices subscribed.
    void StartProductPrices();

    // --- link data handed to the screen ---

    // Copies the positions handed over (LINK_POSITION_INFO; null entries skipped) into the host's
    // list and disables the If-Done tabs, which do not settle. Nothing without a list.
    void TakeHandedOverPositions(const CLinkPositionInfo* positions);
    // Keeps the side and rate of a handed-over product (LINK_CURRENCY_INFO) in m_strLinkSide and
    // m_strLinkPrice; a named product the combo box has is chosen and the combo box locked, one it
    // lacks leaves the combo box open without a product.
    void TakeHandedOverCurrency(const CLinkCurrencyInfo& currency);
    // The product of the positions to settle chosen (added to the combo box when it lacks it) and
    // the combo box locked.
    void ShowSettledProduct(const std::string& product);

    // Shows the joined check texts in one box (owner the frame window); false when there were
    // none.
    bool ShowErrors(const std::string& text);
    // After the checks passed: submits at once (skip confirmation) or opens the confirmation
    // screen with ORDER_REGISTER_MODIFY "1", the kind text under ORDER_IFDONE_OCO when one is
    // given, the order record, the positions it settles (may be null) and ORDER_CONFIRM_ACCEPT
    // "1", all withdrawn when the screen has ended.
    void HandOverRecord(const std::string& confirmScreen, const std::string& kind,
                        CLinkPositionInfo* positions);
    // Confirmation screens whose result 1 submits the order.
    virtual bool IsConfirmScreen(const std::string& screenNo) const = 0;

    // The side colours of a form's choices: the background for a buy (side 0), a sell (1) or no
    // side yet (-1), and the text colour.
    static int16_t SideBackColour(int32_t side);
    static int16_t SideTextColour(int32_t side);
    // Gives the choice boxes and then the labels those colours and redraws them.
    static void PaintSideControls(const std::vector<CKXCheckBoxBase*>& boxes,
                                  const std::vector<CKXStatic*>& labels, int16_t text,
                                  int16_t back);

    // Button looks: normal (image state 3) and focused (2).
    static void ApplyButtonLook(CKXButton* button);
    // Gives the box the colour indexes and keeps them with it, so a theme change colours it
    // again from the same indexes (the box itself keeps only the colours).
    static void SetBoxColours(CKXCheckBoxBase* box, int16_t text, int16_t back, int32_t theme = -1);
    static bool IsChecked(const CKXCheckBoxBase* box) { return box && box->GetCheck() == 1; }
    // The index of the checked button of a group, or -1.
    static int32_t CheckedIndex(const std::vector<CKXRadioButton*>& group);
    static void CheckOnly(const std::vector<CKXRadioButton*>& group, int32_t index);
    static std::string Trimmed(const std::string& text);

    std::string m_strLastCheck;
    bool m_bShown = false;
    // Set by TakeHandedOverCurrency.
    bool m_bCurrencyInfoGiven = false;
    std::string m_strLinkSide;
    std::string m_strLinkPrice;

private:
    // The price, quantity and time edits and the date pickers in the theme (-1 current): the
    // input colours while enabled, the disabled text on the form's background while disabled.
    // Both looks are set at once, so an edit enabled or disabled later shows the right one
    // without another call.
    void ApplyEditColours(int32_t theme);

    Scr2001Form* m_pHost;
    int32_t m_nTab;
    platform::ui::Size m_design;
    bool m_bTabInProgress = false;
    std::unique_ptr<OrderLabelGrid> m_pLabels;
    CKXCheckButton* m_pSkipConfirm = nullptr;
    CKXCheckButton* m_pKeepScreen = nullptr;
    CKXButton* m_pConfirm = nullptr;
    CKXButton* m_pClear = nullptr;
    OrderQtyButtonGroup m_qtyButtons;
    std::vector<std::pair<int32_t, QWidget*>> m_controls;
    std::vector<std::unique_ptr<QObject>> m_filters;
};
