// How orders above the product's maximum quantity are cut into parts.
#include "KXBizManager/submit/SplitOrderParts.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace {

std::string DumpParts(const std::vector<SplitPart>& parts) {
    std::string out;
    for (const SplitPart& part : parts) {
        out += out.empty() ? "" : " | ";
        out += std::to_string(part.quantity) + ":";
        for (const CCloseCondition& c : part.closeList)
            out += " " + c.contractId + "=" + std::to_string(c.closeQty);
    }
    return out;
}

TEST(SplitOrderTest, NewOrderPartsAreTheMaximumThenTheRest) {
    struct Case {
        int32_t total, max;
        std::vector<int32_t> parts;
    };
    const Case cases[] = {{250, 100, {100, 100, 50}}, {200, 100, {100, 100}}, {100, 100, {100}},
                          {7, 3, {3, 3, 1}},          {0, 100, {}},           {5, 0, {}}};
    for (const Case& c : cases)
        EXPECT_EQ(SplitNewOrderQuantities(c.total, c.max), c.parts) << c.total << "/" << c.max;
}

TEST(SplitOrderTest, SettlingPositionsAreDealtIntoPartsInListOrder) {
    struct Case {
        std::vector<std::pair<const char*, int32_t>> positions;
        int32_t max;
        const char* parts;
    };
    const Case cases[] = {
        // 120, 80, 50 at a maximum of 100: the first position is cut, its rest opens part 2.
        {{{"A", 120}, {"B", 80}, {"C", 50}}, 100, "100: A=100 | 100: A=20 B=80 | 50: C=50"},
        // Exactly full parts start the next part with the next position.
        {{{"A", 100}, {"B", 100}, {"C", 50}}, 100, "100: A=100 | 100: B=100 | 50: C=50"},
        {{{"A", 30}, {"B", 30}}, 100, "60: A=30 B=30"},
        // A position of more than twice the maximum still gives parts of at most the maximum
        // (cutting it only once would leave a part above the maximum that the broker refuses).
        {{{"A", 250}}, 100, "100: A=100 | 100: A=100 | 50: A=50"},
        // Nothing to settle in a row of 0.
        {{{"A", 0}, {"B", 40}}, 100, "40: B=40"},
    };
    for (const Case& c : cases) {
        CloseConditionList owned;
        for (const auto& [id, quantity] : c.positions) {
            owned.push_back(std::make_unique<CCloseCondition>());
            owned.back()->contractId = id;
            owned.back()->contractIdSubNo = "1";
            owned.back()->version = "7";
            owned.back()->closeQty = quantity;
        }
        const std::vector<SplitPart> parts = SplitCloseConditions(owned, c.max);
        EXPECT_EQ(DumpParts(parts), c.parts);
        for (const SplitPart& part : parts) {
            for (const CCloseCondition& condition : part.closeList) {
                EXPECT_EQ(condition.contractIdSubNo, "1");
                EXPECT_EQ(condition.version, "7");
            }
        }
    }
}

}  // namespace
