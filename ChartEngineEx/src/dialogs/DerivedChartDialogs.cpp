/*
 * Defines the modal settings dialogs of seven derived chart types. A Builder lays out each
 * dialog's template in code, and the dialog's constructor passes it to DerivedChartDialog and
 * hooks up any spins and width lists. Where present, onInitDialog loads members from m_Param and
 * m_AllProp, exchange moves values to and from the controls, and onCommand handles OK: read the
 * controls, check the range, store, then close. Colours and line widths are bound straight to
 * m_AllProp, while numbers reach m_Param only once OK is accepted. The owner has to fill these
 * records before running a dialog.
 */
#include "ChartEngineEx/dialogs/DerivedChartDialogs.h"

#include <QCheckBox>
#include <QLineEdit>

#include "ChartEngineEx/controls/CColourPicker.h"
#include "ChartEngineEx/controls/CLineStyle.h"
#include "ChartEngineEx/dialogs/ChartPageControls.h"
#include "platform/ui/DataExchange.h"
#include "platform/ui/MessageBox.h"
#include "platform/ui/SpinButton.h"

using namespace platform::ui;

namespace chartpages {

namespace di = derived_ids;

namespace derived_detail {

// Collects one template in call order. done() must come last, because it adds the buttons and
// returns a copy that later calls would not change.
struct Builder {
    DialogTemplate t;
    Builder(int32_t id, const char* caption, int32_t cx, int32_t cy) {
        t.id = id;
        t.caption = caption;
        t.followsFontSize = true;
        t.cx = cx;
        t.cy = cy;
    }
    void add(int32_t id, ControlKind kind, int32_t x, int32_t y, int32_t cx, int32_t cy,
             const char* text = "", const char* className = "", uint32_t style = kStyleTabStop) {
        t.items.push_back({id, kind, x, y, cx, cy, style, text, className});
    }
    // A label ends short of the controls that start 70 units right of the labels' column.
    void label(int32_t x, int32_t y, const char* text, int32_t id = -1, int32_t cx = 58) {
        add(id, ControlKind::Static, x, y + 2, cx, 10, text, "", kStyleNone);
    }
    void picker(int32_t id, int32_t x, int32_t y) {
        add(id, ControlKind::Custom, x, y, 44, 13, "", "CColourPicker");
    }
    // Puts the 10-wide spin flush against the 40-wide edit: at x 90 the edit covers 90 to 130 and
    // the spin 130 to 140. A spin id of 0 gives a plain edit, as for kPfUnit.
    void number(int32_t edit, int32_t spin, int32_t x, int32_t y) {
        add(edit, ControlKind::Edit, x, y, 40, 13, "", "",
            kStyleTabStop | kStyleBorder | kStyleRight);
        if (spin != 0)
            add(spin, ControlKind::Custom, x + 40, y, 10, 13, "", "SpinButton");
    }
    void width(int32_t id, int32_t x, int32_t y) {
        add(id, ControlKind::Custom, x, y, 50, 13, "", "CLineStyleCombo");
    }
    // The buttons are placed from the right and bottom edges, so they follow the size given to the
    // constructor. In a 220 by 170 dialog OK runs from x 110 to 160, Cancel from 164 to 214, and
    // both start at y 150.
    DialogTemplate done() {
        add(kIdOkButton, ControlKind::PushButton, t.cx - 110, t.cy - 20, 50, 14, "OK", "",
            kStyleTabStop | kStyleDefault);
        add(kIdCancelButton, ControlKind::PushButton, t.cx - 56, t.cy - 20, 50, 14, "Cancel");
        return t;
    }
};

DialogTemplate Meamul() {
    Builder b(5044, "出来高帯設定", 220, 170);
    b.add(di::kPriceType, ControlKind::RadioButton, 10, 8, 80, 10, "終値ライン", "",
          kStyleTabStop | kStyleGroup);
    b.add(di::kPriceType + 1, ControlKind::RadioButton, 100, 8, 80, 10, "ローソク足", "",
          kStyleNone);
    b.add(di::kMovingAverage, ControlKind::CheckBox, 10, 24, 80, 10, "移動平均");
    b.label(10, 40, "出来高帯色");
    b.picker(di::kBandColour, 90, 40);
    b.label(10, 58, "出来高色");
    b.picker(di::kVolumeColour, 90, 58);
    b.add(di::kVolume3D, ControlKind::CheckBox, 140, 60, 76, 10, "出来高3D効果");
    b.label(10, 76, "出来高帯個数");
    b.number(di::kMeamulCount, di::kMeamulSpin, 90, 76);
    b.label(10, 94, "上昇足色");
    b.picker(di::kUpBar, 90, 94);
    b.label(10, 112, "下落足色");
    b.picker(di::kDownBar, 90, 112);
    b.label(10, 130, "終値ライン色");
    b.picker(di::kCloseColour, 90, 130);
    b.width(di::kMeamulWidth, 140, 130);
    b.add(di::kCloseShadow, ControlKind::CheckBox, 140, 112, 76, 10, "終値ライン陰影");
    return b.done();
}

DialogTemplate PointAndFigure() {
    Builder b(5042, "P&F設定", 170, 104);
    b.label(10, 10, "転換コラム数");
    b.number(di::kPfCount, di::kPfSpin, 90, 10);
    b.label(10, 28, "コラムサイズ");
    b.number(di::kPfUnit, 0, 90, 28);
    b.label(10, 46, "上昇色");
    b.picker(di::kUpBar, 90, 46);
    b.label(10, 64, "下落色");
    b.picker(di::kDownBar, 90, 64);
    return b.done();
}

DialogTemplate ReverseClock() {
    Builder b(5041, "逆時系設定", 170, 50);
    b.label(10, 10, "移動平均");
    b.number(di::kRevclkMa, di::kRevclkSpin, 90, 10);
    return b.done();
}

DialogTemplate ZigZag() {
    Builder b(5060, "Dialog", 190, 104);
    b.label(10, 10, "転換比率(%)");
    b.number(di::kZigZagRate, di::kChangeSpin, 80, 10);
    // Starts past the spin, which ends at x 130. The width is cut to 50 because the default 58
    // would reach 192, beyond the 190-wide dialog.
    b.label(134, 10, "/100 [%]", -1, 50);
    b.label(10, 28, "ラインサイズ");
    b.width(di::kWidth, 80, 28);
    b.label(10, 46, "上昇色");
    b.picker(di::kUpColour, 80, 46);
    b.label(10, 64, "下落色");
    b.picker(di::kDownColour, 80, 64);
    return b.done();
}

DialogTemplate KakiSwing() {
    Builder b(5062, "Dialog", 170, 104);
    b.label(10, 10, "コラム転換");
    b.number(di::kChangeValue, di::kChangeSpin, 80, 10);
    b.label(10, 28, "ラインサイズ");
    b.width(di::kWidth, 80, 28);
    b.label(10, 46, "上昇色", 5097);
    b.picker(di::kUpColour, 80, 46);
    // Has an id of its own, where labels default to -1, because DKakiSwingSet::onInitDialog looks
    // it up to disable it.
    b.label(10, 64, "下落色", di::kDownLabel);
    b.picker(di::kDownColour, 80, 64);
    return b.done();
}

DialogTemplate Renko() {
    Builder b(5063, "Dialog", 190, 86);
    b.label(10, 10, "転換値");
    b.number(di::kChangeValue, di::kRenkoSpin, 80, 10);
    b.label(10, 28, "上昇色");
    b.picker(di::kUpColour, 80, 28);
    b.add(di::kUpFill, ControlKind::CheckBox, 130, 30, 56, 10, "塗り潰し");
    b.label(10, 46, "下落色");
    b.picker(di::kDownColour, 80, 46);
    b.add(di::kDownFill, ControlKind::CheckBox, 130, 48, 56, 10, "塗り潰し");
    return b.done();
}

DialogTemplate Samsun() {
    Builder b(5065, "三線設定", 150, 68);
    b.label(10, 10, "上昇色");
    b.picker(di::kUpBar, 70, 10);
    b.label(10, 28, "下落色");
    b.picker(di::kDownBar, 70, 28);
    return b.done();
}

QCheckBox* Box(TemplateDialog& dialog, int32_t id) {
    return static_cast<QCheckBox*>(dialog.control(id));
}

}  // namespace derived_detail

// DerivedChartDialog -------------------------------------------------------------------------

void DerivedChartDialog::ConnectSpin(int32_t spinId, int32_t editId, int32_t step, int32_t low,
                                     int32_t high) {
    auto* spin = static_cast<SpinButton*>(control(spinId));
    auto* edit = static_cast<QLineEdit*>(control(editId));
    // The handler reads the number back from the field on each step, so typed text counts as the
    // starting point. Text that is no integer leaves the field as it is.
    spin->setOnDelta([edit, step, low, high](int32_t, int32_t delta) {
        bool ok = false;
        const int64_t value = edit->text().toLongLong(&ok);
        if (!ok)
            return false;
        // A negative delta raises the value. A step that would leave the range is dropped, not
        // clamped: with step 5 and low 1, going down from 3 gives -2, so the field stays at 3. The
        // 64-bit sum keeps a value near INT_MAX from wrapping before the comparison.
        const int64_t next = value + (delta < 0 ? step : -step);
        if (next >= low && next <= high)
            edit->setText(QString::number(next));
        // The field shows the value; the spin's own position is not used.
        return false;
    });
}

// Stores a picked row in width at once, row 0 being width 1, so OK has nothing to read from the
// list. The lambda keeps a reference: width must live as long as the connection, which ends with
// the dialog. Setting the index in code does not emit activated, so ShowWidth causes no write
// back.
void DerivedChartDialog::ConnectWidth(int32_t listId, int32_t& width) {
    QObject::connect(static_cast<CLineStyleCombo*>(control(listId)), &QComboBox::activated, this,
                     [&width](int row) { width = row + 1; });
}

// Takes a width counted from 1, so 3 selects row 2. The style option comes first because it
// decides the rows that the index refers to.
void DerivedChartDialog::ShowWidth(int32_t listId, int32_t width) {
    auto* list = static_cast<CLineStyleCombo*>(control(listId));
    list->SetStyleOption(1);
    list->setCurrentIndex(width - 1);
}

// Returns true when value is within the range, ends included, and OK may go on. Otherwise it puts
// fallback into value, shows it and focuses the field, and the caller must return without closing.
// value has to be the member that exchange binds to editId, or the fallback would not reach the
// field. In DRevclkSet an entry of 130 is above 120, so the field goes back to 10 and the dialog
// stays open.
bool DerivedChartDialog::HeldOnOk(int32_t& value, int32_t low, int32_t high, int32_t fallback,
                                  int32_t editId) {
    if (value >= low && value <= high)
        return true;
    value = fallback;
    updateData(ExchangeDirection::ToControls);
    control(editId)->setFocus();
    return false;
}

// DMeamulSet ---------------------------------------------------------------------------------

DMeamulSet::DMeamulSet(QWidget* parent)
    : DerivedChartDialog(derived_detail::Meamul(), parent, ChartPageControls()) {
    ConnectSpin(di::kMeamulSpin, di::kMeamulCount, 1, 5, 20);
    // m_AllProp is filled by assignment after construction, which keeps this field's address, so
    // the reference held by the list's handler stays valid. The list's row can only be chosen
    // later, in onInitDialog.
    ConnectWidth(di::kMeamulWidth, m_AllProp.m_LineProps.m_Line[1].m_nThickness);
}

// Copies flags and numbers into the members that exchange shows. m_nValue holds the band count at
// 0, the price type at 1 and the moving average flag at 2, the same places that OK writes back to.
void DMeamulSet::onInitDialog() {
    ShowWidth(di::kMeamulWidth, m_AllProp.m_LineProps.m_Line[1].m_nThickness);
    m_bEndPriceShadow = m_AllProp.m_LineProps.m_Line[1].m_nEffect;
    m_b3DVolume = m_AllProp.m_BarProp.m_n3D;
    m_nPriceType = m_Param.m_nValue[1];
    m_bMovingAverage = m_Param.m_nValue[2];
    m_nMeamulCnt = m_Param.m_nValue[0];
}

bool DMeamulSet::exchange(DataExchange& dx) {
    dx.integer(di::kMeamulCount, m_nMeamulCnt);
    dx.check(di::kCloseShadow, m_bEndPriceShadow);
    dx.check(di::kVolume3D, m_b3DVolume);
    dx.radio(di::kPriceType, m_nPriceType);
    dx.check(di::kMovingAverage, m_bMovingAverage);
    DDX_ColourButton(dx, di::kVolumeColour, m_AllProp.m_BarProp.m_crBar);
    DDX_ColourButton(dx, di::kBandColour, m_AllProp.m_LineProps.m_Line[0].m_crLine);
    DDX_ColourButton(dx, di::kUpBar, m_AllProp.m_JapanProp.m_crUp);
    DDX_ColourButton(dx, di::kDownBar, m_AllProp.m_JapanProp.m_crDown);
    DDX_ColourButton(dx, di::kCloseColour, m_AllProp.m_LineProps.m_Line[1].m_crLine);
    return dx.ok();
}

void DMeamulSet::onCommand(int32_t id) {
    if (id != kIdOkButton) {
        DerivedChartDialog::onCommand(id);
        return;
    }
    if (!updateData(ExchangeDirection::FromControls))
        return;
    // Tested here before HeldOnOk so that the message appears while the rejected number is still
    // in the field. HeldOnOk then replaces it with 10; its result is false on this path and needs
    // no test.
    if (m_nMeamulCnt < 5 || m_nMeamulCnt > 20) {
        ShowMessageBox(this, "出来高帯個数は5から20の間で入力してください。", "",
                       kMessageBoxOk | kMessageBoxIconInformation);
        HeldOnOk(m_nMeamulCnt, 5, 20, 10, di::kMeamulCount);
        return;
    }
    m_AllProp.m_LineProps.m_Line[1].m_nEffect = m_bEndPriceShadow;
    m_AllProp.m_BarProp.m_n3D = m_b3DVolume;
    m_Param.m_nValue[1] = m_nPriceType;
    m_Param.m_nValue[0] = m_nMeamulCnt;
    m_Param.m_nValue[2] = m_bMovingAverage;
    endDialog(kIdOkButton);
}

// DPFSet -------------------------------------------------------------------------------------

DPFSet::DPFSet(QWidget* parent)
    : DerivedChartDialog(derived_detail::PointAndFigure(), parent, ChartPageControls()) {
    ConnectSpin(di::kPfSpin, di::kPfCount, 1, 1, 5);
}

// The two numbers are not taken from m_Param: the owner sets m_nChangeCnt and m_nUnit on the
// dialog and reads them after OK.
bool DPFSet::exchange(DataExchange& dx) {
    dx.integer(di::kPfCount, m_nChangeCnt);
    dx.integer(di::kPfUnit, m_nUnit);
    DDX_ColourButton(dx, di::kUpBar, m_AllProp.m_JapanProp.m_crUp);
    DDX_ColourButton(dx, di::kDownBar, m_AllProp.m_JapanProp.m_crDown);
    return dx.ok();
}

void DPFSet::onCommand(int32_t id) {
    if (id == kIdOkButton) {
        // The order matters: the read fills m_nChangeCnt, and only then can it be tested. A count
        // outside 1 to 5 goes back to 3 and the dialog stays open.
        if (!updateData(ExchangeDirection::FromControls) ||
            !HeldOnOk(m_nChangeCnt, 1, 5, 3, di::kPfCount))
            return;
        endDialog(kIdOkButton);
        return;
    }
    DerivedChartDialog::onCommand(id);
}

// DRevclkSet ---------------------------------------------------------------------------------

DRevclkSet::DRevclkSet(QWidget* parent)
    : DerivedChartDialog(derived_detail::ReverseClock(), parent, ChartPageControls()) {
    ConnectSpin(di::kRevclkSpin, di::kRevclkMa, 1, 5, 120);
}

bool DRevclkSet::exchange(DataExchange& dx) {
    dx.integer(di::kRevclkMa, m_nMaCnt);
    return dx.ok();
}

void DRevclkSet::onCommand(int32_t id) {
    if (id == kIdOkButton) {
        if (!updateData(ExchangeDirection::FromControls) ||
            !HeldOnOk(m_nMaCnt, 5, 120, 10, di::kRevclkMa))
            return;
        endDialog(kIdOkButton);
        return;
    }
    DerivedChartDialog::onCommand(id);
}

// DZigZagSet ---------------------------------------------------------------------------------

DZigZagSet::DZigZagSet(QWidget* parent)
    : DerivedChartDialog(derived_detail::ZigZag(), parent, ChartPageControls()) {
    // By the label beside the field the number is in hundredths of a percent: 250 means 2.5%, and
    // the limits 1 and 10000 mean 0.01% and 100%.
    ConnectSpin(di::kChangeSpin, di::kZigZagRate, 1, 1, 10000);
    ConnectWidth(di::kWidth, m_AllProp.m_LineProps.m_Line[0].m_nThickness);
}

void DZigZagSet::onInitDialog() {
    ShowWidth(di::kWidth, m_AllProp.m_LineProps.m_Line[0].m_nThickness);
    m_nChangeRate = m_Param.m_nValue[0];
}

bool DZigZagSet::exchange(DataExchange& dx) {
    dx.integer(di::kZigZagRate, m_nChangeRate);
    DDX_ColourButton(dx, di::kUpColour, m_AllProp.m_JapanProp.m_crUp);
    DDX_ColourButton(dx, di::kDownColour, m_AllProp.m_JapanProp.m_crDown);
    return dx.ok();
}

void DZigZagSet::onCommand(int32_t id) {
    if (id == kIdOkButton) {
        // The fallback is the rate in m_Param, still the one the dialog opened with because it is
        // overwritten only after this test.
        if (!updateData(ExchangeDirection::FromControls) ||
            !HeldOnOk(m_nChangeRate, 1, 10000, m_Param.m_nValue[0], di::kZigZagRate))
            return;
        m_Param.m_nValue[0] = m_nChangeRate;
        endDialog(kIdOkButton);
        return;
    }
    DerivedChartDialog::onCommand(id);
}

// DKakiSwingSet ------------------------------------------------------------------------------

DKakiSwingSet::DKakiSwingSet(QWidget* parent)
    : DerivedChartDialog(derived_detail::KakiSwing(), parent, ChartPageControls()) {
    // A reversal amount below 1 would never reverse: the spin and OK keep it at 1 or more.
    ConnectSpin(di::kChangeSpin, di::kChangeValue, 5, 1);
    ConnectWidth(di::kWidth, m_AllProp.m_LineProps.m_Line[0].m_nThickness);
}

void DKakiSwingSet::onInitDialog() {
    ShowWidth(di::kWidth, m_AllProp.m_LineProps.m_Line[0].m_nThickness);
    m_nChangeVal = m_Param.m_nValue[0];
    // m_bSwing has to be set before the dialog is run. When it is nonzero the down colour is shown
    // but cannot be changed.
    if (m_bSwing != 0) {
        control(di::kDownColour)->setEnabled(false);
        control(di::kDownLabel)->setEnabled(false);
    }
}

bool DKakiSwingSet::exchange(DataExchange& dx) {
    dx.integer(di::kChangeValue, m_nChangeVal);
    DDX_ColourButton(dx, di::kUpColour, m_AllProp.m_JapanProp.m_crUp);
    DDX_ColourButton(dx, di::kDownColour, m_AllProp.m_JapanProp.m_crDown);
    return dx.ok();
}

void DKakiSwingSet::onCommand(int32_t id) {
    if (id == kIdOkButton) {
        // INT_MAX as the upper bound leaves only the lower one in force: an entry of 0 or less
        // becomes 1 and the dialog stays open.
        if (!updateData(ExchangeDirection::FromControls) ||
            !HeldOnOk(m_nChangeVal, 1, INT_MAX, 1, di::kChangeValue))
            return;
        m_Param.m_nValue[0] = m_nChangeVal;
        endDialog(kIdOkButton);
        return;
    }
    DerivedChartDialog::onCommand(id);
}

// DRenkoSet ----------------------------------------------------------------------------------

DRenkoSet::DRenkoSet(QWidget* parent)
    : DerivedChartDialog(derived_detail::Renko(), parent, ChartPageControls()) {
    // A brick of less than one unit cannot be drawn: the spin and OK keep it at 1 or more.
    ConnectSpin(di::kRenkoSpin, di::kChangeValue, 1, 1);
}

void DRenkoSet::onInitDialog() {
    m_nChangeVal = m_Param.m_nValue[0];
    // The fill boxes are not part of exchange: they are set here and read back on OK. A refused
    // OK, which refreshes the exchanged controls, therefore leaves them as the user set them.
    derived_detail::Box(*this, di::kUpFill)->setChecked(m_AllProp.m_JapanProp.m_nUpFill != 0);
    derived_detail::Box(*this, di::kDownFill)->setChecked(m_AllProp.m_JapanProp.m_nDownFill != 0);
}

bool DRenkoSet::exchange(DataExchange& dx) {
    dx.integer(di::kChangeValue, m_nChangeVal);
    DDX_ColourButton(dx, di::kUpColour, m_AllProp.m_JapanProp.m_crUp);
    DDX_ColourButton(dx, di::kDownColour, m_AllProp.m_JapanProp.m_crDown);
    return dx.ok();
}

void DRenkoSet::onCommand(int32_t id) {
    if (id == kIdOkButton) {
        if (!updateData(ExchangeDirection::FromControls) ||
            !HeldOnOk(m_nChangeVal, 1, INT_MAX, 1, di::kChangeValue))
            return;
        m_Param.m_nValue[0] = m_nChangeVal;
        m_AllProp.m_JapanProp.m_nUpFill = derived_detail::Box(*this, di::kUpFill)->isChecked();
        m_AllProp.m_JapanProp.m_nDownFill = derived_detail::Box(*this, di::kDownFill)->isChecked();
        endDialog(kIdOkButton);
        return;
    }
    DerivedChartDialog::onCommand(id);
}

// DSamsun ------------------------------------------------------------------------------------

DSamsun::DSamsun(QWidget* parent)
    : DerivedChartDialog(derived_detail::Samsun(), parent, ChartPageControls()) {}

// Both colours are bound to m_AllProp itself, so nothing has to be copied on opening or on OK.
bool DSamsun::exchange(DataExchange& dx) {
    DDX_ColourButton(dx, di::kUpBar, m_AllProp.m_JapanProp.m_crUp);
    DDX_ColourButton(dx, di::kDownBar, m_AllProp.m_JapanProp.m_crDown);
    return dx.ok();
}

}  // namespace chartpages
