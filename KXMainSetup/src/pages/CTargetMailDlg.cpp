/*
 * Edits the price alerts mailed to the user: four prices for each currency pair, and a send flag
 * for each of two addresses. The grid holds the prices, and its hidden pair column ties a row to
 * the server's records, the master data and the request that is sent. OnInitDialog builds the grid
 * and then asks for the stored list; onReply hands the answer to ParseList, which fills the cells,
 * flags and version strings. ApplyData checks the rows, sends the complete list with those
 * versions, and fetches it again so the page holds what the server now has.
 */
#include "pages/CTargetMailDlg.h"

#include <QLabel>
#include <utility>

#include "KXBizManager/checks/OrderInputChecks.h"
#include "KXBizManager/login/CLoginInfoManager.h"
#include "KXBizManager/login/MailFilters.h"
#include "KXBizManager/master/CMasterManager.h"
#include "KXCommonLib/controls/CKXStatic.h"
#include "KXCommonLib/messages/KXMessageNumbers.h"
#include "KXGridEx/grid/CKXGrid.h"
#include "KXMainSetup/pages/AccountPageRules.h"
#include "platform/core/AppPath.h"
#include "setup/SetupGridFit.h"
#include "setup/SetupLook.h"
#include "setup/SetupRequest.h"
#include "tradeagent-api/ListDataImpl.h"
#include "tradeagent-api/MappedRecordData.h"
#include "tradeagent-api/StringData.h"

namespace {

using namespace platform::ui;

constexpr int32_t kIdPrimaryLabel = 12098, kIdSecondaryLabel = 12101;
constexpr int32_t kIdAlertSet = 12080;
constexpr const char* kPathAlertList = "account/GetTriggerMailPriceInfoList";
// The product name, four prices, the clear button and the hidden pair.
constexpr uint32_t kAlertColumns = 7;
// In the order of grid columns 1 to 4: column c belongs to entry c - 1, so column 3 is buyPrice1.
// ParseList and ApplyData both rely on this, and reordering would put prices under the wrong
// headings.
constexpr const char* kAlertPriceFields[] = {"sellPrice1", "sellPrice2", "buyPrice1", "buyPrice2"};

ControlFactory TargetMailFactory() {
    ControlFactory factory = SetupControlFactory();
    factory.setCreator(kIdTargetGrid, [](QWidget* parent, const DialogItem&) {
        return static_cast<QWidget*>(new CKXGrid(parent));
    });
    struct LabelColors {
        int32_t id;
        int16_t background;
        CKXStatic::Alignment align;
    };
    for (const LabelColors& label : {LabelColors{kIdPrimaryLabel, 96, CKXStatic::kAlignCenter},
                                     LabelColors{kIdSecondaryLabel, 96, CKXStatic::kAlignCenter},
                                     LabelColors{kIdTargetPrimary, 93, CKXStatic::kAlignLeft},
                                     LabelColors{kIdTargetSecondary, 93, CKXStatic::kAlignLeft}}) {
        // The label is captured by value because the creator runs later, when the loop's variable
        // no longer exists.
        factory.setCreator(label.id, [label](QWidget* parent, const DialogItem& item) {
            auto* text = new CKXStatic(parent, label.align);
            text->SetWindowText(item.text);
            text->SetColorIndex(95, label.background, 91);
            return static_cast<QWidget*>(text);
        });
    }
    return factory;
}

std::string MaskedAlertAddress(const MailAddressValue& address) {
    const Masking masking;
    return address.GetValue(&masking);
}

// The pair the server's half-width product names stand for, which the master data lacks.
std::string UnlistedPairOfName(const std::string& name) {
    // The match is exact, half-width characters included. A name not found gives an empty string,
    // and ParseList then ignores that record.
    static const std::pair<const char*, const char*> kNames[] = {
        {"中国人民元/円", "CNY/JPY"}, {"韓国ｳｫﾝ/円", "KRW/JPY"}, {"ｲﾝﾄﾞﾙﾋﾟｰ/円", "INR/JPY"}};
    for (const auto& [shown, pair] : kNames)
        if (name == shown)
            return pair;
    return {};
}

}  // namespace

