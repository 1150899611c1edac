// The ordered integer-keyed map: keys handed out by the map, the display order, its permutation
// round trip, and positions outside the order.
#include <gtest/gtest.h>

#include <vector>

#include "ChartEngineEx/series/CMapIntToOb.h"

namespace map_int_to_ob_test {

// Exercises CMapIntToOb through its public calls, using addresses of local ints as stored objects,
// so the tests compare pointers and never read through them. Two views are checked against each
// other: a key table reached by GetAt, SetAt and the position walk, and a separate list of keys
// that gives the display order. Add and the removals touch both views, while SetAt with a new key
// and ChangeIndex each touch one. This helper returns the key list, which most tests compare
// whole.
std::vector<int32_t> Order(const CMapIntToOb& map) {
    return map.GetOrder();
}

TEST(CMapIntToObTest, KeysCountUpAndRestartOnlyAfterRemoveAll) {
    int a = 0;
    int b = 0;
    int c = 0;
    CMapIntToOb map;
    EXPECT_EQ(map.Add(&a), 0);
    EXPECT_EQ(map.Add(&b), 1);
    EXPECT_EQ(map.Add(&c), 2);
    map.RemoveAt(1);
    EXPECT_EQ(map.GetSize(), 2);
    // The next key comes from a running counter, not from the size: two entries remain, yet the
    // new key is 3. Key 1 therefore stays unused, and a caller still holding it gets null instead
    // of another object.
    EXPECT_EQ(map.Add(&b), 3);
    EXPECT_EQ(Order(map), (std::vector<int32_t>{0, 2, 3}));
    EXPECT_EQ(map.GetAt(1), nullptr);
    EXPECT_EQ(map.GetAt(3), &b);
    map.RemoveAll();
    EXPECT_EQ(map.GetSize(), 0);
    EXPECT_TRUE(Order(map).empty());
    EXPECT_EQ(map.Add(&c), 0);
}

TEST(CMapIntToObTest, DisplayOrderAndLookups) {
    int objects[3] = {};
    CMapIntToOb map;
    for (int& object : objects) {
        map.Add(&object);
    }
    // ChangeIndex swaps two positions rather than shifting those between: a shift would give {1,
    // 2, 0} here. Keys stay with their objects, so GetAt(0) is unaffected.
    EXPECT_EQ(map.ChangeIndex(0, 2), 1);
    EXPECT_EQ(Order(map), (std::vector<int32_t>{2, 1, 0}));
    EXPECT_EQ(map.GetAt(0), &objects[0]);
    // Takes a key and returns its position in the order, or -1; key 0 now stands at position 2.
    EXPECT_EQ(map.IsExistRegion(0), 2);
    EXPECT_EQ(map.IsExistRegion(3), -1);
    EXPECT_EQ(map.IsExistRegion(-1), -1);
    EXPECT_EQ(map.GetIndexFromObj(&objects[0]), 2);
    EXPECT_EQ(map.GetIndexFromObj(&map), -1);
    EXPECT_EQ(map.IsExistIndex(1), 1);
    EXPECT_EQ(map.IsExistIndex(3), 0);
    EXPECT_EQ(map.Lookup(2), 1);
    EXPECT_EQ(map.Lookup(5), 0);

    int32_t key = -1;
    void* object = nullptr;
    EXPECT_EQ(map.GetAtWithIndex(1, key, object), 1);
    EXPECT_EQ(key, 1);
    EXPECT_EQ(object, &objects[1]);

    EXPECT_EQ(map.RemoveAtWithIndex(0), 1);  // key 2
    EXPECT_EQ(Order(map), (std::vector<int32_t>{1, 0}));
    EXPECT_EQ(map.GetAt(2), nullptr);
    map.RemoveAt(7);  // absent: nothing changes
    EXPECT_EQ(map.GetSize(), 2);
}

TEST(CMapIntToObTest, SetAtWritesTheKeyTableOnly) {
    int a = 0;
    int b = 0;
    CMapIntToOb map;
    map.Add(&a);
    map.SetAt(10, &b);
    // The size counts the key table, so it is 2 while the order holds one key.
    EXPECT_EQ(map.GetSize(), 2);
    EXPECT_EQ(Order(map), (std::vector<int32_t>{0}));
    EXPECT_EQ(map.GetAt(10), &b);
    EXPECT_EQ(map.IsExistIndex(10), 0);
    EXPECT_EQ(map.Add(&b), 1);  // the counter is not moved by SetAt

    // A position whose key was never stored in the key table.
    CMapIntToOb replaced;
    replaced.Add(&a);
    // Key 0 already exists, so SetAt replaces its object.
    replaced.SetAt(0, &b);
    EXPECT_EQ(replaced.GetAt(0), &b);
}

TEST(CMapIntToObTest, WalkIsInAscendingKeyOrder) {
    int objects[5] = {};
    CMapIntToOb map;
    for (int& object : objects) {
        map.Add(&object);
    }
    map.RemoveAt(2);
    map.SetAt(40, &objects[2]);
    // Changes only the display order, so the walk below must still give ascending keys, including
    // 40, which has no place in the order.
    map.ChangeIndex(0, 3);
    std::vector<int32_t> keys;
    std::vector<void*> found;
    // GetNextAssoc advances the position itself, hence no increment; the loop ends once the
    // position tests false.
    for (CMapIntToOb::Position at = map.GetStartPosition(); at;) {
        int32_t key = -1;
        void* object = nullptr;
        map.GetNextAssoc(at, key, object);
        keys.push_back(key);
        found.push_back(object);
    }
    EXPECT_EQ(keys, (std::vector<int32_t>{0, 1, 3, 4, 40}));
    EXPECT_EQ(found[4], &objects[2]);
    EXPECT_FALSE(CMapIntToOb().GetStartPosition());
}

TEST(CMapIntToObTest, TrackedOrderRestoresTheDisplayOrder) {
    int objects[3] = {};
    CMapIntToOb shown;
    for (int& object : objects) {
        shown.Add(&object);
    }
    // Order [2, 0, 1]: key 2 moved to the top.
    shown.ChangeIndex(0, 2);
    shown.ChangeIndex(1, 2);
    ASSERT_EQ(Order(shown), (std::vector<int32_t>{2, 0, 1}));
    std::vector<uint32_t> saved = {77};  // appended to
    shown.TrakingOrder(saved);
    // After the existing 77, entry i is the position where key i stands: key 0 at 1, key 1 at 2,
    // key 2 at 0.
    EXPECT_EQ(saved, (std::vector<uint32_t>{77, 1, 2, 0}));

    CMapIntToOb restored;
    for (int& object : objects) {
        restored.Add(&object);
    }
    // Sends the key at position i to position entry i, which is why the saved numbers rebuild {2,
    // 0, 1} from {0, 1, 2}.
    restored.ResetOrder({1, 2, 0});
    EXPECT_EQ(Order(restored), (std::vector<int32_t>{2, 0, 1}));

    std::vector<uint32_t> none;
    CMapIntToOb().TrakingOrder(none);
    EXPECT_TRUE(none.empty());
}

TEST(CMapIntToObTest, ResetOrderRefusesWhatIsNoPermutationOfTheOrder) {
    const std::vector<std::vector<uint32_t>> refused = {
        {1, 0},        // another size
        {0, 1, 2, 0},  // another size
        {0, 1, 3},     // out of range
        {0, 0, 1},     // a position twice would drop a key
        {0xFFFFFFFF, 0, 1},
    };
    for (const auto& permutation : refused) {
        int objects[3] = {};
        // A fresh map for each case keeps one permutation from affecting the next.
        CMapIntToOb map;
        for (int& object : objects) {
            map.Add(&object);
        }
        map.ResetOrder(permutation);
        EXPECT_EQ(Order(map), (std::vector<int32_t>{0, 1, 2}))
            << ::testing::PrintToString(permutation);
    }
    CMapIntToOb empty;
    empty.ResetOrder({});
    EXPECT_TRUE(Order(empty).empty());
}

TEST(CMapIntToObTest, PositionsOutsideTheOrderChangeNothing) {
    int objects[3] = {};
    CMapIntToOb map;
    for (int& object : objects) {
        map.Add(&object);
    }
    // Marker values that must survive every failed lookup, showing that outputs are written only
    // on success.
    int32_t key = 99;
    void* object = &map;
    // Position 3 equals the size, the first one past the end.
    for (const int32_t position : {-1, 3, 1000}) {
        SCOPED_TRACE(position);
        EXPECT_EQ(map.GetAtWithIndex(position, key, object), 0);
        EXPECT_EQ(key, 99);
        EXPECT_EQ(object, &map);
        EXPECT_EQ(map.ChangeIndex(position, 0), 0);
        EXPECT_EQ(map.ChangeIndex(0, position), 0);
        EXPECT_EQ(map.RemoveAtWithIndex(position), 0);
    }
    EXPECT_EQ(Order(map), (std::vector<int32_t>{0, 1, 2}));
    EXPECT_EQ(map.GetSize(), 3);
}

}  // namespace map_int_to_ob_test
