#include "BlockPool.h"

#include <cstdint>
#include <mutex>
#include <new>
#include <vector>

namespace kxl::block_pool {

namespace {

constexpr std::size_t kClasses = MAX_POOLED_BYTES / GRANULE;
constexpr std::size_t kChunkBytes = 64 * 1024;
// Blocks a thread hands to the depot at once when its list of one class grows past the limit.
constexpr uint32_t kSpillBatch = 256;
constexpr uint32_t kLocalLimit = 4 * kSpillBatch;

struct Block {
    Block* next;
};

struct List {
    Block* head;
    uint32_t count;
};

std::size_t classOf(std::size_t size) {
    return size ? (size - 1) / GRANULE : 0;
}

// Free blocks shared by all threads, as lists of any length, per class.
class Depot {
public:
    // Fills the empty `list` with a list from the depot, or with a freshly carved chunk.
    void refill(std::size_t c, List& list) {
        {
            std::lock_guard<std::mutex> lock(mutex_);
            std::vector<List>& lists = lists_[c];
            if (!lists.empty()) {
                list = lists.back();
                lists.pop_back();
                return;
            }
        }
        const std::size_t blockBytes = (c + 1) * GRANULE;
        const std::size_t count = kChunkBytes / blockBytes;
        auto* chunk = static_cast<unsigned char*>(::operator new(kChunkBytes));
        try {
            std::lock_guard<std::mutex> lock(mutex_);
            chunks_.push_back(chunk);
        } catch (...) {
            ::operator delete(chunk);
            throw;
        }
        Block* head = nullptr;
        for (std::size_t i = count; i-- > 0;) {
            auto* b = reinterpret_cast<Block*>(chunk + i * blockBytes);
            b->next = head;
            head = b;
        }
        list = List{head, static_cast<uint32_t>(count)};
    }

    // Takes a list of `count` blocks. Never throws: when the depot cannot record the list,
    // the blocks stay unused (they remain reachable through their chunk).
    void give(std::size_t c, Block* head, uint32_t count) noexcept {
        try {
            std::lock_guard<std::mutex> lock(mutex_);
            lists_[c].push_back(List{head, count});
        } catch (...) {
        }
    }

private:
    std::mutex mutex_;
    std::vector<List> lists_[kClasses];
    std::vector<void*> chunks_;  // every chunk carved; they live as long as the process
};

// Made on first use and never destroyed: blocks are freed until the process's very end.
Depot& depot() {
    static Depot* const instance = new Depot;
    return *instance;
}

// The calling thread's lists. Trivially destructible and zero-initialised, so that it stays
// usable while other thread-local and static objects are destroyed.
struct Local {
    List lists[kClasses];
    bool reaperArmed;
    bool retired;  // the thread is ending: blocks go to and come from the depot directly
};
thread_local Local tLocal;

// Hands a thread's lists to the depot when the thread ends.
struct Reaper {
    ~Reaper() {
        for (std::size_t c = 0; c < kClasses; ++c) {
            List& list = tLocal.lists[c];
            if (list.head) {
                depot().give(c, list.head, list.count);
            }
            list = List{};
        }
        tLocal.retired = true;
    }
};

void armReaper() {
    thread_local Reaper reaper;
    (void)reaper;
    tLocal.reaperArmed = true;
}

Block* pop(List& list) {
    Block* b = list.head;
    list.head = b->next;
    --list.count;
    // The next allocation reads the new head's link: freed blocks are long out of the cache
    // when a new reply is parsed, so start fetching it now.
    __builtin_prefetch(list.head, 1);
    return b;
}

[[gnu::noinline]] void* allocateSlow(std::size_t c) {
    if (tLocal.retired) {
        List list{};
        depot().refill(c, list);
        Block* b = pop(list);
        if (list.head) {
            depot().give(c, list.head, list.count);
        }
        return b;
    }
    if (!tLocal.reaperArmed) {
        armReaper();
    }
    List& list = tLocal.lists[c];
    depot().refill(c, list);
    return pop(list);
}

[[gnu::noinline]] void spill(std::size_t c, List& list) noexcept {
    Block* first = list.head;
    Block* last = first;
    for (uint32_t i = 1; i < kSpillBatch; ++i) {
        last = last->next;
    }
    list.head = last->next;
    list.count -= kSpillBatch;
    last->next = nullptr;
    depot().give(c, first, kSpillBatch);
}

}  // namespace

void* allocate(std::size_t size) {
    if (size > MAX_POOLED_BYTES) {
        return ::operator new(size);
    }
    const std::size_t c = classOf(size);
    List& list = tLocal.lists[c];
    if (list.head) {
        return pop(list);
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
    auto* b = static_cast<Block*>(p);
    if (tLocal.retired) {
        b->next = nullptr;
        depot().give(c, b, 1);
        return;
    }
    List& list = tLocal.lists[c];
    b->next = list.head;
    list.head = b;
    if (++list.count > kLocalLimit) {
        spill(c, list);
    }
}

std::size_t localFreeCount(std::size_t size) {
    return size > MAX_POOLED_BYTES ? 0 : tLocal.lists[classOf(size)].count;
}

}  // namespace kxl::block_pool
