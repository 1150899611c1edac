// The screen library's exports: the viewer's form, made and destroyed for the screen framework.

#include "KXCommonLib/kit/ScreenLibraryEntry.h"
#include "Scr7002Form.h"

KX_SCREEN_LIBRARY(Scr7002, Scr7002Form)
