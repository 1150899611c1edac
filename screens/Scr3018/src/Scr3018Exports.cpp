// The screen library's exports: the trading calendar's form, made and destroyed for the screen
// framework.

#include "KXCommonLib/kit/ScreenLibraryEntry.h"
#include "Scr3018Form.h"

KX_SCREEN_LIBRARY(Scr3018, Scr3018Form)
