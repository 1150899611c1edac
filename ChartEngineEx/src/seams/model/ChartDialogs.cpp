/*
 * Decides which dialogs the engine runs: a scoped override comes first, then the registered
 * default, then a stand-by that answers cancel to everything. The override and default are plain
 * pointers, so the objects behind them must outlive their registration.
 */
#include "ChartEngineEx/seams/ChartDialogs.h"

namespace {

class CancellingChartDialogs final : public ChartDialogs {
public:
    int32_t Run(const ChartDialogRun&) override { return chartdialogs::kIdCancel; }
};

CancellingChartDialogs& Cancelling() {
    static CancellingChartDialogs dialogs;
    return dialogs;
}

ChartDialogs*& DefaultDialogs() {
    static ChartDialogs* dialogs = nullptr;
    return dialogs;
}

ChartDialogs*& ScopedDialogs() {
    static ChartDialogs* dialogs = nullptr;
    return dialogs;
}

}  // namespace

ChartDialogs& CurrentChartDialogs() {
    if (ChartDialogs* scoped = ScopedDialogs()) {
        return *scoped;
    }
    if (ChartDialogs* library = DefaultDialogs()) {
        return *library;
    }
    return Cancelling();
}

void SetDefaultChartDialogs(ChartDialogs* dialogs) {
    DefaultDialogs() = dialogs;
}

// Scopes nest by remembering the previous override, so they have to end in reverse order.
ScopedChartDialogs::ScopedChartDialogs(ChartDialogs& dialogs) : previous_(ScopedDialogs()) {
    ScopedDialogs() = &dialogs;
}

ScopedChartDialogs::~ScopedChartDialogs() {
    ScopedDialogs() = previous_;
}

int32_t ScriptedChartDialogs::Run(const ChartDialogRun& run) {
    runs_.push_back(run.dialogId);
    auto queue = answers_.find(run.dialogId);
    if (queue == answers_.end() || queue->second.empty()) {
        return chartdialogs::kIdCancel;
    }
    // The answer is used up before its type is checked, so a mismatch still consumes it and
    // returns cancel.
    Answer answer = std::move(queue->second.front());
    queue->second.pop_front();
    if (answer.membersType != run.membersType || run.members == nullptr) {
        return chartdialogs::kIdCancel;
    }
    if (answer.edit) {
        answer.edit(run.members);
    }
    return answer.result;
}

size_t ScriptedChartDialogs::pending() const {
    size_t count = 0;
    for (const auto& [id, queue] : answers_) {
        count += queue.size();
    }
    return count;
}
