#pragma once
// The base of every screen form.
//
// A screen library derives its form from CKXFormView, builds it from a dialog template (or a
// design size) and gets:
// - membership in the client agent's listeners with default reply handling (CVodavoZeverWnd);
//   a request time-out tells the user "最新の情報を取得できませんでした。";
// - theme colours and font scaling of its controls through its control manager (CCtrlManager):
//   ChangeFont scales the form, its controls and its frame from the design rectangle by the font
//   entry's ratio; ChangeTheme recolours the background and the controls;
// - link-data publish and subscribe (the link-data manager) with this form as sender;
// - the numbered messages of its host turned into virtual calls: link data, dialog closed, grid
//   events, context-menu commands (KXScreenMessages.h);
// - dialog screens: OpenDialog asks the outermost hosting frame for one; OnOK, OnCancel and
//   OnApply report to the dialog window that hosts this form.
// Most virtual operations do nothing in the base; screens override what they need. The screen
// manager and the frames broadcast setting changes through them.
//
// The form has a handle on the process-wide message queue (GetSafeHwnd) for as long as it lives.
// UI thread only.
//
// Layer: Qt. Built into KXCommonLib over Qt Widgets; model code never includes it.

#include <QPointer>
#include <QWidget>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "KXCommonLib/bridge/CVodavoZeverWnd.h"
#include "KXCommonLib/controls/CCtrlManager.h"
#include "KXCommonLib/prices/CPriceInfo.h"
#include "platform/core/MessageQueue.h"
#include "platform/ui/Color.h"
#include "platform/ui/Geometry.h"

class QComboBox;
namespace platform::ui {
class ControlFactory;
class MessageWindowBinding;
struct DialogTemplate;
}  // namespace platform::ui

#pragma GCC visibility push(default)

class CKXFormView : public QWidget, public CVodavoZeverWnd {
public:
    // The theme colour index of a form's background unless the screen picks another.
    static constexpr int32_t kDefaultBackgroundColorIndex = 11;
    // The font entry a form is designed for.
    static constexpr int32_t kDesignFontEntry = 2;

    CKXFormView();
    ~CKXFormView() override;
    CKXFormView(const CKXFormView&) = delete;
    CKXFormView& operator=(const CKXFormView&) = delete;

    // Creates the form as a visible child of parent with the template's controls, each at its
    // pixel rectangle with its id (a creator of factory for an id or kind wins over the plain
    // control). The design rectangle is the template's client size. Then OnCreate.
    bool Create(QWidget* parent, const platform::ui::DialogTemplate& dialogTemplate,
                const platform::ui::ControlFactory& factory);
    // The same for a form whose controls the screen makes itself.
    bool Create(QWidget* parent, const platform::ui::Rect& designRect);
    // Makes the template's labels and push buttons the program's own captioned controls
    // (CKXStatic, CKXButton) carrying the template text.
    static void AddCaptionedControls(platform::ui::ControlFactory& factory);

    platform::WindowHandle GetSafeHwnd() const;
    platform::WindowHandle GetOwnWindowHandle() const override { return GetSafeHwnd(); }

    // The window that contains the form (its child frame or dialog), taken at creation.
    QWidget* GetParentWnd() const { return m_pParentWnd; }
    bool IsInDialog() const { return m_nInDialog != 0; }
    // For a form in a dialog: the dialog's parent window.
    QWidget* GetOpenerFrame() const { return m_pOpenerFrame; }
    // Set by the dialog window that hosts the form, before its first update.
    void SetDialogHost(QWidget* openerFrame) {
        m_nInDialog = 1;
        m_pOpenerFrame = openerFrame;
    }
    bool IsOpened() const { return m_nOpened != 0; }
    const std::string& GetScreenParameter() const { return m_strScreenParameter; }
    void SetScreenParameter(std::string parameter) { m_strScreenParameter = std::move(parameter); }
    int32_t GetFontEntry() const { return m_nFontEntry; }
    const platform::ui::Rect& GetDesignRect() const { return m_rcDesign; }
    // Makes the form's design rectangle that many pixels shorter (a confirmation that took out
    // the band of rows it hides; negative: taller) and the form with it, at the form's size
    // ratio; the hosting frame fits itself to the design size after OnInitialUpdate.
    void ShrinkDesignHeight(int32_t pixels);
    // The same for the width (a dialog that leaves columns out of its list).
    void ShrinkDesignWidth(int32_t pixels);
    double GetSizeRatio() const { return m_dSizeRatio; }
    CCtrlManager& GetCtrlManager() { return m_ctrlManager; }
    int32_t GetBackgroundColorIndex() const { return m_nBkColorIndex; }
    void SetBackgroundColorIndex(int32_t index);
    platform::ui::ColorRef GetBackgroundColor() const { return m_crBackground; }
    // The screen's currency-pair combo box, or null. A selection change then calls
    // OnSelchangeCodeCombo with the pair of the chosen item: its data (Qt::UserRole) is the
    // product's currency pair text; an item without data gives an empty pair.
    void SetCurrencyCombo(QComboBox* combo);
    QComboBox* GetCurrencyCombo() const;
    // 0 (default): the form scales to fit its frame; non-zero: the form keeps its size and the
    // frame shows part of it.
    void SetScrollUse(int32_t use) { m_nScrollUse = use; }
    int32_t GetScrollUse() const { return m_nScrollUse; }
    // The control that takes the focus when the form is activated.
    void SetFocusControlInit(QWidget* control);

