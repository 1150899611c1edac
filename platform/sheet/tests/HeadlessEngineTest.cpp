/*
 * Drives a HeadlessEngine by entering values and formulas at A1 addresses, then checks cell
 * values, function calls, events and searches. The fixture registers PROBE, which writes down its
 * caller and arguments and also returns that record as its cell's text, so one string shows both
 * what arrived and what was stored. Entering a formula in automatic mode already calculates it, so
 * tests clear their records or counters just before the step they measure. Functions that a test
 * adds capture its local variables by reference, so they must not run after the test body has
 * returned.
 */
#include "platform/sheet/HeadlessEngine.h"

#include <gtest/gtest.h>

#include <sstream>

namespace platform::sheet {
namespace {

// The parse result is dereferenced unchecked, so the address must be a valid one. The document
// stays empty, which means the engine's first workbook; tests for a second one set it afterwards.
CellRef At(std::string_view a1, std::string sheet = "Sheet1") {
    CellRef cell = *ParseA1(a1);
    cell.sheet = std::move(sheet);
    return cell;
}

// asText gives an empty string for an empty cell, which would look the same as an empty text;
// "(empty)" keeps the two apart in expectations.
std::string Show(const CellValue& value) {
    switch (value.kind) {
        case CellValue::Kind::Empty:
            return "(empty)";
        case CellValue::Kind::Error:
            return std::string(ErrorText(value.error));
        default:
            return value.asText();
    }
}

// The prefix tells apart arguments that print alike, such as text 1 and number 1. In a table each
// cell is followed by ";", so empty cells still count: [200;;] is a row holding 200 and an empty
// cell. References use the absolute form, giving ref:Sheet1!$B$1=7.5.
std::string Show(const Argument& argument) {
    std::ostringstream out;
    switch (argument.kind) {
        case Argument::Kind::Missing:
            out << "missing";
            break;
        case Argument::Kind::Text:
            out << "text:" << argument.text;
            break;
        case Argument::Kind::Number:
            out << "number:" << argument.number;
            break;
        case Argument::Kind::Date:
            out << "date:" << argument.number;
            break;
        case Argument::Kind::Reference:
            out << "ref:" << argument.reference.first.sheet << "!"
                << FormatRange(argument.reference) << "=" << Show(argument.value);
            break;
        case Argument::Kind::Value:
            out << "value:" << Show(argument.value);
            break;
        case Argument::Kind::Table:
            out << "table:";
            for (const auto& row : argument.rows) {
                out << "[";
                for (const auto& cell : row) {
                    out << cell << ";";
                }
                out << "]";
            }
            break;
    }
    return out.str();
}

// An engine with a recording function PROBE(text, number, date, reference, table) that answers
// how it was called.
class EngineTest : public ::testing::Test {
protected:
    void SetUp() override {
        engine.addSheet("Data");
        // The position of an argument decides its conversion, so the order of these five kinds is
        // what the expected strings throughout the tests rely on.
        ASSERT_TRUE(engine.registerFunction(
            {"PROBE",
             {ArgumentKind::Text, ArgumentKind::Number, ArgumentKind::Date, ArgumentKind::Reference,
              ArgumentKind::Table}},
            [this](const CallContext& call) {
                std::string seen = call.caller ? call.caller->sheet + "!" +
                                                     FormatA1(call.caller->column, call.caller->row)
                                               : "no caller";
                for (const Argument& argument : call.arguments) {
                    seen += " | " + Show(argument);
                }
                calls.push_back(seen);
                return CellValue::Text(seen);
            }));
    }

    // ASSERT leaves only this helper, not the calling test, so after a refused entry the test
    // carries on and its later checks may fail as well.
    void Enter(std::string_view a1, std::string_view input, std::string sheet = "Sheet1") {
        auto entered = engine.enter(At(a1, std::move(sheet)), input);
        ASSERT_TRUE(entered) << entered.error().message;
    }

