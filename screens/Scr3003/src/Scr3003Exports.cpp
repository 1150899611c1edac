// The screen library's exports: the working-order list's form, made and destroyed for the screen
// framework.

#include "KXCommonLib/kit/ScreenLibraryEntry.h"
#include "Scr3003Form.h"

KX_SCREEN_LIBRARY(Scr3003, Scr3003Form)
