#pragma once
// ChartDialogs: the one door through which the chart engine runs its settings dialogs.
//
// A caller fills the members a dialog edits (a record of that dialog's own type), runs the
// dialog by its id and, only when the answer is kIdOk, reads the members back; any other answer
// leaves the caller's data as it was. The engine never opens a dialog another way, so no test
// blocks in a modal loop:
//   - CurrentChartDialogs() is the library's dialog runner (the Qt dialogs over the dialog kit,
//     registered by libChartEngineEx, each under its id) unless a test put ScriptedChartDialogs
//     in place with ScopedChartDialogs.
//   - ScriptedChartDialogs records every run and answers from a queue per dialog id: the queued
//     edit changes the members as a person would, then the queued result is returned. With
//     nothing queued for the id it answers as a person pressing Cancel would.
// A dialog's members type is checked at run time: a runner or script registered for another
// type than the caller passes answers Cancel and leaves the members untouched.
//
// UI thread only.
//
// Layer: model. Qt-free, built into ChartEngineEx-base and tested under the sanitizer build.

#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <typeindex>
#include <vector>

#pragma GCC visibility push(default)

namespace chartdialogs {

inline constexpr int32_t kIdOk = 1;
inline constexpr int32_t kIdCancel = 2;

// The ids of the settings dialogs and property pages the series layer runs.
inline constexpr int32_t kDrawObjectProp = 132;
inline constexpr int32_t kVolumeDlg = 134;
inline constexpr int32_t kRevclkSet = 5041;
inline constexpr int32_t kPfSet = 5042;
inline constexpr int32_t kMeamulSet = 5044;
inline constexpr int32_t kOscLineDlg = 5050;
inline constexpr int32_t kVolumeColorSet = 5058;
inline constexpr int32_t kZigZagSet = 5060;
inline constexpr int32_t kKakiSwingSet = 5062;
inline constexpr int32_t kRenkoSet = 5063;
inline constexpr int32_t kSamsun = 5065;
inline constexpr int32_t kJipyoGeneral = 5073;
inline constexpr int32_t kJipyoGeneralAtt = 5082;

}  // namespace chartdialogs

// One run: the dialog's id and the members it edits (not owned, of the type named).
struct ChartDialogRun {
    int32_t dialogId = 0;
    std::type_index membersType = typeid(void);
    void* members = nullptr;
};

class ChartDialogs {
public:
    virtual ~ChartDialogs() = default;

    // Runs the dialog modally over members; kIdOk when the person confirmed.
    template <class Members>
    int32_t DoModal(int32_t dialogId, Members& members) {
        ChartDialogRun run{dialogId, typeid(Members), &members};
        return Run(run);
    }

    // The untyped form DoModal goes through.
    virtual int32_t Run(const ChartDialogRun& run) = 0;
};

// The dialogs asked for now.
ChartDialogs& CurrentChartDialogs();

// Registers the library's own runner (libChartEngineEx does at load); null restores the runner
// that answers Cancel to everything.
void SetDefaultChartDialogs(ChartDialogs* dialogs);

class ScopedChartDialogs {
public:
    explicit ScopedChartDialogs(ChartDialogs& dialogs);
    ~ScopedChartDialogs();
    ScopedChartDialogs(const ScopedChartDialogs&) = delete;
    ScopedChartDialogs& operator=(const ScopedChartDialogs&) = delete;

private:
    ChartDialogs* previous_;
};

// A test's dialogs (see the top of this file).
class ScriptedChartDialogs final : public ChartDialogs {
public:
    struct Answer {
        std::type_index membersType = typeid(void);
        std::function<void(void*)> edit;  // may be empty: nothing changed
        int32_t result = chartdialogs::kIdCancel;
    };

    // Queues the answer of the next run of dialogId: edit (may be empty) changes the members,
    // then result is returned.
    template <class Members>
    void Queue(int32_t dialogId, int32_t result,
               std::function<void(Members&)> edit = std::function<void(Members&)>()) {
        Answer answer;
        answer.membersType = typeid(Members);
        answer.result = result;
        if (edit) {
            answer.edit = [edit = std::move(edit)](void* members) {
                edit(*static_cast<Members*>(members));
            };
        }
        answers_[dialogId].push_back(std::move(answer));
    }

    int32_t Run(const ChartDialogRun& run) override;

    // The ids of every run, in order.
    const std::vector<int32_t>& runs() const { return runs_; }
    // How many queued answers no run has taken yet.
    size_t pending() const;

private:
    std::map<int32_t, std::deque<Answer>> answers_;
    std::vector<int32_t> runs_;
};

#pragma GCC visibility pop
