// The screen library's exports: the order history detail's form, made and destroyed for the
// screen framework.

#include "KXCommonLib/kit/ScreenLibraryEntry.h"
#include "Scr3017Form.h"

KX_SCREEN_LIBRARY(Scr3017, Scr3017Form)
