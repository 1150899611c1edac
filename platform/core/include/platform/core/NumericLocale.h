#pragma once
// Numbers in text are read and written with a dot in every program of the system.
//
// Prices, amounts and rates pass through the C library (strtod, atof, printf's "%f"), which
// follow the process's LC_NUMERIC. Making a Qt application object sets the C library's locale from
// the environment (LC_ALL, LC_NUMERIC, LANG), so under a locale with a decimal comma "110.123"
// would read as 110 and 0.5 would print as "0,5". Each program therefore calls
// UseDotDecimalNumbers right after it makes its application object (and a program without one at
// the start of main), before any number is read or written.

// Everything declared below is this library's exported interface.
#pragma GCC visibility push(default)

namespace platform {

// Sets LC_NUMERIC back to "C" for the whole process; the other categories (messages, character
// types, collation) keep what the environment chose. Call it on the main thread before other
// threads read or write numbers. False when the C library refused, which it never does for "C".
bool UseDotDecimalNumbers();

}  // namespace platform

#pragma GCC visibility pop
