// The plug-in exports of the order receipt library.

#include "KXCommonLib/kit/ScreenLibraryEntry.h"
#include "Scr2099Form.h"

KX_SCREEN_LIBRARY(Scr2099, Scr2099Form)
