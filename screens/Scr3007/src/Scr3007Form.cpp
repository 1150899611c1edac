/*
 * Shows an account's margin figures in two fixed tables and a product list below them, and
 * revalues them as prices move. A load runs as a chain: the margin reply fills the tables, held
 * positions are then read, their latest prices requested and their pairs subscribed, and quotes
 * keep the figures moving from there. The loss-cut setting is requested beside that chain and
 * fills the first two cells of the lower table. The figures sit in m_valuation, which replies,
 * link events and ticks change before the Fill methods write the grids from it. The refresh button
 * is off from the start of a load until the chain ends or fails.
 */
#include "Scr3007Form.h"

#include <cstdio>
#include <cstdlib>
#include <iterator>

#include "KXBizManager/format/LatestPrice.h"
#include "KXBizManager/format/RateFormat.h"
#include "KXBizManager/login/CLoginInfoManager.h"
#include "KXBizManager/margin/MarginStatusFigures.h"
#include "KXBizManager/margin/MarginValuationPairs.h"
#include "KXBizManager/master/CMasterManager.h"
#include "KXBizManager/positions/CPositionManager.h"
#include "KXBizManager/positions/PositionValuation.h"
#include "KXBizManager/records/CAccountInfo.h"
#include "KXBizManager/reply/ReplyStatus.h"
#include "KXCommonLib/controls/CKXButton.h"
#include "KXCommonLib/controls/CKXStatic.h"
#include "KXCommonLib/kit/DialogButtonLook.h"
#include "KXCommonLib/kit/ScopedLinkHandOver.h"
#include "KXCommonLib/reply/ReplyOutcome.h"
#include "KXCommonLib/text/KXCommonUtil.h"
#include "KXCommonLib/theme/FontManager.h"
#include "KXGridEx/grid/CKXGrid.h"
#include "KXGridEx/grid/ScopedGridUpdateLock.h"
#include "KXGridEx/kit/ListGridFill.h"
#include "platform/ui/TemplateDialog.h"
#include "platform/ui/Window.h"
#include "platform/ui/WindowOps.h"
#include "tradeagent-api/ListData.h"
#include "tradeagent-api/MappedMessage.h"

namespace {

using platform::grid::kAlignCenter;
using platform::grid::kAlignLeft;
using platform::grid::kAlignRight;

using platform::ui::ControlKind;
using platform::ui::DialogItem;
using platform::ui::TemplateItem;
using MessagePtr3007 = kxl::RefCountedPtr<kxl::VodavoZeverMessage>;

constexpr const char* kPathLossCut = "account/GetLosscutAlertBaseList";
constexpr const char* kLinkCurrencyInfo3007 = "LINK_CURRENCY_INFO";
// Zero and positive figures share one colour, so a negative one alone stands out.
constexpr int kSignAbove = 187;
constexpr int kSignZero = 187;
constexpr int kSignBelow = 186;
constexpr int kTextOnWarning = 193;
constexpr int kTableColumns = 8;
// Both tables use these widths, which add up to 815 against the 816 the template gives each grid.
// SetUpProductList relies on the same column edges, so change the two sets together.
constexpr int kTableWidths[kTableColumns] = {90, 104, 104, 104, 104, 96, 90, 123};

const char* const kMarginLabels[kTableColumns] = {"有効比率",   "証拠金預託額",    "有効証拠金額",
                                                  "発注可能額", "振替入金予定額",  "出金可能額",
                                                  "出金指示額", "前日証拠金不足額"};
const char* const kRequirementLabels[kTableColumns] = {
    "ロスカット基準",   "ロスカット基準額",
    "必要\n証拠金額",   "発注\n証拠金額",
    "評価損益\n相当額", "スワップポイント\n相当額",
    "決済損益\n予定額", "未払手数料\n(内、手数料未収金額)"};

// Text colour by the sign of the cell's own value.
void SignColour3007(tagGridBaseCellInfo& cell, int column, int row) {
    cell.nColorKind = 1;
    cell.nCompareMode = 1;
    cell.nCompareCol = column;
    cell.nRefCol = column;
    cell.nRefRow = row;
    cell.nUpColor = kSignAbove;
    cell.nZeroColor = kSignZero;
    cell.nDownColor = kSignBelow;
}

// Pairs left out of every product list.
bool IsLeftOut(const std::string& pair) {
    return pair == "INR/JPY" || pair == "KRW/JPY" || pair == "CNY/JPY";
}

}  // namespace

