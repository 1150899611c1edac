/*
 * Shows the slippage allowance of each listed product in two side-by-side grids, with a switch
 * that turns the setting on or off. Opening collects the products, fills the grids from them and
 * then sets the switch from the login's preset, which also locks or unlocks the allowance cells.
 * ApplyData gathers the rows of both grids and sends them with the switch state in one request.
 * The preset and the master records are updated only after the server accepts, so they remain the
 * source for undoing edits after a refusal or when the switch is turned off.
 */
#include "pages/CSlipPageDlg.h"

#include <QLabel>
#include <QPalette>
#include <QRadioButton>

#include "KXBizManager/login/CLoginInfoManager.h"
#include "KXBizManager/master/CMasterManager.h"
#include "KXCommonLib/messages/KXMessageNumbers.h"
#include "KXCommonLib/theme/CThemeManager.h"
#include "KXGridEx/grid/CKXGrid.h"
#include "KXMainSetup/pages/SlippageRows.h"
#include "platform/ui/QtColor.h"
#include "setup/SetupGridFit.h"
#include "setup/SetupLook.h"
#include "setup/SetupRequest.h"
#include "tradeagent-api/ListDataImpl.h"
#include "tradeagent-api/MappedRecordData.h"

namespace {

using namespace platform::ui;

// These two values serve both as the kind sent to the server and as the preset text kept for the
// login, so RestoreSwitch can compare directly.
constexpr const char* kSlipKindInUse = "02";
constexpr const char* kSlipKindNotInUse = "01";
constexpr int64_t kOrderSettingSlippage = 3;
// One row more than the products, for the header: 15 products make 16 rows, and product rows run
// from 1 to 15.
constexpr uint32_t kSlipGridRows = kSlippageRowsPerGrid + 1;
constexpr uint32_t kSlipGridColumns = 3;
constexpr uint32_t kSlipPairColumn = 0;
constexpr uint32_t kSlipAllowanceColumn = 2;
constexpr int16_t kSlipRadioColor = 93;
// Row height and column widths at the reference font: the header and all 15 rows, and the three
// columns, fit the grid without scroll bars; larger fonts widen what they need and scroll.
constexpr int kSlipRowHeight = 18;
// Pair, tick size and allowance, in column order: 64 + 90 + 68 = 222 in all.
constexpr int kSlipColumnWidths[kSlipGridColumns] = {64, 90, 68};

QColor SlipThemeColor(int16_t index) {
    return QColorOf(ThemeManager()->GetColor(index));
}

ControlFactory SlipPageFactory() {
    ControlFactory factory = SetupControlFactory();
    // Both grids come from the same creator; what differs is the range of products InitGrid gives
    // them.
    for (int32_t id : {kIdSlipLeftGrid, kIdSlipRightGrid}) {
        factory.setCreator(id, [](QWidget* parent, const DialogItem&) {
            return static_cast<QWidget*>(new CKXGrid(parent));
        });
    }
    return factory;
}

// The last three characters of the pair: its quote currency.
std::string SlipQuoteOf(const std::string& pair) {
    // "USDJPY" has 6 characters, so the text from position 3 is taken, "JPY". The size test keeps
    // the unsigned subtraction from wrapping on a shorter text, which is returned whole.
    return pair.size() >= 3 ? pair.substr(pair.size() - 3) : pair;
}

}  // namespace

