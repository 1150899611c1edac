/*
 * Fills 16-byte IVs from one process-wide generator, or from a test source when one is set. The
 * source is checked before the lock is taken, so it runs unlocked and leaves the generator's state
 * untouched. Otherwise the draw seeds on first use and steps the state whenever the current word's
 * four bytes are spent.
 */
#include "AesIv.h"

#include <atomic>
#include <chrono>
#include <mutex>

#if defined(__x86_64__) || defined(__i386__)
#include <x86intrin.h>
#endif

namespace kxl::aes {
namespace {

struct IvGenerator {
    std::mutex lock;
    uint32_t a = 0;
    uint32_t b = 0;
    uint32_t output = 0;
    int counter = 4;  // byte of output to hand out next; 4 means "step the generator"
    bool seeded = false;
};

IvGenerator& generator() {
    static IvGenerator instance;
    return instance;
}

std::atomic<IvSource> testSource{nullptr};

uint64_t readTimeStampCounter() {
#if defined(__x86_64__) || defined(__i386__)
    _mm_lfence();
    const uint64_t tsc = __rdtsc();
    _mm_lfence();
    return tsc;
#else
    return static_cast<uint64_t>(
        std::chrono::high_resolution_clock::now().time_since_epoch().count());
#endif
}

}  // namespace

void drawIv(unsigned char iv[16]) {
    if (IvSource source = testSource.load(std::memory_order_acquire)) {
        source(iv);
        return;
    }
    IvGenerator& g = generator();
    std::lock_guard<std::mutex> guard(g.lock);
    if (!g.seeded) {
        const uint64_t tsc = readTimeStampCounter();
        g.a = static_cast<uint32_t>(tsc);
        g.b = static_cast<uint32_t>(tsc >> 32);
        g.seeded = true;
    }
    for (int i = 0; i < 16; ++i) {
        if (g.counter == 4) {
            // The low half of each word is multiplied and the high half added as carry: from a = b
            // = 1, output becomes 0x90694650, handed out as 50 46 69 90.
            g.a = 36969 * (g.a & 0xFFFF) + (g.a >> 16);
            g.b = 18000 * (g.b & 0xFFFF) + (g.b >> 16);
            g.output = (g.a << 16) + g.b;
            g.counter = 0;
        }
        iv[i] = static_cast<unsigned char>(g.output >> (8 * g.counter));
        ++g.counter;
    }
}

void seedIvForTesting(uint32_t a, uint32_t b) {
    IvGenerator& g = generator();
    std::lock_guard<std::mutex> guard(g.lock);
    g.a = a;
    g.b = b;
    g.counter = 4;
    // Keeps the next draw from overwriting these words with the time stamp.
    g.seeded = true;
}

void setIvSourceForTesting(IvSource source) {
    testSource.store(source, std::memory_order_release);
}

}  // namespace kxl::aes
