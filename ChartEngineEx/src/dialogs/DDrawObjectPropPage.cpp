/*
 * Provides two property pages for a chart: one edits the drawing style with its colours, fills and
 * line width, the other the margins, the basis of the price range and some display switches. Each
 * page creates a TemplateDialog from a template that is built once, and finds its controls by id.
 * The first page works on m_AllProp: loading pushes it into the controls, check boxes and the
 * width list write back at once, and colours are read back only by SaveChangeProperty, on a style
 * change and on apply. The second page moves its values through DataExchange and changes its help
 * text as the pointer crosses the group boxes.
 */
#include "ChartEngineEx/dialogs/DDrawObjectPropPage.h"

#include <QCheckBox>
#include <QComboBox>
#include <QEvent>
#include <QLabel>
#include <QMouseEvent>

#include "ChartEngineEx/controls/CColourPicker.h"
#include "ChartEngineEx/controls/CLineStyle.h"
#include "ChartEngineEx/dialogs/ChartPageControls.h"
#include "platform/ui/DataExchange.h"
#include "platform/ui/TemplateDialog.h"

using namespace platform::ui;

namespace chartpages {

namespace dop = draw_object_prop;

namespace draw_object_detail {

// Fills the single colour picker for candle-like styles, which have no single colour. It is
// display only there, because SaveChangeProperty reads the up and down pickers for those styles
// and leaves this one alone.
constexpr COLORREF kWhite = 0x00FFFFFF;

DialogTemplate MakeTemplate() {
    DialogTemplate t;
    t.followsFontSize = true;
    t.id = dop::kTemplateId;
    t.caption = "チャート画面設定";
    t.cx = 220;
    t.cy = 150;
    // Items default to a tab stop without a class name. Labels pass kStyleNone so that they are no
    // tab stops, and Custom items name the control class they need.
    const auto add = [&](int32_t id, ControlKind kind, int32_t x, int32_t y, int32_t cx, int32_t cy,
                         const char* text, const char* className = "",
                         uint32_t style = kStyleTabStop) {
        t.items.push_back({id, kind, x, y, cx, cy, style, text, className});
    };
    add(dop::kStyleList, ControlKind::ComboBox, 10, 8, 90, 80, "", "",
        kStyleTabStop | kStyleDropDownList);
    add(dop::kUpLabel, ControlKind::Static, 10, 30, 40, 10, "上昇色", "", kStyleNone);
    add(dop::kUpColour, ControlKind::Custom, 54, 28, 44, 13, "", "CColourPicker");
    add(dop::kUpFill, ControlKind::CheckBox, 104, 29, 60, 10, "塗り潰し");
    add(dop::kDownLabel, ControlKind::Static, 10, 48, 40, 10, "下落色", "", kStyleNone);
    add(dop::kDownColour, ControlKind::Custom, 54, 46, 44, 13, "", "CColourPicker");
    add(dop::kDownFill, ControlKind::CheckBox, 104, 47, 60, 10, "塗り潰し");
    add(dop::kColourLabel, ControlKind::Static, 10, 66, 40, 10, "カラ－", "", kStyleNone);
    add(dop::kColour, ControlKind::Custom, 54, 64, 44, 13, "", "CColourPicker");
    add(dop::kEffect, ControlKind::CheckBox, 104, 65, 60, 10, "陰影効果");
    add(dop::kWidthLabel, ControlKind::Static, 10, 84, 43, 10, "ラインサイズ", "", kStyleNone);
    add(dop::kWidth, ControlKind::Custom, 54, 82, 50, 13, "", "CLineStyleCombo");
    add(dop::kBackLabel, ControlKind::Static, 10, 106, 40, 10, "背景色", "", kStyleNone);
    add(dop::kBackColour, ControlKind::Custom, 54, 104, 44, 13, "", "CColourPicker");
    add(dop::kPriceLine, ControlKind::CheckBox, 10, 126, 80, 10, "価格ライン表示");
    add(dop::kPriceLineColour, ControlKind::Custom, 94, 124, 44, 13, "", "CColourPicker");
    return t;
}

// The cast is unchecked, so the id behind the control must be one that the template declares as
// CColourPicker.
CColourPicker* Picker(QWidget* control) {
    return static_cast<CColourPicker*>(control);
}

// Same unchecked cast, for ids that the template declares as CheckBox.
QCheckBox* Box(QWidget* control) {
    return static_cast<QCheckBox*>(control);
}

}  // namespace draw_object_detail

DDrawObjectProp::DDrawObjectProp(std::string title) : PropertyPage(std::move(title)) {}

DDrawObjectProp::~DDrawObjectProp() = default;

// The static local is built on the first call and then shared by all pages, so the returned
// reference stays valid and must be treated as read-only.
const DialogTemplate& DDrawObjectProp::Template() {
    static const DialogTemplate t = draw_object_detail::MakeTemplate();
    return t;
}

// Decides which part of m_AllProp a style uses. Styles 1, 4, 5, 6 and 8 take the up and down
// colours and fills of m_JapanProp; of the others, 0 uses the first line record, 2 uses
// m_AmericaProp and 3 uses m_BarProp.
bool DDrawObjectProp::IsCandleLike(int32_t style) {
    return style == 1 || style == 4 || style == 5 || style == 6 || style == 8;
}

TemplateDialog* DDrawObjectProp::Dialog() const {
    return static_cast<TemplateDialog*>(window());
}

// Gives null while there is no dialog. Most callers here use the result unchecked, so they may run
// only while the dialog exists and only with ids from the template.
QWidget* DDrawObjectProp::Control(int32_t id) const {
    TemplateDialog* dialog = Dialog();
    return dialog == nullptr ? nullptr : dialog->control(id);
}

QWidget* DDrawObjectProp::createWindow(QWidget* parent) {
    auto* dialog = new TemplateDialog(Template(), nullptr, ChartPageControls());
    dialog->makeChildPage(parent);
    const Size client = Template().clientSize();
    dialog->setMinimumSize(client.cx, client.cy);
    auto* list = static_cast<QComboBox*>(dialog->control(dop::kStyleList));
    // The order of these texts has to match m_nStyleTable: row r stands for style
    // m_nStyleTable[r]. RowOfStyle and SelectedStyle both count on five rows, so a new row means
    // changing the table and both limits.
    for (const char* row :
         {"ローソク足", "ラインチャート", "バーチャート", "ログチャート", "平均足"})
        list->addItem(QString::fromUtf8(row));
    // Connected after the rows are added, since the first row added to an empty combo box moves
    // its index from -1 to 0 and would run OnStyleChanged. The dialog is the context object, so
    // the connections end with it, but the lambdas hold this page, which must live as long as the
    // dialog.
    QObject::connect(list, &QComboBox::currentIndexChanged, dialog, [this] { OnStyleChanged(); });
    // The boxes use clicked, which setChecked does not emit. SetControlVal can therefore set them
    // for display without writing anything into m_AllProp.
    QObject::connect(draw_object_detail::Box(dialog->control(dop::kEffect)), &QCheckBox::clicked,
                     dialog, [this] { OnEffectClicked(); });
    // The fills are stored at the click itself, which is why SaveChangeProperty reads back only
    // colours.
    QObject::connect(draw_object_detail::Box(dialog->control(dop::kUpFill)), &QCheckBox::clicked,
                     dialog, [this](bool on) { m_AllProp.m_JapanProp.m_nUpFill = on ? 1 : 0; });
    QObject::connect(draw_object_detail::Box(dialog->control(dop::kDownFill)), &QCheckBox::clicked,
                     dialog, [this](bool on) { m_AllProp.m_JapanProp.m_nDownFill = on ? 1 : 0; });
    QObject::connect(draw_object_detail::Box(dialog->control(dop::kPriceLine)), &QCheckBox::clicked,
                     dialog, [this] { OnPriceLineClicked(); });
    auto* width = static_cast<CLineStyleCombo*>(dialog->control(dop::kWidth));
    QObject::connect(width, &QComboBox::currentIndexChanged, dialog, [this](int row) {
        // currentIndexChanged also fires for changes made in code, so loading_ keeps those out,
        // and row -1 (no selection) is ignored. Rows count from 0 and thickness from 1: row 2
        // stores thickness 3.
        if (!loading_ && row >= 0)
            m_AllProp.m_LineProps.m_Line[0].m_nThickness = row + 1;
    });
    return dialog;
}

// Searches the table from the top, so the first row holding the style wins. The -1 for a style
// without a row can go straight to setCurrentIndex, where it clears the selection.
int32_t DDrawObjectProp::RowOfStyle(int32_t style) const {
    for (int32_t row = 0; row < 5; ++row)
        if (m_nStyleTable[row] == style)
            return row;
    return -1;
}

// Falls back to the current style when no row is selected. With style 3 the list index is -1, so
// this returns 3 again, and applying the page or clicking the effect box does not change the
// style.
int32_t DDrawObjectProp::SelectedStyle() const {
    const int32_t row = static_cast<QComboBox*>(Control(dop::kStyleList))->currentIndex();
    return row >= 0 && row < 5 ? m_nStyleTable[row] : m_nChartStyle;
}

void DDrawObjectProp::onInitPage() {
    auto* width = static_cast<CLineStyleCombo*>(Control(dop::kWidth));
    // Setting the style option may move the list's index; under loading_ such a move is not stored
    // as a new thickness.
    loading_ = true;
    width->SetStyleOption(3);
    loading_ = false;
}

// Loads the page from m_AllProp. Both lists are set under loading_, because their signals would
// otherwise act as user input: OnStyleChanged would save whatever colours the pickers hold at that
// moment over the record about to be shown.
void DDrawObjectProp::ShowStyle() {
    loading_ = true;
    // Inverse of the handler in createWindow: thickness 1 selects row 0, and thickness 0 gives -1,
    // which selects nothing.
    static_cast<CLineStyleCombo*>(Control(dop::kWidth))
        ->setCurrentIndex(m_AllProp.m_LineProps.m_Line[0].m_nThickness - 1);
    // A volume series (style 3) has no row: none is selected.
    static_cast<QComboBox*>(Control(dop::kStyleList))->setCurrentIndex(RowOfStyle(m_nChartStyle));
    loading_ = false;
    SetControlVal(m_nChartStyle);
    SetControlDisp(m_nChartStyle);
}

// Enables the controls that the style uses: style 0 gets effect, width and the single colour,
// style 3 effect and colour, style 2 the colour alone, and candle-like styles the fills with the
// up and down labels. SetControlVal enables the up, down and price line pickers; the two methods
// share no enabled state, so they can run in either order.
void DDrawObjectProp::SetControlDisp(int32_t style) {
    const bool candle = IsCandleLike(style);
    for (int32_t id : {dop::kUpLabel, dop::kDownLabel, dop::kUpFill, dop::kDownFill})
        Control(id)->setEnabled(candle);
    Control(dop::kEffect)->setEnabled(style == 0 || style == 3);
    Control(dop::kWidthLabel)->setEnabled(style == 0);
    Control(dop::kWidth)->setEnabled(style == 0);
    Control(dop::kColourLabel)->setEnabled(!candle);
    Control(dop::kColour)->setEnabled(!candle);
}

// Shows the values that belong to the style. The same effect box and colour picker serve several
// records, so what they mean depends on the style passed here, and SaveChangeProperty has to read
// them back under that same style.
void DDrawObjectProp::SetControlVal(int32_t style) {
    using draw_object_detail::Box;
    using draw_object_detail::Picker;
    const DJAPANPROP& japan = m_AllProp.m_JapanProp;
    const bool candle = IsCandleLike(style);
    // For other styles the up and down pickers are only disabled and keep their last colour, which
    // does no harm as SaveChangeProperty does not read them then.
    Control(dop::kUpColour)->setEnabled(candle);
    Control(dop::kDownColour)->setEnabled(candle);
    if (candle) {
        Picker(Control(dop::kUpColour))->SetColour(japan.m_crUp);
        Picker(Control(dop::kDownColour))->SetColour(japan.m_crDown);
        Box(Control(dop::kUpFill))->setChecked(japan.m_nUpFill != 0);
        Box(Control(dop::kDownFill))->setChecked(japan.m_nDownFill != 0);
    } else {
        // Clears the boxes on screen only. m_nUpFill and m_nDownFill keep their values and show
        // again when a candle-like style is chosen.
        Box(Control(dop::kUpFill))->setChecked(false);
        Box(Control(dop::kDownFill))->setChecked(false);
    }
    const DLINEPROP& line = m_AllProp.m_LineProps.m_Line[0];
    // The effect box stands for m_nEffect of the first line in style 0 and for m_n3D in style 3;
    // OnEffectClicked makes the same choice when it stores.
    if (style == 0) {
        Box(Control(dop::kEffect))->setChecked(line.m_nEffect != 0);
        Picker(Control(dop::kColour))->SetColour(line.m_crLine);
    } else if (style == 3) {
        Box(Control(dop::kEffect))->setChecked(m_AllProp.m_BarProp.m_n3D != 0);
        Picker(Control(dop::kColour))->SetColour(m_AllProp.m_BarProp.m_crBar);
    } else {
        Box(Control(dop::kEffect))->setChecked(false);
        Picker(Control(dop::kColour))
            ->SetColour(style == 2 ? m_AllProp.m_AmericaProp.m_crBar : draw_object_detail::kWhite);
    }
    const auto& reserved = m_AllProp.m_nReserved;
    // The background and price line settings do not depend on the style. They sit in integer slots
    // of m_nReserved, so colours are cast on the way out here and back in SaveChangeProperty.
    Picker(Control(dop::kBackColour))->SetColour(static_cast<COLORREF>(reserved[dop::kBackSlot]));
    Box(Control(dop::kPriceLine))->setChecked(reserved[dop::kPriceLineSlot] != 0);
    Picker(Control(dop::kPriceLineColour))
        ->SetColour(static_cast<COLORREF>(reserved[dop::kPriceLineColourSlot]));
    Control(dop::kPriceLineColour)->setEnabled(reserved[dop::kPriceLineSlot] != 0);
}

// Reads the pickers back into the record that m_nChartStyle selects. It must run while
// m_nChartStyle still names the style on screen, or the colours land in another style's record.
// Without a dialog it leaves m_AllProp as it is.
void DDrawObjectProp::SaveChangeProperty() {
    if (Dialog() == nullptr)
        return;
    using draw_object_detail::Picker;
    const COLORREF colour = Picker(Control(dop::kColour))->GetColour();
    if (m_nChartStyle == 0) {
        m_AllProp.m_LineProps.m_Line[0].m_crLine = colour;
    } else if (IsCandleLike(m_nChartStyle)) {
        m_AllProp.m_JapanProp.m_crUp = Picker(Control(dop::kUpColour))->GetColour();
        m_AllProp.m_JapanProp.m_crDown = Picker(Control(dop::kDownColour))->GetColour();
    } else if (m_nChartStyle == 2) {
        m_AllProp.m_AmericaProp.m_crBar = colour;
    } else {
        // Style 3 ends here, matching the m_crBar that SetControlVal showed for it.
        m_AllProp.m_BarProp.m_crBar = colour;
    }
    m_AllProp.m_nReserved[dop::kBackSlot] =
        static_cast<int32_t>(Picker(Control(dop::kBackColour))->GetColour());
    m_AllProp.m_nReserved[dop::kPriceLineColourSlot] =
        static_cast<int32_t>(Picker(Control(dop::kPriceLineColour))->GetColour());
}

void DDrawObjectProp::OnStyleChanged() {
    if (loading_)
        return;
    // The colours of the style being left are kept before the new one is shown.
    SaveChangeProperty();
    // Must follow the save. Going from style 0 to 1, the save stores the single picker in
    // m_crLine; with m_nChartStyle already at 1 it would store the up and down pickers in
    // m_JapanProp, and the edited line colour would be lost.
    m_nChartStyle = SelectedStyle();
    SetControlDisp(m_nChartStyle);
    SetControlVal(m_nChartStyle);
}

// One box serves two settings, so the style decides where the click goes. For styles other than 0
// and 3 nothing is stored, and SetControlDisp keeps the box disabled.
void DDrawObjectProp::OnEffectClicked() {
    m_nChartStyle = SelectedStyle();
    const int32_t on = draw_object_detail::Box(Control(dop::kEffect))->isChecked() ? 1 : 0;
    if (m_nChartStyle == 0)
        m_AllProp.m_LineProps.m_Line[0].m_nEffect = on;
    else if (m_nChartStyle == 3)
        m_AllProp.m_BarProp.m_n3D = on;
}

// Stores the switch as 0 or 1 and lets the colour picker follow it, the same link that
// SetControlVal sets up on loading.
void DDrawObjectProp::OnPriceLineClicked() {
    const bool on = draw_object_detail::Box(Control(dop::kPriceLine))->isChecked();
    m_AllProp.m_nReserved[dop::kPriceLineSlot] = on ? 1 : 0;
    Control(dop::kPriceLineColour)->setEnabled(on);
}

// Only loading does work here. When saving, clicks and width changes are already in m_AllProp, and
// onApply adds the style and the colours.
bool DDrawObjectProp::exchange(DataExchange& dx) {
    if (!dx.saving())
        ShowStyle();
    return dx.ok();
}

// The style is settled first because SaveChangeProperty uses it to pick the record for the
// colours.
void DDrawObjectProp::onApply() {
    m_nChartStyle = SelectedStyle();
    SaveChangeProperty();
}

namespace doa = draw_object_aux;

namespace draw_object_aux_detail {

DialogTemplate MakeTemplate() {
    DialogTemplate t;
    t.followsFontSize = true;
    t.id = doa::kTemplateId;
    t.caption = "その他設定";
    t.cx = 240;
    t.cy = 236;
    // No class name is needed, as this page has only standard control kinds.
    const auto add = [&](int32_t id, ControlKind kind, int32_t x, int32_t y, int32_t cx, int32_t cy,
                         const char* text, uint32_t style = kStyleTabStop) {
        t.items.push_back({id, kind, x, y, cx, cy, style, text, ""});
    };
    add(doa::kSpaceGroup, ControlKind::GroupBox, 6, 4, 228, 46, "X/Y軸スペース設定", kStyleNone);
    // Labels that the page does not look up share the id -1.
    add(-1, ControlKind::Static, 14, 18, 40, 10, "右側", kStyleNone);
    add(doa::kMarginRight, ControlKind::Edit, 56, 16, 36, 13, "", kStyleTabStop | kStyleBorder);
    add(-1, ControlKind::Static, 110, 18, 40, 10, "上側(%)", kStyleNone);
    add(doa::kMarginTop, ControlKind::Edit, 152, 16, 36, 13, "", kStyleTabStop | kStyleBorder);
    add(-1, ControlKind::Static, 110, 34, 40, 10, "下側(%)", kStyleNone);
    add(doa::kMarginBottom, ControlKind::Edit, 152, 32, 36, 13, "", kStyleTabStop | kStyleBorder);
    add(doa::kRangeGroup, ControlKind::GroupBox, 6, 54, 228, 46, "Y軸最大/最小設定", kStyleNone);
    // The first button carries the group style and the tab stop for all three radio buttons;
    // exchange passes this same id to dx.radio.
    add(doa::kRangeAll, ControlKind::RadioButton, 14, 66, 60, 10, "全体",
        kStyleTabStop | kStyleGroup);
    add(doa::kRangeShown, ControlKind::RadioButton, 80, 66, 60, 10, "表示領域", kStyleNone);
    add(doa::kRangeShownNoAverage, ControlKind::RadioButton, 14, 82, 150, 10,
        "表示領域 (移動平均除外)", kStyleNone);
    add(doa::kOtherGroup, ControlKind::GroupBox, 6, 104, 228, 60, "その他設定", kStyleNone);
    add(doa::kReverse, ControlKind::CheckBox, 14, 116, 100, 10, "逆上機能");
    add(doa::kReverseColor, ControlKind::CheckBox, 120, 116, 110, 10, "逆上時、足色の反転");
    add(doa::kCandleFront, ControlKind::CheckBox, 14, 132, 120, 10, "ローソク足チャート前へ");
    add(doa::kHighLow, ControlKind::CheckBox, 14, 148, 120, 10, "最高/最安値の表示");
    // Starts with the same text as HelpText(3), the one for a pointer outside the three groups.
    // Change both together.
    add(doa::kHelp, ControlKind::Static, 6, 168, 228, 64,
        "\n\n\nカーソルを移動する事でヘルプポップアップ画面が表示されます。", kStyleNone);
    return t;
}

// Hands every pointer move over the page (its own or a child's) to the page.
class MoveFilter final : public QObject {
public:
    // Making the dialog the parent lets Qt delete the filter with it. The page is not owned and
    // has to outlive the dialog.
    MoveFilter(QWidget* dialog, DDrawObjectAux* page)
        : QObject(dialog), dialog_(dialog), page_(page) {}

protected:
    // Returning false lets the event go on to its widget, so watching the pointer does not disturb
    // the controls.
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::MouseMove) {
            auto* widget = static_cast<QWidget*>(watched);
            // The event position is relative to the widget under the pointer, while OnMouseMove
            // compares with geometry relative to the dialog. For a direct child at (56, 16), a
            // move at (3, 4) becomes (59, 20). mapTo needs the dialog to be the widget itself or
            // an ancestor, which holds for everything createWindow installs the filter on.
            const QPoint at =
                widget->mapTo(dialog_, static_cast<QMouseEvent*>(event)->position().toPoint());
            page_->OnMouseMove({at.x(), at.y()});
        }
        return false;
    }

private:
    QWidget* dialog_;
    DDrawObjectAux* page_;
};

}  // namespace draw_object_aux_detail

