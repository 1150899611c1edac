/*
 * Shows an order for confirmation before it is cancelled. The table builders turn the linked order
 * into label and value rows for one, two or three legs, and the form picks its builder through the
 * layout it was constructed with. CreateForm makes the controls; OnInitialUpdate then fills the
 * three grids and closes the gaps of the sections that do not apply. A missing order still gives a
 * complete table, with captions and empty values.
 */
#include "KXBizManager/forms/OrderCancelConfirm.h"

#include <QAbstractButton>
#include <array>
#include <cstdio>
#include <cstdlib>
#include <utility>

#include "KXBizManager/checks/OrderDisplayFormat.h"
#include "KXBizManager/lists/BizGridLayouts.h"
#include "KXBizManager/master/MasterDataLookup.h"
#include "KXBizManager/orders/COrderInfoManager.h"
#include "KXBizManager/records/OrderLegs.h"
#include "KXCommonLib/kit/DialogButtonLook.h"
#include "KXCommonLib/kit/DialogLinkItems.h"
#include "KXCommonLib/kit/FormBandCollapse.h"
#include "KXGridEx/grid/CKXGrid.h"
#include "platform/ui/WindowOps.h"

namespace {

constexpr int32_t kIdTitle = 12037;
constexpr int32_t kIdSettleCaption = 12044;
constexpr int32_t kIdRelayCaption = 12045;
constexpr int32_t kIdRelayNote = 12047;
constexpr int32_t kIdOk = 12031;
constexpr int32_t kIdBack = 12032;
constexpr int kBuyText = 181;
constexpr int kSellText = 182;

// atof yields 0 for a text without a number, so an empty price counts as zero just like "0.000".
bool IsZero(const std::string& text) {
    return std::atof(text.c_str()) == 0;
}

std::string PriceOrDash(const std::string& text) {
    return IsZero(text) ? "-" : text;
}

std::string Lots(int32_t lots) {
    return std::to_string(lots) + "枚";
}

// Compares the displayed text, not the order's code, so it depends on what the code lookup returns
// for "売買". Other texts, including the empty side of an absent leg, give -1.
int SideColour(const std::string& side) {
    return side == "買" ? kBuyText : side == "売" ? kSellText : -1;
}

// One leg's texts, row by row from the order number to the expiry; an absent leg is empty.
struct LegTexts {
    // TextsOf fills these by position. All of them are strings, so a changed order here would
    // still compile and put texts in the wrong rows.
    std::string id, time, side, newClose, condition, trigger, price, quantity, expiry;
};

LegTexts TextsOf(const OrderLeg* leg, const CancelCodeText& code) {
    if (leg == nullptr)
        return {};
    return {leg->cOrderId,
            toViewDate(leg->orderDatetime),
            code("売買", leg->buySellType),
            code("新規決済", leg->isCloseOrder),
            code("執行条件", leg->orderType),
            PriceOrDash(leg->triggerPrice),
            PriceOrDash(leg->orderPrice),
            Lots(leg->lots),
            toViewYuukokigen(leg->expirationType, leg->expirationDatetime)};
}

// The per-leg rows of the two- and three-leg tables.
void AddLegRows(LabelValueTableBuilder& table, const std::vector<LegTexts>& legs,
                bool hideTrigger) {
    // Turns the legs sideways: given one member of LegTexts, it collects that member from each leg
    // in column order, which gives the values of one table row.
    const auto values = [&](std::string LegTexts::*field) {
        std::vector<std::string> out;
        for (const LegTexts& leg : legs)
            out.push_back(leg.*field);
        return out;
    };
    std::vector<int> sideColours;
    for (const LegTexts& leg : legs)
        sideColours.push_back(SideColour(leg.side));
    table.Add({.label = "注文受付番号", .values = values(&LegTexts::id)})
        .Add({.label = "注文受付日時", .values = values(&LegTexts::time)})
        .Add({.label = "売買", .values = values(&LegTexts::side), .valueTextColors = sideColours})
        .Add({.label = "新規決済", .values = values(&LegTexts::newClose)})
        .Add({.label = "執行条件", .values = values(&LegTexts::condition)})
        .AddUnless(hideTrigger, {.label = "トリガ価格", .values = values(&LegTexts::trigger)})
        .Add({.label = "価格", .values = values(&LegTexts::price)})
        .Add({.label = "数量", .values = values(&LegTexts::quantity)})
        .Add({.label = "有効期限", .values = values(&LegTexts::expiry)});
}

}  // namespace

