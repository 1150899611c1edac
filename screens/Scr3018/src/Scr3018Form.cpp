/*
 * Builds the calendar window from a dialog template and keeps its grid in step with the replies to
 * one kind of request. CreateForm makes the controls and stores pointers to them; OnInitialUpdate
 * uses those pointers unchecked, so it may run only after CreateForm returned true. It fills the
 * combo boxes, describes the grid and sends the first request. The search button goes through
 * OnSearch to the same SendRequest. A good reply comes back to OnCalendarOutcome, which replaces
 * m_rows, and FillGrid draws the grid from m_rows; a failed one leaves both as they were.
 */
#include "Scr3018Form.h"

#include <QComboBox>
#include <cstdio>
#include <ctime>
#include <iterator>

#include "CalendarRows.h"
#include "KXBizManager/forms/OrderFormHelpers.h"
#include "KXBizManager/master/CMasterManager.h"
#include "KXCommonLib/controls/CKXButton.h"
#include "KXCommonLib/controls/CKXStatic.h"
#include "KXCommonLib/kit/DialogButtonLook.h"
#include "KXCommonLib/kit/ListSearchTexts.h"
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

constexpr const char* kCalendarPath = "market/GetProdOpeCalendarListWithSwapAmount";

// The format must take exactly one int. Sixteen bytes hold any 32-bit value printed with "%d" (at
// most 11 characters and the terminator), and snprintf cuts a longer text instead of overrunning.
std::string Format(const char* format, int value) {
    char text[16];
    std::snprintf(text, sizeof text, format, value);
    return text;
}

// Moves a control onto the band without moving it on the screen.
void PutOnBand3018(QWidget* band, QWidget* control) {
    // The place has to be worked out while the control still has its old parent: pos() is relative
    // to the parent, so after setParent the same call would give a different point on the screen.
    const QPoint at = band->mapFrom(control->parentWidget(), control->pos());
    control->setParent(band);
    control->move(at);
    // Qt hides a widget when its parent changes, so it has to be shown again.
    control->show();
}

}  // namespace

Scr3018Form::Scr3018Form() = default;

// OnDestroy runs here, while m_rows and the other members still exist; by the time the base
// destructor runs they are gone.
Scr3018Form::~Scr3018Form() {
    OnDestroy();
}

platform::ui::DialogTemplate Scr3018Form::Template() {
    platform::ui::DialogTemplate t;
    t.id = 3011;
    t.cx = 478;
    t.cy = 550;
    t.fontFace = "MS UI Gothic";
    t.fontPoints = 6;
    t.items = {
        TemplateItem(kIdBand, ControlKind::Static, 3, 3, 472, 30, platform::ui::kStyleNone, ""),
        TemplateItem(kIdProduct, ControlKind::ComboBox, 10, 7, 212, 300,
                     platform::ui::kStyleDropDownList | platform::ui::kStyleTabStop, ""),
        TemplateItem(kIdMonthLabel, ControlKind::Static, 225, 8, 50, 18, platform::ui::kStyleNone,
                     "対象月"),
        TemplateItem(kIdYear, ControlKind::ComboBox, 277, 5, 60, 300,
                     platform::ui::kStyleDropDownList | platform::ui::kStyleTabStop, ""),
        TemplateItem(kIdMonth, ControlKind::ComboBox, 340, 5, 46, 300,
                     platform::ui::kStyleDropDownList | platform::ui::kStyleTabStop, ""),
        TemplateItem(kIdSearch, ControlKind::PushButton, 391, 8, 80, 20,
                     platform::ui::kStyleTabStop, "検索/更新"),
        TemplateItem(kIdTimeLabel, ControlKind::Static, 304, 43, 170, 15, platform::ui::kStyleRight,
                     "現在日時"),
        TemplateItem(kIdGrid, ControlKind::Custom, 3, 65, 472, 482, platform::ui::kStyleNone, ""),
    };
    return t;
}

