#pragma once
// System error numbers as ErrorInfo records, and window posting that reports its failure the
// same way.
//
// System error numbers are errno values, whose texts come from the C library. A few numbers of
// the window layer, above the errno range, have texts of their own (ERROR_INVALID_WINDOW_HANDLE).

#include <cstdint>

#include "platform/core/MessageQueue.h"

namespace kxl {

class ErrorInfo;

class SystemUtil {
public:
    // The target of a post is not a live window.
    static constexpr int32_t ERROR_INVALID_WINDOW_HANDLE = 1400;

    // Domain "System", the number as error code, the system's text for it (empty when the
    // system has none). The forms without a number use errno of the calling thread.
    static void getSystemErrorInfo(int32_t code, ErrorInfo* error);
    static void getSystemErrorInfo(ErrorInfo* error);
    // The same for the numbers of the HTTP layer: there is no separate message table for them
    // here, so the record gets the system's text for the number.
    static void getWinInetErrorInfo(int32_t code, ErrorInfo* error);
    static void getWinInetErrorInfo(ErrorInfo* error);
    // Any thread. Posts to the UI queue. With a deleter the queue owns the record from this call
    // on and frees it when the post fails. On failure *error (required) gets the system error of
    // the failure; on success it is not touched.
    static bool postWindowsMessage(platform::WindowHandle window, uint32_t message,
                                   platform::WParam wParam, platform::LParam lParam,
                                   ErrorInfo* error, platform::RecordDeleter deleter = nullptr);
};

}  // namespace kxl