Scr3007Form::Scr3007Form() = default;

// OnDestroy runs here because this class's members and overrides still exist at this point. In a
// base destructor they would already be gone, and virtual calls would no longer reach them.
Scr3007Form::~Scr3007Form() {
    OnDestroy();
}

// CreateForm looks the controls up again by these ids, so a new item here also needs a case in its
// switch.
platform::ui::DialogTemplate Scr3007Form::Template() {
    platform::ui::DialogTemplate t;
    t.id = kScreenNo;
    t.cx = 820;
    t.cy = 328;
    t.fontFace = "MS UI Gothic";
    t.fontPoints = 6;
    t.items = {
        TemplateItem(kIdMarginGrid, ControlKind::Custom, 3, 3, 816, 58, platform::ui::kStyleNone,
                     "GRID"),
        TemplateItem(kIdRequirementGrid, ControlKind::Custom, 3, 64, 816, 58,
                     platform::ui::kStyleNone, "GRID"),
        TemplateItem(kIdProductGrid, ControlKind::Custom, 3, 125, 620, 202,
                     platform::ui::kStyleNone, "GRID"),
        TemplateItem(kIdRefresh, ControlKind::PushButton, 685, 125, 80, 20,
                     platform::ui::kStyleTabStop, "更新"),
        // Wide enough for the whole date and time in the substituted Japanese face, and within
        // the form's right edge.
        TemplateItem(kIdTime, ControlKind::Static, 633, 158, 185, 15, platform::ui::kStyleRight,
                     "現在日時"),
    };
    return t;
}

// Builds the controls from the template and binds the members to them. The kind creators have to
// be set before Create, which makes the children with them. The form counts as created when all
// five members are bound.
bool Scr3007Form::CreateForm(QWidget* parent) {
    platform::ui::ControlFactory factory;
    factory.setKindCreator(ControlKind::Static, [](QWidget* p, const DialogItem& item) {
        auto* label = new CKXStatic(p, CKXStatic::kAlignRight);
        label->SetWindowText(item.text);
        return static_cast<QWidget*>(label);
    });
    factory.setKindCreator(ControlKind::PushButton, [](QWidget* p, const DialogItem& item) {
        auto* button = new CKXButton(p);
        button->SetWindowText(item.text);
        return static_cast<QWidget*>(button);
    });
    factory.setKindCreator(ControlKind::Custom, [](QWidget* p, const DialogItem&) -> QWidget* {
        return new CKXGrid(p);
    });
    if (!Create(parent, Template(), factory))
        return false;
    // The children are matched by control id. A dynamic_cast gives null when a child is of another
    // class, so a template item of the wrong kind is caught by the check after the loop.
    for (QWidget* child : platform::ui::ChildWindows(this)) {
        switch (platform::ui::ControlIdOf(child)) {
            case kIdMarginGrid:
                m_pMarginGrid = dynamic_cast<CKXGrid*>(child);
                break;
            case kIdRequirementGrid:
                m_pRequirementGrid = dynamic_cast<CKXGrid*>(child);
                break;
            case kIdProductGrid:
                m_pProductGrid = dynamic_cast<CKXGrid*>(child);
                break;
            case kIdRefresh:
                m_pRefresh = dynamic_cast<CKXButton*>(child);
                break;
            case kIdTime:
                m_pTime = dynamic_cast<CKXStatic*>(child);
                break;
            default:
                break;
        }
    }
    if (!m_pMarginGrid || !m_pRequirementGrid || !m_pProductGrid || !m_pRefresh || !m_pTime)
        return false;
    // Connected after the null check, since m_pRefresh is used unguarded. With the form as context
    // object, Qt drops the connection when the form goes.
    QObject::connect(m_pRefresh, &QAbstractButton::clicked, this, [this] { Refresh(); });
    return true;
}

