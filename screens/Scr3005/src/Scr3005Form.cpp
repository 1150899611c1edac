/*
 * Runs the order inquiry list: a strip of search conditions above a grid with two rows per order.
 * Search sends the conditions; the replies come back page by page through OnPage into m_pending,
 * and OnSearchDone moves them to m_received, groups and flattens them into m_displayed and has
 * FillGrid write the texts. Until then the old list stays in place. Clicks read their data back
 * from the grid's cells, hidden columns included, and hand it to other screens under link keys.
 * CreateForm must succeed before OnInitialUpdate, which builds the strip, the grid layout and the
 * search object in that order.
 */
#include "Scr3005Form.h"

#include <QComboBox>
#include <QDateTimeEdit>
#include <cstdlib>
#include <iterator>

#include "InquiryOrderRows.h"
#include "KXBizManager/forms/OrderFormHelpers.h"
#include "KXBizManager/login/CLoginInfoManager.h"
#include "KXBizManager/master/CMasterManager.h"
#include "KXBizManager/records/CAccountInfo.h"
#include "KXBizManager/records/CLinkOrderInfo.h"
#include "KXBizManager/reply/ReplyList.h"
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
#include "tradeagent-api/ListDataImpl.h"
#include "tradeagent-api/MappedMessage.h"
#include "tradeagent-api/MappedRecordData.h"

namespace {

using platform::grid::kAlignCenter;
using platform::grid::kAlignLeft;
using platform::grid::kAlignRight;

using platform::ui::ControlKind;
using platform::ui::DialogItem;
using platform::ui::TemplateItem;

constexpr const char* kOrdersPath = "reference/GetOrderList";
// Keys under which data is handed to the screens opened from here. The receiving screen has to
// look under the same text, so a key cannot be changed on one side alone.
constexpr const char* kLinkOrderInfo3005 = "LINK_ORDER_INFO";
constexpr const char* kLinkRelayOrderId3005 = "LINK_RELAYORDERID";
constexpr const char* kLinkCurrencyInfo3005 = "LINK_CURRENCY_INFO";

// Layout of one grid column, used by SetUpGrid for header and body alike. The position in the
// table is the column number, so the entries must stay in the order of the kCol constants.
struct Column3005 {
    // title1 goes to the upper header row and title2 to the lower one. A second title makes sense
    // just where the header rows are not merged, as with 価格 over 発注数量.
    const char* title1;
    const char* title2;
    int width;
    // A column that is not shown still exists in the grid. The counterpart flag and the relay ID
    // are kept in such columns for the button condition and the click handler.
    bool shown;
    bool sortable;
    bool joined;  // the header's and the body's two rows are one cell
    // Alignment of the upper and lower body row; header cells are centred whatever stands here.
    int align1;
    int align2;
};

// clang-format off
const Column3005 kColumnTable3005[inquiryorders::kColumns] = {
    {"注文状況", "", 80, true, false, true, kAlignCenter, kAlignCenter},
    {"注文手法", "", 92, true, false, true, kAlignCenter, kAlignCenter},
    {"商品", "", 25, true, true, true, kAlignCenter, kAlignCenter},
    {"", "", 60, true, true, true, kAlignCenter, kAlignCenter},
    {"売\n買", "", 30, true, true, true, kAlignCenter, kAlignCenter},
    {"新規\n決済", "", 40, true, true, true, kAlignCenter, kAlignCenter},
    {"執行\n条件", "", 67, true, true, true, kAlignCenter, kAlignCenter},
    {"価格", "発注数量", 65, true, true, false, kAlignRight, kAlignRight},
    {"スリッページ\n許容値", "", 0, false, false, true, kAlignRight, kAlignRight},
    {"執行基準値", "トレール値幅", 75, true, false, false, kAlignRight, kAlignRight},
    {"トリガ価格", "", 65, true, true, true, kAlignRight, kAlignRight},
    {"期限", "", 80, true, true, true, kAlignCenter, kAlignCenter},
    {"約定価格", "数量", 65, true, true, false, kAlignRight, kAlignRight},
    {"注文受付/\n約定日時", "", 80, true, true, true, kAlignCenter, kAlignCenter},
    {"注文受付番号", "", 85, true, false, true, kAlignCenter, kAlignCenter},
    {"相手約定\n情報", "", 65, true, false, true, kAlignCenter, kAlignCenter},
    {"履歴", "", 65, true, false, true, kAlignCenter, kAlignCenter},
    {"連続注文", "", 65, true, false, true, kAlignCenter, kAlignCenter},
    {"ボタン表示フラグ", "", 0, false, false, true, kAlignLeft, kAlignLeft},
    {"連続注文ID", "", 0, false, false, true, kAlignLeft, kAlignLeft},
};
// clang-format on

QDate QDateOf3005(const CKXDateTime& time) {
    // Takes the calendar date alone; the time of day is dropped.
    return QDate(time.GetYear(), time.GetMonth(), time.GetDay());
}

}  // namespace

