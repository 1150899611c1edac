#include <gtest/gtest.h>

#include <deque>
#include <string>
#include <vector>

#include "KXMainSetup/pages/SlippageRows.h"

namespace {

// A master of the given pairs, each with a stored allowance of "<pair>-stored".
class SlippageMaster {
public:
    explicit SlippageMaster(const std::vector<std::string>& pairs, const char* showFlag = "02") {
        for (const std::string& pair : pairs) {
            tagMASTER_INFO& info = records_.emplace_back();
            info.currencyPair = pair;
            info.showFlag = showFlag;
            info.slippageAllowance = pair + "-stored";
            all_.push_back(&info);
        }
    }
    const MasterInfoList& all() const { return all_; }
    tagMASTER_INFO& at(std::size_t i) { return records_[i]; }
    SlippageLookup lookup() const {
        return [this](std::string_view pair) -> const tagMASTER_INFO* {
            for (const tagMASTER_INFO* info : all_)
                if (info->currencyPair == pair)
                    return info;
            return nullptr;
        };
    }

private:
    std::deque<tagMASTER_INFO> records_;
    MasterInfoList all_;
};

std::vector<std::string> PairsOf(const std::vector<tagMASTER_INFO*>& list) {
    std::vector<std::string> pairs;
    for (const tagMASTER_INFO* info : list)
        pairs.push_back(info->currencyPair);
    return pairs;
}

std::vector<std::string> PairsOf(const std::vector<SlippageRecord>& records) {
    std::vector<std::string> pairs;
    for (const SlippageRecord& record : records)
        pairs.push_back(record.pair);
    return pairs;
}

using Pairs = std::vector<std::string>;

TEST(SlippageRowsTest, ShownProductsLeaveOutTheThreePairsAndUnshownAndStopAtThirty) {
    SlippageMaster master({"USD/JPY", "CNY/JPY", "EUR/JPY", "KRW/JPY", "GBP/JPY", "INR/JPY"});
    master.at(2).showFlag.clear();  // a product without a show flag stays out
    EXPECT_EQ((Pairs{"USD/JPY", "GBP/JPY"}), PairsOf(SlippageShownProducts(master.all())));

    std::vector<std::string> many;
    for (int i = 0; i < 40; ++i)
        many.push_back("P" + std::to_string(10 + i) + "/JPY");
    SlippageMaster big(many);
    const auto shown = SlippageShownProducts(big.all());
    ASSERT_EQ(30u, shown.size());
    EXPECT_EQ("P39/JPY", shown.back()->currencyPair);
}

// The rows sent and where the three pairs the page does not show go (with their stored values,
// only when the master knows them): after "PLN/JPY" in whichever grid it stands, else at the end.
// Guards their values being lost at the server when "PLN/JPY" is not shown.
TEST(SlippageRowsTest, RecordsPlaceTheHiddenPairsAfterPlnOrAtTheEnd) {
    struct Case {
        const char* name;
        Pairs master;
        Pairs rows;  // pair of every grid row, "" for an empty row
        Pairs expected;
    };
    const Case cases[] = {
        {"after PLN/JPY in the left grid",
         {"USD/JPY", "PLN/JPY", "EUR/JPY", "CNY/JPY", "KRW/JPY", "INR/JPY"},
         {"USD/JPY", "PLN/JPY", "EUR/JPY", ""},
         {"USD/JPY", "PLN/JPY", "CNY/JPY", "KRW/JPY", "INR/JPY", "EUR/JPY"}},
        {"PLN/JPY not shown: after the last row",
         {"USD/JPY", "EUR/JPY", "KRW/JPY"},
         {"USD/JPY", "", "EUR/JPY", ""},
         {"USD/JPY", "EUR/JPY", "KRW/JPY"}},
        {"the master knows none of them",
         {"USD/JPY", "PLN/JPY"},
         {"USD/JPY", "PLN/JPY"},
         {"USD/JPY", "PLN/JPY"}},
        {"a row the master does not know sends nothing",
         {"USD/JPY", "INR/JPY"},
         {"USD/JPY", "XXX/JPY", ""},
         {"USD/JPY", "INR/JPY"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SlippageMaster master(c.master);
        std::vector<SlippageRecord> rows;
        for (const std::string& pair : c.rows)
            rows.push_back({pair, pair.empty() ? "" : pair + "-typed"});
        const std::vector<SlippageRecord> records = SlippageRecords(rows, master.lookup());
        EXPECT_EQ(c.expected, PairsOf(records));
        for (const SlippageRecord& record : records) {
            const bool hidden =
                record.pair == "CNY/JPY" || record.pair == "KRW/JPY" || record.pair == "INR/JPY";
            EXPECT_EQ(record.pair + (hidden ? "-stored" : "-typed"), record.allowance);
        }
    }
}

}  // namespace
