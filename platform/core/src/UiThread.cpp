/*
 * Tells callers whether they run on the UI thread, and reports or, if so built, aborts when they
 * do not.
 */
#include "platform/core/UiThread.h"

#include <cstdio>
#include <cstdlib>

#include "platform/core/MessageQueue.h"

namespace platform {

bool CheckUiThread(const char* where) {
    if (MessageQueue::ui().isUiThread())
        return true;
    std::fprintf(stderr, "%s called off the UI thread\n", where);
#ifdef KX_UI_THREAD_CHECK_ABORTS
    std::abort();
#endif
    return false;
}

}  // namespace platform