    HeadlessEngine engine;
    std::vector<std::string> calls;
};

TEST_F(EngineTest, CallsGetTheirCallerAndConvertedArguments) {
    Enter("B1", "7.5");
    Enter("B2", "USD/JPY");
    Enter("A1", "100", "Data");
    Enter("B1", "x", "Data");
    Enter("A2", "200", "Data");
    struct Case {
        const char* formula;
        const char* expected;
    };
    // In the first case the table is Data!A1:B2: 100 and x in the first row, 200 and an untouched
    // B2 in the second, hence [100;x;][200;;]. Sheet1!B1 holds 7.5 at the same time, which shows
    // that Data!B1 is not confused with it.
    const Case cases[] = {
        {"=PROBE(\"buy\", 3, 45000, B1, Data!A1:B2)",
         "Sheet1!$C$1 | text:buy | number:3 | date:45000 | ref:Sheet1!$B$1=7.5 | "
         "table:[100;x;][200;;]"},
        // A number given for a text arrives as its text; a numeric text for a number as the number.
        {"=PROBE(B1, \"12\", , 'Data'!$A$1, \"one\")",
         "Sheet1!$C$1 | text:7.5 | number:12 | missing | ref:Data!$A$1=100 | table:[one;]"},
        // Arguments not written arrive as missing; a value for a reference arrives as a value.
        {"=PROBE(B2)", "Sheet1!$C$1 | text:USD/JPY | missing | missing | missing | missing"},
        {"=PROBE(\"a\", 1, 2, \"plain\")",
         "Sheet1!$C$1 | text:a | number:1 | date:2 | value:plain | missing"},
    };
    for (const Case& c : cases) {
        // C1 is reused for each formula, so the list must be emptied first; exactly one entry then
        // means that entering a formula runs its function once.
        calls.clear();
        Enter("C1", c.formula);
        ASSERT_EQ(calls.size(), 1u) << c.formula;
        EXPECT_EQ(calls[0], c.expected) << c.formula;
        EXPECT_EQ(Show(engine.value(At("C1"))), c.expected);
    }
}

TEST_F(EngineTest, BadCallsGiveErrorValuesWithoutCallingTheBody) {
    Enter("B1", "abc");
    struct Case {
        const char* formula;
        const char* shown;
    };
    const Case cases[] = {
        {"=NOSUCH(1)", "#NAME?"},
        {"=PROBE(\"a\", B1)", "#VALUE!"},           // a text that is no number
        {"=PROBE(1, 2, 3, B1, B1, 6)", "#VALUE!"},  // more arguments than declared
        {"=PROBE(NOSUCH(), 1)", "#NAME?"},          // an error argument is not passed on
        {"=PROBE(\"a\", 1, 2, Gone!A1)", "#REF!"},
    };
    for (const Case& c : cases) {
        calls.clear();
        // Enter also asserts that the formula was accepted. An unknown function or sheet is
        // therefore an error of calculation, shown in the cell, and not a refusal to take the
        // formula.
        Enter("C1", c.formula);
        EXPECT_EQ(Show(engine.value(At("C1"))), c.shown) << c.formula;
        // The body answers with text and no error, so an empty list confirms that the error came
        // from the engine before the call.
        EXPECT_TRUE(calls.empty()) << c.formula;
    }
}

TEST_F(EngineTest, AFormulaThatDoesNotParseIsRefusedAndTheCellKeepsItsValue) {
    Enter("A1", "5");
    // An unclosed call, an unclosed string, a semicolon as separator, a row zero and two values
    // without an operator. The value is read after each attempt, so a single one that touched the
    // cell would be noticed.
    for (const char* bad : {"=PROBE(", "=\"open", "=PROBE(1;2)", "=A0", "=1 2"}) {
        auto entered = engine.enter(At("A1"), bad);
        EXPECT_FALSE(entered) << bad;
        EXPECT_EQ(Show(engine.value(At("A1"))), "5") << bad;
    }
}

TEST_F(EngineTest, AChangedInputRecalculatesItsDependentsOnlyEachOnce) {
    int twiceCalls = 0;
    engine.registerFunction({"TWICE", {ArgumentKind::Number}}, [&](const CallContext& call) {
        ++twiceCalls;
        return CellValue::Number(call.arguments[0].number * 2);
    });
    // Two chains start at A1: one through A2 to A3, the other through Data!B3 back to A4. With 1
    // in A1, Data!B3 is 2 and A4 is 4; with 10 they become 20 and 40. The second chain shows that
    // dependencies are followed across sheets in both directions.
    Enter("A1", "1");
    Enter("A2", "=TWICE(A1)");
    Enter("A3", "=TWICE(A2)");
    Enter("B3", "=TWICE(Sheet1!A1)", "Data");
    Enter("A4", "=TWICE(Data!B3)");
    Enter("C1", "=TWICE(9)");  // depends on nothing
    EXPECT_EQ(Show(engine.value(At("A4"))), "4");
    // Entering the five formulas has already run the function, so the count starts again here.
    twiceCalls = 0;
    Enter("A1", "10");
    // A2, A3, Data!B3 and A4 again; C1 not.
    EXPECT_EQ(twiceCalls, 4);
    EXPECT_EQ(Show(engine.value(At("A2"))), "20");
    EXPECT_EQ(Show(engine.value(At("A3"))), "40");
    EXPECT_EQ(Show(engine.value(At("A4"))), "40");
    EXPECT_EQ(Show(engine.value(At("C1"))), "18");
}

TEST_F(EngineTest, ARangeArgumentFollowsEveryCellOfTheRange) {
    Enter("A1", "1");
    Enter("B2", "2");
    // A1 is used twice, as a reference and inside the range, but B2 only through the range. A
    // recalculation after changing B2 can therefore come only from the range dependency.
    Enter("D1", "=PROBE(\"t\", 1, 1, A1, A1:B2)");
    calls.clear();
    Enter("B2", "3");
    ASSERT_EQ(calls.size(), 1u);
    // The rows of A1:B2 are 1 and empty, then empty and 3.
    EXPECT_NE(calls[0].find("table:[1;;][;3;]"), std::string::npos) << calls[0];
    calls.clear();
    Enter("C3", "9");  // outside the range
    EXPECT_TRUE(calls.empty());
}

TEST_F(EngineTest, ACircularReferenceEndsInAnErrorInsteadOfRecursing) {
    // The body hands its argument's value back unchanged and makes no error itself, so the error
    // seen below is the engine's answer to the loop.
    engine.registerFunction({"SAME", {ArgumentKind::Any}},
                            [](const CallContext& call) { return call.arguments[0].value; });
    Enter("A1", "=SAME(A2)");
    // A1 was entered while A2 was still empty; the loop closes only with this entry, which must
    // return and not recurse.
    Enter("A2", "=SAME(A1)");
    EXPECT_EQ(Show(engine.value(At("A2"))), "#VALUE!");
}

TEST_F(EngineTest, ManualModeWaitsForCalculate) {
    Enter("A1", "1");
    Enter("A2", "=PROBE(A1)");
    engine.setCalculationMode(CalculationMode::Manual);
    calls.clear();
    // The new input is stored at once even though nothing runs; calculate then finds A2 out of
    // date and passes it the 2.
    Enter("A1", "2");
    EXPECT_TRUE(calls.empty());
    engine.calculate();
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_NE(calls[0].find("text:2"), std::string::npos);
}

// A write asked for inside a calculation lands after it, and what it changes is calculated then.
TEST_F(EngineTest, DeferredWritesWaitForTheEndOfTheCalculation) {
    std::vector<std::string> seenDuringCall;
    engine.registerFunction(
        {"ORDER", {ArgumentKind::Text, ArgumentKind::Reference}}, [&](const CallContext& call) {
            const Argument& orderOk = call.arguments[1];
            seenDuringCall.push_back(Show(engine.readCell(orderOk.reference.first)->value));
            // The check for zero ends the chain. The write below changes this function's own input
            // and so runs it again; without the check each run would ask for another write.
            if (orderOk.value.kind == CellValue::Kind::Number && orderOk.value.number != 0) {
                engine.deferWrite(CellWrite::Value(orderOk.reference.first, CellValue::Number(0)));
                // This formula reads the cell reset by the write before it, so the result in C1
                // also tells which value of B1 it saw.
                engine.deferWrite(CellWrite::Formula(At("C1"), "=PROBE(B1)"));
                // Nothing is written while the calculation runs.
                seenDuringCall.push_back(Show(engine.readCell(orderOk.reference.first)->value));
                seenDuringCall.push_back(engine.readCell(At("C1"))->formula);
            }
            return CellValue::Text("ORDER()");
        });
    Enter("B1", "0");
    // With 0 in B1 this first run takes no action; it only sets up the dependency, and what it
    // recorded is dropped before the real step.
    Enter("A1", "=ORDER(\"USD/JPY\", B1)");
    seenDuringCall.clear();
    calls.clear();
    Enter("B1", "1");
    // The first call set the input cell back to 0 after the calculation; that write recalculated
    // A1 (which then did nothing) and the written formula in C1.
    EXPECT_EQ(seenDuringCall, (std::vector<std::string>{"1", "1", "", "0"}));
    EXPECT_EQ(Show(engine.value(At("B1"))), "0");
    EXPECT_EQ(engine.readCell(At("C1"))->formula, "=PROBE(B1)");
    // One call, and with text 0: the formula in C1 was not also calculated against the old value
    // of B1.
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0], "Sheet1!$C$1 | text:0 | missing | missing | missing | missing");
}

