#pragma once
// The refresh of a kept list after the program's notice that it changed (orders, positions,
// relay orders): the list is asked for again at once and the tables showing it are rewritten.
//
// Rules
// - The three refreshes exclude each other: a notice arriving while another list's refresh is
//   under way (the program's notices come nested inside the add-in's own sends and host calls) is
//   remembered once, not counted, and replayed when that refresh ends: after orders, relay orders
//   first, then positions; after positions, orders first, then relay orders; after relay orders,
//   orders first, then positions. One replay is posted per ended refresh.
// - A list is marked busy once its answer is in, for the rewrite of its tables.
// UI thread only.
//
// Layer: Qt-free (RSSZentiq-core).

#include <cstdint>
#include <functional>

namespace rss {

// The lists, numbered as the notice's lParam names them.
enum class CachedList : int64_t { Orders = 0, Positions = 1, RelayOrders = 3 };

class ListRefresh {
public:
    struct Hooks {
        // Asks the program for the list at once (kinds 22, 23, 30; the answer replaces the rows).
        std::function<void(CachedList)> ask;
        // Rewrites the tables that show the list from the rows now kept.
        std::function<void(CachedList)> rewrite;
        // Posts the list's notice to the channel window again, for a remembered change.
        std::function<void(CachedList)> replay;
    };

    explicit ListRefresh(Hooks hooks) : hooks_(std::move(hooks)) {}

    // The notice that the list changed.
    void OnListChanged(CachedList list);

    bool Busy(CachedList list) const { return flags(list).busy; }
    bool Pending(CachedList list) const { return flags(list).pending; }

private:
    struct Flags {
        bool busy = false;
        bool pending = false;
    };
    Flags& flags(CachedList list);
    const Flags& flags(CachedList list) const;

    Hooks hooks_;
    Flags orders_;
    Flags positions_;
    Flags relays_;
};

}  // namespace rss
