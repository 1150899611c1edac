#pragma once
// CMapIntToOb: the container the chart engine keeps its numbered objects in (series data cells,
// time axes, panes, a pane's series objects). It maps an integer key to an object pointer and
// keeps a display order of its keys.
//
// Rules:
// - Keys are handed out by the map: Add gives the next value of a counter that starts at 0. A
//   removed key is never given out again; only RemoveAll starts the count at 0 again. So a key
//   is a stable id for as long as its object lives.
// - The display order is a list of keys (position 0 first) that can be rearranged freely; names
//   with "Index" or "Region" take a position, "At" and "Lookup" alone take a key.
// - Add and the removals keep every ordered key in the key table and each key once in the order;
//   SetAt writes the key table only.
// - A position outside the order changes nothing: the operations that take one answer 0 (or -1)
//   and return at once.
// - The map never owns its objects: nothing here deletes one.
// - The key table is walked (GetStartPosition / GetNextAssoc) in ascending key order.
//
// Layer: model. Qt-free, built into ChartEngineEx-base and tested under the sanitizer build.

#include <cstdint>
#include <map>
#include <vector>

#pragma GCC visibility push(default)

class CMapIntToOb {
public:
    using Table = std::map<int32_t, void*>;

    // A place in the walk over the key table; false once the walk is past its end.
    class Position {
    public:
        Position() = default;
        explicit operator bool() const { return valid_; }

    private:
        friend class CMapIntToOb;
        Table::const_iterator it_;
        bool valid_ = false;
    };

    CMapIntToOb() = default;
    CMapIntToOb(const CMapIntToOb&) = default;
    CMapIntToOb& operator=(const CMapIntToOb&) = default;
    virtual ~CMapIntToOb() = default;

    // Stores the object under the next key, appends the key to the order and returns it.
    int32_t Add(void* object);
    // Stores or replaces the object of a key in the key table; the order is not touched.
    void SetAt(int32_t key, void* object);
    // The object of a key, or null.
    void* GetAt(int32_t key) const;
    int32_t Lookup(int32_t key) const;  // 1 when the key is in the key table
    int32_t GetSize() const;            // entries of the key table

    // The walk over the key table in ascending key order.
    Position GetStartPosition() const;
    void GetNextAssoc(Position& position, int32_t& key, void*& object) const;

    // key = the key at that position; 1 with its object when the key table holds it, else 0
    // (also for a position outside the order).
    int32_t GetAtWithIndex(int32_t position, int32_t& key, void*& object) const;
    // The first position whose key holds this object, or -1.
    int32_t GetIndexFromObj(const void* object) const;
    int32_t IsExistIndex(int32_t key) const;        // 1 when the key stands in the order
    int32_t IsExistRegion(int32_t position) const;  // the key at the position, or -1
    // Swaps the keys at two positions: 1; 0 and nothing changed when either is out of range.
    int32_t ChangeIndex(int32_t position1, int32_t position2);

    // Removes a key from the key table and the order; an absent key changes nothing.
    void RemoveAt(int32_t key);
    // Removes the entry at a position when its key is in the key table: 1, else 0.
    int32_t RemoveAtWithIndex(int32_t position);
    // Empties both and starts the keys at 0 again.
    void RemoveAll();

    // Appends the order to out as a permutation: entry r is the display position of the entry
    // with the r-th smallest key.
    void TrakingOrder(std::vector<uint32_t>& out) const;
    // Rearranges the order (held in ascending key order) by a permutation TrakingOrder made;
    // a list of another size or with an entry out of range changes nothing.
    void ResetOrder(const std::vector<uint32_t>& permutation);

    // The order of keys, position 0 first.
    const std::vector<int32_t>& GetOrder() const { return m_Order; }

private:
    bool IsPosition(int32_t position) const;

    std::vector<int32_t> m_Order;
    Table m_Table;
    int32_t m_nNextKey = 0;
};

#pragma GCC visibility pop