Scr3005Form::Scr3005Form() = default;

Scr3005Form::~Scr3005Form() {
    // Tear-down happens here because the form's own members still exist at this point; when the
    // base destructor runs they are already gone.
    OnDestroy();
}

// Positions are in the design's pixels. The time label (972 + 170) and the grid (3 + 1139) both
// end at 1142, 3 short of the width of 1145. The strip ends at 969, just left of the time label.
// SetUpControls repeats the x and y of these items, so a control that moves has to move in both
// places.
platform::ui::DialogTemplate Scr3005Form::Template() {
    platform::ui::DialogTemplate t;
    t.id = 3005;
    t.cx = 1145;
    t.cy = 481;
    t.fontFace = "MS UI Gothic";
    t.fontPoints = 6;
    t.items = {
        TemplateItem(kIdStrip, ControlKind::Static, 3, 3, 966, 30),
        TemplateItem(kIdPairCombo, ControlKind::ComboBox, 10, 8, 212, 300),
        TemplateItem(kIdStateLabel, ControlKind::Static, 227, 8, 62, 18, "注文状況"),
        TemplateItem(kIdStateCombo, ControlKind::ComboBox, 292, 8, 72, 200),
        TemplateItem(kIdNewSettleLabel, ControlKind::Static, 369, 8, 60, 18, "新規決済"),
        TemplateItem(kIdNewSettleCombo, ControlKind::ComboBox, 432, 8, 60, 100),
        TemplateItem(kIdSideLabel, ControlKind::Static, 497, 8, 38, 18, "売買"),
        TemplateItem(kIdSideCombo, ControlKind::ComboBox, 538, 8, 50, 100),
        TemplateItem(kIdFromLabel, ControlKind::Static, 593, 8, 42, 18, "From"),
        TemplateItem(kIdFrom, ControlKind::Custom, 638, 5, 104, 22),
        TemplateItem(kIdToLabel, ControlKind::Static, 745, 8, 28, 18, "To"),
        TemplateItem(kIdTo, ControlKind::Custom, 776, 5, 104, 22),
        TemplateItem(kIdSearch, ControlKind::PushButton, 886, 8, 80, 22, "検索/更新"),
        // Right of the strip, wider than the design's 147 pixels so the whole time shows in the
        // substituted face; its right edge stays where the design has it.
        TemplateItem(kIdTimeLabel, ControlKind::Static, 972, 18, 170, 16, "現在日時",
                     platform::ui::kStyleRight),
        TemplateItem(kIdGrid, ControlKind::Custom, 3, 38, 1139, 440, "GRID"),
    };
    return t;
}

