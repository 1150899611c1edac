/*
 * Fills a grid with the contracts of one order, from a history request sent while the form opens.
 * CreateForm builds the two controls and keeps pointers to them, so it must succeed before
 * OnInitialUpdate, which uses the grid unchecked. OnInitialUpdate lays out the grid, copies the
 * order's number and quantity from the linked block and sends the request. The reply arrives later
 * in OnContractsOutcome, which hands it to FillContracts or shows the failure. The order number
 * stays in a member because it is needed twice: for the request and for looking up the quantity
 * when the reply comes.
 */
#include "Scr3013Form.h"

#include <algorithm>
#include <iterator>

#include "KXBizManager/checks/OrderDisplayFormat.h"
#include "KXBizManager/master/CMasterManager.h"
#include "KXBizManager/orders/COrderInfoManager.h"
#include "KXBizManager/records/CLinkOrderInfo.h"
#include "KXBizManager/reply/ReplyList.h"
#include "KXBizManager/reply/ReplyStatus.h"
#include "KXCommonLib/controls/CKXStatic.h"
#include "KXCommonLib/kit/DialogLinkItems.h"
#include "KXGridEx/grid/CKXGrid.h"
#include "KXGridEx/grid/ScopedGridUpdateLock.h"
#include "platform/ui/TemplateDialog.h"
#include "platform/ui/WindowOps.h"
#include "tradeagent-api/MappedMessage.h"

namespace {

using platform::grid::kAlignCenter;
using platform::grid::kAlignRight;

using platform::ui::ControlKind;
using platform::ui::DialogItem;
using platform::ui::TemplateItem;

constexpr const char* kHistoryPath3013 = "reference/GetOrderStateHistory";
constexpr const char* kDummyContract = "DUMMY-0";

struct Column3013 {
    const char* title;
    int width;
    int align;
};
// The order of these rows is also the order of the cells array in FillContracts, so a column moved
// here must move there too. A row left out still compiles, with a null title and zero width at the
// end.
const Column3013 kColumnTable3013[Scr3013Form::kColumns] = {
    {"約定成立日時", 170, kAlignCenter},
    {"売買", 40, kAlignCenter},
    {"数量", 70, kAlignRight},
    {"約定価格", 65, kAlignRight},
};

// An execution time of digits: "YYYY/MM/DD" from 8 characters, with " hh:mm:ss" from 14 and
// ".mmm" for exactly 17; 7 characters or fewer unchanged.
std::string ExecutionTimeText(const std::string& t) {
    // Also keeps the substr calls below in range: for a text under 6 characters, substr(6, 2)
    // would throw.
    if (t.size() <= 7)
        return t;
    std::string out = t.substr(0, 4) + "/" + t.substr(4, 2) + "/" + t.substr(6, 2);
    // "202403051015" has 12 digits and stays "2024/03/05": hours and minutes without seconds are
    // dropped.
    if (t.size() > 13)
        out += " " + t.substr(8, 2) + ":" + t.substr(10, 2) + ":" + t.substr(12, 2);
    // Lengths 15 and 16 end at the seconds, since a partial millisecond group is not shown.
    if (t.size() == 17)
        out += "." + t.substr(14, 3);
    return out;
}

}  // namespace

Scr3013Form::Scr3013Form() = default;

Scr3013Form::~Scr3013Form() {
    // Runs while this class's members still exist; a call from a destructor cannot reach an
    // override in a class derived from this one.
    OnDestroy();
}

platform::ui::DialogTemplate Scr3013Form::Template() {
    platform::ui::DialogTemplate t;
    t.id = 3013;
    t.cx = 390;
    t.cy = 154;
    t.fontFace = "MS UI Gothic";
    t.fontPoints = 6;
    t.items = {
        TemplateItem(kIdCaption, ControlKind::Static, 3, 0, 200, 22, "■決済相手情報"),
        TemplateItem(kIdGrid, ControlKind::Custom, 3, 26, 384, 125, "GRID"),
    };
    return t;
}

bool Scr3013Form::CreateForm(QWidget* parent) {
    platform::ui::ControlFactory factory;
    // The creators are registered before Create, which gets the factory and the template together.
    // The ids tie each creator to its template item.
    factory.setCreator(kIdGrid,
                       [](QWidget* p, const DialogItem&) -> QWidget* { return new CKXGrid(p); });
    factory.setCreator(kIdCaption, [](QWidget* p, const DialogItem& item) -> QWidget* {
        auto* label = new CKXStatic(p);
        label->SetWindowText(item.text);
        return label;
    });
    if (!Create(parent, Template(), factory))
        return false;
    for (QWidget* child : platform::ui::ChildWindows(this)) {
        const int32_t id = platform::ui::ControlIdOf(child);
        // The casts are unchecked and rely on the creators above: kIdGrid must yield a CKXGrid and
        // kIdCaption a CKXStatic.
        if (id == kIdGrid)
            m_pGrid = static_cast<CKXGrid*>(child);
        else if (id == kIdCaption)
            m_pCaption = static_cast<CKXStatic*>(child);
    }
    return m_pGrid != nullptr && m_pCaption != nullptr;
}

