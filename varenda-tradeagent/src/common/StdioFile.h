#pragma once
// A C stdio file owned by a std::unique_ptr, closed when the owner goes.

#include <cstdio>
#include <memory>

namespace kxl {

struct StdioFileCloser {
    void operator()(std::FILE* file) const { std::fclose(file); }
};

using StdioFile = std::unique_ptr<std::FILE, StdioFileCloser>;

}  // namespace kxl