// --- start-up ------------------------------------------------------------------------------------

void Scr3007Form::OnInitialUpdate() {
    CKXFormView::OnInitialUpdate();
    ApplyDialogButtonLook(*m_pRefresh);

    ShowDataTime();

    // The last two numbers repeat the template's positions, except for the refresh button, which
    // has 727 here against 685 there.
    const CColorInfo colors[] = {
        {kIdMarginGrid, 1, -1, -1, -1, 3, 3},
        {kIdRequirementGrid, 1, -1, -1, -1, 3, 64},
        {kIdProductGrid, 1, -1, -1, -1, 3, 125},
        {kIdRefresh, 1, 21, -1, -1, 727, 125},
        // The label starts right of the product list (at its template place), not over the
        // list's right edge.
        {kIdTime, 1, 16, 11, -1, 633, 158},
    };
    CCtrlManager::CBorderInfo layout{};
    layout.nCtrlID = kIdProductGrid;
    layout.left = {1, 0, 1};
    layout.top = {1, 0, 2};
    layout.right = {3, 0, 3};
    layout.bottom = {1, 0, 4};
    SetControlInfo(colors, static_cast<int32_t>(std::size(colors)), nullptr, 0, &layout, 1, true);

    m_pMarginGrid->Initialize(1, false, "");
    SetUpTable(*m_pMarginGrid, kMarginLabels, true);
    m_pRequirementGrid->Initialize(1, false, "");
    SetUpTable(*m_pRequirementGrid, kRequirementLabels, false);
    m_pProductGrid->Initialize(0, false, "");
    SetUpProductList();

    // This handler takes quotes of all pairs, and OnPriceTick drops those that do not touch the
    // valuation. It comes after the grids are set up because a tick writes into them. The callback
    // holds this form's pointer, so RemoveVodavoZeverInfo has to reset m_ticks.
    m_ticks = PriceFeed().Subscribe(std::string(CPriceFeed::kAllPairs), PriceTopics::Quotes,
                                    [this](const PriceTick& tick) { OnPriceTick(tick); });
    // The first load is a refresh like any other: "更新" waits for its end.
    EnableRefresh(false);
    RequestMargin();
    RequestLossCut();
    SubscribeLinkItem(kLinkPositionInfoReal);
    SubscribeLinkItem(kLinkReserveInfoReal);
}

// Lays out one table of two label rows and a value row. The Fill methods write their figures to
// row 2, so the row order here is part of their contract.
void Scr3007Form::SetUpTable(CKXGrid& grid, const char* const labels[8], bool marginTable) {
    tagGridTableInfo& table = grid.SetGridTableInfo(3, kTableColumns);
    table.nRowHeight = 17;
    for (uint32_t row = 0; row < 3; ++row) {
        for (uint32_t col = 0; col < kTableColumns; ++col) {
            tagGridTableCellInfo& cell = table.ppCells[row][col];
            const bool label = row < 2;
            cell.SetTableDefaults(label);
            cell.nWidth = kTableWidths[col];
            cell.nVertAlign = 4;
            if (label) {
                cell.nHorzAlign = kAlignCenter;
                // The label text goes into row 0 alone, with the cover setting taking in the row
                // below, so a label with a line break has the height of both rows.
                if (row == 0) {
                    cell.szText = labels[col];
                    cell.bCover = true;
                    cell.nCoverRows = 1;
                }
                continue;
            }
            cell.nRowHeight = 20;
            cell.nHorzAlign = kAlignRight;
            // The last cell of the lower table holds a composed text such as "1,500(300)" that
            // already has its separators, so number formatting is left off there.
            const bool formatted = marginTable || col != kTableColumns - 1;
            if (formatted) {
                cell.bFormat = true;
                cell.bComma = true;
            }
            SignColour3007(cell, static_cast<int>(col), 0);
        }
    }
    if (marginTable) {
        // The previous day's shortfall is marked in the warning colour, its label in the text
        // colour made for that ground (the label colour is barely legible on it).
        table.ppCells[0][7].nBackColor = 186;
        table.ppCells[1][7].nBackColor = 186;
        table.ppCells[0][7].nTextColor = kTextOnWarning;
        table.ppCells[1][7].nTextColor = kTextOnWarning;
        // The edge between the two label rows takes the colour of their ground, so no line cuts
        // through the label.
        table.ppCells[0][7].nBottomColor = 186;
        table.ppCells[1][7].nTopColor = 186;
    }
    grid.ApplyGridTableInfo(false);
    // Without a font object the last column's labels keep the grid's own font.
    if (const platform::ui::Font* font = FontManager()->GetFontObject(3)) {
        grid.SetCellFont(0, kTableColumns - 1, font->logical());
        grid.SetCellFont(1, kTableColumns - 1, font->logical());
    }
}

