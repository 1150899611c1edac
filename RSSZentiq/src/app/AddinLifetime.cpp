/*
 * Ends the program through a hook when the idle limit runs out with neither Calc linked nor a
 * connection, or at once when ProgramGone finds Calc unlinked.
 */
#include "app/AddinLifetime.h"

namespace rss {

AddinLifetime::AddinLifetime(Hooks hooks, std::chrono::milliseconds idleLimit)
    : hooks_(std::move(hooks)) {
    idle_.setSingleShot(true);
    idle_.setInterval(idleLimit);
    QObject::connect(&idle_, &QTimer::timeout, [this] {
        if (unserved()) {
            hooks_.end();
        }
    });
}

bool AddinLifetime::unserved() const {
    return !hooks_.calcLinked() && !hooks_.connected();
}

void AddinLifetime::ProgramGone() {
    if (!hooks_.calcLinked()) {
        idle_.stop();
        hooks_.end();
        return;
    }
    Changed();
}

void AddinLifetime::Changed() {
    if (!unserved()) {
        // A running countdown is left alone, so repeated calls while unserved don't postpone the
        // end.
        idle_.stop();
    } else if (!idle_.isActive()) {
        idle_.start();
    }
}

}  // namespace rss
