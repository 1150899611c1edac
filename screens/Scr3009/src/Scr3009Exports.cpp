// The screen library's exports: the cash in/out history's form, made and destroyed for the
// screen framework.

#include "KXCommonLib/kit/ScreenLibraryEntry.h"
#include "Scr3009Form.h"

KX_SCREEN_LIBRARY(Scr3009, Scr3009Form)
