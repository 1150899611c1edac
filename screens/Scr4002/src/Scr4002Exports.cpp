/*
 * Exports the functions through which the screen framework makes and destroys Scr4002Form.
 */
#include "KXCommonLib/kit/ScreenLibraryEntry.h"
#include "Scr4002Form.h"

KX_SCREEN_LIBRARY(Scr4002, Scr4002Form)
