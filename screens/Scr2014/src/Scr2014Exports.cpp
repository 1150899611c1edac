// The plug-in exports of the If-Done-OCO order confirmation library.

#include "KXCommonLib/kit/ScreenLibraryEntry.h"
#include "Scr2014Form.h"

KX_SCREEN_LIBRARY(Scr2014, Scr2014Form)
