/*
 * Gives a test a folder of its own that is deleted with the object, and reads and writes whole
 * files as bytes.
 */
#include "kxtest/TempDir.h"

#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <sstream>

namespace kxtest {

TempDir::TempDir() {
    char pattern[] = "/tmp/kx-test-XXXXXX";
    const char* made = ::mkdtemp(pattern);
    path_ = made != nullptr ? made : "/tmp";
}

TempDir::~TempDir() {
    std::error_code ignored;
    // The path is /tmp itself when mkdtemp failed; that folder is shared and must not be deleted.
    if (path_ != "/tmp") {
        std::filesystem::remove_all(path_, ignored);
    }
}

std::string ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    // A file that cannot be opened gives an empty string, the same as an empty file.
    text << in.rdbuf();
    return text.str();
}

bool WriteFile(const std::string& path, const std::string& bytes) {
    std::error_code ignored;
    const std::filesystem::path parent = std::filesystem::path(path).parent_path();
    if (!parent.empty()) {
        // The error can be ignored: without the folder the open below fails, and the result is
        // false.
        std::filesystem::create_directories(parent, ignored);
    }
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << bytes;
    return static_cast<bool>(out);
}

}  // namespace kxtest
