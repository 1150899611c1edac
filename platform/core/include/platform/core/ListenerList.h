#pragma once
// A list of listeners (not owned) with one rule for calling them while the list changes.
//
// Rules
// - Every addition gets a registration serial that is never reused; the same listener may be
//   added twice and is then called twice.
// - forEach() calls, in order of addition, every listener that was registered when the call
//   began and is still registered when its turn comes. A listener removed during the walk (by
//   itself or by another) is not called afterwards; one added during the walk is not called in
//   this walk. forEach() may be re-entered from inside a call.
// - A Registration removes its entry when it is destroyed, so an object that holds its
//   registration as a member cannot stay registered after it is gone. It may outlive the list.
// UI thread only, like everything that fires listeners.

#include <algorithm>
#include <cstdint>
#include <memory>
#include <utility>
#include <vector>

// Everything declared below is this library's exported interface.
#pragma GCC visibility push(default)

namespace platform {

template <typename Listener>
class ListenerList {
    // Declared ahead of Registration, whose members name the shared state.
    struct Entry;
    struct State;

public:
    using Serial = uint64_t;

    ListenerList() : state_(std::make_shared<State>()) {}
    ListenerList(const ListenerList&) = delete;
    ListenerList& operator=(const ListenerList&) = delete;

    // Removes its entry when destroyed or reset; does nothing once the list is gone.
    class Registration {
    public:
        Registration() = default;
        Registration(Registration&& other) noexcept
            : state_(std::move(other.state_)), serial_(std::exchange(other.serial_, 0)) {}
        Registration& operator=(Registration&& other) noexcept {
            if (this != &other) {
                reset();
                state_ = std::move(other.state_);
                serial_ = std::exchange(other.serial_, 0);
            }
            return *this;
        }
        ~Registration() { reset(); }

        void reset() {
            if (auto state = state_.lock())
                state->removeSerial(serial_);
            state_.reset();
            serial_ = 0;
        }
        bool isActive() const {
            auto state = state_.lock();
            return state && state->find(serial_) != nullptr;
        }

    private:
        friend class ListenerList;
        Registration(std::weak_ptr<State> state, Serial serial)
            : state_(std::move(state)), serial_(serial) {}
        std::weak_ptr<State> state_;
        Serial serial_ = 0;
    };

    // Adds the listener at the end; returns its serial. A null listener is not added (returns 0).
    Serial add(Listener* listener) { return state_->add(listener); }

    // Adds the listener and returns the registration that removes it again.
    [[nodiscard]] Registration registerListener(Listener* listener) {
        return Registration(state_, add(listener));
    }

    // Removes the first entry of the listener; false when it was not registered.
    bool remove(const Listener* listener) {
        auto& entries = state_->entries;
        auto it = std::find_if(entries.begin(), entries.end(),
                               [&](const Entry& e) { return e.listener == listener; });
        if (it == entries.end())
            return false;
        entries.erase(it);
        return true;
    }
    bool removeSerial(Serial serial) { return state_->removeSerial(serial); }
    void clear() { state_->entries.clear(); }

    bool contains(const Listener* listener) const {
        const auto& entries = state_->entries;
        return std::any_of(entries.begin(), entries.end(),
                           [&](const Entry& e) { return e.listener == listener; });
    }
    bool empty() const { return state_->entries.empty(); }
    std::size_t size() const { return state_->entries.size(); }

    // The registered listeners in order of addition.
    std::vector<Listener*> listeners() const {
        std::vector<Listener*> out;
        out.reserve(state_->entries.size());
        for (const Entry& e : state_->entries)
            out.push_back(e.listener);
        return out;
    }

    // Calls call(listener) by the rules above. The list may be destroyed by a call; the walk
    // then ends.
    template <typename Call>
    void forEach(Call&& call) {
        const std::shared_ptr<State> state = state_;
        const Serial last = state->nextSerial - 1;
        Serial cursor = 0;
        for (;;) {
            const Entry* next = state->firstAfter(cursor);
            if (!next || next->serial > last)
                return;
            cursor = next->serial;
            Listener* listener = next->listener;
            call(listener);
        }
    }

private:
    struct Entry {
        Listener* listener;
        Serial serial;
    };
    // Entries stay sorted by serial: additions append a larger serial, removals keep the order.
    struct State {
        std::vector<Entry> entries;
        Serial nextSerial = 1;

        Serial add(Listener* listener) {
            if (!listener)
                return 0;
            entries.push_back({listener, nextSerial});
            return nextSerial++;
        }
        const Entry* firstAfter(Serial serial) const {
            auto it = std::upper_bound(entries.begin(), entries.end(), serial,
                                       [](Serial s, const Entry& e) { return s < e.serial; });
            return it == entries.end() ? nullptr : &*it;
        }
        const Entry* find(Serial serial) const {
            const Entry* e = serial ? firstAfter(serial - 1) : nullptr;
            return e && e->serial == serial ? e : nullptr;
        }
        bool removeSerial(Serial serial) {
            const Entry* e = find(serial);
            if (!e)
                return false;
            entries.erase(entries.begin() + (e - entries.data()));
            return true;
        }
    };

    std::shared_ptr<State> state_;
};

}  // namespace platform

#pragma GCC visibility pop
