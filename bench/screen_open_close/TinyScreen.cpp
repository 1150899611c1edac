// The benchmark's tiny screen: an empty 300 x 200 form.
#include "KXCommonLib/forms/CKXFormView.h"

#define KX_SCREEN_EXPORT extern "C" __attribute__((visibility("default")))

KX_SCREEN_EXPORT int CreateScreen(void* parent, void** outScreen, const char* /*parameter*/) {
    auto* form = new CKXFormView;
    if (!form->Create(static_cast<QWidget*>(parent), platform::ui::Rect{0, 0, 300, 200})) {
        // On failure the form is freed here and *outScreen stays unwritten, so the caller has
        // nothing to destroy.
        delete form;
        return 0;
    }
    *outScreen = form;
    return 1;
}

KX_SCREEN_EXPORT int DestroyScreen(void* screen) {
    // A void* carries no type, so this cast must match the pointer type CreateScreen stored.
    delete static_cast<CKXFormView*>(screen);
    return 1;
}
