#pragma once
// One palette object per set of colours, for painting. Qt's style keeps the pictures it draws
// (a combo box's face, a button's panel) under the key of the palette they were drawn with, and
// every widget under a parent with a palette of its own is handed a new palette object, with a
// new key, each time it is made: a dialog opened again drew its controls anew and filled the
// picture cache with copies. Painting with the shared object of the same colours finds the
// pictures drawn before; other colours (another theme) are another object and drawn anew.
// UI thread only.

class QPalette;

namespace platform::ui {

// The shared palette whose colours equal palette's (every group and role); the current colour
// group is the caller's to set on a copy. A few recent sets of colours are kept.
const QPalette& SharedPalette(const QPalette& palette);

}  // namespace platform::ui
