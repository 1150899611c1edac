/*
 * Builds the window from a dialog template, then runs paged searches and shows their result in the
 * grid. CreateForm must succeed first, as OnInitialUpdate uses the control pointers it finds
 * without checking them. From then on a search flows from StartSearch through m_search to OnPage,
 * which gathers rows in m_rows, and to FillGrid after the last page. The grid is therefore filled
 * only from a complete result, while m_rows may already hold part of a newer one.
 */
#include "Scr3011Form.h"

#include <QComboBox>
#include <QDateTimeEdit>
#include <ctime>
#include <iterator>

#include "DailyPriceRows.h"
#include "KXBizManager/forms/OrderFormHelpers.h"
#include "KXBizManager/login/CLoginInfoManager.h"
#include "KXBizManager/master/CMasterManager.h"
#include "KXBizManager/records/CAccountInfo.h"
#include "KXCommonLib/controls/CKXButton.h"
#include "KXCommonLib/controls/CKXStatic.h"
#include "KXCommonLib/kit/ScopedLinkHandOver.h"
#include "KXCommonLib/reply/ListPaging.h"
#include "KXGridEx/grid/CKXGrid.h"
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

constexpr const char* kDailyBarPath = "market/GetDailyBarDataList";
// Must equal the number of texts DailyPriceCells returns; titles, widths and both cell loops are
// sized by it.
constexpr int kColumns3011 = 10;

}  // namespace

Scr3011Form::Scr3011Form() = default;

Scr3011Form::~Scr3011Form() {
    OnDestroy();
}

platform::ui::DialogTemplate Scr3011Form::Template() {
    platform::ui::DialogTemplate t;
    t.id = 3011;
    t.cx = 704;
    t.cy = 346;
    t.fontFace = "MS UI Gothic";
    t.fontPoints = 6;
    // The ids tie an item to its pointer in CreateForm and to its colours in OnInitialUpdate. The
    // Custom items are the two date pickers and the grid, which get their creators by id in
    // CreateForm.
    t.items = {
        TemplateItem(kIdBand, ControlKind::Static, 3, 3, 698, 30, platform::ui::kStyleNone, ""),
        TemplateItem(kIdProduct, ControlKind::ComboBox, 10, 7, 212, 300,
                     platform::ui::kStyleDropDownList | platform::ui::kStyleTabStop, ""),
        TemplateItem(kIdDateLabel, ControlKind::Static, 223, 8, 60, 18, platform::ui::kStyleNone,
                     "対象日付"),
        TemplateItem(kIdFromLabel, ControlKind::Static, 285, 8, 42, 18, platform::ui::kStyleNone,
                     "From"),
        TemplateItem(kIdFrom, ControlKind::Custom, 328, 5, 106, 20, platform::ui::kStyleTabStop,
                     ""),
        TemplateItem(kIdToLabel, ControlKind::Static, 437, 8, 28, 18, platform::ui::kStyleNone,
                     "To"),
        TemplateItem(kIdTo, ControlKind::Custom, 468, 5, 106, 20, platform::ui::kStyleTabStop, ""),
        TemplateItem(kIdSearch, ControlKind::PushButton, 578, 7, 80, 20,
                     platform::ui::kStyleTabStop, "検索/更新"),
        TemplateItem(kIdTimeLabel, ControlKind::Static, 526, 43, 175, 15, platform::ui::kStyleRight,
                     "現在日時"),
        TemplateItem(kIdGrid, ControlKind::Custom, 3, 65, 698, 278, platform::ui::kStyleNone, ""),
    };
    return t;
}

bool Scr3011Form::CreateForm(QWidget* parent) {
    platform::ui::ControlFactory factory;
    // Creators must be registered before Create, which builds the controls from the template. This
    // one serves the Static items, the band included; only the time label asks for right
    // alignment.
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
    factory.setCreator(kIdGrid,
                       [](QWidget* p, const DialogItem&) -> QWidget* { return new CKXGrid(p); });
    if (!Create(parent, Template(), factory))
        return false;
    // The static_casts rely on the creators above making exactly these classes. A qobject_cast
    // instead gives null for another class, which the check after the loop catches.
    for (QWidget* child : platform::ui::ChildWindows(this)) {
        switch (platform::ui::ControlIdOf(child)) {
            case kIdBand:
                m_pBand = static_cast<CKXStatic*>(child);
                break;
            case kIdProduct:
                m_pProduct = qobject_cast<QComboBox*>(child);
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
            case kIdGrid:
                m_pGrid = static_cast<CKXGrid*>(child);
                break;
            default:
                break;
        }
    }
    if (!m_pBand || !m_pProduct || !m_pFrom || !m_pTo || !m_pSearch || !m_pTimeLabel || !m_pGrid)
        return false;
    QObject::connect(m_pSearch, &QAbstractButton::clicked, this, [this] { OnSearch(); });
    return true;
}

