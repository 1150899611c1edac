/*
 * Builds the execution history form and runs its searches. CreateForm makes the controls and must
 * succeed before OnInitialUpdate, which dresses them, creates the paged search and starts the
 * first one. Search turns the header's filters into a request; the replies come back through
 * OnPage, which gathers records and totals in the pending members. OnSearchDone moves these into
 * the shown members and fills both grids, while OnSearchFailed drops the pending records and
 * leaves the grids alone. Export and the double-click work from the list grid's cells, not from
 * the records.
 */
#include "Scr3006Form.h"

#include <QComboBox>
#include <QDateTimeEdit>
#include <iterator>

#include "ExecutionHistoryRows.h"
#include "KXBizManager/forms/OrderFormHelpers.h"
#include "KXBizManager/lists/ListExportTarget.h"
#include "KXBizManager/login/CLoginInfoManager.h"
#include "KXBizManager/master/CMasterManager.h"
#include "KXBizManager/records/CAccountInfo.h"
#include "KXBizManager/reply/ReplyList.h"
#include "KXBizManager/reply/ReplyStatus.h"
#include "KXCommonLib/controls/CKXButton.h"
#include "KXCommonLib/controls/CKXStatic.h"
#include "KXCommonLib/kit/ListSearchStrip.h"
#include "KXCommonLib/kit/PagedListSearch.h"
#include "KXCommonLib/kit/ScopedLinkHandOver.h"
#include "KXCommonLib/reply/ListPaging.h"
#include "KXGridEx/grid/CKXGrid.h"
#include "KXGridEx/grid/ScopedGridUpdateLock.h"
#include "platform/ui/TemplateDialog.h"
#include "platform/ui/WindowOps.h"
#include "tradeagent-api/ListData.h"
#include "tradeagent-api/MappedMessage.h"

namespace {

using platform::grid::kAlignCenter;
using platform::grid::kAlignRight;

using platform::ui::ControlKind;
using platform::ui::DialogItem;
using platform::ui::TemplateItem;

constexpr const char* kExecutionsPath = "reference/GetExecutionList";
constexpr const char* kLinkCurrencyInfo3006 = "LINK_CURRENCY_INFO";

// One column of the list grid.
struct Column3006 {
    // A width of 0 hides the column in both header and body. The alignment is for the body cells;
    // SetUpList centres every title.
    const char* title;
    int width;
    int align;
    bool sortable;
};

// The date-time and settlement-currency columns are a little wider than the design's 120 and 78
// pixels: with the substituted Japanese face a whole "YYYY/MM/DD hh:mm:ss" and a "USD[155.123]"
// would not fit their cells.
// clang-format off
const Column3006 kColumnTable3006[executionhistory::kColumns] = {
    {"約定成立\n番号", 90, kAlignCenter, true},
    {"約定成立\n日時", 136, kAlignCenter, true},
    {"注文手法", 0, kAlignCenter, false},
    {"商品", 25, kAlignCenter, true},
    {"商品", 60, kAlignCenter, true},
    {"売\n買", 30, kAlignCenter, true},
    {"新規\n決済", 45, kAlignCenter, true},
    {"約定\n数量", 55, kAlignRight, true},
    {"執行\n条件", 90, kAlignCenter, true},
    {"約定\n価格", 55, kAlignRight, true},
    {"決済相手\n約定価格", 65, kAlignRight, true},
    {"決済通貨", 90, kAlignCenter, false},
    {"為替\n差損益", 65, kAlignRight, true},
    {"ｽﾜｯﾌﾟ\nﾎﾟｲﾝﾄ", 65, kAlignRight, true},
    {"手数料\n(税込)", 65, kAlignRight, false},
};
// clang-format on

// A number cell with thousands separators, its text coloured by the sign of its own value.
template <typename Cell>
void SignedAmountCell(Cell& cell, int col) {
    // A template because it serves two cell types with the same field names: the totals table's
    // cells and the list's body cells. The cell compares its own column, so col must be the column
    // it stands in. Up and zero share one colour index, which leaves the down colour to mark
    // negative amounts.
    cell.bFormat = true;
    cell.bComma = true;
    cell.nDecimals = 0;
    cell.nColorKind = 1;
    cell.nCompareMode = 1;
    cell.nCompareCol = col;
    cell.nRefCol = -1;
    cell.nUpColor = 187;
    cell.nZeroColor = 187;
    cell.nDownColor = 186;
}

QDate QDateOf3006(const CKXDateTime& time) {
    return QDate(time.GetYear(), time.GetMonth(), time.GetDay());
}

}  // namespace