void Scr3007Form::SetUpProductList() {
    CKXGrid& grid = *m_pProductGrid;
    tagGridHeaderInfo& header = grid.SetGridHeaderInfo(1, 6);
    header.nRowHeight = 0;
    // These widths put the column edges at 25, 194, 298, 402, 506 and 602. From 194 on they are
    // the edges of the tables above, where 90 + 104 is also 194. The list's header has no height
    // and no titles, so the lower table's labels serve as headings for columns 2 to 5. Changing
    // one width breaks that alignment.
    const int widths[6] = {25, 169, 104, 104, 104, 96};
    for (int c = 0; c < 6; ++c) {
        header.ppCells[0][static_cast<std::size_t>(c)].nWidth = widths[c];
        header.ppCells[0][static_cast<std::size_t>(c)].szTitle = "";
    }
    header.ppCells[0][1].nTopStyle = 5;
    header.ppCells[0][3].nTopStyle = 5;
    grid.ApplyGridHeaderInfo(false);
    tagGridStyleInfo& style = grid.GetGridStyleInfo(true);
    style.nInitRows = 10;
    style.bTrackColWidth = false;
    grid.ApplyGridStyleInfo();

    tagGridBodyInfo& body = grid.SetGridBodyInfo(1, 6);
    auto& b = body.ppCells[0];
    for (int c = 0; c < 6; ++c) {
        tagGridBaseCellInfo& cell = b[static_cast<std::size_t>(c)];
        cell.bVisible = true;
        cell.nWidth = widths[c];
        cell.nHorzAlign = c == 0 ? kAlignCenter : c == 1 ? kAlignLeft : kAlignRight;
        // Columns 2 to 5 hold amounts. The flag and the pair before them are left without number
        // format and sign colour.
        if (c >= 2) {
            cell.bFormat = true;
            cell.bComma = true;
            SignColour3007(cell, c, 0);
        }
    }
    b[0].nVertAlign = 0;
    b[0].wControl = kControlBitmapButton;
    b[0].ctrl.szCondition = "国旗";
    // The flag cell refers to column 1, where FillProductList puts the pair.
    b[0].ctrl.nRefCol = 1;
    b[1].nCursor = 1;
    grid.ApplyGridBodyInfo(0, -1, false);
}

// --- requests ------------------------------------------------------------------------------------

void Scr3007Form::Refresh() {
    EnableRefresh(false);
    Subscribe(false);
    RequestMargin();
    RequestLossCut();
}

void Scr3007Form::RequestMargin() {
    PositionManager()->UserRequestMarginInfoData(*this, [this](const ReplyOutcome& outcome) {
        if (outcome.IsGood())
            OnMarginReply(outcome.reply);
        else
            OnFailure(outcome);
    });
}

// Runs independently of the margin request, so its reply may come before or after the margin
// figures. OnLossCutReply stores the rate and texts for that reason, and later fills use them
// again.
void Scr3007Form::RequestLossCut() {
    kxl::RefCountedPtr<kxl::MappedMessage> message(new kxl::MappedMessage());
    message->header().setMessageTypeId(kPathLossCut);
    message->header().setMessageKind(kxl::MESSAGE_REQUEST);
    asyncRequestWith(
        message,
        [this](const ReplyOutcome& outcome) {
            if (outcome.IsGood())
                OnLossCutReply(outcome.reply);
            else
                OnFailure(outcome);
        },
        true);
}

