/*
 * Builds two grids, asks for the commission rank once and shows the answer in them. CreateForm
 * must succeed first, since it finds the two grid pointers that OnInitialUpdate uses without a
 * check. OnInitialUpdate then lays out both grids and sends the request as its last step. A good
 * outcome is read into m_view, from which both grids are filled; a failed one ends in a message
 * and touches neither m_view nor the grids.
 */
#include "Scr3015Form.h"

#include <iterator>

#include "KXBizManager/master/CMasterManager.h"
#include "KXCommonLib/controls/CKXStatic.h"
#include "KXGridEx/grid/CKXGrid.h"
#include "KXGridEx/grid/ScopedGridUpdateLock.h"
#include "KXGridEx/kit/ListGridFill.h"
#include "platform/ui/TemplateDialog.h"
#include "platform/ui/WindowOps.h"
#include "tradeagent-api/MappedMessage.h"

namespace {

using platform::grid::kAlignCenter;
using platform::grid::kAlignRight;

using platform::ui::ControlKind;
using platform::ui::DialogItem;
using platform::ui::TemplateItem;

constexpr const char* kRankPath = "reference/GetFxECommMasterInfo";

// A cell in the label colours (141-146) or the value colours (147-152), solid borders.
template <typename Cell>
void TableColours(Cell& cell, bool label) {
    // The six colours follow each other from the base: text, background, then the left, top, right
    // and bottom borders. A label cell therefore has text 141, background 142 and borders 143 to
    // 146; a value cell has 147, 148 and 149 to 152.
    const int base = label ? 141 : 147;
    cell.nTextColor = base;
    cell.nBackColor = base + 1;
    cell.nLeftStyle = cell.nTopStyle = cell.nRightStyle = cell.nBottomStyle = 0;
    cell.nLeftColor = base + 2;
    cell.nTopColor = base + 3;
    cell.nRightColor = base + 4;
    cell.nBottomColor = base + 5;
}

}  // namespace

Scr3015Form::Scr3015Form() = default;

Scr3015Form::~Scr3015Form() {
    // The members of this class still exist while the destructor body runs, so the teardown
    // happens before m_view is destroyed.
    OnDestroy();
}

platform::ui::DialogTemplate Scr3015Form::Template() {
    platform::ui::DialogTemplate t;
    t.id = 3015;
    t.cx = 684;
    t.cy = 124;
    t.fontFace = "MS UI Gothic";
    t.fontPoints = 6;
    // The ids tie each item to its creator in CreateForm and to its colour entry in
    // OnInitialUpdate, so a changed id has to change in all of them. The hidden note lies partly
    // over the area of the group grid.
    t.items = {
        TemplateItem(kIdSummaryGrid, ControlKind::Custom, 2, 3, 679, 26, platform::ui::kStyleNone,
                     ""),
        TemplateItem(kIdGroupGrid, ControlKind::Custom, 2, 33, 273, 86, platform::ui::kStyleNone,
                     ""),
        TemplateItem(kIdNote, ControlKind::Static, 3, 41, 400, 14, platform::ui::kStyleHidden,
                     "※翌営業日以降の取引に適用される手数料金額を表示しています。"),
    };
    return t;
}

// Registers a creator for each control id, builds the controls from the template and then looks
// the grids up by id. Returns false when the creation fails or either grid is not found; the form
// must not be initialised in that case.
bool Scr3015Form::CreateForm(QWidget* parent) {
    platform::ui::ControlFactory factory;
    for (int32_t id : {kIdSummaryGrid, kIdGroupGrid}) {
        factory.setCreator(
            id, [](QWidget* p, const DialogItem&) -> QWidget* { return new CKXGrid(p); });
    }
    factory.setCreator(kIdNote, [](QWidget* p, const DialogItem& item) -> QWidget* {
        auto* label = new CKXStatic(p);
        label->SetWindowText(item.text);
        return label;
    });
    if (!Create(parent, Template(), factory))
        return false;
    // The casts to CKXGrid hold because the factory above makes a CKXGrid for exactly these two
    // ids. The note is not kept, as no later step needs it.
    for (QWidget* child : platform::ui::ChildWindows(this)) {
        const int32_t id = platform::ui::ControlIdOf(child);
        if (id == kIdSummaryGrid)
            m_pSummary = static_cast<CKXGrid*>(child);
        else if (id == kIdGroupGrid)
            m_pGroups = static_cast<CKXGrid*>(child);
    }
    return m_pSummary != nullptr && m_pGroups != nullptr;
}

void Scr3015Form::OnInitialUpdate() {
    CKXFormView::OnInitialUpdate();
    const CColorInfo colors[] = {
        {kIdNote, 1, 16, 11, -1, 3, 41},
        {kIdSummaryGrid, 1, -1, -1, -1, 3, 3},
        {kIdGroupGrid, 1, -1, -1, -1, 3, 33},
    };
    const CCtrlManager::CBorderInfo anchor{
        kIdGroupGrid, {1, 0, kEdgeLeft}, {1, 0, kEdgeTop}, {1, 0, kEdgeRight}, {1, 0, kEdgeBottom}};
    SetControlInfo(colors, static_cast<int32_t>(std::size(colors)), nullptr, 0, &anchor, 1, true);
    // Each grid is initialised before its layout is set, and the request goes out last, so the
    // cells that ShowSummary writes exist before an outcome is handled.
    m_pSummary->Initialize(1, false, "");
    m_pGroups->Initialize(0, false, "");
    SetUpSummary();
    SetUpGroups();
    RequestRank();
}

