// The screen library's exports: the account information's form, made and destroyed for the
// screen framework.

#include "KXCommonLib/kit/ScreenLibraryEntry.h"
#include "Scr3014Form.h"

KX_SCREEN_LIBRARY(Scr3014, Scr3014Form)
