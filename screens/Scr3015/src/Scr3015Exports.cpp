// The screen library's exports: the commission rank's form, made and destroyed for the screen
// framework.

#include "KXCommonLib/kit/ScreenLibraryEntry.h"
#include "Scr3015Form.h"

KX_SCREEN_LIBRARY(Scr3015, Scr3015Form)
