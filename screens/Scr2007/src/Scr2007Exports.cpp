// The screen library's exports: the framework makes and destroys the order change screen through
// them.
#include "KXCommonLib/kit/ScreenLibraryEntry.h"
#include "Scr2007Form.h"

KX_SCREEN_LIBRARY(Scr2007, Scr2007Form)
