#pragma once
// The program's run from its command line to its exit code, as main() runs it.
//
// It makes the Qt application (numbers then go back to a dot, NumericLocale.h), registers the
// font substitutions, starts the message pump, and runs the application object: the start-up with
// the login dialog and the start-up load behind its progress dialog, the event loop, and the
// exit. Dialogs and message boxes run through the UI layer's modal runners, so a caller that
// installed scripted ones before the call plays the user.
//
// Main thread only; once per process (it makes the process's QApplication).

// argc and argv as main() received them; the exit code.
int RunQuorvexZentiq(int argc, char** argv);
