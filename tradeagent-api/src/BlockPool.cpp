#include "BlockPool.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <mutex>
#include <new>
#include <vector>

namespace kxl::block_pool {

namespace {

constexpr std::size_t kClasses = MAX_POOLED_BYTES / GRANULE;
constexpr std::size_t kChunkBytes = 64 * 1024;
// A thread keeps up to kLocalLimit free blocks per class. When it has none it takes a batch from
// the depot, and when it has too many it hands its oldest batch to the depot.
constexpr uint32_t kBatch = 256;
constexpr uint32_t kLocalLimit = 4 * kBatch;
constexpr uint32_t kFetchAhead = 4;

std::size_t classOf(std::size_t size) {
    return size ? (size - 1) / GRANULE : 0;
}

// Free blocks shared by all threads, per class.
class Depot {
public:
    // Moves up to `want` free blocks (at least one) into `out`, carving a fresh chunk when there
    // are none, and returns how many. Throws std::bad_alloc.
    uint32_t take(std::size_t c, void** out, uint32_t want) {
        std::lock_guard<std::mutex> lock(mutex_);
        std::vector<void*>& list = free_[c];
        if (list.empty()) {
            carve(c, list);
        }
        const std::size_t n = std::min<std::size_t>(want, list.size());
        std::memcpy(out, list.data() + (list.size() - n), n * sizeof(void*));
        list.resize(list.size() - n);
        return static_cast<uint32_t>(n);
    }

    // Takes `count` free blocks. Never throws: when the depot cannot record them, the blocks
    // stay unused (they remain reachable through their chunk).
    void give(std::size_t c, void* const* blocks, uint32_t count) noexcept {
        try {
            std::lock_guard<std::mutex> lock(mutex_);
            free_[c].insert(free_[c].end(), blocks, blocks + count);
        } catch (...) {
        }
    }

private:
    // Cuts a new chunk into blocks of class `c` on `list`, in an order that hands them out by
    // ascending address.
    void carve(std::size_t c, std::vector<void*>& list) {
        const std::size_t blockBytes = (c + 1) * GRANULE;
        const std::size_t count = kChunkBytes / blockBytes;
        list.reserve(count);
        auto* chunk = static_cast<unsigned char*>(::operator new(kChunkBytes));
        try {
            chunks_.push_back(chunk);
        } catch (...) {
            ::operator delete(chunk);
            throw;
        }
        for (std::size_t i = count; i-- > 0;) {
            list.push_back(chunk + i * blockBytes);
        }
    }

    std::mutex mutex_;
    std::vector<void*> free_[kClasses];
    std::vector<void*> chunks_;  // every chunk carved; they live as long as the process
};

// Made on first use and never destroyed: blocks are freed until the process's very end.
Depot& depot() {
    static Depot* const instance = new Depot;
    return *instance;
}

// The calling thread's free blocks: per class an array of kLocalLimit entries, made when the
// class is first used, used as a stack. An array rather than a list through the blocks
// themselves: taking a block then reads nothing from the block, which a reply's values have
// long left the processor's cache by the time they are reused. Trivially destructible and
// zero-initialised, so that it stays usable while other thread-local and static objects are
// destroyed.
struct Local {
    void** stacks[kClasses];
    uint32_t counts[kClasses];
    bool reaperArmed;
    bool retired;  // the thread is ending: blocks go to and come from the depot directly
};
thread_local Local tLocal;

// Hands a thread's blocks to the depot when the thread ends.
struct Reaper {
    ~Reaper() {
        for (std::size_t c = 0; c < kClasses; ++c) {
            if (void** stack = tLocal.stacks[c]) {
                depot().give(c, stack, tLocal.counts[c]);
                tLocal.stacks[c] = nullptr;
                tLocal.counts[c] = 0;
                delete[] stack;
            }
        }
        tLocal.retired = true;
    }
};

void armReaper() {
    thread_local Reaper reaper;
    (void)reaper;
    tLocal.reaperArmed = true;
}

[[gnu::noinline]] void* allocateSlow(std::size_t c) {
    if (tLocal.retired) {
        void* block;
        depot().take(c, &block, 1);
        return block;
    }
    if (!tLocal.reaperArmed) {
        armReaper();
    }
    if (!tLocal.stacks[c]) {
        tLocal.stacks[c] = new void*[kLocalLimit];
    }
    tLocal.counts[c] = depot().take(c, tLocal.stacks[c], kBatch);
    return tLocal.stacks[c][--tLocal.counts[c]];
}

[[gnu::noinline]] void deallocateSlow(std::size_t c, void* p) noexcept {
    Local& local = tLocal;
    void** stack = local.stacks[c];
    if (!stack) {
        // A thread that frees blocks of a class before it took any.
        stack = new (std::nothrow) void*[kLocalLimit];
        if (!stack) {
            depot().give(c, &p, 1);
            return;
        }
        local.stacks[c] = stack;
        if (!local.reaperArmed) {
            armReaper();
        }
    }
    if (local.counts[c] == kLocalLimit) {
        // The oldest batch goes; the blocks freed last, likeliest in the cache, stay.
        depot().give(c, stack, kBatch);
        std::memmove(stack, stack + kBatch, (kLocalLimit - kBatch) * sizeof(void*));
        local.counts[c] -= kBatch;
    }
    stack[local.counts[c]++] = p;
}

}  // namespace

void* allocate(std::size_t size) {
    if (size > MAX_POOLED_BYTES) {
        return ::operator new(size);
    }
    const std::size_t c = classOf(size);
    Local& local = tLocal;
    const uint32_t count = local.counts[c];
    if (count != 0) {
        void** stack = local.stacks[c];
        // Freed blocks are reused long after they left the processor's cache: start fetching
        // the one a few allocations ahead, so that the object made there does not wait for it.
        if (count > kFetchAhead) {
            __builtin_prefetch(stack[count - 1 - kFetchAhead], 1);
        }
        local.counts[c] = count - 1;
        return stack[count - 1];
    }
    return allocateSlow(c);
}

void deallocate(void* p, std::size_t size) noexcept {
    if (!p) {
        return;
    }
    if (size > MAX_POOLED_BYTES) {
        ::operator delete(p);
        return;
    }
    const std::size_t c = classOf(size);
    Local& local = tLocal;
    if (local.retired) {
        depot().give(c, &p, 1);
        return;
    }
    if (local.counts[c] == kLocalLimit || !local.stacks[c]) {
        deallocateSlow(c, p);
        return;
    }
    local.stacks[c][local.counts[c]++] = p;
}

std::size_t localFreeCount(std::size_t size) {
    return size > MAX_POOLED_BYTES ? 0 : tLocal.counts[classOf(size)];
}

}  // namespace kxl::block_pool
