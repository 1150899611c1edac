#pragma once
// A time-axis drawer for tests: it draws nothing and records every DrawTime with its
// arguments, and can hand back grid positions for the caller to use.

#include <cstdint>
#include <vector>

#include "ChartEngineEx/seams/CTimeDrawerEx.h"

class RecordingTimeDrawer final : public CTimeDrawerEx {
public:
    struct Call {
        platform::ui::Rect timeRect;
        platform::ui::DrawingContext* screenDC = nullptr;
        platform::ui::DrawingContext* workDC = nullptr;
        platform::ui::MemorySurface* bitmap = nullptr;
        platform::ui::ColorRef backColor = 0;
        platform::ui::ColorRef frameColor = 0;
        platform::ui::ColorRef textColor = 0;
        platform::ui::DrawingContext* secondDC = nullptr;
        // The axis and options bound when the call was made.
        CTimeDataCell* timeDataCell = nullptr;
        CProperties* properties = nullptr;
        size_t gridSizeOnEntry = 0;  // what the caller left in the grid array
    };

    void DrawTime(const platform::ui::Rect& timeRect, platform::ui::DrawingContext* screenDC,
                  platform::ui::DrawingContext* workDC, platform::ui::MemorySurface* bitmap,
                  platform::ui::ColorRef backColor, platform::ui::ColorRef frameColor,
                  platform::ui::ColorRef textColor, std::vector<uint32_t>& timeGridX,
                  platform::ui::DrawingContext* secondDC) override {
        calls.push_back({timeRect, screenDC, workDC, bitmap, backColor, frameColor, textColor,
                         secondDC, m_pTimeDataCell, m_pProperties, timeGridX.size()});
        timeGridX.insert(timeGridX.end(), gridToReturn.begin(), gridToReturn.end());
    }

    std::vector<Call> calls;
    std::vector<uint32_t> gridToReturn;  // appended to timeGridX on every call
};
