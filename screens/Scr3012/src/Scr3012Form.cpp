/*
 * Shows the product terms in one grid that is filled by a chain of asynchronous requests.
 * CreateForm must succeed first, because it finds the grid that the other methods use unchecked;
 * OnInitialUpdate then sets up the columns and sends the account request. Each good reply comes to
 * OnOutcome, which stores its data and sends the next request, until the margin reply completes
 * m_rows and FillGrid shows them. The grid rows and m_rows share one order, which the double-click
 * relies on to find its pair.
 */
#include "Scr3012Form.h"

#include <iterator>

#include "KXBizManager/login/CLoginInfoManager.h"
#include "KXBizManager/master/CMasterManager.h"
#include "KXBizManager/records/CAccountInfo.h"
#include "KXBizManager/reply/ReplyStatus.h"
#include "KXCommonLib/kit/ScopedLinkHandOver.h"
#include "KXGridEx/grid/CKXGrid.h"
#include "KXGridEx/kit/ListGridFill.h"
#include "ProductTermsRows.h"
#include "platform/ui/TemplateDialog.h"
#include "platform/ui/WindowOps.h"
#include "tradeagent-api/MappedMessage.h"

namespace {

using platform::grid::kAlignCenter;
using platform::grid::kAlignLeft;
using platform::grid::kAlignRight;

// The paths serve twice: Send puts them in the message header, and OnOutcome compares the
// outcome's path with them to tell which step was answered.
constexpr const char* kAccountPath3012 = "account/GetAccountInfo";
constexpr const char* kProductsPath = "util/GetAllProductList";
constexpr const char* kMarginPath = "market/GetFxEMarginProductMasterList";
// One flag column plus the eight texts of ProductTermsCells; titles, widths and body cells are all
// indexed by this count.
constexpr int kColumns3012 = 9;

}  // namespace

Scr3012Form::Scr3012Form() = default;

Scr3012Form::~Scr3012Form() {
    OnDestroy();
}

platform::ui::DialogTemplate Scr3012Form::Template() {
    platform::ui::DialogTemplate t;
    t.id = 3012;
    t.cx = 826;
    t.cy = 546;
    t.fontFace = "MS UI Gothic";
    t.fontPoints = 6;
    platform::ui::DialogItem grid;
    grid.id = kIdGrid;
    grid.kind = platform::ui::ControlKind::Custom;
    grid.x = 3;
    grid.y = 3;
    grid.cx = 822;
    grid.cy = 542;
    t.items = {grid};
    return t;
}

bool Scr3012Form::CreateForm(QWidget* parent) {
    platform::ui::ControlFactory factory;
    factory.setCreator(kIdGrid, [](QWidget* p, const platform::ui::DialogItem&) -> QWidget* {
        return new CKXGrid(p);
    });
    if (!Create(parent, Template(), factory))
        return false;
    for (QWidget* child : platform::ui::ChildWindows(this)) {
        // The cast relies on the creator registered above, which makes a CKXGrid for this id.
        if (platform::ui::ControlIdOf(child) == kIdGrid)
            m_pGrid = static_cast<CKXGrid*>(child);
    }
    return m_pGrid != nullptr;
}

void Scr3012Form::OnInitialUpdate() {
    CKXFormView::OnInitialUpdate();
    const CColorInfo colors[] = {{kIdGrid, 1, -1, -1, -1, 3, 3}};
    const CCtrlManager::CBorderInfo anchor{
        kIdGrid, {1, 0, kEdgeLeft}, {1, 0, kEdgeTop}, {1, 0, kEdgeRight}, {1, 0, kEdgeBottom}};
    SetControlInfo(colors, static_cast<int32_t>(std::size(colors)), nullptr, 0, &anchor, 1, true);
    m_pGrid->Initialize(0, false, "");
    SetUpGrid();
    // Sent last, so the grid has its columns before any reply can fill it.
    Send(kAccountPath3012);
}

void Scr3012Form::SetUpGrid() {
    static const char* const kTitles[kColumns3012] = {"取扱商品",
                                                      "",
                                                      "商品名",
                                                      "取引単位",
                                                      "呼び値",
                                                      "必要証拠金\n(１取引単位あたり)",
                                                      "うち証拠金基準額\n(１取引単位あたり)",
                                                      "発注上限枚数",
                                                      "プライスリミット"};
    // The unit and tick columns fit "1,000,000 MXN" and "0.00001 USD" in the user font; the margin
    // columns give up the difference.
    static const int kWidths[kColumns3012] = {25, 66, 132, 95, 95, 110, 110, 90, 90};
    tagGridHeaderInfo& header = m_pGrid->SetGridHeaderInfo(1, kColumns3012);
    header.nRowHeight = 40;
    for (int c = 0; c < kColumns3012; ++c) {
        tagGridHeaderCellInfo& cell = header.ppCells[0][static_cast<std::size_t>(c)];
        cell.szTitle = kTitles[c];
        cell.nWidth = kWidths[c];
        cell.nHorzAlign = kAlignCenter;
    }
    // Column 0 carries the title for the flag and the pair together, which is why the title of
    // column 1 is empty.
    header.ppCells[0][0].bCover = true;
    header.ppCells[0][0].nCoverCols = 1;
    m_pGrid->ApplyGridHeaderInfo(false);

    tagGridStyleInfo& style = m_pGrid->GetGridStyleInfo(true);
    style.nInitRows = 23;
    style.bTrackColWidth = false;
    m_pGrid->ApplyGridStyleInfo();

    tagGridBodyInfo& body = m_pGrid->SetGridBodyInfo(1, kColumns3012);
    body.nRowHeight = 20;
    for (int c = 0; c < kColumns3012; ++c) {
        tagGridBaseCellInfo& cell = body.ppCells[0][static_cast<std::size_t>(c)];
        cell.bVisible = true;
        cell.nWidth = kWidths[c];
        // The flag is centred, pair and name (columns 1 and 2) are left-aligned, and the figures
        // in columns 3 to 8 are right-aligned.
        cell.nHorzAlign = c == 0 ? kAlignCenter : c <= 2 ? kAlignLeft : kAlignRight;
    }
    tagGridBaseCellInfo& flag = body.ppCells[0][0];
    flag.nVertAlign = 0;
    flag.wControl = kControlBitmapButton;
    // The picture is chosen through the reference column, the pair, so the flag cell itself needs
    // no text.
    flag.ctrl.szCondition = "国旗";
    flag.ctrl.nRefCol = kPairColumn;
    body.ppCells[0][kPairColumn].nCursor = 1;
    // The two margins and the order limit arrive from ProductTermsCells without commas, so the
    // grid groups them. The other figures are already grouped and carry a currency.
    for (int c : {5, 6, 7}) {
        body.ppCells[0][static_cast<std::size_t>(c)].bFormat = true;
        body.ppCells[0][static_cast<std::size_t>(c)].bComma = true;
    }
    m_pGrid->ApplyGridBodyInfo(0, -1, false);
}

