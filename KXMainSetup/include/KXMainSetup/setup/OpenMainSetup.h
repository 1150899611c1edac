#pragma once
// The settings library's one entry from outside: the main program looks OpenMainSetup up by
// name in libKXMainSetup.so and calls it with the id of the settings command the user chose.
// It runs the settings dialog modally on the caller's UI thread, with that command's page
// selected when the page list has it, and returns 1 when the dialog has closed.
//
// Layer: Qt. Built into KXMainSetup over Qt Widgets; model code never includes it.

#pragma GCC visibility push(default)

extern "C" int OpenMainSetup(int menuId);

#pragma GCC visibility pop
