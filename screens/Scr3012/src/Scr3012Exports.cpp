// The screen library's exports: the product terms' form, made and destroyed for the
// screen framework.

#include "KXCommonLib/kit/ScreenLibraryEntry.h"
#include "Scr3012Form.h"

KX_SCREEN_LIBRARY(Scr3012, Scr3012Form)
