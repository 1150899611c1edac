/*
 * Returns the left index width, or the gap when option, scale and count allow.
 */
#include "ChartEngineEx/records/CProperties.h"

int32_t CProperties::GetIndexWidth(int32_t withScale) const {
    if (m_nIndexDisplayOpt == 0 && withScale != 0 && m_nLeftScaleCnt <= 0) {
        return m_nLeftIndexGap;
    }
    return m_nLeftIndexWidth;
}