// Creates the controls from the template, then finds them again by ID and stores typed pointers.
// Returns false if the dialog cannot be created or one of the ten controls is not found.
bool Scr3005Form::CreateForm(QWidget* parent) {
    platform::ui::ControlFactory factory;
    // The grid and the two date fields are Custom items, so their creators must be registered
    // before Create builds the template.
    factory.setCreator(kIdGrid,
                       [](QWidget* p, const DialogItem&) -> QWidget* { return new CKXGrid(p); });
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
    // The casts are unchecked: they hold as long as the factory makes, for each ID, the class
    // named here. Changing a control's kind in Template or its creator means changing the cast as
    // well.
    for (QWidget* child : platform::ui::ChildWindows(this)) {
        switch (platform::ui::ControlIdOf(child)) {
            case kIdStrip:
                m_pStrip = static_cast<CKXStatic*>(child);
                break;
            case kIdTimeLabel:
                m_pTimeLabel = static_cast<CKXStatic*>(child);
                break;
            case kIdSearch:
                m_pSearch = static_cast<CKXButton*>(child);
                break;
            case kIdPairCombo:
                m_pPairCombo = static_cast<QComboBox*>(child);
                break;
            case kIdStateCombo:
                m_pStateCombo = static_cast<QComboBox*>(child);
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
            case kIdGrid:
                m_pGrid = static_cast<CKXGrid*>(child);
                break;
            default:
                break;
        }
    }
    // Later methods use these pointers without testing them, so a form that returned false here
    // must not go on to OnInitialUpdate.
    return m_pStrip && m_pTimeLabel && m_pSearch && m_pPairCombo && m_pStateCombo &&
           m_pNewSettleCombo && m_pSideCombo && m_pFrom && m_pTo && m_pGrid;
}

void Scr3005Form::OnInitialUpdate() {
    CKXFormView::OnInitialUpdate();
    m_pSearch->SetFlatStyle(CKXButton::kNoBorder);
    m_pSearch->SetImageFile(100, 101, -1, -1);
    m_pSearch->SetTextHotColorIndex(23);
    // Makes m_strip, which SetDates and ShowServerTime below depend on.
    SetUpControls();
    // The grid is initialized before SetUpGrid asks it for its header, style and body settings.
    m_pGrid->Initialize(0, false, "");
    SetUpGrid();
    // Must exist before the first Search, which calls Start on it. The handlers capture this form,
    // so the search has to be stopped before the form goes away; RemoveVodavoZeverInfo does that.
    m_search = std::make_unique<PagedListSearch>(
        PagedListChannel::Of(*this),
        PagedListSearch::Handlers{
            .onPage = [this](const kxl::RefCountedPtr<kxl::VodavoZeverMessage>& reply,
                             bool first) { OnPage(reply, first); },
            .onDone = [this] { OnSearchDone(); },
            .onFailed = [this](const ReplyOutcome& outcome) { OnSearchFailed(outcome); }});
    // The date fields start from the business date belonging to the server's time, not from the
    // PC's clock.
    m_strip->SetDates(
        QDateOf3005(MasterManager()->GetBusinessDateEx(MasterManager()->GetServerTime())));
    ShowServerTime();
    // The screen opens with a first search, using the blank conditions and the dates just set.
    Search();
}

// Gives the controls their colours, builds the strip object and fills the condition combos. It
// runs once, before the grid is laid out.
void Scr3005Form::SetUpControls() {
    // The last two numbers of each entry are the control's x and y and match those in Template.
    const CColorInfo colors[] = {
        {kIdStrip, 1, -1, 18, 19, 3, 3},
        {kIdPairCombo, 0, -1, -1, -1, 10, 8},
        {kIdStateLabel, 1, 29, 18, -1, 227, 8},
        {kIdStateCombo, 0, -1, -1, -1, 292, 8},
        {kIdNewSettleLabel, 1, 29, 18, -1, 369, 8},
        {kIdNewSettleCombo, 0, -1, -1, -1, 432, 8},
        {kIdSideLabel, 1, 29, 18, -1, 497, 8},
        {kIdSideCombo, 0, -1, -1, -1, 538, 8},
        {kIdFromLabel, 1, 29, 18, -1, 593, 8},
        {kIdFrom, 0, 14, 15, -1, 638, 5},
        {kIdToLabel, 1, 29, 18, -1, 745, 8},
        {kIdTo, 0, 14, 15, -1, 776, 5},
        {kIdSearch, 1, 21, -1, -1, 886, 8},
        {kIdTimeLabel, 1, 16, 11, -1, 972, 18},
        {kIdGrid, 1, -1, -1, -1, 3, 38},
    };
    // The grid is the one control with a border entry, and the entry names all four edges of the
    // form.
    const CCtrlManager::CBorderInfo anchor{
        kIdGrid, {1, 0, kEdgeLeft}, {1, 0, kEdgeTop}, {1, 0, kEdgeRight}, {1, 0, kEdgeBottom}};
    // Entry counts are passed by hand: the colour count follows the array, but the 1 for the
    // border entry has to be raised if another one is added.
    SetControlInfo(colors, static_cast<int32_t>(std::size(colors)), nullptr, 0, &anchor, 1, true);
    m_strip = std::make_unique<ListSearchStrip>(
        ListSearchStrip::Controls{m_pStrip, m_pFrom, m_pTo, m_pSearch, m_pTimeLabel});

    InitCodeCombo(this, m_pPairCombo, true, true);
    // The first item is blank and means no restriction. Search translates the selected text
    // through the master data, not the index, so the items can be reordered, but each text must
    // match the master data's wording.
    m_pStateCombo->clear();
    m_pStateCombo->addItems(
        {"", "待機中", "有効", "取消済", "約定済", "取消中", "変更中", "注文中"});
    m_pStateCombo->setCurrentIndex(0);
    m_pNewSettleCombo->clear();
    m_pNewSettleCombo->addItems({"", "決済", "新規"});
    m_pNewSettleCombo->setCurrentIndex(0);
    m_pSideCombo->clear();
    m_pSideCombo->addItems({"", "買", "売"});
    m_pSideCombo->setCurrentIndex(0);
    QObject::connect(m_pSearch, &QAbstractButton::clicked, this, [this] { Search(); });
}

