// The function chooser in the headless engine, walked as a user walks it: the entry chosen with
// the keys, values typed, list entries chosen with the arrow keys, cells picked through the
// "Reference" window while the test selects cells as the user does, and 登録 clicked. Each page's
// formula is read back from the cell that was active.

#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>

#include <deque>

#include "KXBizManager/addin/AddinChannel.h"
#include "RSSZentiq/core/CMasterManager.h"
#include "input/FunctionChooser.h"
#include "input/ItemForms.h"
#include "kxtest/TempDir.h"
#include "kxtest/WindowInput.h"
#include "platform/sheet/HeadlessEngine.h"
#include "platform/ui/Dialog.h"
#include "platform/ui/MessageBox.h"
#include "platform/ui/WindowOps.h"

namespace rss::input {
namespace {

using platform::sheet::CellRef;
using platform::sheet::HeadlessEngine;
using platform::sheet::RangeRef;

CellRef At(const char* address, const char* sheet = "Sheet1", const char* document = "") {
    CellRef cell = *platform::sheet::ParseA1(address);
    cell.sheet = sheet;
    cell.document = document;
    return cell;
}

QPoint Middle(QWidget* widget) {
    return widget->rect().center();
}

void Click(QWidget* widget) {
    ASSERT_NE(widget, nullptr);
    kxtest::MouseClick(widget, Middle(widget));
}

// Clicks into the field, selects what it holds and types text over it.
void Type(QWidget* field, const QString& text) {
    QWidget* target = field;
    if (auto* combo = dynamic_cast<QComboBox*>(field); combo && combo->lineEdit()) {
        target = combo->lineEdit();
    }
    Click(target);
    kxtest::KeyClick(target, Qt::Key_A, Qt::ControlModifier);
    if (text.isEmpty()) {
        kxtest::KeyClick(target, Qt::Key_Delete);
    }
    for (QChar c : text) {
        kxtest::KeyClick(target, 0, Qt::NoModifier, QString(c));
    }
}

// Chooses a list entry with the arrow keys, as a user does without the mouse.
void Choose(QComboBox* combo, int index) {
    ASSERT_NE(combo, nullptr);
    // Reached with Tab as a keyboard user does (a click would open the list's popup).
    combo->setFocus(Qt::TabFocusReason);
    QWidget* target = combo;
    while (combo->currentIndex() != index) {
        const int before = combo->currentIndex();
        kxtest::KeyClick(target, combo->currentIndex() < index ? Qt::Key_Down : Qt::Key_Up);
        ASSERT_NE(combo->currentIndex(), before) << "the list did not move";
    }
}

// Types text at the end of what the field holds (a click, End, then the keys).
void TypeAtEnd(QWidget* field, const QString& text) {
    Click(field);
    kxtest::KeyClick(field, Qt::Key_End);
    for (QChar c : text) {
        kxtest::KeyClick(field, 0, Qt::NoModifier, QString(c));
    }
}

// Chooses the entry the list shows once more, as a user does: the list opened and its
// highlighted entry taken with Enter. Fails unless the list took the choice.
void ChooseShown(QComboBox* combo) {
    ASSERT_NE(combo, nullptr);
    std::vector<int> activated;
    const QMetaObject::Connection counting = QObject::connect(
        combo, &QComboBox::activated, [&activated](int index) { activated.push_back(index); });
    combo->setFocus(Qt::TabFocusReason);
    kxtest::KeyClick(combo, Qt::Key_Down, Qt::AltModifier);
    const bool opened = combo->view()->isVisible();
    kxtest::KeyClick(combo->view(), Qt::Key_Return);
    QObject::disconnect(counting);
    ASSERT_TRUE(opened) << "the list did not open";
    ASSERT_EQ(activated, std::vector<int>{combo->currentIndex()}) << "the entry was not chosen";
}

// Runs every window as the process does (QDialog::exec); each run's step is carried out inside
// it, once the window is shown. A run not ended within its deadline is cancelled, so a hang fails.
class ExecRunner final : public platform::ui::ModalRunner {
public:
    std::deque<std::function<void(QDialog&)>> steps;
    int32_t run(QDialog& dialog) override {
        if (!steps.empty()) {
            QTimer::singleShot(0, &dialog, [&dialog, step = steps.front()] { step(dialog); });
            steps.pop_front();
        }
        QTimer::singleShot(10000, &dialog, [&dialog] {
            ADD_FAILURE() << "the window " << dialog.windowTitle().toStdString() << " did not end";
            dialog.done(platform::ui::kIdCancelButton);
        });
        return dialog.exec();
    }
};

// The engine with two sheets, the target D2 selected, a second workbook, and the chooser's
// context as the process makes it (the shipped FunctionList.ini).
class ChooserTest : public ::testing::Test {
protected:
    void SetUp() override {
        engine.addSheet("Sheet2");
        engine.addSheet("My sheet");
        engine.addWorkbook("Book2", {"Sheet1"});
        ASSERT_TRUE(engine.enter(At("A1", "Sheet2"), "EUR/JPY"));
        ASSERT_TRUE(engine.selectRange(RangeRef{At("D2"), 3, 1}));
        context.host = &engine;
        context.picker = &picker;
        entries = ReadFunctionList(std::string(KX_RESOURCES_DIR) + "/RSS");
    }

    // Runs the chooser; walk gets it shown and returns what the run should answer.
    int32_t Run(const std::function<void(FunctionChooser&)>& walk) {
        FunctionChooser chooser(context, entries);
        modal.then([&](QDialog&) {
            chooser.show();
            walk(chooser);
            return chooser.endCode();
        });
        return chooser.runModal();
    }

    // Chooses the entry (1-based) with the keys.
    static void Entry(FunctionChooser& chooser, int entry) {
        Choose(chooser.functionList(), entry - 1);
        ASSERT_NE(chooser.page(), nullptr);
    }
    static QWidget* Field(FunctionChooser& chooser, int32_t id) {
        return chooser.shownPage()->control(id);
    }
    static QComboBox* List(FunctionChooser& chooser, int32_t id) {
        return dynamic_cast<QComboBox*>(Field(chooser, id));
    }
    // Presses a "セル参照" button; the user selects range (or cancels) in the window.
    void Pick(FunctionChooser& chooser, int32_t button, std::optional<RangeRef> range) {
        modal.then([this, range](QDialog& window) {
            window.show();
            if (!range) {
                Click(platform::ui::ChildWindowById(&window, platform::ui::kIdCancelButton));
            } else {
                EXPECT_TRUE(engine.selectRange(*range));
                Click(platform::ui::ChildWindowById(&window, platform::ui::kIdOkButton));
            }
            return dynamic_cast<platform::ui::TemplateDialog&>(window).endCode();
        });
        Click(Field(chooser, button));
    }
    static void Register(FunctionChooser& chooser) {
        Click(chooser.control(platform::ui::kIdOkButton));
    }
    std::string FormulaAt(const CellRef& cell) {
        auto contents = engine.readCell(cell);
        return contents ? contents->formula : "(no sheet)";
    }

