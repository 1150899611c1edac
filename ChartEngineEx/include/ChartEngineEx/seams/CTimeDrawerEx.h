#pragma once
// CTimeDrawerEx: the drawer of the time axis's labels, separators and vertical grid.
//
// A time axis (CTimeDataCell) makes its drawer through MakeTimeDrawer when it is created, binds
// itself with SetTimeDataCell, passes the chart options with SetPropPoint, forwards every
// DrawTime to it and deletes it with itself. The drawer owns neither pointer.
//
// MakeTimeDrawer answers the chart's label drawer (TimeAxisDrawer, panes/TimeAxisDrawer.h) unless
// a factory is registered (SetTimeDrawerFactory). Tests put a recording drawer in place with
// ScopedTimeDrawerFactory (tests/kit/model/RecordingTimeDrawer.h).
//
// Layer: model. Qt-free, built into ChartEngineEx-base and tested under the sanitizer build.

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "platform/ui/Color.h"
#include "platform/ui/Geometry.h"

namespace platform::ui {
class DrawingContext;
class MemorySurface;
}  // namespace platform::ui

#pragma GCC visibility push(default)

// Declared inside the exported region: a class's visibility is fixed where it is first
// declared.
class CTimeDataCell;
class CProperties;

class CTimeDrawerEx {
public:
    CTimeDrawerEx() = default;
    virtual ~CTimeDrawerEx() = default;
    CTimeDrawerEx(const CTimeDrawerEx&) = delete;
    CTimeDrawerEx& operator=(const CTimeDrawerEx&) = delete;

    // Store the axis whose labels are drawn and the chart options it reads (both not owned).
    void SetTimeDataCell(CTimeDataCell* timeDataCell) { m_pTimeDataCell = timeDataCell; }
    void SetPropPoint(CProperties* properties) { m_pProperties = properties; }
    CTimeDataCell* GetTimeDataCell() const { return m_pTimeDataCell; }
    CProperties* GetPropPoint() const { return m_pProperties; }

    // Draws the axis into timeRect (chart window coordinates). workDC is the chart window's
    // off-screen surface; bitmap is not read. timeGridX receives the x positions of the
    // vertical grid lines (the caller empties it beforehand).
    virtual void DrawTime(const platform::ui::Rect& timeRect,
                          platform::ui::DrawingContext* screenDC,
                          platform::ui::DrawingContext* workDC, platform::ui::MemorySurface* bitmap,
                          platform::ui::ColorRef backColor, platform::ui::ColorRef frameColor,
                          platform::ui::ColorRef textColor, std::vector<uint32_t>& timeGridX,
                          platform::ui::DrawingContext* secondDC) = 0;

protected:
    CTimeDataCell* m_pTimeDataCell = nullptr;
    CProperties* m_pProperties = nullptr;
};

using TimeDrawerFactory = std::function<std::unique_ptr<CTimeDrawerEx>()>;

// A new drawer from the registered factory (never null).
std::unique_ptr<CTimeDrawerEx> MakeTimeDrawer();

// Registers the factory MakeTimeDrawer uses from now on; an empty one restores the chart's own
// label drawer.
void SetTimeDrawerFactory(TimeDrawerFactory factory);

// Puts a factory in place for a scope and restores the previous one.
class ScopedTimeDrawerFactory {
public:
    explicit ScopedTimeDrawerFactory(TimeDrawerFactory factory);
    ~ScopedTimeDrawerFactory();
    ScopedTimeDrawerFactory(const ScopedTimeDrawerFactory&) = delete;
    ScopedTimeDrawerFactory& operator=(const ScopedTimeDrawerFactory&) = delete;

private:
    TimeDrawerFactory previous_;
};

#pragma GCC visibility pop
