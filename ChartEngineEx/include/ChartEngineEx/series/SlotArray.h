#pragma once
// The per-slot array of a series cell: contiguous slots, newest first, with room kept in front
// of slot 0, so that growing by new empty slots in front (the feed blanks a real-time chart
// regrows every few bars) moves no value: it costs the new slots only, and a reallocation,
// which leaves room for as many slots again as the array holds, happens rarely.
//
// Layer: model. Qt-free, built into ChartEngineEx-base and tested under the sanitizer build.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <utility>
#include <vector>

#pragma GCC visibility push(default)

class SlotArray {
public:
    SlotArray() = default;
    // Takes the values over as the slots, without room in front.
    explicit SlotArray(std::vector<int32_t> values) : storage_(std::move(values)) {}

    size_t size() const { return storage_.size() - front_; }
    bool empty() const { return size() == 0; }
    int32_t* data() { return empty() ? nullptr : storage_.data() + front_; }
    const int32_t* data() const { return empty() ? nullptr : storage_.data() + front_; }
    int32_t* begin() { return storage_.data() + front_; }
    int32_t* end() { return storage_.data() + storage_.size(); }
    const int32_t* begin() const { return storage_.data() + front_; }
    const int32_t* end() const { return storage_.data() + storage_.size(); }
    int32_t& operator[](size_t slot) { return storage_[front_ + slot]; }
    int32_t operator[](size_t slot) const { return storage_[front_ + slot]; }

    void clear() {
        storage_.clear();
        front_ = 0;
    }
    void assign(size_t count, int32_t value) {
        storage_.assign(count, value);
        front_ = 0;
    }
    // Grows or cuts at the old end.
    void resize(size_t count, int32_t value) { storage_.resize(front_ + count, value); }

    // Adds `extra` slots holding `fill` in front of slot 0.
    void GrowFront(size_t extra, int32_t fill) {
        if (extra == 0) {
            return;
        }
        if (front_ < extra) {
            const size_t room = std::max(extra, size());
            std::vector<int32_t> grown(room + size());
            std::copy(begin(), end(), grown.begin() + static_cast<std::ptrdiff_t>(room));
            storage_.swap(grown);
            front_ = room;
        }
        front_ -= extra;
        std::fill_n(storage_.begin() + static_cast<std::ptrdiff_t>(front_), extra, fill);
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
    std::vector<int32_t> storage_;
    size_t front_ = 0;  // where slot 0 stands in storage_
};

#pragma GCC visibility pop
