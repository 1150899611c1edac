#include "NameOrder.h"

#include <algorithm>
#include <array>
#include <cstring>

namespace kxl::name_order {

void sortByPrefix(std::vector<Key>& keys, std::vector<Key>& scratch) {
    const std::size_t n = keys.size();
    if (n < 2) {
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
