/*
 * Fills ErrorInfo records from error numbers. The public forms all end in getSystemErrorInfo(code,
 * error), which takes its text from SystemText, and a failed post is reported through the same
 * path.
 */
#include "common/SystemUtil.h"

#include <cerrno>
#include <cstring>
#include <string>

#include "tradeagent-api/ErrorInfo.h"

namespace kxl {
namespace {

std::string SystemText(int32_t code) {
    // Tested first because 1400 would pass the range check below, and the C library has no text
    // for it.
    if (code == SystemUtil::ERROR_INVALID_WINDOW_HANDLE) {
        return "Invalid window handle.";
    }
    if (code <= 0 || code >= 4096) {
        return {};
    }
    char buffer[256] = {};
    // GNU strerror_r returns the text, which may or may not be in the buffer.
    const char* text = ::strerror_r(code, buffer, sizeof buffer);
    std::string result = text != nullptr ? text : "";
    // glibc answers an unknown number with "Unknown error N"; that counts as no text.
    if (result.rfind("Unknown error", 0) == 0) {
        return {};
    }
    return result;
}

}  // namespace

void SystemUtil::getSystemErrorInfo(int32_t code, ErrorInfo* error) {
    if (error == nullptr) {
        return;
    }
    error->setDomain(ErrorInfo::ErrorDomain_System);
    error->setErrorCode(code);
    error->setErrorMessage(SystemText(code));
}

void SystemUtil::getSystemErrorInfo(ErrorInfo* error) {
    // errno is read only here, so nothing that may change it should run between the failed call
    // and this one.
    getSystemErrorInfo(errno, error);
}

void SystemUtil::getWinInetErrorInfo(int32_t code, ErrorInfo* error) {
    getSystemErrorInfo(code, error);
}

void SystemUtil::getWinInetErrorInfo(ErrorInfo* error) {
    getWinInetErrorInfo(errno, error);
}

bool SystemUtil::postWindowsMessage(platform::WindowHandle window, uint32_t message,
                                    platform::WParam wParam, platform::LParam lParam,
                                    ErrorInfo* error, platform::RecordDeleter deleter) {
    const auto status = platform::MessageQueue::ui().post(window, message, wParam, lParam, deleter);
    if (status == platform::PostStatus::Posted) {
        return true;
    }
    getSystemErrorInfo(ERROR_INVALID_WINDOW_HANDLE, error);
    return false;
}

}  // namespace kxl