DDrawObjectAux::DDrawObjectAux() : PropertyPage("その他設定") {}

DDrawObjectAux::~DDrawObjectAux() = default;

const DialogTemplate& DDrawObjectAux::Template() {
    static const DialogTemplate t = draw_object_aux_detail::MakeTemplate();
    return t;
}

// Texts 0 to 2 follow the order of the groups array in OnMouseMove, and 3 is the general hint. An
// index outside 0 to 3, such as -1 or 7, also gives the hint.
const char* DDrawObjectAux::HelpText(int32_t index) {
    static const char* const kTexts[4] = {
        "右側: 最新の足と価格軸の間に空ける余白です。\n上側(%)・下側(%): 価格の幅に対して上下に"
        "空ける余白の割合です。\n余白はトレンドラインを引く場所として使えます。",
        "価格軸の最大値と最小値を、全てのデータ(全体)、表示している範囲(表示領域)、または移動"
        "平均を除いた表示範囲のどれから求めるかを選びます。",
        "逆上機能: チャートを上下反転して表示します。\n逆上時、足色の反転: 反転中は上昇と下落"
        "の足色を入れ替えます。\nローソク足チャート前へ: ローソク足を移動平均などの線より前に"
        "描きます。\n最高/最安値の表示: 最高値と最安値を表示します。",
        "\n\n\nカーソルを移動する事でヘルプポップアップ画面が表示されます。"};
    return kTexts[index >= 0 && index < 4 ? index : 3];
}

