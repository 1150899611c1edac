/*
 * Shows customer notices in three grids, one for each kind of sender, and opens the text of a
 * double-clicked one in the viewer screen. The first update prepares the grids and sends one list
 * request; OnList sorts the reply's records into m_notices and fills the grids from it. A double
 * click finds the notice again and asks for its body, and OnBody hands the result to the viewer.
 * m_grids and m_notices share the Sender index, and a hidden grid column ties each row to its
 * place in m_notices, whatever the sort order. CreateForm has to succeed first, because the other
 * methods use the grids untested.
 */
#include "Scr7001Form.h"

#include <cstdlib>
#include <utility>

#include "KXBizManager/news/NoticeFiling.h"
#include "KXBizManager/reply/ReplyStatus.h"
#include "KXCommonLib/controls/CKXStatic.h"
#include "KXCommonLib/kit/ScopedLinkHandOver.h"
#include "KXCommonLib/reply/ReplyOutcome.h"
#include "KXCommonLib/text/KXCommonUtil.h"
#include "KXGridEx/grid/CKXGrid.h"
#include "KXGridEx/grid/ScopedGridUpdateLock.h"
#include "platform/ui/TemplateDialog.h"
#include "platform/ui/Window.h"
#include "platform/ui/WindowOps.h"
#include "tradeagent-api/ListData.h"
#include "tradeagent-api/MappedMessage.h"

namespace {

using platform::ui::ControlKind;
using platform::ui::DialogItem;

constexpr const char* kListPath7001 = "info/GetCustInformationForAccountId";
constexpr const char* kBodyPath = "info/GetComInfoMessage";
// Used twice in OnBody, to store the notice and to tell the viewer where it lies, so the viewer
// must read the same key.
constexpr const char* kHandOverKey7001 = "LINK_NEWSUPDATE_INFO";
constexpr const char* kViewerScreen7001 = "7002";

constexpr uint32_t kColDateTime7001 = 0;
constexpr uint32_t kColTitle7001 = 1;
// Hidden column with the notice's place in its m_notices list. It moves with its row when the grid
// is sorted.
constexpr uint32_t kColIndex = 2;
constexpr uint32_t kColumns7001 = 3;

kxl::RefCountedPtr<kxl::VodavoZeverMessage> Request7001(const char* path) {
    kxl::RefCountedPtr<kxl::MappedMessage> message(new kxl::MappedMessage());
    message->header().setMessageTypeId(path);
    message->header().setMessageKind(kxl::MESSAGE_REQUEST);
    // The second pointer is built from the raw one before the first lets go at the return, so the
    // object itself has to carry the reference count.
    return kxl::RefCountedPtr<kxl::VodavoZeverMessage>(message.get());
}

// A notice's start as the grids and the viewer show it: its first 14 characters with "/" and
// ":" (shorter texts as received).
std::string StartText(const std::string& stamp) {
    // A 17-digit stamp such as 20261214101500123 loses its last three digits here. Taking substr
    // from 0 is valid for an empty text too.
    return GetDateTimeString(stamp.substr(0, 14));
}

}  // namespace

Scr7001Form::Scr7001Form() = default;

Scr7001Form::~Scr7001Form() {
    // OnDestroy has to bear being called twice, since an owner may already have called it before
    // deleting the form. Inside a destructor no override of a derived class would be reached.
    OnDestroy();
}

platform::ui::DialogTemplate Scr7001Form::Template() {
    platform::ui::DialogTemplate t;
    t.id = 7001;
    t.cx = 504;
    t.cy = 509;
    t.fontFace = "MS UI Gothic";
    t.fontPoints = 6;
    const auto item = [](int32_t id, ControlKind kind, int32_t x, int32_t y, int32_t cx, int32_t cy,
                         const char* text) {
        DialogItem i;
        i.id = id;
        i.kind = kind;
        i.x = x;
        i.y = y;
        i.cx = cx;
        i.cy = cy;
        i.text = text;
        return i;
    };
    t.items = {
        item(kIdCompanyLabel, ControlKind::Static, 3, 8, 172, 15, "当社からのお知らせ"),
        item(kIdCompanyGrid, ControlKind::Custom, 2, 23, 498, 182, "GRID"),
        item(kIdExchangeLabel, ControlKind::Static, 3, 211, 151, 15, "取引所からのお知らせ"),
        item(kIdExchangeGrid, ControlKind::Custom, 2, 227, 498, 122, "GRID"),
        item(kIdSystemLabel, ControlKind::Static, 2, 354, 161, 15, "取引所システム関連"),
        item(kIdSystemGrid, ControlKind::Custom, 2, 370, 498, 122, "GRID"),
    };
    return t;
}