    HeadlessEngine engine;
    WindowReferencePicker picker{engine};
    PageContext context;
    std::vector<std::string> entries;
    platform::ui::ScriptedModalRunner modal;
    platform::ui::ScopedModalRunner modalScope{modal};
    platform::ui::ScriptedMessageBoxRunner boxes;
    platform::ui::ScopedMessageBoxRunner boxScope{boxes};
};

// Every page registered as it opens (no product list) writes its function with every argument
// in order, quoted, the cell fields empty; the entries are bound by position.
TEST_F(ChooserTest, EachPageRegisteredAsItOpensWritesItsFunctionIntoTheActiveCell) {
    struct Case {
        int entry;
        const char* formula;
    };
    const Case cases[] = {
        {7, R"f(=FXONEORDER("","買","新規","指値","","","","","当日","","","1","1",,))f"},
        {8,
         R"f(=FXIFDONEORDER("","買","指値","","","当日","","売","指値","","","当日","","","1","1",))f"},
        {9, R"f(=FXOCOORDER("","買","新規","指値","","トリガ","","当日","","","1","1",,))f"},
        {10,
         R"f(=FXIFDONEOCOORDER("","買","指値","","","当日","","売","指値","トリガ","","","当日","","","1","1",))f"},
        {11, R"f(=FXSTREAMINGORDER("","買","新規","","","1",,))f"},
        {12, R"f(=FXQUICKORDER("","買","新規","","1",))f"},
        {13, R"f(=FXMODIFYORDER("価格","","","","","当日","","1","1",))f"},
        {14, R"f(=FXCANCELORDER("","","1","1",))f"},
        {15, R"f(=FXCLOSEALLPOSITION("1","1","1",))f"},
        {23, "=FXGETOPENCLOSEINFO()"},
        {24, R"f(=FXSETOPENCLOSEINFO("不可(オートネッティング)",))f"},
        {25, "=FXREFRESH()"},
    };
    for (const Case& c : cases) {
        ASSERT_TRUE(engine.enter(At("D2"), ""));
        const int32_t answer = Run([&](FunctionChooser& chooser) {
            Entry(chooser, c.entry);
            Register(chooser);
        });
        EXPECT_EQ(answer, platform::ui::kIdOkButton) << c.entry;
        EXPECT_EQ(FormulaAt(At("D2")), c.formula) << c.entry;
    }
}

// The quick order filled with a literal holding a double quote, references on the target's
// sheet, on another sheet and on a sheet whose name needs quotes, and a completion cell picked
// on another sheet (written without its sheet): the engine reads the formula back into exactly
// these operands.
TEST_F(ChooserTest, LiteralsAndPickedReferencesReachTheFunctionAsOperands) {
    std::vector<std::string> seen;
    engine.registerFunction(
        {"FXQUICKORDER",
         std::vector<platform::sheet::ArgumentKind>(6, platform::sheet::ArgumentKind::Reference)},
        [&](const platform::sheet::CallContext& call) {
            seen.clear();
            for (const auto& argument : call.arguments) {
                seen.push_back(argument.kind == platform::sheet::Argument::Kind::Reference
                                   ? argument.reference.first.sheet + "!" +
                                         platform::sheet::FormatRange(argument.reference)
                               : argument.kind == platform::sheet::Argument::Kind::Missing
                                   ? "missing"
                                   : argument.value.asText());
            }
            return platform::sheet::CellValue::Number(1);
        });
    ASSERT_EQ(Run([&](FunctionChooser& chooser) {
                  Entry(chooser, 12);
                  Type(Field(chooser, 1348), "say \"x\"");
                  Pick(chooser, 1357, RangeRef{At("B3"), 1, 2});  // 売買: B3:B3 on Sheet1
                  Pick(chooser, 1358, RangeRef{At("A1", "Sheet2"), 0, 0});
                  Pick(chooser, 1359, RangeRef{At("C1", "My sheet"), 2, 0});
                  Pick(chooser, 1356, RangeRef{At("B1", "Sheet2"), 1, 0});
                  EXPECT_EQ(dynamic_cast<QLineEdit*>(Field(chooser, 1355))->text(), "B1");
                  Register(chooser);
              }),
              platform::ui::kIdOkButton);
    EXPECT_EQ(FormulaAt(At("D2")),
              "=FXQUICKORDER(\"say \"\"x\"\"\",B3,Sheet2!A1,'My sheet'!C1,\"1\",B1)");
    EXPECT_EQ(seen, (std::vector<std::string>{"say \"x\"", "Sheet1!$B$3", "Sheet2!$A$1",
                                              "My sheet!$C$1", "1", "Sheet1!$B$1"}));
    // The selection went back to the target after each pick.
    EXPECT_EQ(engine.activeCell({}), At("D2"));
}

// A cell of another workbook is refused with a message and changes nothing; cancelling the
// window changes nothing either.
TEST_F(ChooserTest, APickInAnotherWorkbookOrACancelledPickChangesNothing) {
    Run([&](FunctionChooser& chooser) {
        Entry(chooser, 24);
        Pick(chooser, 1333, RangeRef{At("B3", "Sheet1", "Book2"), 1, 2});
        Pick(chooser, 1332, std::nullopt);
        EXPECT_EQ(List(chooser, 1270)->currentText(), "不可(オートネッティング)");
        EXPECT_FALSE(chooser.page()->flag(0));
        Register(chooser);
    });
    ASSERT_EQ(boxes.shown().size(), 1u);
    EXPECT_NE(boxes.shown()[0].request.text.find("別のブック"), std::string::npos);
    EXPECT_EQ(FormulaAt(At("D2")), R"f(=FXSETOPENCLOSEINFO("不可(オートネッティング)",))f");
}

// The flags: a picked combo keeps its reference while the user types over it and loses it when
// an entry is chosen; a picked edit loses it when typed into; a price picked then typed is
// quoted again with its valid characters back.
TEST_F(ChooserTest, APickHoldsUntilTheUserChangesTheControl) {
    Run([&](FunctionChooser& chooser) {
        Entry(chooser, 24);
        Pick(chooser, 1333, RangeRef{At("D1"), 3, 0});
        Type(Field(chooser, 1270), "E5");
        EXPECT_TRUE(chooser.page()->flag(0));
        Type(Field(chooser, 1331), "c9");  // upper-cased as typed
        Register(chooser);
    });
    EXPECT_EQ(FormulaAt(At("D2")), "=FXSETOPENCLOSEINFO(E5,C9)");

    Run([&](FunctionChooser& chooser) {
        Entry(chooser, 24);
        Pick(chooser, 1333, RangeRef{At("D1"), 3, 0});
        Choose(List(chooser, 1270), 1);
        EXPECT_FALSE(chooser.page()->flag(0));
        Register(chooser);
    });
    EXPECT_EQ(FormulaAt(At("D2")), R"f(=FXSETOPENCLOSEINFO("可能(建玉指定決済)",))f");

    Run([&](FunctionChooser& chooser) {
        Entry(chooser, 14);
        Pick(chooser, 1305, RangeRef{At("A1", "Sheet2"), 0, 0});  // 注文受付番号 from a cell
        Type(Field(chooser, 1595), "2");
        Choose(List(chooser, 1402), 1);
        Register(chooser);
    });
    EXPECT_EQ(FormulaAt(At("D2")), R"f(=FXCANCELORDER(Sheet2!A1,"2","1","0",))f");

    Run([&](FunctionChooser& chooser) {
        Entry(chooser, 13);
        Pick(chooser, 1267, RangeRef{At("A1", "Sheet2"), 0, 0});
        EXPECT_EQ(dynamic_cast<QLineEdit*>(Field(chooser, 1258))->text(), "Sheet2!A1");
        EXPECT_TRUE(chooser.page()->flag(3));
        Type(Field(chooser, 1258), "1x5.5");  // the x is refused: digits and "." only
        EXPECT_FALSE(chooser.page()->flag(3));
        Register(chooser);
    });
    EXPECT_EQ(FormulaAt(At("D2")),
              R"f(=FXMODIFYORDER("価格","","","15.5","","当日","","1","1",))f");
}

// After a pick, what the user adds to the box keeps the box's characters at once, though the
// reference stays until the user changes it: a price box takes digits and "." only, the order
// number and version boxes digits only.
TEST_F(ChooserTest, AfterAPickABoxTakesOnlyItsCharacters) {
    struct Case {
        int32_t field, button;
        const char* typed;
        const char* shown;
    };
    const Case cases[] = {
        {1258, 1267, "x5.b", "Sheet2!A15."},  // 変更後注文価格
        {1257, 1266, "x5.b", "Sheet2!A15"},   // 注文受付番号
        {1260, 1269, "x5.b", "Sheet2!A15"},   // バージョン
    };
    Run([&](FunctionChooser& chooser) {
        Entry(chooser, 13);
        for (const Case& c : cases) {
            SCOPED_TRACE(c.field);
            Pick(chooser, c.button, RangeRef{At("A1", "Sheet2"), 0, 0});
            auto* box = dynamic_cast<QLineEdit*>(Field(chooser, c.field));
            ASSERT_NE(box, nullptr);
            ASSERT_EQ(box->text(), "Sheet2!A1");
            TypeAtEnd(box, c.typed);
            EXPECT_EQ(box->text(), c.shown);
        }
    });
}

// The chooser as the process runs it, in a real modal run: a cell picked through セル参照
// brings it back, still running, with the picked cell in its field and what was typed before;
// 登録 then writes the formula.
TEST_F(ChooserTest, APickBringsTheChooserBackStillRunning) {
    ExecRunner exec;
    platform::ui::ScopedModalRunner execScope{exec};
    FunctionChooser chooser(context, entries);
    exec.steps.push_back([&](QDialog&) {
        Entry(chooser, 12);
        Type(Field(chooser, 1352), "7");
        Click(Field(chooser, 1356));  // 入力完了セル's セル参照: the Reference window's run
        // What follows runs once the pick has returned to the chooser's own run.
        QTimer::singleShot(0, &chooser, [&] {
            EXPECT_TRUE(chooser.isVisible());
            EXPECT_EQ(dynamic_cast<QLineEdit*>(Field(chooser, 1355))->text(), "B1");
            EXPECT_EQ(dynamic_cast<QLineEdit*>(Field(chooser, 1352))->text(), "7");
            Register(chooser);
        });
    });
    exec.steps.push_back([&](QDialog& window) {
        EXPECT_TRUE(engine.selectRange(RangeRef{At("B1"), 1, 0}));
        Click(platform::ui::ChildWindowById(&window, platform::ui::kIdOkButton));
    });
    EXPECT_EQ(chooser.runModal(), platform::ui::kIdOkButton);
    EXPECT_EQ(FormulaAt(At("D2")), R"f(=FXQUICKORDER("","買","新規","7","1",B1))f");
}

// The coupling of the order pages, walked with the keys.
TEST_F(ChooserTest, OrderPagesCoupleTheirControlsAsTheUserChooses) {
    Run([&](FunctionChooser& chooser) {
        Entry(chooser, 7);
        Choose(List(chooser, 1175), 1);  // 成行
        EXPECT_FALSE(Field(chooser, 1182)->isEnabled());
        EXPECT_EQ(List(chooser, 1178)->currentIndex(), -1);
        EXPECT_FALSE(Field(chooser, 1178)->isEnabled());
        Choose(List(chooser, 1175), 2);  // トリガ: 無 chosen, trail width closed
        EXPECT_EQ(List(chooser, 1183)->currentText(), "無");
        EXPECT_TRUE(Field(chooser, 1184)->isEnabled());
        EXPECT_FALSE(Field(chooser, 1177)->isEnabled());
        Choose(List(chooser, 1183), 0);  // 有 opens the width
        EXPECT_TRUE(Field(chooser, 1177)->isEnabled());
        Type(Field(chooser, 1177), "0.5");
        Choose(List(chooser, 1175), 3);  // トリガ(指値): two expiry kinds, width emptied
        EXPECT_EQ(List(chooser, 1178)->count(), 2);
        EXPECT_TRUE(Field(chooser, 1182)->isEnabled());
        Choose(List(chooser, 1178), 1);
        Type(Field(chooser, 1182), "150.12");
        Type(Field(chooser, 1184), "150.5");
        Type(Field(chooser, 1179), "3");
        Choose(List(chooser, 1187), 1);
        Type(Field(chooser, 1189), "F1:F3");
        Register(chooser);
    });
    EXPECT_EQ(
        FormulaAt(At("D2")),
        R"f(=FXONEORDER("","買","新規","トリガ(指値)","150.12","150.5","","","今週末","","3","0","1",F1:F3,))f");

    Run([&](FunctionChooser& chooser) {
        Entry(chooser, 8);
        Choose(List(chooser, 1211), 1);  // 売 for If: Done becomes 買
        EXPECT_EQ(List(chooser, 1212)->currentText(), "買");
        Choose(List(chooser, 1215), 3);  // If 日時指定: its box opens
        Type(Field(chooser, 1582), "202612311500");
        Choose(List(chooser, 1215), 0);  // closed, text kept (the If leg of this page)
        EXPECT_FALSE(Field(chooser, 1582)->isEnabled());
        Choose(List(chooser, 1218), 3);
        Type(Field(chooser, 1587), "202612311500");
        Choose(List(chooser, 1218), 0);  // the Done leg's box is emptied
        Choose(List(chooser, 1216), 2);  // Done トリガ(指値): two kinds there only
        EXPECT_EQ(List(chooser, 1218)->count(), 2);
        EXPECT_EQ(List(chooser, 1215)->count(), 4);
        Register(chooser);
    });
    EXPECT_EQ(
        FormulaAt(At("D2")),
        R"f(=FXIFDONEORDER("","売","指値","","","当日","202612311500","買","トリガ(指値)","","","当日","","","1","1",))f");

    Run([&](FunctionChooser& chooser) {
        Entry(chooser, 13);
        Type(Field(chooser, 1258), "150.1");
        Choose(List(chooser, 1255), 1);  // 数量: the price is emptied
        EXPECT_FALSE(Field(chooser, 1258)->isEnabled());
        EXPECT_TRUE(Field(chooser, 1259)->isEnabled());
        Type(Field(chooser, 1259), "12");
        Choose(List(chooser, 1255), 2);  // 価格&数量
        Register(chooser);
    });
    EXPECT_EQ(FormulaAt(At("D2")),
              R"f(=FXMODIFYORDER("価格&数量","","","","12","当日","","1","1",))f");
}

// The chooser sizes itself around each page with its buttons 3 pixels below the host area;
// choosing the entry shown keeps its inputs, another entry and back starts fresh; 登録 without
// a page does nothing; a cell field that is no cell is refused naming the field.
TEST_F(ChooserTest, ResizingKeptInputsAndRefusals) {
    Run([&](FunctionChooser& chooser) {
        for (int entry : {7, 25, 10, 15}) {
            Entry(chooser, entry);
            QWidget* host = chooser.hostArea();
            EXPECT_EQ(host->height(), chooser.page()->height() + 1) << entry;
            for (int32_t id : {platform::ui::kIdOkButton, platform::ui::kIdCancelButton}) {
                EXPECT_EQ(chooser.control(id)->y(), host->geometry().bottom() + 1 + 3) << entry;
                EXPECT_LE(chooser.control(id)->geometry().bottom(), chooser.height()) << entry;
            }
        }
        Entry(chooser, 12);
        Type(Field(chooser, 1352), "7");
        const ChooserPage* page = chooser.shownPage();
        ChooseShown(chooser.functionList());  // the same entry: kept
        EXPECT_EQ(chooser.shownPage(), page);
        EXPECT_EQ(dynamic_cast<QLineEdit*>(Field(chooser, 1352))->text(), "7");
        Entry(chooser, 11);
        Entry(chooser, 12);
        EXPECT_EQ(dynamic_cast<QLineEdit*>(Field(chooser, 1352))->text(), "");
        Type(Field(chooser, 1355), "B");
        Register(chooser);
        ASSERT_EQ(boxes.shown().size(), 1u);
        EXPECT_EQ(boxes.shown()[0].request.text,
                  "入力完了セルにはセルまたはセル範囲を入力してください。");
        Type(Field(chooser, 1355), "XFD1048576");
        Register(chooser);
    });
    EXPECT_EQ(FormulaAt(At("D2")), R"f(=FXQUICKORDER("","買","新規","","1",XFD1048576))f");

    // Bound by position: an entry 1 reading FXONEORDER shows the product page. An entry past
    // the 25th and an empty list show no page, and 登録 does nothing.
    entries = {" FXONEORDER "};
    for (int n = 2; n <= 26; ++n) {
        entries.push_back("x" + std::to_string(n));
    }
    const int32_t answer = Run([&](FunctionChooser& chooser) {
        ASSERT_NE(dynamic_cast<ItemFormPage*>(chooser.shownPage()), nullptr);
        EXPECT_STREQ(dynamic_cast<ItemFormPage*>(chooser.shownPage())->spec().function,
                     "FXPRODUCTINFO");
        Choose(chooser.functionList(), 25);
        EXPECT_EQ(chooser.shownPage(), nullptr);
        Register(chooser);
        chooser.endDialog(platform::ui::kIdCancelButton);
    });
    EXPECT_EQ(answer, platform::ui::kIdCancelButton);
    entries.clear();
    Run([&](FunctionChooser& chooser) {
        EXPECT_EQ(chooser.page(), nullptr);
        Register(chooser);
        EXPECT_EQ(chooser.endCode(), 0);
    });
}

// A formula the host does not take (a protected sheet) keeps the chooser open with a message
// and the cell as it was; without a target cell 登録 does nothing and says nothing.
TEST_F(ChooserTest, AFormulaNotTakenKeepsTheChooserOpen) {
    ASSERT_TRUE(engine.enter(At("D2"), "kept"));
    engine.protectSheet("Sheet1", true);
    Run([&](FunctionChooser& chooser) {
        Entry(chooser, 25);
        Register(chooser);
        EXPECT_EQ(chooser.endCode(), 0);
        EXPECT_TRUE(chooser.isVisible());
    });
    ASSERT_EQ(boxes.shown().size(), 1u);
    EXPECT_EQ(engine.value(At("D2")).text, "kept");

    context.document = "no such workbook";
    Run([&](FunctionChooser& chooser) {
        Entry(chooser, 25);
        Register(chooser);
        EXPECT_EQ(chooser.endCode(), 0);
    });
    EXPECT_EQ(boxes.shown().size(), 1u);
}

}  // namespace
}  // namespace rss::input