// Returns false when the window cannot be created or when one of the seven controls kept as
// members is missing. The combo boxes have no creator here and are left to the factory.
bool Scr3018Form::CreateForm(QWidget* parent) {
    platform::ui::ControlFactory factory;
    // Of the styles, only the right alignment is looked at. The time label asks for it; the band
    // and the month label become left-aligned.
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
    factory.setCreator(kIdGrid,
                       [](QWidget* p, const DialogItem&) -> QWidget* { return new CKXGrid(p); });
    if (!Create(parent, Template(), factory))
        return false;
    // The static_casts rely on the creators above, which made exactly these types. The combo boxes
    // came from the factory, so they are checked with qobject_cast, and a wrong type ends as null
    // in the test below.
    for (QWidget* child : platform::ui::ChildWindows(this)) {
        switch (platform::ui::ControlIdOf(child)) {
            case kIdBand:
                m_pBand = static_cast<CKXStatic*>(child);
                break;
            case kIdProduct:
                m_pProduct = qobject_cast<QComboBox*>(child);
                break;
            case kIdYear:
                m_pYear = qobject_cast<QComboBox*>(child);
                break;
            case kIdMonth:
                m_pMonth = qobject_cast<QComboBox*>(child);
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
    if (!m_pBand || !m_pProduct || !m_pYear || !m_pMonth || !m_pSearch || !m_pTimeLabel || !m_pGrid)
        return false;
    // Naming the form as context ends the connection when the form is destroyed.
    QObject::connect(m_pSearch, &QAbstractButton::clicked, this, [this] { OnSearch(); });
    return true;
}

void Scr3018Form::OnInitialUpdate() {
    CKXFormView::OnInitialUpdate();
    ApplyDialogButtonLook(*m_pSearch);
    // The last two numbers of each record repeat the control's x and y from Template(), so a
    // control that is moved there has to be moved here too.
    const CColorInfo colors[] = {
        {kIdBand, 1, -1, 18, 19, 3, 3},         {kIdProduct, 0, -1, -1, -1, 10, 7},
        {kIdMonthLabel, 1, 29, 18, -1, 225, 8}, {kIdYear, 0, -1, -1, -1, 277, 5},
        {kIdMonth, 0, -1, -1, -1, 340, 5},      {kIdSearch, 1, 21, -1, -1, 391, 8},
        {kIdTimeLabel, 1, 16, 11, -1, 304, 43}, {kIdGrid, 1, -1, -1, -1, 3, 65},
    };
    const CCtrlManager::CBorderInfo anchor{
        kIdGrid, {1, 0, kEdgeLeft}, {1, 0, kEdgeTop}, {1, 0, kEdgeRight}, {1, 0, kEdgeBottom}};
    SetControlInfo(colors, static_cast<int32_t>(std::size(colors)), nullptr, 0, &anchor, 1, true);

    // With no products the combo box stays empty, its current text is empty, and SendRequest at
    // the end of this method sends nothing.
    InitCodeCombo(this, m_pProduct, true, false);
    if (m_pProduct->count() > 0)
        m_pProduct->setCurrentIndex(0);
    // The preset year and month come from the business date at the server's time, not from the
    // PC's clock.
    const CKXDateTime business =
        MasterManager()->GetBusinessDateEx(MasterManager()->GetServerTime());
    for (int year = kFirstYear; year <= kLastYear; ++year)
        m_pYear->addItem(QString::fromStdString(Format("%d", year)));
    // findText gives -1 for a year outside the list, which leaves the combo box without a choice.
    // Inside the list "%d" and "%04d" print the same four digits.
    m_pYear->setCurrentIndex(
        m_pYear->findText(QString::fromStdString(Format("%04d", business.GetYear()))));
    // The two digits matter: "03" is the text looked up below and also the text sent as
    // targetMonth.
    for (int month = 1; month <= 12; ++month)
        m_pMonth->addItem(QString::fromStdString(Format("%02d", month)));
    m_pMonth->setCurrentIndex(
        m_pMonth->findText(QString::fromStdString(Format("%02d", business.GetMonth()))));
    ShowSearchTime();

    m_pGrid->Initialize(0, false, "");
    m_pGrid->SetSelectionNone();
    PutOnBand3018(m_pBand, m_pYear);
    PutOnBand3018(m_pBand, m_pMonth);
    // The columns are described before the request goes out, so that a reply finds a grid ready to
    // be filled.
    SetUpGrid();
    SendRequest();
}

// Each part (header, style, body) is filled in through a reference into the grid and then handed
// over with its Apply call. Header and body share kWidths, which keeps the titles above their
// columns.
void Scr3018Form::SetUpGrid() {
    static const char* const kTitles[4] = {"取引日", "決済日", "日数", "スワップポイント"};
    static const int kWidths[4] = {86, 86, 122, 122};
    tagGridHeaderInfo& header = m_pGrid->SetGridHeaderInfo(1, 4);
    header.nRowHeight = 20;
    for (std::size_t c = 0; c < 4; ++c) {
        header.ppCells[0][c].szTitle = kTitles[c];
        header.ppCells[0][c].nWidth = kWidths[c];
        header.ppCells[0][c].nHorzAlign = kAlignCenter;
    }
    m_pGrid->ApplyGridHeaderInfo(false);

    tagGridStyleInfo& style = m_pGrid->GetGridStyleInfo(true);
    style.nInitRows = 25;
    style.bSort = true;
    style.bBlockColor = false;
    style.bTrackColWidth = false;
    m_pGrid->ApplyGridStyleInfo();

    tagGridBodyInfo& body = m_pGrid->SetGridBodyInfo(1, 4);
    body.nRowHeight = 20;
    for (std::size_t c = 0; c < 4; ++c) {
        tagGridBaseCellInfo& cell = body.ppCells[0][c];
        cell.bVisible = true;
        cell.nWidth = kWidths[c];
        // The two dates are centred; the day count and the swap amount are numbers, set to the
        // right with commas.
        cell.nHorzAlign = c < 2 ? kAlignCenter : kAlignRight;
        if (c >= 2) {
            cell.bFormat = true;
            cell.bComma = true;
        }
    }
    // The swap amount in 187 from zero up, 186 below.
    tagGridBaseCellInfo& swap = body.ppCells[0][3];
    // Both column references name column 3, so the cell is coloured by its own value: -1200 is
    // drawn in 186, 0 and 230 in 187.
    swap.nColorKind = 1;
    swap.nCompareMode = 1;
    swap.nCompareCol = 3;
    swap.nRefCol = 3;
    swap.nUpColor = 187;
    swap.nZeroColor = 187;
    swap.nDownColor = 186;
    m_pGrid->ApplyGridBodyInfo(0, -1, false);
}

// The label gets the server's time at the moment of asking, not the time the reply arrives.
void Scr3018Form::ShowSearchTime() {
    const CKXDateTime now = MasterManager()->GetServerTime();
    std::tm time{};
    // std::tm counts years from 1900 and months from 0, so March 2024 is stored as 124 and 2. The
    // weekday and the day of the year are not filled in and stay 0.
    time.tm_year = now.GetYear() - 1900;
    time.tm_mon = now.GetMonth() - 1;
    time.tm_mday = now.GetDay();
    time.tm_hour = now.GetHour();
    time.tm_min = now.GetMinute();
    time.tm_sec = now.GetSecond();
    m_pTimeLabel->SetWindowText(ListTimeLabelText(time));
}

// Keeps the seven characters of a pair such as "USD/JPY", the same cut SendRequest makes.
// SendRequest reads the combo box afresh, so this value matters for the check in OnSearch.
void Scr3018Form::OnSelchangeCodeCombo(const std::string& currencyPair) {
    m_strPair = currencyPair.substr(0, 7);
}

// Without a product it shows a message, moves the focus to the grid and leaves the time label
// alone, because nothing was asked.
void Scr3018Form::OnSearch() {
    if (m_strPair.empty()) {
        KXMessageBox(GetParentWnd() ? GetParentWnd() : this,
                     MasterManager()->GetErrorMessage("7001", "商品") + "\n", "", 0);
        m_pGrid->setFocus();
        return;
    }
    SendRequest();
    ShowSearchTime();
}

// Takes the three combo boxes as they stand now. An empty product text empties m_strPair as well,
// which makes the next search show its message.
void Scr3018Form::SendRequest() {
    m_strPair = m_pProduct->currentText().toStdString();
    if (m_strPair.empty())
        return;
    // The text is cut to the pair before the prefix is added: an entry beginning with "USD/JPY" is
    // asked for as "SPOT_USD/JPY".
    m_strPair = m_pProduct->currentText().left(7).toStdString();
    kxl::RefCountedPtr<kxl::MappedMessage> message(new kxl::MappedMessage());
    message->header().setMessageTypeId(kCalendarPath);
    message->header().setMessageKind(kxl::MESSAGE_REQUEST);
    message->setFieldValue("productId", "SPOT_" + m_strPair);
    message->setFieldValue("targetYear", m_pYear->currentText().toStdString());
    message->setFieldValue("targetMonth", m_pMonth->currentText().toStdString());
    asyncRequestWith(
        kxl::RefCountedPtr<kxl::VodavoZeverMessage>(message.get()),
        [this](const ReplyOutcome& outcome) { OnCalendarOutcome(outcome); }, true);
}

void Scr3018Form::OnCalendarOutcome(const ReplyOutcome& outcome) {
    if (!outcome.IsGood()) {
        if (outcome.kind == ReplyKind::Timeout) {
            ShowTimeoutText();
            return;
        }
        ::ShowReplyError(outcome, [this](const std::string& text) {
            KXMessageBox(GetParentWnd() ? GetParentWnd() : this, text, "", 0);
        });
        return;
    }
    // Year and month are read from the request that was answered, because the user may have
    // changed the combo boxes while waiting. A missing field counts as 0.
    const auto requested = [&outcome](const char* field) {
        const kxl::RefCountedPtr<kxl::FieldValue> value =
            outcome.request ? outcome.request->getFieldValue(field) : nullptr;
        return value ? std::atoi(value->asString().c_str()) : 0;
    };
    const CKXDateTime business =
        MasterManager()->GetBusinessDateEx(MasterManager()->GetServerTime());
    // The year and month decide which days are kept, and the business date which row is marked, so
    // both are worked out before the rows are read.
    m_rows = ReadCalendarRows(*outcome.reply, requested("targetYear"), requested("targetMonth"),
                              {business.GetYear(), business.GetMonth(), business.GetDay()});
    FillGrid();
}

// Record i becomes body row i, so the index of the marked row only needs the header rows added. If
// several rows were marked the last would win; with none marked nothing is selected.
void Scr3018Form::FillGrid() {
    std::vector<ListGridRecordTexts> records;
    records.reserve(m_rows.size());
    int selected = -1;
    for (std::size_t i = 0; i < m_rows.size(); ++i) {
        records.emplace_back().push_back(CalendarCells(m_rows[i]));
        if (m_rows[i].isBusinessDate)
            selected = static_cast<int>(i);
    }
    FillListGrid(*m_pGrid, records);
    // Removes the selection of the previous list, which would otherwise stay on a row with another
    // date.
    m_pGrid->core().clearSelection();
    if (selected >= 0)
        m_pGrid->SetSelectionRow(m_pGrid->GetHeaderRows() + selected);
    // Comes after the selection, so the list starts at its first day even when the business date
    // lies further down.
    m_pGrid->setTopRow(0);
    m_pGrid->redraw();
}