// Lays out header, style and body from kColumnTable3005. Each part is edited in the structure the
// grid returns and handed over by its own Apply call, so a setting made after that call would miss
// it.
void Scr3005Form::SetUpGrid() {
    ScopedGridUpdateLock lock(*m_pGrid);
    tagGridHeaderInfo& header = m_pGrid->SetGridHeaderInfo(2, inquiryorders::kColumns);
    // Both header rows receive a cell for every column, even where the upper cell will cover the
    // lower one.
    for (int c = 0; c < inquiryorders::kColumns; ++c) {
        const Column3005& column = kColumnTable3005[c];
        for (int r = 0; r < 2; ++r) {
            tagGridHeaderCellInfo& cell = header.ppCells[r][c];
            cell.bVisible = column.shown;
            cell.nWidth = column.width;
            cell.szTitle = r == 0 ? column.title1 : column.title2;
            cell.nHorzAlign = kAlignCenter;
            cell.bSort = column.sortable;
        }
        tagGridHeaderCellInfo& top = header.ppCells[0][c];
        // Price, trail and execution keep two separate header cells for their two titles. The pair
        // column is left out for another reason: the flag column's cell already covers it. The
        // body uses the table's joined field instead of this list, so a new split column needs
        // both changed.
        if (c != inquiryorders::kColPair && c != inquiryorders::kColPrice &&
            c != inquiryorders::kColTrail && c != inquiryorders::kColExecution) {
            top.bCover = true;
            top.nCoverRows = 1;
        }
        // With one extra row and one extra column, the 商品 title spans the flag and pair columns
        // over both header rows, a block of 2 by 2. This needs the pair column to stay directly to
        // the right of the flag column.
        if (c == inquiryorders::kColFlag)
            top.nCoverCols = 1;
    }
    m_pGrid->ApplyGridHeaderInfo(false);

    tagGridStyleInfo& style = m_pGrid->GetGridStyleInfo(true);
    style.nInitRows = kInitialRows;
    style.bSort = true;
    m_pGrid->ApplyGridStyleInfo();

    // Two body rows make up one order; FillGrid and RecordText rely on the same number.
    tagGridBodyInfo& body = m_pGrid->SetGridBodyInfo(2, inquiryorders::kColumns);
    body.nRowHeight = 20;
    for (int c = 0; c < inquiryorders::kColumns; ++c) {
        const Column3005& column = kColumnTable3005[c];
        for (int r = 0; r < 2; ++r) {
            tagGridBaseCellInfo& cell = body.ppCells[r][c];
            cell.bVisible = column.shown;
            cell.nWidth = column.width;
            cell.nHorzAlign = r == 0 ? column.align1 : column.align2;
            cell.nBackColor = 18;
        }
        // nCoverRows counts the rows covered in addition to the cell's own, so 1 merges the
        // order's two rows.
        if (column.joined) {
            body.ppCells[0][c].bCover = true;
            body.ppCells[0][c].nCoverRows = 1;
        }
    }
    // These texts can hold a line break, as the date and time from ReadInquiryOrder do, and need
    // wrapping to show both lines.
    for (int c :
         {inquiryorders::kColState, inquiryorders::kColExpiry, inquiryorders::kColOrderTime})
        body.ppCells[0][c].bWrapText = true;
    tagGridBaseCellInfo& state = body.ppCells[0][inquiryorders::kColState];
    state.nColorKind = 1;
    state.nCompareMode = 3;
    state.nCompareCol = inquiryorders::kColState;
    state.nRefCol = -1;
    // The adjacent literals form one list of 11 texts separated by "|". The texts must equal what
    // InquiryOrderTexts writes to the state column, or the colour does not apply.
    state.szValueList =
        "失効|連続注文失効|特別約定申請却下|注文受付エラー|変更受付エラー|取消受付エラー|"
        "発注エラー|"
        "変更|取消|変更完了|取消完了";
    // Colours go by position in the list: the seven expiry, rejection and error texts (0 to 6) get
    // 181, the four change and cancel texts (7 to 10) get 182. So 発注エラー at 6 has 181 and 変更 at 7
    // has 182. A text added to the list shifts these limits.
    for (int i = 0; i < 11; ++i)
        state.nListColors[static_cast<std::size_t>(i)] = i < 7 ? 181 : 182;
    tagGridBaseCellInfo& side = body.ppCells[0][inquiryorders::kColSide];
    side.nColorKind = 1;
    side.nCompareMode = 3;
    side.nCompareCol = inquiryorders::kColSide;
    side.nRefCol = -1;
    side.szValueList = "買|売";
    side.nListColors[0] = 181;
    side.nListColors[1] = 182;
    for (int c :
         {inquiryorders::kColPrice, inquiryorders::kColTrigger, inquiryorders::kColExecution}) {
        body.ppCells[0][c].nInputKind = 2;
        body.ppCells[1][c].nInputKind = 1;
    }
    // Columns with two values per order: the edge between the upper and lower cell gets its own
    // colour, set on both sides of it.
    for (int c :
         {inquiryorders::kColPrice, inquiryorders::kColTrail, inquiryorders::kColExecution}) {
        body.ppCells[0][c].nBottomColor = 17;
        body.ppCells[1][c].nTopStyle = 0;
        body.ppCells[1][c].nTopColor = 17;
    }
    body.ppCells[1][inquiryorders::kColTrigger].nTopStyle = 0;
    body.ppCells[1][inquiryorders::kColTrigger].nTopColor = 17;
    body.ppCells[0][inquiryorders::kColPair].nCursor = 1;
    // The flag cell gets no text of its own; its button refers to the pair column of the same
    // order.
    tagGridBaseCellInfo& flag = body.ppCells[0][inquiryorders::kColFlag];
    flag.wControl = kControlBitmapButton;
    flag.ctrl.nRefCol = inquiryorders::kColPair;
    flag.ctrl.szCondition = "国旗";
    // Which column decides whether a button column shows its button. History and relay look at
    // their own text; the counterpart column stays empty and looks at the hidden flag column.
    const struct {
        int col;
        int conditionCol;
    } buttons[] = {{inquiryorders::kColCounterpart, inquiryorders::kColCounterpartFlag},
                   {inquiryorders::kColHistory, inquiryorders::kColHistory},
                   {inquiryorders::kColRelay, inquiryorders::kColRelay}};
    for (const auto& button : buttons) {
        tagGridBaseCellInfo& cell = body.ppCells[0][button.col];
        cell.wControl = kControlBitmapButton;
        cell.ctrl.bCondition = true;
        cell.ctrl.nRefCol = button.conditionCol;
        cell.ctrl.nRefRow = 0;
        cell.ctrl.nImageNormal = 100;
        cell.ctrl.nImagePressed = 101;
        cell.ctrl.nImageFocus = -1;
        cell.ctrl.szText = inquiryorders::kShowText;
        // Compared with the referenced cell, so it has to be the same constant InquiryOrderTexts
        // writes. The click handler tests for it again.
        cell.ctrl.szCondition = inquiryorders::kShowText;
        cell.ctrl.nCaptionColor = 21;
    }
    m_pGrid->ApplyGridBodyInfo(0, -1, false);
}