bool Scr7001Form::CreateForm(QWidget* parent) {
    platform::ui::ControlFactory factory;
    for (int32_t id : {kIdCompanyLabel, kIdExchangeLabel, kIdSystemLabel}) {
        factory.setCreator(id, [](QWidget* p, const DialogItem& item) -> QWidget* {
            auto* label = new CKXStatic(p);
            label->SetWindowText(item.text);
            return label;
        });
    }
    // These ids get nothing but CKXGrid objects, which is what makes the static_cast further down
    // correct.
    for (int32_t id : {kIdCompanyGrid, kIdExchangeGrid, kIdSystemGrid}) {
        factory.setCreator(
            id, [](QWidget* p, const DialogItem&) -> QWidget* { return new CKXGrid(p); });
    }
    if (!Create(parent, Template(), factory))
        return false;
    for (QWidget* child : platform::ui::ChildWindows(this)) {
        switch (platform::ui::ControlIdOf(child)) {
            case kIdCompanyGrid:
                m_grids[kCompany] = static_cast<CKXGrid*>(child);
                break;
            case kIdExchangeGrid:
                m_grids[kExchange] = static_cast<CKXGrid*>(child);
                break;
            case kIdSystemGrid:
                m_grids[kExchangeSystem] = static_cast<CKXGrid*>(child);
                break;
            default:
                break;
        }
    }
    // A slot stays null when the template lacks its grid. Failing here lets the rest of the class
    // dereference m_grids without a test.
    for (CKXGrid* grid : m_grids) {
        if (grid == nullptr)
            return false;
    }
    return true;
}

// --- opening -------------------------------------------------------------------------------------

void Scr7001Form::OnInitialUpdate() {
    CKXFormView::OnInitialUpdate();
    // The places of the two lower lists differ from the template's: the exchange grid is at 233
    // here and at 227 there, the system grid at 384 and 370. A change to the layout has to look at
    // both tables.
    const CColorInfo colors[] = {
        {kIdCompanyLabel, 1, 16, 11, -1, 3, 8},   {kIdExchangeLabel, 1, 16, 11, -1, 3, 218},
        {kIdSystemLabel, 1, 16, 11, -1, 3, 369},  {kIdCompanyGrid, 1, -1, -1, -1, 3, 23},
        {kIdExchangeGrid, 1, -1, -1, -1, 3, 233}, {kIdSystemGrid, 1, -1, -1, -1, 3, 384},
    };
    SetControlInfo(colors, static_cast<int32_t>(std::size(colors)), nullptr, 0, nullptr, 0, true);
    // The company grid is the taller one, 182 pixels against 122, and so starts with more empty
    // rows.
    SetUpGrid(*m_grids[kCompany], 8);
    SetUpGrid(*m_grids[kExchange], 5);
    SetUpGrid(*m_grids[kExchangeSystem], 5);
    // Sent last, because OnList writes into the grids that were set up just above.
    asyncRequestWith(
        Request7001(kListPath7001), [this](const ReplyOutcome& outcome) { OnList(outcome); }, true);
}

void Scr7001Form::SetUpGrid(CKXGrid& grid, int32_t initialRows) {
    grid.Initialize(0, false, "");
    const struct {
        const char* title;
        int width;
        bool sort;
        int align;
    } columns[kColumns7001] = {
        // Wide enough for "yyyy/mm/dd hh:mm:ss" in the substituted UI face, which runs wider
        // than the face the grids were laid out for; the title gives the room up.
        {"日時", 140, true, 1},
        {"タイトル", 340, false, 0},
        {"DataIndex", 0, false, 0},
    };
    // Header, style and body are each changed through a reference and then applied. Header and
    // body take widths and visibility from the same table, so their columns stay in line.
    tagGridHeaderInfo& header = grid.SetGridHeaderInfo(1, kColumns7001);
    header.nRowHeight = 20;
    for (uint32_t c = 0; c < kColumns7001; ++c) {
        tagGridHeaderCellInfo& cell = header.ppCells[0][c];
        cell.szTitle = columns[c].title;
        cell.nWidth = columns[c].width;
        cell.bSort = columns[c].sort;
        // The index column is hidden in the header and again in the body below; its width is 0 in
        // both.
        cell.bVisible = c != kColIndex;
    }
    grid.ApplyGridHeaderInfo(false);
    tagGridStyleInfo& style = grid.GetGridStyleInfo(true);
    style.nInitRows = initialRows;
    style.bSort = true;
    grid.ApplyGridStyleInfo();
    tagGridBodyInfo& body = grid.SetGridBodyInfo(1, kColumns7001);
    for (uint32_t c = 0; c < kColumns7001; ++c) {
        tagGridBaseCellInfo& cell = body.ppCells[0][c];
        cell.bVisible = c != kColIndex;
        cell.nWidth = columns[c].width;
        cell.nHorzAlign = columns[c].align;
    }
    // A long title wraps, and its row is made tall enough for it.
    body.ppCells[0][kColTitle7001].bWrapText = true;
    // Comes after the wrap flag, so that the flag is part of what is applied to the columns.
    grid.ApplyGridBodyInfo(0, -1, false);
}

