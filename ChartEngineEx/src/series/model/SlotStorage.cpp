// The memory of a slot array: heap memory for short arrays, a mapping that grows in front by
// moving its pages for long ones.
#include <sys/mman.h>
#include <unistd.h>

#include <new>

#include "ChartEngineEx/series/SlotArray.h"

namespace {

size_t PageBytes() {
    static const size_t page = static_cast<size_t>(::sysconf(_SC_PAGESIZE));
    return page;
}

size_t WholePages(size_t bytes) {
    const size_t page = PageBytes();
    return (bytes + page - 1) / page * page;
}

void* MapBytes(size_t bytes) {
    void* const at =
        ::mmap(nullptr, bytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    return at == MAP_FAILED ? nullptr : at;
}

}  // namespace

SlotStorage::SlotStorage(size_t capacity) {
    if (capacity == 0) {
        return;
    }
    if (capacity < kMappedSlots) {
        slots_ = new int32_t[capacity];
        capacity_ = capacity;
        return;
    }
    const size_t bytes = WholePages(capacity * sizeof(int32_t));
    void* const at = MapBytes(bytes);
    if (at == nullptr) {
        throw std::bad_alloc();
    }
    slots_ = static_cast<int32_t*>(at);
    capacity_ = bytes / sizeof(int32_t);
    segments_.push_back(bytes);
}

SlotStorage::~SlotStorage() {
    if (slots_ == nullptr) {
        return;
    }
    if (segments_.empty()) {
        delete[] slots_;
        return;
    }
    size_t bytes = 0;
    for (const size_t segment : segments_) {
        bytes += segment;
    }
    ::munmap(slots_, bytes);
}

size_t SlotStorage::GrowFrontInPlace(size_t count) {
    if (segments_.empty() || count == 0) {
        return 0;
    }
    const size_t added = WholePages(count * sizeof(int32_t));
    size_t held = 0;
    for (const size_t segment : segments_) {
        held += segment;
    }
    char* const base = static_cast<char*>(MapBytes(added + held));
    if (base == nullptr) {
        return 0;
    }
    // Each part moves over the new mapping's tail in order, behind the added pages; a part the
    // kernel will not move leaves the mapping as it was (the parts moved so far come back).
    char* from = reinterpret_cast<char*>(slots_);
    char* to = base + added;
    size_t moved = 0;
    for (; moved < segments_.size(); ++moved) {
        const size_t segment = segments_[moved];
        if (::mremap(from, segment, segment, MREMAP_MAYMOVE | MREMAP_FIXED, to) == MAP_FAILED) {
            break;
        }
        from += segment;
        to += segment;
    }
    if (moved < segments_.size()) {
        from = reinterpret_cast<char*>(slots_);
        to = base + added;
        for (size_t i = 0; i < moved; ++i) {
            ::mremap(to, segments_[i], segments_[i], MREMAP_MAYMOVE | MREMAP_FIXED, from);
            from += segments_[i];
            to += segments_[i];
        }
        ::munmap(base, added + held);
        return 0;
    }
    slots_ = reinterpret_cast<int32_t*>(base);
    capacity_ += added / sizeof(int32_t);
    segments_.insert(segments_.begin(), added);
    return added / sizeof(int32_t);
}
