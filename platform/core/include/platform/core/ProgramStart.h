#pragma once
// Starting another program of the install as a process of its own.
//
// The program is started with an argument vector (never through a shell, so blanks and any other
// character in its path or arguments mean nothing special) in the working folder given, detached
// from the caller: it goes on when the caller ends, and the caller never waits for it.
//
// UI thread or any thread; no event loop needed.

#include <string>
#include <vector>

// Everything declared below is this library's exported interface.
#pragma GCC visibility push(default)

namespace platform {

// True when the program could be started; false when it does not exist, cannot be run, or no
// process could be made.
bool StartDetachedProgram(const std::string& program, const std::vector<std::string>& arguments,
                          const std::string& workingFolder);

}  // namespace platform

#pragma GCC visibility pop
