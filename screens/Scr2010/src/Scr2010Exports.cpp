// The plug-in exports of the If-Done and OCO order confirmation library.

#include "KXCommonLib/kit/ScreenLibraryEntry.h"
#include "Scr2010Form.h"

KX_SCREEN_LIBRARY(Scr2010, Scr2010Form)
