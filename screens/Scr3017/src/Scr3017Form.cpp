/*
 * Shows one detail of an order in a caption and a one-column grid. OnInitialUpdate reads the link
 * block once and picks the mode from its detail-kind text: a list of child orders fills the rows
 * straight away, while a trail width or trigger price goes into a single cell. When the block
 * lacks that value, the history is requested and OnHistoryOutcome fills the cell later. The mode
 * and the order number are therefore stored before the request goes out, because the reply handler
 * reads both.
 */
#include "Scr3017Form.h"

#include <iterator>
#include <vector>

#include "KXBizManager/format/RateFormat.h"
#include "KXBizManager/master/CMasterManager.h"
#include "KXBizManager/records/CLinkOrderInfo.h"
#include "KXBizManager/reply/ReplyList.h"
#include "KXBizManager/reply/ReplyStatus.h"
#include "KXCommonLib/controls/CKXStatic.h"
#include "KXCommonLib/kit/DialogLinkItems.h"
#include "KXCommonLib/text/KXCommonUtil.h"
#include "KXGridEx/grid/CKXGrid.h"
#include "KXGridEx/grid/ScopedGridUpdateLock.h"
#include "platform/ui/TemplateDialog.h"
#include "platform/ui/WindowOps.h"
#include "tradeagent-api/MappedMessage.h"

namespace {

using platform::grid::kAlignCenter;

using platform::ui::ControlKind;
using platform::ui::DialogItem;
using platform::ui::TemplateItem;

constexpr const char* kHistoryPath3017 = "reference/GetOrderStateHistory";
// The kind is compared with these two texts exactly; a text that differs in any character is taken
// as a list of child orders.
constexpr const char* kTrailKind = "トレール";
constexpr const char* kTriggerKind = "トリガ指値";
// The height of the one-value grid, and what the form keeps below its top for it.
constexpr int kValueGridHeight = 21;
constexpr int kValueBandHeight = 25;

// One column of the given width, no header, rows rows, centred.
void SetUpColumn(CKXGrid& grid, int width, int rows) {
    // Header, style and body are each edited in place through the reference the grid returns and
    // then applied, so a new setting belongs before the Apply call of its own section.
    ScopedGridUpdateLock lock(grid);
    tagGridHeaderInfo& header = grid.SetGridHeaderInfo(1, 1);
    header.nRowHeight = 0;
    header.bHideColHeader = true;
    header.ppCells[0][0].nWidth = width;
    grid.ApplyGridHeaderInfo(false);
    tagGridStyleInfo& style = grid.GetGridStyleInfo(true);
    style.nInitRows = rows;
    grid.ApplyGridStyleInfo();
    tagGridBodyInfo& body = grid.SetGridBodyInfo(1, 1);
    body.nRowHeight = 20;
    tagGridBaseCellInfo& cell = body.ppCells[0][0];
    cell.bVisible = true;
    // The body cell repeats the width given to the header cell, so the two have to be changed
    // together.
    cell.nWidth = width;
    cell.nHorzAlign = kAlignCenter;
    cell.bFormat = false;
    grid.ApplyGridBodyInfo(0, -1, false);
}

}  // namespace

Scr3017Form::Scr3017Form() = default;

Scr3017Form::~Scr3017Form() {
    // Called here, while the members of this class still exist; by the time the base class's
    // destructor runs they are gone.
    OnDestroy();
}

platform::ui::DialogTemplate Scr3017Form::Template() {
    platform::ui::DialogTemplate t;
    t.id = 3013;
    t.cx = 110;
    t.cy = 132;
    t.fontFace = "MS UI Gothic";
    t.fontPoints = 6;
    // The grid ends at 26 + 103 = 129 of 132 units and at 3 + 104 = 107 of 110, which leaves the
    // same margin of 3 at the bottom and on the right as on the left.
    t.items = {
        TemplateItem(kIdCaption, ControlKind::Static, 3, 0, 104, 22, "■トレール値幅"),
        TemplateItem(kIdGrid, ControlKind::Custom, 3, 26, 104, 103, "GRID"),
    };
    return t;
}

// The creators have to be registered before Create, which builds the controls from the template.
// The children are then found by id, and the casts rely on the types the creators made. False
// means that a control is missing, and OnInitialUpdate must not run then, as it uses both pointers
// unchecked.
bool Scr3017Form::CreateForm(QWidget* parent) {
    platform::ui::ControlFactory factory;
    factory.setCreator(kIdGrid,
                       [](QWidget* p, const DialogItem&) -> QWidget* { return new CKXGrid(p); });
    factory.setCreator(kIdCaption, [](QWidget* p, const DialogItem& item) -> QWidget* {
        auto* label = new CKXStatic(p);
        // The caption starts with the template's text, the one for the trail width, so
        // OnInitialUpdate replaces it only in the other two modes.
        label->SetWindowText(item.text);
        return label;
    });
    if (!Create(parent, Template(), factory))
        return false;
    for (QWidget* child : platform::ui::ChildWindows(this)) {
        const int32_t id = platform::ui::ControlIdOf(child);
        if (id == kIdGrid)
            m_pGrid = static_cast<CKXGrid*>(child);
        else if (id == kIdCaption)
            m_pCaption = static_cast<CKXStatic*>(child);
    }
    return m_pGrid != nullptr && m_pCaption != nullptr;
}

