#pragma once
// The order and position display settings dialog of the chart screen ("注文・建玉表示設定",
// template 13008): the chart engine's four order-line and position-line pages in a sheet placed
// over a hidden frame, with OK, Cancel, "適用" and "初期値".
//
// The dialog edits working copies of the screen's current order-line and position-line records.
// Reading the pages is done page by page, only for pages whose tab was opened: of each pair the
// style page is read first (it carries a whole record) and the line page then overwrites the
// fields it owns, so a page never opened contributes nothing. "適用" and OK check the profit steps
// first (when the position-line tab was opened), store the copies in the screen's current
// records, note whether the summary bit (position-line display bit 0x10) changed, and "適用" then
// asks the screen to apply them to the chart (kPositionSetupApplyMessage) while the dialog stays
// open; after OK the screen applies them. "初期値" shows the screen's reserve records in the
// pages; nothing is stored until "適用" or OK.
//
// UI thread only.

#include <cstdint>

#include "ChartEngineEx/dialogs/OrderLinePages.h"
#include "ChartEngineEx/records/StyleRecords.h"
#include "platform/ui/DialogTemplate.h"
#include "platform/ui/PropertySheet.h"
#include "platform/ui/TemplateDialog.h"

class Scr3002Form;

class CPostionSetupDlg : public platform::ui::TemplateDialog {
public:
    static constexpr int32_t kTemplateId = 13008;
    static constexpr int32_t kIdPlaceholder = 13066;
    static constexpr int32_t kIdApply = 13117;
    static constexpr int32_t kIdDefault = 13120;

    explicit CPostionSetupDlg(Scr3002Form* parent);
    ~CPostionSetupDlg() override;

    static const platform::ui::DialogTemplate& Template();

    int32_t m_bDesktopMode = 0;
    platform::ui::PropertySheet m_Sheet;
    chartpages::COrderLineSetupDlg m_OrderLinePage;
    chartpages::CContractLineSetupDlg m_ContractLinePage;
    chartpages::COrderStyleSetupDlg m_OrderStylePage;
    chartpages::CContractStyleSetupDlg m_ContractStylePage;
    DORDERLINEPROP m_OrderLineProp;
    DCONTRACTLINEPROP m_ContractLineProp;

    // The buttons' actions, as a click does them. Apply and OK answer false when the profit steps
    // were refused (the dialog stays open).
    bool OnBnClickedButtonApply();
    bool OnBnClickedOk();
    void OnBnClickedButtonDefault();
    void CollectPageValues();

protected:
    void onInitDialog() override;
    bool exchange(platform::ui::DataExchange& dx) override;
    void onCommand(int32_t id) override;

private:
    // Steps 1 to 4 of Apply and OK: check, read the pages, store in the screen's records.
    bool StoreIntoForm();
    // The pages' members from the two records (the desktop-mode flag is left alone).
    void FillPages(const DORDERLINEPROP& order, const DCONTRACTLINEPROP& contract);

    Scr3002Form* m_pForm;
};
