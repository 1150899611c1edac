#pragma once
// The cell queue: writes that a worksheet call causes wait here until the host's calculation is
// over. A call records a task and the host posts WM_RSS_CELL_QUEUE to the channel window; each
// time that message arrives, Process() writes one task and says whether to post it again. Also
// the cell helpers the queue and the reply handling use: the value of an input-complete cell,
// plain cell addresses and the formula-contains test.
//
// Rules
// - A task is waiting for its reply (requestSent, or a reply kind whose request waits for its
//   turn: IsReplyTableKind), being written (writing) or ready (neither).
// - One pass walks the list from the front: a task without a [book]sheet text is dropped; a
//   waiting task is counted and passed over; a task being written is passed over; the first
//   ready task is written, removed, and the pass ends. Another pass is due when tasks remain
//   and not all of them wait for replies.
// - A pass never runs inside another (a write that makes the host deliver the message again
//   finds the queue busy). The depth is kept balanced whatever the writer does: a writer that
//   throws has its task dropped and logged, and the next pass runs as usual.
// UI thread only.
//
// Layer: Qt-free (RSSZentiq-core).

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "RSSZentiq/core/CallerTasks.h"

namespace rss {

class CellQueue {
public:
    using Tasks = std::vector<std::unique_ptr<CApiRequestTask>>;
    // Writes one task's results into its cells; may throw when the host refuses the write.
    using Writer = std::function<void(CApiRequestTask& task)>;
    using Log = std::function<void(std::string_view line)>;

    // The default log writes to standard error. The queue keeps its own list, or walks the
    // request list of the caller-cell tasks (TaskLists::MutableRequests).
    explicit CellQueue(Log log = {});
    explicit CellQueue(Tasks& shared, Log log = {});

    // Appends a task; the caller posts WM_RSS_CELL_QUEUE.
    void Add(std::unique_ptr<CApiRequestTask> task);
    Tasks& tasks() { return *tasks_; }
    const Tasks& tasks() const { return *tasks_; }
    // The first task with that sequence number, or null.
    CApiRequestTask* FindBySequence(uint32_t sequence);
    // Removes (and frees) the first task with that sequence number; false when none.
    bool RemoveBySequence(uint32_t sequence);
    // Drops every task (sheet activation, disconnection).
    void Clear() { tasks_->clear(); }

    struct Pass {
        bool wrote = false;      // a task was written (or dropped by a failing writer)
        bool postAgain = false;  // post WM_RSS_CELL_QUEUE again
    };
    // One pass (see Rules).
    Pass Process(const Writer& write);
    // 1 while a pass runs, else 0.
    int32_t Depth() const { return depth_; }

private:
    Tasks own_;
    Tasks* tasks_ = &own_;
    int32_t depth_ = 0;
    Log log_;
};

// A cell's contents as the host reads them.
struct CellContents {
    enum class Kind { Empty, Boolean, Number, Text, Error };
    Kind kind = Kind::Empty;
    bool boolean = false;
    double number = 0;
    std::string text;
};
// The contents as an integer without an error: TRUE is 1, a number is truncated, a numeric text
// converted; anything else is 0. An input-complete cell is set when this is not 0.
int64_t CellContentsAsInteger(const CellContents& contents);

// The reset of an order function's input-complete cell: a ready task of the function and kind
// that writes 0 at the reset cell's address on the calling cell's sheet. Null when the cell is
// not set (nothing to reset).
std::unique_ptr<CApiRequestTask> MakeInputCellReset(std::string_view functionName, uint32_t kind,
                                                    const CellContents& resetCell,
                                                    std::string_view bookName,
                                                    std::string_view sheetName,
                                                    std::string_view resetAddress,
                                                    std::string_view callerAddress);

// "$AB$12" as "AB12" (the address without its "$" signs); empty for an address that is not
// absolute A1 form. withRowNumber: the row written as a decimal number, so "$A$007" gives "A7".
std::string PlainAddress(std::string_view absoluteAddress, bool withRowNumber = false);
// Whether the formula contains the text (exact, case-sensitive).
bool FormulaContains(std::string_view formula, std::string_view text);

}  // namespace rss