namespace rss::input {
namespace {

// Pictures of the chooser with each page as a user sees it (the pages draw in their template's
// font, whatever the application's is): every caption's text fits its label, every control lies
// inside the chooser's host area, the pages' rows do not overlap, and 登録 shows its caption
// below the page. With KX_SCREEN_PICTURES naming a folder the pictures are kept there.
TEST_F(ChooserTest, PicturesShowEveryPageWhole) {
    const QFont normal = QApplication::font();
    for (int points : {9, 14}) {
        QFont font = normal;
        font.setPointSize(points);
        QApplication::setFont(font);
        for (int entry : EntriesWithPages()) {
            SCOPED_TRACE(std::to_string(entry) + " at " + std::to_string(points) + " points");
            Run([&](FunctionChooser& chooser) {
                Entry(chooser, entry);
                QApplication::processEvents();
                const QImage image = chooser.grab().toImage();
                if (const char* folder = std::getenv("KX_SCREEN_PICTURES")) {
                    image.save(QString("%1/chooser-%2-%3pt.png")
                                   .arg(folder)
                                   .arg(entry, 2, 10, QChar('0'))
                                   .arg(points));
                }
                FunctionPage* page = chooser.page();
                std::vector<QRect> rows;
                for (QWidget* child : platform::ui::ChildWindows(page)) {
                    const QRect r = child->geometry();
                    EXPECT_TRUE(chooser.hostArea()->rect().contains(r))
                        << platform::ui::ControlIdOf(child);
                    if (auto* label = dynamic_cast<QLabel*>(child)) {
                        for (const QString& line : label->text().split('\n')) {
                            EXPECT_LE(label->fontMetrics().horizontalAdvance(line), r.width())
                                << line.toStdString();
                        }
                    } else if (dynamic_cast<QPushButton*>(child) == nullptr) {
                        for (const QRect& other : rows) {
                            EXPECT_FALSE(other.intersects(r)) << platform::ui::ControlIdOf(child);
                        }
                        rows.push_back(r);
                    }
                }
                // 登録's caption is drawn: dark pixels inside the button, below the page.
                QWidget* ok = chooser.control(platform::ui::kIdOkButton);
                EXPECT_GT(ok->y(), chooser.hostArea()->geometry().bottom());
                const QRect okRect = ok->geometry().adjusted(4, 4, -4, -4);
                int dark = 0;
                for (int y = okRect.top(); y <= okRect.bottom(); ++y) {
                    for (int x = okRect.left(); x <= okRect.right(); ++x) {
                        dark += qGray(image.pixel(x, y)) < 100 ? 1 : 0;
                    }
                }
                EXPECT_GT(dark, 10);
                chooser.endDialog(platform::ui::kIdCancelButton);
            });
        }
    }
    QApplication::setFont(normal);
}

}  // namespace
}  // namespace rss::input