// Lays out the single row as three pairs of label and value. The value cells start with empty
// texts and are filled by ShowSummary.
void Scr3015Form::SetUpSummary() {
    ScopedGridUpdateLock lock(*m_pSummary);
    tagGridTableInfo& table = m_pSummary->SetGridTableInfo(1, 6);
    // The period needs 170 pixels in the user font; the amount gives up the difference.
    static const int kWidths[6] = {105, 170, 105, 85, 105, 105};
    static const char* const kLabels[6] = {"集計期間",       "", "累積取引枚数", "",
                                           "次回リセット日", ""};
    for (std::size_t c = 0; c < 6; ++c) {
        tagGridTableCellInfo& cell = table.ppCells[0][c];
        // Even columns (0, 2, 4) are labels and odd ones (1, 3, 5) values. ShowSummary writes to
        // columns 1, 3 and 5, so a change of the column order must be made there too.
        const bool label = c % 2 == 0;
        cell.SetTableDefaults(label);
        TableColours(cell, label);
        cell.nWidth = kWidths[c];
        // Column 3 holds the traded units, the one number of the row.
        cell.nHorzAlign = c == 3 ? kAlignRight : kAlignCenter;
        cell.bWrapText = false;
        cell.szText = kLabels[c];
    }
    m_pSummary->ApplyGridTableInfo(false);
}

void Scr3015Form::SetUpGroups() {
    tagGridHeaderInfo& header = m_pGroups->SetGridHeaderInfo(1, 2);
    header.nRowHeight = 20;
    static const char* const kTitles[2] = {"累積取引枚数", "手数料グループ"};
    static const int kWidths[2] = {105, 150};
    for (std::size_t c = 0; c < 2; ++c) {
        tagGridHeaderCellInfo& cell = header.ppCells[0][c];
        cell.szTitle = kTitles[c];
        cell.nWidth = kWidths[c];
        cell.nHorzAlign = kAlignCenter;
    }
    m_pGroups->ApplyGridHeaderInfo(false);

    tagGridStyleInfo& style = m_pGroups->GetGridStyleInfo(true);
    style.nInitRows = 0;
    style.bBlockColor = false;
    style.bTrackColWidth = false;
    m_pGroups->ApplyGridStyleInfo();
    m_pGroups->SetSelectionNone();

    tagGridBodyInfo& body = m_pGroups->SetGridBodyInfo(1, 2);
    body.nRowHeight = 20;
    for (std::size_t c = 0; c < 2; ++c) {
        // The body takes its widths from the array used for the header, which keeps the two
        // aligned; the threshold column is coloured as a label, the group name as a value.
        tagGridBaseCellInfo& cell = body.ppCells[0][c];
        cell.bVisible = true;
        cell.nWidth = kWidths[c];
        cell.nHorzAlign = kAlignCenter;
        TableColours(cell, c == 0);
    }
    m_pGroups->ApplyGridBodyInfo(0, -1, false);
}

void Scr3015Form::RequestRank() {
    kxl::RefCountedPtr<kxl::MappedMessage> message(new kxl::MappedMessage());
    message->header().setMessageTypeId(kRankPath);
    message->header().setMessageKind(kxl::MESSAGE_REQUEST);
    message->setFieldValue("ymdFrontDate", MasterManager()->GetCurrentFrontDate());
    // The callback holds a plain pointer to the form, so it may run only while the form exists.
    asyncRequestWith(
        kxl::RefCountedPtr<kxl::VodavoZeverMessage>(message.get()),
        [this](const ReplyOutcome& outcome) { OnRankOutcome(outcome); }, true);
}

void Scr3015Form::OnRankOutcome(const ReplyOutcome& outcome) {
    if (!outcome.IsGood()) {
        ShowFailure(outcome);
        return;
    }
    // The whole view is replaced before either grid is drawn, because ShowSummary and FillGroups
    // take their texts from m_view alone.
    m_view = ReadCommissionRank(*outcome.reply);
    ShowSummary();
    FillGroups();
}

void Scr3015Form::ShowSummary() {
    ScopedGridUpdateLock lock(*m_pSummary);
    m_pSummary->SetCellValue(0, 1, m_view.period, false, true, true);
    m_pSummary->SetCellValue(0, 3, m_view.accumulated, false, true, true);
    m_pSummary->SetCellValue(0, 5, m_view.nextReset, false, true, true);
}

void Scr3015Form::FillGroups() {
    // Each record holds its texts in column order: threshold, then group name, as in kTitles. With
    // no groups the list is empty and the grid is filled with no rows.
    std::vector<ListGridRecordTexts> records;
    records.reserve(m_view.groups.size());
    for (const CTesuryoInfo& group : m_view.groups)
        records.push_back({{CommissionThresholdText(group), group.commissionGroupName}});
    FillListGrid(*m_pGroups, records);
    m_pGroups->setTopRow(0);
}

// A timeout has its own text and ends here; the other failures go to the global ShowReplyError,
// which gets a callback that opens the box over the parent window, or over the form itself when
// there is no parent.
void Scr3015Form::ShowFailure(const ReplyOutcome& outcome) {
    if (outcome.kind == ReplyKind::Timeout) {
        ShowTimeoutText();
        return;
    }
    ::ShowReplyError(outcome, [this](const std::string& text) {
        KXMessageBox(GetParentWnd() ? GetParentWnd() : this, text, "", 0);
    });
}