TEST_F(EngineTest, WritesThatKeepCausingWritesStopAfterTheBound) {
    // Guards against two functions that write each other's inputs looping for ever.
    int bounceCalls = 0;
    engine.registerFunction({"BOUNCE", {ArgumentKind::Reference}}, [&](const CallContext& call) {
        ++bounceCalls;
        // A1 reads B1 and writes B2, while A2 reads B2 and writes B1. Each write is the input plus
        // one, so the value keeps changing and the exchange would never settle by itself.
        CellRef other = call.caller->row == 0 ? At("B2") : At("B1");
        engine.deferWrite(
            CellWrite::Value(other, CellValue::Number(call.arguments[0].value.number + 1)));
        return CellValue::Number(0);
    });
    Enter("A1", "=BOUNCE(B1)");
    // The loop closes with this entry; until then A1 writes to a cell that no formula reads.
    Enter("A2", "=BOUNCE(B2)");
    // An upper limit and not an exact count, so fewer calls pass too. Getting here at all shows
    // that the entry came to an end.
    EXPECT_LE(bounceCalls, static_cast<int>(2 * HeadlessEngine::kMaxDeferredRounds + 4));
}

TEST_F(EngineTest, ArrayFormulaWritesReadBackWithTheirFlag) {
    // Outside a calculation there is nothing to wait for, so a deferred write lands at once and
    // the reads below see it without a call to calculate.
    engine.deferWrite(CellWrite::ArrayFormula(At("A1"), "=PROBE(\"x\")"));
    engine.deferWrite(CellWrite::Value(At("A2"), CellValue::Text("plain")));
    EXPECT_TRUE(engine.readCell(At("A1"))->arrayFormula);
    EXPECT_EQ(engine.readCell(At("A1"))->formula, "=PROBE(\"x\")");
    EXPECT_FALSE(engine.readCell(At("A2"))->arrayFormula);
    EXPECT_EQ(engine.readCell(At("A2"))->value, CellValue::Text("plain"));
    // A cell on an unknown sheet gives no result at all, which differs from the empty content of
    // an unused cell.
    EXPECT_FALSE(engine.readCell(At("A1", "Gone")).has_value());

    // The cell is the top left corner and the outer list holds the rows: 1 and "a" go to B2 and
    // C2, 2 and an empty value to B3 and C3.
    engine.deferWrite(CellWrite::Block(At("B2"), {{CellValue::Number(1), CellValue::Text("a")},
                                                  {CellValue::Number(2), CellValue::Empty()}}));
    EXPECT_EQ(engine.value(At("B2")), CellValue::Number(1));
    EXPECT_EQ(engine.value(At("C2")), CellValue::Text("a"));
    EXPECT_EQ(engine.value(At("B3")), CellValue::Number(2));
    EXPECT_EQ(engine.value(At("C3")), CellValue::Empty());
}

