#pragma once
// Error records of the chart-data service.

#include <string>

#include "tradeagent-api/ErrorInfo.h"
#include "tradeagent-api/VodavoZeverConstants.h"
#include "varenda-tradeagent/VarendaVuzadiFxConstants.h"

namespace kxl::chart {

// An error of the real-time feed (component 7) in the agent's domain.
inline ErrorInfo feedError(int32_t code, std::string message, ErrorTypeHint hint) {
    return ErrorInfo::make(VarendaVuzadiFxConstants::ComponentCode_ChartService,
                           VodavoZeverConstants::ErrorDomain_VodavoZever, code, std::move(message),
                           hint);
}

}  // namespace kxl::chart
