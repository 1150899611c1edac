// The screen library's exports: the framework makes and destroys the cancel confirmation
// ("2020") through them.
#include "KXCommonLib/kit/ScreenLibraryEntry.h"
#include "Scr2020Form.h"

KX_SCREEN_LIBRARY(Scr2020, Scr2020Form)
