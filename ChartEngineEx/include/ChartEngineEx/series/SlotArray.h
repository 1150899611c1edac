#pragma once
// The per-slot array of a series cell: contiguous slots, newest first, with room kept in front
// of slot 0, so that growing by new empty slots in front (the feed blanks a real-time chart
// regrows every few bars) moves no value: it costs the new slots only, and a reallocation
// happens rarely.
//
// The room is never read before it becomes slots, so a reallocation leaves it unwritten: it
// copies the slots and nothing else, and room not yet grown into costs address space, not
// memory. A copy of the array holds its slots only, without room.
//
// Every array of a chart grows by the same slots at the same tick (a history growing with the
// feed blanks), so arrays given equal room would all outgrow it at one tick, and that tick would
// copy the whole history of every series (at 200,000 bars and 63 indicators, well over 100 ms).
// Room is therefore given when an array is loaded as well as when it is reallocated, and its
// size differs from array to array: between half and one and a half times the slots held, the
// share taken from a low-discrepancy sequence over the process's allocations. The arrays of a
// chart then outgrow their room at ticks spread over the growth of half the history, so a tick
// regrows at most an array or two. A long array (SlotStorage) regrows without a copy: it makes
// address space reserved in front of it accessible, and its values stay where they are; a
// regrown array of 200,000 slots then costs some microseconds where a copy into fresh memory
// cost several milliseconds.
//
// Layer: model. Qt-free, built into ChartEngineEx-base and tested under the sanitizer build.

#include <algorithm>
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <utility>
#include <vector>

#pragma GCC visibility push(default)

// The memory of a slot array: heap memory for fewer than kMappedSlots slots, an anonymous
// mapping of whole pages for more. A mapping is made with address space reserved in front of it
// (kReservedTimes its size, inaccessible and uncommitted), and grows in front by making reserved
// pages accessible: the slots held stay where they are, no page-table entry of theirs changes,
// and no other processor's address cache has to be flushed (moving a long array's pages did,
// and on a loaded machine that flush waited milliseconds for the other processors). Growing past
// its reservation, a mapping moves its pages behind a new one (the kernel moves their page-table
// entries), so a grown array of a long history still neither copies its values nor touches fresh
// memory beyond the pages it grows into.
class SlotStorage {
public:
    static constexpr size_t kMappedSlots = 16384;
    // The address space a mapping reserves in front of the slots it makes, in times those slots.
    static constexpr size_t kReservedTimes = 15;

    SlotStorage() = default;
    // Unwritten storage for at least `capacity` slots (a mapping rounds up to whole pages).
    explicit SlotStorage(size_t capacity);
    SlotStorage(const SlotStorage&) = delete;
    SlotStorage& operator=(const SlotStorage&) = delete;
    SlotStorage(SlotStorage&& other) noexcept
        : slots_(std::exchange(other.slots_, nullptr)),
          capacity_(std::exchange(other.capacity_, 0)),
          reserved_(std::exchange(other.reserved_, 0)),
          segments_(std::move(other.segments_)) {}
    SlotStorage& operator=(SlotStorage&& other) noexcept {
        if (this != &other) {
            SlotStorage gone(std::move(*this));
            slots_ = std::exchange(other.slots_, nullptr);
            capacity_ = std::exchange(other.capacity_, 0);
            reserved_ = std::exchange(other.reserved_, 0);
            segments_ = std::move(other.segments_);
        }
        return *this;
    }
    ~SlotStorage();

    int32_t* get() const { return slots_; }
    size_t capacity() const { return capacity_; }
    // A mapping: adds at least `count` slots in front of the ones held, unwritten, and answers
    // how many (whole pages). Within the reservation the slots held stay where they are; past it
    // they keep their values at new addresses. Answers 0 for heap memory and when the mapping
    // cannot grow, and the caller copies instead.
    size_t GrowFrontInPlace(size_t count);

private:
    size_t HeldBytes() const;

    int32_t* slots_ = nullptr;
    size_t capacity_ = 0;
    size_t reserved_ = 0;  // bytes of reserved address space in front of slots_
    // A mapping's accessible parts from the front, in bytes: the first part, and a part in front
    // of it for every growth (each moved on as one piece, as the kernel may keep them apart).
    // Empty for heap memory.
    std::vector<size_t> segments_;
};

