// A screen library without CreateScreen.
#include "FixtureScreen.h"

KX_SCREEN_EXPORT int DestroyScreen(void* /*screen*/) {
    return 1;
}
