/*
 * Resets and copies closing conditions, where a CClosePositionCondition keeps its own version
 * through both.
 */
#include "KXBizManager/records/CCloseCondition.h"

#include <utility>

void CClosePositionCondition::Clear() {
    std::string keptVersion = std::move(version);
    *this = CClosePositionCondition();
    version = std::move(keptVersion);
}

void CClosePositionCondition::DataCopy(const CClosePositionCondition& source) {
    if (&source == this) {
        return;
    }
    std::string keptVersion = std::move(version);
    *this = source;
    version = std::move(keptVersion);
}

// Only these three numbers are reset; contractId, version and conditionPrice keep their values.
void CCloseCondition::Clear() {
    closeQty = 0;
    closeValue2 = 0;
    closeValue3 = 0;
}
