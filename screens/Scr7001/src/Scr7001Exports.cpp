// The screen library's exports: the customer notices' form, made and destroyed for the screen
// framework.

#include "KXCommonLib/kit/ScreenLibraryEntry.h"
#include "Scr7001Form.h"

KX_SCREEN_LIBRARY(Scr7001, Scr7001Form)