Scr3006Form::Scr3006Form() = default;

Scr3006Form::~Scr3006Form() {
    // OnDestroy runs here while the form's own members still exist; called from the base class
    // destructor, it would come after m_search and m_strip are gone.
    OnDestroy();
}

// The positions here are repeated in the table of SetUpControls, so a control that moves has to be
// changed in both places.
platform::ui::DialogTemplate Scr3006Form::Template() {
    platform::ui::DialogTemplate t;
    t.id = 3006;
    t.cx = 920;
    t.cy = 400;
    t.fontFace = "MS UI Gothic";
    t.fontPoints = 6;
    t.items = {
        TemplateItem(kIdPanel, ControlKind::Static, 3, 3, 914, 30),
        TemplateItem(kIdProductCombo, ControlKind::ComboBox, 7, 4, 205, 300),
        TemplateItem(kIdNewSettleLabel, ControlKind::Static, 222, 8, 60, 18, "新規決済"),
        TemplateItem(kIdNewSettleCombo, ControlKind::ComboBox, 287, 4, 60, 100),
        TemplateItem(kIdSideLabel, ControlKind::Static, 354, 8, 36, 18, "売買"),
        TemplateItem(kIdSideCombo, ControlKind::ComboBox, 394, 4, 52, 100),
        TemplateItem(kIdFromLabel, ControlKind::Static, 452, 8, 42, 18, "From"),
        TemplateItem(kIdFrom, ControlKind::Custom, 497, 5, 105, 22),
        TemplateItem(kIdToLabel, ControlKind::Static, 605, 8, 26, 18, "To"),
        TemplateItem(kIdTo, ControlKind::Custom, 634, 5, 105, 22),
        TemplateItem(kIdSearch, ControlKind::PushButton, 745, 8, 80, 22, "検索/更新"),
        TemplateItem(kIdExport, ControlKind::PushButton, 830, 8, 85, 22, "エクスポート"),
        TemplateItem(kIdTimeLabel, ControlKind::Static, 671, 42, 246, 16),
        TemplateItem(kIdTotals, ControlKind::Custom, 3, 38, 603, 22, "GRID"),
        TemplateItem(kIdList, ControlKind::Custom, 3, 64, 914, 333, "GRID"),
    };
    return t;
}

bool Scr3006Form::CreateForm(QWidget* parent) {
    platform::ui::ControlFactory factory;
    // The creators have to be registered before Create runs, because the template marks the grids
    // and the date pickers only as custom controls.
    for (int32_t id : {kIdTotals, kIdList}) {
        factory.setCreator(
            id, [](QWidget* p, const DialogItem&) -> QWidget* { return new CKXGrid(p); });
    }
    for (int32_t id : {kIdFrom, kIdTo}) {
        factory.setCreator(id, [](QWidget* p, const DialogItem&) -> QWidget* {
            auto* picker = new QDateTimeEdit(p);
            picker->setDisplayFormat("yyyy/MM/dd");
            picker->setCalendarPopup(true);
            return picker;
        });
    }
    AddCaptionedControls(factory);
    if (!Create(parent, Template(), factory))
        return false;
    // The casts are unchecked: each id must keep the control type that the factory makes for it.
    // Labels that need no later access fall through to the default case.
    for (QWidget* child : platform::ui::ChildWindows(this)) {
        switch (platform::ui::ControlIdOf(child)) {
            case kIdPanel:
                m_pPanel = static_cast<CKXStatic*>(child);
                break;
            case kIdProductCombo:
                m_pProductCombo = static_cast<QComboBox*>(child);
                break;
            case kIdNewSettleCombo:
                m_pNewSettleCombo = static_cast<QComboBox*>(child);
                break;
            case kIdSideCombo:
                m_pSideCombo = static_cast<QComboBox*>(child);
                break;
            case kIdFrom:
                m_pFrom = static_cast<QDateTimeEdit*>(child);
                break;
            case kIdTo:
                m_pTo = static_cast<QDateTimeEdit*>(child);
                break;
            case kIdTimeLabel:
                m_pTimeLabel = static_cast<CKXStatic*>(child);
                break;
            case kIdSearch:
                m_pSearch = static_cast<CKXButton*>(child);
                break;
            case kIdExport:
                m_pExport = static_cast<CKXButton*>(child);
                break;
            case kIdTotals:
                m_pTotals = static_cast<CKXGrid*>(child);
                break;
            case kIdList:
                m_pList = static_cast<CKXGrid*>(child);
                break;
            default:
                break;
        }
    }
    // OnInitialUpdate and the set-up methods use these pointers without a null test, so a single
    // missing control makes the whole creation fail.
    return m_pPanel && m_pProductCombo && m_pNewSettleCombo && m_pSideCombo && m_pFrom && m_pTo &&
           m_pTimeLabel && m_pSearch && m_pExport && m_pTotals && m_pList;
}

