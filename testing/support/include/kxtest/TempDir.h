#pragma once
// Temporary folders and whole-file reads and writes for tests.

#include <string>

namespace kxtest {

// A fresh folder under /tmp, removed with its contents on destruction. path() is "/tmp" itself
// (and nothing is removed) when no folder could be made.
class TempDir {
public:
    TempDir();
    ~TempDir();
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;
    const std::string& path() const { return path_; }
    std::string file(const std::string& name) const { return path_ + "/" + name; }

private:
    std::string path_;
};

// The whole file as bytes; empty when it cannot be read.
std::string ReadFile(const std::string& path);

// Replaces the file with the bytes, making its missing parent folders first; false when it
// could not be written.
bool WriteFile(const std::string& path, const std::string& bytes);

}  // namespace kxtest
