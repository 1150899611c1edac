// The screen library's exports: the order inquiry list's form, made and destroyed for the screen
// framework.

#include "KXCommonLib/kit/ScreenLibraryEntry.h"
#include "Scr3005Form.h"

KX_SCREEN_LIBRARY(Scr3005, Scr3005Form)