void Scr3012Form::Send(const char* path, const std::string& searchDate) {
    kxl::RefCountedPtr<kxl::MappedMessage> message(new kxl::MappedMessage());
    message->header().setMessageTypeId(path);
    message->header().setMessageKind(kxl::MESSAGE_REQUEST);
    // Only the margin request passes a date; the account and product requests go out without this
    // field.
    if (!searchDate.empty())
        message->setFieldValue("searchYmdDate", searchDate);
    asyncRequestWith(
        kxl::RefCountedPtr<kxl::VodavoZeverMessage>(message.get()),
        [this](const ReplyOutcome& outcome) { OnOutcome(outcome); }, true);
}

void Scr3012Form::OnOutcome(const ReplyOutcome& outcome) {
    // The next request is sent only from the success branches below, so returning here ends the
    // chain.
    if (!outcome.IsGood()) {
        ShowFailure(outcome);
        return;
    }
    const std::string path = outcome.Path();
    if (path == kAccountPath3012) {
        // Must be stored before the margin reply arrives, since ApplyMarginRows is given the group
        // read back from this record.
        LoginInfoManager()->GetAccountInfo()->marginGroupId =
            GetStringValue(outcome.reply, "marginGroupId");
        Send(kProductsPath);
    } else if (path == kProductsPath) {
        bool hasList = false;
        m_rows = ReadProductRows(
            *outcome.reply,
            [](const std::string& pair) { return MasterManager()->GetPriceFormat(pair); },
            &hasList);
        // An empty product list still leads to the margin request; a reply without the list stops
        // the chain here.
        if (hasList)
            Send(kMarginPath, MasterManager()->GetCurrentFrontDate());
    } else if (path == kMarginPath) {
        // The grid is filled only once the margins are in the rows, so it never shows products
        // still waiting for them.
        if (ApplyMarginRows(*outcome.reply, LoginInfoManager()->GetAccountInfo()->marginGroupId,
                            m_rows))
            FillGrid();
    }
}

void Scr3012Form::FillGrid() {
    std::vector<ListGridRecordTexts> records;
    records.reserve(m_rows.size());
    for (const CProductInfoData& row : m_rows) {
        std::vector<std::string> line = ProductTermsCells(row);
        // Shifts the eight texts to columns 1 to 8, so the pair lands in kPairColumn.
        line.insert(line.begin(), std::string());  // the flag picture
        records.emplace_back().push_back(std::move(line));
    }
    FillListGrid(*m_pGrid, records);
    m_pGrid->setTopRow(0);
}

void Scr3012Form::OnGridDoubleClickedRowCol(QWidget* grid, int32_t row, int32_t col) {
    // A negative row must be ruled out before the cast, which would turn it into a huge index. The
    // bounds check also covers clicks on grid rows beyond the data, and the last test is the
    // user's setting for this double-click.
    if (grid != m_pGrid || col != kPairColumn || row < 0 ||
        static_cast<std::size_t>(row) >= m_rows.size() ||
        !LoginInfoManager()->IsCurrencyDblClickOrderScreen())
        return;
    CLinkCurrencyInfo info;
    info.firstText = m_rows[static_cast<std::size_t>(row)].currencyPair;
    // Publishes a pointer to the local info under the link name, so OpenScreen has to run while
    // both are alive. Being declared after info, handOver is destroyed first, and the link store
    // is not left with a dangling pointer.
    ScopedLinkHandOver handOver(*this, "LINK_CURRENCY_INFO", &info);
    OpenScreen(std::to_string(LoginInfoManager()->GetCurrencyDblClickOrderScreen()),
               "LINK_CURRENCY_INFO");
}

void Scr3012Form::ShowFailure(const ReplyOutcome& outcome) {
    if (outcome.kind == ReplyKind::Timeout) {
        ShowTimeoutText();
        return;
    }
    ::ShowReplyError(outcome, [this](const std::string& text) {
        // The box belongs to the parent window when there is one, otherwise to the form itself.
        KXMessageBox(GetParentWnd() ? GetParentWnd() : this, text, "", 0);
    });
}