void Scr3007Form::RequestLatestPrices() {
    asyncRequestWith(
        MakeGetLatestPriceRequest(""),
        [this](const ReplyOutcome& outcome) {
            if (outcome.IsGood())
                OnLatestPriceReply(outcome.reply);
            else
                OnFailure(outcome);
        },
        true);
}

// Common end for the failed requests of this screen. A canceled one returns without a message and
// leaves the button as it is. A timeout shows its own text and turns the button on here, while
// other failures go to HandleReplyFailure, which gets the message box and the button's restoring
// as callbacks.
void Scr3007Form::OnFailure(const ReplyOutcome& outcome) {
    if (outcome.kind == ReplyKind::Canceled)
        return;
    ReplyFailureScreen screen;
    screen.box = [this](const std::string& text) {
        KXMessageBox(GetParentWnd(), text, std::string(), 0);
    };
    screen.restore = [this] { EnableRefresh(true); };
    if (outcome.kind == ReplyKind::Timeout) {
        ShowTimeoutText();
        EnableRefresh(true);
        return;
    }
    HandleReplyFailure(outcome, screen);
}

// --- replies -------------------------------------------------------------------------------------

void Scr3007Form::OnMarginReply(const MessagePtr3007& reply) {
    CPositionManager& manager = *PositionManager();
    manager.onReplyMarginInfo(reply);
    TakeProducts();
    ShowMargin(*manager.GetShokokinJyokyoData());
    if (manager.IsExistPositionDataInMarginProduct()) {
        manager.UserRequestPositionInfo(this);
        return;
    }
    if (m_bPricesSubscribed)
        Subscribe(false);
    m_valuation.SetPositions({});
    EnableRefresh(true);
}

void Scr3007Form::ShowMargin(const CShokokinJyokyoData& status) {
    m_valuation.SetStatus(status);
    FillMarginTable();
    // Empty texts leave the rate cell as it stands and let the amount be worked out from the new
    // required margin, if a rate is known.
    FillRequirementTable("", "");
    FillProductList();
}

void Scr3007Form::ShowMargin(const CShokokinJyokyoData& status,
                             const CPositionMargin::MarginProductList& products) {
    // The products go in first, because the other ShowMargin fills the list from them.
    TakeProducts(products);
    ShowMargin(status);
}

// Drops the subscriptions of the old positions before replacing them. Subscribe(true) adds pairs
// but removes none, so pairs no longer held would otherwise stay subscribed. The caller subscribes
// the new ones.
void Scr3007Form::ShowPositions(PositionSet positions) {
    if (m_bPricesSubscribed)
        Subscribe(false);
    m_valuation.SetPositions(std::move(positions));
}

void Scr3007Form::TakeProducts() {
    CPositionMargin::MarginProductList products;
    PositionManager()->GetMarginProductData(products);
    TakeProducts(products);
}

void Scr3007Form::TakeProducts(const CPositionMargin::MarginProductList& products) {
    m_valuation.CopyProducts(products);
}

// Uses the first record marked as selected and ignores the rest. A reply without the list, or with
// no selected record, leaves the earlier rate and amount in place.
void Scr3007Form::OnLossCutReply(const MessagePtr3007& reply) {
    const kxl::RefCountedPtr<kxl::FieldValue> field = reply->getFieldValue("marginCutBaseList");
    if (!field || field->getFieldType() != kxl::FIELD_LIST)
        return;
    const kxl::ListData& list = field->asList();
    for (int32_t i = 0; i < list.getCount(); ++i) {
        const kxl::RefCountedPtr<kxl::FieldValue> element = list.getElement(i);
        if (!element || element->getFieldType() != kxl::FIELD_RECORD)
            continue;
        const kxl::RecordData& record = element->asRecord();
        if (GetStringValue(record, "marginCutSelected") != "1")
            continue;
        // std::atof gives 0 for text that is not a number, and a rate of 0 is what the other
        // methods take as "no setting known".
        m_dRate = std::atof(GetStringValue(record, "marginCutRate").c_str());
        m_strRateText = LossCutRateText(m_dRate);
        m_strAmountText = GetStringValue(record, "marginCutLine");
        FillRequirementTable(m_strRateText, m_strAmountText);
        return;
    }
}

