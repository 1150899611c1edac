// The screen library's exports: the rate board's form, made and destroyed for the screen
// framework.

#include "KXCommonLib/kit/ScreenLibraryEntry.h"
#include "Scr3001Form.h"

KX_SCREEN_LIBRARY(Scr3001, Scr3001Form)