    // Runs the screen's teardown (the virtual RemoveVodavoZeverInfo) once. The hosting frame or
    // dialog calls it before the form is destroyed; the destructor runs the base teardown when
    // nobody did.
    void OnDestroy();

    // --- first update, sent by the hosting frame or dialog (kInitialUpdateMessage) ---

    // Joins the agent's listeners, sizes the form to its design size and fits the parent frame
    // to it. Screens override it and call the base first.
    virtual void OnInitialUpdate();

    // --- virtual operations: the screen manager's and the frames' broadcasts ---

    // Lays the form out for the font entry (-1: the font manager's current one); scale: scale by
    // the entry's height ratio, else by the manager's stored current ratio. Nothing when the
    // entry is the form's entry already.
    virtual void ChangeFont(int32_t entry = -1, bool scale = false);
    virtual void OnSelchangeCodeCombo(const std::string& currencyPair);
    // Recolours for the theme (-1: current).
    virtual void ChangeTheme(int32_t theme = -1);
    virtual void OnChangeCurrencyList() {}
    virtual void OnChangeAutoNetting() {}
    virtual void OnChangeOrderConfirmNotUse() {}
    virtual void OnChangeOrderLeaveNotUse() {}
    virtual void OnOrderQtyButtonChange() {}
    virtual void OnChangeSlipPage() {}
    virtual void OnChangeUserInfo(int32_t /*kind*/) {}
    virtual void onRealTimeServiceStarted() {}
    using CVodavoZeverWnd::onRealTimeServiceStarted;
    virtual void SaveScreenData(const std::string& /*iniPath*/, const std::string& /*section*/) {}
    virtual bool LoadScreenData(const std::string& /*iniPath*/, const std::string& /*section*/) {
        return true;
    }
    virtual bool LoadScreenActiveData(int32_t /*active*/) { return true; }
    virtual void OnScreenTabChange(int32_t /*tab*/) {}
    // Link data with a data pointer, and without (also the parameter of a single-instance screen
    // opened again).
    virtual void OnLinkDataEvent(const std::string& /*key*/, void* /*data*/) {}
    virtual void OnLinkDataEvent(const std::string& /*key*/) {}
    // After the frame has shown the screen.
    virtual void OnOpenScreenAfter() { m_nOpened = 1; }
    virtual void OnRClickMenuEvent(const std::string& /*text*/) {}
    // A dialog screen this form opened ended or applied a value.
    virtual void OnCloseDialog(const std::string& /*screenNo*/, int32_t /*result*/) {}
    virtual void OnGridClickedButtonRowCol(QWidget* /*grid*/, int32_t /*row*/, int32_t /*col*/) {}
    virtual void OnGridClickedHeader(QWidget* /*grid*/, int32_t /*row*/, int32_t /*col*/) {}
    virtual void OnGridClickedSelectRowCol(QWidget* /*grid*/, int32_t /*row*/, int32_t /*col*/) {}
    virtual void OnGridEditKillFocus(QWidget* /*grid*/) {}
    virtual void OnGridDoubleClickedRowCol(QWidget* /*grid*/, int32_t /*row*/, int32_t /*col*/) {}
    // Cancels this form's requests and leaves the agent's listeners. Screens override it to
    // also unsubscribe their topics and link keys, and call the base.
    virtual void RemoveVodavoZeverInfo();
    virtual void TradingSessionStatus(const std::string& /*status*/) {}
    virtual void UpdatePriceInfo(const std::vector<CPriceInfo>& /*prices*/) {}
    virtual void OnChangeDesktopMode() {}

    // --- services ---