GridExportSpec Scr3006Form::ExportSpec() {
    GridExportSpec spec;
    spec.title = "約定照会";
    // Columns 0 to 2 and 4 to 14 pass, fourteen of the fifteen. The flag column holds a picture
    // and no text to write.
    for (uint32_t c = 0; c < static_cast<uint32_t>(executionhistory::kColumns); ++c) {
        if (c != static_cast<uint32_t>(executionhistory::kColFlag))
            spec.columns.push_back(c);
    }
    // The column numbers are those of the grid, not positions within spec.columns, where the pair
    // is the fourth entry although its number is 4.
    spec.numeric = {executionhistory::kColAmount,        executionhistory::kColPrice,
                    executionhistory::kColContractPrice, executionhistory::kColSettlePl,
                    executionhistory::kColSwap,          executionhistory::kColCommission};
    spec.centred = {executionhistory::kColExecutionId,   executionhistory::kColDatetime,
                    executionhistory::kColPair,          executionhistory::kColSide,
                    executionhistory::kColNewSettle,     executionhistory::kColCondition,
                    executionhistory::kColSettleCurrency};
    spec.text = {executionhistory::kColExecutionId, executionhistory::kColDatetime};
    return spec;
}

// The order matters: SetUpControls creates m_strip, which SetDates and Search use, and m_search
// has to exist before Search starts it. Each grid is initialized before its layout is set.
void Scr3006Form::OnInitialUpdate() {
    CKXFormView::OnInitialUpdate();
    for (CKXButton* button : {m_pSearch, m_pExport}) {
        button->SetFlatStyle(CKXButton::kNoBorder);
        button->SetTextHotColorIndex(23);
    }
    m_pSearch->SetImageFile(100, 101, -1, -1);
    m_pExport->SetImageFile(100, 101, 102, -1);
    m_pExport->SetIconImageFile(112);
    SetUpControls();
    m_pTotals->Initialize(1, false, "");
    SetUpTotals();
    m_pList->Initialize(0, false, "");
    m_pList->SetExcelUse(true);
    SetUpList();
    // The handlers capture this, which holds because the form owns the search object. A search
    // ends in either onDone or onFailed, after its pages have gone through onPage.
    m_search = std::make_unique<PagedListSearch>(
        PagedListChannel::Of(*this),
        PagedListSearch::Handlers{
            .onPage = [this](const kxl::RefCountedPtr<kxl::VodavoZeverMessage>& reply,
                             bool first) { OnPage(reply, first); },
            .onDone = [this] { OnSearchDone(); },
            .onFailed = [this](const ReplyOutcome& outcome) { OnSearchFailed(outcome); }});
    // The starting date comes from the server's time by way of the business date, so the clock of
    // the local machine has no part in it.
    m_strip->SetDates(
        QDateOf3006(MasterManager()->GetBusinessDateEx(MasterManager()->GetServerTime())));
    ShowServerTime();
    Search();
}

