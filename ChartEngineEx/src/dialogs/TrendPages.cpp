// The drawing tools' dialogs: the text input dialog, the trend-line information and style pages,
// and their runners behind the chart dialogs' door.

#include "ChartEngineEx/dialogs/TrendPages.h"
#include "ChartEngineEx/dialogs/ChartPageControls.h"

#include <QLineEdit>
#include <QPlainTextEdit>
#include <QRegularExpressionValidator>
#include <cstdlib>
#include <cstring>

#include "ChartEngineEx/controls/CColourPicker.h"
#include "ChartEngineEx/controls/CLineStyle.h"
#include "ChartEngineEx/dialogs/ChartFontText.h"
#include "ChartEngineEx/dialogs/GannPage.h"
#include "ChartEngineEx/dialogs/TrendPageModel.h"
#include "ChartEngineEx/seams/DialogKitChartDialogs.h"
#include "ChartEngineEx/series/CTimeDataCell.h"
#include "ChartEngineEx/tools/TrendDialogs.h"
#include "platform/core/Text.h"
#include "platform/ui/CommonDialogs.h"
#include "platform/ui/DataExchange.h"
#include "platform/ui/SpinButton.h"

using namespace platform::ui;

namespace chartpages {

namespace ti = trend_ids;

namespace trend_pages_detail {

void Add(DialogTemplate& t, int32_t id, ControlKind kind, int32_t x, int32_t y, int32_t cx,
         int32_t cy, const char* text = "", const char* className = "",
         uint32_t style = kStyleTabStop) {
    t.items.push_back({id, kind, x, y, cx, cy, style, text, className});
}

DialogTemplate TextTemplate() {
    DialogTemplate t;
    t.followsFontSize = true;
    t.id = ti::kTextTemplate;
    t.caption = "TEXT INPUT";
    t.cx = 200;
    t.cy = 100;
    // The multi-line style belongs with the cast to QPlainTextEdit in exchange(); the single-line
    // edits of the information page are cast to QLineEdit instead.
    Add(t, ti::kText, ControlKind::Edit, 8, 8, 184, 64, "", "",
        kStyleTabStop | kStyleBorder | kStyleMultiLine);
    Add(t, ti::kFont, ControlKind::PushButton, 8, 80, 50, 14, "設定");
    Add(t, kIdOkButton, ControlKind::PushButton, 86, 80, 50, 14, "OK", "",
        kStyleTabStop | kStyleDefault);
    Add(t, kIdCancelButton, ControlKind::PushButton, 142, 80, 50, 14, "Cancel");
    return t;
}

DialogTemplate InfoTemplate() {
    DialogTemplate t;
    t.followsFontSize = true;
    t.id = ti::kInfoTemplate;
    t.caption = "TREND LINE INFO";
    t.cx = 220;
    t.cy = 150;
    const char* priceLabels[] = {"スタート値", "エンド値", "ミドル値"};
    const char* dateLabels[] = {"スタート日付", "エンド日付", "ミドル日付"};
    // Rows: start, middle, end, each a date and a price.
    const int32_t rowOf[] = {0, 2, 1};
    // The index p is the point number used throughout the page: 0 start, 1 end, 2 middle. Only the
    // layout differs from that order, so the start row lies at y 10, the middle at 46 and the end
    // at 82.
    for (int32_t p = 0; p < 3; ++p) {
        const int32_t y = 10 + rowOf[p] * 36;
        Add(t, ti::kDateLabel[p], ControlKind::Static, 10, y + 2, 52, 10, dateLabels[p], "",
            kStyleNone);
        // Dates start disabled and read-only; ShowDateBackgrounds later enables those whose spin
        // can move them, but typing stays impossible.
        Add(t, ti::kDateEdit[p], ControlKind::Edit, 64, y, 80, 13, "", "",
            kStyleBorder | kStyleReadOnly | kStyleDisabled);
        Add(t, ti::kDateSpin[p], ControlKind::Custom, 144, y, 10, 13, "", "SpinButton");
        Add(t, ti::kPriceLabel[p], ControlKind::Static, 10, y + 18, 52, 10, priceLabels[p], "",
            kStyleNone);
        Add(t, ti::kPriceEdit[p], ControlKind::Edit, 64, y + 16, 80, 13, "", "",
            kStyleTabStop | kStyleBorder | kStyleRight);
        Add(t, ti::kPriceSpin[p], ControlKind::Custom, 144, y + 16, 10, 13, "", "SpinButton");
    }
    Add(t, ti::kShowInfo, ControlKind::CheckBox, 10, 116, 90, 10, "情報画面表示");
    Add(t, ti::kExtendLeft, ControlKind::CheckBox, 10, 132, 60, 10, "左側延長");
    Add(t, ti::kExtendRight, ControlKind::CheckBox, 80, 132, 60, 10, "右側延長");
    return t;
}

DialogTemplate StyleTemplate() {
    DialogTemplate t;
    t.followsFontSize = true;
    t.id = ti::kStyleTemplate;
    t.caption = "TREND LINE STYLE";
    t.cx = 160;
    t.cy = 56;
    // The style row stays hidden: the width and colour rows take the top.
    Add(t, ti::kStyleLabel, ControlKind::Static, 10, 12, 44, 10, "スタイル", "",
        kStyleNone | kStyleHidden);
    Add(t, ti::kStyleList, ControlKind::Custom, 58, 10, 60, 13, "", "CLineStyleCombo",
        kStyleTabStop | kStyleHidden);
    Add(t, ti::kWidthLabel, ControlKind::Static, 10, 12, 44, 10, "ラインサイズ", "", kStyleNone);
    Add(t, ti::kWidth, ControlKind::Custom, 58, 10, 60, 13, "", "CLineStyleCombo");
    Add(t, ti::kColourLabel, ControlKind::Static, 10, 32, 44, 10, "カラー", "", kStyleNone);
    Add(t, ti::kColour, ControlKind::Custom, 58, 30, 44, 13, "", "CColourPicker");
    return t;
}

}  // namespace trend_pages_detail

// ---- DTextInputDLG

DTextInputDLG::DTextInputDLG(QWidget* parent)
    : TemplateDialog(Template(), parent, ChartPageControls()) {}

const DialogTemplate& DTextInputDLG::Template() {
    static const DialogTemplate t = trend_pages_detail::TextTemplate();
    return t;
}

void DTextInputDLG::onInitDialog() {
    control(ti::kText)->setFocus();
}

// The multi-line text goes through a custom exchange that copies it whole in either direction,
// line breaks included. m_strText holds UTF-8, as the QString conversions on both sides require.
bool DTextInputDLG::exchange(DataExchange& dx) {
    dx.custom(ti::kText, [this](QWidget& control, ExchangeDirection direction) {
        auto& edit = static_cast<QPlainTextEdit&>(control);
        if (direction == ExchangeDirection::FromControls)
            m_strText = edit.toPlainText().toStdString();
        else
            edit.setPlainText(QString::fromStdString(m_strText));
        return true;
    });
    return dx.ok();
}

void DTextInputDLG::onCommand(int32_t id) {
    if (id == ti::kFont) {
        OnFont();
        return;
    }
    TemplateDialog::onCommand(id);
}

void DTextInputDLG::OnFont() {
    FontRequest request;
    request.initial = LogicalFontOf(m_lf);
    request.initialColor = m_crColor;
    const std::optional<FontChoice> choice = CurrentCommonDialogs().chooseFont(this, request);
    // Cancelling the font dialog leaves font and colour unchanged. An accepted choice goes into
    // this dialog's members, and RunTrendText hands it to the caller only if the text dialog
    // itself ends with OK.
    if (!choice)
        return;
    CopyFont(choice->font, m_lf);
    m_crColor = choice->color;
}

// ---- DTrendInfoDlg

DTrendInfoDlg::DTrendInfoDlg(std::string title) : PropertyPage(std::move(title)) {}

const DialogTemplate& DTrendInfoDlg::Template() {
    static const DialogTemplate t = trend_pages_detail::InfoTemplate();
    return t;
}

// Maps a point number to its text: 0 start, 1 end, anything else middle. It returns a reference,
// so callers store new text through it; PriceText follows the same order, which is also that of
// the arrays in m_TrendInfo.
std::string& DTrendInfoDlg::DateText(int32_t point) {
    return point == 0 ? m_strStartDate : point == 1 ? m_strEndDate : m_strMidDate;
}

std::string& DTrendInfoDlg::PriceText(int32_t point) {
    return point == 0 ? m_strStartValue : point == 1 ? m_strEndValue : m_strMidValue;
}

QWidget* DTrendInfoDlg::createWindow(QWidget* parent) {
    auto* dialog = new TemplateDialog(Template(), nullptr, ChartPageControls());
    dialog->makeChildPage(parent);
    const Size client = Template().clientSize();
    dialog->setMinimumSize(client.cx, client.cy);
    for (int32_t p = 0; p < 3; ++p) {
        auto* edit = static_cast<QLineEdit*>(dialog->control(ti::kPriceEdit[p]));
        // Digits and one decimal point, at most 11 characters.
        edit->setValidator(
            new QRegularExpressionValidator(QRegularExpression("[0-9]*\\.?[0-9]*"), edit));
        // The pattern above has no sign, so a negative price cannot be typed, while an empty field
        // is accepted.
        edit->setMaxLength(11);
        auto* priceSpin = static_cast<SpinButton*>(dialog->control(ti::kPriceSpin[p]));
        priceSpin->setRange(0, 1215752191);
        // The callback captures the point number by value, so one handler serves the three rows.
        // Returning its false result tells the spin not to keep a position, because the text in
        // the edit is the real value.
        priceSpin->setOnDelta([this, p](int32_t, int32_t delta) { return OnPriceSpin(p, delta); });
        static_cast<SpinButton*>(dialog->control(ti::kDateSpin[p]))
            ->setOnDelta([this, p](int32_t, int32_t delta) { return OnDateSpin(p, delta); });
    }
    return dialog;
}

// Sets the page up in a fixed order: first the figure's kind decides which controls are usable,
// then the texts and checks are filled from m_TrendInfo, and finally the date fields take over the
// state of their spins.
void DTrendInfoDlg::onInitPage() {
    auto* dialog = static_cast<TemplateDialog*>(window());
    const auto disable = [dialog](std::initializer_list<int32_t> ids) {
        for (const int32_t id : ids)
            dialog->control(id)->setEnabled(false);
    };
    const int32_t kind = m_TrendInfo.kind;
    m_nPointCnt = trendpages::TrendPagePointCount(kind);
    if (m_nPointCnt < 3)
        disable({ti::kPriceSpin[2], ti::kDateSpin[2], ti::kPriceEdit[2], ti::kDateEdit[2],
                 ti::kPriceLabel[2], ti::kDateLabel[2]});
    // A one-point figure lives in slot 1, the end point, so the start row is switched off and the
    // end row stays. The two cases below then remove whichever half of that row the figure does
    // not use.
    if (m_nPointCnt < 2) {
        disable({ti::kPriceSpin[0], ti::kDateSpin[0], ti::kPriceEdit[0], ti::kDateEdit[0],
                 ti::kPriceLabel[0], ti::kDateLabel[0]});
        if (kind == trendkind::kHorizontal)  // a price only
            disable({ti::kDateSpin[1], ti::kDateEdit[1], ti::kDateLabel[1]});
        if (kind == trendkind::kVertical || kind == trendkind::kIchimokuTime ||
            kind == trendkind::kFiboTimeZone)  // a date only
            disable({ti::kPriceSpin[1], ti::kPriceEdit[1], ti::kPriceLabel[1]});
    }
    // The range test relies on the channel kinds being numbered consecutively from kRegression to
    // kFourDivision; a kind inserted between them gets this treatment too. The start and end date
    // spins are left out of the list, so ShowDateBackgrounds can turn their date fields on again.
    if (kind >= trendkind::kRegression && kind <= trendkind::kFourDivision) {
        // The channels' prices follow from the bars: only the start and end dates move.
        disable({ti::kPriceSpin[0], ti::kPriceEdit[0], ti::kPriceLabel[0], ti::kPriceLabel[2],
                 ti::kPriceLabel[1], ti::kDateLabel[0], ti::kDateLabel[2], ti::kDateLabel[1],
                 ti::kPriceSpin[2], ti::kPriceEdit[2], ti::kPriceSpin[1], ti::kPriceEdit[1],
                 ti::kDateEdit[0], ti::kDateSpin[2], ti::kDateEdit[2], ti::kDateEdit[1]});
    }
    if (kind == trendkind::kSymbol)
        dialog->control(ti::kShowInfo)->hide();
    if (kind != trendkind::kFourDivision) {
        dialog->control(ti::kExtendLeft)->hide();
        dialog->control(ti::kExtendRight)->hide();
    }

    // Without a time cell the data pointers and the count keep the values they had, and the axis
    // is built from those.
    if (m_pTimeCell != nullptr) {
        m_pTimeData = m_pTimeCell->GetTimeData();
        m_pDateData = m_pTimeCell->GetDateData();
        m_nDataCnt = m_pTimeCell->GetDataCnt();
    }
    const trendpages::TrendDateAxis axis{m_pTimeData, m_pDateData, m_nDataCnt, m_nTimeKind};
    const int32_t mask = m_TrendInfo.valueMultiplier, decimals = m_TrendInfo.valueFormat;
    for (int32_t p = 0; p < 3; ++p) {
        // Tells which points the figure has: with a count of 1 just the end, with 2 start and end,
        // with 3 the middle as well. onApply uses the same test, and the two must stay in step.
        const bool exists = p == 1 || (p == 0 && m_nPointCnt >= 2) || (p == 2 && m_nPointCnt == 3);
        if (!exists)
            continue;
        DateText(p) = trendpages::TrendPointDateText(m_TrendInfo, p, axis);
        PriceText(p) = trendpages::TrendPriceText(m_TrendInfo.price[p], mask, decimals);
    }
    // An end price of zero or below is shown as an empty field rather than as a number. An empty
    // text also parses as 0 and simply stays empty.
    if (std::strtod(m_strEndValue.c_str(), nullptr) <= 0.0)
        m_strEndValue.clear();
    m_bShowInfo = m_TrendInfo.showInfo;
    if (kind == trendkind::kFourDivision) {
        // For this kind the field holds an extension code instead of a price per bar: 2 is left, 3
        // is right, 4 is both, and other values leave both boxes clear. onApply builds the code
        // back from the boxes.
        const int32_t code = m_TrendInfo.gannPricePerBar;
        m_bExtendLeft = code == 2 || code == 4 ? 1 : 0;
        m_bExtendRight = code == 3 || code == 4 ? 1 : 0;
    }
    // Has to come after the disabling above, because it copies the enabled state of each date spin
    // to its edit.
    ShowDateBackgrounds();
}

void DTrendInfoDlg::ShowDateBackgrounds() {
    // A date whose spin can move it is shown as a live read-only field in the look's colours, so
    // that it does not look disabled although the person cannot type into it.
    auto* dialog = static_cast<TemplateDialog*>(window());
    for (int32_t p = 0; p < 3; ++p)
        dialog->control(ti::kDateEdit[p])
            ->setEnabled(dialog->control(ti::kDateSpin[p])->isEnabled());
}

// Carries texts and checks between controls and members in the direction dx asks for, including
// the fields of points the figure lacks. Besides serving the sheet, it is run in both directions
// by OnDateSpin.
bool DTrendInfoDlg::exchange(DataExchange& dx) {
    for (int32_t p = 0; p < 3; ++p) {
        dx.text(ti::kPriceEdit[p], PriceText(p));
        dx.text(ti::kDateEdit[p], DateText(p));
    }
    dx.check(ti::kShowInfo, m_bShowInfo);
    dx.check(ti::kExtendLeft, m_bExtendLeft);
    dx.check(ti::kExtendRight, m_bExtendRight);
    return dx.ok();
}

bool DTrendInfoDlg::OnDateSpin(int32_t point, int32_t delta) {
    const int32_t step = delta < 0 ? 1 : -1;  // the up arrow: the next newer bar
    {
        // Saves what the person has typed but not yet applied; otherwise the write back to the
        // controls at the end would overwrite those prices with older text. The block ends this
        // exchange before the second one begins.
        DataExchange dx(*window(), ExchangeDirection::FromControls);
        exchange(dx);
    }
    // The arrays and the count are fetched again on each click, so the step works on the bars the
    // cell holds now and not on those from when the page opened.
    if (m_pTimeCell != nullptr) {
        m_pTimeData = m_pTimeCell->GetTimeData();
        m_pDateData = m_pTimeCell->GetDateData();
        m_nDataCnt = m_pTimeCell->GetDataCnt();
    }
    const trendpages::TrendDateAxis axis{m_pTimeData, m_pDateData, m_nDataCnt, m_nTimeKind};
    // The step changes the bar and date in the page's own m_TrendInfo and hands the new date text
    // to the field's string. The caller's record stays untouched until RunTrendSheet copies it
    // back after OK.
    if (trendpages::StepTrendPoint(m_TrendInfo, point, step, axis, &DateText(point))) {
        if (point == 1 && m_nPointCnt == 1) {
            // A one-point figure's start follows its end.
            m_TrendInfo.barIndex[0] = m_TrendInfo.barIndex[1];
            m_TrendInfo.dateTime[0] = m_TrendInfo.dateTime[1];
        }
    }
    DataExchange dx(*window(), ExchangeDirection::ToControls);
    exchange(dx);
    return false;  // the spin keeps no position of its own
}

bool DTrendInfoDlg::OnPriceSpin(int32_t point, int32_t delta) {
    auto* edit = static_cast<QLineEdit*>(
        static_cast<TemplateDialog*>(window())->control(ti::kPriceEdit[point]));
    // Steps from the text in the edit, not from the stored string, so a price just typed is the
    // starting point. Only this point's price is rewritten, and the other fields need no exchange.
    PriceText(point) =
        trendpages::StepDecimalText(edit->text().toStdString(), m_TrendInfo.valueFormat, delta);
    edit->setText(QString::fromStdString(PriceText(point)));
    return false;
}

// Turns the page's strings and checks into m_TrendInfo. It reads the members and not the edits, so
// an exchange from the controls must have run before. Dates need nothing here, since OnDateSpin
// stores them as they move.
void DTrendInfoDlg::onApply() {
    auto* dialog = static_cast<TemplateDialog*>(window());
    const int32_t mask = m_TrendInfo.valueMultiplier;
    // Only a price the person could edit is stored; a disabled one stays as it was.
    for (int32_t p = 0; p < 3; ++p) {
        const bool exists = p == 1 || (p == 0 && m_nPointCnt >= 2) || (p == 2 && m_nPointCnt == 3);
        if (exists && dialog->control(ti::kPriceEdit[p])->isEnabled())
            m_TrendInfo.price[p] = trendpages::TrendPriceData(PriceText(p), mask);
    }
    // Inverse of the decoding in onInitPage: no box gives 1, left alone 2, right alone 3, both 4.
    // For other kinds the field is left alone, because it then carries the Gann price unit.
    if (m_TrendInfo.kind == trendkind::kFourDivision)
        m_TrendInfo.gannPricePerBar =
            1 + (m_bExtendLeft != 0 ? 1 : 0) + (m_bExtendRight != 0 ? 2 : 0);
    m_TrendInfo.showInfo = m_bShowInfo;
}

// ---- DTrendStyle

DTrendStyle::DTrendStyle(std::string title) : PropertyPage(std::move(title)) {}

const DialogTemplate& DTrendStyle::Template() {
    static const DialogTemplate t = trend_pages_detail::StyleTemplate();
    return t;
}

QWidget* DTrendStyle::createWindow(QWidget* parent) {
    auto* dialog = new TemplateDialog(Template(), nullptr, ChartPageControls());
    dialog->makeChildPage(parent);
    const Size client = Template().clientSize();
    dialog->setMinimumSize(client.cx, client.cy);
    return dialog;
}

void DTrendStyle::onInitPage() {
    auto* dialog = static_cast<TemplateDialog*>(window());
    auto* width = static_cast<CLineStyleCombo*>(dialog->control(ti::kWidth));
    width->SetStyleOption(1);
    // Rows count from 0 and widths from 1, so width 3 selects row 2. A width of 0 asks for row -1,
    // meaning no selection, which onApply passes over.
    width->setCurrentIndex(m_Attr.width - 1);
    const int32_t kind = m_TrendInfo.kind;
    // Boxes and arrows offer no choice of width, and arrows none of colour either. The controls
    // are greyed out but still filled, so the stored values come through the page unchanged.
    if (kind == trendkind::kBox || kind == trendkind::kUpArrow || kind == trendkind::kDownArrow) {
        width->setEnabled(false);
        dialog->control(ti::kWidthLabel)->setEnabled(false);
    }
    if (kind == trendkind::kUpArrow || kind == trendkind::kDownArrow) {
        dialog->control(ti::kColour)->setEnabled(false);
        dialog->control(ti::kColourLabel)->setEnabled(false);
    }
}

// Exchanges the colour alone; the width is read straight from its list in onApply.
bool DTrendStyle::exchange(DataExchange& dx) {
    DDX_ColourButton(dx, ti::kColour, m_Attr.colour);
    return dx.ok();
}

void DTrendStyle::onApply() {
    // The width only: the pen style is the tool bar's, never the width list's row.
    const int32_t row =
        static_cast<CLineStyleCombo*>(static_cast<TemplateDialog*>(window())->control(ti::kWidth))
            ->currentIndex();
    // With nothing selected the row is -1 and the old width is kept; otherwise row 2 stores width
    // 3.
    if (row >= 0)
        m_Attr.width = row + 1;
}

// ---- the runners

int32_t RunTrendSheet(TrendSheetMembers& members) {
    // Each page that members asks for gets its own copy of the tool's values, and nothing is
    // written back unless the sheet ends with OK. The pages are plain locals, so those not added
    // are simply left unused.
    DSheetDlg sheet;
    DGannProp gann;
    DTrendInfoDlg info;
    DTrendStyle style;
    // A reference to the caller's record, not a copy: it shows the old values only until
    // members.info is assigned below.
    const CTrendInfo& tool = members.info;
    if (members.gannPage) {
        gann.m_nUnitScale = tool.valueMultiplier;
        gann.m_nPriceUnit = tool.gannPricePerBar;
        gann.m_nShowInfo = tool.gannShowInfo;
        gann.m_nDecimals = tool.valueFormat;
        // A stored mask of -1 is opened as 0x1FF, the nine lowest bits set. Other masks are passed
        // on as they are.
        gann.m_nAngleMask = tool.gannLineMask == -1 ? 0x1FF : tool.gannLineMask;
        sheet.addPage(gann);
    }
    if (members.infoPage) {
        info.m_TrendInfo = tool;
        info.m_pTimeCell = members.timeCell;
        // The time cell's own kind comes first, then the kind stored with the tool if it is not
        // negative. If neither applies, the page keeps its default.
        if (members.timeCell != nullptr)
            info.m_nTimeKind = members.timeCell->GetTimeKind();
        else if (tool.timeKind >= 0)
            info.m_nTimeKind = tool.timeKind;
        sheet.addPage(info);
    }
    if (members.stylePage) {
        style.m_TrendInfo = tool;
        style.m_Attr = members.style;
        sheet.addPage(style);
    }
    // With no page requested the sheet is never shown and the result is Cancel, just as when the
    // person closes it without OK.
    if (sheet.pageCount() == 0 || sheet.runModal() != kIdOkButton)
        return chartdialogs::kIdCancel;
    // The information page returns the whole record, so it has to be stored before the Gann fields
    // are laid over it. In the opposite order its older copies of those three fields would undo
    // the Gann page's changes.
    if (members.infoPage)
        members.info = info.m_TrendInfo;
    // A Gann page that never got a window has nothing edited, so its fields are skipped. That also
    // keeps a stored mask of -1 from turning into 0x1FF merely because the sheet was confirmed.
    if (members.gannPage && gann.hasWindow()) {
        members.info.gannPricePerBar = gann.m_nPriceUnit;
        members.info.gannShowInfo = gann.m_nShowInfo;
        members.info.gannLineMask = gann.m_nAngleMask;
    }
    // Only the style attributes come back from this page; its copy of the tool served to decide
    // which controls are enabled.
    if (members.stylePage)
        members.style = style.m_Attr;
    return chartdialogs::kIdOk;
}

// Edits copies of text, font and colour and writes the three back together after OK, so a font
// chosen before Cancel does not reach the caller.
int32_t RunTrendText(TrendTextMembers& members) {
    DTextInputDLG dialog;
    dialog.m_strText = members.text;
    dialog.m_lf = members.font;
    dialog.m_crColor = members.colour;
    if (dialog.runModal() != kIdOkButton)
        return chartdialogs::kIdCancel;
    members.text = dialog.m_strText;
    members.font = dialog.m_lf;
    members.colour = dialog.m_crColor;
    return chartdialogs::kIdOk;
}

namespace trend_pages_detail {

// Registers both runners during static initialisation. The member type given to Register must
// match the runner's parameter, as that record is what the caller fills in and reads back.
const bool kTrendDialogsRegistered = [] {
    auto& dialogs = DialogKitChartDialogs::Instance();
    dialogs.Register<TrendSheetMembers>(chartdialogs::kTrendSheet, RunTrendSheet);
    dialogs.Register<TrendTextMembers>(chartdialogs::kTextInput, RunTrendText);
    return true;
}();

}  // namespace trend_pages_detail

}  // namespace chartpages
