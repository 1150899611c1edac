/*
 * Shows the cash in/out history: a band with the type, side and date choices, a small table of
 * three totals, and a list with one record per movement. CreateForm builds the controls and keeps
 * pointers to them; OnInitialUpdate dresses them, creates the paged search and runs it once. A
 * search goes from StartSearch, which turns the choices into a request, through OnPage, which
 * gathers m_rows and m_totals, to ShowTotals and FillList, which write the grids once the search
 * is done. CreateForm has to succeed first, because OnInitialUpdate uses the control pointers
 * unchecked, and m_search has to exist before StartSearch runs.
 */
#include "Scr3009Form.h"

#include <QComboBox>
#include <QDateTimeEdit>
#include <ctime>
#include <iterator>
#include <map>

#include "KXBizManager/master/CMasterManager.h"
#include "KXCommonLib/controls/CKXButton.h"
#include "KXCommonLib/controls/CKXStatic.h"
#include "KXCommonLib/reply/ListPaging.h"
#include "KXGridEx/grid/CKXGrid.h"
#include "KXGridEx/grid/ScopedGridUpdateLock.h"
#include "KXGridEx/kit/ListGridFill.h"
#include "platform/ui/TemplateDialog.h"
#include "platform/ui/WindowOps.h"
#include "tradeagent-api/ListDataImpl.h"
#include "tradeagent-api/MappedMessage.h"
#include "tradeagent-api/MappedRecordData.h"

namespace {

using platform::grid::kAlignCenter;
using platform::grid::kAlignRight;

using platform::ui::ControlKind;
using platform::ui::DialogItem;
using platform::ui::TemplateItem;

constexpr const char* kCashPath = "asset/GetCashBalanceInfoList";
// Serves both lookups: the chosen text to the request's code in StartSearch, and a received code
// to its shown text in FillList.
constexpr const char* kTypeKind = "摘要";
constexpr const char* kSideKind = "入出金区分";
// One more than CashHistoryCells writes: the sixth column is laid out with width 0 and hidden.
constexpr int kListColumns = 6;
// The totals' columns leave the search time beside them the width its text needs.
constexpr int kTotalWidth = 138;

// Moves a control onto the band without moving it on the screen.
void PutOnBand3009(QWidget* band, QWidget* control) {
    // The position is worked out before setParent, because pos() is relative to the old parent.
    // setParent also hides the widget, hence the show() at the end.
    const QPoint at = band->mapFrom(control->parentWidget(), control->pos());
    control->setParent(band);
    control->move(at);
    control->show();
}

// Number format with thousands separators; text 187 from zero up, 186 below.
template <typename Cell>
void SignedAmount(Cell& cell, int column) {
    // A template because the totals table and the list body have different cell types with the
    // same field names. Both column references name the amount's own column, so its colour depends
    // on its own value.
    cell.bFormat = true;
    cell.bComma = true;
    cell.nColorKind = 1;
    cell.nCompareMode = 1;
    cell.nCompareCol = column;
    cell.nRefCol = column;
    cell.nUpColor = 187;
    cell.nZeroColor = 187;
    cell.nDownColor = 186;
}

}  // namespace

Scr3009Form::Scr3009Form() = default;

// Runs while the form's own members still exist; from a destructor the call cannot reach an
// override in a further derived class.
Scr3009Form::~Scr3009Form() {
    OnDestroy();
}

