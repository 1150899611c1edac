#pragma once
// The order-line and position-line settings pages, which the chart screen shows in one sheet:
//   COrderLineSetupDlg ("注文制御", template 8201): which orders are drawn (new, settle, the
//       states), whether their lines carry a label and which items it shows, and the two cancel
//       options of the chart's order menu.
//   COrderStyleSetupDlg ("注文スタイル", template 8206): line colour, line style, label colours and
//       label font of the four order sides (new and settle, sell and buy).
//   CContractLineSetupDlg ("建玉制御", template 8202): whether position lines are drawn,
//       summarised and labelled, the label items, the order screen a dragged position line opens
//       and the four profit steps of the valuation icons (with the icons of the five levels).
//   CContractStyleSetupDlg ("建玉スタイル", template 8208): the two position sides' styles.
//
// The owner fills a page's members before its tab is first opened and reads them after
// UpdateData(true). The bit words are written from the check boxes alone: a bit without a box is
// 0 after a save; the boxes of the order-line bits 0x200, 0x400 and the label bit 0x1000 exist
// but are never shown, so those bits survive a save. Unchecking both "新規" and "決済" checks
// "新規" again; unchecking the last order state checks "待機中" again.
//
// The profit steps are checked only by CheckInputValues (the owner calls it before it saves):
// with the position lines and their icons on, every step must be given, the first at least 1 and
// each above the one before; at the first failure its message is shown and the field focused.
// Without the icons any text is kept as its leading digits make it (an empty field as 0).
//
// UI thread only. Layer: view.

#include <QPointer>
#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <unordered_map>

#include "ChartEngineEx/records/StyleRecords.h"
#include "platform/ui/DialogTemplate.h"
#include "platform/ui/PropertySheet.h"

class QWidget;

#pragma GCC visibility push(default)

namespace chartpages {

// Control ids of the four templates.
namespace line_ids {
inline constexpr int32_t kOrderLineTemplate = 8201, kContractLineTemplate = 8202;
inline constexpr int32_t kOrderStyleTemplate = 8206, kContractStyleTemplate = 8208;

// Both line pages.
inline constexpr int32_t kLineDisp = 8205, kLabelDisp = 8209;

// Order-line page: the display bits' boxes and the label items' boxes, by bit.
struct BitBox {
    int32_t bit;
    int32_t id;
};
inline constexpr std::array<BitBox, 11> kOrderDispBoxes = {{{0x1, 8205},
                                                            {0x2, 8209},
                                                            {0x4, 8062},
                                                            {0x8, 8065},
                                                            {0x10, 8070},
                                                            {0x20, 8093},
                                                            {0x40, 8095},
                                                            {0x80, 8064},
                                                            {0x100, 8068},
                                                            {0x200, 8060},
                                                            {0x400, 8067}}};
inline constexpr std::array<BitBox, 10> kOrderItemBoxes = {{{0x1, 8034},
                                                            {0x2, 8038},
                                                            {0x4, 8035},
                                                            {0x8, 8015},
                                                            {0x10, 8036},
                                                            {0x20, 8037},
                                                            {0x40, 8019},
                                                            {0x80, 8025},
                                                            {0x100, 8041},
                                                            {0x1000, 8020}}};
inline constexpr int32_t kOrderNew = 8064, kOrderSettle = 8068;
inline constexpr int32_t kStatusWaiting = 8062, kStatusWorking = 8065, kStatusTrailing = 8070;
inline constexpr int32_t kStatusCancelling = 8060, kStatusChanging = 8067;
inline constexpr int32_t kHideConfirm = 8093, kHideReceipt = 8095;
inline constexpr int32_t kShownOrdersCaption = 8056, kShownStatesCaption = 8054;
inline constexpr int32_t kCancelCaption = 8058;

// Position-line page.
inline constexpr std::array<BitBox, 4> kContractDispBoxes = {
    {{0x1, 8205}, {0x2, 8209}, {0x10, 8069}, {0x20, 8071}}};
inline constexpr std::array<BitBox, 6> kContractItemBoxes = {
    {{0x8, 8015}, {0x40, 8019}, {0x80, 8025}, {0x200, 8013}, {0x400, 8021}, {0x800, 8033}}};
inline constexpr int32_t kSummary = 8069, kProfitsDisp = 8071;
inline constexpr int32_t kDragCaption = 8027, kOpenScreen = 8023, kOpenScreenCaption = 8029;
// Level captions "損益レベル１" to "損益レベル５", their lower bounds ("±1", then step n + 1),
// the "円 ～" statics, the four step edits and their "円" statics.
inline constexpr std::array<int32_t, 5> kLevelCaption = {8083, 8085, 8087, 8089, 8091};
inline constexpr std::array<int32_t, 5> kLevelFrom = {8082, 8084, 8086, 8088, 8090};
inline constexpr std::array<int32_t, 5> kLevelYenFrom = {8092, 8094, 8096, 8097, 8098};
inline constexpr std::array<int32_t, 4> kStepEdit = {8074, 8076, 8077, 8080};
inline constexpr std::array<int32_t, 4> kStepYen = {8099, 8100, 8101, 8102};
// The screens a dragged position line opens, in the combo's order.
inline constexpr std::array<int32_t, 3> kOpenScreens = {2001, 2003, 2005};

// Style pages: the controls of one side.
struct SideIds {
    int32_t lineColour, lineStyle, labelBack, labelText, font;
};
inline constexpr std::array<SideIds, 4> kOrderSides = {{{8043, 8045, 5127, 5128, 8057},
                                                        {5129, 8047, 5130, 5131, 8061},
                                                        {8063, 8066, 8072, 8083, 8077},
                                                        {8085, 8087, 8089, 8091, 8081}}};
inline constexpr std::array<SideIds, 2> kContractSides = {
    {{8048, 8049, 5132, 5133, 8051}, {5134, 8050, 5135, 5136, 8052}}};

// The level icon pictures of the install (Image/chart/): five columns of 16 x 16, the profit
// icon of a level above its loss icon, and their mask (black where an icon is).
inline constexpr int32_t kLevelIcons = 8026, kLevelIconMask = 8028;
}  // namespace line_ids

// What the line pages share: a window from a template with its controls found by id, and the
// page's exchange run on demand.
class LineSetupPage : public platform::ui::PropertyPage {
public:
    ~LineSetupPage() override;
    // Loads the controls from the members (false) or stores them into the members (true), as
    // the page's DoDataExchange; nothing when the page has no window yet. True unless a
    // binding failed.
    bool UpdateData(bool save);
    // The control of the id; null without a window or when the template has none.
    QWidget* Control(int32_t id) const;
    // The page's window from the moment it is made (window() follows once the sheet has it).
    QWidget* PageWindow() const { return window_; }

protected:
    LineSetupPage(std::string title, const platform::ui::DialogTemplate& pageTemplate);
    QWidget* createWindow(QWidget* parent) override;
    bool exchange(platform::ui::DataExchange& dx) override;
    // The window as made (before any exchange): connect the controls.
    virtual void OnWindowMade() {}
    virtual void SetControlVal() = 0;
    virtual void UpdateProperties() = 0;
    virtual void OnPaint(QWidget&) {}
    bool IsChecked(int32_t id) const;
    void SetCheck(int32_t id, bool checked);
    void Enable(int32_t id, bool enable);
    // Connects the box's click (by a person or a scripted click) to the handler.
    void OnClicked(int32_t id, std::function<void()> handler);

private:
    class Window;
    const platform::ui::DialogTemplate& template_;
    QPointer<QWidget> window_;
    std::unordered_map<int32_t, QWidget*> controls_;
};

class COrderLineSetupDlg : public LineSetupPage {
public:
    COrderLineSetupDlg();
    ~COrderLineSetupDlg() override;
    static const platform::ui::DialogTemplate& Template();

