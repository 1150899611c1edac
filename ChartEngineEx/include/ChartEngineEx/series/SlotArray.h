#pragma once
// The per-slot array of a series cell: contiguous slots, newest first, with room kept in front
// of slot 0, so that growing by new empty slots in front (the feed blanks a real-time chart
// regrows every few bars) moves no value: it costs the new slots only, and a reallocation,
// which leaves room for as many slots again as the array holds, happens rarely.
//
// The room is never read before it becomes slots, so a reallocation leaves it unwritten: it
// copies the slots and nothing else (a regrow of a 20,000-slot array used to clear 160 KB
// before copying 80 KB into it). A copy of the array holds its slots only, without room.
//
// Layer: model. Qt-free, built into ChartEngineEx-base and tested under the sanitizer build.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <utility>
#include <vector>

#pragma GCC visibility push(default)

class SlotArray {
public:
    SlotArray() = default;
    // Takes the values as the slots, without room in front.
    explicit SlotArray(const std::vector<int32_t>& values) {
        Reallocate(values.size(), 0);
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
                Reallocate(other.size_, 0);
            } else if (front_ + other.size_ > capacity_) {
                front_ = 0;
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
    bool empty() const { return size_ == 0; }
    int32_t* data() { return empty() ? nullptr : begin(); }
    const int32_t* data() const { return empty() ? nullptr : begin(); }
    int32_t* begin() { return storage_.get() + front_; }
    int32_t* end() { return begin() + size_; }
    const int32_t* begin() const { return storage_.get() + front_; }
    const int32_t* end() const { return begin() + size_; }
    int32_t& operator[](size_t slot) { return storage_[front_ + slot]; }
    int32_t operator[](size_t slot) const { return storage_[front_ + slot]; }

    // Keeps the storage for the next values.
    void clear() {
        front_ = 0;
        size_ = 0;
    }
    void assign(size_t count, int32_t value) {
        if (count > capacity_) {
            Reallocate(count, 0);
        }
        front_ = 0;
        size_ = count;
        std::fill(begin(), end(), value);
    }
    // Grows or cuts at the old end.
    void resize(size_t count, int32_t value) {
        if (front_ + count > capacity_) {
            // Room behind for as many slots again, as a vector keeps.
            const size_t behind = std::max(count, 2 * size_);
            int32_t* const old = begin();
            std::unique_ptr<int32_t[]> previous = Reallocate(front_ + behind, front_);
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
            const size_t room = std::max(extra, size_);
            int32_t* const old = begin();
            std::unique_ptr<int32_t[]> previous = Reallocate(room + size_, room);
            std::copy(old, old + size_, begin());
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

private:
    // New storage of `capacity` unwritten slots with slot 0 at `front`; the slot count is kept
    // and the old storage is handed back for the caller to copy from.
    std::unique_ptr<int32_t[]> Reallocate(size_t capacity, size_t front) {
        std::unique_ptr<int32_t[]> previous = std::move(storage_);
        if (capacity > 0) {
            storage_ = std::make_unique_for_overwrite<int32_t[]>(capacity);
        }
        capacity_ = capacity;
        front_ = front;
        return previous;
    }

    std::unique_ptr<int32_t[]> storage_;
    size_t capacity_ = 0;  // slots the storage holds, room included
    size_t front_ = 0;     // where slot 0 stands in the storage
    size_t size_ = 0;
};

#pragma GCC visibility pop
