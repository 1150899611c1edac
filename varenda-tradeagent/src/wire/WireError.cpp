/*
 * Builds the converters' failure report from a source location of limited length and a formatted
 * text of any length, then stores it in the caller's error.
 */
#include "wire/WireError.h"

#include <cstdio>
#include <string>

#include "tradeagent-api/ErrorInfo.h"
#include "tradeagent-api/VodavoZeverConstants.h"

namespace kxl::wire {

void setInvalidMessageData(ErrorInfo* error, const char* file, int line, const char* format, ...) {
    if (!error) {
        return;
    }
    char location[128];
    // A long file name is cut to fit the array, which can cost the line number.
    std::snprintf(location, sizeof location, "%s: %d: ", file, line);
    std::string message(location);

    va_list args;
    va_start(args, format);
    va_list copy;
    va_copy(copy, args);
    const int needed = std::vsnprintf(nullptr, 0, format, copy);
    va_end(copy);
    // If formatting fails or yields nothing, the message is the location alone.
    if (needed > 0) {
        const std::size_t start = message.size();
        message.resize(start + static_cast<std::size_t>(needed) + 1);
        std::vsnprintf(message.data() + start, static_cast<std::size_t>(needed) + 1, format, args);
        message.resize(start + static_cast<std::size_t>(needed));
    }
    va_end(args);

    error->setDomain(VodavoZeverConstants::ErrorDomain_VodavoZever);
    error->setErrorCode(VodavoZeverConstants::ERR_InvalidMessageData);
    error->setErrorMessage(std::move(message));
    error->setTypeHint(ErrorTypeHint::SystemError);
}

}  // namespace kxl::wire
