/*
 * Provides four property pages for an indicator pane: base lines with shaded zones, the Y axis,
 * the look of one line, and a line with up, down and flat colours. Each page builds its template
 * once, creates its window through MakePage, loads its controls in onInitPage and moves values
 * through exchange. The first two work on copies and write m_JipyoProp in onApply; the other two
 * store width and effect as soon as the user changes them. Handlers listen to clicked and
 * activated, which setting a control from code does not emit, so filling the controls does not
 * trigger them.
 */
#include "ChartEngineEx/dialogs/IndicatorPanePages.h"

#include <QCheckBox>
#include <QComboBox>

#include "ChartEngineEx/controls/CColourPicker.h"
#include "ChartEngineEx/controls/CLineStyle.h"
#include "ChartEngineEx/dialogs/ChartPageControls.h"
#include "platform/ui/DataExchange.h"
#include "platform/ui/TemplateDialog.h"

using namespace platform::ui;

namespace chartpages {

namespace jb = jipyo_base;
namespace jy = jipyo_yaxis;
namespace lp = line_pages;

namespace pane_pages_detail {

struct Builder {
    DialogTemplate t;
    Builder() { t.followsFontSize = true; }
    void add(int32_t id, ControlKind kind, int32_t x, int32_t y, int32_t cx, int32_t cy,
             const char* text = "", const char* className = "", uint32_t style = kStyleTabStop) {
        t.items.push_back({id, kind, x, y, cx, cy, style, text, className});
    }
    void label(int32_t id, int32_t x, int32_t y, int32_t cx, const char* text) {
        add(id, ControlKind::Static, x, y + 2, cx, 10, text, "", kStyleNone);
    }
    void picker(int32_t id, int32_t x, int32_t y) {
        add(id, ControlKind::Custom, x, y, 44, 13, "", "CColourPicker");
    }
    void width(int32_t id, int32_t x, int32_t y) {
        add(id, ControlKind::Custom, x, y, 50, 13, "", "CLineStyleCombo");
    }
};

DialogTemplate BaseTemplate() {
    Builder b;
    b.t.id = jb::kTemplateId;
    b.t.caption = "基準線設定";
    b.t.cx = 240;
    b.t.cy = 170;
    const char* headers[] = {"使用", "表示", "値", "カラー", "サイズ"};
    const int32_t columns[] = {6, 26, 90, 134, 182};
    // Each header ends short of the next column's.
    const int32_t widths[] = {18, 60, 40, 44, 40};
    for (int32_t c = 0; c < 5; ++c)
        b.label(-1, columns[c], 4, widths[c], headers[c]);
    // Rows are 18 units apart, so row 2 has its fields at y 56. The 10-high box sits one unit
    // lower to line up with the 13-high fields.
    for (int32_t r = 0; r < jb::kRows; ++r) {
        const int32_t y = 20 + r * 18;
        b.add(jb::kUse[r], ControlKind::CheckBox, 8, y + 1, 10, 10);
        b.add(jb::kText[r], ControlKind::Edit, 26, y, 60, 13, "", "", kStyleTabStop | kStyleBorder);
        b.add(jb::kLevel[r], ControlKind::Edit, 90, y, 40, 13, "", "",
              kStyleTabStop | kStyleBorder | kStyleRight);
        b.picker(jb::kColour[r], 134, y);
        b.width(jb::kWidth[r], 182, y);
    }
    b.add(jb::kOverUse, ControlKind::CheckBox, 8, 98, 120, 10, "過熱/沈滞表示使用");
    b.label(jb::kOverLabel, 8, 114, 40, "過熱権");
    b.add(jb::kOverLevel, ControlKind::Edit, 50, 114, 40, 13, "", "",
          kStyleTabStop | kStyleBorder | kStyleRight);
    b.picker(jb::kOverColour, 96, 114);
    b.label(jb::kUnderLabel, 8, 132, 40, "沈滞権");
    b.add(jb::kUnderLevel, ControlKind::Edit, 50, 132, 40, 13, "", "",
          kStyleTabStop | kStyleBorder | kStyleRight);
    b.picker(jb::kUnderColour, 96, 132);
    b.label(jb::kBaseLabel, 8, 150, 40, "基準");
    b.add(jb::kBaseList, ControlKind::ComboBox, 50, 150, 90, 60, "", "",
          kStyleTabStop | kStyleDropDownList);
    return b.t;
}

DialogTemplate YAxisTemplate() {
    Builder b;
    b.t.id = jy::kTemplateId;
    b.t.caption = "Y軸設定";
    b.t.cx = 200;
    b.t.cy = 90;
    b.add(jy::kReverse, ControlKind::CheckBox, 10, 10, 120, 10, "逆上使用");
    b.add(jy::kUser, ControlKind::CheckBox, 10, 28, 120, 10, "ユーザ最高/最安");
    // Both limit labels have ids because ShowLimits hides them together with their fields.
    b.label(jy::kMaxLabel, 20, 46, 40, "最高値");
    b.add(jy::kMax, ControlKind::Edit, 64, 46, 60, 13, "", "",
          kStyleTabStop | kStyleBorder | kStyleRight);
    b.label(jy::kMinLabel, 20, 64, 40, "最安値");
    b.add(jy::kMin, ControlKind::Edit, 64, 64, 60, 13, "", "",
          kStyleTabStop | kStyleBorder | kStyleRight);
    return b.t;
}

DialogTemplate LineTemplate() {
    Builder b;
    b.t.id = lp::kJipyoPropTemplate;
    b.t.caption = "ライン設定";
    b.t.cx = 180;
    b.t.cy = 70;
    b.label(1024, 10, 10, 44, "カラー");
    b.picker(lp::kColour, 60, 10);
    b.label(1032, 10, 30, 44, "ラインサイズ");
    b.width(lp::kWidth, 60, 30);
    b.add(lp::kEffect, ControlKind::CheckBox, 10, 50, 80, 10, "3D効果");
    return b.t;
}

DialogTemplate OscTemplate() {
    Builder b;
    b.t.id = lp::kOscLineTemplate;
    b.t.caption = "Dialog";
    b.t.cx = 180;
    b.t.cy = 106;
    b.label(-1, 10, 10, 44, "上昇色");
    b.picker(lp::kUpColour, 60, 10);
    b.label(-1, 10, 28, 44, "下落色");
    b.picker(lp::kDownColour, 60, 28);
    b.label(-1, 10, 46, 44, "横ばい色");
    b.picker(lp::kFlatColour, 60, 46);
    b.label(-1, 10, 66, 44, "ラインサイズ");
    b.width(lp::kWidth, 60, 64);
    b.add(lp::kEffect, ControlKind::CheckBox, 10, 86, 80, 10, "3D効果");
    return b.t;
}

// The returned widget is a TemplateDialog, and the casts in ControlIn and the createWindow methods
// rely on that.
QWidget* MakePage(const DialogTemplate& t, QWidget* parent) {
    auto* dialog = new TemplateDialog(t, nullptr, ChartPageControls());
    dialog->makeChildPage(parent);
    const Size client = t.clientSize();
    dialog->setMinimumSize(client.cx, client.cy);
    return dialog;
}

// Gives null while there is no window, so a caller that dereferences the result has to run after
// createWindow.
QWidget* ControlIn(QWidget* window, int32_t id) {
    return window == nullptr ? nullptr : static_cast<TemplateDialog*>(window)->control(id);
}

CLineStyleCombo* WidthList(QWidget* window, int32_t id) {
    return static_cast<CLineStyleCombo*>(ControlIn(window, id));
}

// Style option 1 lists widths 1 to 4; a width outside them opens as width 1.
void ShowWidth(CLineStyleCombo* list, int32_t width) {
    list->SetStyleOption(1);
    list->setCurrentIndex(width >= 1 && width <= 4 ? width - 1 : 0);
}

// One colour per base line slot, used for rows without a stored line and for the slots that
// onApply empties.
constexpr std::array<COLORREF, 4> kDefaultColours = DBASELINE::kDefaultColors;

}  // namespace pane_pages_detail

using pane_pages_detail::ControlIn;

// DJipyoBase ---------------------------------------------------------------------------------

DJipyoBase::DJipyoBase() : PropertyPage("基準線設定") {}

const DialogTemplate& DJipyoBase::Template() {
    // Built on the first call and kept until the program ends, so the returned reference stays
    // valid.
    static const DialogTemplate t = pane_pages_detail::BaseTemplate();
    return t;
}

QWidget* DJipyoBase::Control(int32_t id) const {
    return ControlIn(window(), id);
}

QWidget* DJipyoBase::createWindow(QWidget* parent) {
    QWidget* page = pane_pages_detail::MakePage(Template(), parent);
    auto* dialog = static_cast<TemplateDialog*>(page);
    // r is captured by value because the loop variable is gone when a click arrives. The handler
    // stores the state at once and makes the row's fields follow it.
    for (int32_t r = 0; r < jb::kRows; ++r)
        QObject::connect(static_cast<QCheckBox*>(dialog->control(jb::kUse[r])), &QCheckBox::clicked,
                         page, [this, r](bool on) {
                             m_nUse[r] = on ? 1 : 0;
                             EnableRow(r, on);
                         });
    QObject::connect(static_cast<QCheckBox*>(dialog->control(jb::kOverUse)), &QCheckBox::clicked,
                     page, [this](bool on) {
                         // m_nOverUse has to be set before ShowShading, which reads it.
                         m_nOverUse = on ? 1 : 0;
                         ShowShading();
                     });
    return page;
}

// Leaves the use box alone, so that a switched-off row can be switched on again.
void DJipyoBase::EnableRow(int32_t row, bool enabled) {
    for (int32_t id : {jb::kText[row], jb::kLevel[row], jb::kColour[row], jb::kWidth[row]})
        Control(id)->setEnabled(enabled);
}

// The zone controls show only with the box ticked and no lock: a nonzero m_nOverLock hides them
// even when the stored zone fill is on.
void DJipyoBase::ShowShading() {
    const bool shown = m_nOverUse != 0 && m_nOverLock == 0;
    for (int32_t id : jb::kShading)
        Control(id)->setVisible(shown);
}

// Loads the stored lines into the first rows and switches the others off. With m_nCount 2 and
// widths 1 and 3, rows 0 and 1 show their lines, and the later rows are disabled with their
// default colour and width 3. The text and level members of those later rows are not touched.
void DJipyoBase::onInitPage() {
    const DBASELINE& base = m_JipyoProp.m_LineProps.m_BaseLine;
    // A stored count outside 0 to 4 is pulled to the nearer end: -1 counts as 0 and 7 as 4.
    const int32_t count = base.m_nCount < 0 ? 0 : (base.m_nCount > 4 ? 4 : base.m_nCount);
    int32_t lastWidth = 1;
    for (int32_t r = 0; r < jb::kRows; ++r) {
        auto* width = pane_pages_detail::WidthList(window(), jb::kWidth[r]);
        if (r < count) {
            m_nUse[r] = 1;
            m_strShow[r] = base.m_strName[r];
            m_fLevel[r] = base.m_fValue[r];
            m_crRow[r] = base.m_crLine[r];
            pane_pages_detail::ShowWidth(width, base.m_nWidth[r]);
            // Taken from the list, not from m_nWidth, because ShowWidth shows a width outside 1 to
            // 4 as 1.
            lastWidth = width->currentIndex() + 1;
        } else {
            m_nUse[r] = 0;
            m_crRow[r] = pane_pages_detail::kDefaultColours[r];
            pane_pages_detail::ShowWidth(width, lastWidth);
            EnableRow(r, false);
        }
    }
    m_nOverUse = base.m_nZoneFill;
    m_fOver = base.m_fUpperLevel;
    m_fUnder = base.m_fLowerLevel;
    m_crOverPick = base.m_crUpperZone;
    m_crUnderPick = base.m_crLowerZone;
    auto* list = static_cast<QComboBox*>(Control(jb::kBaseList));
    const int32_t lines = m_JipyoProp.m_LineProps.m_nLineCnt;
    // The second test caps the index at kMaxLines whatever the stored line count says.
    for (int32_t i = 0; i < lines && i < DLINEPROPS::kMaxLines; ++i)
        list->addItem(QString::fromStdString(m_JipyoProp.m_LineProps.m_Line[i].m_strName));
    // The entries have to be in the list first, since the index picks one of them. An entry's
    // position equals the line's index in m_Line, which lets onApply store currentIndex as
    // m_nZoneLine.
    list->setCurrentIndex(base.m_nZoneLine);
    ShowShading();
    if (m_nOverLock != 0)
        Control(jb::kOverUse)->setEnabled(false);
}

// The width lists and the base line list are not exchanged: onInitPage fills them and onApply
// reads them straight from the controls.
bool DJipyoBase::exchange(DataExchange& dx) {
    for (int32_t r = 0; r < jb::kRows; ++r) {
        dx.check(jb::kUse[r], m_nUse[r]);
        dx.real(jb::kLevel[r], m_fLevel[r]);
        dx.text(jb::kText[r], m_strShow[r]);
    }
    dx.check(jb::kOverUse, m_nOverUse);
    dx.real(jb::kOverLevel, m_fOver);
    dx.real(jb::kUnderLevel, m_fUnder);
    for (int32_t r = 0; r < jb::kRows; ++r)
        DDX_ColourButton(dx, jb::kColour[r], m_crRow[r]);
    DDX_ColourButton(dx, jb::kOverColour, m_crOverPick);
    DDX_ColourButton(dx, jb::kUnderColour, m_crUnderPick);
    return dx.ok();
}

// Uses the members as exchange last read them plus the lists' current rows, so the window must
// still exist.
void DJipyoBase::onApply() {
    DBASELINE& base = m_JipyoProp.m_LineProps.m_BaseLine;
    base.m_nZoneFill = m_nOverUse;
    base.m_fUpperLevel = static_cast<float>(m_fOver);
    base.m_fLowerLevel = static_cast<float>(m_fUnder);
    base.m_crUpperZone = m_crOverPick;
    base.m_crLowerZone = m_crUnderPick;
    base.m_nZoneLine = static_cast<QComboBox*>(Control(jb::kBaseList))->currentIndex();
    // The used rows are packed to the front in row order.
    int32_t used = 0;
    // With rows 0 and 2 in use, they go to slots 0 and 1 and m_nCount becomes 2. The source is the
    // page's own members, not the record, so packing cannot overwrite a row still to be read.
    for (int32_t r = 0; r < jb::kRows; ++r) {
        if (m_nUse[r] == 0)
            continue;
        base.m_strName[used] = m_strShow[r];
        base.m_fValue[used] = static_cast<float>(m_fLevel[r]);
        base.m_crLine[used] = m_crRow[r];
        base.m_nWidth[used] =
            pane_pages_detail::WidthList(window(), jb::kWidth[r])->currentIndex() + 1;
        ++used;
    }
    // Resets the slots behind the last used one, so that no values of removed lines remain past
    // m_nCount.
    for (int32_t k = used; k < jb::kRows; ++k) {
        base.m_strName[k].clear();
        base.m_fValue[k] = 0;
        base.m_crLine[k] = pane_pages_detail::kDefaultColours[k];
        base.m_nWidth[k] = 1;
    }
    base.m_nCount = used;
    // Tells the owner that the row it watches is switched off. An m_nWatchRow outside the rows
    // disables the check. This code only sets m_nRowRemoved, so clearing it is up to the owner.
    if (m_nWatchRow >= 0 && m_nWatchRow < jb::kRows && m_nUse[m_nWatchRow] == 0)
        m_nRowRemoved = 1;
}

// DJipyoYAxis --------------------------------------------------------------------------------

DJipyoYAxis::DJipyoYAxis() : PropertyPage("Y軸設定") {}

const DialogTemplate& DJipyoYAxis::Template() {
    static const DialogTemplate t = pane_pages_detail::YAxisTemplate();
    return t;
}

QWidget* DJipyoYAxis::createWindow(QWidget* parent) {
    QWidget* page = pane_pages_detail::MakePage(Template(), parent);
    QObject::connect(static_cast<QCheckBox*>(ControlIn(page, jy::kUser)), &QCheckBox::clicked, page,
                     [this](bool on) {
                         m_nYUser = on ? 1 : 0;
                         ShowLimits(on);
                     });
    return page;
}

void DJipyoYAxis::ShowLimits(bool shown) {
    for (int32_t id : {jy::kMaxLabel, jy::kMinLabel, jy::kMax, jy::kMin})
        ControlIn(window(), id)->setVisible(shown);
}

// m_nYUser has to be loaded before ShowLimits is called. Only a positive flag shows the limits,
// but their values are loaded either way.
void DJipyoYAxis::onInitPage() {
    m_nYUser = m_JipyoProp.m_Param.m_nFixFlag;
    m_nYReverse = m_JipyoProp.m_LineProps.m_nDataReverse;
    m_nYMin = m_JipyoProp.m_Param.m_nFixMin;
    m_nYMax = m_JipyoProp.m_Param.m_nFixMax;
    ShowLimits(m_nYUser > 0);
}

bool DJipyoYAxis::exchange(DataExchange& dx) {
    dx.check(jy::kReverse, m_nYReverse);
    dx.integer(jy::kMax, m_nYMax);
    dx.integer(jy::kMin, m_nYMin);
    dx.check(jy::kUser, m_nYUser);
    return dx.ok();
}

// Minimum and maximum are stored whether or not the flag is set, so switching the fixed range off
// does not lose them.
void DJipyoYAxis::onApply() {
    m_JipyoProp.m_LineProps.m_nDataReverse = m_nYReverse;
    m_JipyoProp.m_Param.m_nFixFlag = m_nYUser;
    m_JipyoProp.m_Param.m_nFixMin = m_nYMin;
    m_JipyoProp.m_Param.m_nFixMax = m_nYMax;
}

// DJipyoProp and DOscLineDlg -----------------------------------------------------------------

namespace pane_pages_detail {

// The width list and shadow box of a line page store at once.
void ConnectWidthAndEffect(QWidget* page, int32_t& width, int32_t& effect) {
    // The lambdas keep references, so width and effect must outlive the page window; both callers
    // pass members of the page object. Row 0 means width 1.
    QObject::connect(WidthList(page, lp::kWidth), &QComboBox::activated, page,
                     [&width](int row) { width = row + 1; });
    QObject::connect(static_cast<QCheckBox*>(ControlIn(page, lp::kEffect)), &QCheckBox::clicked,
                     page, [&effect](bool on) { effect = on ? 1 : 0; });
}

// Width counts from 1, so 2 selects row 1; the style option comes first because it decides which
// rows exist. Any nonzero effect ticks the box.
void ShowWidthAndEffect(QWidget* page, int32_t width, int32_t effect) {
    auto* list = WidthList(page, lp::kWidth);
    list->SetStyleOption(1);
    list->setCurrentIndex(width - 1);
    static_cast<QCheckBox*>(ControlIn(page, lp::kEffect))->setChecked(effect != 0);
}

}  // namespace pane_pages_detail

DJipyoProp::DJipyoProp(std::string title) : PropertyPage(std::move(title)) {}

const DialogTemplate& DJipyoProp::Template() {
    static const DialogTemplate t = pane_pages_detail::LineTemplate();
    return t;
}

QWidget* DJipyoProp::createWindow(QWidget* parent) {
    QWidget* page = pane_pages_detail::MakePage(Template(), parent);
    pane_pages_detail::ConnectWidthAndEffect(page, m_Line.m_nThickness, m_Line.m_nEffect);
    return page;
}

void DJipyoProp::onInitPage() {
    pane_pages_detail::ShowWidthAndEffect(window(), m_Line.m_nThickness, m_Line.m_nEffect);
}

// Only the colour is moved here, since the handlers from ConnectWidthAndEffect already keep
// m_nThickness and m_nEffect current.
bool DJipyoProp::exchange(DataExchange& dx) {
    DDX_ColourButton(dx, lp::kColour, m_Line.m_crLine);
    return dx.ok();
}

DOscLineDlg::DOscLineDlg(std::string title) : PropertyPage(std::move(title)) {}

const DialogTemplate& DOscLineDlg::Template() {
    static const DialogTemplate t = pane_pages_detail::OscTemplate();
    return t;
}

QWidget* DOscLineDlg::createWindow(QWidget* parent) {
    QWidget* page = pane_pages_detail::MakePage(Template(), parent);
    pane_pages_detail::ConnectWidthAndEffect(page, m_nThick, m_n3DEffect);
    return page;
}

void DOscLineDlg::onInitPage() {
    pane_pages_detail::ShowWidthAndEffect(window(), m_nThick, m_n3DEffect);
}

// Width and effect are left out for the same reason as on the line page: m_nThick and m_n3DEffect
// follow the controls directly.
bool DOscLineDlg::exchange(DataExchange& dx) {
    DDX_ColourButton(dx, lp::kUpColour, m_crUp);
    DDX_ColourButton(dx, lp::kDownColour, m_crDown);
    DDX_ColourButton(dx, lp::kFlatColour, m_crFlat);
    return dx.ok();
}

}  // namespace chartpages
