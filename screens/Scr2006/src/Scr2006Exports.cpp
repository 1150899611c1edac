// The plug-in exports of the quick-order rate panel library.

#include "KXBizManager/kit/BoardHostedPanel.h"
#include "Scr2006Form.h"

#define KX_SCREEN_EXPORT extern "C" __attribute__((visibility("default")))

KX_SCREEN_EXPORT int CreateScreen(void* parent, void** outScreen, const char* /*parameter*/) {
    if (outScreen == nullptr)
        return 0;
    auto* form = new Scr2006Form();
    if (!form->CreateForm(static_cast<QWidget*>(parent))) {
        delete form;
        return 0;
    }
    // The screen pointer is the form's CKXFormView.
    *outScreen = static_cast<CKXFormView*>(form);
    return 1;
}

KX_SCREEN_EXPORT int DestroyScreen(void* screen) {
    if (screen != nullptr) {
        auto* form = static_cast<CKXFormView*>(screen);
        form->OnDestroy();
        delete form;
    }
    return 1;
}

// The function takes the interface's name, so the class is named with its class-key here.
KX_SCREEN_EXPORT class BoardHostedPanel* BoardHostedPanel(void* screen) {
    if (screen == nullptr)
        return nullptr;
    auto* form = dynamic_cast<Scr2006Form*>(static_cast<CKXFormView*>(screen));
    return form;
}

#undef KX_SCREEN_EXPORT
