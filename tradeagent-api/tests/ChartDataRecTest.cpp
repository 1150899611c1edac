/*
 * Checks two chart record types with one shared routine: their named texts, their price kind and
 * their map of free fields must be separate storage, and copies must carry all three. Each type is
 * described by a table of name, setter and getter, and the template walks that table through
 * member pointers. The order matters: defaults are read first, then all texts are written before
 * one is read back, then the map is filled, and last the record is copied and assigned.
 */
#include <gtest/gtest.h>

#include <string>

#include "tradeagent-api/ChartHistoricalDataRecImpl.h"
#include "tradeagent-api/ChartRealDataRecImpl.h"

namespace kxl {
namespace {

// Every named text of a record type with its setter and getter, so one checker covers them all.
template <class Rec>
struct TextAccessor {
    // Serves twice: as the label in failure output and as the key used to probe the field map for
    // a leak from the named value.
    const char* name;
    // A member pointer needs the exact signature, so setters must take the text by value and
    // getters must return it by value and be const.
    void (Rec::*set)(std::string);
    std::string (Rec::*get)() const;
};

using Hist = ChartHistoricalDataRecImpl;
using Real = ChartRealDataRecImpl;

// The position in the table decides the test value: openPrice is entry 4, so it is given "v4".
// Reordering is harmless, but a new text needs its own line here to be checked.
const TextAccessor<Hist> kHistoricalTexts[] = {
    {"symbolCode", &Hist::setSymbolCode, &Hist::getSymbolCode},
    {"periodType", &Hist::setPeriodType, &Hist::getPeriodType},
    {"dataDate", &Hist::setDataDate, &Hist::getDataDate},
    {"dataTime", &Hist::setDataTime, &Hist::getDataTime},
    {"openPrice", &Hist::setOpenPrice, &Hist::getOpenPrice},
    {"closePrice", &Hist::setClosePrice, &Hist::getClosePrice},
    {"highPrice", &Hist::setHighPrice, &Hist::getHighPrice},
    {"lowPrice", &Hist::setLowPrice, &Hist::getLowPrice},
    {"ask", &Hist::setAsk, &Hist::getAsk},
    {"askVolume", &Hist::setAskVolume, &Hist::getAskVolume},
    {"bid", &Hist::setBid, &Hist::getBid},
    {"bidVolume", &Hist::setBidVolume, &Hist::getBidVolume},
    {"volume", &Hist::setVolume, &Hist::getVolume},
    {"currVolume", &Hist::setCurrVolume, &Hist::getCurrVolume},
    {"bidAskVolume", &Hist::setBidAskVolume, &Hist::getBidAskVolume},
};

// Has sequenceNum, messageType and tradeDate, which the historical table lacks, and lacks
// bidAskVolume. A separate table is needed because the member pointers belong to another class.
const TextAccessor<Real> kRealTexts[] = {
    {"sequenceNum", &Real::setSequenceNum, &Real::getSequenceNum},
    {"messageType", &Real::setMessageType, &Real::getMessageType},
    {"symbolCode", &Real::setSymbolCode, &Real::getSymbolCode},
    {"periodType", &Real::setPeriodType, &Real::getPeriodType},
    {"dataDate", &Real::setDataDate, &Real::getDataDate},
    {"dataTime", &Real::setDataTime, &Real::getDataTime},
    {"openPrice", &Real::setOpenPrice, &Real::getOpenPrice},
    {"closePrice", &Real::setClosePrice, &Real::getClosePrice},
    {"highPrice", &Real::setHighPrice, &Real::getHighPrice},
    {"lowPrice", &Real::setLowPrice, &Real::getLowPrice},
    {"ask", &Real::setAsk, &Real::getAsk},
    {"askVolume", &Real::setAskVolume, &Real::getAskVolume},
    {"bid", &Real::setBid, &Real::getBid},
    {"bidVolume", &Real::setBidVolume, &Real::getBidVolume},
    {"volume", &Real::setVolume, &Real::getVolume},
    {"currVolume", &Real::setCurrVolume, &Real::getCurrVolume},
    {"tradeDate", &Real::setTradeDate, &Real::getTradeDate},
};

// Each named text is kept apart from the others and from the field map, and copies take both.
template <class Rec, size_t N>
void checkRecord(const TextAccessor<Rec> (&texts)[N]) {
    // Rec and N are both deduced from the table, so the loops follow its length without a separate
    // count.
    Rec rec;
    for (const auto& text : texts) {
        EXPECT_EQ((rec.*text.get)(), "") << text.name;
    }
    EXPECT_EQ(rec.getPriceKind(), PRICE_KIND_TRADE);
    // Write all the texts before reading one: if two setters shared storage, the later write would
    // replace the earlier value and the read loop would see it.
    for (size_t i = 0; i < N; ++i) {
        const auto setter = texts[i].set;
        (rec.*setter)(std::string("v") + std::to_string(i));
    }
    rec.setPriceKind(PRICE_KIND_QUOTE);
    for (size_t i = 0; i < N; ++i) {
        const auto getter = texts[i].get;
        EXPECT_EQ((rec.*getter)(), std::string("v") + std::to_string(i)) << texts[i].name;
        // Setting a named value leaves the map alone, under its own name too.
        EXPECT_FALSE(rec.hasField(texts[i].name)) << texts[i].name;
    }

    // The same name now exists in the map and as a named text. The named one must keep its "v"
    // value instead of turning into "map".
    rec.setField("closePrice", "map");
    rec.setField("empty", "");
    // hasField tells a stored empty text from an absent field, since getField returns "" for both.
    EXPECT_TRUE(rec.hasField("empty"));
    EXPECT_EQ(rec.getField("empty"), "");
    EXPECT_FALSE(rec.hasField("never"));
    EXPECT_EQ(rec.getField("never"), "");
    EXPECT_NE(rec.getClosePrice(), "map");

    Rec copy(rec);
    Rec assigned;
    assigned = rec;
    for (const Rec* other : {&copy, &assigned}) {
        // Copies are plain locals that nobody holds, so their count must be 0 after both
        // construction and assignment.
        EXPECT_EQ(other->getRefCount(), 0);
        EXPECT_EQ(other->getPriceKind(), PRICE_KIND_QUOTE);
        EXPECT_EQ(other->getField("closePrice"), "map");
        for (const auto& text : texts) {
            EXPECT_EQ((other->*text.get)(), (rec.*text.get)()) << text.name;
        }
    }
}

TEST(ChartDataRecTest, HistoricalRecordKeepsEveryTextApart) {
    checkRecord(kHistoricalTexts);
}

TEST(ChartDataRecTest, RealRecordKeepsEveryTextApart) {
    checkRecord(kRealTexts);
}

}  // namespace
}  // namespace kxl
