// The order entry screen's entry points, which its plug-in's "CreateScreen" and "DestroyScreen"
// hand on to: the framework makes and destroys the screen through them.
#include "KXCommonLib/bridge/CVodavoZeverWnd.h"
#include "KXCommonLib/kit/ScreenLibraryEntry.h"
#include "Scr2001Form.h"

KX_SCREEN_ENTRY int Scr2001_CreateScreen(void* parent, void** outScreen, const char* parameter) {
    if (outScreen == nullptr)
        return 0;
    *outScreen = nullptr;
    auto* form = new Scr2001Form();
    if (!form->Create(static_cast<QWidget*>(parent))) {
        delete form;
        return 0;
    }
    if (parameter != nullptr)
        form->SetScreenParameter(parameter);
    form->show();
    *outScreen = static_cast<CKXFormView*>(form);
    return 1;
}

KX_SCREEN_ENTRY int Scr2001_DestroyScreen(void* screen) {
    return kxkit::DestroyScreenForm(screen);
}
