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

#include "KXBizManager/addin/AddinChannel.h"
#include "RSSZentiq/core/CMasterManager.h"
#include "input/FunctionChooser.h"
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
        return chooser.page()->control(id);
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
        Choose(chooser.functionList(), 11);  // the same entry: kept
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

    // Entries without a page (1 to 6 are other work) and an empty list: 登録 does nothing.
    entries = {" FXONEORDER ", "x"};
    const int32_t answer = Run([&](FunctionChooser& chooser) {
        EXPECT_EQ(chooser.page(), nullptr);  // entry 1 has no page, whatever its text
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