// The Custom items and the search button get their widgets from the creators CreateForm registers
// by id, so a new Custom item needs a creator there too.
platform::ui::DialogTemplate Scr3009Form::Template() {
    platform::ui::DialogTemplate t;
    t.id = 3009;
    t.cx = 597;
    t.cy = 356;
    t.fontFace = "MS UI Gothic";
    t.fontPoints = 6;
    const uint32_t list = platform::ui::kStyleDropDownList | platform::ui::kStyleTabStop;
    t.items = {
        TemplateItem(kIdBand, ControlKind::Static, 3, 1, 592, 74, platform::ui::kStyleNone, ""),
        TemplateItem(kIdType, ControlKind::ComboBox, 75, 14, 143, 369, list, ""),
        TemplateItem(kIdSide, ControlKind::ComboBox, 297, 14, 95, 377, list, ""),
        TemplateItem(kIdFrom, ControlKind::Custom, 121, 44, 106, 20, platform::ui::kStyleTabStop,
                     ""),
        TemplateItem(kIdTo, ControlKind::Custom, 297, 44, 106, 20, platform::ui::kStyleTabStop, ""),
        TemplateItem(kIdSearch, ControlKind::PushButton, 409, 44, 80, 20,
                     platform::ui::kStyleTabStop, "検索/更新"),
        TemplateItem(kIdList, ControlKind::Custom, 3, 132, 593, 222, platform::ui::kStyleNone, ""),
        TemplateItem(kIdTypeLabel, ControlKind::Static, 15, 15, 60, 18, platform::ui::kStyleNone,
                     "摘要"),
        TemplateItem(kIdSideLabel, ControlKind::Static, 247, 15, 50, 18, platform::ui::kStyleNone,
                     "入出金"),
        TemplateItem(kIdDateLabel, ControlKind::Static, 15, 48, 60, 18, platform::ui::kStyleNone,
                     "発生日"),
        TemplateItem(kIdFromLabel, ControlKind::Static, 75, 48, 42, 18, platform::ui::kStyleNone,
                     "From"),
        TemplateItem(kIdToLabel, ControlKind::Static, 248, 48, 37, 18, platform::ui::kStyleNone,
                     "To"),
        TemplateItem(kIdTotals, ControlKind::Custom, 3, 83, 417, 46, platform::ui::kStyleNone, ""),
        TemplateItem(kIdTimeLabel, ControlKind::Static, 421, 113, 174, 15,
                     platform::ui::kStyleRight, "現在日時"),
    };
    return t;
}