// A block read gives a rectangle's values as the cells show them (a formula by its result) in
// rows of columns, leaves out what lies past the sheet's edge, and reads the workbook its first
// cell names.
TEST_F(EngineTest, ABlockReadGivesTheRectanglesValuesRowByRow) {
    Enter("B2", "1.5");
    Enter("C2", "abc");
    Enter("B3", "=NOSUCH(1)");
    Enter("C4", "=PROBE(\"x\")");
    using Rows = std::vector<std::vector<CellValue>>;
    // The sizes are rows, then columns, so 3 and 2 cover B2:C4. The failed formula in B3 comes
    // back as an error value, and C4 as the text PROBE returned, which is the last one recorded.
    EXPECT_EQ(engine.readBlock(At("B2"), 3, 2),
              (Rows{{CellValue::Number(1.5), CellValue::Text("abc")},
                    {CellValue::Error(SheetError::Name), CellValue::Empty()},
                    {CellValue::Empty(), CellValue::Text(calls.back())}}));
    // Zero rows is a valid request with an empty answer; an unknown sheet, checked next, gives no
    // answer.
    EXPECT_EQ(engine.readBlock(At("B2"), 0, 2), Rows{});
    EXPECT_FALSE(engine.readBlock(At("B2", "Gone"), 2, 1).has_value());

    // One step before the last column and row, so only two of the five requested rows and columns
    // exist. The 9 in the corner cell must come back as the second value of the second row.
    CellRef last{"Sheet1", kMaxColumn - 1, kMaxRow - 1};
    ASSERT_TRUE(engine.enter(CellRef{"Sheet1", kMaxColumn, kMaxRow}, "9"));
    EXPECT_EQ(engine.readBlock(last, 5, 5), (Rows{{CellValue::Empty(), CellValue::Empty()},
                                                  {CellValue::Empty(), CellValue::Number(9)}}));

    ASSERT_TRUE(engine.addWorkbook("Book2", {"Sheet1"}));
    CellRef other = At("B2");
    // Sheet and address are the same as for the 1.5 above; only the document differs, so the two
    // reads at the end show that it selects the workbook.
    other.document = "Book2";
    ASSERT_TRUE(engine.enter(other, "7"));
    EXPECT_EQ(engine.readBlock(other, 1, 1), (Rows{{CellValue::Number(7)}}));
    EXPECT_EQ(engine.readBlock(At("B2"), 1, 1), (Rows{{CellValue::Number(1.5)}}));
}

// A live function listens to its topic; an update recalculates exactly the listening cells, and
// the topic's first and last listener are announced once each.
TEST_F(EngineTest, ATopicUpdateRecalculatesItsCells) {
    std::vector<std::string> announced;
    engine.setTopicHandlers({[&](const std::string& topic) { announced.push_back("+" + topic); },
                             [&](const std::string& topic) { announced.push_back("-" + topic); }});
    int liveCalls = 0;
    engine.registerFunction({"LIVE", {ArgumentKind::Text}, Volatility::Stable},
                            [&](const CallContext& call) {
                                ++liveCalls;
                                // The call subscribes the cell being calculated and also returns
                                // the topic's latest value, or #N/A before there is one. The cell
                                // therefore takes up a new price by simply running again.
                                return engine.listenTopic(call.arguments[0].text);
                            });
    Enter("A1", "=LIVE(\"USD/JPY\")");
    Enter("A2", "=LIVE(\"USD/JPY\")");
    Enter("A3", "=LIVE(\"EUR/USD\")");
    EXPECT_EQ(Show(engine.value(At("A1"))), "#N/A");  // nothing published yet
    EXPECT_EQ(announced, (std::vector<std::string>{"+USD/JPY", "+EUR/USD"}));
    // Several updates in a row show that a cell is still listening after it was recalculated. The
    // count is 2 each time because A3 listens to the other topic and must not run.
    for (double price : {150.25, 150.5, 150.75}) {
        liveCalls = 0;
        engine.publishTopic("USD/JPY", CellValue::Number(price));
        EXPECT_EQ(liveCalls, 2);
        EXPECT_EQ(engine.value(At("A1")), CellValue::Number(price));
        EXPECT_EQ(engine.value(At("A2")), CellValue::Number(price));
        EXPECT_EQ(Show(engine.value(At("A3"))), "#N/A");
    }
    // Entering empty text clears the cell and ends its listening.
    Enter("A1", "");
    EXPECT_EQ(announced.size(), 2u);  // A2 still listens
    // Replacing the formula ends the listening as well; A2 was the last cell on this topic, so its
    // end is announced now.
    Enter("A2", "=PROBE(\"x\")");
    EXPECT_EQ(announced.back(), "-USD/JPY");
    liveCalls = 0;
    engine.publishTopic("USD/JPY", CellValue::Number(151));
    EXPECT_EQ(liveCalls, 0);
}