void Scr3013Form::OnInitialUpdate() {
    CKXFormView::OnInitialUpdate();
    // The last two numbers of each entry repeat the control's x and y from Template(): 3, 0 for
    // the caption and 3, 26 for the grid.
    const CColorInfo colors[] = {
        {kIdCaption, 1, 16, 11, -1, 3, 0},
        {kIdGrid, 1, -1, -1, -1, 3, 26},
    };
    SetControlInfo(colors, static_cast<int32_t>(std::size(colors)), nullptr, 0, nullptr, 0, true);
    m_pGrid->Initialize(0, false, "");
    SetUpGrid();

    DialogLinkItems items(*this);
    const auto* block = items.Pointer<CLinkOrderInfo>("LINK_ORDER_INFO");
    // Without a block or an order number the dialog stays open with its empty rows and sends
    // nothing.
    if (block == nullptr || block->cOrderId.empty())
        return;
    // Both texts are copied, as the reply is handled after this function has returned and must not
    // depend on the opener's block.
    m_strOrderId = block->cOrderId;
    m_strOrderAmount = block->orderAmount;
    RequestContracts();
}

void Scr3013Form::SetUpGrid() {
    // Header, style and body are each edited through a reference and then handed over by their own
    // Apply call, all under one update lock.
    ScopedGridUpdateLock lock(*m_pGrid);
    tagGridHeaderInfo& header = m_pGrid->SetGridHeaderInfo(1, kColumns);
    header.nRowHeight = 20;
    for (int c = 0; c < kColumns; ++c) {
        tagGridHeaderCellInfo& cell = header.ppCells[0][static_cast<std::size_t>(c)];
        cell.szTitle = kColumnTable3013[c].title;
        cell.nWidth = kColumnTable3013[c].width;
        // Titles are centred in every column; the alignment from the table applies to the body
        // cells only, so quantity and price are right-aligned below a centred title.
        cell.nHorzAlign = kAlignCenter;
    }
    m_pGrid->ApplyGridHeaderInfo(false);

    tagGridStyleInfo& style = m_pGrid->GetGridStyleInfo(true);
    style.nInitRows = kInitialRows;
    m_pGrid->ApplyGridStyleInfo();

    tagGridBodyInfo& body = m_pGrid->SetGridBodyInfo(1, kColumns);
    body.nRowHeight = 20;
    for (int c = 0; c < kColumns; ++c) {
        tagGridBaseCellInfo& cell = body.ppCells[0][static_cast<std::size_t>(c)];
        cell.bVisible = true;
        cell.nWidth = kColumnTable3013[c].width;
        cell.nHorzAlign = kColumnTable3013[c].align;
        cell.bFormat = false;
    }
    m_pGrid->ApplyGridBodyInfo(0, -1, false);
}

void Scr3013Form::RequestContracts() {
    kxl::RefCountedPtr<kxl::MappedMessage> message(new kxl::MappedMessage());
    message->header().setMessageTypeId(kHistoryPath3013);
    message->header().setMessageKind(kxl::MESSAGE_REQUEST);
    message->setFieldValue("COrderId", m_strOrderId);
    // The base-class pointer is built from the raw one, so two handles share the message; this
    // relies on the reference count living in the message itself.
    asyncRequestWith(
        kxl::RefCountedPtr<kxl::VodavoZeverMessage>(message.get()),
        [this](const ReplyOutcome& outcome) { OnContractsOutcome(outcome); }, true);
}

void Scr3013Form::OnContractsOutcome(const ReplyOutcome& outcome) {
    // The reply is dereferenced only on this branch; failures go through HandleReplyFailure, with
    // the box owned by the parent window or, without one, by the form.
    if (outcome.IsGood()) {
        FillContracts(*outcome.reply);
        return;
    }
    ReplyFailureScreen screen;
    screen.box = [this](const std::string& text) {
        KXMessageBox(GetParentWnd() ? GetParentWnd() : this, text, "", 0);
    };
    HandleReplyFailure(outcome, screen);
}

void Scr3013Form::FillContracts(const kxl::RecordData& reply) {
    const kxl::ListData* contracts = ReplyListOf(reply, "contractList");
    // Leaves the grid as it was and the contract count at its earlier value, -1 if no list has
    // come yet.
    if (contracts == nullptr)
        return;
    // The quantity is the order's as the order manager holds it now, else the opener's text.
    std::string amount = m_strOrderAmount;
    // Looked up once, before the loop, so all rows of a reply show the same quantity; the records'
    // own amounts are not used.
    if (const COrderInfo* order = OrderInfoManager()->FindOrderInfo(m_strOrderId))
        amount = order->orderAmount;
    ScopedGridUpdateLock lock(*m_pGrid);
    // The list grows to the number of contracts when there are more than its first rows.
    m_pGrid->SetDataCount(static_cast<uint32_t>(contracts->getCount()), false, true);
    uint32_t row = 0;
    ForEachReplyRecord(*contracts, [&](const kxl::RecordData& record) {
        const auto text = [&](const char* name) { return GetStringValue(record, name, false); };
        if (text("fxEContractPK") != kDummyContract) {
            // Stays empty for a product the master data lacks, and the price is then shown as
            // received: "150.1" rather than "150.100" for USD/JPY.
            std::string format;
            if (const tagMASTER_INFO* info =
                    MasterManager()->GetCurrencyInfoByName(text("productName")))
                format = MasterManager()->GetPriceFormat(info->currencyPair);
            const std::string cells[kColumns] = {
                ExecutionTimeText(text("executionDateTime")),
                MasterManager()->GetCodeToStr("売買", text("buySellType")),
                amount,
                toViewPrice(format, text("executionPrice"), false),
            };
            for (uint32_t c = 0; c < kColumns; ++c)
                m_pGrid->SetCellValue(row, c, cells[c], false, true, true);
        }
        // Outside the condition on purpose: with C1, DUMMY-0, C3 the third contract lands in row 2
        // and row 1 stays blank.
        ++row;
    });
    // Counts the dummy rows too. An empty list gives 0, which tells it apart from the -1 of no
    // reply.
    m_nContracts = static_cast<int32_t>(row);
}
