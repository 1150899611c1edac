// The screen library's exports: the framework makes and destroys screens 2032 and 2035 through
// them.
#include "KXCommonLib/kit/ScreenLibraryEntry.h"
#include "Scr2032Form.h"

KX_SCREEN_LIBRARY(Scr2032, Scr2032Form)