namespace rss::input {
namespace {

tagRSS_MASTER_INFO Product(const char* pair, const char* tick, int32_t decimals,
                           const char* shown) {
    tagRSS_MASTER_INFO row{};
    PutRssText(row.currencyPair, pair);
    PutRssText(row.tickPrice, tick);
    PutRssText(row.showFlag, shown);
    row.priceDecimals = decimals;
    return row;
}

// With the program's product master the product list holds the products it shows; a price spin
// steps by the tick of the product named in a picked cell, or of the product chosen; the amount
// spin keeps within 1 to 99999.
TEST_F(ChooserTest, SpinsStepByTheProductsTickAndTheAmountStaysInItsRange) {
    CMasterManager master;
    master.AddMasterInfo(Product("USD/JPY", "0.01", 2, "1"));
    master.AddMasterInfo(Product("GBP/JPY", "0.01", 2, ""));
    master.AddMasterInfo(Product("EUR/JPY", "0.005", 3, "1"));
    context.master = &master;
    auto up = [](QWidget* spin) { kxtest::MouseClick(spin, QPoint(spin->width() / 2, 2)); };
    auto down = [](QWidget* spin) {
        kxtest::MouseClick(spin, QPoint(spin->width() / 2, spin->height() - 3));
    };
    Run([&](FunctionChooser& chooser) {
        Entry(chooser, 7);
        QComboBox* products = List(chooser, 1186);
        ASSERT_EQ(products->count(), 2);
        EXPECT_EQ(products->itemText(0), "USD/JPY");
        EXPECT_EQ(products->itemText(1), "EUR/JPY");
        auto* price = dynamic_cast<QLineEdit*>(Field(chooser, 1182));
        Pick(chooser, 1185, RangeRef{At("A1", "Sheet2"), 0, 0});  // the cell holds EUR/JPY
        Type(price, "150.000");
        up(Field(chooser, 15033));
        EXPECT_EQ(price->text(), "150.005");
        Choose(products, 1);
        Choose(products, 0);  // USD/JPY chosen: its tick
        Type(price, "150.00");
        up(Field(chooser, 15033));
        EXPECT_EQ(price->text(), "150.01");
        down(Field(chooser, 15033));
        down(Field(chooser, 15033));
        EXPECT_EQ(price->text(), "149.99");

        auto* amount = dynamic_cast<QLineEdit*>(Field(chooser, 1179));
        Type(amount, "99999");
        up(Field(chooser, 15035));
        EXPECT_EQ(amount->text(), "99999");
        down(Field(chooser, 15035));
        EXPECT_EQ(amount->text(), "99998");
        Type(amount, "");
        down(Field(chooser, 15035));
        EXPECT_EQ(amount->text(), "1");
        chooser.endDialog(platform::ui::kIdCancelButton);
    });
}

}  // namespace
}  // namespace rss::input

#include <QDateEdit>
#include <QListWidget>
#include <QRadioButton>
#include <fstream>

#include "RSSZentiq/core/DataDictionary.h"
#include "input/ItemForms.h"
#include "kxtest/ThemePalettes.h"

