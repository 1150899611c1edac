// A screen library without DestroyScreen.
#include "FixtureScreen.h"

namespace {
FixtureForm form;
}

KX_SCREEN_EXPORT int CreateScreen(void* parent, void** outScreen, const char* param) {
    RecordCreate(form, parent, param);
    *outScreen = &form;
    return 1;
}