void Scr3006Form::SetUpControls() {
    // The last two numbers of each row repeat the control's left and top from Template, for
    // example 745 and 8 for the search button.
    const CColorInfo colors[] = {
        {kIdPanel, 1, -1, 18, 19, 3, 3},
        {kIdProductCombo, 0, -1, -1, -1, 7, 4},
        {kIdNewSettleLabel, 1, 29, 18, -1, 222, 8},
        {kIdNewSettleCombo, 0, -1, -1, -1, 287, 4},
        {kIdSideLabel, 1, 29, 18, -1, 354, 8},
        {kIdSideCombo, 0, -1, -1, -1, 394, 4},
        {kIdFromLabel, 1, 29, 18, -1, 452, 8},
        {kIdFrom, 0, 14, 15, -1, 497, 5},
        {kIdToLabel, 1, 29, 18, -1, 605, 8},
        {kIdTo, 0, 14, 15, -1, 634, 5},
        {kIdSearch, 1, 21, -1, -1, 745, 8},
        {kIdExport, 1, 21, -1, -1, 830, 8},
        {kIdTimeLabel, 1, 16, 11, -1, 671, 42},
        {kIdTotals, 1, -1, -1, -1, 3, 38},
        {kIdList, 1, -1, -1, -1, 3, 64},
    };
    const CCtrlManager::CBorderInfo anchor{
        kIdList, {1, 0, kEdgeLeft}, {1, 0, kEdgeTop}, {1, 0, kEdgeRight}, {1, 0, kEdgeBottom}};
    SetControlInfo(colors, static_cast<int32_t>(std::size(colors)), nullptr, 0, &anchor, 1, true);

    // The pickers (by the search strip) and the combo boxes stand on the header panel.
    m_strip = std::make_unique<ListSearchStrip>(
        ListSearchStrip::Controls{m_pPanel, m_pFrom, m_pTo, m_pSearch, m_pTimeLabel});
    // Qt moves a widget to (0, 0) and hides it when its parent changes. The offset is therefore
    // taken first, while both positions still refer to the form, and show() is called afterwards.
    // With the template's positions the product combo at (7, 4) and the panel at (3, 3) give (4,
    // 1) on the panel.
    for (QComboBox* combo : {m_pProductCombo, m_pNewSettleCombo, m_pSideCombo}) {
        const QPoint at = combo->pos() - m_pPanel->pos();
        combo->setParent(m_pPanel);
        combo->move(at);
        combo->show();
    }

    InitCodeCombo(this, m_pProductCombo, true, true);
    m_pNewSettleCombo->clear();
    // The texts must match the names in the master data's group "新規決済", because Search looks the
    // chosen one up there. The blank entry and the index -1 both read as an empty text, which
    // means no filter. The side combo below follows the same rule with "売買".
    m_pNewSettleCombo->addItems({"", "決済", "新規"});
    m_pNewSettleCombo->setCurrentIndex(-1);
    m_pSideCombo->clear();
    m_pSideCombo->addItems({"", "買", "売"});
    m_pSideCombo->setCurrentIndex(-1);
    QObject::connect(m_pSearch, &QAbstractButton::clicked, this, [this] { Search(); });
    QObject::connect(m_pExport, &QAbstractButton::clicked, this, [this] { Export(); });
}

void Scr3006Form::SetUpTotals() {
    // The lock lasts until the method returns, so the cells and the final apply fall under one
    // update.
    ScopedGridUpdateLock lock(*m_pTotals);
    tagGridTableInfo& table = m_pTotals->SetGridTableInfo(1, 6);
    static const char* const kLabels[6] = {"為替差損益合計",   "", "ｽﾜｯﾌﾟﾎﾟｲﾝﾄ合計", "",
                                           "手数料(税込)合計", ""};
    for (int c = 0; c < 6; ++c) {
        tagGridTableCellInfo& cell = table.ppCells[0][c];
        // Even columns hold captions and odd columns hold values; ShowTotals relies on this when
        // it writes to columns 1, 3 and 5.
        const bool label = c % 2 == 0;
        cell.SetTableDefaults(label);
        // Six consecutive colour indexes belong to each kind of cell: text, background, then left,
        // top, right and bottom border. Captions use 141 to 146 and values 147 to 152.
        const int base = label ? 141 : 147;
        cell.nTextColor = base;
        cell.nBackColor = base + 1;
        cell.nLeftStyle = cell.nTopStyle = cell.nRightStyle = cell.nBottomStyle = 0;
        cell.nLeftColor = base + 2;
        cell.nTopColor = base + 3;
        cell.nRightColor = base + 4;
        cell.nBottomColor = base + 5;
        cell.nWidth = 100;
        cell.nHorzAlign = label ? kAlignCenter : kAlignRight;
        cell.szText = kLabels[c];
        if (!label)
            SignedAmountCell(cell, c);
    }
    m_pTotals->ApplyGridTableInfo(false);
}