LabelValueTableBuilder SingleCancelTable(const CLinkOrderInfo* order, const CancelCodeText& code) {
    LabelValueTableBuilder table({160, 159, 160, 159});
    // LegOf needs an order to read from, so without one both the leg and its texts stay empty and
    // TextsOf is not called. Otherwise an empty leg would show "-" for its prices and a lot count.
    const OrderLeg leg = order ? LegOf(*order, 1) : OrderLeg{};
    const LegTexts t = order ? TextsOf(&leg, code) : LegTexts{};
    // The trail cells have three states: empty without an order, "-" for a zero distance, and "有"
    // with the distance itself otherwise.
    const bool trailing = order && !IsZero(order->trailDistance);
    const std::string trail = !order ? "" : trailing ? "有" : "-";
    const std::string width = !order ? "" : trailing ? order->trailDistance : "-";
    // The bits of labelValues follow the positions in values, lowest bit first. 0b10 therefore
    // picks the second entry, which in these rows is a caption such as "売買" standing between two
    // values.
    table.Add({.label = "注文受付番号", .values = {t.id}})
        .Add({.label = "注文受付日時", .values = {t.time}})
        .Add({.label = "商品",
              .values = {order ? order->currencyPair : "", "売買", t.side},
              .labelValues = 0b10,
              .valueTextColors = {-1, -1, SideColour(t.side)}})
        .Add({.label = "新規決済",
              .values = {t.newClose, "執行条件", t.condition},
              .labelValues = 0b10})
        .Add({.label = "トリガ価格", .values = {t.trigger}})
        .Add({.label = "価格", .values = {t.price, "数量", t.quantity}, .labelValues = 0b10})
        .Add({.label = "トレール", .values = {trail, "トレール値幅", width}, .labelValues = 0b10})
        .Add({.label = "有効期限", .values = {t.expiry}});
    return table;
}

LabelValueTableBuilder TwoLegCancelTable(const CLinkOrderInfo* order, const CancelCodeText& code) {
    LabelValueTableBuilder table({178, 230, 230});
    const std::string type = order ? order->compositeType : std::string();
    // The type picks both the headings and the columns. "1" is an If-Done pair with both legs, "2"
    // shows the Done leg alone, "3" is an OCO pair with both legs, and other types show the OCO2
    // leg alone. Without an order the type is empty, so the OCO headings stand over empty columns.
    const bool ifDone = type == "1" || type == "2";
    const bool firstLeg = type == "1" || type == "3";
    const bool ocoHead = type == "3";
    table.Add({.label = "商品", .values = {order ? order->currencyPair : ""}})
        .Add({.label = "",
              .values = {ifDone ? "－　If注文　－" : "－　OCO1　－",
                         ifDone ? "－　Done注文　－" : "－　OCO2　－"},
              .valueAlign = 1,
              .labelValues = 0b11});
    std::vector<LegTexts> legs(2);
    if (order) {
        const OrderLeg first = LegOf(*order, 1);
        if (firstLeg) {
            const OrderLeg second = LegOf(*order, 2);
            legs[0] = TextsOf(&first, code);
            legs[1] = TextsOf(&second, code);
            if (ocoHead) {
                // Without the trigger row each leg's own price stands in the price row: a limit
                // leg's limit price, a stop leg's stop price, whichever leg is the stop.
                for (const auto& [texts, leg] :
                     {std::pair{&legs[0], &first}, std::pair{&legs[1], &second}}) {
                    texts->trigger.clear();
                    // Example: a stop leg with order price "0" and trigger price "150.20" shows
                    // "150.20" here. If both are zero, PriceOrDash gives "-".
                    texts->price =
                        PriceOrDash(IsZero(leg->orderPrice) ? leg->triggerPrice : leg->orderPrice);
                }
            }
        } else {
            // The order's first leg goes into the second column because it is the later half of
            // the pair; the first column stays empty.
            legs[1] = TextsOf(&first, code);
        }
    }
    // The trigger row is left out for the OCO pair, whose prices were merged into the price row
    // above. The other types keep both rows.
    AddLegRows(table, legs, ocoHead);
    return table;
}