platform::ui::DialogTemplate SlipPageTemplate() {
    // The two radio buttons lie inside the bordered frame, which spans 78 to 178, and the grids
    // stand 6 units apart. The "設定" button is hidden, as saving is started from the settings
    // dialog.
    DialogTemplate t;
    t.id = kSlipPageTemplateId;
    t.cx = 330;
    t.cy = 295;
    const uint32_t hidden = kStyleHidden;
    t.items = {
        {0, ControlKind::Static, 8, 4, 300, 10, kStyleNone, "●ストリーミング・スリッページ設定",
         ""},
        {kIdSlipLabel, ControlKind::Static, 8, 18, 70, 14, kStyleNone, "スリッページ設定", ""},
        {kIdSlipFrame, ControlKind::Static, 78, 18, 100, 14, kStyleBorder, "", ""},
        {kIdSlipValid, ControlKind::RadioButton, 84, 20, 40, 10, kStyleTabStop, "有効", ""},
        {kIdSlipInvalid, ControlKind::RadioButton, 130, 20, 40, 10, kStyleTabStop, "無効", ""},
        {kIdSlipSet, ControlKind::PushButton, 270, 18, 50, 14, hidden, "設定", ""},
        {kIdSlipLeftGrid, ControlKind::Custom, 8, 38, 152, 200, kStyleTabStop, "GRID", "GXWND"},
        {kIdSlipRightGrid, ControlKind::Custom, 166, 38, 152, 200, kStyleTabStop, "GRID2", "GXWND"},
        {0, ControlKind::Static, 8, 253, 300, 10, kStyleNone, "※ 注意事項 ", ""},
        {0, ControlKind::Static, 8, 264, 316, 20, kStyleNone,
         "スリッページ設定が無効もしくは0に設定されている場合は、お客様の発注時の価格が取引所の"
         "提示レートに比べて",
         ""},
        {0, ControlKind::Static, 8, 284, 316, 10, kStyleNone, "不利な条件では約定はいたしません。",
         ""},
    };
    return t;
}

CSlipPageDlg::CSlipPageDlg() : CSetupBaseDlg(SlipPageTemplate(), SlipPageFactory()) {
    // Index 0 is the left grid and 1 the right. RestoreStoredValues works out the product number
    // from this index, so the order must stay.
    m_pGrids[0] = dynamic_cast<CKXGrid*>(Control(kIdSlipLeftGrid));
    m_pGrids[1] = dynamic_cast<CKXGrid*>(Control(kIdSlipRightGrid));
    m_pValid = dynamic_cast<QRadioButton*>(Control(kIdSlipValid));
    m_pInvalid = dynamic_cast<QRadioButton*>(Control(kIdSlipInvalid));
}

// The order at the end matters: the products must be known before the grids are filled, and the
// grids must be set up before RestoreSwitch stores lock styles in them.
void CSlipPageDlg::OnInitDialog() {
    // The radio buttons stand on theme colour 93.
    for (QRadioButton* radio : {m_pValid, m_pInvalid}) {
        QPalette colors = radio->palette();
        colors.setColor(QPalette::Window, SlipThemeColor(kSlipRadioColor));
        colors.setColor(QPalette::Button, SlipThemeColor(kSlipRadioColor));
        colors.setColor(QPalette::WindowText, SlipThemeColor(95));
        radio->setPalette(colors);
        // The palette colour for the background is painted only when the widget fills its own
        // background.
        radio->setAutoFillBackground(true);
    }
    if (QWidget* label = Control(kIdSlipLabel)) {
        QPalette colors = label->palette();
        colors.setColor(QPalette::Window, SlipThemeColor(96));
        colors.setColor(QPalette::WindowText, SlipThemeColor(95));
        label->setPalette(colors);
        label->setAutoFillBackground(true);
    }
    if (QWidget* frame = Control(kIdSlipFrame)) {
        QPalette colors = frame->palette();
        colors.setColor(QPalette::Window, SlipThemeColor(kSlipRadioColor));
        frame->setPalette(colors);
        frame->setAutoFillBackground(true);
    }
    // The long note wraps inside its static, which is laid out over two lines.
    for (QLabel* label : findChildren<QLabel*>(Qt::FindDirectChildrenOnly)) {
        // The test is on the laid-out height: at 12 pixels a line, a static of 24 or more wraps.
        if (label->height() >= 2 * label->fontMetrics().height())
            label->setWordWrap(true);
    }
    // The clicked signal comes from the user only. RestoreSwitch calls setChecked, which does not
    // emit it, so restoring the switch does not run OnValid or OnInvalid.
    QObject::connect(m_pValid, &QRadioButton::clicked, this, [this] { OnValid(); });
    QObject::connect(m_pInvalid, &QRadioButton::clicked, this, [this] { OnInvalid(); });

    m_Products = SlippageShownProducts(*MasterManager()->GetAllCurrencyInfo());
    InitGrid(*m_pGrids[0], 0);
    // The right grid continues where the left one stops: products 0 to 14 on the left, 15 to 29 on
    // the right.
    InitGrid(*m_pGrids[1], kSlippageRowsPerGrid);
    RestoreSwitch();
}

