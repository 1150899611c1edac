// The product's window icon, Image/varenda.ico of the install folder, which every dialog frame
// and child frame shows.
#pragma once

#include <QIcon>

// The icon of the current install folder, decoded once per folder and shared by every window
// that shows it (decoding it at each opening cost a dialog more than building its window). A null
// icon when the install has no such file. UI thread only.
QIcon ProductWindowIcon();