platform::ui::DialogTemplate TargetMailTemplate() {
    DialogTemplate t;
    t.id = kTargetMailTemplateId;
    t.cx = 330;
    t.cy = 295;
    t.items = {
        {kIdPrimaryLabel, ControlKind::Static, 8, 4, 76, 14, kStyleNone, "第一メールアドレス", ""},
        {kIdTargetPrimary, ControlKind::Static, 84, 4, 140, 14, kStyleNone, "", ""},
        {kIdTargetPrimaryOn, ControlKind::RadioButton, 230, 5, 36, 12, kStyleGroup | kStyleTabStop,
         "送る", ""},
        {kIdTargetPrimaryOff, ControlKind::RadioButton, 268, 5, 52, 12, kStyleNone, "送らない", ""},
        {kIdSecondaryLabel, ControlKind::Static, 8, 20, 76, 14, kStyleNone, "第二メールアドレス",
         ""},
        {kIdTargetSecondary, ControlKind::Static, 84, 20, 140, 14, kStyleNone, "", ""},
        {kIdTargetSecondaryOn, ControlKind::RadioButton, 230, 21, 36, 12,
         kStyleGroup | kStyleTabStop, "送る", ""},
        {kIdTargetSecondaryOff, ControlKind::RadioButton, 268, 21, 52, 12, kStyleNone, "送らない",
         ""},
        {kIdTargetGrid, ControlKind::Custom, 8, 40, 314, 166, kStyleTabStop, "GRID", "GXWND"},
        {kIdTargetClearAll, ControlKind::PushButton, 272, 210, 50, 14, kStyleTabStop, "全クリア",
         ""},
        {kIdAlertSet, ControlKind::PushButton, 216, 210, 50, 14, kStyleHidden, "設定", ""},
        {0, ControlKind::Static, 8, 226, 60, 10, kStyleNone, "※ 注意事項 ", ""},
        {0, ControlKind::Static, 14, 238, 312, 20, kStyleNone,
         "買気配・売気配がお客さまの設定された価格に到達した際に、電子メールでお知らせするサービス"
         "です。",
         ""},
        {0, ControlKind::Static, 14, 262, 312, 10, kStyleNone,
         "1分毎にレートが到達したかどうかを判定します。", ""},
        {0, ControlKind::Static, 14, 274, 312, 10, kStyleNone,
         "価格は商品毎に買気配・売気配それぞれ2つまで設定が可能です。", ""},
    };
    return t;
}

CTargetMailDlg::CTargetMailDlg() : CSetupBaseDlg(TargetMailTemplate(), TargetMailFactory()) {
    m_pGrid = dynamic_cast<CKXGrid*>(Control(kIdTargetGrid));
}

void CTargetMailDlg::OnInitDialog() {
    for (QLabel* label : findChildren<QLabel*>(Qt::FindDirectChildrenOnly)) {
        // Only labels with room for two lines of their font wrap: with a font height of 15, a
        // label of 30 pixels does and one of 29 does not.
        if (label->height() >= 2 * label->fontMetrics().height())
            label->setWordWrap(true);
    }
    for (int32_t id :
         {kIdTargetPrimaryOn, kIdTargetPrimaryOff, kIdTargetSecondaryOn, kIdTargetSecondaryOff}) {
        // The clicked signal comes from the user's action and not from setChecked, so ShowFlags
        // can set the buttons without running OnPageCommand.
        if (auto* radio = qobject_cast<QRadioButton*>(Control(id)))
            connect(radio, &QRadioButton::clicked, this, [this, id] { OnPageCommand(id); });
    }
    // The rows must exist before the request goes out, since ParseList looks them up by pair.
    // Until the reply comes, ShowFlags shows the flags' initial values.
    InitGrid();
    ShowFlags();
    asyncRequest(ListRequest(), this, nullptr, true);
}

// Used for the asynchronous request at opening and for the fetch after a save, so both ask for the
// same customer's list.
CSetupBaseDlg::MessagePtr CTargetMailDlg::ListRequest() const {
    SetupMessagePtr request = MakeSetupRequest(kPathAlertList);
    SetSetupField(request, "customerId", LoginInfoManager()->GetAccountInfo()->customerId);
    return request;
}