void Scr3005Form::OnSelchangeCodeCombo(const std::string& currencyPair) {
    // Keeps the first seven characters, the length of a pair such as "USD/JPY". A blank selection
    // gives an empty text, which Search takes as no pair condition.
    m_strPair = currencyPair.substr(0, 7);
}

void Scr3005Form::OnChangeCurrencyList() {
    // Refilling the combo loses its selection, so the remembered pair is selected again
    // afterwards. With no pair remembered there is nothing to restore.
    InitCodeCombo(this, m_pPairCombo, true, true);
    if (!m_strPair.empty())
        SelCodeCombo(m_pPairCombo, m_strPair);
}

void Scr3005Form::ShowServerTime() {
    m_strip->ShowSearchTime(MasterManager()->GetServerTime().ToTm());
}

// Reads the conditions, sends the request for the first page and updates the time shown. Runs on
// opening and on a click of the search button. If the dates are not accepted, nothing is sent and
// the list stays as it was.
void Scr3005Form::Search() {
    const std::string stateText = m_pStateCombo->currentText().toStdString();
    // The state is sent with every request, so a blank choice becomes kAllStates; a blank side or
    // pair just leaves its field out.
    const std::string state = stateText.empty()
                                  ? std::string(kAllStates)
                                  : MasterManager()->GetCodeToStr("注文種別", stateText);
    std::string side = m_pSideCombo->currentText().toStdString();
    if (!side.empty())
        side = MasterManager()->GetCodeToStr("売買", side);
    std::string from, to;
    // ReadDates reports a problem as a message code; the callback turns it into the master data's
    // text and shows it.
    const bool dated = m_strip->ReadDates(from, to, [this](const std::string& code) {
        KXMessageBox(GetParentWnd(), MasterManager()->GetErrorMessage(code), "", 0);
    });
    if (dated) {
        const std::string newSettle = m_pNewSettleCombo->currentText().toStdString();
        // The new/settle choice is not part of the request; OnPage applies it to the replies. It
        // is stored at the start so that later pages are filtered by the same value even if the
        // combo has been changed meanwhile.
        m_strSearchNewSettle = newSettle.empty()
                                   ? std::string()
                                   : MasterManager()->GetCodeToStr("新規決済", newSettle);
        kxl::RefCountedPtr<kxl::MappedMessage> message(new kxl::MappedMessage());
        message->header().setMessageTypeId(kOrdersPath);
        message->header().setMessageKind(kxl::MESSAGE_REQUEST);
        message->setFieldValue("pageSize", kListPageSize);
        message->setFieldValue("pageNo", "0");
        // The field takes a list of records, so the one state code is wrapped in a record and the
        // record in a list.
        kxl::RefCountedPtr<kxl::ListDataImpl> states(new kxl::ListDataImpl());
        kxl::RefCountedPtr<kxl::MappedRecordData> stateRecord(new kxl::MappedRecordData());
        stateRecord->setFieldValue("orderStatusType", state);
        states->addElement(stateRecord.get());
        message->setFieldValue("orderStatusTypeList",
                               kxl::RefCountedPtr<kxl::FieldValue>(states.get()));
        if (!m_strPair.empty())
            message->setFieldValue("productId", "SPOT_" + m_strPair);
        if (!side.empty())
            message->setFieldValue("buySellType", side);
        message->setFieldValue("fromOrderYmdDate", from);
        message->setFieldValue("toOrderYmdDate", to);
        // Sent as an empty list: no trail status is named.
        kxl::RefCountedPtr<kxl::ListDataImpl> trails(new kxl::ListDataImpl());
        message->setFieldValue("trailStatusTypeList",
                               kxl::RefCountedPtr<kxl::FieldValue>(trails.get()));
        m_search->Start(kxl::RefCountedPtr<kxl::VodavoZeverMessage>(message.get()));
    }
    ShowServerTime();
}