LabelValueTableBuilder ThreeLegCancelTable(const CLinkOrderInfo* order,
                                           const CancelCodeText& code) {
    LabelValueTableBuilder table({161, 159, 159, 159});
    table.Add({.label = "商品", .values = {order ? order->currencyPair : ""}})
        .Add({.label = "",
              .values = {"－　If注文　－", "－　Done注文　－"},
              .valueAlign = 1,
              .labelRows = 2,
              .labelValues = 0b11})
        .Add({.label = "",
              .values = {"", "－　OCO1　－", "－　OCO2　－"},
              .valueAlign = 1,
              .labelValues = 0b111});
    std::vector<LegTexts> legs(3);
    if (order) {
        const OrderLeg first = LegOf(*order, 1);
        const OrderLeg second = LegOf(*order, 2);
        // Type "5" still has its If leg, so its three legs fill the columns from the left. For
        // other types the order's two legs are the OCO pair and move one column to the right,
        // under their headings.
        if (order->compositeType == "5") {
            const OrderLeg third = LegOf(*order, 3);
            legs = {TextsOf(&first, code), TextsOf(&second, code), TextsOf(&third, code)};
        } else {
            legs = {LegTexts{}, TextsOf(&first, code), TextsOf(&second, code)};
        }
    }
    AddLegRows(table, legs, false);
    return table;
}

// Row 0 is the product, row 1 holds the If and Done headings and row 2 the OCO headings; column 0
// is the row label. It has to run after the table is built into the grid info and before that info
// is applied.
void FixThreeLegHeadings(tagGridTableInfo& table) {
    // The If heading covers its cell of the OCO heading row below it.
    if (tagGridTableCellInfo* cell = table.At(1, 1)) {
        cell->bCover = true;
        cell->nCoverRows = 1;
        cell->nCoverCols = 0;
    }
}

// The order manager's record takes precedence over the linked order. The linked order's own amount
// serves when no record is found under its id.
std::string CancelSettlementQuantity(const CLinkOrderInfo& order) {
    if (const COrderInfo* record = OrderInfoManager()->FindOrderInfo(order.cOrderId))
        return record->orderAmount;
    return order.orderAmount;
}

// --- the form -----------------------------------------------------------------------------------

namespace {

// The parent widget owns the control and deletes it. The numeric id is set twice, as control id
// and as Qt object name, so the control can be found either way.
template <typename T>
T* Make(QWidget* parent, int32_t id, const platform::ui::Rect& rect) {
    auto* control = new T(parent);
    platform::ui::SetControlId(control, id);
    control->setObjectName(QString::number(id));
    control->setGeometry(rect.left, rect.top, rect.width(), rect.height());
    return control;
}

// The first close condition alone decides. The tests run in this order because front() needs a
// non-empty list and the contract id needs a non-null entry. An empty id or "DUMMY-0" does not
// count as a position.
bool SettlesPositions(const CLinkOrderInfo* order) {
    if (order == nullptr || order->isCloseOrder != "1" || order->closeConditions.empty() ||
        order->closeConditions.front() == nullptr)
        return false;
    const std::string& key = order->closeConditions.front()->contractId;
    return !key.empty() && key != "DUMMY-0";
}

}  // namespace

OrderCancelConfirmForm::OrderCancelConfirmForm(OrderCancelConfirmLayout layout)
    : m_layout(std::move(layout)) {}

