/*
 * Keeps object pointers under integer keys in a table, with a separate list giving the keys a
 * changeable order. Add hands out rising keys and enters them in both; SetAt writes to the table
 * alone, so a new key set that way has no position. Lookups by key and the
 * GetStartPosition/GetNextAssoc walk use the table, while the index methods go through the order
 * list first. Removal drops entries and leaves the objects themselves undeleted.
 */
#include "ChartEngineEx/series/CMapIntToOb.h"

#include <algorithm>
#include <utility>

int32_t CMapIntToOb::Add(void* object) {
    const int32_t key = m_nNextKey++;
    m_Table[key] = object;
    m_Order.push_back(key);
    return key;
}

void CMapIntToOb::SetAt(int32_t key, void* object) {
    m_Table[key] = object;
}

void* CMapIntToOb::GetAt(int32_t key) const {
    const auto found = m_Table.find(key);
    return found == m_Table.end() ? nullptr : found->second;
}

int32_t CMapIntToOb::Lookup(int32_t key) const {
    return m_Table.count(key) != 0 ? 1 : 0;
}

int32_t CMapIntToOb::GetSize() const {
    return static_cast<int32_t>(m_Table.size());
}

CMapIntToOb::Position CMapIntToOb::GetStartPosition() const {
    Position position;
    position.it_ = m_Table.begin();
    position.valid_ = position.it_ != m_Table.end();
    return position;
}

// Hands out the current entry, then steps on; the position turns invalid once the last entry has
// been given.
void CMapIntToOb::GetNextAssoc(Position& position, int32_t& key, void*& object) const {
    if (!position) {
        return;
    }
    key = position.it_->first;
    object = position.it_->second;
    ++position.it_;
    position.valid_ = position.it_ != m_Table.end();
}

bool CMapIntToOb::IsPosition(int32_t position) const {
    return position >= 0 && static_cast<size_t>(position) < m_Order.size();
}

int32_t CMapIntToOb::GetAtWithIndex(int32_t position, int32_t& key, void*& object) const {
    if (!IsPosition(position)) {
        return 0;
    }
    // The key is written before the table is searched, so it can be set even when 0 is returned.
    key = m_Order[static_cast<size_t>(position)];
    const auto found = m_Table.find(key);
    if (found == m_Table.end()) {
        return 0;
    }
    object = found->second;
    return 1;
}

// Walks in list order, so an object stored under two keys gives its lowest position.
int32_t CMapIntToOb::GetIndexFromObj(const void* object) const {
    for (size_t position = 0; position < m_Order.size(); ++position) {
        const auto found = m_Table.find(m_Order[position]);
        if (found != m_Table.end() && found->second == object) {
            return static_cast<int32_t>(position);
        }
    }
    return -1;
}

int32_t CMapIntToOb::IsExistIndex(int32_t key) const {
    return std::find(m_Order.begin(), m_Order.end(), key) != m_Order.end() ? 1 : 0;
}

// Returns the key at the position, not a yes or no; -1 means out of range.
int32_t CMapIntToOb::IsExistRegion(int32_t position) const {
    return IsPosition(position) ? m_Order[static_cast<size_t>(position)] : -1;
}

int32_t CMapIntToOb::ChangeIndex(int32_t position1, int32_t position2) {
    if (!IsPosition(position1) || !IsPosition(position2)) {
        return 0;
    }
    // Swapping keys in the list leaves the table alone, so both keys still reach their objects.
    std::swap(m_Order[static_cast<size_t>(position1)], m_Order[static_cast<size_t>(position2)]);
    return 1;
}

void CMapIntToOb::RemoveAt(int32_t key) {
    m_Table.erase(key);
    const auto found = std::find(m_Order.begin(), m_Order.end(), key);
    if (found != m_Order.end()) {
        m_Order.erase(found);
    }
}

int32_t CMapIntToOb::RemoveAtWithIndex(int32_t position) {
    if (!IsPosition(position)) {
        return 0;
    }
    const auto found = m_Table.find(m_Order[static_cast<size_t>(position)]);
    if (found == m_Table.end()) {
        return 0;
    }
    m_Table.erase(found);
    m_Order.erase(m_Order.begin() + position);
    return 1;
}

void CMapIntToOb::RemoveAll() {
    m_Order.clear();
    m_Order.shrink_to_fit();
    m_Table.clear();
    // Numbering restarts at 0, so a key kept from before may later name another object.
    m_nNextKey = 0;
}

// Appends to out the positions of the keys in rising key order: an order of 5, 2, 9 gives 1, 0, 2.
void CMapIntToOb::TrakingOrder(std::vector<uint32_t>& out) const {
    const size_t n = m_Order.size();
    std::vector<int32_t> keys = m_Order;
    std::vector<uint32_t> positions(n);
    for (size_t i = 0; i < n; ++i) {
        positions[i] = static_cast<uint32_t>(i);
    }
    // Exchange sort, so equal keys (which the map never holds) would keep the walk's pairing.
    for (size_t i = 0; i < n; ++i) {
        for (size_t j = i; j < n; ++j) {
            if (keys[i] > keys[j]) {
                std::swap(keys[i], keys[j]);
                std::swap(positions[i], positions[j]);
            }
        }
    }
    out.insert(out.end(), positions.begin(), positions.end());
}

void CMapIntToOb::ResetOrder(const std::vector<uint32_t>& permutation) {
    const size_t n = m_Order.size();
    if (n == 0 || permutation.size() != n) {
        return;
    }
    // Every position once: a list that names one twice would drop a key from the order.
    std::vector<bool> seen(n, false);
    for (const uint32_t position : permutation) {
        if (position >= n || seen[position]) {
            return;
        }
        seen[position] = true;
    }
    const std::vector<int32_t> keys = m_Order;
    for (size_t i = 0; i < n; ++i) {
        // Undoes a sort when given TrakingOrder's list: 2, 5, 9 with 1, 0, 2 becomes 5, 2, 9
        // again.
        m_Order[permutation[i]] = keys[i];
    }
}