// Lays out one grid and fills it with the products from index first onward. Rows past the end of
// the product list keep their layout but stay empty.
void CSlipPageDlg::InitGrid(CKXGrid& grid, std::size_t first) {
    grid.Initialize(1, false, std::string());
    tagGridTableInfo& table = grid.SetGridTableInfo(kSlipGridRows, kSlipGridColumns);
    table.nRowHeight = kSlipRowHeight;
    for (uint32_t r = 0; r < kSlipGridRows; ++r) {
        for (uint32_t c = 0; c < kSlipGridColumns; ++c) {
            tagGridTableCellInfo& cell = *table.At(r, c);
            cell.bVisible = true;
            cell.nWidth = kSlipColumnWidths[c];
            cell.nTextColor = 95;
            cell.nBackColor = r == 0 ? 96 : 93;
            cell.nLeftStyle = cell.nTopStyle = cell.nRightStyle = cell.nBottomStyle = 0;
            cell.nLeftColor = cell.nTopColor = cell.nRightColor = cell.nBottomColor = 91;
            cell.nHorzAlign = 1;
            // Only the allowance column below the header takes input, at most 8 characters and
            // aligned differently from the other cells. Whether it can be edited at a given moment
            // is decided by SetGridsEditable.
            if (r > 0 && c == kSlipAllowanceColumn) {
                cell.wControl = kControlBorderEdit;
                cell.wMaxLength = 8;
                cell.nInputKind = 2;  // digits and "."
                cell.nHorzAlign = 2;
            }
        }
    }
    table.At(0, 0)->szText = "取扱商品 ";
    table.At(0, 1)->szText = "呼び値";
    table.At(0, 2)->szText = "許容値";
    // The layout is applied before the product loop, because SetCellValue writes to the cells this
    // call sets up.
    grid.ApplyGridTableInfo(false);
    for (uint32_t r = 1; r < kSlipGridRows; ++r) {
        // Row 1 holds the first product of the grid: with first = 15, row 1 shows product 15 and
        // row 15 shows product 29.
        const std::size_t index = first + r - 1;
        if (index >= m_Products.size())
            break;
        const tagMASTER_INFO& info = *m_Products[index];
        grid.SetCellValue(r, kSlipPairColumn, info.currencyPair);
        // The tick size is shown with the quote currency directly after it, for example "0.001"
        // and "USDJPY" give "0.001JPY".
        grid.SetCellValue(r, 1, info.tickPrice + SlipQuoteOf(info.currencyPair));
        grid.SetCellValue(r, kSlipAllowanceColumn, info.slippageAllowance);
    }
    FitSetupGrid(grid, 1);
}

// Puts the last accepted allowances back into both grids. An open edit is closed before the values
// are written, so nothing it leaves in its cell outlasts the restore.
void CSlipPageDlg::RestoreStoredValues() {
    for (int g = 0; g < 2; ++g) {
        CKXGrid& grid = *m_pGrids[g];
        // A value still being typed is dropped with the edit.
        if (grid.GetActiveEdit() != nullptr)
            setFocus(Qt::OtherFocusReason);
        for (uint32_t r = 1; r < kSlipGridRows; ++r) {
            // The same numbering as in InitGrid: grid 1, row 2 gives 1 * 15 + 2 - 1 = 16.
            const std::size_t index = g * kSlippageRowsPerGrid + r - 1;
            if (index >= m_Products.size())
                break;
            grid.SetCellValue(r, kSlipAllowanceColumn, m_Products[index]->slippageAllowance);
        }
    }
}

// Any preset other than "02", an empty one included, shows the setting as off. The lock of the
// grids follows the switch, so the two are always set together here.
void CSlipPageDlg::RestoreSwitch() {
    const bool valid = LoginInfoManager()->GetPreSetInfo()->presetText5 == kSlipKindInUse;
    m_pValid->setChecked(valid);
    m_pInvalid->setChecked(!valid);
    SetGridsEditable(valid);
}

