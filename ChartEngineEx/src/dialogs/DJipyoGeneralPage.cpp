/*
 * Edits an indicator's integer parameters in rows of use box, name, field and spin button, plus
 * one box that stands for the fourth parameter of the cloud kind. Loading runs from exchange to
 * SetInitParam, which sets the upper limit, picks the record by the mode flags and fills the rows.
 * After that each text change goes through OnChangeEdit, which limits the value and stores it in
 * the record chosen by RowRecord; the spin buttons change the text and so take the same path.
 * Saving therefore has only the check boxes left to move.
 */
#include "ChartEngineEx/dialogs/DJipyoGeneralPage.h"

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <string>

#include "platform/ui/DataExchange.h"
#include "platform/ui/SpinButton.h"
#include "platform/ui/TemplateDialog.h"
#include "platform/ui/WindowOps.h"

using namespace platform::ui;

namespace chartpages {

namespace jg = jipyo_general;

namespace general_detail {

DialogTemplate MakeTemplate() {
    DialogTemplate t;
    t.followsFontSize = true;
    t.id = jg::kTemplateId;
    t.caption = "パラメータ設定";
    t.cx = 220;
    t.cy = 132;
    for (int32_t r = 0; r < jg::kRows; ++r) {
        const int32_t y = 10 + r * 20;
        // The use boxes are shown: the moving-average families keep them, other modes hide them.
        t.items.push_back(
            {jg::kUseCheck[r], ControlKind::CheckBox, 10, y + 1, 10, 10, kStyleTabStop, "", ""});
        t.items.push_back(
            {jg::kLabel[r], ControlKind::Static, 24, y + 2, 96, 10, kStyleNone, "Static", ""});
        // The field ends at x 168 (124 + 44), where the spin button begins, so the two look like
        // one control.
        t.items.push_back({jg::kEdit[r], ControlKind::Edit, 124, y, 44, 12,
                           kStyleTabStop | kStyleRight | kStyleBorder, "", ""});
        t.items.push_back(
            {jg::kSpin[r], ControlKind::Custom, 168, y, 10, 12, kStyleNone, "", "msctls_updown32"});
    }
    // Created hidden; SetInitParam shows it for the cloud kind alone.
    t.items.push_back({jg::kCloudCheck, ControlKind::CheckBox, 24, 112, 150, 10,
                       kStyleHidden | kStyleTabStop, "雲帯ライン表示", ""});
    return t;
}

ControlFactory MakeFactory() {
    ControlFactory factory;
    // The spins keep the default range (maximum below minimum): the up arrow reports a negative
    // delta, which the page turns into a step up.
    factory.setKindCreator(ControlKind::Custom, [](QWidget* parent, const DialogItem&) {
        return static_cast<QWidget*>(new SpinButton(parent));
    });
    return factory;
}

// The field's text read as a decimal integer; 0 for text that is no number (letters, an empty
// field), so that the range check puts the smallest value in its place.
int32_t FieldInteger(const QString& text) {
    bool ok = false;
    // Parsing in 64 bits lets large input be cut to the 32-bit limits: 3000000000 becomes
    // INT32_MAX and then the allowed maximum. Text too long even for 64 bits, such as twenty
    // nines, fails to parse and counts as 0.
    const qlonglong value = text.trimmed().toLongLong(&ok);
    if (!ok)
        return 0;
    if (value > INT32_MAX)
        return INT32_MAX;
    if (value < INT32_MIN)
        return INT32_MIN;
    return static_cast<int32_t>(value);
}

}  // namespace general_detail

DJipyoGeneral::DJipyoGeneral() : PropertyPage("パラメータ設定") {}

DJipyoGeneral::~DJipyoGeneral() = default;

const DialogTemplate& DJipyoGeneral::Template() {
    static const DialogTemplate t = general_detail::MakeTemplate();
    return t;
}

TemplateDialog* DJipyoGeneral::Dialog() const {
    return static_cast<TemplateDialog*>(window());
}

// The window test guards against pointers left in controls_ by a dialog that is gone, since only
// createWindow clears the map.
QWidget* DJipyoGeneral::Control(int32_t id) const {
    if (window() == nullptr)
        return nullptr;
    const auto found = controls_.find(id);
    return found == controls_.end() ? nullptr : found->second;
}

QWidget* DJipyoGeneral::createWindow(QWidget* parent) {
    // Built once and shared by all pages of this type; it holds no state of a single page.
    static const ControlFactory factory = general_detail::MakeFactory();
    auto* dialog = new TemplateDialog(Template(), nullptr, factory);
    dialog->makeChildPage(parent);
    // emplace keeps existing keys, so entries of an earlier dialog must go before the new controls
    // are entered.
    controls_.clear();
    for (QWidget* child : ChildWindows(dialog))
        controls_.emplace(ControlIdOf(child), child);  // the first with an id wins, as control()
    // The sheet sizes itself to its pages: the page asks for its template's client size.
    const Size client = Template().clientSize();
    dialog->setMinimumSize(client.cx, client.cy);
    for (int32_t r = 0; r < jg::kRows; ++r) {
        auto* edit = static_cast<QLineEdit*>(dialog->control(jg::kEdit[r]));
        // textChanged fires for setText as well as for typing. OnChangeEdit relies on this to
        // store corrected values, and filling_ silences it while a record is being shown.
        QObject::connect(edit, &QLineEdit::textChanged, dialog, [this, r] { OnChangeEdit(r); });
        auto* spin = static_cast<SpinButton*>(dialog->control(jg::kSpin[r]));
        spin->setOnDelta([this, r](int32_t, int32_t delta) { return OnDeltaSpin(r, delta); });
    }
    auto* cloud = static_cast<QCheckBox*>(dialog->control(jg::kCloudCheck));
    QObject::connect(cloud, &QCheckBox::clicked, dialog, [this] { OnChkequdivied(); });
    return dialog;
}

// Returns the record that the fields edit, by reference, so that a store goes straight into it.
// The order of the flags matches SetInitParam; if the two differed, edits would go to a record
// other than the one on screen.
DJIPYOPROP& DJipyoGeneral::RowRecord() {
    if (m_bMA)
        return m_MAJipyoProp[0];
    if (m_bVMA)
        return m_MAJipyoProp[1];
    if (m_bEMA)
        return m_MAJipyoProp[2];
    return m_JipyoProp;
}

// Leaves the use box alone, as its visibility depends on the mode and not on the number of
// parameters.
void DJipyoGeneral::ShowRow(int32_t row, bool shown) {
    for (int32_t id : {jg::kSpin[row], jg::kEdit[row], jg::kLabel[row]})
        if (QWidget* w = Control(id))
            w->setVisible(shown);
}

// The caller must keep rows within kRows. As the change handler is silent here, a stored value
// outside the limits is shown unchanged: 1000 stays 1000 under a limit of 150 until the field is
// edited or InputCheck runs.
void DJipyoGeneral::FillRowsFrom(const DJIPYOPROP& record, int32_t rows) {
    if (Dialog() == nullptr)
        return;
    // Showing a record is no edit of it: the change handler stays out while the texts are set.
    filling_ = true;
    for (int32_t r = rows - 1; r >= 0; --r) {
        static_cast<QLineEdit*>(Control(jg::kEdit[r]))
            ->setText(QString::number(record.m_Param.m_nValue[r]));
        static_cast<QLabel*>(Control(jg::kLabel[r]))
            ->setText(QString::fromStdString(record.m_Param.m_strName[r]));
    }
    filling_ = false;
}

void DJipyoGeneral::SetInitParam() {
    const bool wideRange = m_nJipyoKind == jipyo_kind::kVolume ||
                           m_nJipyoKind == jipyo_kind::kMovingAverage ||
                           m_nJipyoKind == jipyo_kind::kExpMovingAverage;
    // Set before the early returns below, because the limit applies to the family modes too.
    m_nMaxParam = wideRange ? 900 : 150;
    if (m_bMA) {
        SetInitParamMA(true);
        return;
    }
    if (m_bVMA) {
        SetInitParamMA(false);
        return;
    }
    if (m_bEMA) {
        SetInitParamEMA();
        return;
    }
    if (Dialog() == nullptr)
        return;
    // The family modes have returned by now and keep their use boxes. Here only band mode shows
    // any, on rows 1 to 3.
    for (int32_t r = 0; r < jg::kRows; ++r) {
        const bool shown = m_bBand && r >= 1 && r <= 3;
        Control(jg::kUseCheck[r])->setVisible(shown);
    }
    if (m_bBand)
        m_bBandInited = true;
    // A record of five or more parameters shows and fills all five rows.
    const int32_t count = m_JipyoProp.m_Param.m_nCount;
    // A count of 7 gives 5 rows and a count of -1 gives none, so the loops stay within the control
    // tables.
    const int32_t rows = count < 0 ? 0 : (count > jg::kRows ? jg::kRows : count);
    for (int32_t r = 0; r < jg::kRows; ++r)
        ShowRow(r, r < rows);
    QWidget* cloud = Control(jg::kCloudCheck);
    // The fourth value of this kind is a switch stored the other way round: 0 means a ticked box.
    // Its numeric row is hidden and the box takes its place, so a stored 0 makes m_nCloudLine 1.
    if (m_nJipyoKind == jipyo_kind::kCloud) {
        ShowRow(3, false);
        cloud->setVisible(true);
        m_nCloudLine = m_JipyoProp.m_Param.m_nValue[3] == 0 ? 1 : 0;
    } else {
        cloud->setVisible(false);
    }
    FillRowsFrom(m_JipyoProp, rows);
}

void DJipyoGeneral::SetInitParamMA(bool priceChart) {
    // Family records always fill all rows, whatever their parameter count says.
    FillRowsFrom(m_MAJipyoProp[priceChart ? 0 : 1], jg::kRows);
    (priceChart ? m_bMAInited : m_bVMAInited) = true;
}

void DJipyoGeneral::SetInitParamEMA() {
    FillRowsFrom(m_MAJipyoProp[2], jg::kRows);
    m_bEMAInited = true;
}

void DJipyoGeneral::OnChangeEdit(int32_t row) {
    if (filling_)
        return;
    auto* edit = static_cast<QLineEdit*>(Control(jg::kEdit[row]));
    int32_t value = general_detail::FieldInteger(edit->text());
    // With a limit of 150, typing 200 puts 150 into the field, and the nested call stores it. This
    // also acts while the user types: an emptied field reads as 0 and, if that is below the
    // minimum, shows the minimum at once.
    if (value < m_nMinParam || value > m_nMaxParam) {
        value = value < m_nMinParam ? m_nMinParam : m_nMaxParam;
        // Setting the text comes back here with the corrected value, which stores it.
        edit->setText(QString::number(value));
        return;
    }
    RowRecord().m_Param.m_nValue[row] = value;
}

bool DJipyoGeneral::OnDeltaSpin(int32_t row, int32_t delta) {
    auto* edit = static_cast<QLineEdit*>(Control(jg::kEdit[row]));
    // Only the sign of delta counts, so a delta of -3 still raises the value by one.
    const int32_t step = delta < 0 ? 1 : -1;
    // The sum is made in 64 bits because the field may read as INT32_MAX, where adding 1 would
    // overflow.
    const int64_t next = int64_t{general_detail::FieldInteger(edit->text())} + step;
    // A step past a limit is dropped and the field keeps its value: at 150 of 150 the up arrow has
    // no effect.
    if (next >= m_nMinParam && next <= m_nMaxParam) {
        m_JipyoProp.m_Param.m_nValue[row] = static_cast<int32_t>(next);
        edit->setText(QString::number(next));
    }
    // The field shows the value; the spin's own position is not used.
    return false;
}

void DJipyoGeneral::OnChkequdivied() {
    const bool checked = static_cast<QCheckBox*>(Control(jg::kCloudCheck))->isChecked();
    // Inverse of the reading in SetInitParam: a ticked box stores 0.
    m_JipyoProp.m_Param.m_nValue[3] = checked ? 0 : 1;
}

// Brings the fields of the rows it covers back into the limits. filling_ is not set, so each
// corrected text also runs OnChangeEdit, which stores the value in the record.
void DJipyoGeneral::InputCheck() {
    if (Dialog() == nullptr)
        return;
    int32_t rows = 0;
    if (m_bMA || m_bVMA) {
        rows = jg::kRows;
    } else {
        const int32_t count = m_JipyoProp.m_Param.m_nCount;
        rows = count >= 1 && count <= jg::kRows ? count : 0;
    }
    for (int32_t r = rows - 1; r >= 0; --r) {
        // This hidden field holds the 0 or 1 behind the cloud box. Limiting it could raise a 0 to
        // the minimum and so flip the switch.
        if (m_nJipyoKind == jipyo_kind::kCloud && r == 3)
            continue;
        auto* edit = static_cast<QLineEdit*>(Control(jg::kEdit[r]));
        const int32_t value = general_detail::FieldInteger(edit->text());
        if (value < m_nMinParam)
            edit->setText(QString::number(m_nMinParam));
        else if (value > m_nMaxParam)
            edit->setText(QString::number(m_nMaxParam));
    }
}

// The parameter values do not pass through dx, as OnChangeEdit has already stored them; only the
// boxes that belong to the current mode are moved.
bool DJipyoGeneral::exchange(DataExchange& dx) {
    dx.check(jg::kCloudCheck, m_nCloudLine);
    if (m_bMA) {
        for (int32_t r = 0; r < jg::kRows; ++r)
            dx.check(jg::kUseCheck[r], m_nUseMA[r]);
    } else if (m_bVMA) {
        for (int32_t r = 0; r < jg::kRows; ++r)
            dx.check(jg::kUseCheck[r], m_nUseVMA[r]);
    } else if (m_bBand) {
        // Band mode has boxes on rows 1 to 3 only, the same rows that SetInitParam shows.
        for (int32_t r = 1; r <= 3; ++r)
            dx.check(jg::kUseCheck[r], m_nUseBand[r]);
    } else if (m_bEMA) {
        for (int32_t r = 0; r < jg::kRows; ++r)
            dx.check(jg::kUseCheck[r], m_nUseEMA[r]);
    }
    if (!dx.saving()) {
        SetInitParam();
        // SetInitParam may just have worked out m_nCloudLine anew from the record, after the first
        // call had put the former value into the box, so the box is set again.
        dx.check(jg::kCloudCheck, m_nCloudLine);
    }
    return dx.ok();
}

}  // namespace chartpages
