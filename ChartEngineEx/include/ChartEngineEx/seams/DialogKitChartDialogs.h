#pragma once
// The chart engine's Qt dialogs behind ChartDialogs (ChartDialogs.h).
//
// Each dialog registers a runner under its id for its members type; the runner builds the dialog
// over the platform dialog kit, runs it modally and writes the members back on OK. A run of an
// id without a runner, or with members of another type, answers Cancel and changes nothing.
// libChartEngineEx makes this runner the default ChartDialogs when it is loaded.
//
// UI thread only.
//
// Layer: view.

#include <cstdint>
#include <functional>
#include <map>
#include <typeindex>

#include "ChartEngineEx/seams/ChartDialogs.h"

#pragma GCC visibility push(default)

class DialogKitChartDialogs final : public ChartDialogs {
public:
    // The runner of the library (the default ChartDialogs).
    static DialogKitChartDialogs& Instance();

    template <class Members>
    void Register(int32_t dialogId, std::function<int32_t(Members&)> runner) {
        runners_[dialogId] = Runner{typeid(Members), [runner = std::move(runner)](void* members) {
                                        return runner(*static_cast<Members*>(members));
                                    }};
    }

    int32_t Run(const ChartDialogRun& run) override;

private:
    struct Runner {
        std::type_index membersType = typeid(void);
        std::function<int32_t(void*)> run;
    };
    std::map<int32_t, Runner> runners_;
};

#pragma GCC visibility pop