bool OrderCancelConfirmForm::CreateForm(QWidget* parent) {
    if (!Create(parent, platform::ui::Rect{0, 0, m_layout.width, m_layout.height}))
        return false;
    m_pTitle = Make<CKXStatic>(this, kIdTitle, m_layout.title);
    m_pTitle->SetWindowText("下記の注文内容を確認の上、取消ボタンを押してください。 ");
    m_pMain = Make<CKXGrid>(this, m_layout.mainGridId, m_layout.mainGrid);
    m_pSettleCaption = Make<CKXStatic>(this, kIdSettleCaption, m_layout.settleCaption);
    m_pSettleCaption->SetWindowText("■決済相手情報");
    m_pSettle = Make<CKXGrid>(this, m_layout.settleGridId, m_layout.settleGrid);
    m_pRelayCaption = Make<CKXStatic>(this, kIdRelayCaption, m_layout.relayCaption);
    m_pRelayCaption->SetWindowText("■取消連続注文");
    m_pRelayNote = Make<CKXStatic>(this, kIdRelayNote, m_layout.relayNote);
    m_pRelayNote->SetWindowText(
        "選択された注文は連続子注文を含んでいます。取消す場合、連続子注文も取消されます。");
    m_pRelayNote->SetTransparent(true);
    m_pRelay = Make<CKXGrid>(this, m_layout.relayGridId, m_layout.relayGrid);
    m_pOk = Make<CKXButton>(this, kIdOk, m_layout.okButton);
    m_pOk->SetWindowText("取消");
    m_pBack = Make<CKXButton>(this, kIdBack, m_layout.backButton);
    m_pBack->SetWindowText("戻る");
    QObject::connect(m_pOk, &QAbstractButton::clicked, this, [this] { OnOK(); });
    QObject::connect(m_pBack, &QAbstractButton::clicked, this, [this] { OnApply(1, 3003); });
    // Qt keeps a child hidden when it is added to a parent that is already visible, so the new
    // controls are shown explicitly.
    for (QWidget* control : findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
        control->show();
    return true;
}

void OrderCancelConfirmForm::OnInitialUpdate() {
    CKXFormView::OnInitialUpdate();
    for (CKXButton* button : {m_pOk, m_pBack})
        ApplyDialogButtonLook(*button);
    const OrderCancelConfirmLayout& l = m_layout;
    // The positions are those of the full layout, before any section is removed. The list is
    // handed to CollapseFormBands by address first and goes to SetControlInfo afterwards, so those
    // two calls must keep their order.
    std::vector<CColorInfo> colors = {
        {kIdTitle, 1, 16, 11, -1, l.title.left, l.title.top},
        {l.mainGridId, 1, -1, -1, -1, l.mainGrid.left, l.mainGrid.top},
        {kIdSettleCaption, 1, 16, 11, -1, l.settleCaption.left, l.settleCaption.top},
        {l.settleGridId, 1, -1, -1, -1, l.settleGrid.left, l.settleGrid.top},
        {kIdRelayCaption, 1, 16, 11, -1, l.relayCaption.left, l.relayCaption.top},
        {kIdRelayNote, 1, 16, 30, -1, l.relayNote.left, l.relayNote.top},
        {l.relayGridId, 1, -1, -1, -1, l.relayGrid.left, l.relayGrid.top},
        {kIdOk, 1, 21, -1, -1, l.okButton.left, l.okButton.top},
        {kIdBack, 1, 21, -1, -1, l.backButton.left, l.backButton.top},
    };
    DialogLinkItems items(*this);
    items.Text("CANCELORDER_CONFIRM_ACCEPT");
    // May be null. The code below either tests it or depends on something that exists only when it
    // is set.
    const auto* order = items.Pointer<CLinkOrderInfo>("LINK_ORDER_INFO");

    // The order.
    const CancelCodeText code = [](const std::string& group, const std::string& value) {
        return MasterDataLookup().CodeToStr(group, value);
    };
    const LabelValueTableBuilder table = l.table(order, code);
    m_pMain->Initialize(1, false, std::string());
    // The table must be complete at this point, since its row and column counts size the grid info
    // that Build then fills. Nothing is applied to the grid until the headings have been joined.
    tagGridTableInfo& info = m_pMain->SetGridTableInfo(table.Rows(), table.Columns());
    table.Build(info);
    if (l.joinThreeLegHeadings)
        FixThreeLegHeadings(info);
    m_pMain->ApplyGridTableInfo(false);

    // The positions it settles.
    m_pSettle->Initialize(0, false, std::string());
    static constexpr std::array<int32_t, 3> kSettleWidths = {140, 90, 90};
    SetGridBizType(*m_pSettle, kBizGridSettledPositions, kSettleWidths, 0);
    if (order != nullptr) {
        const auto count = static_cast<uint32_t>(order->closeConditions.size());
        // The row count is set only for more than three positions; up to three, the grid keeps the
        // rows it has.
        if (count > 3)
            m_pSettle->SetDataCount(count, false, true);
        // Looked up once, because the same order quantity stands in every position's row.
        const std::string quantity = CancelSettlementQuantity(*order);
        for (uint32_t i = 0; i < count; ++i) {
            const CClosePositionCondition* position = order->closeConditions[i].get();
            // A null entry leaves its row unwritten. Later positions keep the row of their own
            // index and do not move up.
            if (position == nullptr)
                continue;
            m_pSettle->SetCellValue(i, 0, toViewDate(position->conditionText4));
            m_pSettle->SetCellValue(i, 1, quantity);
            m_pSettle->SetCellValue(i, 2, position->conditionText6);
        }
    }

    // The chained orders cancelled with it.
    m_pRelay->Initialize(0, false, std::string());
    static constexpr std::array<int32_t, 8> kRelayWidths = {92, 62, 62, 75, 75, 85, 85, 85};
    SetGridBizType(*m_pRelay, kBizGridRelayOrders, kRelayWidths, 0);
    COrderInfoManager::RelayOrderList chained;
    // Without an order or an order id the list stays empty, so the loop below, which reads
    // order->cOrderId, does not run for a null order.
    if (order != nullptr && !order->cOrderId.empty())
        OrderInfoManager()->GetChildOrderInfo(order->cOrderId, std::string(), std::string(),
                                              chained);
    if (chained.size() > 2)
        m_pRelay->SetDataCount(static_cast<uint32_t>(chained.size()), false, true);
    int32_t row = 0;
    for (const CRelayOrderInfo* relay : chained) {
        if (relay == nullptr)
            continue;
        SetRelayOrderDataToGridRow(*m_pRelay, row, relay, order->cOrderId);
        // A chained order takes two grid rows, so three orders start at rows 0, 2 and 4. A null
        // entry uses no rows.
        row += 2;
    }

    // What this case leaves out leaves the form.
    std::vector<FormBand> bands;
    // The main grid is laid out for the full number of rows, so rows the table left out free a
    // strip at its bottom. Two hidden rows give a band of 2 * kRowHeight that ends at the grid's
    // bottom edge.
    const int32_t hidden = table.HiddenRows() * kRowHeight;
    if (hidden > 0)
        bands.push_back({l.mainGrid.bottom - hidden, hidden});
    // The band runs from caption to caption, so it takes the settlement grid and the spacing below
    // it along. A null order settles nothing and loses this section too.
    if (!SettlesPositions(order))
        bands.push_back({l.settleCaption.top, l.relayCaption.top - l.settleCaption.top});
    // The chained-order section is removed only when an order is present and has no chained
    // orders. Without an order it stays.
    if (order != nullptr && chained.empty())
        bands.push_back({l.relayCaption.top, l.okButton.top - l.relayCaption.top});
    CollapseFormBands(*this, bands, &colors);
    SetControlInfo(colors.data(), static_cast<int32_t>(colors.size()), nullptr, 0, nullptr, 0,
                   true);
}