void Scr3011Form::OnInitialUpdate() {
    CKXFormView::OnInitialUpdate();
    // The last two numbers of an entry repeat the item's x and y from Template(), such as 328 and
    // 5 for kIdFrom, so moving a control means changing both places.
    const CColorInfo colors[] = {
        {kIdBand, 1, -1, 18, 19, 3, 3},         {kIdProduct, 0, -1, -1, -1, 10, 7},
        {kIdDateLabel, 1, 29, 18, -1, 223, 8},  {kIdFromLabel, 1, 29, 18, -1, 285, 8},
        {kIdToLabel, 1, 29, 18, -1, 437, 8},    {kIdFrom, 1, 14, 15, -1, 328, 5},
        {kIdTo, 1, 14, 15, -1, 468, 5},         {kIdSearch, 1, 21, -1, -1, 578, 7},
        {kIdTimeLabel, 1, 16, 11, -1, 526, 43}, {kIdGrid, 1, -1, -1, -1, 3, 65},
    };
    const CCtrlManager::CBorderInfo anchor{
        kIdGrid, {1, 0, kEdgeLeft}, {1, 0, kEdgeTop}, {1, 0, kEdgeRight}, {1, 0, kEdgeBottom}};
    SetControlInfo(colors, static_cast<int32_t>(std::size(colors)), nullptr, 0, &anchor, 1, true);
    InitCodeCombo(this, m_pProduct, true, true);
    // No selection leaves the combo's text empty, so the first StartSearch sends no productId and
    // asks for all products.
    m_pProduct->setCurrentIndex(-1);

    // The strip takes the pickers and gives the button the dialog buttons' look.
    m_strip = std::make_unique<ListSearchStrip>(
        ListSearchStrip::Controls{m_pBand, m_pFrom, m_pTo, m_pSearch, m_pTimeLabel});
    const CKXDateTime business =
        MasterManager()->GetBusinessDateEx(MasterManager()->GetServerTime());
    // The pickers must hold dates before StartSearch, at the end of this method, reads them back
    // through the strip.
    m_strip->SetDates(QDate(business.GetYear(), business.GetMonth(), business.GetDay()));
    ShowSearchTime();

    m_pGrid->Initialize(0, false, "");
    SetUpGrid();

    PagedListSearch::Handlers handlers;
    // Pages only collect rows; the grid waits for onDone. The lambdas keep a bare this, so
    // m_search, which holds them, must not outlive the form.
    handlers.onPage = [this](const PagedListSearch::MessagePtr& reply, bool firstPage) {
        OnPage(reply, firstPage);
    };
    handlers.onDone = [this] { FillGrid(); };
    // A failed search does not reach FillGrid, so the grid keeps its former list even when m_rows
    // already holds some new pages. A timeout has a text of its own; other failures go through
    // ShowReplyError to a message box.
    handlers.onFailed = [this](const ReplyOutcome& outcome) {
        // The rows of the pages read so far stay unshown, as the list was.
        if (outcome.kind == ReplyKind::Timeout) {
            ShowTimeoutText();
            return;
        }
        ::ShowReplyError(outcome, [this](const std::string& text) {
            KXMessageBox(GetParentWnd() ? GetParentWnd() : this, text, "", 0);
        });
    };
    m_search = std::make_unique<PagedListSearch>(PagedListChannel::Of(*this), std::move(handlers));
    StartSearch();
}

void Scr3011Form::SetUpGrid() {
    static const char* const kTitles[kColumns3011] = {
        "日付",    "商品", "", "始値", "高値", "安値", "直近約定値", "清算価格", "スワップポイント",
        "取引数量"};
    // The swap header needs 95 pixels in the user font, and the pair "AUD/USD" 66; the volume
    // gives up the difference.
    static const int kWidths[kColumns3011] = {80, 25, 66, 70, 70, 70, 70, 70, 95, 64};
    tagGridHeaderInfo& header = m_pGrid->SetGridHeaderInfo(1, kColumns3011);
    header.nRowHeight = 20;
    for (int c = 0; c < kColumns3011; ++c) {
        tagGridHeaderCellInfo& cell = header.ppCells[0][static_cast<std::size_t>(c)];
        cell.szTitle = kTitles[c];
        cell.nWidth = kWidths[c];
        cell.nHorzAlign = kAlignCenter;
        cell.bSort = c <= 2;
    }
    // The heading "商品" sits over the flag and covers one further column, the pair, whose own title
    // is empty.
    header.ppCells[0][1].bCover = true;
    header.ppCells[0][1].nCoverCols = 1;
    m_pGrid->ApplyGridHeaderInfo(false);

    tagGridStyleInfo& style = m_pGrid->GetGridStyleInfo(true);
    style.nInitRows = 23;
    style.bSort = true;
    style.bTrackColWidth = false;
    m_pGrid->ApplyGridStyleInfo();

    tagGridBodyInfo& body = m_pGrid->SetGridBodyInfo(1, kColumns3011);
    body.nRowHeight = 20;
    for (int c = 0; c < kColumns3011; ++c) {
        tagGridBaseCellInfo& cell = body.ppCells[0][static_cast<std::size_t>(c)];
        cell.bVisible = true;
        cell.nWidth = kWidths[c];
        cell.nHorzAlign = c <= 2 ? kAlignCenter : kAlignRight;
        if (c == 1 || c >= 3) {
            cell.bFormat = true;
            cell.bComma = true;
        }
    }
    tagGridBaseCellInfo& flag = body.ppCells[0][1];
    flag.nVertAlign = 0;
    flag.wControl = kControlBitmapButton;
    flag.ctrl.szCondition = "国旗";
    // The flag follows the pair in this column, so its own text stays empty. Moving the pair means
    // changing kPairColumn together with the titles, the widths and the order in DailyPriceCells.
    flag.ctrl.nRefCol = kPairColumn;
    body.ppCells[0][kPairColumn].nCursor = 1;
    m_pGrid->ApplyGridBodyInfo(0, -1, false);
}

