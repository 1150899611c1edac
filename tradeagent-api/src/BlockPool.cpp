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

// The start of every chunk. Chunks are aligned to their size, so a block finds its chunk from
// its address. The depot marks the blocks it holds by the granule each one starts at.
struct ChunkHead {
    static constexpr std::size_t kWords = kChunkBytes / GRANULE / 64;
    uint64_t held[kWords];
    uint32_t index;      // position in the chunk list of its class
    uint32_t heldCount;  // blocks of the chunk the depot holds
};
constexpr std::size_t kHeadBytes = (sizeof(ChunkHead) + GRANULE - 1) / GRANULE * GRANULE;

ChunkHead* chunkOf(const void* block) {
    return reinterpret_cast<ChunkHead*>(reinterpret_cast<std::uintptr_t>(block) &
                                        ~static_cast<std::uintptr_t>(kChunkBytes - 1));
}

// Free blocks shared by all threads, per class.
//
// The depot keeps the blocks given to it as marks in their chunks and hands them out chunk by
// chunk in address order, the earliest carved chunk first. A thread that makes a reply's values
// one after another thus gets blocks that lie side by side, whatever order they were freed in.
// Kept in the order of their freeing (by rows, by a value cache in its own order, on other
// threads), they came back more scattered with every reply, until each new value was made in a
// block far from the one before: a cache miss and often a TLB miss per value.
class Depot {
public:
    // Moves up to `want` free blocks (at least one) into `out`, to be taken from its end, so
    // that they are handed out by ascending address; carves a fresh chunk when there are none.
    // Returns how many. Throws std::bad_alloc.
    uint32_t take(std::size_t c, void** out, uint32_t want) {
        std::lock_guard<std::mutex> lock(mutex_);
        Class& k = classes_[c];
        if (k.heldCount == 0) {
            carve(c, k);
        }
        const auto n = static_cast<uint32_t>(std::min<std::size_t>(want, k.heldCount));
        uint32_t taken = 0;
        for (std::size_t w = 0; w < k.holding.size() && taken < n; ++w) {
            while (k.holding[w] != 0 && taken < n) {
                const std::size_t at =
                    w * 64 + static_cast<std::size_t>(__builtin_ctzll(k.holding[w]));
                ChunkHead* chunk = k.chunks[at];
                auto* base = reinterpret_cast<unsigned char*>(chunk);
                const uint32_t before = taken;
                for (std::size_t i = 0; i < ChunkHead::kWords && taken < n; ++i) {
                    uint64_t& bits = chunk->held[i];
                    while (bits != 0 && taken < n) {
                        const auto g = static_cast<std::size_t>(__builtin_ctzll(bits));
                        bits &= bits - 1;
                        out[taken++] = base + (i * 64 + g) * GRANULE;
                    }
                }
                chunk->heldCount -= taken - before;
                if (chunk->heldCount == 0) {
                    k.holding[w] &= ~(uint64_t{1} << (at % 64));
                }
            }
        }
        k.heldCount -= taken;
        std::reverse(out, out + taken);
        return taken;
    }

    // Takes `count` free blocks of class `c`. Never throws.
    void give(std::size_t c, void* const* blocks, uint32_t count) noexcept {
        std::lock_guard<std::mutex> lock(mutex_);
        Class& k = classes_[c];
        for (uint32_t i = 0; i < count; ++i) {
            hold(k, blocks[i]);
        }
        k.heldCount += count;
    }

private:
    struct Class {
        std::vector<ChunkHead*> chunks;  // in the order carved; they live as long as the process
        std::vector<uint64_t> holding;   // a bit per chunk: the depot holds blocks of it
        std::size_t heldCount = 0;
    };

    static void hold(Class& k, void* block) {
        ChunkHead* chunk = chunkOf(block);
        const std::size_t g =
            (reinterpret_cast<std::uintptr_t>(block) & (kChunkBytes - 1)) / GRANULE;
        chunk->held[g / 64] |= uint64_t{1} << (g % 64);
        if (chunk->heldCount++ == 0) {
            k.holding[chunk->index / 64] |= uint64_t{1} << (chunk->index % 64);
        }
    }

    // A new chunk of class `c`, all its blocks held.
    static void carve(std::size_t c, Class& k) {
        k.holding.reserve(k.chunks.size() / 64 + 1);
        k.chunks.reserve(k.chunks.size() + 1);
        void* memory = ::operator new (kChunkBytes, std::align_val_t{kChunkBytes});
        auto* chunk = new (memory) ChunkHead{};
        chunk->index = static_cast<uint32_t>(k.chunks.size());
        k.chunks.push_back(chunk);  // cannot throw: room was made
        if (k.chunks.size() > k.holding.size() * 64) {
            k.holding.push_back(0);  // cannot throw: room was made
        }
        const std::size_t blockBytes = (c + 1) * GRANULE;
        auto* base = static_cast<unsigned char*>(memory);
        uint32_t count = 0;
        for (std::size_t at = kHeadBytes; at + blockBytes <= kChunkBytes; at += blockBytes) {
            hold(k, base + at);
            ++count;
        }
        k.heldCount += count;
    }

    std::mutex mutex_;
    Class classes_[kClasses];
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
//
// Every allocation and release reads it. The library is loaded with the programs that use it
// (never opened later by dlopen alone), so its few hundred bytes have a fixed place in every
// thread's static block: the initial-exec model reads them through the thread pointer, where the
// default model of a shared library calls __tls_get_addr on each use.
struct Local {
    void** stacks[kClasses];
    uint32_t counts[kClasses];
    bool reaperArmed;
    bool retired;  // the thread is ending: blocks go to and come from the depot directly
};
thread_local Local tLocal [[gnu::tls_model("initial-exec")]];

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