void Scr3005Form::OnPage(const kxl::RefCountedPtr<kxl::VodavoZeverMessage>& reply, bool firstPage) {
    // Drops what an earlier search may have left behind, so pages of two searches do not mix.
    if (firstPage)
        m_pending.clear();
    // A page without the list adds nothing. If it is the first page, m_pending is empty by now and
    // the search ends with an empty grid.
    const kxl::ListData* orders = ReplyListOf(*reply, "orderList");
    if (orders == nullptr)
        return;
    ForEachReplyRecord(*orders, [this](const kxl::RecordData& entry) {
        // Each record is owned by m_pending through its unique_ptr; one that the filter drops is
        // freed at the end of this callback.
        auto order = std::make_unique<COrderInfo>(inquiryorders::ReadInquiryOrder(entry));
        if (!inquiryorders::DroppedByNewSettle(*order, m_strSearchNewSettle))
            m_pending.push_back(std::move(order));
    });
}

void Scr3005Form::OnSearchDone() {
    // The new list replaces the old one in one step, after the last page has arrived.
    m_received = std::move(m_pending);
    // A vector that has been moved from is in an unspecified state; clearing it makes it reliably
    // empty for the next search.
    m_pending.clear();
    // Done before the grouping, so that ArrangeOrderGroups and the grid both see a market order
    // with price 0 and no price text.
    for (const std::unique_ptr<COrderInfo>& order : m_received)
        inquiryorders::ClearMarketPrice(*order);
    m_groups = ArrangeOrderGroups(m_received);
    m_displayed = FlattenOrderGroups(m_groups);
    FillGrid();
}