// Header, style and body are set up and applied one after the other. Header and body take their
// widths from the same table, which keeps titles and cells in line.
void Scr3006Form::SetUpList() {
    ScopedGridUpdateLock lock(*m_pList);
    tagGridHeaderInfo& header = m_pList->SetGridHeaderInfo(1, executionhistory::kColumns);
    header.nRowHeight = 40;
    for (int c = 0; c < executionhistory::kColumns; ++c) {
        const Column3006& column = kColumnTable3006[c];
        tagGridHeaderCellInfo& cell = header.ppCells[0][c];
        cell.bVisible = column.width > 0;
        cell.nWidth = column.width;
        cell.szTitle = column.title;
        cell.nHorzAlign = kAlignCenter;
        cell.bSort = column.sortable;
    }
    // The flag and the pair are neighbours with the same title "商品"; the flag's header is set to
    // cover one column so that the two can share it.
    header.ppCells[0][executionhistory::kColFlag].bCover = true;
    header.ppCells[0][executionhistory::kColFlag].nCoverCols = 1;
    m_pList->ApplyGridHeaderInfo(false);

    tagGridStyleInfo& style = m_pList->GetGridStyleInfo(true);
    style.nInitRows = kInitialRows;
    style.bSort = true;
    m_pList->ApplyGridStyleInfo();

    tagGridBodyInfo& body = m_pList->SetGridBodyInfo(1, executionhistory::kColumns);
    body.nRowHeight = 20;
    for (int c = 0; c < executionhistory::kColumns; ++c) {
        tagGridBaseCellInfo& cell = body.ppCells[0][c];
        // This has to be the same visibility rule as in the header. Only "注文手法" has width 0.
        cell.bVisible = kColumnTable3006[c].width > 0;
        cell.nWidth = kColumnTable3006[c].width;
        cell.nHorzAlign = kColumnTable3006[c].align;
    }
    // The design wraps the date-time and the settlement currency, but a one-row record shows
    // one line: a wrapped time would be cut in half, so both stay on their line.
    tagGridBaseCellInfo& flag = body.ppCells[0][executionhistory::kColFlag];
    flag.wControl = kControlBitmapButton;
    flag.ctrl.nRefCol = executionhistory::kColPair;
    flag.ctrl.szCondition = "国旗";
    body.ppCells[0][executionhistory::kColPair].nCursor = 1;
    tagGridBaseCellInfo& side = body.ppCells[0][executionhistory::kColSide];
    side.nColorKind = 1;
    side.nCompareMode = 3;
    side.nCompareCol = executionhistory::kColSide;
    side.nRefCol = -1;
    // The value list and the colour list go together by position: "買" takes 181 and "売" takes 182.
    // The comparison is with the cell's text, so the names must equal those ExecutionRowTexts gets
    // from the group "売買".
    side.szValueList = "買|売";
    side.nListColors[0] = 181;
    side.nListColors[1] = 182;
    body.ppCells[0][executionhistory::kColContractPrice].nInputKind = 2;
    SignedAmountCell(body.ppCells[0][executionhistory::kColSettlePl],
                     executionhistory::kColSettlePl);
    body.ppCells[0][executionhistory::kColSettlePl].nInputKind = 1;
    SignedAmountCell(body.ppCells[0][executionhistory::kColSwap], executionhistory::kColSwap);
    body.ppCells[0][executionhistory::kColSwap].nInputKind = 1;
    // The commission gets thousands separators but no colouring by sign, unlike the two profit
    // columns.
    body.ppCells[0][executionhistory::kColCommission].bFormat = true;
    body.ppCells[0][executionhistory::kColCommission].bComma = true;
    m_pList->ApplyGridBodyInfo(0, -1, false);
}

// Keeps the seven characters of a pair such as "USD/JPY" and drops what follows; a shorter text is
// kept whole. An empty text means all products. Nothing is fetched here: the pair takes effect
// with the next Search.
void Scr3006Form::OnSelchangeCodeCombo(const std::string& currencyPair) {
    m_strPair = currencyPair.substr(0, 7);
}

// The combo is filled anew, so the pair chosen before is selected again from m_strPair. With no
// pair chosen there is nothing to restore.
void Scr3006Form::OnChangeCurrencyList() {
    InitCodeCombo(this, m_pProductCombo, true, true);
    if (!m_strPair.empty())
        SelCodeCombo(m_pProductCombo, m_strPair);
}

void Scr3006Form::ShowServerTime() {
    m_strip->ShowSearchTime(MasterManager()->GetServerTime().ToTm());
}

