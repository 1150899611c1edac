#pragma once
// The tasks of the table functions' calling cells: a task records one call (the cell, the
// question its arguments ask, the item it shows and where its column goes) and lives in one of
// two lists. The request list holds the tasks that wait for an answer (requestSent: sent to the
// program; otherwise waiting for their turn: queued for a request, or for the cell queue, which
// writes the kept lists); the cell list holds one task per cell that shows a table, with the rows
// its last table covered. Identical questions share one request: a later task joins the pending
// one as its child and is served by the same answer.
//
// Rules
// - At most Limits::inFlight requests are out at once (the program answers NG past 32 pending
//   requests of one window); further reply-kind tasks wait in the request list, at most
//   Limits::waiting of them, and are sent as answers come in. Past that a task is dropped (the
//   caller logs it). The cell list holds at most Limits::cells tasks.
// - A task ends with its request: when the request expires (the channel's deadline) or cannot be
//   sent, the task goes, so a question whose answer never comes is asked again by the next call
//   instead of absorbing identical calls for ever.
// - A task whose sheetRef is empty is dead: every walk of a list deletes it on the way.
// - Items are kept trimmed, with every full-width space (U+3000) removed.
// UI thread only.
//
// Layer: Qt-free (RSSZentiq-core).

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace rss {

// One call of a table function as the process takes it from the host.
struct TableCall {
    std::string functionName;  // "FXORDERINFO"
    uint32_t kind = 0;         // request kind of the function
    std::vector<std::string> arguments;
    std::string item;  // the Item argument as written
    // The caller: its sheet as "[book]sheet" and its address ("$A$1"); empty when the call was
    // not made from a cell.
    std::string callerSheet;
    std::string callerAddress;
    // The DisplayArea argument's address with its sheet part ("$B$3"); nullopt when it is not a
    // reference.
    std::optional<std::string> displayArea;
};

class CApiRequestTask {
public:
    uint32_t rowsWritten = 0;
    uint32_t sequence = 0;
    uint64_t timerId = 0;
    uint32_t intervalMs = 60000;
    bool requestSent = false;
    bool writing = false;
    std::vector<std::unique_ptr<CApiRequestTask>> children;
    bool displayIsReference = false;
    std::string errorCode;
    std::string bookName;
    std::string sheetName;
    std::string sheetRef;
    std::string functionName;
    uint32_t kind = 0;
    std::vector<std::string> arguments;
    std::string item;
    std::string displayAddress;
    std::string callerAddress;
    // The request's payload (part 1), kept so that a task waiting for its turn can be sent later.
    std::vector<unsigned char> payload;

    CApiRequestTask() = default;
    explicit CApiRequestTask(const TableCall& call);

    // Copies the identity (who asks what, where it goes, the timer), not the request state, the
    // error code or the children.
    void CopyIdentity(const CApiRequestTask& source);
    // A cell-list task takes a new call's arguments and item; true when anything changed.
    bool UpdateArguments(const std::vector<std::string>& arguments, std::string_view item);
};

// The sequence of a task whose request is being sent: no answer matches it (the program's
// numbers run 0..9999, and an answer of another request may arrive during the send).
inline constexpr uint32_t kSequenceNotYet = 0xFFFFFFFFu;

// The item as a task keeps it: trimmed, full-width spaces removed.
std::string NormalizeItem(std::string_view item);

class TaskLists {
public:
    struct Limits {
        std::size_t inFlight = 24;
        std::size_t waiting = 256;
        std::size_t cells = 4096;
    };

    TaskLists() = default;
    explicit TaskLists(Limits limits) : limits_(limits) {}

    // ---- the request list ----
    CApiRequestTask* FindTaskBySequence(uint32_t sequence);
    void RemoveTaskBySequence(uint32_t sequence);
    // The pending task that asks the same question (sheet, function ignoring case, arguments
    // exactly) now serves the new one: the new task is dropped when the pending one is being
    // written or already has a child with the same item and caller, otherwise it becomes a child.
    // Null when none asks it (the task stays with the caller).
    CApiRequestTask* JoinPendingTask(std::unique_ptr<CApiRequestTask>& task);

    enum class Admission { Send, Waiting, Dropped };
    // A reply-kind task: Send when a request may go out now (the caller sends it and calls
    // Sent or SendFailed), Waiting when it waits for a free place, Dropped when the list is full.
    Admission AddRequestTask(std::unique_ptr<CApiRequestTask> task, CApiRequestTask** added);
    // A cached-kind task for the cell queue; false (dropped) when the list is full.
    bool AddCachedTask(std::unique_ptr<CApiRequestTask> task);
    void Sent(CApiRequestTask& task, uint32_t sequence);
    void SendFailed(CApiRequestTask& task);
    // The next waiting reply-kind task when a request may go out, marked sent; null otherwise.
    CApiRequestTask* NextToSend();
    // The first cached-kind task neither sent nor being written, taken out of the list; null
    // when there is none.
    std::unique_ptr<CApiRequestTask> TakeNextCached();
    std::size_t InFlight() const;
    const std::vector<std::unique_ptr<CApiRequestTask>>& Requests() const { return requests_; }
    // The request list for the cell queue, which writes and removes the cached-kind tasks.
    std::vector<std::unique_ptr<CApiRequestTask>>& MutableRequests() { return requests_; }
    void ClearRequests() { requests_.clear(); }

    // ---- the cell list ----
    CApiRequestTask* FindTaskByCell(const CApiRequestTask& probe);
    // Step 2 of a call: the cell's task takes the call's display address, arguments and item
    // (changed tells whether they differed), or a copy of the call is appended. Null when the
    // cell list is full.
    CApiRequestTask* NoteCell(const CApiRequestTask& call, bool* changed);
    void RemoveCellTask(const CApiRequestTask* task);
    // A workbook closes: its cells' tasks go, except those with a refresh timer running (the
    // timer's next tick ends them).
    void DropCellsOfBook(std::string_view book);
    const std::vector<std::unique_ptr<CApiRequestTask>>& Cells() const { return cells_; }
    void ClearCells() { cells_.clear(); }

private:
    static void SweepDead(std::vector<std::unique_ptr<CApiRequestTask>>& list);

    Limits limits_;
    std::vector<std::unique_ptr<CApiRequestTask>> requests_;
    std::vector<std::unique_ptr<CApiRequestTask>> cells_;
};

// Whether the request kind is answered by a reply written into cells (24, 25, 28, 29, 31), as
// against the kept lists (22, 23, 30).
bool IsReplyTableKind(uint32_t kind);

}  // namespace rss
