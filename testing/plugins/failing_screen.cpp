// A screen library whose CreateScreen fails: it returns 0 and leaves the form slot empty.
#include "FixtureScreen.h"

KX_SCREEN_EXPORT int CreateScreen(void* /*parent*/, void** outScreen, const char* /*param*/) {
    *outScreen = nullptr;
    return 0;
}

KX_SCREEN_EXPORT int DestroyScreen(void* /*screen*/) {
    return 1;
}
