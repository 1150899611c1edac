/*
 * Keeps the rewrites of the three cached lists from running into each other. A change that arrives
 * while another list is being rewritten is only remembered, and the rewrite that finishes replays
 * one remembered change through a hook.
 */
#include "RSSZentiq/core/ListRefresh.h"

#include <array>

namespace rss {

ListRefresh::Flags& ListRefresh::flags(CachedList list) {
    switch (list) {
        case CachedList::Orders:
            return orders_;
        case CachedList::Positions:
            return positions_;
        case CachedList::RelayOrders:
            break;
    }
    // Reached for the relay orders, and it gives every path a reference to return.
    return relays_;
}

const ListRefresh::Flags& ListRefresh::flags(CachedList list) const {
    // The cast is harmless because the other overload only picks a member and writes nothing.
    return const_cast<ListRefresh*>(this)->flags(list);
}

void ListRefresh::OnListChanged(CachedList list) {
    // The other two lists, in the order their remembered changes are replayed after this one.
    std::array<CachedList, 2> others{};
    switch (list) {
        case CachedList::Orders:
            others = {CachedList::RelayOrders, CachedList::Positions};
            break;
        case CachedList::Positions:
            others = {CachedList::Orders, CachedList::RelayOrders};
            break;
        case CachedList::RelayOrders:
            others = {CachedList::Orders, CachedList::Positions};
            break;
    }
    if (Busy(others[0]) || Busy(others[1])) {
        // A single flag, so several changes in the meantime end in one replay.
        flags(list).pending = true;
        return;
    }
    if (hooks_.ask) {
        // Asked before the list is marked busy: a change to another list during this call is not
        // held back on this list's account.
        hooks_.ask(list);
    }
    flags(list).busy = true;
    if (hooks_.rewrite) {
        hooks_.rewrite(list);
    }
    flags(list).busy = false;
    for (const CachedList other : others) {
        if (Pending(other)) {
            // Cleared before the replay, so that a change put off again during it stays
            // remembered.
            flags(other).pending = false;
            if (hooks_.replay) {
                hooks_.replay(other);
            }
            // One replay at most; a second pending list keeps its flag for a later pass.
            break;
        }
    }
}

}  // namespace rss