bool Scr3009Form::CreateForm(QWidget* parent) {
    platform::ui::ControlFactory factory;
    // CreateForm's static_casts to CKXStatic, CKXButton and CKXGrid rely on these creators making
    // exactly those classes; a different widget here would not be noticed by the casts.
    factory.setKindCreator(ControlKind::Static, [](QWidget* p, const DialogItem& item) -> QWidget* {
        auto* label =
            new CKXStatic(p, (item.style & platform::ui::kStyleRight) != 0 ? CKXStatic::kAlignRight
                                                                           : CKXStatic::kAlignLeft);
        label->SetWindowText(item.text);
        return label;
    });
    factory.setCreator(kIdSearch, [](QWidget* p, const DialogItem& item) -> QWidget* {
        auto* button = new CKXButton(p);
        button->SetWindowText(item.text);
        return button;
    });
    for (int32_t id : {kIdFrom, kIdTo}) {
        factory.setCreator(id, [](QWidget* p, const DialogItem&) -> QWidget* {
            auto* picker = new QDateTimeEdit(p);
            picker->setDisplayFormat("yyyy/MM/dd");
            picker->setCalendarPopup(true);
            return picker;
        });
    }
    for (int32_t id : {kIdList, kIdTotals}) {
        factory.setCreator(
            id, [](QWidget* p, const DialogItem&) -> QWidget* { return new CKXGrid(p); });
    }
    // Comes after all creators are registered, since the factory is what turns the template's
    // items into widgets.
    if (!Create(parent, Template(), factory))
        return false;
    for (QWidget* child : platform::ui::ChildWindows(this)) {
        switch (platform::ui::ControlIdOf(child)) {
            case kIdBand:
                m_pBand = static_cast<CKXStatic*>(child);
                break;
            case kIdType:
                m_pType = qobject_cast<QComboBox*>(child);
                break;
            case kIdSide:
                m_pSide = qobject_cast<QComboBox*>(child);
                break;
            case kIdFrom:
                m_pFrom = qobject_cast<QDateTimeEdit*>(child);
                break;
            case kIdTo:
                m_pTo = qobject_cast<QDateTimeEdit*>(child);
                break;
            case kIdSearch:
                m_pSearch = static_cast<CKXButton*>(child);
                break;
            case kIdTimeLabel:
                m_pTimeLabel = static_cast<CKXStatic*>(child);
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
    // A control that is absent, or a combo box or date picker of the wrong class (qobject_cast
    // gives null), makes the creation fail here, so the later methods need no null tests.
    if (!m_pBand || !m_pType || !m_pSide || !m_pFrom || !m_pTo || !m_pSearch || !m_pTimeLabel ||
        !m_pTotals || !m_pList)
        return false;
    QObject::connect(m_pSearch, &QAbstractButton::clicked, this, [this] { OnSearch(); });
    return true;
}

void Scr3009Form::OnInitialUpdate() {
    CKXFormView::OnInitialUpdate();
    // The last two numbers of each entry repeat the control's x and y from Template, for example
    // 409, 44 for the search button; moving a control means changing both places.
    const CColorInfo colors[] = {
        {kIdBand, 1, -1, 18, 19, 3, 1},        {kIdTypeLabel, 1, 29, 18, -1, 15, 15},
        {kIdType, 0, -1, -1, -1, 75, 14},      {kIdSideLabel, 1, 29, 18, -1, 247, 15},
        {kIdSide, 0, -1, -1, -1, 297, 14},     {kIdDateLabel, 1, 29, 18, -1, 15, 48},
        {kIdFromLabel, 1, 29, 18, -1, 75, 48}, {kIdToLabel, 1, 29, 18, -1, 248, 48},
        {kIdFrom, 1, 14, 15, -1, 121, 44},     {kIdTo, 1, 14, 15, -1, 297, 44},
        {kIdSearch, 1, 21, -1, -1, 409, 44},   {kIdTimeLabel, 1, 16, 11, -1, 421, 113},
        {kIdTotals, 1, -1, -1, -1, 3, 83},     {kIdList, 1, -1, -1, -1, 3, 132},
    };
    const CCtrlManager::CBorderInfo anchor{
        kIdList, {1, 0, kEdgeLeft}, {1, 0, kEdgeTop}, {1, 0, kEdgeRight}, {1, 0, kEdgeBottom}};
    SetControlInfo(colors, static_cast<int32_t>(std::size(colors)), nullptr, 0, &anchor, 1, true);
    // StartSearch looks these texts up in the code table as they stand, so their spelling matters.
    // The blank first entry means no restriction.
    for (const char* type :
         {"", "振替入金", "振替出金", "取引損益", "スワップ", "取引手数料", "その他"})
        m_pType->addItem(QString::fromUtf8(type));
    for (const char* side : {"", "入金", "出金"})
        m_pSide->addItem(QString::fromUtf8(side));
    // Adding items to an empty combo box selects the first one. With index -1 currentText() is
    // empty, which StartSearch treats just like the blank entry.
    m_pType->setCurrentIndex(-1);
    m_pSide->setCurrentIndex(-1);

    // The strip takes the pickers and gives the button the dialog buttons' look.
    m_strip = std::make_unique<ListSearchStrip>(
        ListSearchStrip::Controls{m_pBand, m_pFrom, m_pTo, m_pSearch, m_pTimeLabel});
    // The business date comes from the server's time, not the PC's clock, and is the date the
    // pickers start from.
    const CKXDateTime business =
        MasterManager()->GetBusinessDateEx(MasterManager()->GetServerTime());
    m_strip->SetDates(QDate(business.GetYear(), business.GetMonth(), business.GetDay()));
    ShowSearchTime();

    m_pTotals->Initialize(1, false, "");
    BuildTotals();
    m_pList->Initialize(0, false, "");
    SetUpList();
    // The combo boxes lie on the band; as its children they are drawn above it whatever the order
    // of the form's other widgets.
    PutOnBand3009(m_pBand, m_pSide);
    PutOnBand3009(m_pBand, m_pType);

    PagedListSearch::Handlers handlers;
    handlers.onPage = [this](const PagedListSearch::MessagePtr& reply, bool firstPage) {
        OnPage(reply, firstPage);
    };
    // Only this handler writes the grids, so a half-read result is not shown, and a failed search
    // leaves the earlier figures on display.
    handlers.onDone = [this] {
        ShowTotals();
        FillList();
    };
    handlers.onFailed = [this](const ReplyOutcome& outcome) {
        if (outcome.kind == ReplyKind::Timeout) {
            ShowTimeoutText();
            return;
        }
        ::ShowReplyError(outcome, [this](const std::string& text) {
            KXMessageBox(GetParentWnd() ? GetParentWnd() : this, text, "", 0);
        });
    };
    // A channel set beforehand is kept; otherwise the form itself provides it. This has to be
    // settled before m_search is built from it.
    if (!m_channel.send)
        m_channel = PagedListChannel::Of(*this);
    m_search = std::make_unique<PagedListSearch>(m_channel, std::move(handlers));
    // The first search runs with both combo boxes blank, so it covers every type and both sides
    // for the dates just set.
    StartSearch();
}

void Scr3009Form::BuildTotals() {
    ScopedGridUpdateLock lock(*m_pTotals);
    static const char* const kLabels[3] = {"入金額合計", "出金額合計", "差引金額"};
    // Row 0 holds the labels and row 1 the amounts, which is why ShowTotals writes to row 1. The
    // three columns take 3 x 138 = 414 of the 417 the template gives the table.
    tagGridTableInfo& table = m_pTotals->SetGridTableInfo(2, 3);
    for (std::size_t c = 0; c < 3; ++c) {
        tagGridTableCellInfo& label = table.ppCells[0][c];
        label.SetTableDefaults(true);
        label.bWrapText = false;
        label.nWidth = kTotalWidth;
        label.nHorzAlign = kAlignCenter;
        label.szText = kLabels[c];
        tagGridTableCellInfo& value = table.ppCells[1][c];
        value.SetTableDefaults(false);
        value.bWrapText = false;
        value.nWidth = kTotalWidth;
        value.nHorzAlign = kAlignRight;
        SignedAmount(value, static_cast<int>(c));
    }
    m_pTotals->ApplyGridTableInfo(false);
}

void Scr3009Form::SetUpList() {
    static const char* const kTitles[kListColumns] = {"受渡日", "発生日時", "摘要",
                                                      "入金額", "出金額",   "削除"};
    // The dates need 80 and 135 pixels in the user font; the type and amounts give up the
    // difference.
    static const int kWidths[kListColumns] = {80, 135, 110, 125, 125, 0};
    tagGridHeaderInfo& header = m_pList->SetGridHeaderInfo(1, kListColumns);
    header.nRowHeight = 20;
    for (int c = 0; c < kListColumns; ++c) {
        tagGridHeaderCellInfo& cell = header.ppCells[0][static_cast<std::size_t>(c)];
        cell.szTitle = kTitles[c];
        cell.nWidth = kWidths[c];
        cell.nHorzAlign = kAlignCenter;
    }
    // The sixth column is hidden here and again in the body below; the two layouts are separate
    // and have to agree column by column.
    header.ppCells[0][5].bVisible = false;
    m_pList->ApplyGridHeaderInfo(false);

    tagGridStyleInfo& style = m_pList->GetGridStyleInfo(true);
    style.nInitRows = 10;
    // No header cell sorts, so the grid keeps no sort positions (renumbering them for every
    // fill of thousands of rows would be work for nothing).
    style.bSort = false;
    style.bTrackColWidth = false;
    m_pList->ApplyGridStyleInfo();

    tagGridBodyInfo& body = m_pList->SetGridBodyInfo(1, kListColumns);
    body.nRowHeight = 20;
    for (int c = 0; c < kListColumns; ++c) {
        tagGridBaseCellInfo& cell = body.ppCells[0][static_cast<std::size_t>(c)];
        cell.bVisible = c != 5;
        cell.nWidth = kWidths[c];
        cell.nHorzAlign = c == 3 || c == 4 ? kAlignRight : kAlignCenter;
        // CashHistoryCells drops a withdrawal's minus sign, so a movement of -500 reaches column 4
        // as 500 and takes colour 187, not 186.
        if (c == 3 || c == 4)
            SignedAmount(cell, c);
    }
    m_pList->ApplyGridBodyInfo(0, -1, false);
}

void Scr3009Form::ShowSearchTime() {
    m_strip->ShowSearchTime(MasterManager()->GetServerTime().ToTm());
}

void Scr3009Form::OnSearch() {
    StartSearch();
    ShowSearchTime();
}

void Scr3009Form::StartSearch() {
    const std::string typeText = m_pType->currentText().toStdString();
    const std::string type =
        typeText.empty() ? std::string() : MasterManager()->GetCodeToStr(kTypeKind, typeText);
    // Some types are searched as a pair: code "4" is sent together with "5", "20" together with
    // "21". A type without a partner gives an empty string, which the loop below skips.
    const std::string partner = type.empty() ? std::string() : CashflowPartnerType(type);
    const std::string sideText = m_pSide->currentText().toStdString();
    // The side is not part of the request. AppendCashRows drops the other side's movements from
    // each page, so the totals cover the chosen side only: with deposits chosen, the withdrawal
    // total stays 0 and the difference equals the deposits.
    m_strSideFilter =
        sideText.empty() ? std::string() : MasterManager()->GetCodeToStr(kSideKind, sideText);
    std::string from;
    std::string to;
    // When the dates are refused, the message for the given code is shown and no request goes out,
    // so the rows and totals already gathered remain.
    if (!m_strip->ReadDates(from, to, [this](const std::string& code) {
            KXMessageBox(GetParentWnd() ? GetParentWnd() : this,
                         MasterManager()->GetErrorMessage(code), "", 0);
        }))
        return;
    kxl::RefCountedPtr<kxl::MappedMessage> message(new kxl::MappedMessage());
    message->header().setMessageTypeId(kCashPath);
    message->header().setMessageKind(kxl::MESSAGE_REQUEST);
    message->setFieldValue("pageSize", std::string(kListPageSize));
    message->setFieldValue("pageNo", std::string("0"));
    message->setFieldValue("fromEventYmdDate", from);
    message->setFieldValue("toEventYmdDate", to);
    // With no type chosen the list is still sent, but empty; otherwise it holds one record, or two
    // for a type with a partner.
    kxl::RefCountedPtr<kxl::ListDataImpl> types(new kxl::ListDataImpl("cashflowTypeList"));
    for (const std::string& code : {type, partner}) {
        if (code.empty())
            continue;
        kxl::RefCountedPtr<kxl::MappedRecordData> record(new kxl::MappedRecordData());
        record->setFieldValue("cashflowType", code);
        types->addElement(record.get());
    }
    message->setFieldValue("cashflowTypeList", types);
    message->setFieldValue("currency", std::string("JPY"));
    m_search->Start(PagedListSearch::MessagePtr(message.get()));
}

// Rows and totals are cleared when the first page arrives, not when the search starts, and must be
// cleared together because AppendCashRows adds to both. A first page without a list therefore
// leaves no rows and zero totals.
void Scr3009Form::OnPage(const PagedListSearch::MessagePtr& reply, bool firstPage) {
    if (firstPage) {
        m_rows.clear();
        m_totals = {};
    }
    AppendCashRows(*reply, m_strSideFilter, m_rows, m_totals);
}

// Withdrawals arrive negative and are summed as positive: a deposit of 1000 and a movement of -300
// show 1000, 300 and 700. Only the difference is expected to drop below zero in ordinary data, for
// example -700 with the amounts swapped.
void Scr3009Form::ShowTotals() {
    ScopedGridUpdateLock lock(*m_pTotals);
    m_pTotals->SetCellValue(1, 0, CashTotalText(m_totals.deposit), false, true, true);
    m_pTotals->SetCellValue(1, 1, CashTotalText(m_totals.withdrawal), false, true, true);
    m_pTotals->SetCellValue(1, 2, CashTotalText(m_totals.Difference()), false, true, true);
    m_pTotals->RedrawBlockColor();
}

void Scr3009Form::FillList() {
    // A list holds a handful of movement types: each code's text is looked up once per fill.
    std::map<std::string, std::string, std::less<>> typeTexts;
    // The return type has to be spelled out: without it the lambda would return a copy, and the
    // reference CashflowTypeText hands on would dangle. References into a std::map stay valid when
    // further codes are added.
    const CashflowTypeText typeText = [&typeTexts](const std::string& code) -> const std::string& {
        auto it = typeTexts.find(code);
        if (it == typeTexts.end())
            it = typeTexts.emplace(code, MasterManager()->GetCodeToStr(kTypeKind, code)).first;
        return it->second;
    };
    // Each row's texts are written into the fill's one buffer and from there into the grid.
    FillListGrid(*m_pList, m_rows.size(), [&](std::size_t index, ListGridRecordTexts& texts) {
        // One grid line per record, matching the single body row set in SetUpList.
        // CashHistoryCells sizes that line to five texts, so the hidden sixth column gets none.
        texts.resize(1);
        CashHistoryCells(m_rows[index], typeText, texts[0]);
    });
    // A new result is shown from its first row, wherever the previous list had been scrolled to.
    m_pList->setTopRow(0);
}
