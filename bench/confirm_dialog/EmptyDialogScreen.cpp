// The benchmark's reference screen: an empty form of the size the If-Done-OCO confirmation has
// once its order-number row is left out (434 x 259).
#include "KXCommonLib/forms/CKXFormView.h"

#define KX_SCREEN_EXPORT extern "C" __attribute__((visibility("default")))

KX_SCREEN_EXPORT int CreateScreen(void* parent, void** outScreen, const char* /*parameter*/) {
    auto* form = new CKXFormView;
    if (!form->Create(static_cast<QWidget*>(parent), platform::ui::Rect{0, 0, 434, 259})) {
        delete form;
        return 0;
    }
    *outScreen = form;
    return 1;
}

KX_SCREEN_EXPORT int DestroyScreen(void* screen) {
    auto* form = static_cast<CKXFormView*>(screen);
    form->OnDestroy();
    delete form;
    return 1;
}
