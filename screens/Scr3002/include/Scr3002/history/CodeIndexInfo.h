#pragma once
// The ids the chart window gave the chart screen's last build: its time axis, the price series
// with its pane and drawing, and the volume series with its pane; -1 while there is none.

#include <cstdint>

struct CODEINDEXINFO {
    int32_t m_nTimeIndex = -1;     // time axis
    int32_t m_nDataIndex = -1;     // price series
    int32_t m_nRegionIndex = -1;   // price pane
    int32_t m_nDrawIndex = -1;     // drawing of the price series
    int32_t m_nVolumeIndex = -1;   // volume series
    int32_t m_nVolumeRegion = -1;  // volume pane

    // Every id back to none (the chart was cleared).
    void Reset() { *this = CODEINDEXINFO(); }
};
