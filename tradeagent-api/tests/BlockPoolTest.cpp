#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <random>
#include <thread>
#include <vector>

#include "../src/BlockPool.h"
#include "tradeagent-api/NumberData.h"
#include "tradeagent-api/RefCountedPtr.h"
#include "tradeagent-api/StringData.h"

using namespace kxl;

namespace {

// Blocks of every class are distinct, aligned, usable to their full size, and come back.
TEST(BlockPool, BlocksAreDistinctAndReused) {
    std::vector<std::pair<unsigned char*, std::size_t>> blocks;
    for (std::size_t size = 1; size <= block_pool::MAX_POOLED_BYTES + 40; size += 7) {
        for (int i = 0; i < 300; ++i) {
            auto* p = static_cast<unsigned char*>(block_pool::allocate(size));
            ASSERT_EQ(reinterpret_cast<std::uintptr_t>(p) % 16, 0u);
            std::memset(p, static_cast<int>(blocks.size() & 0xFF), size);
            blocks.emplace_back(p, size);
        }
    }
    for (std::size_t i = 0; i < blocks.size(); ++i) {
        for (std::size_t k = 0; k < blocks[i].second; ++k) {
            ASSERT_EQ(blocks[i].first[k], static_cast<unsigned char>(i & 0xFF));
        }
    }
    for (auto& [p, size] : blocks) {
        block_pool::deallocate(p, size);
    }
    // The calling thread keeps a bounded number of blocks of one class.
    EXPECT_LE(block_pool::localFreeCount(48), 1024u);
    EXPECT_GT(block_pool::localFreeCount(48), 0u);
    void* again = block_pool::allocate(40);  // same class as 48
    block_pool::deallocate(again, 40);
    block_pool::deallocate(nullptr, 40);
}

// Blocks freed in a scattered order (as a value cache releases values) are handed out again
// side by side, so that values made one after another lie close together.
TEST(BlockPool, BlocksFreedInAnyOrderComeBackSideBySide) {
    constexpr std::size_t kBlocks = 20000;
    std::vector<void*> blocks(kBlocks);
    for (void*& p : blocks) {
        p = block_pool::allocate(48);
    }
    std::mt19937 random(7);
    std::shuffle(blocks.begin(), blocks.end(), random);
    for (void* p : blocks) {
        block_pool::deallocate(p, 48);
    }
    std::size_t near = 0;
    auto previous = reinterpret_cast<std::uintptr_t>(block_pool::allocate(48));
    blocks[0] = reinterpret_cast<void*>(previous);
    for (std::size_t i = 1; i < kBlocks; ++i) {
        blocks[i] = block_pool::allocate(48);
        const auto at = reinterpret_cast<std::uintptr_t>(blocks[i]);
        near += (at > previous ? at - previous : previous - at) <= 256 ? 1 : 0;
        previous = at;
    }
    // The calling thread's own list (at most 1,024 blocks) comes back in the order it was freed.
    EXPECT_GT(near, kBlocks * 9 / 10);
    for (void* p : blocks) {
        block_pool::deallocate(p, 48);
    }
}

// Values made on one thread and released on another (inside a posted record), threads that
// only make or only release, and threads that end holding free blocks.
TEST(BlockPool, ValuesTravelBetweenThreads) {
    constexpr int kRounds = 20;
    constexpr int kValues = 5000;
    for (int round = 0; round < kRounds; ++round) {
        std::vector<FieldValue*> made(kValues);
        std::thread maker([&made] {
            for (int i = 0; i < kValues; ++i) {
                FieldValue* v = i % 2 ? static_cast<FieldValue*>(new NumberData(i))
                                      : new StringData(std::to_string(i));
                v->addRef();
                made[static_cast<std::size_t>(i)] = v;
            }
        });
        maker.join();
        for (int i = 0; i < kValues; ++i) {
            FieldValue* v = made[static_cast<std::size_t>(i)];
            EXPECT_EQ(v->longlongValue(), i);
            v->removeRef();
        }
        // The releasing thread does not hoard what the makers keep asking for.
        EXPECT_LE(block_pool::localFreeCount(sizeof(NumberData)), 1024u);
        EXPECT_LE(block_pool::localFreeCount(sizeof(StringData)), 1024u);
    }
    std::thread ender([] {
        std::vector<RefCountedPtr<FieldValue>> values;
        for (int i = 0; i < 3000; ++i) {
            values.emplace_back(new NumberData(i));
        }
    });
    ender.join();
    RefCountedPtr<FieldValue> after(new NumberData(1.5));
    EXPECT_EQ(after->doubleValue(), 1.5);
}

}  // namespace