    // Reads the currency combo's selection and calls the virtual OnSelchangeCodeCombo.
    void OnSelchangeCodeCombo();
    // Asks the main frame to open (or activate) a screen.
    void OpenScreen(const std::string& screenNo, const std::string& parameter);
    void ActiveScreen(const std::string& screenNo, const std::string& parameter);
    // Asks the hosting frame (the outermost one for a nested form) to open a dialog screen.
    // mode: KXDialogMode; reference and point are used in modes 0 and 1 (-1, -1: next to the
    // reference window). Nothing without a hosting window.
    void OpenDialog(const std::string& screenNo, const std::string& parameter, int32_t mode,
                    QWidget* reference = nullptr,
                    platform::ui::Point point = platform::ui::Point{-1, -1});
    // For a form in a dialog: end the dialog with OK / Cancel, or report a value (flag 1: and
    // end it).
    void OnOK();
    void OnCancel();
    void OnApply(int32_t flag, int32_t value);

    void SubscribeLinkItem(const std::string& key);
    void UnsubscribeLinkItem(const std::string& key);
    void SetLinkDataItem(const std::string& key, const std::string& value, int32_t clearOnRead,
                         int32_t fire);
    void SetLinkDataItemPtr(const std::string& key, void* pointer, int32_t clearOnRead,
                            int32_t fire);
    void FireLinkDataEvent(const std::string& key);
    bool GetLinkDataItem(const std::string& key, std::string& value);
    bool GetLinkDataItemPtr(const std::string& key, void*& pointer);

    // The pair's record in the main frame's latest-price table, or null.
    CPriceInfo* GetPriceInfo(const std::string& currencyPair) const;

    // A message box over owner: the program's own box when the screen floats outside the main
    // window, else the standard box centred on owner inside the work area, titled with the
    // application's display name (caption not used).
    // Returns the pressed button.
    int32_t KXMessageBox(QWidget* owner, const std::string& text, const std::string& caption,
                         int32_t style);

    // Control registration, forwarded to the control manager. SetControlInfo first moves every
    // colour-entry control with a position there, and applies the font when applyFont is set.
    // An empty text, or why the layout rules were refused.
    std::string SetControlInfo(const CColorInfo* colors, int32_t colorCount, const int32_t* fontIds,
                               int32_t fontIdCount, const CCtrlManager::CBorderInfo* rules,
                               int32_t ruleCount, bool applyFont);
    std::string AddControlInfo(const CColorInfo* color, const CCtrlManager::CBorderInfo* rule);
    void DeleteControlInfo(int32_t ctrlId);
    void SetCtrlColorInfo(int32_t ctrlId, int16_t color1, int16_t color2, int16_t color3);
    // The form's font entry (-1: the manager's current one) at the form's size ratio, to the
    // controls.
    void ChangeFontForCtrl();
    // Resizes the parent window to rect's size times the current font ratio (plus the frame's
    // borders for a child frame).
    void ChangeParentSize(const platform::ui::Rect& rect);
    // The same at a ratio of the form's own, for a form that sizes itself by a font other than
    // the program's (a screen with a font-size button of its own).
    void ChangeParentSize(const platform::ui::Rect& rect, double ratio);

    // --- reply handler ---
    // Ends the wait state and tells the user the latest information could not be read
    // (ShowTimeoutText).
    void onTimeout(const kxl::RefCountedPtr<kxl::VodavoZeverMessage>& request, void* user) override;
    // The time-out box alone, over the parent frame (no parent: a plain box); for a request sent
    // with a continuation, whose time-out has ended the wait state already.
    void ShowTimeoutText();

    // The handler of the form's numbered messages; the result of a send.
    virtual platform::MessageResult WindowProc(platform::Message& message);

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;

    // After creation: records the parent, takes the design rectangle as the control manager's
    // reference, and looks the background colour up.
    virtual void OnCreate();
    // Applies the colours of the standard (kind 0) controls registered with the manager, in the
    // theme (-1: current).
    void ApplyStandardControlColors(int32_t theme = -1);

private:
    // The design size at the form's size ratio: the form's size for its font.
    platform::ui::Size ScaledDesignSize() const;

    std::unique_ptr<platform::ui::MessageWindowBinding> m_binding;
    QPointer<QWidget> m_pParentWnd;
    int32_t m_nInDialog = 0;
    QPointer<QWidget> m_pOpenerFrame;
    int32_t m_nOpened = 0;
    std::string m_strScreenParameter;
    int32_t m_nFontEntry = kDesignFontEntry;
    platform::ui::Rect m_rcDesign;
    int32_t m_nScrollUse = 0;
    double m_dSizeRatio = 1.0;
    CCtrlManager m_ctrlManager;
    bool m_bLayout = true;
    int32_t m_nBkColorIndex = kDefaultBackgroundColorIndex;
    platform::ui::ColorRef m_crBackground = 0;
    QPointer<QComboBox> m_pCurrencyCombo;
    QPointer<QWidget> m_pFocusControlInit;
    bool m_bDestroyed = false;
};

#pragma GCC visibility pop
