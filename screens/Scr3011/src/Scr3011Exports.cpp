// The screen library's exports: the daily prices' form, made and destroyed for the screen
// framework.

#include "KXCommonLib/kit/ScreenLibraryEntry.h"
#include "Scr3011Form.h"

KX_SCREEN_LIBRARY(Scr3011, Scr3011Form)