namespace rss::input {
namespace {

// The item-form pages, walked as the user walks them: items chosen with clicks (Ctrl adds one),
// cells typed or picked, 登録 clicked; the formulas are read back from the cells.
class ItemFormTest : public ChooserTest {
protected:
    void SetUp() override {
        ChooserTest::SetUp();
        context.folder = std::string(KX_RESOURCES_DIR) + "/RSS";
    }
    static ItemFormPage* Form(FunctionChooser& chooser, int entry) {
        Choose(chooser.functionList(), entry - 1);
        return dynamic_cast<ItemFormPage*>(chooser.shownPage());
    }
    static QWidget* Control(FunctionChooser& chooser, int32_t id) {
        return chooser.shownPage()->control(id);
    }
    // Clicks the rows of the item list, the first plainly, the others with Ctrl held.
    static void ChooseItems(QListWidget* list, std::vector<int> rows) {
        for (size_t i = 0; i < rows.size(); ++i) {
            const QPoint at = list->visualItemRect(list->item(rows[i])).center();
            const auto keys = i == 0 ? Qt::NoModifier : Qt::ControlModifier;
            kxtest::MouseMove(list->viewport(), at);
            kxtest::MousePress(list->viewport(), at, Qt::LeftButton, keys);
            kxtest::MouseRelease(list->viewport(), at, Qt::LeftButton, keys);
        }
    }
    static QListWidget* Items(FunctionChooser& chooser) {
        auto* page = dynamic_cast<ItemFormPage*>(chooser.shownPage());
        return dynamic_cast<QListWidget*>(page->control(page->spec().items.list));
    }
    static std::string Today() { return QDate::currentDate().toString("yyyy/MM/dd").toStdString(); }
};

// The item lists hold names the functions take: each against the data dictionary for its kind
// (the detail page's fixed lists too).
TEST_F(ItemFormTest, ItemListsHoldNamesTheirFunctionsTake) {
    const auto dictionary =
        LoadDataDictionary(std::string(KX_RESOURCES_DIR) + "/RSS/DataDictionary.dat");
    ASSERT_TRUE(dictionary.ok());
    const std::pair<int, int32_t> kinds[] = {{1, 21},  {2, 27},  {3, 29},  {4, 29},
                                             {5, 28},  {6, 28},  {16, 22}, {17, 30},
                                             {19, 23}, {20, 24}, {21, 25}, {22, 26}};
    for (const auto& [entry, kind] : kinds) {
        const std::vector<std::string> items = ReadItemList(context.folder, entry);
        EXPECT_GE(items.size(), 6u) << entry;
        for (const std::string& item : items) {
            EXPECT_NE(FindDictionaryItem(*dictionary, item, kind), nullptr) << entry << " " << item;
        }
    }
    // The detail page's fixed lists, the history's as the function reads them (a 3 appended).
    for (int32_t category = 0; category < 4; ++category) {
        for (const std::string& item : CategoryItems(category)) {
            EXPECT_NE(FindDictionaryItem(*dictionary, category == 3 ? item + "3" : item, 31),
                      nullptr)
                << category << " " << item;
        }
    }
    // Every piece between commas is an item, empty ones too; an empty value gives none.
    kxtest::TempDir folder;
    std::ofstream(folder.path() + "/FunctionList.ini")
        << "[PARAMETER]\nParameter_ret_17=a,,b,\nParameter_ret_18=\n";
    EXPECT_EQ(ReadItemList(folder.path(), 17), (std::vector<std::string>{"a", "", "b", ""}));
    EXPECT_TRUE(ReadItemList(folder.path(), 18).empty());
}

// Each form at its first values with two items chosen and display start B5: the head of its
// function, the items in list order from D2 rightwards, the display start moving with them.
TEST_F(ItemFormTest, EachFormWritesOneFormulaPerChosenItemRightwards) {
    struct Case {
        int entry;
        const char* head;
        const char* first;
        const char* second;
    };
    const std::string today = Today();
    const std::string dates = "\"" + today + "\",\"" + today + "\",";
    const Case cases[] = {
        {16, R"(=FXORDERINFO("","","","",)", "注文日時", "バージョン"},
        {17, R"(=FXRELAYORDERINFO("","","",)", "中継注文番号", "注文手法"},
        {18, R"(=FXORDERINFODETAIL("","決済相手情報",)", "決済相手約定日時", "当初建玉数量"},
        {19, R"(=FXPOSITIONINFO("","",)", "約定日時", "建玉枝番"},
        {20, nullptr, "注文状況", "通貨ペア"},
        {21, nullptr, "約定日時", "売買"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.entry);
        std::string head = c.head != nullptr ? c.head : "";
        if (c.entry == 20) {
            head = R"(=FXORDERHISTORYINFO("","","","",)" + dates;
        } else if (c.entry == 21) {
            head = R"(=FXEXECUTIONHISTORYINFO("","","",)" + dates;
        }
        ASSERT_EQ(Run([&](FunctionChooser& chooser) {
                      ItemFormPage* page = Form(chooser, c.entry);
                      ASSERT_NE(page, nullptr);
                      ChooseItems(Items(chooser), {0, 2});
                      Type(Control(chooser, page->spec().displayEdit), "b5");
                      Register(chooser);
                  }),
                  platform::ui::kIdOkButton);
        EXPECT_EQ(FormulaAt(At("D2")), head + "\"" + c.first + "\",B5)");
        EXPECT_EQ(FormulaAt(At("E2")), head + "\"" + c.second + "\",C5)");
        EXPECT_EQ(FormulaAt(At("F2")), "");
        ASSERT_TRUE(engine.enter(At("D2"), ""));
        ASSERT_TRUE(engine.enter(At("E2"), ""));
    }
}

// The radios: 取得項目セル clears the list's choice and disables it, enables the cell field and
// its button; 取得項目 empties and disables them again. Cells typed in A1 form or in Calc's own
// form, or picked, give one formula per cell with their "$" kept.
TEST_F(ItemFormTest, ItemCellsGiveOneFormulaPerCellWithTheirMarkers) {
    struct Case {
        const char* typed;  // null: picked Sheet2!B3:D3
        std::vector<std::string> items;
    };
    const Case cases[] = {
        // Typed in upper case, as the field shows it (sheet names are read without case).
        {"sheet2!$b$3:$d$3", {"SHEET2!$B$3", "SHEET2!$C$3", "SHEET2!$D$3"}},
        {"$Sheet2.$B$3:$D$3", {"SHEET2!$B$3", "SHEET2!$C$3", "SHEET2!$D$3"}},
        {"$A1:$A3", {"$A$1", "$A$2", "$A$3"}},
        {"C", {"C1"}},
        // The target's own workbook named, as a reference of a spreadsheet program reads.
        {"[Book1]Sheet2!$B$3:$D$3", {"SHEET2!$B$3", "SHEET2!$C$3", "SHEET2!$D$3"}},
        {nullptr, {"Sheet2!B3", "Sheet2!C3", "Sheet2!D3"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed != nullptr ? c.typed : "picked");
        Run([&](FunctionChooser& chooser) {
            ItemFormPage* page = Form(chooser, 17);
            const ItemSelectionIds& ids = page->spec().items;
            QListWidget* list = Items(chooser);
            ChooseItems(list, {1});
            EXPECT_FALSE(Control(chooser, ids.cellEdit)->isEnabled());
            EXPECT_FALSE(Control(chooser, ids.cellButton)->isEnabled());
            Click(Control(chooser, ids.cellRadio));
            EXPECT_TRUE(list->selectedItems().isEmpty());
            EXPECT_FALSE(list->isEnabled());
            EXPECT_TRUE(Control(chooser, ids.cellEdit)->isEnabled());
            EXPECT_TRUE(Control(chooser, ids.cellButton)->isEnabled());
            Type(Control(chooser, ids.cellEdit), "B9");
            Click(Control(chooser, ids.listRadio));
            EXPECT_EQ(dynamic_cast<QLineEdit*>(Control(chooser, ids.cellEdit))->text(), "");
            EXPECT_FALSE(Control(chooser, ids.cellEdit)->isEnabled());
            EXPECT_TRUE(list->isEnabled());
            Click(Control(chooser, ids.cellRadio));
            if (c.typed != nullptr) {
                Type(Control(chooser, ids.cellEdit), c.typed);
            } else {
                Pick(chooser, ids.cellButton, RangeRef{At("B3", "Sheet2"), 3, 2});
            }
            Type(Control(chooser, page->spec().displayEdit), "$B$5");
            Register(chooser);
        });
        const char* columns[] = {"D", "E", "F", "G"};
        const char* displays[] = {"$B$5", "$C$5", "$D$5"};
        for (size_t i = 0; i < 4; ++i) {
            const CellRef cell = At((std::string(columns[i]) + "2").c_str());
            EXPECT_EQ(FormulaAt(cell), i < c.items.size() ? R"(=FXRELAYORDERINFO("","","",)" +
                                                                c.items[i] + "," + displays[i] + ")"
                                                          : "")
                << columns[i];
            ASSERT_TRUE(engine.enter(cell, ""));
        }
    }
}

// Each refusal shows its message, writes nothing and keeps the chooser open with the form as it
// was: nothing chosen, no item cell, text that is no cell, a cell of another workbook, cells
// past the sheet's last column, and formulas the host does not take (a protected sheet).
TEST_F(ItemFormTest, RefusalsWriteNothingAndKeepTheChooserOpen) {
    struct Case {
        const char* what;
        const char* itemCells;  // null: list mode with two items (none when noItems)
        bool noItems;
        const char* target;
        bool protectedSheet;
        std::string message;
    };
    const std::string notTaken =
        "数式をセルに入力できませんでした。セルが保護されていないか、シートが残っているかを確認して"
        "ください。";
    const Case cases[] = {
        {"nothing chosen", nullptr, true, "D2", false, "取得項目が選択されていません。"},
        {"no item cell", "", false, "D2", false, "取得項目セルが選択されていません。"},
        {"no cell", "注文番号", false, "D2", false, "取得項目セルが選択されていません。"},
        {"another workbook", "[Book2]Sheet1!A1", false, "D2", false, kOtherWorkbook},
        {"quoted sheet of another workbook", "'[Book2]My sheet'!A1", false, "D2", false,
         kOtherWorkbook},
        {"past the last column", nullptr, false, "XFD2", false, kPastSheetEdge},
        {"not taken", nullptr, false, "D2", true, notTaken},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_TRUE(engine.selectRange(RangeRef{At(c.target), At(c.target).column, 1}));
        ASSERT_TRUE(engine.enter(At(c.target), "kept"));
        engine.protectSheet("Sheet1", c.protectedSheet);
        const size_t shown = boxes.shown().size();
        Run([&](FunctionChooser& chooser) {
            ItemFormPage* page = Form(chooser, 16);
            if (c.itemCells != nullptr) {
                Click(Control(chooser, page->spec().items.cellRadio));
                Type(Control(chooser, page->spec().items.cellEdit), c.itemCells);
            } else if (!c.noItems) {
                ChooseItems(Items(chooser), {0, 1});
            }
            Type(Control(chooser, page->spec().displayEdit), "B5");
            Register(chooser);
            EXPECT_EQ(chooser.endCode(), 0);
            EXPECT_TRUE(chooser.isVisible());
            EXPECT_EQ(chooser.shownPage(), page);
            EXPECT_EQ(Items(chooser)->selectedItems().size(),
                      c.itemCells == nullptr && !c.noItems ? 2 : 0);
            chooser.endDialog(platform::ui::kIdCancelButton);
        });
        ASSERT_EQ(boxes.shown().size(), shown + 1);
        EXPECT_EQ(boxes.shown().back().request.text, c.message);
        EXPECT_EQ(engine.value(At(c.target)).text, "kept");
        engine.protectSheet("Sheet1", false);
        ASSERT_TRUE(engine.enter(At(c.target), ""));
    }
}

// A form whose list FunctionList.ini leaves empty hides the list: 登録 in list mode is refused,
// the item cells still give formulas.
TEST_F(ItemFormTest, AnEmptyItemListIsHiddenAndOnlyItemCellsWrite) {
    kxtest::TempDir folder;
    std::ofstream(folder.path() + "/FunctionList.ini") << "[PARAMETER]\nParameter_ret_17=\n";
    context.folder = folder.path();
    Run([&](FunctionChooser& chooser) {
        ItemFormPage* page = Form(chooser, 17);
        EXPECT_FALSE(Items(chooser)->isVisible());
        Register(chooser);
        EXPECT_EQ(chooser.endCode(), 0);
        Click(Control(chooser, page->spec().items.cellRadio));
        Type(Control(chooser, page->spec().items.cellEdit), "A1");
        Register(chooser);
    });
    ASSERT_EQ(boxes.shown().size(), 1u);
    EXPECT_EQ(boxes.shown()[0].request.text, "取得項目が選択されていません。");
    EXPECT_EQ(FormulaAt(At("D2")), R"(=FXRELAYORDERINFO("","","",A1,))");
}

// The detail page: a category chosen replaces the items and drops their choice (子注文情報 shows
// the names of 親注文情報); a category picked from a cell keeps the list; 履歴 is written as
// chosen. The order number from a cell stays a reference until the user types into it.
TEST_F(ItemFormTest, DetailCategoriesReplaceTheItemsAndPicksHoldUntilChanged) {
    Run([&](FunctionChooser& chooser) {
        ItemFormPage* page = Form(chooser, 18);
        QListWidget* list = Items(chooser);
        auto* category = dynamic_cast<QComboBox*>(Control(chooser, 1546));
        ASSERT_EQ(list->count(), 6);
        ChooseItems(list, {1});
        Choose(category, 3);
        ASSERT_EQ(list->count(), 10);
        EXPECT_EQ(list->item(0)->text(), "注文受付番号");
        EXPECT_TRUE(list->selectedItems().isEmpty());
        Choose(category, 2);
        ASSERT_EQ(list->count(), 14);
        const QString parentFirst = list->item(0)->text();
        Choose(category, 1);
        EXPECT_EQ(list->item(0)->text(), parentFirst);
        ChooseItems(list, {13});
        Pick(chooser, 1547, RangeRef{At("A1", "Sheet2"), 0, 0});
        EXPECT_TRUE(page->flag(1));
        EXPECT_EQ(list->count(), 14);
        EXPECT_EQ(list->selectedItems().size(), 1);
        Choose(category, 3);
        EXPECT_FALSE(page->flag(1));
        ChooseItems(list, {9});
        Pick(chooser, 1549, RangeRef{At("B7"), 1, 6});
        EXPECT_TRUE(page->flag(0));
        // A display start picked on another sheet is written as it reads on the target's.
        Pick(chooser, 1556, RangeRef{At("B5", "Sheet2"), 1, 4});
        EXPECT_EQ(dynamic_cast<QLineEdit*>(Control(chooser, 1555))->text(), "B5");
        Register(chooser);
    });
    EXPECT_EQ(FormulaAt(At("D2")), R"(=FXORDERINFODETAIL(B7,"履歴","期限",B5))");

    Run([&](FunctionChooser& chooser) {
        ItemFormPage* page = Form(chooser, 18);
        Pick(chooser, 1549, RangeRef{At("B7"), 1, 6});
        Type(Control(chooser, 1548), "B71");
        EXPECT_FALSE(page->flag(0));
        EXPECT_EQ(dynamic_cast<QLineEdit*>(Control(chooser, 1548))->text(), "B71");
        Type(Control(chooser, 1548), "12x34");  // digits only once the text is digits
        ChooseItems(Items(chooser), {0});
        Register(chooser);
    });
    EXPECT_EQ(FormulaAt(At("D2")),
              R"(=FXORDERINFODETAIL("1234","決済相手情報","決済相手約定日時",))");
}

// A date from a cell shows the reference as the picker's text and is written as a reference;
// a date then chosen brings the date back and is written quoted; a product from a cell is a
// reference until a product is chosen from the list.
TEST_F(ItemFormTest, DatesAndProductsFromCells) {
    Run([&](FunctionChooser& chooser) {
        ItemFormPage* page = Form(chooser, 20);
        auto* from = dynamic_cast<QDateEdit*>(Control(chooser, 1308));
        auto* to = dynamic_cast<QDateEdit*>(Control(chooser, 1309));
        Pick(chooser, 1316, RangeRef{At("C1", "My sheet"), 2, 0});
        EXPECT_EQ(from->text(), "'My sheet'!C1");
        EXPECT_TRUE(page->flag(4));
        Pick(chooser, 1317, RangeRef{At("C2"), 2, 1});
        EXPECT_EQ(to->text(), "C2");
        to->setFocus(Qt::TabFocusReason);
        kxtest::KeyClick(to, Qt::Key_Down);  // the user steps the date: back to dates
        EXPECT_FALSE(page->flag(5));
        const QDate chosen = to->date();
        EXPECT_EQ(to->text(), chosen.toString("yyyy/MM/dd"));
        Pick(chooser, 1312, RangeRef{At("A1", "Sheet2"), 0, 0});
        ChooseItems(Items(chooser), {0});
        Register(chooser);
    });
    const std::string formula = FormulaAt(At("D2"));
    EXPECT_EQ(formula.substr(0, formula.find("\"\",\"\",\"\",'My sheet'!C1,\"")),
              "=FXORDERHISTORYINFO(Sheet2!A1,");
    EXPECT_NE(formula.find(",'My sheet'!C1,\"2"), std::string::npos) << formula;
    EXPECT_TRUE(formula.ends_with("\",\"注文状況\",)")) << formula;

    context.symbols = {"USD/JPY", "EUR/JPY"};
    Run([&](FunctionChooser& chooser) {
        ItemFormPage* page = Form(chooser, 21);
        Pick(chooser, 1323, RangeRef{At("A1", "Sheet2"), 0, 0});
        EXPECT_TRUE(page->flag(0));
        Choose(dynamic_cast<QComboBox*>(Control(chooser, 1316)), 1);
        EXPECT_FALSE(page->flag(0));
        Choose(dynamic_cast<QComboBox*>(Control(chooser, 1318)), 2);
        ChooseItems(Items(chooser), {2});
        Register(chooser);
    });
    const std::string today = Today();
    EXPECT_EQ(FormulaAt(At("D2")), R"(=FXEXECUTIONHISTORYINFO("USD/JPY","","売",")" + today +
                                       "\",\"" + today + R"(","売買",))");
}

// Pictures of every item form at both font sizes in both themes: captions fit their labels and
// radios, every control lies in the host area, nothing overlaps, the list shows its first item
// and 登録 stays below the page. With KX_SCREEN_PICTURES naming a folder they are kept there.
TEST_F(ItemFormTest, PicturesShowEveryFormWhole) {
    const QFont normal = QApplication::font();
    const QPalette palette = QApplication::palette();
    for (const kxtest::TestTheme* theme : {&kxtest::kLightTheme, &kxtest::kDarkTheme}) {
        QApplication::setPalette(kxtest::EnabledThemePalette(*theme));
        for (int points : {9, 14}) {
            QFont font = normal;
            font.setPointSize(points);
            QApplication::setFont(font);
            for (int entry : ItemFormEntries()) {
                SCOPED_TRACE(std::to_string(entry) + " " + theme->name + " " +
                             std::to_string(points));
                Run([&](FunctionChooser& chooser) {
                    ItemFormPage* page = Form(chooser, entry);
                    ASSERT_NE(page, nullptr);
                    QApplication::processEvents();
                    const QImage image = chooser.grab().toImage();
                    if (const char* folder = std::getenv("KX_SCREEN_PICTURES")) {
                        image.save(QString("%1/itemform-%2-%3-%4pt.png")
                                       .arg(folder)
                                       .arg(entry)
                                       .arg(theme->name)
                                       .arg(points));
                    }
                    std::vector<QRect> taken;
                    for (QWidget* child : platform::ui::ChildWindows(page)) {
                        const QRect r = child->geometry();
                        EXPECT_TRUE(chooser.hostArea()->rect().contains(r))
                            << platform::ui::ControlIdOf(child);
                        if (auto* label = dynamic_cast<QLabel*>(child)) {
                            EXPECT_LE(label->fontMetrics().horizontalAdvance(label->text()),
                                      r.width())
                                << label->text().toStdString();
                        } else if (auto* radio = dynamic_cast<QRadioButton*>(child)) {
                            EXPECT_LE(radio->sizeHint().width(), r.width())
                                << radio->text().toStdString();
                        }
                        if (dynamic_cast<QPushButton*>(child) == nullptr) {
                            for (const QRect& other : taken) {
                                EXPECT_FALSE(other.intersects(r))
                                    << platform::ui::ControlIdOf(child);
                            }
                            taken.push_back(r);
                        }
                    }
                    // The list's first item is drawn in the theme's text colour.
                    QListWidget* list = Items(chooser);
                    const QRect first =
                        list->visualItemRect(list->item(0))
                            .translated(list->viewport()->mapTo(&chooser, QPoint(0, 0)));
                    int ink = 0;
                    for (int y = first.top(); y <= first.bottom(); ++y) {
                        for (int x = first.left(); x <= first.right(); ++x) {
                            const QColor pixel = image.pixelColor(x, y);
                            ink += std::abs(pixel.lightness() - theme->base.lightness()) > 80;
                        }
                    }
                    EXPECT_GT(ink, 10);
                    EXPECT_GT(chooser.control(platform::ui::kIdOkButton)->y(),
                              chooser.hostArea()->geometry().bottom());
                    EXPECT_LE(chooser.control(platform::ui::kIdOkButton)->geometry().bottom(),
                              chooser.height());
                    chooser.endDialog(platform::ui::kIdCancelButton);
                });
            }
        }
    }
    QApplication::setFont(normal);
    QApplication::setPalette(palette);
}

}  // namespace
}  // namespace rss::input