void Scr3007Form::OnLatestPriceReply(const MessagePtr3007& reply) {
    std::vector<CPriceInfo> prices;
    ReplyProcessGetLatestPrice(reply, prices);
    ApplyLatestPrices(prices);
}

// Last step of a load with positions. The valuation takes the prices before the three fills, which
// read their figures from it.
void Scr3007Form::ApplyLatestPrices(const std::vector<CPriceInfo>& prices) {
    m_valuation.ApplyLatestPrices(prices);
    FillProductList();
    FillMarginTable();
    FillRequirementTable(m_strRateText, m_strAmountText);
    // TakePositions has normally subscribed already. This covers a reply that arrives after the
    // subscriptions were dropped in the meantime.
    if (!m_bPricesSubscribed)
        Subscribe(true);
    EnableRefresh(true);
}

void Scr3007Form::OnLinkDataEvent(const std::string& key, void* data) {
    // The positions this screen asked for: the manager names the requesting handler.
    if (key == kLinkPositionInfoReal && data == static_cast<kxl::AsyncReplyHandler*>(this)) {
        OnPositionsArrived();
        return;
    }
    // Positions another screen asked for (the toolbar's refresh: its margin reply's link event
    // came while the positions were being read again, and was passed over): the manager's
    // figures are new, and the screen takes them as from any link event, so it shows what the
    // toolbar shows.
    OnLinkDataEvent(key);
}

void Scr3007Form::OnPositionsArrived() {
    if (m_bPricesSubscribed)
        Subscribe(false);
    // With no positions there is no price request to wait for, so the load ends here. Otherwise
    // the button waits for ApplyLatestPrices or OnFailure.
    if (!TakePositions())
        EnableRefresh(true);
}

// Returns false when the manager holds no positions, and then requests and subscribes nothing. The
// positions have to be stored before Subscribe(true), which reads its pairs from them.
bool Scr3007Form::TakePositions() {
    ShowPositions(PositionManager()->GetAllPositionData());
    if (m_valuation.Positions().sums.empty())
        return false;
    RequestLatestPrices();
    Subscribe(true);
    return true;
}

// Takes over figures the manager already has, without a margin request. Until both the positions
// and the margin data have been received once, the event is passed over, so a half-loaded state is
// not shown.
void Scr3007Form::OnLinkDataEvent(const std::string& /*key*/) {
    CPositionManager& manager = *PositionManager();
    if (!manager.GetInitResultPositionInfo() || !manager.GetInitResultMarginInfoData())
        return;
    // The status goes in before the amount is worked out, since the loss-cut amount depends on the
    // new required margin. With a rate of 0 the stored amount text stays as it was.
    m_valuation.SetStatus(*manager.GetShokokinJyokyoData());
    if (m_dRate != 0)
        m_strAmountText = LossCutAmountText(Status().positionRequiredMargin, m_strRateText);
    TakeProducts();
    if (m_bPricesSubscribed)
        Subscribe(false);
    // The gateway's figures of these positions show now, as the position list shows the
    // positions now; the latest prices value them when they come.
    if (TakePositions()) {
        FillMarginTable();
        FillRequirementTable(m_strRateText, m_strAmountText);
        FillProductList();
        return;
    }
    FillMarginTable();
    FillRequirementTable("", "");
    FillProductList();
}

// Kind 6 reloads the loss-cut setting and kind 5 the margin figures, which brings the positions
// and prices after it. Other kinds are ignored.
void Scr3007Form::OnChangeUserInfo(int32_t kind) {
    if (kind == 6)
        RequestLossCut();
    else if (kind == 5)
        RequestMargin();
}

void Scr3007Form::TradingSessionStatus(const std::string& status) {
    if (status == "12")
        Refresh();
}

// --- prices --------------------------------------------------------------------------------------

void Scr3007Form::Subscribe(bool on) {
    if (!on) {
        for (const std::string& pair : m_subscribed)
            unsubscribe("price", pair);
        m_subscribed.clear();
        m_bPricesSubscribed = false;
        return;
    }
    for (const std::string& pair : PriceSubscriptionPairs(m_valuation.Positions())) {
        m_bPricesSubscribed = true;
        if (m_subscribed.insert(pair).second)
            subscribe("price", pair);
    }
}

