// The screen library's exports: the framework makes and destroys the cancel confirmation
// ("2026") through them.
#include "KXCommonLib/kit/ScreenLibraryEntry.h"
#include "Scr2026Form.h"

KX_SCREEN_LIBRARY(Scr2026, Scr2026Form)
