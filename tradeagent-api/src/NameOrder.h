#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

namespace kxl::name_order {

// One name's place in a sort: its first eight bytes as a big-endian number (shorter names padded
// with zero bytes), so that comparing prefixes compares the names' first eight bytes in byte
// order, and the name's position among those sorted.
struct Key {
    uint64_t prefix;
    uint32_t index;
};

inline uint64_t prefixOf(const std::string& name) {
    const std::size_t n = name.size();
    const char* p = name.data();
    if (name.capacity() >= 7) {
        // Eight bytes are readable (the capacity and the terminating zero): one load, the bytes
        // past the name masked off.
        uint64_t word;
        std::memcpy(&word, p, sizeof word);
        word = __builtin_bswap64(word);
        return n >= 8 ? word : word & ~(~uint64_t{0} >> (8 * n));
    }
    uint64_t prefix = 0;
    for (std::size_t i = 0; i < n; ++i) {
        prefix |= static_cast<uint64_t>(static_cast<unsigned char>(p[i])) << (56 - 8 * i);
    }
    return prefix;
}

// a < b in byte order, settled by the first eight bytes where they differ there.
inline bool nameBefore(const std::string& a, const std::string& b) {
    const uint64_t pa = prefixOf(a);
    const uint64_t pb = prefixOf(b);
    if (pa != pb) {
        return pa < pb;
    }
    return a < b;
}

// Sorts `keys` by prefix, equal prefixes keeping their order (an insertion sort of a few keys,
// else a least-significant-digit radix sort, skipping the bytes every prefix shares). Each key's
// index must be its position in `keys`. `scratch` is working storage.
void sortByPrefix(std::vector<Key>& keys, std::vector<Key>& scratch);

// The prefix of the `n` bytes at `p`, when eight bytes from `p` on may be read.
inline uint64_t prefixOfPadded(const char* p, std::size_t n) {
    uint64_t word;
    std::memcpy(&word, p, sizeof word);
    word = __builtin_bswap64(word);
    return n >= 8 ? word : word & ~(~uint64_t{0} >> (8 * n));
}

// Leaves in `order` the positions 0..count-1 in ascending byte order of nameAt(position), equal
// names in position order; prefixAt(position) is prefixOf that name. The cost does not depend on
// the order the names come in: a radix sort on the first eight bytes, then only the runs that
// share those bytes compared whole.
template <class NameAt, class PrefixAt>
void stableOrderBy(std::vector<uint32_t>& order, std::size_t count, NameAt&& nameAt,
                   PrefixAt&& prefixAt, std::vector<Key>& keys, std::vector<Key>& scratch) {
    keys.resize(count);
    for (std::size_t i = 0; i < count; ++i) {
        keys[i] = Key{prefixAt(static_cast<uint32_t>(i)), static_cast<uint32_t>(i)};
    }
    sortByPrefix(keys, scratch);
    order.resize(count);
    std::size_t runStart = 0;
    for (std::size_t i = 0; i < count; ++i) {
        order[i] = keys[i].index;
        if (i + 1 < count && keys[i + 1].prefix == keys[i].prefix) {
            continue;
        }
        // keys[runStart..i] share their first eight bytes: an insertion sort of whole names
        // orders them (stable; such runs are short unless the names share long beginnings).
        for (std::size_t j = runStart + 1; j <= i; ++j) {
            const uint32_t moving = order[j];
            decltype(auto) name = nameAt(moving);  // a reference when nameAt gives one
            std::size_t k = j;
            while (k > runStart && name < nameAt(order[k - 1])) {
                order[k] = order[k - 1];
                --k;
            }
            order[k] = moving;
        }
        runStart = i + 1;
    }
}

// The same for names held as strings.
template <class NameAt>
void stableOrder(std::vector<uint32_t>& order, std::size_t count, NameAt&& nameAt,
                 std::vector<Key>& keys, std::vector<Key>& scratch) {
    stableOrderBy(
        order, count, nameAt, [&nameAt](uint32_t i) { return prefixOf(nameAt(i)); }, keys, scratch);
}

}  // namespace kxl::name_order
