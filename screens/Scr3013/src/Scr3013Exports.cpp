// The screen library's exports: the executed-contracts dialog's form, made and destroyed for the
// screen framework.

#include "KXCommonLib/kit/ScreenLibraryEntry.h"
#include "Scr3013Form.h"

KX_SCREEN_LIBRARY(Scr3013, Scr3013Form)
