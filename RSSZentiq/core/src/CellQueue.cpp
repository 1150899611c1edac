/*
 * Keeps a list of cell tasks and writes them out one per pass through a writer supplied by the
 * caller. A pass drops tasks without a sheet, steps over those still waiting for a reply, writes
 * the first ready one and reports whether another pass should be posted. The list may be shared
 * with other code, because everything goes through the tasks_ pointer. Helpers turn cell contents
 * into an integer, build reset tasks and strip the dollars from addresses.
 */
#include "RSSZentiq/core/CellQueue.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <exception>

namespace rss {

CellQueue::CellQueue(Tasks& shared, Log log) : CellQueue(std::move(log)) {
    // The delegated constructor has already settled the log. The list is borrowed, so it must stay
    // alive for as long as this queue is used.
    tasks_ = &shared;
}

CellQueue::CellQueue(Log log) : log_(std::move(log)) {
    if (!log_) {
        log_ = [](std::string_view line) {
            std::fprintf(stderr, "RSSZentiq: %.*s\n", static_cast<int>(line.size()), line.data());
        };
    }
}

void CellQueue::Add(std::unique_ptr<CApiRequestTask> task) {
    // A null task is refused because the searches and Process dereference entries without a test.
    if (task) {
        tasks_->push_back(std::move(task));
    }
}

// Searches from the front, so the first of several equal sequence numbers wins. The list keeps
// ownership, and the pointer is good until that task is erased or taken out for writing.
CApiRequestTask* CellQueue::FindBySequence(uint32_t sequence) {
    for (const auto& task : *tasks_) {
        if (task->sequence == sequence) {
            return task.get();
        }
    }
    return nullptr;
}

bool CellQueue::RemoveBySequence(uint32_t sequence) {
    for (auto it = tasks_->begin(); it != tasks_->end(); ++it) {
        if ((*it)->sequence == sequence) {
            // The erase invalidates the iterator, so the loop must end here; a duplicate further
            // back stays in the list.
            tasks_->erase(it);
            return true;
        }
    }
    return false;
}

CellQueue::Pass CellQueue::Process(const Writer& write) {
    Pass pass;
    // A writer that calls Process again, directly or through events, gets an untouched Pass, so
    // writes never nest.
    if (depth_ >= 1 || tasks_->empty()) {
        return pass;
    }
    ++depth_;
    std::size_t waiting = 0;
    for (std::size_t i = 0; i < tasks_->size();) {
        CApiRequestTask& task = *(*tasks_)[i];
        // The index is not advanced after an erase, since the next task has just moved into
        // position i.
        if (task.sheetRef.empty()) {
            tasks_->erase(tasks_->begin() + static_cast<std::ptrdiff_t>(i));
            continue;
        }
        if (task.requestSent || IsReplyTableKind(task.kind)) {
            ++waiting;
            ++i;
            continue;
        }
        // Such a task is stepped over but not counted as waiting, so postAgain stays true while it
        // is in the list.
        if (task.writing) {
            ++i;
            continue;
        }
        // The writer may add tasks (the list moves), so the task is taken out first.
        std::unique_ptr<CApiRequestTask> taken = std::move((*tasks_)[i]);
        tasks_->erase(tasks_->begin() + static_cast<std::ptrdiff_t>(i));
        try {
            // The writer's exceptions are caught so that control reaches the decrement of depth_.
            // If it stayed at 1, later passes would return at once. The task is already out of the
            // list, so a failed write is not retried.
            write(*taken);
        } catch (const std::exception& error) {
            log_("the write of " + taken->functionName + " at " + taken->sheetRef +
                 taken->displayAddress + " failed and is dropped: " + error.what());
        } catch (...) {
            log_("the write of " + taken->functionName + " at " + taken->sheetRef +
                 taken->displayAddress + " failed and is dropped");
        }
        pass.wrote = true;
        // One write per pass ends the loop; the remaining ready tasks depend on the caller acting
        // on postAgain.
        break;
    }
    --depth_;
    // The waiting tasks counted are those the pass walked: a waiting task behind the written one
    // is counted by the next pass, which then finds nothing left to write.
    pass.postAgain = !tasks_->empty() && waiting < tasks_->size();
    return pass;
}

// Fractions are cut toward zero, so 12.7 gives 12 and -0.5 gives 0. Contents that are no number
// give 0 as well, which callers can't tell from a real zero.
int64_t CellContentsAsInteger(const CellContents& contents) {
    double value = 0;
    switch (contents.kind) {
        case CellContents::Kind::Boolean:
            return contents.boolean ? 1 : 0;
        case CellContents::Kind::Number:
            value = contents.number;
            break;
        case CellContents::Kind::Text: {
            const char* text = contents.text.c_str();
            char* end = nullptr;
            value = std::strtod(text, &end);
            // Trailing blanks are allowed, so "12 " gives 12, while "12 a" stops at the letter and
            // gives 0.
            while (end != nullptr && (*end == ' ' || *end == '\t')) {
                ++end;
            }
            if (end == text || end == nullptr || *end != '\0') {
                return 0;
            }
            break;
        }
        default:
            return 0;
    }
    // Converting a double outside the int64_t range is undefined, and the limit lies just below
    // 2^63, about 9.223e18. NaN and infinities are turned away by the first test.
    if (!std::isfinite(value) || std::fabs(value) >= 9.2e18) {
        return 0;
    }
    return static_cast<int64_t>(value);
}

std::unique_ptr<CApiRequestTask> MakeInputCellReset(std::string_view functionName, uint32_t kind,
                                                    const CellContents& resetCell,
                                                    std::string_view bookName,
                                                    std::string_view sheetName,
                                                    std::string_view resetAddress,
                                                    std::string_view callerAddress) {
    // A reset cell holding 0, FALSE, plain words or a fraction such as 0.5 asks for nothing, and
    // the caller gets null, which Add ignores.
    if (CellContentsAsInteger(resetCell) == 0) {
        return nullptr;
    }
    auto task = std::make_unique<CApiRequestTask>();
    task->functionName = functionName;
    task->kind = kind;
    task->bookName = bookName;
    task->sheetName = sheetName;
    // Gives the form "[Book1]Sheet1". It is never empty, so Process does not discard the task as
    // one without a sheet.
    task->sheetRef = "[" + std::string(bookName) + "]" + std::string(sheetName);
    task->displayAddress = resetAddress;
    task->callerAddress = callerAddress;
    return task;
}

// Accepts just the fully absolute form, at least "$A$1", and returns an empty string for anything
// else. With withRowNumber set, "$B$007" becomes "B7"; without it the digits stay as written,
// "B007".
std::string PlainAddress(std::string_view address, bool withRowNumber) {
    if (address.size() < 4 || address.front() != '$') {
        return {};
    }
    const std::string_view rest = address.substr(1);
    const std::size_t dollar = rest.find('$');
    if (dollar == std::string_view::npos || dollar == 0 || dollar + 1 >= rest.size()) {
        return {};
    }
    const std::string_view column = rest.substr(0, dollar);
    const std::string_view row = rest.substr(dollar + 1);
    for (const char c : column) {
        if (!((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'))) {
            return {};
        }
    }
    for (const char c : row) {
        if (c < '0' || c > '9') {
            return {};
        }
    }
    if (!withRowNumber) {
        return std::string(column) + std::string(row);
    }
    // Leading zeros are dropped, and a row made of zeros alone keeps a single "0".
    const std::size_t firstDigit = row.find_first_not_of('0');
    return std::string(column) + (firstDigit == std::string_view::npos
                                      ? std::string("0")
                                      : std::string(row.substr(firstDigit)));
}

bool FormulaContains(std::string_view formula, std::string_view text) {
    return formula.find(text) != std::string_view::npos;
}

}  // namespace rss