// --- replies -------------------------------------------------------------------------------------

bool Scr7001Form::ShowFailure(const ReplyOutcome& outcome) {
    // The result tells the caller whether to stop: true means the failure has been shown, false
    // that the reply can be used.
    if (outcome.IsGood())
        return false;
    // A timeout has its own text and must be sorted out before ShowReplyError, which takes the
    // remaining failures.
    if (outcome.kind == ReplyKind::Timeout) {
        ShowTimeoutText();
        return true;
    }
    // ShowReplyError hands the text to this callback. The message box belongs to the parent
    // window, or to the form itself if there is none.
    ShowReplyError(outcome, [this](const std::string& text) {
        KXMessageBox(GetParentWnd() ? GetParentWnd() : this, text, "", 0);
    });
    return true;
}

void Scr7001Form::OnList(const ReplyOutcome& outcome) {
    if (ShowFailure(outcome))
        return;
    // A good reply replaces the notices of all senders. A failed one has returned above and leaves
    // them alone.
    for (auto& notices : m_notices)
        notices.clear();
    const kxl::RefCountedPtr<kxl::FieldValue> list =
        outcome.reply ? outcome.reply->getFieldValue("custInformationList") : nullptr;
    // The type is tested before asList, so a field of another type counts as a missing list.
    if (!list || list->getFieldType() != kxl::FIELD_LIST)
        return;  // the grids stay as they are
    const kxl::ListData& records = list->asList();
    // Walked from the last record to the first; the grids sort newest first anyway.
    for (int32_t i = records.getCount() - 1; i >= 0; --i) {
        // The index is signed: an empty list starts it at -1, and the loop ends without a pass.
        const kxl::RefCountedPtr<kxl::FieldValue> element = records.getElement(i);
        if (!element || element->getFieldType() != kxl::FIELD_RECORD)
            continue;
        const kxl::RecordData& record = element->asRecord();
        CAnnouncementInfo notice;
        notice.subSystemType = GetStringValue(record, "subSystemType");
        notice.messageType = GetStringValue(record, "messageType");
        Sender sender;
        // The two type fields together choose the list. A record that belongs to none of the three
        // is skipped by the continue, which acts on the loop and not on the switch.
        switch (NoticeListOf(notice.subSystemType, notice.messageType)) {
            case NoticeList::Company:
                sender = kCompany;
                break;
            case NoticeList::Exchange:
                sender = kExchange;
                break;
            case NoticeList::ExchangeSystem:
                sender = kExchangeSystem;
                break;
            default:
                continue;
        }
        notice.messageId = GetStringValue(record, "messageId");
        notice.title = GetStringValue(record, "messageTitle");
        notice.startDateTime = GetStringValue(record, "messageStartDatetime");
        // The place a notice gets here is the number FillGrid writes into the hidden column, so
        // the lists must not be reordered afterwards.
        m_notices[static_cast<std::size_t>(sender)].push_back(std::move(notice));
    }
    // Senders without notices are filled as well, which empties their grids of earlier rows.
    for (Sender sender : {kCompany, kExchange, kExchangeSystem})
        FillGrid(sender);
}

void Scr7001Form::OnBody(const ReplyOutcome& outcome) {
    if (ShowFailure(outcome))
        return;
    CAnnouncementInfo notice;
    notice.title = GetStringValue(outcome.reply, "messageTitle");
    notice.startDateTime = StartText(GetStringValue(outcome.reply, "messageStartDatetime"));
    notice.body = GetStringValue(outcome.reply, "messageBody");
    // The link item points at the local notice, so the viewer has to read it before OpenScreen
    // returns. As handOver is declared after the notice, it is destroyed first.
    ScopedLinkHandOver handOver(*this, kHandOverKey7001, &notice);
    OpenScreen(kViewerScreen7001, kHandOverKey7001);
}

// --- the grids -----------------------------------------------------------------------------------

