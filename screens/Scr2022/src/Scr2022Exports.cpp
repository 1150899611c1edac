// The screen library's exports: the framework makes and destroys the cancel confirmation
// ("2022", "2024") through them.
#include "KXCommonLib/kit/ScreenLibraryEntry.h"
#include "Scr2022Form.h"

KX_SCREEN_LIBRARY(Scr2022, Scr2022Form)
