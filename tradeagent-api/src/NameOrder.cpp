#include "NameOrder.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstring>
#include <memory>

namespace kxl::name_order {

namespace {

// Sorts by the bits of the prefixes that differ between them, when those bits and the keys'
// positions fit one 64-bit word together: each key is then one word, the differing bits above
// the position (so equal prefixes keep their order), sorted in as few passes as the key count
// makes worth it. Names of one list share most of their first eight bytes (a common beginning,
// bytes of one character class), so this sorts half the bytes of the general sort in fewer
// passes. False: they do not fit, and the keys are as they were.
bool sortPacked(std::vector<Key>& keys) {
    const std::size_t n = keys.size();
    const uint64_t first = keys[0].prefix;
    uint64_t differing = 0;
    for (const Key& k : keys) {
        differing |= k.prefix ^ first;
    }
    if (differing == 0) {
        return true;  // one prefix: the order stands
    }
    const int low = std::countr_zero(differing);
    const int span = 64 - std::countl_zero(differing) - low;
    const int positionBits = std::bit_width(n - 1);
    if (span + positionBits > 64) {
        return false;
    }
    const uint64_t spanMask = span == 64 ? ~uint64_t{0} : (uint64_t{1} << span) - 1;
    // Left uninitialised: every element is written before it is read.
    std::unique_ptr<uint64_t[]> words(new uint64_t[n]);
    std::unique_ptr<uint64_t[]> spare(new uint64_t[n]);
    // Wide digits take fewer passes, but each pass walks its whole table of counts: a few
    // thousand keys make the widest worth it.
    const int widest = n >= 4096 ? 12 : 8;
    const int passes = (span + widest - 1) / widest;
    const int digitBits = (span + passes - 1) / passes;
    const uint32_t digits = 1u << digitBits;
    for (std::size_t i = 0; i < n; ++i) {
        const uint64_t bits = (keys[i].prefix >> low) & spanMask;
        words[i] = (bits << positionBits) | i;
    }
    // Each pass counts its own digit over the words as they stand (a digit's counts do not
    // depend on the order): one plain loop per pass, instead of one loop over all the passes'
    // digits per key.
    std::vector<uint32_t> count(digits);
    for (int d = 0; d < passes; ++d) {
        const int shift = positionBits + digitBits * d;
        std::fill(count.begin(), count.end(), 0);
        for (std::size_t i = 0; i < n; ++i) {
            ++count[(words[i] >> shift) & (digits - 1)];
        }
        if (count[(words[0] >> shift) & (digits - 1)] == n) {
            continue;  // every key has this digit
        }
        uint32_t offset = 0;
        for (uint32_t c = 0; c < digits; ++c) {
            const uint32_t here = count[c];
            count[c] = offset;
            offset += here;
        }
        for (std::size_t i = 0; i < n; ++i) {
            const uint64_t w = words[i];
            spare[count[(w >> shift) & (digits - 1)]++] = w;
        }
        words.swap(spare);
    }
    const uint64_t kept = first & ~(spanMask << low);
    const uint64_t positionMask = (uint64_t{1} << positionBits) - 1;
    for (std::size_t i = 0; i < n; ++i) {
        const uint64_t w = words[i];
        // The word's position is the key's index (keys come in position order).
        keys[i] = Key{kept | ((w >> positionBits) << low), static_cast<uint32_t>(w & positionMask)};
    }
    return true;
}

// Up to this many keys an insertion sort is the cheapest: the radix passes walk a table of
// counts of 256 or more each, and a reply's header or a short record sorts only a few names.
constexpr std::size_t kInsertionMax = 32;

// Sorts a few keys in place; equal prefixes keep their order (a key moves only past larger
// ones).
void insertionSort(std::vector<Key>& keys) {
    for (std::size_t j = 1; j < keys.size(); ++j) {
        const Key moving = keys[j];
        std::size_t k = j;
        while (k > 0 && moving.prefix < keys[k - 1].prefix) {
            keys[k] = keys[k - 1];
            --k;
        }
        keys[k] = moving;
    }
}

}  // namespace

void sortByPrefix(std::vector<Key>& keys, std::vector<Key>& scratch) {
    const std::size_t n = keys.size();
    if (n <= kInsertionMax) {
        insertionSort(keys);
        return;
    }
    if (sortPacked(keys)) {
        return;
    }
    // One counting pass for all eight bytes.
    std::array<std::array<uint32_t, 256>, 8> counts{};
    for (const Key& k : keys) {
        for (int d = 0; d < 8; ++d) {
            ++counts[d][(k.prefix >> (8 * d)) & 0xFF];
        }
    }
    scratch.resize(n);
    for (int d = 0; d < 8; ++d) {
        std::array<uint32_t, 256>& count = counts[d];
        if (count[(keys[0].prefix >> (8 * d)) & 0xFF] == n) {
            continue;  // every prefix has this byte: the pass would change nothing
        }
        uint32_t offset = 0;
        for (uint32_t& c : count) {
            const uint32_t here = c;
            c = offset;
            offset += here;
        }
        for (const Key& k : keys) {
            scratch[count[(k.prefix >> (8 * d)) & 0xFF]++] = k;
        }
        keys.swap(scratch);
    }
}

}  // namespace kxl::name_order