// Needs m_search and m_strip, so it cannot run before OnInitialUpdate has created them. Filters
// left blank are omitted from the request rather than sent empty.
void Scr3006Form::Search() {
    std::string newSettle = m_pNewSettleCombo->currentText().toStdString();
    if (!newSettle.empty())
        newSettle = MasterManager()->GetCodeToStr("新規決済", newSettle);
    std::string side = m_pSideCombo->currentText().toStdString();
    if (!side.empty())
        side = MasterManager()->GetCodeToStr("売買", side);
    std::string from, to;
    // When the dates are refused, the callback shows the message for the error code and no request
    // is started. The shown list and the stored period then stay as they are.
    const bool dated = m_strip->ReadDates(from, to, [this](const std::string& code) {
        KXMessageBox(GetParentWnd(), MasterManager()->GetErrorMessage(code), "", 0);
    });
    if (dated) {
        kxl::RefCountedPtr<kxl::MappedMessage> message(new kxl::MappedMessage());
        message->header().setMessageTypeId(kExecutionsPath);
        message->header().setMessageKind(kxl::MESSAGE_REQUEST);
        message->setFieldValue("pageSize", kListPageSize);
        // Paging starts at page 0; the paged search asks for the pages after it.
        message->setFieldValue("pageNo", "0");
        // The product is named by its pair behind a fixed prefix: "USD/JPY" becomes
        // "SPOT_USD/JPY".
        if (!m_strPair.empty())
            message->setFieldValue("productId", "SPOT_" + m_strPair);
        if (!newSettle.empty())
            message->setFieldValue("isCloseOrder", newSettle);
        if (!side.empty())
            message->setFieldValue("buySellType", side);
        message->setFieldValue("fromExecutionYmdDate", from);
        message->setFieldValue("toExecutionYmdDate", to);
        m_search->Start(kxl::RefCountedPtr<kxl::VodavoZeverMessage>(message.get()));
        // The export names the period of the list it holds.
        const auto slashed = [](const std::string& ymd) {
            // Eight characters are cut at offsets 4 and 6, YYYYMMDD becoming YYYY/MM/DD. A text of
            // another length is passed on unchanged.
            return ymd.size() == 8 ? ymd.substr(0, 4) + "/" + ymd.substr(4, 2) + "/" + ymd.substr(6)
                                   : ymd;
        };
        m_strPeriod = slashed(from) + "～" + slashed(to);
    }
    // The label shows when the search was asked for, not when its reply arrived.
    ShowServerTime();
}

void Scr3006Form::OnPage(const kxl::RefCountedPtr<kxl::VodavoZeverMessage>& reply, bool firstPage) {
    // A new search can replace one that has already delivered pages, so the first page throws away
    // whatever was gathered before. Later pages append.
    if (firstPage)
        m_pending.clear();
    // Every page carries the totals of the whole result; the last page's are shown.
    m_strPendingSettle = GetStringValue(reply, "settlePlSummary", true);
    m_strPendingSwap = GetStringValue(reply, "swapPlSummary", true);
    m_strPendingCommission = GetStringValue(reply, "commissionAmountSummary", true);
    // A page without a list ends nothing by itself: the paging counts decide the last page.
    const kxl::ListData* entries = ReplyListOf(*reply, "executionList");
    if (entries == nullptr)
        return;
    // Room is made for the records already held plus those of this page, so appending the page
    // does not reallocate: 100 held and 50 arriving need 150.
    m_pending.reserve(m_pending.size() + static_cast<std::size_t>(entries->getCount()));
    ForEachReplyRecord(*entries, [this](const kxl::RecordData& entry) {
        m_pending.push_back(executionhistory::ReadExecution(entry));
    });
}

// Records and totals change together and only here, so the list and the sums above it belong to
// the same search. An empty result also passes through and clears the list.
void Scr3006Form::OnSearchDone() {
    m_records = std::move(m_pending);
    // A moved-from vector is valid but its content is unspecified; clear() makes it empty for
    // certain.
    m_pending.clear();
    m_strSettleTotal = m_strPendingSettle;
    m_strSwapTotal = m_strPendingSwap;
    m_strCommissionTotal = m_strPendingCommission;
    ShowTotals();
    FillList();
}