void CTargetMailDlg::InitGrid() {
    const std::vector<HitMailRow> products =
        ReadHitMailCurrency(platform::GetAppPath() + "/Data/HitMailCurrency.ini");
    // Counts product rows only; loops over the grid add kTargetHeaderRows. With no products read,
    // just the header remains and those loops do nothing.
    m_nRows = static_cast<uint32_t>(products.size());
    m_pGrid->Initialize(1, false, std::string());
    m_pGrid->LoadBitmapButtonImages(100, 101, -1);
    tagGridTableInfo& table = m_pGrid->SetGridTableInfo(kTargetHeaderRows + m_nRows, kAlertColumns);
    table.nRowHeight = 20;
    static const int kWidths[kAlertColumns] = {112, 78, 78, 78, 78, 48, 0};
    for (uint32_t r = 0; r < kTargetHeaderRows + m_nRows; ++r) {
        for (uint32_t c = 0; c < kAlertColumns; ++c) {
            tagGridTableCellInfo& cell = *table.At(r, c);
            const bool header = r < kTargetHeaderRows;
            // The pair stays out of sight but can still be read with GetCellValue, which is how
            // the other methods identify a row.
            cell.bVisible = c != kTargetPairColumn;
            cell.nWidth = kWidths[c];
            cell.nTextColor = 95;
            cell.nBackColor = header ? 97 : (c == 0 ? 96 : 93);
            cell.nLeftStyle = cell.nTopStyle = cell.nRightStyle = cell.nBottomStyle = 0;
            cell.nLeftColor = cell.nTopColor = cell.nRightColor = cell.nBottomColor = 91;
            cell.nHorzAlign = 1;
            if (header)
                continue;
            // Columns 1 to 4 take typed prices of at most 8 characters, so 12345.67 just fits.
            if (c >= 1 && c <= 4) {
                cell.wControl = kControlBorderEdit;
                cell.wMaxLength = 8;
                cell.nInputKind = 2;  // digits and "."
                cell.nHorzAlign = 2;
            } else if (c == kTargetClearColumn) {
                cell.wControl = kControlBitmapButton;
                cell.ctrl.szText = "クリア";
                cell.ctrl.nImageNormal = 100;
                cell.ctrl.nImagePressed = 101;
                cell.ctrl.nImageFocus = -1;
                cell.ctrl.nCaptionColor = 21;
            }
        }
    }
    auto text = [&](uint32_t r, uint32_t c, const char* s) { table.At(r, c)->szText = s; };
    text(0, 0, "商品");
    table.At(0, 0)->bCover = true;
    table.At(0, 0)->nCoverRows = 1;
    text(0, 1, "買気配（上限値）");
    table.At(0, 1)->bCover = true;
    // The count is of cells beyond the heading's own: this one spans columns 1 and 2, and the next
    // heading starts at 3. The product and clear headings do the same downwards over the second
    // header row.
    table.At(0, 1)->nCoverCols = 1;
    text(0, 3, "売気配（下限値）");
    table.At(0, 3)->bCover = true;
    table.At(0, 3)->nCoverCols = 1;
    text(0, 5, "クリア");
    table.At(0, 5)->bCover = true;
    table.At(0, 5)->nCoverRows = 1;
    text(1, 1, "売ヒット価格1");
    text(1, 2, "売ヒット価格2");
    text(1, 3, "買ヒット価格1");
    text(1, 4, "買ヒット価格2");
    // Product i sits in row kTargetHeaderRows + i, in the order of the ini file. Both texts must
    // be in the table before ApplyGridTableInfo hands it to the grid.
    for (uint32_t i = 0; i < m_nRows; ++i) {
        table.At(kTargetHeaderRows + i, 0)->szText = products[i].name;
        table.At(kTargetHeaderRows + i, kTargetPairColumn)->szText = products[i].pair;
    }
    m_pGrid->ApplyGridTableInfo(false);
    FitSetupGrid(*m_pGrid, static_cast<int32_t>(kTargetHeaderRows));
}

// Empties the four price cells only. The callers redraw, and the server learns of it when
// ApplyData next sends the row.
void CTargetMailDlg::ClearRow(uint32_t row) {
    for (uint32_t c = 1; c <= 4; ++c)
        m_pGrid->SetCellValue(row, c, "");
}

// A flag of exactly 1 means send; any other number shows as not sending. Each pair of buttons is
// set from one flag, so they cannot disagree.
void CTargetMailDlg::ShowFlags() {
    auto check = [this](int32_t id, bool on) {
        if (auto* radio = qobject_cast<QRadioButton*>(Control(id)))
            radio->setChecked(on);
    };
    check(kIdTargetPrimaryOn, m_nPrimaryActive == 1);
    check(kIdTargetPrimaryOff, m_nPrimaryActive != 1);
    check(kIdTargetSecondaryOn, m_nSecondaryActive == 1);
    check(kIdTargetSecondaryOff, m_nSecondaryActive != 1);
}

