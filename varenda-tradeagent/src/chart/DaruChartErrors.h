#pragma once
// Error records of the chart-data service.

#include <string>

#include "tradeagent-api/ErrorInfo.h"
#include "tradeagent-api/StringData.h"
#include "tradeagent-api/VodavoZeverConstants.h"
#include "varenda-tradeagent/VarendaVuzadiFxConstants.h"

namespace kxl::chart {

enum class TypeHint { None, NetworkFailure, SystemError };

inline void setTypeHint(ErrorInfo& error, TypeHint hint) {
    if (hint == TypeHint::NetworkFailure) {
        error.setUserInfo(ErrorInfo::KxKey_ErrorTypeHint,
                          new StringData(ErrorInfo::ErrorType_NetworkFailure));
    } else if (hint == TypeHint::SystemError) {
        error.setUserInfo(ErrorInfo::KxKey_ErrorTypeHint,
                          new StringData(ErrorInfo::ErrorType_SystemError));
    }
}

// An error of the real-time feed (component 7) in the agent's domain.
inline ErrorInfo feedError(int32_t code, std::string message, TypeHint hint) {
    ErrorInfo error(VarendaVuzadiFxConstants::ComponentCode_ChartService,
                    VodavoZeverConstants::ErrorDomain_VodavoZever, code, std::move(message));
    setTypeHint(error, hint);
    return error;
}

}  // namespace kxl::chart