QWidget* DDrawObjectAux::Control(int32_t id) const {
    auto* dialog = static_cast<TemplateDialog*>(window());
    return dialog == nullptr ? nullptr : dialog->control(id);
}

QWidget* DDrawObjectAux::createWindow(QWidget* parent) {
    auto* dialog = new TemplateDialog(Template(), nullptr, ChartPageControls());
    dialog->makeChildPage(parent);
    const Size client = Template().clientSize();
    dialog->setMinimumSize(client.cx, client.cy);
    auto* filter = new draw_object_aux_detail::MoveFilter(dialog, this);
    // Without mouse tracking Qt reports moves only while a button is held down. Tracking is set
    // per widget, so the children below need it as well.
    dialog->setMouseTracking(true);
    dialog->installEventFilter(filter);
    // findChildren also goes down into nested children, but it sees only those that exist now. A
    // control added later would need its own tracking and filter.
    for (QWidget* child : dialog->findChildren<QWidget*>()) {
        child->setMouseTracking(true);
        child->installEventFilter(filter);
    }
    // The help texts run over several lines of the box under the groups.
    static_cast<QLabel*>(dialog->control(doa::kHelp))->setWordWrap(true);
    QObject::connect(static_cast<QCheckBox*>(dialog->control(doa::kReverse)), &QCheckBox::clicked,
                     dialog, [this] { OnReverseClicked(); });
    return dialog;
}

