#include "ChartEngineEx/seams/CTimeDrawerEx.h"

#include <utility>

namespace {

// Until the chart window's library registers its drawer, an axis draws no labels.
class SilentTimeDrawer final : public CTimeDrawerEx {
public:
    void DrawTime(const platform::ui::Rect&, platform::ui::DrawingContext*,
                  platform::ui::DrawingContext*, platform::ui::MemorySurface*,
                  platform::ui::ColorRef, platform::ui::ColorRef, platform::ui::ColorRef,
                  std::vector<uint32_t>&, platform::ui::DrawingContext*) override {}
};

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
    return std::make_unique<SilentTimeDrawer>();
}

void SetTimeDrawerFactory(TimeDrawerFactory factory) {
    RegisteredFactory() = std::move(factory);
}

ScopedTimeDrawerFactory::ScopedTimeDrawerFactory(TimeDrawerFactory factory)
    : previous_(std::exchange(RegisteredFactory(), std::move(factory))) {}

ScopedTimeDrawerFactory::~ScopedTimeDrawerFactory() {
    RegisteredFactory() = std::move(previous_);
}