void Scr3006Form::OnSearchFailed(const ReplyOutcome& outcome) {
    // The shown list and totals stay as they were.
    m_pending.clear();
    if (outcome.kind == ReplyKind::Timeout) {
        // No reply, or a paging that made no progress: the form's own text, as every list says.
        ShowTimeoutText();
        // Without this return the general failure handling below would run for the timeout as
        // well.
        return;
    }
    ReplyFailureScreen screen;
    // The box callback leaves the choice of text to HandleReplyFailure; the form only supplies the
    // parent window to show it on.
    screen.box = [this](const std::string& text) { KXMessageBox(GetParentWnd(), text, "", 0); };
    HandleReplyFailure(outcome, screen);
}

void Scr3006Form::ShowTotals() {
    ScopedGridUpdateLock lock(*m_pTotals);
    m_pTotals->SetCellValue(0, 1, m_strSettleTotal, false, true, true);
    m_pTotals->SetCellValue(0, 3, m_strSwapTotal, false, true, true);
    m_pTotals->SetCellValue(0, 5, m_strCommissionTotal, false, true, true);
    // The value cells are coloured by their own sign, so the colours are redrawn once the three
    // new texts are in place.
    m_pTotals->RedrawBlockColor();
}

void Scr3006Form::FillList() {
    ScopedGridUpdateLock lock(*m_pList);
    // The row count is set before any cell is written, so that the rows addressed below exist.
    // With no records the count is 0 and the loop is skipped.
    m_pList->SetDataCount(static_cast<uint32_t>(m_records.size()), false, true);
    for (std::size_t i = 0; i < m_records.size(); ++i) {
        const std::array<std::string, executionhistory::kColumns> texts =
            executionhistory::ExecutionRowTexts(m_records[i]);
        for (int c = 0; c < executionhistory::kColumns; ++c) {
            // Skipping these two leaves the hidden column and the flag's picture cell untouched;
            // their entries in texts are empty.
            if (c == executionhistory::kColMethod || c == executionhistory::kColFlag)
                continue;
            m_pList->SetCellValue(static_cast<uint32_t>(i), static_cast<uint32_t>(c), texts[c],
                                  false, true, true);
        }
    }
    m_pList->RedrawBlockColor();
    // After a new result the list goes back to its start. The top row is given as the number of
    // header rows, 1 with the header from SetUpList.
    m_pList->setTopRow(m_pList->GetHeaderRows());
}

// The period is added to a fresh spec on each call, since the static ExportSpec knows nothing of
// the form's state.
std::string Scr3006Form::Export() {
    GridExportSpec spec = ExportSpec();
    spec.period = m_strPeriod;
    return ExportGridToWorkbook(GetParentWnd(), *m_pList, spec, CurrentListExportTarget());
}

void Scr3006Form::OnGridDoubleClickedRowCol(QWidget* grid, int32_t row, int32_t col) {
    // Acts only on the pair column of the list, and only if the user's settings turn the
    // double-click on; the totals grid is ignored.
    if (grid != m_pList || col != executionhistory::kColPair ||
        !LoginInfoManager()->IsCurrencyDblClickOrderScreen())
        return;
    // The pair is read from the cell because the list can be sorted, and then a grid row need not
    // match the same index in m_records.
    const std::string pair =
        m_pList->GetCellValue(static_cast<uint32_t>(row), static_cast<uint32_t>(col));
    // The grid starts with empty rows, and a double-click on one of them has no pair to hand over.
    if (pair.empty())
        return;
    CLinkCurrencyInfo info;
    info.firstText = pair;
    // The hand-over points at the local info, so info is declared first and outlives it.
    // OpenScreen has to be called while handOver is in scope, and with the same link name, for the
    // new screen to find the pair.
    ScopedLinkHandOver handOver(*this, kLinkCurrencyInfo3006, &info);
    OpenScreen(std::to_string(LoginInfoManager()->GetCurrencyDblClickOrderScreen()),
               kLinkCurrencyInfo3006);
}

platform::MessageResult Scr3006Form::WindowProc(platform::Message& message) {
    // The grid's own export entry arrives as this message and takes the same path as the button.
    // Returning 0 ends the handling here; other messages go on to the base class.
    if (message.message == kGridExcelExport) {
        Export();
        return 0;
    }
    return CKXFormView::WindowProc(message);
}

void Scr3006Form::RemoveVodavoZeverInfo() {
    // The search is stopped before the base class does its part. The pointer is still null if this
    // is called before OnInitialUpdate.
    if (m_search)
        m_search->Stop();
    CKXFormView::RemoveVodavoZeverInfo();
}
