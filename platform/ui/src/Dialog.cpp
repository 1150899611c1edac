/*
 * Dialogs run through a replaceable runner, by default one that calls exec(). ScopedModalRunner
 * swaps in another, which must outlive the scope, and scopes must end in reverse order.
 */
#include "platform/ui/Dialog.h"

#include <QDialog>

namespace platform::ui {

namespace {

class QtModalRunner final : public ModalRunner {
public:
    int32_t run(QDialog& dialog) override { return dialog.exec(); }
};

ModalRunner*& CurrentModalRunnerSlot() {
    static QtModalRunner qtRunner;
    static ModalRunner* current = &qtRunner;
    return current;
}

}  // namespace

ModalRunner& CurrentModalRunner() {
    return *CurrentModalRunnerSlot();
}

ScopedModalRunner::ScopedModalRunner(ModalRunner& runner) : previous_(CurrentModalRunnerSlot()) {
    CurrentModalRunnerSlot() = &runner;
}

ScopedModalRunner::~ScopedModalRunner() {
    CurrentModalRunnerSlot() = previous_;
}

// The title is recorded even when no step is left and the dialog is answered as cancelled.
int32_t ScriptedModalRunner::run(QDialog& dialog) {
    titles_.push_back(dialog.windowTitle().toStdString());
    if (steps_.empty())
        return kIdCancelButton;
    // Removed from the queue before it runs, so a step that opens another dialog gets the
    // following step.
    Step step = std::move(steps_.front());
    steps_.pop_front();
    return step(dialog);
}

}  // namespace platform::ui