void Scr3011Form::ShowSearchTime() {
    m_strip->ShowSearchTime(MasterManager()->GetServerTime().ToTm());
}

void Scr3011Form::OnSelchangeCodeCombo(const std::string& currencyPair) {
    // Seven characters hold a pair such as "USD/JPY". The value is kept for OnChangeCurrencyList;
    // StartSearch reads the combo itself.
    m_strPair = currencyPair.substr(0, 7);
}

void Scr3011Form::OnChangeCurrencyList() {
    // Refilling the combo can lose the choice, so a remembered pair is selected again; with none
    // remembered the combo stays as InitCodeCombo leaves it.
    InitCodeCombo(this, m_pProduct, true, true);
    if (!m_strPair.empty())
        SelCodeCombo(m_pProduct, m_strPair);
}

void Scr3011Form::OnSearch() {
    StartSearch();
    ShowSearchTime();
}

void Scr3011Form::StartSearch() {
    const std::string pair = m_pProduct->currentText().left(7).toStdString();
    std::string from;
    std::string to;
    // ReadDates reports refused dates through the callback as an error code. Returning here sends
    // nothing, and a search already running is left alone.
    if (!m_strip->ReadDates(from, to, [this](const std::string& code) {
            KXMessageBox(GetParentWnd() ? GetParentWnd() : this,
                         MasterManager()->GetErrorMessage(code), "", 0);
        }))
        return;
    kxl::RefCountedPtr<kxl::MappedMessage> message(new kxl::MappedMessage());
    message->header().setMessageTypeId(kDailyBarPath);
    message->header().setMessageKind(kxl::MESSAGE_REQUEST);
    message->setFieldValue("pageSize", std::string(kListPageSize));
    message->setFieldValue("pageNo", std::string("0"));
    // A blank product is left out of the request rather than sent empty. "USD/JPY" goes out as
    // "SPOT_USD/JPY".
    if (!pair.empty())
        message->setFieldValue("productId", "SPOT_" + pair);
    message->setFieldValue("fromYmdDate", from);
    message->setFieldValue("toYmdDate", to);
    m_search->Start(PagedListSearch::MessagePtr(message.get()));
}

void Scr3011Form::OnPage(const PagedListSearch::MessagePtr& reply, bool firstPage) {
    // Clearing waits for the first page rather than the start of the search, so a search that
    // fails before any page arrives leaves the old rows in place.
    if (firstPage)
        m_rows.clear();
    AppendDailyBarRows(
        *reply, [](const std::string& pair) { return MasterManager()->GetPriceFormat(pair); },
        m_rows);
}

void Scr3011Form::FillGrid() {
    const std::string businessDate = MasterManager()->GetBusinessDate();
    std::vector<ListGridRecordTexts> records;
    records.reserve(m_rows.size());
    for (const CMarketInfoData& row : m_rows)
        records.emplace_back().push_back(DailyPriceCells(row, businessDate));
    FillListGrid(*m_pGrid, records);
    m_pGrid->setTopRow(0);
}

void Scr3011Form::OnGridDoubleClickedRowCol(QWidget* grid, int32_t row, int32_t col) {
    // Refusing a negative row here protects the cast below, where -1 would become 4294967295.
    if (grid != m_pGrid || col != kPairColumn || row < 0 ||
        !LoginInfoManager()->IsCurrencyDblClickOrderScreen())
        return;
    const std::string pair = m_pGrid->GetCellValue(static_cast<uint32_t>(row), kPairColumn);
    // The grid starts with 23 rows, so a double-click can land on a blank one, which has no pair
    // to hand over.
    if (pair.empty())
        return;
    CLinkCurrencyInfo info;
    info.firstText = pair;
    // The link holds the address of the local info. Declared after it, handOver is destroyed first
    // and withdraws the link before info ends, so OpenScreen has to be called inside this scope.
    ScopedLinkHandOver handOver(*this, "LINK_CURRENCY_INFO", &info);
    OpenScreen(std::to_string(LoginInfoManager()->GetCurrencyDblClickOrderScreen()),
               "LINK_CURRENCY_INFO");
}
