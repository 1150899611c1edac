/*
 * Provides two parameter pages, each laid out by a template built in code and turned into a window
 * by MakePage. User actions write straight into the page's m_nValue array, and SetInitParam
 * carries the array back to the controls. Loading through exchange therefore refreshes the
 * controls, while saving has nothing left to copy. The signal handlers capture the page object, so
 * it must outlive its window.
 */
#include "ChartEngineEx/dialogs/ChoiceParameterPages.h"

#include <QButtonGroup>
#include <QComboBox>
#include <QLineEdit>
#include <QRadioButton>

#include "platform/ui/DataExchange.h"
#include "platform/ui/SpinButton.h"
#include "platform/ui/TemplateDialog.h"

using namespace platform::ui;

namespace chartpages {

namespace ci = choice_ids;

namespace choice_detail {

// The style comes last here so that it can default, but the item stores it before the text and
// class name. Labels that are never looked up pass -1 as id.
void Add(DialogTemplate& t, int32_t id, ControlKind kind, int32_t x, int32_t y, int32_t cx,
         int32_t cy, const char* text = "", const char* className = "",
         uint32_t style = kStyleTabStop) {
    t.items.push_back({id, kind, x, y, cx, cy, style, text, className});
}

DialogTemplate Fibonacci() {
    DialogTemplate t;
    t.followsFontSize = true;
    t.id = 5083;
    t.caption = "一般設定";
    t.cx = 200;
    t.cy = 60;
    // Each button starts a group of its own: the page checks and unchecks them itself.
    Add(t, ci::kScreen, ControlKind::RadioButton, 12, 12, 120, 10, "画面範囲", "",
        kStyleTabStop | kStyleGroup);
    Add(t, ci::kAllData, ControlKind::RadioButton, 12, 30, 120, 10, "全てのデータ", "",
        kStyleTabStop | kStyleGroup);
    return t;
}

DialogTemplate AutoTrend() {
    DialogTemplate t;
    t.followsFontSize = true;
    t.id = 8210;
    t.caption = "パラメータ設定";
    t.cx = 220;
    t.cy = 120;
    Add(t, ci::kFixed, ControlKind::RadioButton, 10, 10, 130, 10, "比較高/底値基準(2～120)", "",
        kStyleTabStop | kStyleGroup);
    Add(t, ci::kInterval, ControlKind::Edit, 146, 8, 36, 13, "", "",
        kStyleTabStop | kStyleBorder | kStyleRight);
    Add(t, ci::kSpin, ControlKind::Custom, 182, 8, 10, 13, "", "SpinButton");
    // Without kStyleGroup this button stays in the group opened by kFixed, unlike the two buttons
    // of the Fibonacci page.
    Add(t, ci::kAuto, ControlKind::RadioButton, 10, 28, 130, 10, "比較高/底値基準(自動間隔)", "",
        kStyleNone);
    Add(t, ci::kAutoClass, ControlKind::ComboBox, 146, 26, 60, 60, "", "",
        kStyleTabStop | kStyleDropDownList);
    Add(t, -1, ControlKind::Static, 10, 50, 60, 10, "描画範囲", "", kStyleNone);
    Add(t, ci::kDrawRange, ControlKind::ComboBox, 80, 48, 70, 40, "", "",
        kStyleTabStop | kStyleDropDownList);
    Add(t, -1, ControlKind::Static, 10, 70, 60, 10, "売買フラグ", "", kStyleNone);
    Add(t, ci::kMarks, ControlKind::ComboBox, 80, 68, 70, 40, "", "",
        kStyleTabStop | kStyleDropDownList);
    return t;
}

const ControlFactory& Factory() {
    static const ControlFactory factory = [] {
        ControlFactory f;
        // Every custom item becomes a spin button here, whatever its class name, so another kind
        // of custom control would need a test of the item.
        f.setKindCreator(ControlKind::Custom, [](QWidget* parent, const DialogItem&) {
            auto* spin = new SpinButton(parent);
            spin->setRange(0, ci::kMaxInterval);
            return static_cast<QWidget*>(spin);
        });
        return f;
    }();
    return factory;
}

// The window made here is always a TemplateDialog, which is what lets ControlIn cast without a
// check.
QWidget* MakePage(const DialogTemplate& t, QWidget* parent) {
    auto* dialog = new TemplateDialog(t, nullptr, Factory());
    dialog->makeChildPage(parent);
    const Size client = t.clientSize();
    dialog->setMinimumSize(client.cx, client.cy);
    return dialog;
}

// A null window gives null, but any other window must come from MakePage. Callers cast the result
// to the control type their template gives that id.
QWidget* ControlIn(const QWidget* window, int32_t id) {
    return window == nullptr ? nullptr : static_cast<const TemplateDialog*>(window)->control(id);
}

// Blank or unreadable text counts as 0, so callers apply their limits to a plain number and need
// no error path.
int32_t FieldValue(const QLineEdit* edit) {
    bool ok = false;
    const int32_t value = edit->text().trimmed().toInt(&ok);
    return ok ? value : 0;
}

// A list selects the row of its parameter, or row 0 for a value beyond its rows.
void SelectRow(QWidget* list, int32_t value) {
    auto* combo = static_cast<QComboBox*>(list);
    // Keeps the list silent while the program, not the user, changes its row.
    const QSignalBlocker quiet(combo);
    combo->setCurrentIndex(value >= 0 && value < combo->count() ? value : 0);
}

}  // namespace choice_detail

// DJipyoFibonacci ----------------------------------------------------------------------------

DJipyoFibonacci::DJipyoFibonacci() : PropertyPage("一般設定") {}

const DialogTemplate& DJipyoFibonacci::Template() {
    static const DialogTemplate t = choice_detail::Fibonacci();
    return t;
}

QWidget* DJipyoFibonacci::createWindow(QWidget* parent) {
    QWidget* page = choice_detail::MakePage(Template(), parent);
    // The clicked signal comes from the user's click and not from setChecked, so SetInitParam can
    // set the buttons without calling Choose again.
    QObject::connect(static_cast<QRadioButton*>(choice_detail::ControlIn(page, ci::kScreen)),
                     &QRadioButton::clicked, page, [this] { Choose(1); });
    QObject::connect(static_cast<QRadioButton*>(choice_detail::ControlIn(page, ci::kAllData)),
                     &QRadioButton::clicked, page, [this] { Choose(0); });
    return page;
}

// The value is stored first because SetInitParam reads it back to set both buttons, which do not
// uncheck each other.
void DJipyoFibonacci::Choose(int32_t mode) {
    m_nRangeMode = mode;
    m_JipyoProp.m_Param.m_nValue[0] = mode;
    SetInitParam();
}

void DJipyoFibonacci::SetInitParam() {
    // The mode is taken over even when no window exists yet; only the buttons need one.
    m_nRangeMode = m_JipyoProp.m_Param.m_nValue[0];
    if (window() == nullptr)
        return;
    // The buttons are in groups of their own: neither unchecks the other by itself.
    for (int32_t id : {ci::kScreen, ci::kAllData}) {
        auto* button = static_cast<QRadioButton*>(choice_detail::ControlIn(window(), id));
        // An exclusive group keeps its checked button: each is set with the group let go.
        QButtonGroup* group = button->group();
        const bool exclusive = group != nullptr && group->exclusive();
        if (exclusive)
            group->setExclusive(false);
        button->setAutoExclusive(false);
        // Any mode other than 0 means the screen range: for mode 1 the kScreen button compares
        // true with true and is checked, and kAllData compares false with true and is cleared.
        button->setChecked((id == ci::kScreen) == (m_nRangeMode != 0));
        if (exclusive)
            group->setExclusive(true);
    }
}

bool DJipyoFibonacci::exchange(DataExchange& dx) {
    // Nothing is done on saving because Choose has already stored the mode.
    if (!dx.saving())
        SetInitParam();
    return dx.ok();
}

// DJipyoAutoTrend ----------------------------------------------------------------------------

DJipyoAutoTrend::DJipyoAutoTrend() : PropertyPage("パラメータ設定") {}

const DialogTemplate& DJipyoAutoTrend::Template() {
    static const DialogTemplate t = choice_detail::AutoTrend();
    return t;
}

QWidget* DJipyoAutoTrend::createWindow(QWidget* parent) {
    QWidget* page = choice_detail::MakePage(Template(), parent);
    // The row number itself is stored at the given index of m_nValue, so reordering the texts
    // would change the meaning of values already stored. The handler copies index, as it runs long
    // after this function has returned.
    const auto fill = [&](int32_t id, std::initializer_list<const char*> rows, int32_t index) {
        auto* combo = static_cast<QComboBox*>(choice_detail::ControlIn(page, id));
        for (const char* row : rows)
            combo->addItem(QString::fromUtf8(row));
        QObject::connect(combo, &QComboBox::activated, page,
                         [this, index](int row) { m_JipyoProp.m_Param.m_nValue[index] = row; });
    };
    fill(ci::kAutoClass, {"超短期", "短期", "中期", "長期"}, 2);
    fill(ci::kDrawRange, {"全描画", "直近のみ"}, 3);
    fill(ci::kMarks, {"表示", "非表示"}, 4);
    QObject::connect(static_cast<QRadioButton*>(choice_detail::ControlIn(page, ci::kFixed)),
                     &QRadioButton::clicked, page, [this] {
                         // Mode 0 uses the typed interval and mode 1 the automatic class; the
                         // controls of the mode not chosen are disabled.
                         m_JipyoProp.m_Param.m_nValue[0] = 0;
                         EnableFor(false);
                     });
    QObject::connect(static_cast<QRadioButton*>(choice_detail::ControlIn(page, ci::kAuto)),
                     &QRadioButton::clicked, page, [this] {
                         m_JipyoProp.m_Param.m_nValue[0] = 1;
                         EnableFor(true);
                     });
    auto* edit = static_cast<QLineEdit*>(choice_detail::ControlIn(page, ci::kInterval));
    // The textEdited signal reports only the user's typing, so the setText calls in the handlers
    // do not bring them back here.
    QObject::connect(edit, &QLineEdit::textEdited, page, [this] { OnIntervalTyped(); });
    QObject::connect(edit, &QLineEdit::editingFinished, page, [this] { OnIntervalLeft(); });
    auto* spin = static_cast<SpinButton*>(choice_detail::ControlIn(page, ci::kSpin));
    spin->setOnDelta([this, edit](int32_t, int32_t delta) {
        // Only the sign of delta counts, so one report moves the interval by one however large it
        // is.
        const int32_t step = delta < 0 ? -1 : 1;
        int32_t next = choice_detail::FieldValue(edit) + step;
        // Limits the result at both ends. A blank field reads as 0, becomes 1 after a step up, and
        // is then raised to kMinInterval if that is larger.
        next = next < ci::kMinInterval ? ci::kMinInterval
                                       : (next > ci::kMaxInterval ? ci::kMaxInterval : next);
        edit->setText(QString::number(next));
        // Must be stored here as well, because setText does not raise textEdited.
        m_JipyoProp.m_Param.m_nValue[1] = next;
        return false;
    });
    return page;
}

// Needs an existing window, since the controls found are used without a null test. SetInitParam
// checks for one first, and the other callers are click handlers of that window.
void DJipyoAutoTrend::EnableFor(bool automatic) {
    choice_detail::ControlIn(window(), ci::kInterval)->setEnabled(!automatic);
    choice_detail::ControlIn(window(), ci::kSpin)->setEnabled(!automatic);
    choice_detail::ControlIn(window(), ci::kAutoClass)->setEnabled(automatic);
}

void DJipyoAutoTrend::OnIntervalTyped() {
    auto* edit = static_cast<QLineEdit*>(choice_detail::ControlIn(window(), ci::kInterval));
    int32_t value = choice_detail::FieldValue(edit);
    // Too large a value is cut at once, since more digits could only make it larger. Too small a
    // one may be the start of a longer number.
    if (value > ci::kMaxInterval) {
        value = ci::kMaxInterval;
        edit->setText(QString::number(value));
    }
    // Values below the smallest are kept while typing and put right when the field is left.
    m_JipyoProp.m_Param.m_nValue[1] = value;
}

void DJipyoAutoTrend::OnIntervalLeft() {
    auto* edit = static_cast<QLineEdit*>(choice_detail::ControlIn(window(), ci::kInterval));
    // Also catches a field left blank, which reads as 0. The parameter is corrected together with
    // the text, because setText does not run OnIntervalTyped.
    if (choice_detail::FieldValue(edit) < ci::kMinInterval) {
        edit->setText(QString::number(ci::kMinInterval));
        m_JipyoProp.m_Param.m_nValue[1] = ci::kMinInterval;
    }
}

void DJipyoAutoTrend::SetInitParam() {
    // Index 0 holds the mode, 1 the interval, and 2 to 4 the rows of the class, drawing range and
    // marks lists, matching the indexes given to fill in createWindow.
    const auto& values = m_JipyoProp.m_Param.m_nValue;
    m_nShownMode = values[0];
    if (window() == nullptr)
        return;
    const bool automatic = values[0] != 0;
    static_cast<QRadioButton*>(choice_detail::ControlIn(window(), ci::kAuto))
        ->setChecked(automatic);
    static_cast<QRadioButton*>(choice_detail::ControlIn(window(), ci::kFixed))
        ->setChecked(!automatic);
    // A click normally does this, but setChecked raises no clicked signal, so the enabled state
    // must be set here.
    EnableFor(automatic);
    static_cast<QLineEdit*>(choice_detail::ControlIn(window(), ci::kInterval))
        ->setText(QString::number(values[1]));
    choice_detail::SelectRow(choice_detail::ControlIn(window(), ci::kAutoClass), values[2]);
    choice_detail::SelectRow(choice_detail::ControlIn(window(), ci::kDrawRange), values[3]);
    choice_detail::SelectRow(choice_detail::ControlIn(window(), ci::kMarks), values[4]);
}

bool DJipyoAutoTrend::exchange(DataExchange& dx) {
    // On saving, the click, list, edit and spin handlers have already stored their values.
    if (!dx.saving())
        SetInitParam();
    return dx.ok();
}

}  // namespace chartpages
