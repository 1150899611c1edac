// The memory of a slot array: heap memory for short arrays, a mapping with address space
// reserved in front for long ones, which grows into its reservation and, past it, moves its
// pages behind a new one.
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

// A mapping of `reserved` + `bytes` bytes whose first `reserved` bytes are inaccessible address
// space (neither committed nor written; they become slots later) and whose last `bytes` bytes
// are usable, unwritten. Answers the start of the whole mapping, or nullptr.
char* MapReserved(size_t reserved, size_t bytes) {
    // Inaccessible, the reservation is not committed memory; the pages made accessible are.
    void* const at =
        ::mmap(nullptr, reserved + bytes, PROT_NONE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (at == MAP_FAILED) {
        return nullptr;
    }
    char* const base = static_cast<char*>(at);
    if (::mprotect(base + reserved, bytes, PROT_READ | PROT_WRITE) != 0) {
        ::munmap(base, reserved + bytes);
        return nullptr;
    }
    return base;
}

// As MapReserved, with as much reserved in front as the address space allows, up to `reserved`
// (a process limited in address space gets a mapping without a reservation). Answers the start
// of the usable bytes and the bytes reserved in front of them.
char* MapUsable(size_t reserved, size_t bytes, size_t& reservedMade) {
    for (;;) {
        if (char* const base = MapReserved(reserved, bytes)) {
            reservedMade = reserved;
            return base + reserved;
        }
        if (reserved == 0) {
            return nullptr;
        }
        reserved = reserved / 2 < PageBytes() ? 0 : WholePages(reserved / 2);
    }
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
    char* const at = MapUsable(kReservedTimes * bytes, bytes, reserved_);
    if (at == nullptr) {
        throw std::bad_alloc();
    }
    slots_ = reinterpret_cast<int32_t*>(at);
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
    ::munmap(reinterpret_cast<char*>(slots_) - reserved_, reserved_ + HeldBytes());
}

size_t SlotStorage::HeldBytes() const {
    size_t held = 0;
    for (const size_t segment : segments_) {
        held += segment;
    }
    return held;
}

size_t SlotStorage::GrowFrontInPlace(size_t count) {
    if (segments_.empty() || count == 0) {
        return 0;
    }
    const size_t added = WholePages(count * sizeof(int32_t));
    if (added <= reserved_) {
        // The reserved pages right in front become slots; nothing held moves.
        char* const front = reinterpret_cast<char*>(slots_) - added;
        if (::mprotect(front, added, PROT_READ | PROT_WRITE) != 0) {
            return 0;
        }
        slots_ = reinterpret_cast<int32_t*>(front);
        reserved_ -= added;
        capacity_ += added / sizeof(int32_t);
        segments_.insert(segments_.begin(), added);
        return added / sizeof(int32_t);
    }
    // Past the reservation: a new mapping, reserved in front as a new one would be, and the parts
    // held move over its tail in order, behind the added pages. A part the kernel will not move
    // leaves the mapping as it was (the parts moved so far come back).
    const size_t held = HeldBytes();
    size_t reservedMade = 0;
    char* const usable = MapUsable(kReservedTimes * (added + held), added + held, reservedMade);
    if (usable == nullptr) {
        return 0;
    }
    char* from = reinterpret_cast<char*>(slots_);
    char* to = usable + added;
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
        to = usable + added;
        for (size_t i = 0; i < moved; ++i) {
            ::mremap(to, segments_[i], segments_[i], MREMAP_MAYMOVE | MREMAP_FIXED, from);
            from += segments_[i];
            to += segments_[i];
        }
        ::munmap(usable - reservedMade, reservedMade + added + held);
        return 0;
    }
    // The old mapping's reservation is all that is left of it.
    if (reserved_ > 0) {
        ::munmap(reinterpret_cast<char*>(slots_) - reserved_, reserved_);
    }
    slots_ = reinterpret_cast<int32_t*>(usable);
    reserved_ = reservedMade;
    capacity_ += added / sizeof(int32_t);
    segments_.insert(segments_.begin(), added);
    return added / sizeof(int32_t);
}
