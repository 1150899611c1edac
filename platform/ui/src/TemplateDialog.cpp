/*
 * Turns a dialog template into a live Qt dialog and runs its command and data exchange cycle. The
 * constructor asks a ControlFactory for each item's widget, gives it its id and geometry, and
 * wires push buttons to onCommand(). From there OK copies the controls back through updateData()
 * before endDialog() is reached, while Cancel skips the copy. The same dialog can be embedded with
 * makeChildPage(); it then handles Enter and Escape itself, and endDialog() records the code
 * without closing anything. controlIds_ is the quick index from id to widget and must lose an
 * entry when its widget leaves.
 */
#include "platform/ui/TemplateDialog.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QChildEvent>
#include <QComboBox>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpressionValidator>
#include <QStylePainter>

#include "QtText.h"
#include "WidgetTags.h"
#include "platform/ui/FontCache.h"
#include "platform/ui/SharedPalette.h"
#include "platform/ui/WindowOps.h"

namespace platform::ui {

namespace {

// A template's combo box: painted as Qt paints one, with the shared palette of its colours, so
// that a page made again in unchanged colours finds the style's pictures of its face.
class TemplateCombo final : public QComboBox {
public:
    using QComboBox::QComboBox;

protected:
    void paintEvent(QPaintEvent* /*event*/) override {
        QStylePainter painter(this);
        painter.setPen(palette().color(QPalette::Text));
        QStyleOptionComboBox option;
        initStyleOption(&option);
        // Palette comparison ignores the current colour group, so the shared palette may carry
        // another one. The group is saved here and put back, or a disabled combo box could be
        // drawn in active colours.
        const QPalette::ColorGroup group = option.palette.currentColorGroup();
        option.palette = SharedPalette(option.palette);
        option.palette.setCurrentColorGroup(group);
        painter.drawComplexControl(QStyle::CC_ComboBox, option);
        if (currentIndex() < 0 && !placeholderText().isEmpty()) {
            // The label is drawn with the button text colour, so the placeholder colour is put
            // there. This must come after the frame is drawn: changing a brush detaches the
            // palette from the shared one, and the style would no longer find its stored picture.
            option.palette.setBrush(QPalette::ButtonText, option.palette.placeholderText());
            option.currentText = placeholderText();
        }
        painter.drawControl(QStyle::CE_ComboBoxLabel, option);
    }
};

// Gives the horizontal part alone; callers add the vertical one. Centre wins when both style bits
// are set.
Qt::Alignment TextAlignment(uint32_t style) {
    if (style & kStyleCenter)
        return Qt::AlignHCenter;
    if (style & kStyleRight)
        return Qt::AlignRight;
    return Qt::AlignLeft;
}

}  // namespace

// Makes the standard Qt widget for a template item, owned by parent. The result is never null: a
// kind the switch does not handle gets a bare QWidget.
QWidget* CreatePlainControl(QWidget* parent, const DialogItem& item) {
    const QString text = Q(item.text);
    switch (item.kind) {
        case ControlKind::Static: {
            auto* label = new QLabel(text, parent);
            label->setTextFormat(Qt::PlainText);
            label->setAlignment(TextAlignment(item.style) | Qt::AlignTop);
            if (item.style & kStyleBorder)
                label->setFrameStyle(QFrame::Box | QFrame::Plain);
            return label;
        }
        case ControlKind::PushButton: {
            auto* button = new QPushButton(text, parent);
            button->setDefault(item.style & kStyleDefault);
            return button;
        }
        case ControlKind::RadioButton:
            return new QRadioButton(text, parent);
        case ControlKind::CheckBox:
            return new QCheckBox(text, parent);
        case ControlKind::Edit: {
            if (item.style & kStyleMultiLine) {
                auto* edit = new QPlainTextEdit(text, parent);
                edit->setReadOnly(item.style & kStyleReadOnly);
                return edit;
            }
            auto* edit = new QLineEdit(text, parent);
            edit->setAlignment(TextAlignment(item.style) | Qt::AlignVCenter);
            edit->setReadOnly(item.style & kStyleReadOnly);
            if (item.style & kStylePassword)
                edit->setEchoMode(QLineEdit::Password);
            if (item.style & kStyleNumber) {
                // Digits alone are accepted, so a minus sign cannot be typed, but the field may be
                // empty. The edit owns the validator.
                edit->setValidator(new QRegularExpressionValidator(
                    QRegularExpression(QStringLiteral("[0-9]*")), edit));
            }
            return edit;
        }
        case ControlKind::ComboBox: {
            auto* combo = new TemplateCombo(parent);
            combo->setEditable(!(item.style & kStyleDropDownList));
            return combo;
        }
        case ControlKind::GroupBox:
            return new QGroupBox(text, parent);
        case ControlKind::Custom: {
            auto* widget = new QWidget(parent);
            // The template's class name is kept as the object name, so the otherwise blank widget
            // still tells which class was asked for.
            widget->setObjectName(Q(item.className));
            return widget;
        }
    }
    return new QWidget(parent);
}

// The most specific creator wins: one registered for the id, then one for the kind, then the plain
// control. A creator's null is passed on, and TemplateDialog skips such an item.
QWidget* ControlFactory::create(QWidget* parent, const DialogItem& item) const {
    if (const auto found = byId_.find(item.id); found != byId_.end())
        return found->second(parent, item);
    if (const auto found = byKind_.find(item.kind); found != byKind_.end())
        return found->second(parent, item);
    return CreatePlainControl(parent, item);
}

int32_t DroppedHeightOf(const QWidget* combo) {
    const detail::WidgetTag* tag = detail::FindWidgetTag(combo);
    return tag != nullptr ? tag->droppedHeight : 0;
}

// Notes the full height, closed part included, and derives how many rows the list shows. With a
// height of 100, a closed height of 20 and a font height of 14, a row is 16 and (100 - 20) / 16
// gives 5 rows. At least one row is kept when the height is no more than the closed box. Null and
// widgets other than combo boxes are ignored.
void SetDroppedHeight(QWidget* widget, int32_t height) {
    auto* combo = qobject_cast<QComboBox*>(widget);
    if (!combo)
        return;
    detail::WidgetTagOf(combo).droppedHeight = height;
    const int closed = combo->height() > 0 ? combo->height() : combo->sizeHint().height();
    const int itemHeight = std::max(1, combo->fontMetrics().height() + 2);
    combo->setMaxVisibleItems(std::max(1, (height - closed) / itemHeight));
}

TemplateDialog::TemplateDialog(DialogTemplate dialogTemplate, QWidget* parent,
                               const ControlFactory& factory)
    : QDialog(parent), template_(std::move(dialogTemplate)) {
    setWindowTitle(Q(template_.caption));
    setWindowFlag(Qt::WindowContextHelpButtonHint, false);
    setFont(ResolveFont(template_.font()).font);
    const Size client = template_.clientSize();
    resize(client.cx, client.cy);

    const DialogBaseUnits units = template_.baseUnits();
    controlIds_.reserve(template_.items.size());
    QButtonGroup* radioGroup = nullptr;
    for (const DialogItem& item : template_.items) {
        QWidget* control = factory.create(this, item);
        if (!control)
            continue;
        SetControlId(control, item.id);
        Rect rect = template_.itemRect(item, units);
        auto* combo = qobject_cast<QComboBox*>(control);
        // Taken before the rectangle is shortened below, as this is the height that includes the
        // list.
        const int32_t dropped = rect.height();
        if (combo) {
            // On screen the combo box keeps its closed height; the template's height is its list.
            rect.bottom = rect.top + combo->sizeHint().height();
        }
        control->setGeometry(QRectOf(rect));
        // Has to follow setGeometry(), because the row count is worked out from the combo box's
        // actual closed height.
        if (combo)
            SetDroppedHeight(combo, dropped);
        if (item.style & kStyleHidden)
            control->hide();
        if (item.style & kStyleDisabled)
            control->setEnabled(false);
        // Qt makes radio buttons with one parent exclude each other, so each run needs a group of
        // its own. Radios A (group style), B and C (group style) give the groups A, B and C alone.
        // Another control with the group style ends the run, and the next radio starts a new
        // group; one without it changes nothing.
        if (auto* radio = qobject_cast<QRadioButton*>(control)) {
            if (!radioGroup || (item.style & kStyleGroup))
                radioGroup = new QButtonGroup(this);
            radioGroup->addButton(radio);
        } else if (item.style & kStyleGroup) {
            radioGroup = nullptr;
        }
        if (auto* button = qobject_cast<QPushButton*>(control)) {
            const int32_t id = item.id;
            connect(button, &QPushButton::clicked, this, [this, id] { onCommand(id); });
        }
    }
}

// When an id occurs twice in the index, the entry noted first is returned. The walk after it
// covers direct children and not deeper ones.
QWidget* TemplateDialog::control(int32_t id) const {
    for (const auto& [controlId, control] : controlIds_) {
        if (controlId == id)
            return control;
    }
    // A control that had its id before it came to the dialog is found by a walk.
    for (QObject* child : children()) {
        if (child->isWidgetType() && ControlIdOf(static_cast<QWidget*>(child)) == id)
            return static_cast<QWidget*>(child);
    }
    return nullptr;
}

// Removes the control's earlier entry first, so a control is listed once and under its latest id.
// An id of 0 means no id and just removes it.
void TemplateDialog::noteControlId(QWidget* control, int32_t id) {
    std::erase_if(controlIds_, [control](const auto& entry) { return entry.second == control; });
    if (id != 0)
        controlIds_.emplace_back(id, control);
}

void TemplateDialog::childEvent(QChildEvent* event) {
    if (event->removed()) {
        QObject* child = event->child();
        // The child may be halfway through its destruction, so its address is compared and nothing
        // is called on it. Without this, control() could return a dangling pointer.
        std::erase_if(controlIds_, [child](const auto& entry) {
            return static_cast<QObject*>(entry.second) == child;
        });
    }
    QDialog::childEvent(event);
}

// onInitDialog() runs before the data goes to the controls, so values it sets in the dialog's
// members are the ones shown.
int32_t TemplateDialog::runModal() {
    onInitDialog();
    updateData(ExchangeDirection::ToControls);
    return CurrentModalRunner().run(*this);
}

void TemplateDialog::endDialog(int32_t code) {
    endCode_ = code;
    if (!childPage_)
        done(code);
}

void TemplateDialog::makeChildPage(QWidget* parent) {
    childPage_ = true;
    // Qt::Widget makes the dialog an ordinary child instead of a window. Changing the parent also
    // hides it, so it has to be shown again afterwards.
    setParent(parent, Qt::Widget);
    move(0, 0);
}

// As a window the dialog leaves keys to QDialog. As a child page it turns Enter and Escape into
// commands and accepts the event, so the key does not travel on to the enclosing dialog.
void TemplateDialog::keyPressEvent(QKeyEvent* event) {
    if (!childPage_) {
        QDialog::keyPressEvent(event);
        return;
    }
    // The Enter key of the number pad arrives with the keypad modifier, which must not count as a
    // held modifier.
    const bool plain = event->modifiers() == Qt::NoModifier ||
                       (event->modifiers() == Qt::KeypadModifier && event->key() == Qt::Key_Enter);
    if (plain && (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter)) {
        // OK stands in when no visible default button with an id is found.
        int32_t id = kIdOkButton;
        for (QPushButton* button : findChildren<QPushButton*>()) {
            if (button->isDefault() && button->isVisible() && ControlIdOf(button) != 0) {
                id = ControlIdOf(button);
                break;
            }
        }
        event->accept();
        onCommand(id);
        return;
    }
    if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier) {
        event->accept();
        onCommand(kIdCancelButton);
        return;
    }
    QDialog::keyPressEvent(event);
}

// False when exchange() stops early or when the exchange object recorded a failure; ok() is not
// asked in the first case.
bool TemplateDialog::updateData(ExchangeDirection direction) {
    DataExchange dx(*this, direction);
    return exchange(dx) && dx.ok();
}

void TemplateDialog::onCommand(int32_t id) {
    // A failed exchange leaves the dialog open with the user's input in place. Ids other than OK
    // and Cancel have no effect here.
    if (id == kIdOkButton && !updateData(ExchangeDirection::FromControls))
        return;
    if (id == kIdOkButton || id == kIdCancelButton)
        endDialog(id);
}

// QDialog comes here for Escape and the close box. Going through endDialog() records the cancel
// code in endCode_, which QDialog's own reject() would not do.
void TemplateDialog::reject() {
    if (childPage_) {
        onCommand(kIdCancelButton);
        return;
    }
    endDialog(kIdCancelButton);
}

}  // namespace platform::ui
