// The screen library's exports: the chart screen's form, made and destroyed for the screen
// framework.

#include "KXCommonLib/kit/ScreenLibraryEntry.h"
#include "Scr3002Form.h"

KX_SCREEN_LIBRARY(Scr3002, Scr3002Form)
