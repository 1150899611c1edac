#pragma once
// The bytes of a reply body as its chunks arrive, on the UI thread.
//
// Capacity grows geometrically through realloc. A large block is moved by remapping its pages
// (glibc's mremap), so growing neither copies the bytes received so far nor touches fresh memory
// twice: a reply of n bytes costs O(n) however it is cut, with no single step that stalls the
// thread on a copy of everything received before.

#include <cstddef>
#include <cstdlib>
#include <memory>

namespace kxl {

class ReplyBuffer {
public:
    // Appends the bytes unless the buffer would hold more than `limit` bytes or memory runs out;
    // false (and nothing appended) then.
    bool append(const char* bytes, std::size_t size, std::size_t limit);
    const char* data() const { return bytes_.get(); }
    std::size_t size() const { return size_; }
    std::size_t capacity() const { return capacity_; }
    // Frees the memory.
    void clear();

private:
    struct Free {
        void operator()(char* bytes) const { std::free(bytes); }
    };
    std::unique_ptr<char, Free> bytes_;
    std::size_t size_ = 0;
    std::size_t capacity_ = 0;
};

}  // namespace kxl
