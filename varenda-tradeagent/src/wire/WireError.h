#pragma once

// Error reporting shared by the gateway-format converters.

#include <cstdarg>

namespace kxl {

class ErrorInfo;

namespace wire {

// Fills the error with the converters' failure: domain VodavoZever, code ERR_InvalidMessageData,
// the system-error hint, and a message that starts with the source location ("file: line: ")
// followed by the formatted text. The component code stays as the caller set it.
void setInvalidMessageData(ErrorInfo* error, const char* file, int line, const char* format, ...)
    __attribute__((format(printf, 4, 5)));

}  // namespace wire
}  // namespace kxl

#define KX_WIRE_ERROR(error, ...) \
    ::kxl::wire::setInvalidMessageData((error), __FILE_NAME__, __LINE__, __VA_ARGS__)
