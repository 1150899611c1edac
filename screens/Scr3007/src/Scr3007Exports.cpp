/*
 * Passes Scr3007Form to the screen library's entry macro under the name Scr3007.
 */
#include "KXCommonLib/kit/ScreenLibraryEntry.h"
#include "Scr3007Form.h"

KX_SCREEN_LIBRARY(Scr3007, Scr3007Form)
