/*
 * Drives a CellQueue the way its host does: tasks are added, then passes run one after another
 * until one asks for no further message. The tests check which tasks reach the writer and in what
 * order, when another pass is requested, and that the depth is back at 0 afterwards, also when a
 * writer throws. The last test covers the helpers around the queue, which read a cell as an
 * integer, build the task that resets an input cell, and handle addresses and formula text.
 */
#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

#include "RSSZentiq/core/CellQueue.h"

namespace {

// The waiting flag becomes requestSent, which makes a pass step over the task. An empty sheet
// makes the pass drop it unwritten.
std::unique_ptr<rss::CApiRequestTask> Task(const std::string& name, bool waiting,
                                           const std::string& sheet = "[Book1]Sheet1") {
    auto task = std::make_unique<rss::CApiRequestTask>();
    task->functionName = name;
    task->sheetRef = sheet;
    task->requestSent = waiting;
    return task;
}

// The two lists can differ in length: written grows with each writer call, postedAgain once per
// pass, even if that pass wrote nothing.
struct Passes {
    std::vector<std::string> written;
    std::vector<bool> postedAgain;
};

// Runs passes as the host does: one per posted message, until one posts nothing more.
Passes Drain(rss::CellQueue& queue, const rss::CellQueue::Writer& write = {}) {
    Passes passes;
    // The limit ends the loop if the queue keeps asking for another pass; the longest case here
    // needs four.
    for (int i = 0; i < 20; ++i) {
        const rss::CellQueue::Pass pass = queue.Process([&](rss::CApiRequestTask& task) {
            // Recorded before the writer runs, so a task whose writer throws is still listed.
            passes.written.push_back(task.functionName);
            if (write) {
                write(task);
            }
        });
        passes.postedAgain.push_back(pass.postAgain);
        if (!pass.postAgain) {
            break;
        }
    }
    return passes;
}

TEST(CellQueue, OneWritePerPassUntilOnlyWaitingTasksRemain) {
    struct Case {
        const char* name;
        std::vector<std::pair<std::string, bool>> tasks;  // name, waiting for a reply
        std::vector<std::string> written;
        std::vector<bool> postedAgain;
    };
    // A pass asks for another when tasks remain behind the one it wrote, even if they only wait.
    // With W last, the pass that writes C still posts again, and a fourth finds nothing to write.
    // With W first, nothing follows C, so the third pass is the last.
    const Case cases[] = {
        {"three ready, one waiting",
         {{"A", false}, {"B", false}, {"C", false}, {"W", true}},
         {"A", "B", "C"},
         {true, true, true, false}},
        {"the waiting task first",
         {{"W", true}, {"A", false}, {"B", false}, {"C", false}},
         {"A", "B", "C"},
         {true, true, false}},
        {"only waiting", {{"W", true}}, {}, {false}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        rss::CellQueue queue;
        for (const auto& [name, waiting] : c.tasks) {
            queue.Add(Task(name, waiting));
        }
        const Passes passes = Drain(queue);
        EXPECT_EQ(passes.written, c.written);
        EXPECT_EQ(passes.postedAgain, c.postedAgain);
        EXPECT_EQ(queue.Depth(), 0);
    }
    // A task without a sheet is dropped in the pass that meets it, which goes on to the next.
    rss::CellQueue queue;
    queue.Add(Task("dead", false, ""));
    queue.Add(Task("A", false));
    const rss::CellQueue::Pass first =
        queue.Process([](rss::CApiRequestTask& task) { EXPECT_EQ(task.functionName, "A"); });
    EXPECT_TRUE(first.wrote);
    EXPECT_TRUE(queue.tasks().empty());
    EXPECT_FALSE(first.postAgain);
}

// A writer that fails (the host refuses the cell: a protected sheet) drops its task and leaves
// the queue working; the depth used to stay raised, and no write ever ran again.
TEST(CellQueue, AFailingWriterKeepsTheQueueWorking) {
    std::vector<std::string> logged;
    rss::CellQueue queue([&](std::string_view line) { logged.emplace_back(line); });
    queue.Add(Task("FXONEORDER", false));
    queue.Add(Task("FXORDERINFO", false));
    // The exception has to be caught inside Process: if it came out, Drain would not reach the
    // second task and the test would fail here.
    const Passes passes = Drain(queue, [](rss::CApiRequestTask& task) {
        if (task.functionName == "FXONEORDER") {
            throw std::runtime_error("the sheet is protected");
        }
    });
    EXPECT_EQ(passes.written, (std::vector<std::string>{"FXONEORDER", "FXORDERINFO"}));
    EXPECT_TRUE(queue.tasks().empty());
    EXPECT_EQ(queue.Depth(), 0);
    ASSERT_EQ(logged.size(), 1u);
    EXPECT_NE(logged[0].find("the sheet is protected"), std::string::npos);
}

TEST(CellQueue, InputCellResetAndCellHelpers) {
    using C = rss::CellContents;
    struct Case {
        C contents;
        int64_t value;
    };
    // Fractions are cut off, not rounded, so 2.9 gives 2. Text that is no number, an empty or
    // error cell, and a number too large for int64_t such as 1e300 all give 0.
    const Case cases[] = {
        {{C::Kind::Boolean, true, 0, ""}, 1},   {{C::Kind::Boolean, false, 0, ""}, 0},
        {{C::Kind::Text, false, 0, "1"}, 1},    {{C::Kind::Text, false, 0, "abc"}, 0},
        {{C::Kind::Number, false, 2.9, ""}, 2}, {{C::Kind::Empty, false, 0, ""}, 0},
        {{C::Kind::Error, false, 0, ""}, 0},    {{C::Kind::Number, false, 1e300, ""}, 0},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(rss::CellContentsAsInteger(c.contents), c.value) << c.contents.text;
    }
    // An input cell that already reads as 0 needs no reset, so no task is made. The text "1" below
    // reads as 1 and gets one.
    EXPECT_EQ(rss::MakeInputCellReset("FXONEORDER", 2, {C::Kind::Boolean, false, 0, ""}, "Book1",
                                      "Sheet1", "$B$2", "$A$1"),
              nullptr);
    const auto reset = rss::MakeInputCellReset("FXONEORDER", 2, {C::Kind::Text, false, 0, "1"},
                                               "Book1", "Sheet1", "$B$2", "$A$1");
    ASSERT_NE(reset, nullptr);
    EXPECT_EQ(reset->sheetRef, "[Book1]Sheet1");
    EXPECT_EQ(reset->displayAddress, "$B$2");
    // Both flags must start false, or a pass would not take the reset as ready to write.
    EXPECT_FALSE(reset->requestSent || reset->writing);

    // Only the form with both dollar signs and a row is accepted; anything else gives empty text.
    // With the flag set, leading zeros of the row go too, so "$A$007" becomes "A7".
    EXPECT_EQ(rss::PlainAddress("$AB$12"), "AB12");
    EXPECT_EQ(rss::PlainAddress("$A$007", true), "A7");
    EXPECT_EQ(rss::PlainAddress("AB12"), "");
    EXPECT_EQ(rss::PlainAddress("$A$"), "");
    EXPECT_TRUE(rss::FormulaContains("=FXORDERINFO(A1,B1)", "FXORDERINFO"));
    EXPECT_FALSE(rss::FormulaContains("=FXORDERINFO(A1,B1)", "FXPOSITIONINFO"));
    // The search is case-sensitive, unlike the item-name lookup.
    EXPECT_FALSE(rss::FormulaContains("=fxorderinfo(A1)", "FXORDERINFO"));
}

}  // namespace
