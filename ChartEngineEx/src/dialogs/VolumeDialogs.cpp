/*
 * Builds the templates of three chart dialogs in code and moves their settings between the
 * controls and the chart properties. Each constructor hands its template to TemplateDialog, and
 * exchange() ties control ids to members for both directions. In the volume dialog a single colour
 * button serves two stored colours: m_crEdit holds the shown one, ShowCondition() loads it and
 * StoreEditColour() puts it back. That pair relies on m_nLineCnt still naming the condition the
 * colour was loaded for, so a change of condition updates it last.
 */
#include "ChartEngineEx/dialogs/VolumeDialogs.h"

#include <QCheckBox>
#include <QLabel>
#include <QRadioButton>

#include "ChartEngineEx/controls/CColourPicker.h"
#include "ChartEngineEx/dialogs/ChartPageControls.h"
#include "platform/ui/DataExchange.h"

using namespace platform::ui;

namespace chartpages {

namespace vd = volume_dialogs;

namespace volume_dialogs_detail {

void Add(DialogTemplate& t, int32_t id, ControlKind kind, int32_t x, int32_t y, int32_t cx,
         int32_t cy, const char* text = "", const char* className = "",
         uint32_t style = kStyleTabStop) {
    // The item takes style before text and className, unlike the parameter list above.
    t.items.push_back({id, kind, x, y, cx, cy, style, text, className});
}

// Places both buttons from the right edge, so t.cx must be set before the call: a width of 150
// puts OK at 40 and the cancel button at 94, ending 6 units short of the edge.
void AddOkCancel(DialogTemplate& t, int32_t y) {
    Add(t, kIdOkButton, ControlKind::PushButton, t.cx - 110, y, 50, 14, "OK", "",
        kStyleTabStop | kStyleDefault);
    Add(t, kIdCancelButton, ControlKind::PushButton, t.cx - 56, y, 50, 14, "キャンセル");
}

DialogTemplate ColourSetTemplate() {
    DialogTemplate t;
    t.followsFontSize = true;
    t.id = vd::kColourSetTemplate;
    t.caption = "出来高色";
    t.cx = 150;
    t.cy = 56;
    Add(t, vd::kColourLabel, ControlKind::Static, 10, 12, 40, 10, "出来高色", "", kStyleNone);
    Add(t, vd::kColour, ControlKind::Custom, 56, 10, 44, 13, "", "CColourPicker");
    // The hidden controls share the positions of the visible ones. exchange() still addresses the
    // two colour buttons and the check box by id, so they must stay in the template.
    Add(t, vd::kUpColour, ControlKind::Custom, 56, 10, 44, 13, "", "CColourPicker", kStyleHidden);
    Add(t, vd::kDownColour, ControlKind::Custom, 56, 10, 44, 13, "", "CColourPicker", kStyleHidden);
    Add(t, vd::kUpLabel, ControlKind::Static, 10, 12, 40, 10, "上昇", "", kStyleHidden);
    Add(t, vd::kDownLabel, ControlKind::Static, 10, 12, 40, 10, "下落", "", kStyleHidden);
    Add(t, vd::kEffect, ControlKind::CheckBox, 10, 12, 60, 10, "3D効果", "", kStyleHidden);
    AddOkCancel(t, 36);
    return t;
}

DialogTemplate VolumeTemplate() {
    DialogTemplate t;
    t.followsFontSize = true;
    t.id = vd::kVolumeTemplate;
    t.caption = "VOLUME PROPERTY";
    t.cx = 200;
    t.cy = 178;
    // The order is the stored value: the button at index i has the id kConditionFirst + i, and the
    // chosen index ends up in m_nLineCnt, where 0 means no condition.
    const char* conditions[] = {"条件なし", "前日対比終値　上昇/下落", "前日対比高値　上昇/下落",
                                "前日対比出来高　上昇/下落", "当日始値対比　上昇/下落"};
    for (int32_t i = 0; i < 5; ++i)
        Add(t, vd::kConditionFirst + i, ControlKind::RadioButton, 10, 8 + i * 14, 180, 10,
            conditions[i], "", i == 0 ? kStyleTabStop | kStyleGroup : kStyleNone);
    Add(t, vd::kUpLabel, ControlKind::Static, 10, 82, 40, 10, "上昇", "", kStyleNone);
    Add(t, vd::kRise, ControlKind::Custom, 56, 80, 44, 13, "", "CColourPicker");
    Add(t, vd::kDownLabel, ControlKind::Static, 10, 100, 40, 10, "下落", "", kStyleNone);
    Add(t, vd::kFall, ControlKind::Custom, 56, 98, 44, 13, "", "CColourPicker");
    Add(t, vd::kUseFlat, ControlKind::CheckBox, 10, 118, 100, 10, "横ばい色使用");
    Add(t, vd::kColourLabel, ControlKind::Static, 10, 136, 40, 10, "カラー", "", kStyleNone);
    Add(t, vd::kColour, ControlKind::Custom, 56, 134, 44, 13, "", "CColourPicker");
    Add(t, vd::kVolumeEffect, ControlKind::CheckBox, 110, 136, 60, 10, "3D効果");
    AddOkCancel(t, 158);
    return t;
}

DialogTemplate IndexTemplate() {
    DialogTemplate t;
    t.followsFontSize = true;
    t.id = vd::kIndexTemplate;
    t.caption = "INDEX OPTION";
    t.cx = 170;
    t.cy = 104;
    const char* options[] = {"右側新規インデックス", "右側既存インデックス統合",
                             "左側新規インデックス", "左側既存インデックス統合",
                             "インデックス非表示"};
    // The index of the chosen row is what m_nIndexOption holds, so the texts must keep their
    // order. Only the first button opens the group, which joins the five into one choice.
    for (int32_t i = 0; i < 5; ++i)
        Add(t, vd::kIndexFirst + i, ControlKind::RadioButton, 10, 8 + i * 14, 150, 10, options[i],
            "", i == 0 ? kStyleTabStop | kStyleGroup : kStyleNone);
    AddOkCancel(t, 84);
    return t;
}

// The wording of the unchanged colour's label when a condition is chosen.
constexpr const char* kFlatColourText = "横ばい色";

}  // namespace volume_dialogs_detail

DVolumeColorSet::DVolumeColorSet(QWidget* parent)
    : TemplateDialog(volume_dialogs_detail::ColourSetTemplate(), parent, ChartPageControls()) {}

bool DVolumeColorSet::exchange(DataExchange& dx) {
    DDX_ColourButton(dx, vd::kColour, m_AllProp.m_BarProp.m_crBar);
    DDX_ColourButton(dx, vd::kUpColour, m_AllProp.m_LineProps.m_Line[0].m_crLine);
    DDX_ColourButton(dx, vd::kDownColour, m_AllProp.m_LineProps.m_Line[1].m_crLine);
    dx.check(vd::kEffect, m_AllProp.m_BarProp.m_n3D);
    return dx.ok();
}

DVolumeDlg::DVolumeDlg(QWidget* parent)
    : TemplateDialog(volume_dialogs_detail::VolumeTemplate(), parent, ChartPageControls()) {
    // QRadioButton emits clicked for the user's clicks but not when code sets the checked state,
    // so the ToControls update in OnCondition() does not start the handler again.
    for (int32_t i = 0; i < 5; ++i)
        QObject::connect(static_cast<QRadioButton*>(control(vd::kConditionFirst + i)),
                         &QRadioButton::clicked, this, [this] { OnCondition(); });
    QObject::connect(static_cast<QCheckBox*>(control(vd::kUseFlat)), &QCheckBox::clicked, this,
                     [this] { OnUseFlat(); });
}

void DVolumeDlg::onInitDialog() {
    m_nCondition = m_AllProp.m_LineProps.m_nLineCnt;
    m_nUseFlat = m_AllProp.m_LineProps.m_Line[0].m_nThickness == 1 ? 0 : 1;
    ShowCondition(m_nCondition != 0);
    if (m_nPriceFieldCnt < 4) {
        control(vd::kOpenCondition)->setEnabled(false);
        control(vd::kHighCondition)->setEnabled(false);
    }
}

// Loads m_crEdit but does not touch the button's colour; that appears with the next ToControls
// update. The old m_crEdit is lost here, so a caller must store it beforehand.
void DVolumeDlg::ShowCondition(bool condition) {
    for (int32_t id : {vd::kUpLabel, vd::kDownLabel, vd::kRise, vd::kFall, vd::kUseFlat})
        control(id)->setVisible(condition);
    auto* label = static_cast<QLabel*>(control(vd::kColourLabel));
    if (!condition) {
        label->setEnabled(true);
        control(vd::kColour)->setEnabled(true);
        label->setText("色相");
        m_crEdit = m_AllProp.m_BarProp.m_crBar;
    } else {
        label->setText(volume_dialogs_detail::kFlatColourText);
        label->setEnabled(m_nUseFlat != 0);
        control(vd::kColour)->setEnabled(m_nUseFlat != 0);
        m_crEdit = m_AllProp.m_LineProps.m_Line[2].m_crLine;
    }
}

void DVolumeDlg::StoreEditColour() {
    // Tests m_nLineCnt, not m_nCondition: it tells which slot m_crEdit was loaded from, even when
    // the user has just picked another condition.
    if (m_AllProp.m_LineProps.m_nLineCnt != 0)
        m_AllProp.m_LineProps.m_Line[2].m_crLine = m_crEdit;
    else
        m_AllProp.m_BarProp.m_crBar = m_crEdit;
}

void DVolumeDlg::OnCondition() {
    updateData(ExchangeDirection::FromControls);
    StoreEditColour();
    ShowCondition(m_nCondition != 0);
    updateData(ExchangeDirection::ToControls);
    m_AllProp.m_LineProps.m_nLineCnt = m_nCondition;
}

void DVolumeDlg::OnUseFlat() {
    updateData(ExchangeDirection::FromControls);
    control(vd::kColourLabel)->setEnabled(m_nUseFlat != 0);
    control(vd::kColour)->setEnabled(m_nUseFlat != 0);
    // Writes the flag back in the form onInitDialog() reads: 2 for on, 1 for off.
    m_AllProp.m_LineProps.m_Line[0].m_nThickness = m_nUseFlat != 0 ? 2 : 1;
}

bool DVolumeDlg::exchange(DataExchange& dx) {
    dx.check(vd::kUseFlat, m_nUseFlat);
    dx.radio(vd::kConditionFirst, m_nCondition);
    dx.check(vd::kVolumeEffect, m_AllProp.m_BarProp.m_n3D);
    // Bound to m_crEdit because the property behind this button changes with the condition.
    DDX_ColourButton(dx, vd::kColour, m_crEdit);
    DDX_ColourButton(dx, vd::kRise, m_AllProp.m_LineProps.m_Line[0].m_crLine);
    DDX_ColourButton(dx, vd::kFall, m_AllProp.m_LineProps.m_Line[1].m_crLine);
    return dx.ok();
}

void DVolumeDlg::onCommand(int32_t id) {
    if (id == kIdOkButton) {
        // A failed exchange keeps the dialog open. The shared colour reaches m_AllProp only
        // through StoreEditColour(), so that has to run before the dialog ends.
        if (!updateData(ExchangeDirection::FromControls))
            return;
        StoreEditColour();
        endDialog(kIdOkButton);
        return;
    }
    TemplateDialog::onCommand(id);
}

DIndexOption::DIndexOption(QWidget* parent)
    : TemplateDialog(volume_dialogs_detail::IndexTemplate(), parent, ChartPageControls()) {}

bool DIndexOption::exchange(DataExchange& dx) {
    dx.radio(vd::kIndexFirst, m_nIndexOption);
    return dx.ok();
}

}  // namespace chartpages
