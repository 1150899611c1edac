/*
 * Creates the time drawer through a replaceable factory, falling back to TimeAxisDrawer when no
 * factory is set or the factory returns null.
 */
#include "ChartEngineEx/seams/CTimeDrawerEx.h"

#include <utility>

#include "ChartEngineEx/panes/TimeAxisDrawer.h"

namespace {

TimeDrawerFactory& RegisteredFactory() {
    static TimeDrawerFactory factory;
    return factory;
}

}  // namespace

std::unique_ptr<CTimeDrawerEx> MakeTimeDrawer() {
    if (const auto& factory = RegisteredFactory()) {
        if (auto drawer = factory()) {
            return drawer;
        }
    }
    return std::make_unique<TimeAxisDrawer>();
}

void SetTimeDrawerFactory(TimeDrawerFactory factory) {
    RegisteredFactory() = std::move(factory);
}

// The previous factory is held here until destruction, so nested scopes must end in reverse order
// to restore correctly.
ScopedTimeDrawerFactory::ScopedTimeDrawerFactory(TimeDrawerFactory factory)
    : previous_(std::exchange(RegisteredFactory(), std::move(factory))) {}

ScopedTimeDrawerFactory::~ScopedTimeDrawerFactory() {
    RegisteredFactory() = std::move(previous_);
}
