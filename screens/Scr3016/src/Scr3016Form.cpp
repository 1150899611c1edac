/*
 * Shows the state history of one order in a grid under a caption with its number. CreateForm has
 * to succeed first, as it finds the controls that the later steps use without a check.
 * OnInitialUpdate lays out the grid, takes the order number and currency pair from the linked
 * order block and sends one request. The outcome comes back through a callback: a good reply is
 * read into m_history and drawn row by row, a failed one is turned into a message.
 */
#include "Scr3016Form.h"

#include <iterator>

#include "KXBizManager/records/CLinkOrderInfo.h"
#include "KXCommonLib/controls/CKXStatic.h"
#include "KXCommonLib/kit/DialogLinkItems.h"
#include "KXGridEx/grid/CKXGrid.h"
#include "KXGridEx/grid/ScopedGridUpdateLock.h"
#include "platform/ui/TemplateDialog.h"
#include "platform/ui/WindowOps.h"
#include "tradeagent-api/MappedMessage.h"

namespace {

using platform::grid::kAlignCenter;
using platform::grid::kAlignLeft;
using platform::grid::kAlignRight;

using platform::ui::ControlKind;
using platform::ui::DialogItem;
using platform::ui::TemplateItem;

constexpr const char* kHistoryPath3016 = "reference/GetOrderStateHistory";
// Serves both as the caption's text in the template and as the prefix when the order number is
// added.
constexpr const char* kCaptionText = "注文受付番号：";

struct Column3016 {
    const char* title;
    int width;
    int align;
};
// Entry c describes the text at index c of a StatusHistoryRow, so the order here must match
// StatusHistoryRowTexts, and a new column needs a change in both and in kStatusHistoryColumns.
const Column3016 kColumns3016[kStatusHistoryColumns] = {
    {"更新日時", 170, kAlignCenter}, {"イベント", 90, kAlignCenter},
    {"注文状況", 100, kAlignCenter}, {"価格", 65, kAlignRight},
    {"発注数量", 65, kAlignRight},   {"約定累計", 65, kAlignRight},
    {"約定価格", 65, kAlignRight},   {"失効数量", 65, kAlignRight},
    {"期限", 130, kAlignCenter},     {"備考", 65, kAlignLeft},
};

}  // namespace

Scr3016Form::Scr3016Form() = default;

Scr3016Form::~Scr3016Form() {
    // Runs while the members of this class still exist; they are destroyed only after this body.
    OnDestroy();
}

platform::ui::DialogTemplate Scr3016Form::Template() {
    platform::ui::DialogTemplate t;
    t.id = 3016;
    t.cx = 900;
    t.cy = 162;
    t.fontFace = "MS UI Gothic";
    t.fontPoints = 6;
    t.items = {
        TemplateItem(kIdCaption, ControlKind::Static, 3, 0, 300, 22, kCaptionText),
        TemplateItem(kIdGrid, ControlKind::Custom, 3, 26, 894, 132, "GRID"),
    };
    return t;
}

// Each control is made by the creator registered for its id and then found again by that id.
// Returns false when the creation fails or when the grid or the caption is missing.
bool Scr3016Form::CreateForm(QWidget* parent) {
    platform::ui::ControlFactory factory;
    factory.setCreator(kIdGrid,
                       [](QWidget* p, const DialogItem&) -> QWidget* { return new CKXGrid(p); });
    factory.setCreator(kIdCaption, [](QWidget* p, const DialogItem& item) -> QWidget* {
        auto* label = new CKXStatic(p);
        label->SetWindowText(item.text);
        return label;
    });
    if (!Create(parent, Template(), factory))
        return false;
    // The casts rely on the creators above, which make a CKXGrid for kIdGrid and a CKXStatic for
    // kIdCaption.
    for (QWidget* child : platform::ui::ChildWindows(this)) {
        const int32_t id = platform::ui::ControlIdOf(child);
        if (id == kIdGrid)
            m_pGrid = static_cast<CKXGrid*>(child);
        else if (id == kIdCaption)
            m_pCaption = static_cast<CKXStatic*>(child);
    }
    return m_pGrid != nullptr && m_pCaption != nullptr;
}

void Scr3016Form::OnInitialUpdate() {
    CKXFormView::OnInitialUpdate();
    const CColorInfo colors[] = {
        {kIdCaption, 1, 16, 11, -1, 3, 0},
        {kIdGrid, 1, -1, -1, -1, 3, 26},
    };
    SetControlInfo(colors, static_cast<int32_t>(std::size(colors)), nullptr, 0, nullptr, 0, true);
    m_pGrid->Initialize(0, false, "");
    // The grid is laid out before the order is looked up, so a form opened without an order still
    // shows its headings.
    SetUpGrid();

    DialogLinkItems items(*this);
    const auto* block = items.Pointer<CLinkOrderInfo>("LINK_ORDER_INFO");
    // With no linked order, or one without a number, there is nothing to ask for: no request is
    // sent and the caption keeps its bare label.
    if (block == nullptr || block->cOrderId.empty())
        return;
    // Both values are kept in members because the reply is handled after this function has
    // returned. The number is needed for the request and again to filter the entries; the pair
    // converts the quantities in FillHistory.
    m_strCurrencyPair = block->currencyPair;
    m_strOrderId = block->cOrderId;
    m_pCaption->SetWindowText(kCaptionText + m_strOrderId);
    RequestHistory();
}

