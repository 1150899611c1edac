/*
 * Runs a TemplateDialog whose controls are bound to members and checks that values travel both
 * ways. ExchangeTemplate lays out the controls, ExchangeFactory creates the two custom ones, and
 * ExchangeDialog::exchange lists each binding once; the direction held by the DataExchange decides
 * whether members fill the controls or are read back. A test queues a step on the modal runner
 * that types and clicks as a person would, then calls runModal and looks at the members. Message
 * boxes go to a scripted runner, so a rejected entry can be told from a wrongly bound control,
 * which must show none.
 */
#include "platform/ui/DataExchange.h"

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QRadioButton>

#include "kxtest/TestApp.h"
#include "kxtest/WindowInput.h"
#include "platform/ui/ColorButton.h"
#include "platform/ui/CommonDialogs.h"
#include "platform/ui/MessageBox.h"
#include "platform/ui/TemplateDialog.h"
#include "platform/ui/WindowOps.h"

namespace data_exchange_test {

using namespace platform::ui;

// The same id ties a control together in the template, the factory and exchange(), so a change has
// to be made in all three.
enum Ids : int32_t {
    kCount = 1001,
    kRate = 1002,
    kName = 1003,
    kShow = 1004,
    kMarket = 1005,  // radio group of three
    kLimit = 1006,
    kStop = 1007,
    kPair = 1008,
    kColour = 1009,
    kMasked = 1010,  // the caller's own control: a masked edit of "99:99"
};

// The starting values differ from what an unfilled control would show: order 1 is the second radio
// button and pair 2 the third combo entry. A binding that never fills its control is therefore
// noticed.
struct Members {
    int32_t count = 15;
    double rate = 0.25;
    std::string name = "移動平均";
    int32_t show = 1;
    int32_t order = 1;
    int32_t pair = 2;
    ColorRef colour = Rgb(255, 0, 0);
    int32_t minutes = 90;  // shown as "01:30" in the masked edit
};

DialogTemplate ExchangeTemplate() {
    DialogTemplate t;
    t.caption = "交換";
    t.cx = 220;
    t.cy = 150;
    // The three radio buttons stand next to each other with kStyleGroup on the first only, which
    // makes them one group with the indexes 0 to 2. Ids 1 and 2 are the OK and cancel buttons.
    t.items = {
        {kCount, ControlKind::Edit, 5, 5, 60, 12, kStyleNone, "", ""},
        {kRate, ControlKind::Edit, 70, 5, 60, 12, kStyleNone, "", ""},
        {kName, ControlKind::Edit, 135, 5, 80, 12, kStyleNone, "", ""},
        {kShow, ControlKind::CheckBox, 5, 20, 60, 10, kStyleNone, "表示", ""},
        {kMarket, ControlKind::RadioButton, 5, 35, 40, 10, kStyleGroup, "成行", ""},
        {kLimit, ControlKind::RadioButton, 50, 35, 40, 10, kStyleNone, "指値", ""},
        {kStop, ControlKind::RadioButton, 95, 35, 40, 10, kStyleNone, "逆指値", ""},
        {kPair, ControlKind::ComboBox, 5, 50, 80, 60, kStyleDropDownList, "", ""},
        {kColour, ControlKind::Custom, 90, 50, 40, 14, kStyleNone, "", "ColourButton"},
        {kMasked, ControlKind::Custom, 135, 50, 60, 12, kStyleNone, "", "MaskedEdit"},
        {1, ControlKind::PushButton, 110, 130, 50, 14, kStyleDefault, "OK", ""},
        {2, ControlKind::PushButton, 165, 130, 50, 14, kStyleNone, "キャンセル", ""},
    };
    return t;
}

ControlFactory ExchangeFactory() {
    ControlFactory factory;
    factory.setCreator(kColour, [](QWidget* parent, const DialogItem&) -> QWidget* {
        return new ColorButton(parent);
    });
    factory.setCreator(kMasked, [](QWidget* parent, const DialogItem&) -> QWidget* {
        auto* edit = new QLineEdit(parent);
        // Each 9 requires a digit, so the entry is acceptable only with all four filled in; the
        // colon is fixed and is not typed.
        edit->setInputMask(QStringLiteral("99:99"));
        return edit;
    });
    return factory;
}

class ExchangeDialog : public TemplateDialog {
public:
    ExchangeDialog() : TemplateDialog(ExchangeTemplate(), nullptr, ExchangeFactory()) {
        // The entries have to be in the combo box before the dialog runs, or index 2 would have
        // nothing to select.
        static_cast<QComboBox*>(control(kPair))->addItems({"USD/JPY", "EUR/JPY", "EUR/USD"});
    }
    Members m;

protected:
    // Serves both directions. The order matters when reading back: bindings in front of a rejected
    // field have already written their members, those behind it leave them alone. The masked edit
    // is last, so a bad time still lets the name through.
    bool exchange(DataExchange& dx) override {
        dx.integer(kCount, m.count);
        dx.real(kRate, m.rate);
        dx.text(kName, m.name);
        dx.check(kShow, m.show);
        dx.radio(kMarket, m.order);
        dx.comboIndex(kPair, m.pair);
        dx.colour(kColour, m.colour);
        dx.custom(kMasked, [this, &dx](QWidget& w, ExchangeDirection direction) {
            auto& edit = static_cast<QLineEdit&>(w);
            if (direction == ExchangeDirection::ToControls) {
                // 90 minutes give 90 / 60 = 1 and 90 % 60 = 30, shown as "01:30".
                edit.setText(QString::asprintf("%02d:%02d", m.minutes / 60, m.minutes % 60));
                return true;
            }
            const QStringList parts = edit.text().split(':');
            // Blank mask positions make the input unacceptable. The size test ensures that
            // parts[1] exists before it is read below.
            if (!edit.hasAcceptableInput() || parts.size() != 2) {
                dx.fail(&edit, "時刻を入力してください。");
                return false;
            }
            // "02:45" becomes 2 x 60 + 45 = 165.
            m.minutes = parts[0].toInt() * 60 + parts[1].toInt();
            return true;
        });
        return dx.ok();
    }
};

template <typename T>
T* Get(TemplateDialog& dialog, int32_t id) {
    // The cast gives null if the control is not a T. Callers use the result unchecked, so the type
    // they name has to match the template or factory.
    return dynamic_cast<T*>(dialog.control(id));
}

void TypeInto(QLineEdit* edit, const QString& text) {
    edit->setFocus();
    kxtest::KeyClick(edit, Qt::Key_A, Qt::ControlModifier);
    kxtest::KeyClick(edit, Qt::Key_Backspace);
    // A masked edit keeps its blank positions when cleared, so the cursor is moved to the front
    // for the first digit to land in the first place. An empty text leaves the field cleared, as
    // the bad-entry cases need.
    kxtest::KeyClick(edit, Qt::Key_Home);
    for (const QChar c : text)
        kxtest::KeyClick(edit, c.unicode(), Qt::NoModifier, QString(c));
}

// Each scoped object is declared after the runner it is built from, so it is destroyed first.
class Exchange : public ::testing::Test {
protected:
    Exchange() { kxtest::TestApp(); }
    ScriptedMessageBoxRunner boxes;
    ScopedMessageBoxRunner scopedBoxes{boxes};
    ScriptedModalRunner runner;
    ScopedModalRunner scopedRunner{runner};
};

// Each binding both ways: the member shown in its control, the control changed as a person
// does, the member read back.
TEST_F(Exchange, EveryBindingRoundTrips) {
    // shown is read before personChanges acts, and readBack looks at the members after the dialog
    // has closed, so one case covers both directions of a binding.
    struct Case {
        const char* binding;
        std::function<QString(ExchangeDialog&)> shown;
        QString expectedShown;
        std::function<void(ExchangeDialog&)> personChanges;
        std::function<bool(const Members&)> readBack;
    };
    const Case cases[] = {
        {"integer", [](ExchangeDialog& d) { return Get<QLineEdit>(d, kCount)->text(); }, "15",
         [](ExchangeDialog& d) { TypeInto(Get<QLineEdit>(d, kCount), "-42"); },
         [](const Members& m) { return m.count == -42; }},
        {"real", [](ExchangeDialog& d) { return Get<QLineEdit>(d, kRate)->text(); }, "0.25",
         [](ExchangeDialog& d) { TypeInto(Get<QLineEdit>(d, kRate), "1.5e2"); },
         [](const Members& m) { return m.rate == 150.0; }},
        {"text", [](ExchangeDialog& d) { return Get<QLineEdit>(d, kName)->text(); }, "移動平均",
         [](ExchangeDialog& d) { TypeInto(Get<QLineEdit>(d, kName), "RSI"); },
         [](const Members& m) { return m.name == "RSI"; }},
        {"check box",
         [](ExchangeDialog& d) { return QString::number(Get<QCheckBox>(d, kShow)->checkState()); },
         QString::number(Qt::Checked),
         [](ExchangeDialog& d) {
             auto* box = Get<QCheckBox>(d, kShow);
             kxtest::MouseClick(box, QPoint(5, box->height() / 2));
         },
         [](const Members& m) { return m.show == 0; }},
        {"radio group",
         [](ExchangeDialog& d) {
             // A bool is printed as 0 or 1, so "010" means that only the second button is on,
             // matching order 1.
             return QString("%1%2%3")
                 .arg(Get<QRadioButton>(d, kMarket)->isChecked())
                 .arg(Get<QRadioButton>(d, kLimit)->isChecked())
                 .arg(Get<QRadioButton>(d, kStop)->isChecked());
         },
         "010",
         [](ExchangeDialog& d) {
             auto* stop = Get<QRadioButton>(d, kStop);
             kxtest::MouseClick(stop, QPoint(5, stop->height() / 2));
         },
         [](const Members& m) { return m.order == 2; }},
        {"combo index", [](ExchangeDialog& d) { return Get<QComboBox>(d, kPair)->currentText(); },
         "EUR/USD",
         [](ExchangeDialog& d) {
             auto* combo = Get<QComboBox>(d, kPair);
             combo->setFocus();
             // One step up moves from index 2 to index 1.
             kxtest::KeyClick(combo, Qt::Key_Up);
         },
         [](const Members& m) { return m.pair == 1; }},
        {"colour button",
         [](ExchangeDialog& d) { return QColorOf(Get<ColorButton>(d, kColour)->color()).name(); },
         "#ff0000",
         [](ExchangeDialog& d) {
             QMenu* menu = Get<ColorButton>(d, kColour)->buildDropDown();
             // The entry is found by its colour name, so its place in the menu does not matter.
             for (QAction* action : menu->actions()) {
                 if (action->text() == "#0000ff")
                     action->trigger();
             }
             menu->close();
         },
         [](const Members& m) { return m.colour == Rgb(0, 0, 255); }},
        {"caller's masked edit",
         [](ExchangeDialog& d) { return Get<QLineEdit>(d, kMasked)->text(); }, "01:30",
         [](ExchangeDialog& d) { TypeInto(Get<QLineEdit>(d, kMasked), "0245"); },
         [](const Members& m) { return m.minutes == 165; }},
    };
    for (const Case& c : cases) {
        // A new dialog for each case starts from the default members, so no case sees what another
        // one changed.
        ExchangeDialog dialog;
        runner.then([&](QDialog&) {
            dialog.show();
            dialog.activateWindow();
            // The controls are already filled here: the members are written to them before the
            // step runs.
            EXPECT_EQ(c.expectedShown, c.shown(dialog)) << c.binding;
            c.personChanges(dialog);
            auto* ok = dialog.control(kIdOkButton);
            kxtest::MouseClick(ok, ok->rect().center());
            // The click on OK reads the controls back and sets the end code, which the step passes
            // on as the result of runModal.
            return dialog.endCode();
        });
        ASSERT_EQ(kIdOkButton, dialog.runModal()) << c.binding;
        EXPECT_TRUE(c.readBack(dialog.m)) << c.binding;
        EXPECT_TRUE(boxes.shown().empty()) << c.binding;
    }
}

// A bad entry: its message, the focus in the field, the dialog open, later members unchanged.
TEST_F(Exchange, ABadEntryKeepsTheDialogOpenWithTheFocusInTheField) {
    struct Case {
        int32_t id;
        const char* typed;
        const char* message;
        const char* name;  // the text member, bound after the integer and real, before the mask
    };
    // 2147483648 is one more than an int32_t can hold. "1,5" fails because the comma is no decimal
    // point here, and "1" leaves three mask positions blank. The last column tells whether the
    // text binding was reached before the failure.
    const Case cases[] = {
        {kCount, "", "整数を入力してください。", "移動平均"},
        {kCount, "3.5", "整数を入力してください。", "移動平均"},
        {kCount, "2147483648", "整数を入力してください。", "移動平均"},
        {kRate, "", "数値を入力してください。", "移動平均"},
        {kRate, "1,5", "数値を入力してください。", "移動平均"},
        {kMasked, "1", "時刻を入力してください。", "changed"},
    };
    for (const Case& c : cases) {
        ExchangeDialog dialog;
        // boxes collects over all cases, so each one counts from the number shown so far.
        const size_t before = boxes.shown().size();
        runner.then([&](QDialog&) {
            dialog.show();
            dialog.activateWindow();
            // The name is changed in every case. It reaches the member only if the failing field
            // is bound after it, as the masked edit is.
            TypeInto(Get<QLineEdit>(dialog, kName), "changed");
            TypeInto(Get<QLineEdit>(dialog, c.id), c.typed);
            // Return presses the default button, OK, so the entry is checked and refused while the
            // dialog stays visible.
            kxtest::KeyClick(Get<QLineEdit>(dialog, c.id), Qt::Key_Return);
            EXPECT_TRUE(dialog.isVisible()) << c.typed;
            EXPECT_EQ(dialog.control(c.id), QApplication::focusWidget()) << c.typed;
            return kIdCancelButton;
        });
        EXPECT_EQ(kIdCancelButton, dialog.runModal());
        ASSERT_EQ(before + 1, boxes.shown().size()) << c.typed;
        EXPECT_EQ(c.message, boxes.shown().back().request.text) << c.typed;
        // The cancel code came from the step alone; the dialog itself never ended, so its own code
        // is still 0.
        EXPECT_EQ(0, dialog.endCode()) << c.typed;
        EXPECT_EQ(c.name, dialog.m.name) << c.typed;
    }
}

TEST_F(Exchange, AMissingOrMistypedControlFailsWithoutABox) {
    ExchangeDialog dialog;
    int32_t value = 0;
    // The exchange is built directly on a dialog that is not running, so only the binding call
    // itself is tested.
    DataExchange missing(dialog, ExchangeDirection::FromControls);
    missing.integer(4242, value);
    ASSERT_FALSE(missing.ok());
    // The error names the id, which lets a wrong binding be traced to its control.
    EXPECT_NE(std::string::npos, missing.result().error().message.find("4242"));
    // The first exchange has already failed, so the second check needs a new one to show its own
    // failure. kCount is an edit field, not a combo box.
    DataExchange mistyped(dialog, ExchangeDirection::FromControls);
    mistyped.comboIndex(kCount, value);
    EXPECT_FALSE(mistyped.ok());
    EXPECT_TRUE(boxes.shown().empty());
}

}  // namespace data_exchange_test
