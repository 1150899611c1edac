// The plug-in exports of the quick-order rate panel library.

#include "KXBizManager/kit/BoardHostedPanel.h"
#include "KXCommonLib/kit/ScreenLibraryEntry.h"
#include "Scr2006Form.h"

KX_SCREEN_LIBRARY(Scr2006Form)

// The function takes the interface's name, so the class is named with its class-key here.
KX_SCREEN_ENTRY class BoardHostedPanel* BoardHostedPanel(void* screen) {
    if (screen == nullptr)
        return nullptr;
    auto* form = dynamic_cast<Scr2006Form*>(static_cast<CKXFormView*>(screen));
    return form;
}
