#pragma once

// Everything declared below is this library's exported interface.
#pragma GCC visibility push(default)
// The check at the entry points of the agent and the services: they run on the UI thread only
// (the thread of MessageQueue::ui()), and reference counts are not atomic, so a call from another
// thread is a programming error. The sanitizer build aborts on it, so tests find it; other builds
// write one line to standard error and go on.

namespace platform {

// True on the UI thread. Elsewhere: aborts when built with KX_UI_THREAD_CHECK_ABORTS, otherwise
// logs "<where> called off the UI thread" and returns false.
bool CheckUiThread(const char* where);

}  // namespace platform

#define KX_CHECK_UI_THREAD() ::platform::CheckUiThread(__func__)

#pragma GCC visibility pop