void CSlipPageDlg::SetGridsEditable(bool editable) {
    for (CKXGrid* grid : m_pGrids) {
        // An edit that is already open would stay usable after its cell is locked, so it is closed
        // first. Unlocking has no need of this.
        if (!editable && grid->GetActiveEdit() != nullptr)
            setFocus(Qt::OtherFocusReason);
        platform::grid::CellStyle lock;
        lock.readOnly = !editable;
        // Grid coordinates: the table's rows follow the header rows, its columns the row
        // header column.
        const int32_t header = grid->GetHeaderRows();
        // With one header row, table row 1 is grid row 2, and allowance column 2 is grid column 3.
        // The lock goes to each row below the header, whether or not it holds a product.
        for (int32_t r = 1; r < static_cast<int32_t>(kSlipGridRows); ++r)
            grid->core().storeStyle(r + header, kSlipAllowanceColumn + 1, lock);
        // The styles are written straight into the grid's core, so the repaint is asked for here.
        grid->viewport()->update();
    }
}

void CSlipPageDlg::OnValid() {
    SetGridsEditable(true);
}

// Turning the setting off drops allowances that were typed but not saved. Turning it on again
// therefore starts from the stored values.
void CSlipPageDlg::OnInvalid() {
    RestoreStoredValues();
    SetGridsEditable(false);
}

// Returns 1 when the server took the setting. On a refusal the page goes back to the stored
// allowances and switch, so what the user typed is not kept.
int CSlipPageDlg::ApplyData(bool /*apply*/) {
    // An allowance still being typed counts: the edit ends with the focus.
    for (CKXGrid* grid : m_pGrids)
        if (grid->GetActiveEdit() != nullptr)
            grid->setFocus(Qt::OtherFocusReason);
    CMasterManager* master = MasterManager();
    const SlippageLookup lookup = [master](std::string_view pair) -> const tagMASTER_INFO* {
        return master->GetCurrencyInfo(pair);
    };
    // Collects the cell texts of both grids row by row, left grid first. Rows without a product
    // are included with empty texts.
    std::vector<SlippageRecord> rows;
    for (CKXGrid* grid : m_pGrids)
        for (uint32_t r = 1; r < kSlipGridRows; ++r)
            rows.push_back({grid->GetCellValue(r, kSlipPairColumn),
                            grid->GetCellValue(r, kSlipAllowanceColumn)});
    // Two lists are kept apart: records, worked out with the master data, goes to the server,
    // while rows, the texts as shown, updates the local data afterwards.
    const std::vector<SlippageRecord> records = SlippageRecords(rows, lookup);
    const std::string kind = m_pValid->isChecked() ? kSlipKindInUse : kSlipKindNotInUse;

    SetupMessagePtr request = MakeSetupRequest("SubmitRegisterSlippageInfoRequest");
    SetSetupField(request, "KokyakuCD", LoginInfoManager()->GetKokyakuCD());
    SetSetupField(request, "SlippageSetteiKBN", kind);
    kxl::RefCountedPtr<kxl::ListDataImpl> list(
        new kxl::ListDataImpl(records.size(), "SubmitRegisterSlippageInfoRequest.SlippageInfo"));
    // Each record becomes one element of the list with the pair and its allowance; the finished
    // list is attached to the request after the loop.
    for (const SlippageRecord& record : records) {
        kxl::RefCountedPtr<kxl::MappedRecordData> row(new kxl::MappedRecordData());
        row->setFieldValue("ShohinCD", record.pair);
        row->setFieldValue("KyoyochiKIN", record.allowance);
        list->addElement(row.get());
    }
    request->setFieldValue("slippageInfo", list.get());

    if (!SendSetupRequest(request)) {
        // The preset and the master records have not been touched yet, so both calls still find
        // the state from before this attempt.
        RestoreStoredValues();
        RestoreSwitch();
        return 0;
    }
    // From here on the new state counts as stored: RestoreSwitch will read this kind the next
    // time.
    LoginInfoManager()->GetPreSetInfo()->presetText5 = kind;
    // A row whose pair the master does not know is skipped. With the setting off the loop still
    // runs, but the locked grids then show the restored allowances, so it writes back the same
    // values.
    for (const SlippageRecord& row : rows)
        if (tagMASTER_INFO* info = master->GetCurrencyInfo(row.pair))
            info->slippageAllowance = row.allowance;
    // Sent last, after the preset and the allowances are in place, so that a receiver reading them
    // gets the new ones.
    SendToMainWindow(kOrderSettingChangeMessage, kOrderSettingSlippage);
    return 1;
}