// Revalues on a quote and stops early if the valuation does not take it. All position sums are
// then asked whether the price concerns them, because the row to change need not be that of the
// quoted pair.
void Scr3007Form::OnPriceTick(const PriceTick& tick) {
    if (tick.topic != PriceTopic::Quote ||
        !m_valuation.OnQuote(tick.pair, tick.bid.text, tick.ask.text, tick.mid))
        return;
    for (const auto& summary : m_valuation.Positions().sums) {
        const int32_t row =
            PriceConcerns(*summary, tick.pair) ? ProductRowOf(summary->currencyPair) : -1;
        const std::string value = WholeAmountText(summary->totalSpotPl);
        // The cell is written when its text changes. Row -1 stands for a sum that the price does
        // not concern or that the list does not show.
        if (row >= 0 &&
            m_pProductGrid->GetCellValue(static_cast<uint32_t>(row), kValuationColumn) != value)
            m_pProductGrid->SetCellValue(static_cast<uint32_t>(row), kValuationColumn, value, true);
    }
    m_pProductGrid->update();
    FillMarginTable();
    FillRequirementTable("", "");
}

// Gives the list row of a pair, or -1 if it is not shown. It has to count as FillProductList does,
// skipping the same pairs: with USD/JPY, KRW/JPY and EUR/JPY as products, EUR/JPY is in row 1, not
// 2. A different filter in one of the two would send live valuations to the wrong row.
int32_t Scr3007Form::ProductRowOf(const std::string& pair) const {
    int32_t row = 0;
    for (const CMarginProductData& product : m_valuation.Products()) {
        if (IsLeftOut(product.currencyPair))
            continue;
        if (product.currencyPair == pair)
            return row;
        ++row;
    }
    return -1;
}

// --- tables --------------------------------------------------------------------------------------

// The label says when the figures were current: it is written with every fill of the margin
// table, so a live revaluation moves it with the figures instead of leaving the opening time.
void Scr3007Form::ShowDataTime() {
    // Uses the server's clock, not the PC's. Single digits are padded except in the year, so 5
    // January 2026, 9:03:07 reads "2026/01/05 09:03:07現在".
    const CKXDateTime now = MasterManager()->GetServerTime();
    char time[64];
    std::snprintf(time, sizeof time, "%d/%02d/%02d %02d:%02d:%02d現在", now.GetYear(),
                  now.GetMonth(), now.GetDay(), now.GetHour(), now.GetMinute(), now.GetSecond());
    m_pTime->SetWindowText(time);
}

void Scr3007Form::FillMarginTable() {
    ShowDataTime();
    const CShokokinJyokyoData& status = Status();
    // The order is that of kMarginLabels, since the index is the column. A label moved there needs
    // its value moved here.
    const std::string values[kTableColumns] = {
        MarginRatioText(status.effectiveMargin, status.positionRequiredMargin),
        status.receivedMargin,
        status.effectiveMargin,
        status.marginBuyingPower,
        status.reservedDeposit,
        status.withdrawalLimit,
        status.registeredCashOut,
        status.previousAddtionalMargin};
    {
        // The inner block ends the hold before update() asks for the repaint.
        ScopedGridUpdateLock hold(*m_pMarginGrid);
        for (uint32_t col = 0; col < kTableColumns; ++col)
            m_pMarginGrid->SetCellValue(2, col, values[col], true);
        m_pMarginGrid->RedrawBlockColor();
    }
    m_pMarginGrid->update();
}