void Scr3005Form::OnSearchFailed(const ReplyOutcome& outcome) {
    // Pages received before the failure are discarded, so a partial list is not shown.
    m_pending.clear();
    // A refusal falls through to HandleReplyFailure below after the grid is emptied. On other
    // failures the list shown before stays.
    if (outcome.kind == ReplyKind::Ng) {
        // A refused search shows no list: what was shown belonged to other conditions.
        m_groups.clear();
        m_displayed.clear();
        m_received.clear();
        FillGrid();
    }
    if (outcome.kind == ReplyKind::Timeout) {
        // No reply, or a paging that made no progress: the form's own text, as every list says.
        ShowTimeoutText();
        return;
    }
    ReplyFailureScreen screen;
    screen.box = [this](const std::string& text) { KXMessageBox(GetParentWnd(), text, "", 0); };
    HandleReplyFailure(outcome, screen);
}

// Writes m_displayed to the grid from scratch, two rows per order, and scrolls back to the top.
// The lock is held until the method ends, so it covers all the cell writes.
void Scr3005Form::FillGrid() {
    ++m_nFills;
    ScopedGridUpdateLock lock(*m_pGrid);
    // The count is in orders, not in grid rows.
    m_pGrid->SetDataCount(static_cast<uint32_t>(m_displayed.size()), false, true);
    for (std::size_t i = 0; i < m_displayed.size(); ++i) {
        const inquiryorders::InquiryRowTexts texts =
            inquiryorders::InquiryOrderTexts(*m_displayed[i]);
        // Order i takes rows 2i and 2i + 1: order 3 is on rows 6 and 7.
        const auto r = static_cast<uint32_t>(i * 2);
        for (uint32_t sub = 0; sub < 2; ++sub) {
            for (int c = 0; c < inquiryorders::kColumns; ++c) {
                const std::string& text = texts[sub][static_cast<std::size_t>(c)];
                // Empty texts are skipped, which relies on the cells being blank after
                // SetDataCount.
                if (!text.empty())
                    m_pGrid->SetCellValue(r + sub, static_cast<uint32_t>(c), text, false, true,
                                          true);
            }
        }
    }
    m_pGrid->RedrawBlockColor();
    m_pGrid->setTopRow(m_pGrid->GetHeaderRows());
}

std::string Scr3005Form::RecordText(int32_t row, int32_t col, int32_t subRow) const {
    // Rounds down to the order's upper row, so a click on either row finds the same order: rows 6
    // and 7 both give 6, and subRow 1 then reads row 7. Reading the cells rather than m_displayed
    // keeps this right when the rows have been sorted.
    const int32_t first = row - row % 2;
    return m_pGrid->GetCellValue(static_cast<uint32_t>(first + subRow), static_cast<uint32_t>(col));
}

