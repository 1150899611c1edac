#pragma once
// The notices the version information shows under the version: the libraries the program is
// built on, each with its licence's short name and its copyright notice.

#include <string>

// The notices as plain text, one paragraph per library, for a read-only text box.
std::string ProductNoticesText();