#include <QCalendarWidget>

#include "RSSZentiq/core/MarketFormHeads.h"

namespace rss::input {
namespace {

// The product, rate, market-table, chart and margin forms (entries 1 to 6 and 22), with the
// fallback products and the shipped item lists.
class PriceFormTest : public ItemFormTest {
protected:
    void SetUp() override {
        ItemFormTest::SetUp();
        context.symbols = {"USD/JPY", "EUR/JPY"};
    }
};

// Each form with its controls used as a user uses them writes one formula per item into the
// cells its placement gives, quoted where chosen or typed, bare where picked.
TEST_F(PriceFormTest, EachFormWritesOneFormulaPerItem) {
    struct Case {
        const char* what;
        int entry;
        std::function<void(FunctionChooser&)> walk;
        std::vector<std::pair<const char*, std::string>> cells;  // cell, formula
    };
    const std::string today = Today();
    const std::string dates = "\"" + today + "\",\"" + today + "\",";
    const std::vector<Case> cases = {
        {"rates at the first values: rightwards in list order",
         2,
         [](FunctionChooser& chooser) {
             ChooseItems(Items(chooser), {2, 0, 1});
         },
         {{"D2", R"(=FXMARKETINFO("USD/JPY","通貨ペア"))"},
          {"E2", R"(=FXMARKETINFO("USD/JPY","買気配"))"},
          {"F2", R"(=FXMARKETINFO("USD/JPY","買気配数量"))"}}},
        {"rates downwards for another product",
         2,
         [](FunctionChooser& chooser) {
             Click(Control(chooser, 1163));
             Choose(dynamic_cast<QComboBox*>(Control(chooser, 1164)), 1);
             ChooseItems(Items(chooser), {0, 2});
         },
         {{"D2", R"(=FXMARKETINFO("EUR/JPY","通貨ペア"))"},
          {"D3", R"(=FXMARKETINFO("EUR/JPY","買気配数量"))"},
          {"E2", ""}}},
        {"rates from a one-row item range go right whatever the direction",
         2,
         [this](FunctionChooser& chooser) {
             Click(Control(chooser, 1163));
             Click(Control(chooser, 1406));
             Pick(chooser, 1408, RangeRef{At("B3"), 3, 2});
         },
         {{"D2", R"(=FXMARKETINFO("USD/JPY",B3))"},
          {"E2", R"(=FXMARKETINFO("USD/JPY",C3))"},
          {"F2", R"(=FXMARKETINFO("USD/JPY",D3))"}}},
        {"margin items chosen bottom up",
         22,
         [](FunctionChooser& chooser) {
             ChooseItems(Items(chooser), {1, 0});
         },
         {{"D2", R"(=FXMARGININFO("純資産比率"))"}, {"E2", R"(=FXMARGININFO("有効証拠金"))"}}},
        {"a product picked, the items from a column on another sheet",
         1,
         [this](FunctionChooser& chooser) {
             Pick(chooser, 1145, RangeRef{At("C4"), 2, 3});
             Click(Control(chooser, 1361));
             Pick(chooser, 1404, RangeRef{At("B3", "Sheet2"), 1, 3});
         },
         {{"D2", "=FXPRODUCTINFO(C4,Sheet2!B3)"}, {"D3", "=FXPRODUCTINFO(C4,Sheet2!B4)"}}},
        {"a picked product chosen from the list again is quoted",
         1,
         [this](FunctionChooser& chooser) {
             Pick(chooser, 1145, RangeRef{At("C4"), 2, 3});
             Choose(dynamic_cast<QComboBox*>(Control(chooser, 1146)), 1);
             ChooseItems(Items(chooser), {1});
         },
         {{"D2", R"(=FXPRODUCTINFO("EUR/JPY","銘柄名"))"}}},
        {"a market table at its first values",
         5,
         [](FunctionChooser& chooser) { ChooseItems(Items(chooser), {1}); },
         {{"D2", R"(=FXMARKETINFO2("",)" + dates + R"("日付",))"}}},
        {"refreshing chart bars at their first values, three items from $B$5",
         4,
         [](FunctionChooser& chooser) {
             Type(Control(chooser, 1523), "$b$5");
             ChooseItems(Items(chooser), {0, 1, 2});
         },
         {{"D2", R"(=FXHISTORICALRATEDATAAUTO("USD/JPY","TICK","買気配","60秒","日時",$B$5))"},
          {"E2", R"(=FXHISTORICALRATEDATAAUTO("USD/JPY","TICK","買気配","60秒","始値",$C$5))"},
          {"F2", R"(=FXHISTORICALRATEDATAAUTO("USD/JPY","TICK","買気配","60秒","高値",$D$5))"}}},
        {"chart bars over an item column, the display start picked on another sheet",
         3,
         [this](FunctionChooser& chooser) {
             Choose(dynamic_cast<QComboBox*>(Control(chooser, 1172)), 8);
             Pick(chooser, 1176, RangeRef{At("A1", "Sheet2"), 0, 0});
             Pick(chooser, 1168, RangeRef{At("Z5", "Sheet2"), 25, 4});
             Click(Control(chooser, 1410));
             Type(Control(chooser, 1411), "c1:c2");
         },
         {{"D2", R"(=FXHISTORICALRATEDATA("USD/JPY","日足",Sheet2!A1,C1,Z5))"},
          {"E2", R"(=FXHISTORICALRATEDATA("USD/JPY","日足",Sheet2!A1,C2,AA5))"}}},
        {"a refreshing market table with the end date picked, a typed interval and B$5",
         6,
         [this](FunctionChooser& chooser) {
             Pick(chooser, 1530, RangeRef{At("A1", "Sheet2"), 0, 0});
             Type(Control(chooser, 1538), "15秒");
             Type(Control(chooser, 1536), "B$5");
             ChooseItems(Items(chooser), {2, 0});
         },
         {{"D2", R"(=FXMARKETINFO2AUTO("",")" + today + R"(",Sheet2!A1,"15秒","通貨ペア",B$5))"},
          {"E2", R"(=FXMARKETINFO2AUTO("",")" + today + R"(",Sheet2!A1,"15秒","始値",C$5))"}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        for (const char* cell : {"D2", "E2", "F2", "D3"}) {
            ASSERT_TRUE(engine.enter(At(cell), ""));
        }
        const int32_t answer = Run([&](FunctionChooser& chooser) {
            ASSERT_NE(Form(chooser, c.entry), nullptr);
            c.walk(chooser);
            Register(chooser);
        });
        EXPECT_EQ(answer, platform::ui::kIdOkButton);
        for (const auto& [cell, formula] : c.cells) {
            EXPECT_EQ(FormulaAt(At(cell)), formula) << cell;
        }
    }
    EXPECT_TRUE(boxes.shown().empty());
}

// What a user sees of a page's values: texts, checked radios, enabled controls, chosen items.
std::string PageState(QWidget* page) {
    std::string state;
    for (QWidget* child : platform::ui::ChildWindows(page)) {
        state +=
            std::to_string(platform::ui::ControlIdOf(child)) + (child->isEnabled() ? "+" : "-");
        if (auto* combo = dynamic_cast<QComboBox*>(child)) {
            state += combo->currentText().toStdString();
        } else if (auto* spin = dynamic_cast<QAbstractSpinBox*>(child)) {
            state += spin->text().toStdString();
        } else if (auto* line = dynamic_cast<QLineEdit*>(child)) {
            state += line->text().toStdString();
        } else if (auto* radio = dynamic_cast<QRadioButton*>(child)) {
            state += radio->isChecked() ? "(x)" : "( )";
        } else if (auto* list = dynamic_cast<QListWidget*>(child)) {
            for (const QListWidgetItem* item : list->selectedItems()) {
                state += item->text().toStdString() + ",";
            }
        }
        state += ";";
    }
    return state;
}

// The refreshing forms' checks (the interval before the display start cell) and the direction
// past the sheet's last row: the message, nothing written, the chooser open with the form as it
// was.
TEST_F(PriceFormTest, RefusalsKeepTheFormAsItWas) {
    struct Case {
        int entry;
        std::function<void(FunctionChooser&)> walk;
        const char* message;
        const char* target;
    };
    const Case cases[] = {
        {4,  // the interval emptied, the display start empty too
         [](FunctionChooser& chooser) {
             Type(Control(chooser, 1179), "");
             ChooseItems(Items(chooser), {0});
         },
         kIntervalMessage, "D2"},
        {6,
         [](FunctionChooser& chooser) {
             Type(Control(chooser, 1536), "  ");
             ChooseItems(Items(chooser), {0});
         },
         kDisplayStartMessage, "D2"},
        {22, [](FunctionChooser&) {}, kNoItemChosen, "D2"},
        {2,  // three rows down from the sheet's second-last row
         [](FunctionChooser& chooser) {
             Click(Control(chooser, 1163));
             ChooseItems(Items(chooser), {0, 1, 2});
         },
         kPastSheetEdge, "D1048575"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.message);
        const CellRef target = At(c.target);
        CellRef next = target;  // where a second formula would go
        (c.entry == 2 ? next.row : next.column) += 1;
        ASSERT_TRUE(engine.enter(target, "kept"));
        ASSERT_TRUE(engine.enter(next, "kept too"));
        ASSERT_TRUE(engine.selectRange(RangeRef{target, target.column, target.row}));
        const size_t shown = boxes.shown().size();
        Run([&](FunctionChooser& chooser) {
            ASSERT_NE(Form(chooser, c.entry), nullptr);
            c.walk(chooser);
            const std::string before = PageState(chooser.shownPage());
            Register(chooser);
            EXPECT_EQ(chooser.endCode(), 0);
            EXPECT_TRUE(chooser.isVisible());
            EXPECT_EQ(PageState(chooser.shownPage()), before);
            chooser.endDialog(platform::ui::kIdCancelButton);
        });
        ASSERT_EQ(boxes.shown().size(), shown + 1);
        EXPECT_EQ(boxes.shown().back().request.text, c.message);
        EXPECT_EQ(engine.value(target).text, "kept");
        EXPECT_EQ(engine.value(next).text, "kept too");
    }
}

// The direction radios go with the item list: right below it, above the item-cell row, closed
// in item-cell mode and open again with the list; the margin form starts with 横方向 and the
// list.
TEST_F(PriceFormTest, DirectionRadiosFollowTheItemList) {
    Run([&](FunctionChooser& chooser) {
        ASSERT_NE(Form(chooser, 22), nullptr);
        for (int32_t id : {1291, 1292}) {
            EXPECT_GT(Control(chooser, id)->geometry().top(),
                      Control(chooser, 1290)->geometry().bottom());
            EXPECT_LT(Control(chooser, id)->geometry().bottom(),
                      Control(chooser, 1435)->geometry().top());
        }
        EXPECT_TRUE(dynamic_cast<QRadioButton*>(Control(chooser, 1433))->isChecked());
        EXPECT_TRUE(dynamic_cast<QRadioButton*>(Control(chooser, 1291))->isChecked());
        ChooseItems(Items(chooser), {0, 2});
        Click(Control(chooser, 1434));
        EXPECT_TRUE(Items(chooser)->selectedItems().isEmpty());
        for (int32_t id : {1290, 1291, 1292}) {
            EXPECT_FALSE(Control(chooser, id)->isEnabled()) << id;
        }
        Click(Control(chooser, 1433));
        for (int32_t id : {1290, 1291, 1292}) {
            EXPECT_TRUE(Control(chooser, id)->isEnabled()) << id;
        }
        chooser.endDialog(platform::ui::kIdCancelButton);
    });
}

// A date picked from a cell is shown as the reference and written bare; a date then chosen in
// the calendar is shown and written as a date. A summary type picked and then chosen from the
// list is quoted again.
TEST_F(PriceFormTest, PickedDatesAndKindsHoldUntilTheUserChoosesAgain) {
    const QDate tomorrow = QDate::currentDate().addDays(1);
    Run([&](FunctionChooser& chooser) {
        ItemFormPage* page = Form(chooser, 5);
        auto* from = dynamic_cast<QDateEdit*>(Control(chooser, 1364));
        auto* to = dynamic_cast<QDateEdit*>(Control(chooser, 1365));
        Pick(chooser, 1369, RangeRef{At("B1", "Sheet2"), 1, 0});
        EXPECT_EQ(from->text(), "Sheet2!B1");
        EXPECT_TRUE(page->flag(1));
        Pick(chooser, 1370, RangeRef{At("C1"), 2, 0});
        EXPECT_EQ(to->text(), "C1");
        // The end date chosen in the calendar: the day after today.
        Click(to);
        kxtest::MouseClick(to, QPoint(to->width() - 4, to->height() / 2));  // the drop-down
        QCalendarWidget* calendar = to->calendarWidget();
        ASSERT_TRUE(calendar->isVisible());
        kxtest::KeyClick(calendar, Qt::Key_Right);
        kxtest::KeyClick(calendar, Qt::Key_Return);
        EXPECT_EQ(to->text(), tomorrow.toString("yyyy/MM/dd"));
        EXPECT_FALSE(page->flag(2));
        ChooseItems(Items(chooser), {0});
        Register(chooser);
    });
    EXPECT_EQ(FormulaAt(At("D2")), R"(=FXMARKETINFO2("",Sheet2!B1,")" +
                                       tomorrow.toString("yyyy/MM/dd").toStdString() +
                                       R"(","通貨ペア",))");

    Run([&](FunctionChooser& chooser) {
        ItemFormPage* page = Form(chooser, 3);
        Pick(chooser, 1175, RangeRef{At("B1"), 1, 0});
        EXPECT_TRUE(page->flag(1));
        auto* summary = dynamic_cast<QComboBox*>(Control(chooser, 1172));
        Choose(summary, 1);
        Choose(summary, 0);
        EXPECT_FALSE(page->flag(1));
        ChooseItems(Items(chooser), {1});
        Register(chooser);
    });
    EXPECT_EQ(FormulaAt(At("D2")), R"(=FXHISTORICALRATEDATA("USD/JPY","TICK","買気配","始値",))");
}

}  // namespace
}  // namespace rss::input

