// The screen library's exports: the rate board's form, made and destroyed for the screen
// framework.

#include <QWidget>

#include "Scr3001Form.h"

#define KX_SCREEN_EXPORT extern "C" __attribute__((visibility("default")))

KX_SCREEN_EXPORT int CreateScreen(void* parent, void** outScreen, const char* /*parameter*/) {
    if (!outScreen) {
        return 0;
    }
    auto* form = new Scr3001Form();
    if (!form->CreateForm(static_cast<QWidget*>(parent))) {
        delete form;
        return 0;
    }
    *outScreen = static_cast<CKXFormView*>(form);
    return 1;
}

KX_SCREEN_EXPORT int DestroyScreen(void* screen) {
    if (screen) {
        auto* form = static_cast<CKXFormView*>(screen);
        form->OnDestroy();
        delete form;
    }
    return 1;
}

#undef KX_SCREEN_EXPORT
