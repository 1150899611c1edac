// The plug-in exports of the order confirmation library.

#include "KXCommonLib/kit/ScreenLibraryEntry.h"
#include "Scr2008Form.h"

KX_SCREEN_LIBRARY(Scr2008, Scr2008Form)
