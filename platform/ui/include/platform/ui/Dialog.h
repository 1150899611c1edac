#pragma once
// How dialogs are run modally.
//
// Modal runs go through the current ModalRunner: the Qt one (QDialog::exec) unless a test put a
// ScriptedModalRunner in place, which hands the dialog to a scripted step instead of running a
// loop. A run returns the end code given to endDialog (the ids of OK 1 and Cancel 2 by default).
// UI thread only.
//
// No Qt Widgets here: dialogs built from templates are in TemplateDialog.h.

#include <cstdint>
#include <deque>
#include <functional>
#include <string>
#include <vector>

class QDialog;

namespace platform::ui {

inline constexpr int32_t kIdOkButton = 1;
inline constexpr int32_t kIdCancelButton = 2;

class ModalRunner {
public:
    virtual ~ModalRunner() = default;
    // Runs the dialog until it ends; returns its end code (QDialog::result()).
    virtual int32_t run(QDialog& dialog) = 0;
};

ModalRunner& CurrentModalRunner();

class ScopedModalRunner {
public:
    explicit ScopedModalRunner(ModalRunner& runner);
    ~ScopedModalRunner();
    ScopedModalRunner(const ScopedModalRunner&) = delete;
    ScopedModalRunner& operator=(const ScopedModalRunner&) = delete;

private:
    ModalRunner* previous_;
};

// A test's runner: each run hands the dialog to the next scripted step (which may look at it,
// fill it in and press its buttons) and returns the step's answer; without a step the run ends
// with Cancel. Titles of the dialogs run are recorded.
class ScriptedModalRunner final : public ModalRunner {
public:
    using Step = std::function<int32_t(QDialog& dialog)>;
    void then(Step step) { steps_.push_back(std::move(step)); }
    const std::vector<std::string>& titles() const { return titles_; }
    int32_t run(QDialog& dialog) override;

private:
    std::deque<Step> steps_;
    std::vector<std::string> titles_;
};

}  // namespace platform::ui