// Opens an order dialog at the clicked cell, with the block available under the order link key.
void Scr3005Form::OpenOrderDialog(const std::string& screenNo, int32_t mode, CLinkOrderInfo& block,
                                  int32_t row, int32_t col) {
    const std::optional<QPoint> at =
        m_pGrid->CellScreenPoint(static_cast<uint32_t>(row), static_cast<uint32_t>(col));
    // If the grid has no screen position for the cell, -1, -1 is passed instead.
    const platform::ui::Point point =
        at ? platform::ui::Point{at->x(), at->y()} : platform::ui::Point{-1, -1};
    // Has to be in place before OpenDialog. The block is a local of the caller and the hand-over
    // ends with this method, so the dialog must take its data during the call.
    ScopedLinkHandOver handOver(*this, kLinkOrderInfo3005, &block);
    OpenDialog(screenNo, "", mode, nullptr, point);
}

// Handles the three button columns. The show text is tested again here, because a click on a cell
// whose button is not offered must open nothing.
void Scr3005Form::OnGridClickedButtonRowCol(QWidget* grid, int32_t row, int32_t col) {
    if (grid != m_pGrid)
        return;
    const std::string orderNo = RecordText(row, inquiryorders::kColOrderNo);
    if (col == inquiryorders::kColCounterpart &&
        RecordText(row, inquiryorders::kColCounterpartFlag) == inquiryorders::kShowText &&
        !orderNo.empty()) {
        CLinkOrderInfo block;
        block.Clear();
        block.cOrderId = orderNo;
        block.currencyPair = RecordText(row, inquiryorders::kColPair);
        // The lower row holds units: executed units in the execution column, ordered units in the
        // price column. A 約定済 order passes the executed units, other states the ordered ones.
        block.orderAmount = RecordText(row,
                                       RecordText(row, inquiryorders::kColState) == "約定済"
                                           ? inquiryorders::kColExecution
                                           : inquiryorders::kColPrice,
                                       1);
        // A cell showing "-" for a missing amount gives 0.
        block.orderAmountValue = std::atoi(block.orderAmount.c_str());
        OpenOrderDialog("3013", 1, block, row, col);
    } else if (col == inquiryorders::kColHistory &&
               RecordText(row, inquiryorders::kColHistory) == inquiryorders::kShowText &&
               !orderNo.empty()) {
        CLinkOrderInfo block;
        block.Clear();
        block.cOrderId = orderNo;
        block.currencyPair = RecordText(row, inquiryorders::kColPair);
        OpenOrderDialog("3016", 3, block, row, col);
    } else if (col == inquiryorders::kColRelay &&
               RecordText(row, inquiryorders::kColRelay) == inquiryorders::kShowText) {
        const std::string relayId = RecordText(row, inquiryorders::kColRelayId);
        if (relayId.empty())
            return;
        // Must stay alive across OpenScreen, which is why it is a named local and not a temporary.
        ScopedLinkText relay(*this, kLinkRelayOrderId3005, relayId);
        OpenScreen("3010", "");
    }
}

void Scr3005Form::OnGridDoubleClickedRowCol(QWidget* grid, int32_t row, int32_t col) {
    // Reacts to the pair column alone, and just when the login settings allow opening an order
    // screen by double click.
    if (grid != m_pGrid || col != inquiryorders::kColPair ||
        !LoginInfoManager()->IsCurrencyDblClickOrderScreen())
        return;
    const std::string pair = RecordText(row, inquiryorders::kColPair);
    if (pair.empty())
        return;
    CLinkCurrencyInfo info;
    info.firstText = pair;
    ScopedLinkHandOver handOver(*this, kLinkCurrencyInfo3005, &info);
    // The screen to open is a number in the login settings; the link key is passed along with it
    // as the second argument.
    OpenScreen(std::to_string(LoginInfoManager()->GetCurrencyDblClickOrderScreen()),
               kLinkCurrencyInfo3005);
}

void Scr3005Form::RemoveVodavoZeverInfo() {
    // m_search does not exist before OnInitialUpdate. It is stopped ahead of the base class's own
    // clean-up, so that its handlers no longer call into this form.
    if (m_search)
        m_search->Stop();
    CKXFormView::RemoveVodavoZeverInfo();
}