void CTargetMailDlg::OnPageCommand(int32_t id) {
    switch (id) {
        case kIdTargetPrimaryOn:
        case kIdTargetPrimaryOff:
            // Only the member changes here; ApplyData sends it.
            m_nPrimaryActive = id == kIdTargetPrimaryOn ? 1 : 0;
            return;
        case kIdTargetSecondaryOn:
        case kIdTargetSecondaryOff:
            m_nSecondaryActive = id == kIdTargetSecondaryOn ? 1 : 0;
            return;
        case kIdTargetClearAll:
            for (uint32_t r = kTargetHeaderRows; r < kTargetHeaderRows + m_nRows; ++r)
                if (!m_pGrid->GetCellValue(r, kTargetPairColumn).empty())
                    ClearRow(r);
            m_pGrid->RedrawCell(kTargetHeaderRows, 0, kTargetHeaderRows + m_nRows,
                                kAlertColumns - 1);
            return;
        default:
            return;  // the hidden "設定" does nothing
    }
}

platform::MessageResult CTargetMailDlg::OnPageMessage(platform::Message& message) {
    if (message.message != kGridClickedButtonMessage)
        return 0;
    const auto row = static_cast<uint32_t>(message.wParam & 0xFFFF);
    const auto column = static_cast<uint32_t>((message.wParam >> 16) & 0xFFFF);
    // The row comes from the low 16 bits and the column from the next 16, so 0x00050004 is row 4,
    // column 5. Clicks on header rows are ignored.
    if (column == kTargetClearColumn && row >= kTargetHeaderRows) {
        ClearRow(row);
        m_pGrid->RedrawCell(row, 0, row, kAlertColumns - 1);
    }
    return 0;
}

void CTargetMailDlg::onReply(const MessagePtr& reply, const MessagePtr& request, void* user) {
    CVodavoZeverWnd::onReply(reply, request, user);
    if (!CheckSetupReply(this, reply, request))
        return;
    // The request tells which call this answers, so replies to anything else never reach
    // ParseList.
    if (request && request->header().getMessageTypeId() == kPathAlertList)
        ParseList(reply);
}

// Runs for the reply at opening and again after each save, so it must cope with a grid that is
// already filled. Rows for which the reply has no record keep their present cells.
void CTargetMailDlg::ParseList(const MessagePtr& reply) {
    m_Primary.SetValue(SetupField(*reply, "primaryMailAddress"));
    // Both versions are kept just to be returned in the next save request.
    m_strPrimaryVersion = SetupField(*reply, "primaryVersion");
    m_Secondary.SetValue(SetupField(*reply, "secondaryMailAddress"));
    m_strSecondaryVersion = SetupField(*reply, "secondaryVersion");
    const std::string primaryActive = SetupField(*reply, "primaryIsActive");
    const std::string secondaryActive = SetupField(*reply, "secondaryIsActive");
    // Emptied first, or a second reply would add the same pairs again and the save would send them
    // twice.
    m_UnlistedPairs.clear();
    ForEachSetupRecord(*reply, "triggerMailPriceInfoList", [&](const kxl::RecordData& record) {
        const std::string name = SetupField(record, "productName");
        // Records carry a product name but the rows are keyed by pair, so the master data
        // translates. A name it lacks is tried in UnlistedPairOfName, and a pair found there is
        // kept for ApplyData. The return below ends this record only; the remaining ones are still
        // read.
        const tagMASTER_INFO* product = MasterManager()->GetCurrencyInfoByName(name);
        if (product == nullptr) {
            const std::string pair = UnlistedPairOfName(name);
            if (!pair.empty())
                m_UnlistedPairs.push_back(pair);
            return;
        }
        for (uint32_t r = kTargetHeaderRows; r < kTargetHeaderRows + m_nRows; ++r) {
            if (m_pGrid->GetCellValue(r, kTargetPairColumn) != product->currencyPair)
                continue;
            // The server's product name replaces the one read from the ini file.
            m_pGrid->SetCellValue(r, 0, name);
            for (uint32_t c = 1; c <= 4; ++c)
                m_pGrid->SetCellValue(r, c, SetupField(record, kAlertPriceFields[c - 1]));
            break;
        }
    });
    FitSetupGrid(*m_pGrid, static_cast<int32_t>(kTargetHeaderRows));

    if (auto* first = dynamic_cast<CKXStatic*>(Control(kIdTargetPrimary)))
        first->SetWindowText(MaskedAlertAddress(m_Primary));
    // An empty or non-numeric field becomes 0, which means not sending.
    m_nPrimaryActive = std::atoi(primaryActive.c_str());
    // Without a second address its flag is left alone, its buttons are disabled below, and
    // ApplyData leaves the field out of the request.
    const bool hasSecond = !m_Secondary.GetValue().empty();
    if (hasSecond) {
        if (auto* second = dynamic_cast<CKXStatic*>(Control(kIdTargetSecondary)))
            second->SetWindowText(MaskedAlertAddress(m_Secondary));
        m_nSecondaryActive = std::atoi(secondaryActive.c_str());
    }
    ShowFlags();
    // Set in both directions, so a later reply that brings a second address makes the buttons
    // usable again.
    for (int32_t id : {kIdTargetSecondaryOn, kIdTargetSecondaryOff})
        if (QWidget* radio = Control(id))
            radio->setEnabled(hasSecond);
}

