// The screen library's exports: the relay-order list's form, made and destroyed for the screen
// framework.

#include "KXCommonLib/kit/ScreenLibraryEntry.h"
#include "Scr3010Form.h"

KX_SCREEN_LIBRARY(Scr3010, Scr3010Form)
