// The screen library's exports: the news list's form, made and destroyed for the screen
// framework.

#include "KXCommonLib/kit/ScreenLibraryEntry.h"
#include "Scr8002Form.h"

KX_SCREEN_LIBRARY(Scr8002, Scr8002Form)
