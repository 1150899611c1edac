// The If-Done order record: the If leg new, the Done leg settling on the opposite side, one
// quantity for both, prices only where the leg's condition uses them.
#include "IfDoneOrderRecord.h"

#include <gtest/gtest.h>

namespace {

// Flattens the record into four parts split by "|": the kind, the If leg, the Done leg, then the
// settle and trail texts. An unexpected text in an unused field therefore shows up as a mismatch
// too.
std::string Dump(const CLinkRegisterOrderInfo& r) {
    return r.compositeType + "|" + r.orderType + "," + r.buySellType + "," + r.triggerPrice + "," +
           r.orderPrice + "," + r.orderQty + "," + r.expirationType + "," + r.expirationYmd + "," +
           r.expirationHm + "|" + r.orderType2 + "," + r.buySellType2 + "," + r.triggerPrice2 +
           "," + r.orderPrice2 + "," + r.orderQty2 + "," + r.expirationType2 + "," +
           r.expirationYmd2 + "," + r.expirationHm2 + "|" + r.isCloseOrder + "," + r.legOption2 +
           "," + r.trailFlg + "," + r.trailDistance;
}

TEST(IfDoneOrderRecordTest, LegsAsTheFormWritesThem) {
    struct Case {
        const char* name;
        IfDoneInput input;
        const char* record;
    };
    // Every leg gets a date, whatever its expiry, so the cases also show that the date reaches the
    // record only with expiry 3.
    const auto leg = [](int side, int condition, const char* trigger, const char* price, int expiry,
                        const char* time = "") {
        IfDoneLegInput in;
        in.side = side;
        in.condition = condition;
        in.trigger = trigger;
        in.price = price;
        in.expiry = expiry;
        in.date = "20261218";
        in.time = time;
        return in;
    };
    // In the first case side 0 becomes "3" and side 1 becomes "1". The If leg is a limit, so its
    // trigger 149.000 is dropped; the Done leg is a trigger, so its price 151.000 is dropped. The
    // quantity " 2 " arrives trimmed as "2" in both legs. With no condition chosen, as in the last
    // case, both prices are kept.
    const Case cases[] = {
        {"limit buy, then a trigger sell a week long",
         {"USD/JPY",
          {leg(0, 0, "149.000", "150.000", 0), leg(1, 1, "149.500", "151.000", 1)},
          " 2 ",
          false},
         "1|0,3,,150.000,2,0,,|1,1,149.500,,2,1,,|0,1,,0"},
        {"both trigger-limit: both prices of both legs",
         {"USD/JPY",
          {leg(1, 2, "149.000", "148.900", 0), leg(0, 2, "150.000", "150.100", 1)},
          "1",
          false},
         "1|12,1,149.000,148.900,1,0,,|12,3,150.000,150.100,1,1,,|0,1,,0"},
        {"date and time expiry in both legs",
         {"USD/JPY",
          {leg(0, 1, "151.000", "", 3, " 1530 "), leg(1, 0, "", "152.000", 3, "2400")},
          "5",
          false},
         "1|1,3,151.000,,5,3,20261218,1530|0,1,,152.000,5,3,20261218,2400|0,1,,0"},
        {"auto-netting account: no new/settle texts; nothing chosen",
         {"", {leg(-1, -1, "1", "2", -1), leg(-1, -1, "3", "4", -1)}, "", true},
         "1|,,1,2,,,,|,,3,4,,,,|,,,0"},
    };
    for (const Case& c : cases) {
        CLinkRegisterOrderInfo record;
        // Seeds a leftover close condition, so the last expectation proves that filling the record
        // removes it.
        record.closeConditions.push_back(std::make_unique<CCloseCondition>());
        FillIfDoneRecord(c.input, record);
        EXPECT_EQ(Dump(record), c.record) << c.name;
        EXPECT_TRUE(record.closeConditions.empty()) << c.name;
    }
}

}  // namespace