// Topics published together are one update: the cells (here volatile, as the add-in's live
// functions are) are recalculated once for all of them, not once per topic.
TEST_F(EngineTest, TopicsPublishedTogetherRecalculateOnce) {
    int liveCalls = 0;
    engine.registerFunction({"LIVE", {ArgumentKind::Text}, Volatility::Volatile},
                            [&](const CallContext& call) {
                                ++liveCalls;
                                return engine.listenTopic(call.arguments[0].text);
                            });
    Enter("A1", "=LIVE(\"a\")");
    Enter("A2", "=LIVE(\"b\")");
    Enter("A3", "=LIVE(\"c\")");
    liveCalls = 0;
    engine.publishTopics({{"a", CellValue::Number(1)}, {"b", CellValue::Number(2)}});
    // Three and not two: A3 is volatile and runs along, although its topic got no value and it
    // still shows #N/A.
    EXPECT_EQ(liveCalls, 3);
    EXPECT_EQ(Show(engine.value(At("A1"))), "1");
    EXPECT_EQ(Show(engine.value(At("A2"))), "2");
    EXPECT_EQ(Show(engine.value(At("A3"))), "#N/A");
    liveCalls = 0;
    engine.publishTopic("a", CellValue::Number(3));
    engine.publishTopic("b", CellValue::Number(4));
    EXPECT_EQ(liveCalls, 6);  // one at a time: every volatile cell for each
    EXPECT_EQ(Show(engine.value(At("A2"))), "4");
}

TEST_F(EngineTest, APublishInsideACalculationWaitsForItsEnd) {
    engine.registerFunction({"LIVE", {ArgumentKind::Text}}, [&](const CallContext& call) {
        return engine.listenTopic(call.arguments[0].text);
    });
    engine.registerFunction({"SETTER", {ArgumentKind::Number}}, [&](const CallContext& call) {
        engine.publishTopic("t", CellValue::Number(call.arguments[0].number));
        // Runs inside the calculation of B1, after the publish, so A1 must still show the value
        // from before it.
        EXPECT_EQ(Show(engine.value(At("A1"))), "#N/A");
        return CellValue::Number(1);
    });
    // A1 has to be listening before SETTER publishes, so the order of these two entries matters.
    Enter("A1", "=LIVE(\"t\")");
    Enter("B1", "=SETTER(42)");
    EXPECT_EQ(Show(engine.value(At("A1"))), "42");
}

TEST_F(EngineTest, VolatileFunctionsRunAtEveryCalculation) {
    int volatileCalls = 0;
    engine.registerFunction({"NOWISH", {}, Volatility::Volatile},
                            [&](const CallContext&) { return CellValue::Number(++volatileCalls); });
    Enter("A1", "=NOWISH()");
    Enter("Z9", "1");  // unrelated
    // The first run came from entering the formula, the second from entering Z9, on which the
    // formula does not depend.
    EXPECT_EQ(Show(engine.value(At("A1"))), "2");
}

// Formula search: by text in sheet and row order, and by the call's arguments, which is how a
// host without a caller finds the calling cell: the same references where the formula names
// cells, the same values where it writes literals; a call no cell makes finds none (the preview
// of a formula being edited).
TEST_F(EngineTest, FormulaSearchFindsACallByItsReferencesAndLiterals) {
    Enter("B5", "=PROBE(\"a\", 1, 2, A1)");
    Enter("C2", "=PROBE(\"a\", 1, 2, A2)");
    Enter("C3", "=PROBE(\"b\", 1, 2, A2)");
    Enter("A9", "=PROBE(\"a\", B1, 2, Sheet1!A1, Data!A1:B2)", "Data");
    Enter("D1", "=probe(\"a\", 1, , $A$3)");
    Enter("E1", "=PROBEX(A1)");
    // The search ignores case, so "probe(" finds both spellings, while "PROBEX(" does not contain
    // it. Sheet1 comes first, by row: D1, C2, C3, B5; then A9 on Data.
    EXPECT_EQ(engine.findFormulas("probe("),
              (std::vector<CellRef>{At("D1"), At("C2"), At("C3"), At("B5"), At("A9", "Data")}));

    // Sets the last column and row to those of the first cell, which makes a range of one cell;
    // the block below widens such a range to A1:B2.
    auto ref = [](std::string_view a1, std::string sheet) {
        Argument argument;
        argument.kind = Argument::Kind::Reference;
        argument.reference.first = At(a1, std::move(sheet));
        argument.reference.lastColumn = argument.reference.first.column;
        argument.reference.lastRow = argument.reference.first.row;
        return argument;
    };
    auto text = [](std::string value) {
        Argument argument;
        argument.kind = Argument::Kind::Text;
        argument.text = std::move(value);
        return argument;
    };
    auto number = [](double value, Argument::Kind kind = Argument::Kind::Number) {
        Argument argument;
        argument.kind = kind;
        argument.number = value;
        return argument;
    };
    Argument block = ref("A1", "data");  // sheet names match without regard to case
    block.reference.lastColumn = 1;
    block.reference.lastRow = 1;
    // Left at its default, it stands for an argument that is not written in the call.
    Argument missing;
    struct Case {
        const char* what;
        std::vector<Argument> arguments;
        std::optional<CellRef> expected;
    };
    // B5 and C2 differ only in their reference, C2 and C3 only in their text, so each expected
    // cell depends on one argument. The 99 is accepted for A9 because the formula has B1 in that
    // place, and a cell's value is not compared; the 5 is refused because the formulas write the
    // number 1.
    const Case cases[] = {
        {"its own call", {text("a"), number(1), number(2), ref("A1", "Sheet1")}, At("B5")},
        {"a text decides", {text("b"), number(1), number(2), ref("A2", "Sheet1")}, At("C3")},
        {"another literal", {text("c"), number(1), number(2), ref("A2", "Sheet1")}, std::nullopt},
        {"another number", {text("a"), number(5), number(2), ref("A2", "Sheet1")}, std::nullopt},
        {"a date literal",
         {text("a"), number(1), number(2, Argument::Kind::Date), ref("A2", "Sheet1")},
         At("C2")},
        {"a cell stands for any value",
         {text("a"), number(99), number(2), ref("A1", "Sheet1"), block},
         At("A9", "Data")},
        {"nothing written", {text("a"), number(1), missing, ref("A3", "Sheet1")}, At("D1")},
        {"a value where nothing is written",
         {text("a"), number(1), number(2), ref("A3", "Sheet1")},
         std::nullopt},
        {"another cell", {text("a"), number(1), number(2), ref("A4", "Sheet1")}, std::nullopt},
        {"another sheet", {text("a"), number(1), number(2), ref("A1", "Data")}, std::nullopt},
    };
    for (const Case& c : cases) {
        // The name is found whatever its case, and the "$" markers in D1 do not keep it from
        // matching a plain A3.
        EXPECT_EQ(engine.findCall("Probe", c.arguments), c.expected) << c.what;
    }
    // A one-argument call is compared in the same way: A2 is not the cell that the formula names,
    // A1 in the next check is.
    EXPECT_FALSE(engine.findCall("PROBEX", {ref("A2", "Sheet1")}));
    EXPECT_EQ(engine.findCall("PROBEX", {ref("A1", "Sheet1")}), At("E1"));
}