void Scr3016Form::SetUpGrid() {
    ScopedGridUpdateLock lock(*m_pGrid);
    tagGridHeaderInfo& header = m_pGrid->SetGridHeaderInfo(1, kStatusHistoryColumns);
    header.nRowHeight = 20;
    for (int c = 0; c < kStatusHistoryColumns; ++c) {
        tagGridHeaderCellInfo& cell = header.ppCells[0][static_cast<std::size_t>(c)];
        cell.szTitle = kColumns3016[c].title;
        cell.nWidth = kColumns3016[c].width;
        cell.nHorzAlign = kAlignCenter;
    }
    m_pGrid->ApplyGridHeaderInfo(false);

    tagGridStyleInfo& style = m_pGrid->GetGridStyleInfo(true);
    style.nInitRows = kInitialRows;
    m_pGrid->ApplyGridStyleInfo();

    tagGridBodyInfo& body = m_pGrid->SetGridBodyInfo(1, kStatusHistoryColumns);
    body.nRowHeight = 20;
    for (int c = 0; c < kStatusHistoryColumns; ++c) {
        tagGridBaseCellInfo& cell = body.ppCells[0][static_cast<std::size_t>(c)];
        cell.bVisible = true;
        cell.nWidth = kColumns3016[c].width;
        // The headings are all centred, while the body follows the table: prices and quantities to
        // the right, the memo to the left.
        cell.nHorzAlign = kColumns3016[c].align;
        cell.bFormat = false;
    }
    m_pGrid->ApplyGridBodyInfo(0, -1, false);
}

void Scr3016Form::RequestHistory() {
    kxl::RefCountedPtr<kxl::MappedMessage> message(new kxl::MappedMessage());
    message->header().setMessageTypeId(kHistoryPath3016);
    message->header().setMessageKind(kxl::MESSAGE_REQUEST);
    // Only the order number is sent; the currency pair stays in the form.
    message->setFieldValue("COrderId", m_strOrderId);
    // The callback refers to the form by a plain pointer, so the form has to exist when it runs.
    asyncRequestWith(
        kxl::RefCountedPtr<kxl::VodavoZeverMessage>(message.get()),
        [this](const ReplyOutcome& outcome) { OnHistoryOutcome(outcome); }, true);
}

void Scr3016Form::OnHistoryOutcome(const ReplyOutcome& outcome) {
    if (outcome.IsGood()) {
        // A good reply without a history list gives false; m_history and the grid then stay as
        // they are, and no message appears.
        if (ReadOrderStatusHistory(*outcome.reply, m_strOrderId, m_history))
            FillHistory();
        return;
    }
    ReplyFailureScreen screen;
    // Gives the failure handler the form's own message box, so its texts appear over the same
    // window as those shown by ShowText directly.
    screen.box = [this](const std::string& text) { ShowText(text); };
    // The handler deals with the failure first. Its result matters only for the case below, where
    // all four conditions must hold: the action Restored, an agent error, the URL loading domain
    // and code 302.
    const ReplyFailureAction action = HandleReplyFailure(outcome, screen);
    // A redirect without a location leads nowhere: the request failed, and the user is told so
    // as for a request that got no answer.
    if (action == ReplyFailureAction::Restored && outcome.kind == ReplyKind::AgentError &&
        outcome.error.getDomain() == kxl::ErrorInfo::ErrorDomain_UrlLoading &&
        outcome.error.getErrorCode() == 302)
        ShowText(ReplyErrorText(kReplyTimeoutErrorCode, ""));
}

void Scr3016Form::FillHistory() {
    // The lock lasts to the end of the function, so the row count and all the cells change under
    // one lock.
    ScopedGridUpdateLock lock(*m_pGrid);
    // The row count is set before the cells, so that each row written below exists. An empty
    // history sets it to 0.
    m_pGrid->SetDataCount(static_cast<uint32_t>(m_history.size()), false, true);
    for (std::size_t i = 0; i < m_history.size(); ++i) {
        // Quantities and code texts are worked out here, at drawing time, from the raw fields in
        // m_history and the pair taken from the linked order.
        const StatusHistoryRow row = StatusHistoryRowTexts(m_history[i], m_strCurrencyPair);
        for (int c = 0; c < kStatusHistoryColumns; ++c)
            m_pGrid->SetCellValue(static_cast<uint32_t>(i), static_cast<uint32_t>(c),
                                  row[static_cast<std::size_t>(c)], false, true, true);
    }
}

void Scr3016Form::ShowText(const std::string& text) {
    // Without a parent window the form itself becomes the owner of the box.
    KXMessageBox(GetParentWnd() ? GetParentWnd() : this, text, "", 0);
}
