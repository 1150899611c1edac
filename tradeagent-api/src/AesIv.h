#pragma once
// The initialisation-vector generator shared by the AES buffer wrappers: Marsaglia's
// multiply-with-carry generator seeded from the processor's time-stamp counter on first use.
// One state for the whole process, guarded by a lock so that any thread may draw.

#include <cstdint>

namespace kxl::aes {

// Writes the next 16 IV bytes. Leftover bytes of a generator word carry over to the next call.
void drawIv(unsigned char iv[16]);

// Test seams. seedIvForTesting restarts the generator from the given words as if freshly
// seeded; setIvSourceForTesting makes drawIv call source instead (null restores the generator).
void seedIvForTesting(uint32_t a, uint32_t b);
using IvSource = void (*)(unsigned char iv[16]);
void setIvSourceForTesting(IvSource source);

}  // namespace kxl::aes