// Two workbooks: a formula's sheet names are its own workbook's, calls and events name their
// document, a write goes to the workbook its cell names and none to a closed one.
TEST_F(EngineTest, TwoWorkbooksKeepTheirOwnSheetsCallsAndWrites) {
    ASSERT_TRUE(engine.addWorkbook("Book2", {"Sheet1", "Data"}));
    // The engine's own workbook is called Book1, and workbook names are compared without regard to
    // case, so this one is already taken.
    EXPECT_FALSE(engine.addWorkbook("book1", {}));
    std::vector<SheetEvent> events;
    engine.setEventHandler([&](const SheetEvent& event) { events.push_back(event); });
    CellRef other = At("B1");
    other.document = "Book2";
    ASSERT_TRUE(engine.enter(other, "2"));
    Enter("B1", "1");
    CellRef data = At("A1", "data");
    data.document = "Book2";
    ASSERT_TRUE(engine.enter(data, "20"));
    Enter("A1", "10", "Data");
    CellRef call = At("C1");
    call.document = "Book2";
    ASSERT_TRUE(engine.enter(call, "=PROBE(\"x\", Data!A1, 1, B1)"));
    // Both books have a Data!A1 and a Sheet1!B1. The 20 and the 2 are those of Book2, the calling
    // cell's workbook; the first workbook holds 10 and 1 there.
    EXPECT_EQ(calls.back(),
              "Sheet1!$C$1 | text:x | number:20 | date:1 | ref:Sheet1!$B$1=2 | missing");
    EXPECT_EQ(engine.findFormulas("PROBE("), (std::vector<CellRef>{call}));
    // With no arguments given the call is still found, although it is written with four.
    EXPECT_EQ(engine.findCall("PROBE", {}), call);

    // The caller and the reference name their workbook.
    std::optional<CellRef> caller;
    std::optional<RangeRef> reference;
    ASSERT_TRUE(
        engine.registerFunction({"WHO", {ArgumentKind::Reference}}, [&](const CallContext& c) {
            caller = c.caller;
            reference = c.arguments[0].reference;
            return CellValue::Number(1);
        }));
    CellRef who = At("D1");
    who.document = "Book2";
    ASSERT_TRUE(engine.enter(who, "=WHO(B1)"));
    EXPECT_EQ(caller, who);
    ASSERT_TRUE(reference);
    // The formula says only B1; the engine adds the caller's workbook, which makes the reference
    // equal to a cell that names Book2.
    EXPECT_EQ(reference->first, other);

    // Writes and events by workbook.
    events.clear();
    // B1 exists in both books with different values, so the next two checks show that only the
    // named one was changed.
    engine.deferWrite(CellWrite::Value(other, CellValue::Number(5)));
    EXPECT_EQ(engine.value(other), CellValue::Number(5));
    EXPECT_EQ(engine.value(At("B1")), CellValue::Number(1));
    ASSERT_FALSE(events.empty());
    EXPECT_EQ(events.back().document, "Book2");
    EXPECT_EQ(events.back().cell, other);
    engine.closeWorkbook("Book2");
    EXPECT_EQ(events.back().kind, SheetEvent::Kind::WorkbookBeforeClose);
    EXPECT_EQ(events.back().document, "Book2");
    // Three writes of which only the middle one has an open workbook. The 5 and the 7 below show
    // that the other two are dropped without stopping it.
    engine.deferWrite(CellWrite::Value(other, CellValue::Number(6)));
    engine.deferWrite(CellWrite::Value(At("B1"), CellValue::Number(7)));
    CellRef nowhere = At("B1");
    nowhere.document = "Book3";
    engine.deferWrite(CellWrite::Value(nowhere, CellValue::Number(8)));
    EXPECT_EQ(engine.value(other), CellValue::Number(5));
    EXPECT_EQ(engine.value(At("B1")), CellValue::Number(7));

    // The active sheet and the visible sheets are the activated workbook's.
    EXPECT_EQ(engine.activeDocument(), "");
    ASSERT_TRUE(engine.activateSheet("Data", "Book2"));
    EXPECT_EQ(events.back().document, "Book2");
    EXPECT_EQ(engine.activeDocument(), "Book2");
    EXPECT_EQ(engine.activeSheet(), "Data");
    EXPECT_EQ(engine.visibleSheets(), (std::vector<std::string>{"Sheet1", "Data"}));
}