    int32_t m_nDispOption = 0;     // the display bits
    int32_t m_nDispInfoItems = 0;  // the label item bits

    void UpdateControlDisplay();
    void SetEnableLabelInfo(bool enable);
    void UpdateDispOrder();
    void UpdateOrderStatus();

protected:
    void OnWindowMade() override;
    void SetControlVal() override;
    void UpdateProperties() override;

private:
    void OnBnClickedChkLineDisp();
    void OnBnClickedChkLabelDisp();
};

class CContractLineSetupDlg : public LineSetupPage {
public:
    CContractLineSetupDlg();
    ~CContractLineSetupDlg() override;
    static const platform::ui::DialogTemplate& Template();

    int32_t m_nDispOption = 0;
    int32_t m_nDispInfoItems = 0;
    int32_t m_nOpenScreen = -1;  // the screen a dragged position line opens
    int32_t m_bDesktopMode = 0;  // the chart screen's frame sits on the desktop: its message box
    std::array<int64_t, 4> m_llProfitLevel = {10000, 20000, 50000, 100000};

    void UpdateControlDisplay();
    void SetEnableLabelInfo(bool enable);
    void SetEnableProfitsControls(bool enable);
    void InitOrderScreenCombo();
    void SetOpenScreenVal();
    // The lower bound static of the next level from the step edit: "±" and the step + 1 with
    // thousands separators. Returns 0.
    int32_t UpdateProfits(int32_t editId, int32_t staticId);
    // The number text with a "," every three digits before its decimal point (a sign kept in
    // front): "1234567" is "1,234,567", "-1234.5" is "-1,234.5".
    static std::string GetCommaString(const std::string& text);
    // The profit steps' checks (see above); false after the message was shown and the field
    // focused.
    bool CheckInputValues();
    void DisplayErrMsg(const std::string& text);

protected:
    void OnWindowMade() override;
    void SetControlVal() override;
    void UpdateProperties() override;
    // The five levels' icons beside their captions while the lines and the icons are on.
    void OnPaint(QWidget& window) override;

private:
    void OnBnClickedChkLineDisp();
    void OnBnClickedChkLabelDisp();
    void OnBnClickedChkProfitsDisp();
};

// The style pages: each side's line colour and style, label colours and font.
class COrderStyleSetupDlg : public LineSetupPage {
public:
    COrderStyleSetupDlg();
    ~COrderStyleSetupDlg() override;
    static const platform::ui::DialogTemplate& Template();

    DORDERLINEPROP m_OrderLineProp;

protected:
    void OnWindowMade() override;
    void SetControlVal() override;
    void UpdateProperties() override;
};

class CContractStyleSetupDlg : public LineSetupPage {
public:
    CContractStyleSetupDlg();
    ~CContractStyleSetupDlg() override;
    static const platform::ui::DialogTemplate& Template();

    DCONTRACTLINEPROP m_ContractLineProp;

protected:
    void OnWindowMade() override;
    void SetControlVal() override;
    void UpdateProperties() override;
};

}  // namespace chartpages

#pragma GCC visibility pop