class SlotArray {
public:
    SlotArray() = default;
    // Takes the values as the slots, with room in front.
    explicit SlotArray(const std::vector<int32_t>& values) {
        const size_t room = RoomFor(values.size());
        Reallocate(room + values.size(), room);
        std::copy(values.begin(), values.end(), begin());
        size_ = values.size();
    }
    SlotArray(const SlotArray& other) {
        Reallocate(other.size_, 0);
        std::copy(other.begin(), other.end(), begin());
        size_ = other.size_;
    }
    // Reuses the storage when it holds the slots (the pointers handed out stay valid).
    SlotArray& operator=(const SlotArray& other) {
        if (this != &other) {
            if (other.size_ > capacity_) {
                const size_t room = RoomFor(other.size_);
                Reallocate(room + other.size_, room);
            } else if (front_ + other.size_ > capacity_) {
                front_ = capacity_ - other.size_;
            }
            size_ = other.size_;
            std::copy(other.begin(), other.end(), begin());
        }
        return *this;
    }
    SlotArray(SlotArray&& other) noexcept
        : storage_(std::move(other.storage_)),
          capacity_(std::exchange(other.capacity_, 0)),
          front_(std::exchange(other.front_, 0)),
          size_(std::exchange(other.size_, 0)) {}
    SlotArray& operator=(SlotArray&& other) noexcept {
        storage_ = std::move(other.storage_);
        capacity_ = std::exchange(other.capacity_, 0);
        front_ = std::exchange(other.front_, 0);
        size_ = std::exchange(other.size_, 0);
        return *this;
    }

    size_t size() const { return size_; }
    // Slots free in front of slot 0, which growing in front takes before the array regrows.
    size_t room() const { return front_; }
    bool empty() const { return size_ == 0; }
    int32_t* data() { return empty() ? nullptr : begin(); }
    const int32_t* data() const { return empty() ? nullptr : begin(); }
    int32_t* begin() { return storage_.get() + front_; }
    int32_t* end() { return begin() + size_; }
    const int32_t* begin() const { return storage_.get() + front_; }
    const int32_t* end() const { return begin() + size_; }
    int32_t& operator[](size_t slot) { return storage_.get()[front_ + slot]; }
    int32_t operator[](size_t slot) const { return storage_.get()[front_ + slot]; }

    // Keeps the storage for the next values.
    void clear() {
        front_ = 0;
        size_ = 0;
    }
    // Storage that holds the count is kept, the room put in front.
    void assign(size_t count, int32_t value) {
        if (count > capacity_) {
            const size_t room = RoomFor(count);
            Reallocate(room + count, room);
        } else {
            front_ = capacity_ - count;
        }
        size_ = count;
        std::fill(begin(), end(), value);
    }
    // Grows or cuts at the old end.
    void resize(size_t count, int32_t value) {
        if (front_ + count > capacity_) {
            // Room behind for as many slots again, as a vector keeps.
            const size_t behind = std::max(count, 2 * size_);
            int32_t* const old = begin();
            SlotStorage previous = Reallocate(front_ + behind, front_);
            std::copy(old, old + size_, begin());
        }
        if (count > size_) {
            std::fill(end(), begin() + count, value);
        }
        size_ = count;
    }

    // Adds `extra` slots holding `fill` in front of slot 0.
    void GrowFront(size_t extra, int32_t fill) {
        if (extra == 0) {
            return;
        }
        if (front_ < extra) {
            const size_t room = std::max(extra, RoomFor(size_));
            if (const size_t added = storage_.GrowFrontInPlace(room - front_)) {
                front_ += added;
                capacity_ = storage_.capacity();
            } else {
                int32_t* const old = begin();
                SlotStorage previous = Reallocate(room + size_, room);
                std::copy(old, old + size_, begin());
            }
        }
        front_ -= extra;
        size_ += extra;
        std::fill_n(begin(), extra, fill);
    }

    // Keeps the length: slot k takes slot k - total, the first total slots hold `fill`.
    void ShiftTowardOld(size_t total, int32_t fill) {
        if (total >= size()) {
            std::fill(begin(), end(), fill);
            return;
        }
        std::move_backward(begin(), end() - static_cast<std::ptrdiff_t>(total), end());
        std::fill(begin(), begin() + static_cast<std::ptrdiff_t>(total), fill);
    }

    // The room in front an array of `count` slots is given when it is loaded or reallocated:
    // count / 2 plus a share of count from 0 to 1023/1024, the share of the n-th call being the
    // fractional part of n times the golden ratio (in 1024ths), which spreads any run of calls
    // evenly over the range. (Not named `slots`: Qt defines that word.)
    static size_t RoomFor(size_t count) {
        static std::atomic<uint32_t> calls{0};
        const uint32_t n = calls.fetch_add(1, std::memory_order_relaxed);
        const size_t share = (n * 0x9E3779B9u) >> 22;
        return count / 2 + count * share / 1024;
    }

private:
    // New storage of `capacity` unwritten slots with slot 0 at `front`; the slot count is kept
    // and the old storage is handed back for the caller to copy from.
    SlotStorage Reallocate(size_t capacity, size_t front) {
        SlotStorage previous = std::move(storage_);
        if (capacity > 0) {
            storage_ = SlotStorage(capacity);
        }
        capacity_ = storage_.capacity();
        front_ = front;
        return previous;
    }

    SlotStorage storage_;
    size_t capacity_ = 0;  // slots the storage holds, room included
    size_t front_ = 0;     // where slot 0 stands in the storage
    size_t size_ = 0;
};

#pragma GCC visibility pop
