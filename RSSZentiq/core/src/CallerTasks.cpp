/*
 * Tracks table calls made from sheet cells in two lists: requests_, holding sent and waiting
 * tasks, and cells_, holding one entry per calling cell. A new task can join a pending one with
 * the same question or be admitted under the limits. A task let through holds a placeholder
 * sequence until Sent records the real one, by which it is later found and removed. Removal or
 * SendFailed frees its place, which NextToSend can give to a waiting task. An empty sheetRef marks
 * a task as dead, and most operations sweep such tasks first.
 */
#include "RSSZentiq/core/CallerTasks.h"

#include <algorithm>

#include "KXCommonLib/text/KXCommonUtil.h"
#include "RSSZentiq/core/AddinText.h"

namespace rss {

namespace {

constexpr std::string_view kFullWidthSpace = "\xE3\x80\x80";

// The item is left out on purpose of the comparison's result: tasks that differ only in item count
// as one question and can share a request.
bool SameQuestion(const CApiRequestTask& a, const CApiRequestTask& b) {
    return a.sheetRef == b.sheetRef && EqualsIgnoringCase(a.functionName, b.functionName) &&
           a.arguments == b.arguments;
}

}  // namespace

std::string NormalizeItem(std::string_view item) {
    std::string text(TrimBlanks(item));
    // The search resumes at the erased spot, so runs of wide spaces go too, also inside the text.
    // The second trim is needed because erasing an outer wide space can expose an ordinary blank.
    for (std::size_t at = text.find(kFullWidthSpace); at != std::string::npos;
         at = text.find(kFullWidthSpace, at)) {
        text.erase(at, kFullWidthSpace.size());
    }
    return std::string(TrimBlanks(text));
}

// Splits the waiting tasks: these kinds are picked by NextToSend, the others by TakeNextCached.
bool IsReplyTableKind(uint32_t kind) {
    return kind == 24 || kind == 25 || kind == 28 || kind == 29 || kind == 31;
}

CApiRequestTask::CApiRequestTask(const TableCall& call)
    : sheetRef(call.callerSheet),
      functionName(call.functionName),
      kind(call.kind),
      arguments(call.arguments),
      item(NormalizeItem(call.item)),
      callerAddress(call.callerAddress) {
    // "[book]sheet": both names stay empty unless the text starts with "[" and "]" is not last.
    if (sheetRef.starts_with('[')) {
        // "[Book1]Sheet1" gives "Book1" and "Sheet1".
        const std::size_t close = sheetRef.find(']');
        if (close != std::string::npos && close + 1 < sheetRef.size()) {
            bookName = sheetRef.substr(1, close - 1);
            sheetName = sheetRef.substr(close + 1);
        }
    }
    if (call.displayArea) {
        displayIsReference = true;
        // A sheet prefix is cut off, so "Sheet1!A1" is kept as "A1".
        const std::size_t bang = call.displayArea->find('!');
        displayAddress =
            bang == std::string::npos ? *call.displayArea : call.displayArea->substr(bang + 1);
    }
}

// Copies what the call is, including its timer settings, but resets its progress, so the copy
// counts as neither sent nor writing. The children are not touched.
void CApiRequestTask::CopyIdentity(const CApiRequestTask& source) {
    bookName = source.bookName;
    sheetName = source.sheetName;
    sheetRef = source.sheetRef;
    functionName = source.functionName;
    kind = source.kind;
    arguments = source.arguments;
    item = source.item;
    displayIsReference = source.displayIsReference;
    displayAddress = source.displayAddress;
    callerAddress = source.callerAddress;
    timerId = source.timerId;
    intervalMs = source.intervalMs;
    rowsWritten = 0;
    sequence = 0;
    requestSent = false;
    writing = false;
}

// Returns true when the arguments or the item changed. The item is normalized before comparing, so
// a difference in outer blanks or wide spaces alone is no change.
bool CApiRequestTask::UpdateArguments(const std::vector<std::string>& newArguments,
                                      std::string_view newItem) {
    std::string normalized = NormalizeItem(newItem);
    if (newArguments != arguments) {
        arguments = newArguments;
        item = std::move(normalized);
        return true;
    }
    if (normalized == item) {
        return false;
    }
    item = std::move(normalized);
    return true;
}

// Destroys the dead tasks, so a pointer to a task must not be kept once its sheetRef has been
// emptied.
void TaskLists::SweepDead(std::vector<std::unique_ptr<CApiRequestTask>>& list) {
    std::erase_if(list, [](const auto& task) { return task->sheetRef.empty(); });
}

CApiRequestTask* TaskLists::FindTaskBySequence(uint32_t sequence) {
    SweepDead(requests_);
    for (const auto& task : requests_) {
        // Waiting tasks carry sequence 0, so the requestSent test keeps them from matching a
        // lookup for 0.
        if (task->requestSent && task->sequence == sequence) {
            return task.get();
        }
    }
    return nullptr;
}

void TaskLists::RemoveTaskBySequence(uint32_t sequence) {
    SweepDead(requests_);
    const auto found = std::find_if(requests_.begin(), requests_.end(), [&](const auto& task) {
        return task->requestSent && task->sequence == sequence;
    });
    if (found != requests_.end()) {
        requests_.erase(found);
    }
}

// A non-null result means the task was taken: it became a child of the pending request or was
// dropped as a repeat, and the caller's pointer is now empty. On null the caller still owns it.
CApiRequestTask* TaskLists::JoinPendingTask(std::unique_ptr<CApiRequestTask>& task) {
    SweepDead(requests_);
    for (const auto& pending : requests_) {
        if (!SameQuestion(*pending, *task)) {
            continue;
        }
        // A request that is already writing takes no more children, and neither does one that
        // already has a child with the same item and cell.
        const bool twin =
            pending->writing ||
            std::any_of(pending->children.begin(), pending->children.end(), [&](const auto& c) {
                return c->item == task->item && c->callerAddress == task->callerAddress;
            });
        if (twin) {
            task.reset();
        } else {
            pending->children.push_back(std::move(task));
        }
        return pending.get();
    }
    return nullptr;
}

std::size_t TaskLists::InFlight() const {
    return static_cast<std::size_t>(std::count_if(
        requests_.begin(), requests_.end(), [](const auto& task) { return task->requestSent; }));
}

// With limits of 2 in flight and 3 waiting, the first two tasks are sent, the next three wait and
// a sixth is dropped. A dropped task is destroyed and "added" is left untouched.
TaskLists::Admission TaskLists::AddRequestTask(std::unique_ptr<CApiRequestTask> task,
                                               CApiRequestTask** added) {
    SweepDead(requests_);
    const std::size_t inFlight = InFlight();
    const std::size_t waiting = requests_.size() - inFlight;
    if (inFlight >= limits_.inFlight && waiting >= limits_.waiting) {
        return Admission::Dropped;
    }
    const bool send = inFlight < limits_.inFlight;
    task->requestSent = send;
    // The task takes its in-flight place now, before its real sequence is known.
    task->sequence = send ? kSequenceNotYet : 0;
    requests_.push_back(std::move(task));
    if (added != nullptr) {
        *added = requests_.back().get();
    }
    return send ? Admission::Send : Admission::Waiting;
}

// Cached tasks share the waiting room with held-back requests but ignore the in-flight limit. On
// false the task is destroyed.
bool TaskLists::AddCachedTask(std::unique_ptr<CApiRequestTask> task) {
    SweepDead(requests_);
    if (requests_.size() - InFlight() >= limits_.waiting) {
        return false;
    }
    task->requestSent = false;
    requests_.push_back(std::move(task));
    return true;
}

void TaskLists::Sent(CApiRequestTask& task, uint32_t sequence) {
    task.sequence = sequence;
}

// Destroys the task and frees its in-flight place, so the reference passed in is invalid
// afterwards.
void TaskLists::SendFailed(CApiRequestTask& task) {
    std::erase_if(requests_, [&](const auto& entry) { return entry.get() == &task; });
}

// Picks the oldest waiting request and marks it sent at once, so a second call cannot return it
// again. The caller must follow with Sent or SendFailed, or the place stays taken under the
// placeholder.
CApiRequestTask* TaskLists::NextToSend() {
    SweepDead(requests_);
    if (InFlight() >= limits_.inFlight) {
        return nullptr;
    }
    for (const auto& task : requests_) {
        if (!task->requestSent && !task->writing && IsReplyTableKind(task->kind)) {
            task->requestSent = true;
            task->sequence = kSequenceNotYet;
            return task.get();
        }
    }
    return nullptr;
}

std::unique_ptr<CApiRequestTask> TaskLists::TakeNextCached() {
    SweepDead(requests_);
    for (auto it = requests_.begin(); it != requests_.end(); ++it) {
        if (!(*it)->requestSent && !(*it)->writing && !IsReplyTableKind((*it)->kind)) {
            // Ownership moves out before the erase, which would otherwise destroy the task. From
            // here on it takes no waiting place and no other task can join it.
            std::unique_ptr<CApiRequestTask> task = std::move(*it);
            requests_.erase(it);
            return task;
        }
    }
    return nullptr;
}

// Arguments are not part of the key, so a cell whose formula was edited still finds its earlier
// entry.
CApiRequestTask* TaskLists::FindTaskByCell(const CApiRequestTask& probe) {
    SweepDead(cells_);
    for (const auto& task : cells_) {
        if (task->sheetRef == probe.sheetRef &&
            EqualsIgnoringCase(task->functionName, probe.functionName) &&
            task->callerAddress == probe.callerAddress) {
            return task.get();
        }
    }
    return nullptr;
}

// Updates the cell's entry or adds one. A new display area is stored but does not count as a
// change. When the list is full, a new cell gets null with "changed" set to true, while known
// cells are still updated.
CApiRequestTask* TaskLists::NoteCell(const CApiRequestTask& call, bool* changed) {
    if (CApiRequestTask* existing = FindTaskByCell(call)) {
        existing->displayAddress = call.displayAddress;
        existing->displayIsReference = call.displayIsReference;
        const bool different = existing->UpdateArguments(call.arguments, call.item);
        if (changed != nullptr) {
            *changed = different;
        }
        return existing;
    }
    if (changed != nullptr) {
        *changed = true;
    }
    if (cells_.size() >= limits_.cells) {
        return nullptr;
    }
    auto copy = std::make_unique<CApiRequestTask>();
    copy->CopyIdentity(call);
    cells_.push_back(std::move(copy));
    return cells_.back().get();
}

// Entries with a non-zero timerId stay in the list; RemoveCellTask can still take them out.
void TaskLists::DropCellsOfBook(std::string_view book) {
    std::erase_if(cells_,
                  [&](const auto& task) { return task->bookName == book && task->timerId == 0; });
}

// Compares addresses only, so a null or unknown pointer removes nothing.
void TaskLists::RemoveCellTask(const CApiRequestTask* task) {
    std::erase_if(cells_, [&](const auto& entry) { return entry.get() == task; });
}

}  // namespace rss
