#pragma once
// Constant tables of the AES cipher, computed by the compiler and stored as read-only data.

#include <array>
#include <cstdint>

namespace kxl::aes {

using Table = std::array<uint32_t, 256>;

// Entry x of table k: the MixColumns column (2·S(x), S(x), S(x), 3·S(x)), lowest byte first,
// rotated left by 8k bits.
extern const std::array<Table, 4> kEncRound;
// Entry x of table k: S(x) in byte k.
extern const std::array<Table, 4> kEncLast;
// Entry x of table k: the InvMixColumns column (14·x, 9·x, 13·x, 11·x) rotated left by 8k bits.
extern const std::array<Table, 4> kInvMix;
// Entry x of table k: the InvMixColumns column of S⁻¹(x) rotated left by 8k bits.
extern const std::array<Table, 4> kDecRound;
// Entry x of table k: S⁻¹(x) in byte k.
extern const std::array<Table, 4> kDecLast;

}  // namespace kxl::aes
