#pragma once
// Whether this install's program runs: a process of the same user whose executable is the
// install's "Quorvex Zentiq" (by its resolved path, so another install's copy or a process of
// another user does not count). Reads /proc; plain code, any thread.

#include <string>

namespace launcher::update {

bool ProgramRunsFromInstall(const std::string& installFolder);

}  // namespace launcher::update