// An empty argument means "nothing new". An empty rateText keeps the rate cell. For an empty
// amountText the amount is worked out from the required margin and the stored rate, and with no
// rate known an already filled cell is kept.
void Scr3007Form::FillRequirementTable(const std::string& rateText, const std::string& amountText) {
    const CShokokinJyokyoData& status = Status();
    ScopedGridUpdateLock hold(*m_pRequirementGrid);
    if (!rateText.empty())
        m_pRequirementGrid->SetCellValue(2, 0, rateText + "%", true);
    if (!amountText.empty()) {
        m_pRequirementGrid->SetCellValue(2, 1, LossCutLineText(amountText), true);
    } else if (m_dRate != 0) {
        m_pRequirementGrid->SetCellValue(
            2, 1, LossCutAmountText(status.positionRequiredMargin, m_strRateText), true);
    } else if (m_pRequirementGrid->GetCellValue(2, 1).empty()) {
        // No loss-cut setting read yet: the amount is not known, and shows the mark the toolbar
        // shows for it rather than nothing.
        m_pRequirementGrid->SetCellValue(2, 1, "-", true);
    }
    // These go to columns 2 to 7, after the rate and the amount, so values[0] lands in column 2
    // and the commission text in column 7. That text puts the receivable part in brackets: 1500
    // and 300 become "1,500(300)".
    const std::string values[6] = {status.positionRequiredMargin,
                                   status.orderingRequiredMargin,
                                   status.unsettledPL,
                                   status.unsettledSwap,
                                   status.plUnrealizedCashflowValue,
                                   GetCommaString(status.unrealizedCommission) + "(" +
                                       GetCommaString(status.receivableCommission) + ")"};
    for (uint32_t i = 0; i < 6; ++i)
        m_pRequirementGrid->SetCellValue(2, i + 2, values[i], true);
    m_pRequirementGrid->RedrawBlockColor();
    m_pRequirementGrid->update();
}

void Scr3007Form::FillProductList() {
    // Once the latest prices valued the positions, a held pair shows its valuation; the others
    // (and every pair before that) the gateway's.
    const MarginValuation& v = m_valuation;
    std::vector<ListGridRecordTexts> records;
    for (const CMarginProductData& product : v.Products()) {
        if (IsLeftOut(product.currencyPair))
            continue;
        const bool valued = v.Ready() && v.Positions().FindSum(product.currencyPair) != nullptr;
        // The pair is given twice, for the flag in column 0 and for the name in column 1, which
        // the double-click reads back.
        records.push_back(
            {{product.currencyPair, product.currencyPair, product.positionRequriedMargin,
              product.constraintOrderingRequriedMargin,
              valued ? WholeAmountText(product.unsettledPLValue) : product.unsettledPL,
              product.unsettledSwap}});
    }
    // With no product left to show, the row count is set to 0, which clears rows of an earlier
    // fill.
    if (records.empty()) {
        m_pProductGrid->SetDataCount(0, false, true);
        m_pProductGrid->update();
        return;
    }
    FillListGrid(*m_pProductGrid, records);
}

void Scr3007Form::EnableRefresh(bool enable) {
    m_pRefresh->setEnabled(enable);
}

// --- the rest ------------------------------------------------------------------------------------

void Scr3007Form::OnGridDoubleClickedRowCol(QWidget* grid, int32_t row, int32_t col) {
    if (grid != m_pProductGrid || col != 1 || row < 0)
        return;
    const std::string pair = m_pProductGrid->GetCellValue(static_cast<uint32_t>(row), 1);
    CLoginInfoManager* login = LoginInfoManager();
    if (pair.empty() || !login->IsCurrencyDblClickOrderScreen())
        return;
    CLinkCurrencyInfo info;
    info.firstText = pair;
    // The record lives on this frame: the order screen takes it while OpenScreen runs, and the
    // guard withdraws it from the link store then.
    ScopedLinkHandOver handOver(*this, kLinkCurrencyInfo3007, &info);
    OpenScreen(std::to_string(login->GetCurrencyDblClickOrderScreen()), kLinkCurrencyInfo3007);
}

// Undoes what OnInitialUpdate and the loads subscribed. The tick handler goes first, so no quote
// reaches the grids while the rest is taken down, and the base class follows once this screen's
// own subscriptions are gone.
void Scr3007Form::RemoveVodavoZeverInfo() {
    m_ticks.reset();
    Subscribe(false);
    UnsubscribeLinkItem(kLinkPositionInfoReal);
    UnsubscribeLinkItem(kLinkReserveInfoReal);
    CKXFormView::RemoveVodavoZeverInfo();
}
