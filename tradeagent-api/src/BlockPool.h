#pragma once
// Fixed-size blocks for the small, short-lived objects of the value model.
//
// Parsing a reply makes and drops hundreds of thousands of texts, numbers and records of a few
// dozen bytes each. The pool serves them from per-thread free lists, one per size class (a
// multiple of 16 bytes up to MAX_POOLED_BYTES); larger requests go to the global allocator.
//
// A block may be freed on any thread, whichever thread allocated it (a value may travel inside
// a posted record): it joins the freeing thread's list. A thread's lists are bounded; the
// surplus, and everything a thread holds when it ends, goes to a shared depot that other
// threads draw from before carving new memory. Chunks are never given back to the system.

#include <cstddef>

namespace kxl::block_pool {

constexpr std::size_t GRANULE = 16;
constexpr std::size_t MAX_POOLED_BYTES = 256;

// A block of at least `size` bytes, aligned to 16. Throws std::bad_alloc.
void* allocate(std::size_t size);
// Gives back a block from allocate(size), with the same size.
void deallocate(void* p, std::size_t size) noexcept;

// Blocks of the size class of `size` now in the calling thread's list (for tests).
std::size_t localFreeCount(std::size_t size);

}  // namespace kxl::block_pool