void Scr7001Form::FillGrid(Sender sender) {
    CKXGrid& grid = *m_grids[static_cast<std::size_t>(sender)];
    const std::vector<CAnnouncementInfo>& notices = m_notices[static_cast<std::size_t>(sender)];
    if (notices.empty()) {
        // Nothing to measure or sort, so the count is set to zero and the rest is left out.
        grid.SetDataCount(0, false, true);
        return;
    }
    {
        ScopedGridUpdateLock lock(grid);
        // The rows have to exist before the cells below can be written.
        grid.SetDataCount(static_cast<uint32_t>(notices.size()), false, false);
        for (uint32_t i = 0; i < notices.size(); ++i) {
            grid.SetCellValue(i, kColDateTime7001, StartText(notices[i].startDateTime), false, true,
                              true);
            grid.SetCellValue(i, kColTitle7001, notices[i].title, false, true, true);
            grid.SetCellValue(i, kColIndex, static_cast<int>(i), false, true, true);
        }
        // Measured after the titles are in, because the height depends on how each one wraps in
        // its column.
        FitRowHeights(grid, static_cast<int32_t>(notices.size()));
        grid.RedrawBlockColor();
    }
    grid.viewport()->update();
    // Newest first. The texts start with the year and have fixed widths, so for full stamps their
    // order as text is also their order in time. From here on a row number no longer equals the
    // place in the list.
    grid.Sort(0, kColDateTime7001, ESORT_DESC);
}

void Scr7001Form::FitRowHeights(CKXGrid& grid, int32_t rows) {
    for (int32_t row = 0; row < rows; ++row) {
        // Takes the data row, while the core's setRowHeight below counts the header rows too: with
        // one header row, data row 0 is grid row 1.
        const int needed = grid.GetRowHeightToFit(row, static_cast<int>(kColTitle7001));
        // Rows are only raised here. One that needs no more than kPlainRowHeight keeps the height
        // it has.
        if (needed > kPlainRowHeight) {
            const int32_t gridRow = row + grid.GetHeaderRows();
            grid.core().setRowHeight(gridRow, gridRow, needed);
        }
    }
}

int32_t Scr7001Form::RowHeight(Sender sender, int32_t row) const {
    const CKXGrid& grid = *m_grids[static_cast<std::size_t>(sender)];
    // Shifted past the header rows in the same way as in FitRowHeights.
    return grid.core().rowHeight(row + grid.GetHeaderRows());
}

void Scr7001Form::ChangeFont(int32_t entry, bool scale) {
    // The base class goes first, so that the titles are measured in the new font.
    CKXFormView::ChangeFont(entry, scale);
    for (Sender sender : {kCompany, kExchange, kExchangeSystem}) {
        CKXGrid& grid = *m_grids[static_cast<std::size_t>(sender)];
        {
            ScopedGridUpdateLock lock(grid);
            // Before the list reply has come the count is 0, and no row is touched.
            FitRowHeights(grid,
                          static_cast<int32_t>(m_notices[static_cast<std::size_t>(sender)].size()));
        }
        grid.viewport()->update();
    }
}

void Scr7001Form::OnGridDoubleClickedRowCol(QWidget* widget, int32_t row, int32_t) {
    for (Sender sender : {kCompany, kExchange, kExchangeSystem}) {
        CKXGrid& grid = *m_grids[static_cast<std::size_t>(sender)];
        if (widget != &grid)
            continue;
        const std::vector<CAnnouncementInfo>& notices = m_notices[static_cast<std::size_t>(sender)];
        // The grid starts with empty rows, so a click can land below the last notice: with 3
        // notices, row 5 ends here. The test also has to precede the atoi, which turns an empty
        // cell into 0 and would pick the first notice.
        if (row < 0 || static_cast<std::size_t>(row) >= notices.size())
            return;
        // The hidden place, not the row: the user may have sorted the grid.
        const int index =
            std::atoi(grid.GetCellValue(static_cast<uint32_t>(row), kColIndex).c_str());
        // The number comes back from cell text, so it is checked against the list before use.
        // After sorting, row 0 may hold 4, and then notices[4] is the one meant.
        if (index < 0 || static_cast<std::size_t>(index) >= notices.size())
            return;
        kxl::RefCountedPtr<kxl::VodavoZeverMessage> request = Request7001(kBodyPath);
        // The grid does not hold the message id, so it is taken from the stored notice.
        request->setFieldValue("messageId", notices[static_cast<std::size_t>(index)].messageId);
        asyncRequestWith(
            request, [this](const ReplyOutcome& outcome) { OnBody(outcome); }, true);
        return;
    }
}