namespace rss::input {
namespace {

// The margin and product forms' formulas by item mode and by where the product comes from: a
// list entry or typed text is quoted, a picked cell is bare (also once typed over by hand).
TEST_F(PriceFormTest, MarginAndProductFormulasByItemModeAndProductSource) {
    struct Case {
        const char* what;
        int entry;
        bool itemCells;
        int product;  // -1 none (margin), 0 the list's second entry, 1 typed, 2 picked, 3
                      // picked+typed
        const char* formula;
    };
    const Case cases[] = {
        {"margin, list", 22, false, -1, R"(=FXMARGININFO("有効証拠金"))"},
        {"margin, cells", 22, true, -1, "=FXMARGININFO(Sheet2!B3)"},
        {"product from the list, list", 1, false, 0, R"(=FXPRODUCTINFO("EUR/JPY","銘柄名"))"},
        {"product typed, cells", 1, true, 1, R"(=FXPRODUCTINFO("GBP/JPY",Sheet2!B3))"},
        {"product picked, list", 1, false, 2, R"(=FXPRODUCTINFO(C4,"銘柄名"))"},
        {"product picked and typed over, cells", 1, true, 3, "=FXPRODUCTINFO(C5,Sheet2!B3)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_TRUE(engine.enter(At("D2"), ""));
        ASSERT_EQ(Run([&](FunctionChooser& chooser) {
                      ItemFormPage* page = Form(chooser, c.entry);
                      ASSERT_NE(page, nullptr);
                      const ItemSelectionIds& ids = page->spec().items;
                      if (c.product == 0) {
                          Choose(dynamic_cast<QComboBox*>(Control(chooser, 1146)), 1);
                      } else if (c.product == 1) {
                          Type(Control(chooser, 1146), "GBP/JPY");
                      } else if (c.product >= 2) {
                          Pick(chooser, 1145, RangeRef{At("C4"), 2, 3});
                          if (c.product == 3) {
                              Type(Control(chooser, 1146), "C5");
                          }
                      }
                      if (c.itemCells) {
                          Click(Control(chooser, ids.cellRadio));
                          Pick(chooser, ids.cellButton, RangeRef{At("B3", "Sheet2"), 1, 2});
                      } else {
                          ChooseItems(Items(chooser), {1});
                      }
                      Register(chooser);
                  }),
                  platform::ui::kIdOkButton);
        EXPECT_EQ(FormulaAt(At("D2")), c.formula);
    }
}

}  // namespace
}  // namespace rss::input
