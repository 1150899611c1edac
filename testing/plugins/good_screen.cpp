// A screen library whose create and destroy both succeed; they count their calls in the form.
#include "FixtureScreen.h"

namespace {
FixtureForm form;
}

KX_SCREEN_EXPORT int CreateScreen(void* parent, void** outScreen, const char* param) {
    RecordCreate(form, parent, param);
    *outScreen = &form;
    return 1;
}

KX_SCREEN_EXPORT int DestroyScreen(void* screen) {
    if (screen)
        ++static_cast<FixtureForm*>(screen)->destroyCalls;
    return 1;
}
