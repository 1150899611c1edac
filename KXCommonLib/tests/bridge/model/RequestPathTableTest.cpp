/*
 * Checks that the table of request paths, the parallel array of timer ids and the lookup by path
 * agree with each other.
 */
#include "KXCommonLib/bridge/RequestPathTable.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

namespace {

// Every id names one timer: a duplicate would let two paths share (and stop) one timer.
TEST(RequestPathTable, EveryPathHasItsOwnTimerId) {
    std::set<int32_t> ids;
    std::set<std::string_view> paths;
    for (std::size_t i = 0; i < kRequestPathCount; ++i) {
        const REQUEST_PATH_ENTRY& e = REQUEST_PATH_TABLE[i];
        EXPECT_TRUE(ids.insert(e.id).second) << e.id;
        EXPECT_TRUE(paths.insert(e.path).second) << e.path;
        // The id array must keep the table's order, since both are read with the same index.
        EXPECT_EQ(e.id, REQUEST_TIMER_IDS[i]) << e.path;
        EXPECT_EQ(e.id, FindRequestPathId(e.path));
        EXPECT_TRUE(e.id >= 1001 && e.id <= 1098) << e.id;
    }
    EXPECT_EQ(1053, FindRequestPathId("reference/GetOrderList"));
    EXPECT_EQ(1098, FindRequestPathId("util/GetAllProductList"));
    // Lookup needs the exact path, including case and no trailing slash; 0 means the path has no
    // timer.
    for (const char* unpaced : {"login/Login", "login/GetAgreementDocumentPdf", "",
                                "reference/GetOrderList/", "Reference/GetOrderList"})
        EXPECT_EQ(0, FindRequestPathId(unpaced)) << unpaced;
}

}  // namespace
