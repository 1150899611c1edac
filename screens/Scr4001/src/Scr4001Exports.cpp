/*
 * Exports Scr4001Form to the screen framework as screen library Scr4001.
 */
#include "KXCommonLib/kit/ScreenLibraryEntry.h"
#include "Scr4001Form.h"

KX_SCREEN_LIBRARY(Scr4001, Scr4001Form)