TEST_F(EngineTest, CommandBarButtonsRunTheirCommands) {
    std::vector<std::string> ran;
    ASSERT_TRUE(engine.registerCommand("Refresh", [&] { ran.push_back("Refresh"); }));
    ASSERT_TRUE(engine.registerCommand("SetOrderEnable", [&] { ran.push_back("SetOrderEnable"); }));
    // Command names are compared without regard to case, so this is a second "Refresh" and is
    // refused.
    EXPECT_FALSE(engine.registerCommand("REFRESH", [] {}));
    engine.setCommandBar({{"SetOrderEnable", "注文できません。"}, {"Refresh", "更新"}});
    // Buttons count from 1 in the order of the bar, not of registration: 2 is Refresh and 1 is
    // SetOrderEnable. Both 0 and 3 lie outside and run nothing.
    EXPECT_TRUE(engine.pressButton(2));
    EXPECT_TRUE(engine.pressButton(1));
    EXPECT_FALSE(engine.pressButton(3));
    EXPECT_FALSE(engine.pressButton(0));
    EXPECT_EQ(ran, (std::vector<std::string>{"Refresh", "SetOrderEnable"}));
}

TEST_F(EngineTest, EventsArriveAfterTheCalculationTheyCaused) {
    std::vector<std::string> events;
    engine.setEventHandler([&](const SheetEvent& event) {
        std::string text;
        switch (event.kind) {
            case SheetEvent::Kind::SheetActivate:
                text = "activate ";
                break;
            case SheetEvent::Kind::SheetChange:
                text = "change ";
                break;
            case SheetEvent::Kind::WorkbookOpen:
                text = "open ";
                break;
            case SheetEvent::Kind::WorkbookBeforeClose:
                text = "close ";
                break;
        }
        text += event.workbook + "/" + event.sheet;
        if (event.cell) {
            text += "!" + FormatA1(event.cell->column, event.cell->row);
            // The cell is read at the moment the event arrives. The "=1" expected for A1 therefore
            // shows that ONE had been calculated by then; an earlier event would read an empty
            // cell.
            text += "=" + Show(engine.value(*event.cell));
        }
        events.push_back(text);
    });
    engine.registerFunction({"ONE", {}}, [](const CallContext&) { return CellValue::Number(1); });
    engine.openWorkbook();
    Enter("A1", "=ONE()");
    // The name matches without regard to case, and the event carries the sheet's own spelling,
    // "Data". The refused activation after it must leave no event in the list.
    EXPECT_TRUE(engine.activateSheet("DATA"));
    EXPECT_FALSE(engine.activateSheet("Gone"));
    engine.closeWorkbook();
    EXPECT_EQ(engine.activeSheet(), "Data");
    EXPECT_EQ(events, (std::vector<std::string>{"open Book1/Sheet1", "change Book1/Sheet1!$A$1=1",
                                                "activate Book1/Data", "close Book1/Data"}));
}

TEST(SheetValueTest, AddressesReadAndWriteInA1Form) {
    struct Case {
        const char* text;
        std::optional<std::pair<int32_t, int32_t>> columnRow;
        const char* absolute;
    };
    // Columns and rows are zero-based: "AB" is 1 * 26 + 2 = 28, stored as 27. Since parsing drops
    // "$" and case, "$AB$12" and "ab12" give the same absolute text. That text is not read for
    // addresses that must be refused.
    const Case cases[] = {
        {"A1", {{0, 0}}, "$A$1"},
        {"$AB$12", {{27, 11}}, "$AB$12"},
        {"ab12", {{27, 11}}, "$AB$12"},
        {"$Z9", {{25, 8}}, "$Z$9"},
        {"XFD1048576", {{16383, 1048575}}, "$XFD$1048576"},
        {"XFE1", std::nullopt, ""},
        {"A0", std::nullopt, ""},
        {"A1048577", std::nullopt, ""},
        {"1A", std::nullopt, ""},
        {"A1B", std::nullopt, ""},
        {"", std::nullopt, ""},
    };
    for (const Case& c : cases) {
        auto parsed = ParseA1(c.text);
        // Fatal on purpose: the checks inside the if read columnRow, which must then hold a value.
        ASSERT_EQ(parsed.has_value(), c.columnRow.has_value()) << c.text;
        if (parsed) {
            EXPECT_EQ(parsed->column, c.columnRow->first) << c.text;
            EXPECT_EQ(parsed->row, c.columnRow->second) << c.text;
            EXPECT_EQ(FormatA1(parsed->column, parsed->row), c.absolute);
        }
    }
    EXPECT_EQ(FormatA1(27, 11, false), "AB12");
    EXPECT_EQ(CellValue::Number(12.5).asText(), "12.5");
    EXPECT_EQ(CellValue::Number(100).asText(), "100");
    EXPECT_EQ(CellValue::Error(SheetError::NotAvailable).asText(), "#N/A");
}

}  // namespace
}  // namespace platform::sheet

