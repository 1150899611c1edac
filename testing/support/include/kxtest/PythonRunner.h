#pragma once
// Runs a Python script of the test peers and collects what it prints, with a deadline.

#include <chrono>
#include <string>
#include <vector>

namespace kxtest {

struct PythonResult {
    int exitCode = -1;   // -1 when the script did not finish in time or could not start
    std::string output;  // its standard output
    std::string errors;  // its standard error
};

// Runs the configured Python interpreter with the arguments, feeding input on standard input. The
// process is killed when it runs past the deadline.
PythonResult runPython(const std::vector<std::string>& arguments, const std::string& input,
                       std::chrono::seconds deadline = std::chrono::seconds(30));

}  // namespace kxtest
