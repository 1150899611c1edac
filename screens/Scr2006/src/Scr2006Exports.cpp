// The entry points of the quick-order rate panel, which its plug-in hands its exports on to.

#include "KXBizManager/kit/BoardHostedPanel.h"
#include "KXCommonLib/kit/ScreenLibraryEntry.h"
#include "Scr2006Form.h"

KX_SCREEN_LIBRARY(Scr2006, Scr2006Form)

// The panel's board interface, the plug-in's "BoardHostedPanel".
KX_SCREEN_ENTRY BoardHostedPanel* Scr2006_BoardHostedPanel(void* screen) {
    if (screen == nullptr)
        return nullptr;
    auto* form = dynamic_cast<Scr2006Form*>(static_cast<CKXFormView*>(screen));
    return form;
}