namespace platform::sheet {
namespace {

// The chooser's reach: the active cell follows what is selected, a written call arrives at the
// function as the arguments it was built from, and a call the engine cannot read is refused.
TEST_F(EngineTest, AFunctionCallWrittenNowArrivesAsItsArgumentsInTheSelectedCell) {
    // The apostrophe makes this the demanding name: a formula has to quote the sheet and double
    // the apostrophe for the reference to be read back.
    ASSERT_TRUE(engine.addSheet("It's data"));
    Enter("A1", "100", "Data");
    Enter("B2", "7", "It's data");
    std::vector<RangeRef> heard;
    engine.watchSelection([&](const RangeRef& range) { heard.push_back(range); });
    // Before anything is selected the active cell is A1 of the first sheet, and an empty document
    // asks for the first workbook.
    EXPECT_EQ(engine.activeCell({}), At("A1"));
    // The last column and row are zero-based, so 3 and 3 are D4 again, a selection of one cell.
    ASSERT_TRUE(engine.selectRange(RangeRef{At("D4"), 3, 3}));
    ASSERT_EQ(heard.size(), 1u);
    const auto target = engine.activeCell({});
    // Must be fatal, since the target is dereferenced for the write below.
    ASSERT_EQ(target, At("D4"));

    auto ref = [](const char* text) { return *ParseReferenceText(text); };
    const FunctionCall call{"PROBE",
                            {CallArgument::Literal("say \"hi\""), CallArgument::Empty(),
                             CallArgument::Empty(), ref("'It''s data'!B2"), ref("Data!A1:A2")}};
    calls.clear();
    ASSERT_TRUE(engine.writeFormulaNow(*target, call));
    ASSERT_EQ(calls.size(), 1u);
    // The quotes arrive single again and the two empty arguments as missing. The table is
    // Data!A1:A2, one column wide with nothing in A2, hence [100;][;].
    EXPECT_EQ(calls[0],
              "Sheet1!$D$4 | text:say \"hi\" | missing | missing | ref:It's data!$B$2=7 | "
              "table:[100;][;]");
    EXPECT_EQ(engine.readCell(At("D4"))->formula, FormulaAsTyped(call));

    // A function name the grammar cannot read leaves the cell as it was.
    EXPECT_FALSE(engine.writeFormulaNow(At("D4"), FunctionCall{"NO SUCH", {}}));
    EXPECT_EQ(engine.readCell(At("D4"))->formula, FormulaAsTyped(call));
    // Another sheet selected is active with its own selection; an unknown one is refused.
    ASSERT_TRUE(engine.selectRange(RangeRef{At("B2", "Data"), 3, 4}));
    EXPECT_EQ(engine.activeSheet(), "Data");
    // Row index 4 is the fifth row, the end of B2:D5; it is read back from the sheet that this
    // selection made active.
    EXPECT_EQ(engine.selection({})->lastRow, 4);
    EXPECT_FALSE(engine.selectRange(RangeRef{At("B2", "Nowhere"), 1, 1}));
    // The two accepted selections were each reported once; the refused one was not reported at
    // all.
    EXPECT_EQ(heard.size(), 2u);
}

// A batch is all or nothing: one formula the grammar cannot read leaves every cell of the batch
// as it was; "$" markers of a reference argument stay in the formula.
TEST_F(EngineTest, FormulasWrittenNowTogetherAreTakenAllOrNone) {
    Enter("F4", "old");
    // The markers are set after parsing because the text passed in has none. Column and row are
    // independent: only the row marked gives C$2.
    auto item = [](const char* text, bool column, bool row) {
        CallArgument argument = *ParseReferenceText(text);
        argument.absoluteColumn = column;
        argument.absoluteRow = row;
        return argument;
    };
    std::vector<FormulaEntry> batch = {
        {At("D4"), FunctionCall{"PROBE", {item("B2", true, true)}}},
        {At("E4"), FunctionCall{"PROBE", {item("Data!C2", false, true)}}},
    };
    ASSERT_TRUE(engine.writeFormulasNow(batch));
    EXPECT_EQ(engine.readCell(At("D4"))->formula, "=PROBE($B$2)");
    EXPECT_EQ(engine.readCell(At("E4"))->formula, "=PROBE(Data!C$2)");

    // The first entry stays valid but would now write =PROBE(A1), the second moves to a cell that
    // holds plain text, and the third cannot be read.
    batch[0].call.arguments[0] = item("A1", false, false);
    batch[1].cell = At("F4");
    batch.push_back({At("G4"), FunctionCall{"NO SUCH", {}}});
    EXPECT_FALSE(engine.writeFormulasNow(batch));
    // The changed entry for D4 stands before the bad one, so writing entry by entry would have
    // left =PROBE(A1) here.
    EXPECT_EQ(engine.readCell(At("D4"))->formula, "=PROBE($B$2)");
    // F4 holds a plain text, so its formula is empty and its old value must still be there.
    EXPECT_EQ(engine.readCell(At("F4"))->formula, "");
    EXPECT_EQ(engine.readCell(At("F4"))->value, CellValue::Text("old"));
    EXPECT_EQ(engine.readCell(At("G4"))->formula, "");
    // An empty batch has nothing to refuse and counts as a success.
    EXPECT_TRUE(engine.writeFormulasNow({}));
}

}  // namespace
}  // namespace platform::sheet