int CTargetMailDlg::ApplyData(bool /*apply*/) {
    // A price still being typed counts: the edit ends with the focus.
    if (m_pGrid->GetActiveEdit() != nullptr)
        m_pGrid->setFocus(Qt::OtherFocusReason);
    // All rows are checked before the request is built: the first complaint is shown and ends the
    // save with nothing sent.
    for (uint32_t r = kTargetHeaderRows; r < kTargetHeaderRows + m_nRows; ++r) {
        const std::string pair = m_pGrid->GetCellValue(r, kTargetPairColumn);
        if (pair.empty())
            continue;
        const PriceAlertPrices prices{m_pGrid->GetCellValue(r, 1), m_pGrid->GetCellValue(r, 2),
                                      m_pGrid->GetCellValue(r, 3), m_pGrid->GetCellValue(r, 4)};
        // A pair the master data does not know is checked with 0 decimals.
        const tagMASTER_INFO* product = MasterManager()->GetCurrencyInfo(pair);
        const std::string complaint = CheckPriceAlertRow(
            prices, product != nullptr ? product->priceDecimals : 0,
            [&pair](double price) { return CheckPriceValueN(0, "価格", pair, price, 0, 0); },
            SetupErrorText);
        if (!complaint.empty()) {
            ShowText(complaint);
            return 0;
        }
    }

    SetupMessagePtr request = MakeSetupRequest("account/SaveOrUpdateTriggerMailPrice");
    SetSetupField(request, "customerId", LoginInfoManager()->GetAccountInfo()->customerId);
    SetSetupField(request, "primaryIsActive", std::to_string(m_nPrimaryActive));
    if (!m_Secondary.GetValue().empty())
        SetSetupField(request, "secondaryIsActive", std::to_string(m_nSecondaryActive));
    kxl::RefCountedPtr<kxl::ListDataImpl> rows(new kxl::ListDataImpl("triggerMailPriceInfoList"));
    // Adds one record to the list, and needs four prices in the order of kAlertPriceFields. The
    // product id is the pair with a prefix: USD/JPY becomes SPOT_USD/JPY.
    auto addRow = [&rows](const std::string& pair, const std::vector<std::string>& prices) {
        kxl::RefCountedPtr<kxl::MappedRecordData> record(new kxl::MappedRecordData());
        record->setFieldValue("currencyPair", new kxl::StringData(pair));
        for (std::size_t i = 0; i < 4; ++i)
            record->setFieldValue(kAlertPriceFields[i], new kxl::StringData(prices[i]));
        record->setFieldValue("productId", new kxl::StringData("SPOT_" + pair));
        rows->addElement(record.get());
    };
    // Rows without prices are sent too, as four empty strings; this is how a row emptied with a
    // clear button reaches the server.
    for (uint32_t r = kTargetHeaderRows; r < kTargetHeaderRows + m_nRows; ++r) {
        const std::string pair = m_pGrid->GetCellValue(r, kTargetPairColumn);
        if (pair.empty())
            continue;
        addRow(pair, {m_pGrid->GetCellValue(r, 1), m_pGrid->GetCellValue(r, 2),
                      m_pGrid->GetCellValue(r, 3), m_pGrid->GetCellValue(r, 4)});
    }
    // Alerts of products the table cannot show are cleared.
    for (const std::string& pair : m_UnlistedPairs)
        addRow(pair, {"", "", "", ""});
    request->setFieldValue("triggerMailPriceInfoList", rows.get());
    // These are the versions from the latest ParseList, sent back unchanged.
    SetSetupField(request, "primaryVersion", m_strPrimaryVersion);
    SetSetupField(request, "secondaryVersion", m_strSecondaryVersion);
    // On failure the typed prices stay in the grid and the list is not fetched again.
    if (!SendSetupRequest(request))
        return 0;

    SetupMessagePtr reply;
    // The leading colons pick the free function, which waits for the reply; the member of the same
    // name would hide it. The fetch renews the versions for the next save. If it fails the result
    // is still 1, because the save itself went through.
    if (::SendSetupRequest(*this, this, ListRequest(), &reply))
        ParseList(reply);
    return 1;
}