void Scr3017Form::OnInitialUpdate() {
    CKXFormView::OnInitialUpdate();
    DialogLinkItems items(*this);
    const auto* block = items.Pointer<CLinkOrderInfo>("LINK_ORDER_INFO");
    // Without a link block the dialog keeps the template's caption, sets up no column and sends
    // nothing.
    if (block == nullptr)
        return;
    const CColorInfo colors[] = {
        {kIdCaption, 1, 16, 11, -1, 3, 0},
        {kIdGrid, 1, -1, -1, -1, 3, 26},
    };
    SetControlInfo(colors, static_cast<int32_t>(std::size(colors)), nullptr, 0, nullptr, 0, true);
    m_pGrid->Initialize(0, false, "");
    m_strOrderId = block->cOrderId;
    const std::string& kind = block->spareText3;
    if (kind != kTrailKind && kind != kTriggerKind) {
        m_mode = Mode::ChildOrders;
        ShowChildOrders(kind);
        return;
    }
    m_mode = kind == kTriggerKind ? Mode::TriggerPrice : Mode::TrailWidth;
    if (m_mode == Mode::TriggerPrice)
        m_pCaption->SetWindowText("■トリガ価格");
    m_pGrid->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_pGrid->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_pGrid->SetSelectionNone();
    SetUpColumn(*m_pGrid, 102, 1);
    // A value from the block is shown unformatted. The history is asked only when that value is
    // empty and there is an order number to ask for; with neither, the cell stays empty.
    const std::string& value =
        m_mode == Mode::TriggerPrice ? block->triggerPrice : block->trailDistance;
    if (!value.empty())
        ShowValue(value);
    else if (!m_strOrderId.empty())
        RequestHistory();
    // The height is read before the resize, which would otherwise leave only the new 21. A grid
    // 200 high, for example, takes 200 - 25 = 175 off the design height, and 25 - 21 = 4 remain
    // below the cell.
    const int former = m_pGrid->height();
    m_pGrid->resize(m_pGrid->width(), kValueGridHeight);
    ShrinkDesignHeight(former - kValueBandHeight);
}

void Scr3017Form::ShowChildOrders(const std::string& list) {
    m_pCaption->SetWindowText("■子注文番号");
    SetUpColumn(*m_pGrid, 85, kInitialRows);
    std::vector<std::string> pieces;
    GetStringParse(list, ",", pieces);
    ScopedGridUpdateLock lock(*m_pGrid);
    // The data count is set before the cells are written. "1001,,1003" gives three data rows with
    // the middle one empty, and the initial row count keeps five on screen.
    m_pGrid->SetDataCount(static_cast<uint32_t>(pieces.size()), false, true);
    for (std::size_t i = 0; i < pieces.size(); ++i)
        m_pGrid->SetCellValue(static_cast<uint32_t>(i), 0, pieces[i], false, true, true);
}

void Scr3017Form::ShowValue(const std::string& value) {
    m_pGrid->SetCellValue(0, 0, value, false, true, true);
}

void Scr3017Form::RequestHistory() {
    kxl::RefCountedPtr<kxl::MappedMessage> message(new kxl::MappedMessage());
    message->header().setMessageTypeId(kHistoryPath3017);
    message->header().setMessageKind(kxl::MESSAGE_REQUEST);
    // The request spells this field with a capital C, while the reply's records use "cOrderId";
    // the two are not interchangeable.
    message->setFieldValue("COrderId", m_strOrderId);
    // The second pointer is built from the raw one, which works only because the count lives in
    // the message itself. The callback captures this, so the form has to exist when it runs.
    asyncRequestWith(
        kxl::RefCountedPtr<kxl::VodavoZeverMessage>(message.get()),
        [this](const ReplyOutcome& outcome) { OnHistoryOutcome(outcome); }, true);
}

void Scr3017Form::OnHistoryOutcome(const ReplyOutcome& outcome) {
    if (!outcome.IsGood()) {
        ReplyFailureScreen screen;
        screen.box = [this](const std::string& text) {
            KXMessageBox(GetParentWnd() ? GetParentWnd() : this, text, "", 0);
        };
        HandleReplyFailure(outcome, screen);
        return;
    }
    // Set for a good reply only, and before the list is looked up, so a reply without the list
    // counts as answered too.
    m_bAnswered = true;
    const kxl::ListData* orders = ReplyListOf(*outcome.reply, "orderHistoryInfoList");
    if (orders == nullptr)
        return;
    // The value of the kind the dialog shows, from the order's own record (else the last one).
    std::string value;
    // Until the order's own record is met, each record overwrites the value, so the last one
    // stands if none matches. After a match the remaining records are passed over: with A1 "0.5"
    // and then P1 "-", order A1 keeps "0.500".
    bool own = false;
    ForEachReplyRecord(*orders, [&](const kxl::RecordData& record) {
        if (own)
            return;
        const std::string format =
            MasterManager()->GetPriceFormat(GetStringValue(record, "currencyPair", true));
        value = GetRateFormatData(
            format,
            GetStringValue(record, m_mode == Mode::TriggerPrice ? "triggerPrice" : "trailDistance",
                           false));
        own = GetStringValue(record, "cOrderId", true) == m_strOrderId;
    });
    // A "-" means the record has no such value, and the cell is left empty instead of showing the
    // dash.
    if (value != "-")
        ShowValue(value);
}
