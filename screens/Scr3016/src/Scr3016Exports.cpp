// The screen library's exports: the order state history's form, made and destroyed for the
// screen framework.

#include "KXCommonLib/kit/ScreenLibraryEntry.h"
#include "Scr3016Form.h"

KX_SCREEN_LIBRARY(Scr3016, Scr3016Form)
