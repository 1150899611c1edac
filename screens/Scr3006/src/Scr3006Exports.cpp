// The screen library's exports: the execution history's form, made and destroyed for the screen
// framework.

#include "KXCommonLib/kit/ScreenLibraryEntry.h"
#include "Scr3006Form.h"

KX_SCREEN_LIBRARY(Scr3006, Scr3006Form)