void DDrawObjectAux::onInitPage() {
    Control(doa::kReverseColor)->setEnabled(m_nReverse != 0);
}

// Moves the values in the direction dx is set to, so the same calls serve loading and saving.
bool DDrawObjectAux::exchange(DataExchange& dx) {
    dx.check(doa::kCandleFront, m_nCandleFront);
    dx.check(doa::kReverse, m_nReverse);
    dx.check(doa::kHighLow, m_nHighLow);
    dx.check(doa::kReverseColor, m_nReverseColor);
    dx.integer(doa::kMarginBottom, m_nMarginBottom);
    dx.integer(doa::kMarginRight, m_nMarginRight);
    dx.integer(doa::kMarginTop, m_nMarginTop);
    dx.radio(doa::kRangeAll, m_nRangeBasis);
    // Loading can change m_nReverse without a click, so OnReverseClicked does not run and the
    // dependent box has to be updated here.
    if (!dx.saving() && Control(doa::kReverseColor) != nullptr) {
        Control(doa::kReverseColor)->setEnabled(m_nReverse != 0);
    }
    return dx.ok();
}

void DDrawObjectAux::OnReverseClicked() {
    m_nReverse = static_cast<QCheckBox*>(Control(doa::kReverse))->isChecked() ? 1 : 0;
    // The colour swap only means something while the chart is upside down.
    Control(doa::kReverseColor)->setEnabled(m_nReverse != 0);
}

void DDrawObjectAux::OnMouseMove(Point pt) {
    // 3 means that the pointer is over no group, as in the gaps between the boxes; leaving a group
    // thus brings the general hint back.
    int32_t index = 3;
    const int32_t groups[3] = {doa::kSpaceGroup, doa::kRangeGroup, doa::kOtherGroup};
    for (int32_t g = 0; g < 3; ++g) {
        const QWidget* box = Control(groups[g]);
        // The template places the three boxes one below the other without overlap, so the first
        // hit is the only one.
        if (box != nullptr && box->geometry().contains(QPoint(pt.x, pt.y))) {
            index = g;
            break;
        }
    }
    // Moves arrive in quick succession; the label is touched only when the pointer enters another
    // area.
    if (index == m_nHelpIndex) {
        return;
    }
    m_nHelpIndex = index;
    if (QWidget* help = Control(doa::kHelp)) {
        // The help control is a QLabel, so setting its text property works like setText without a
        // cast.
        help->setProperty("text", QString::fromUtf8(HelpText(index)));
    }
}

}  // namespace chartpages
