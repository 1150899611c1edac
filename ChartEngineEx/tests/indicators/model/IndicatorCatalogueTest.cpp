// The indicator catalogue: every kind's labels, title, line count, scale and accepted source
// array counts as catalogue_expectations.csv lists them, refusals that leave the cell as it
// was, and the recompute of real time with changed parameters.
#include <gtest/gtest.h>

#include <fstream>
#include <memory>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "kit/model/IndicatorChart.h"

namespace indicator_catalogue_test {

// Holds CDataCell::MakeJipyo to a table read from disk. ReadExpectations turns the rows into
// Expectation records, Accepts says whether a source with a given number of arrays must build or
// be refused, and ExpectScale checks the multiplier, decimals and unit of what was built. Sources
// owns the input series, which share one time axis and one options object, so it has to outlive
// the cells built from it. The later tests work on single kinds or compare a recomputed cell with
// one built from scratch.
constexpr int32_t kNoValue = 2147483647;

// One row of the table. accepts and scale stay as text because they are small notations, which
// Accepts and ExpectScale interpret; labels holds one entry per labelled line and may be shorter
// than the cell's label array.
struct Expectation {
    int32_t kind = 0;
    std::vector<std::string> labels;
    std::string title;
    int32_t lines = 0;
    std::string accepts;
    std::string scale;
    bool unit = false;
};

// Keeps empty parts in the middle but drops one after a final separator, as std::getline reports
// nothing there: "a||b" gives three parts, "a|" gives one and an empty text gives none. Callers
// that index the result must allow for the shorter length.
std::vector<std::string> Split(const std::string& text, char separator) {
    std::vector<std::string> parts;
    std::stringstream in(text);
    std::string part;
    while (std::getline(in, part, separator)) {
        parts.push_back(part);
    }
    return parts;
}

std::vector<Expectation> ReadExpectations() {
    std::vector<Expectation> rows;
    std::ifstream in(std::string(KX_CHART_TEST_DATA) + "/indicators/catalogue_expectations.csv");
    std::string line;
    // The first row holds the column headings and is dropped; parsed as data, its first field
    // would have to be a number for std::stoi.
    std::getline(in, line);
    while (std::getline(in, line)) {
        std::vector<std::string> f = Split(line, ',');
        // Split returns fewer fields when the last column is empty, so the row is padded to seven
        // before it is indexed. Padding does not help the kind and line count columns: std::stoi
        // throws on an empty text.
        f.resize(7);
        Expectation e;
        e.kind = std::stoi(f[0]);
        e.labels = Split(f[1], '|');
        e.title = f[2];
        e.lines = std::stoi(f[3]);
        e.accepts = f[4];
        e.scale = f[5];
        e.unit = f[6] == "yes";
        rows.push_back(e);
    }
    return rows;
}

// Reads the accepts notation: "any", "3+" or a list of exact counts. With "4|1", four arrays match
// the first entry, one matches the second, and three match none and give false.
bool Accepts(const std::string& accepts, int32_t arrays) {
    if (accepts == "any") {
        return true;
    }
    // This has to come before the list below, because std::stoi("3+") stops at the plus sign and
    // would accept exactly three arrays.
    if (accepts == "3+") {
        return arrays >= 3;
    }
    for (const auto& count : Split(accepts, '|')) {
        if (std::stoi(count) == arrays) {
            return true;
        }
    }
    return false;
}

// The USD/JPY fixture as a four-array series, and the same bars as three (high, low, close),
// two (high, low) and one (close) arrays, beside a one-array volume series.
struct Sources {
    indicator_chart::Bars bars = indicator_chart::ReadFixture("jpy");
    // Members are initialised in the order they are declared, so bars must stay above chart, which
    // is constructed from it.
    indicator_chart::Chart chart{bars, 100000, 5};
    CDataCell three;
    CDataCell two;
    CDataCell one;

    Sources() {
        chart.price.m_strUnit = "円";
        chart.volume.SetScale(10, 1);
        chart.volume.m_strUnit = "枚";
        // Every array has room for the feed blanks as well as the bars. The blanks take the lowest
        // slots, so the newest bar is at slot kBlanks and the oldest at total - 1.
        const int32_t total = chart.bars + indicator_chart::kBlanks;
        std::vector<int32_t> close = bars.close;
        // Slots run from newest to oldest, so the lead-in, being older than the loaded bars, goes
        // behind them. It must be in the same buffer as the closes, since AddData is given one
        // pointer with the bar count and the lead-in count.
        close.insert(close.end(), bars.leadIn.begin(), bars.leadIn.end());
        const auto leadIn = static_cast<int32_t>(bars.leadIn.size());
        const auto load = [&](CDataCell& cell, std::vector<const std::vector<int32_t>*> arrays) {
            cell.SetTimeDataCell(&chart.axis);
            cell.SetPropSavePlace(&chart.options);
            for (size_t a = 0; a < arrays.size(); ++a) {
                const bool last = a + 1 == arrays.size();
                const auto* values = last ? &close : arrays[a];
                cell.AddData(values->data(), chart.bars, last ? leadIn : 0, static_cast<int32_t>(a),
                             1, total);
            }
            cell.m_nDataArrayCnt = static_cast<int32_t>(arrays.size());
            // The slot count covers blanks and bars; the lead-in is counted apart in m_nLeadIn.
            cell.m_nDataCnt = total;
            cell.m_nLeadIn = leadIn;
            cell.SetScale(100000, 5);
            cell.m_strUnit = "円";
            cell.SetMinMax(total);
        };
        load(three, {&bars.high, &bars.low, &bars.close});
        load(two, {&bars.high, &bars.low});
        load(one, {&bars.close});
    }

    // The cell still belongs to Sources. Any count other than 4, 3 or 2 yields the single-array
    // series.
    CDataCell* WithArrays(int32_t arrays) {
        switch (arrays) {
            case 4:
                return &chart.price;
            case 3:
                return &three;
            case 2:
                return &two;
            default:
                return &one;
        }
    }
};

// The named scales are relative to the fixture's 100000 and 5 decimals. The slash is not used
// alike in all of them: "source/2" keeps the multiplier and expects 2 decimals, while "source/100"
// divides the multiplier, 100000 / 100 = 1000, and keeps 5 decimals.
void ExpectScale(const Expectation& e, const CDataCell& cell) {
    int32_t multiplier = 0;
    int32_t decimals = 0;
    if (e.scale == "source") {
        multiplier = 100000;
        decimals = 5;
    } else if (e.scale == "default") {
        multiplier = 1;
    } else if (e.scale == "volume") {
        multiplier = 10;
        decimals = 1;
    } else if (e.scale == "source/2") {
        multiplier = 100000;
        decimals = 2;
    } else if (e.scale == "source*100") {
        multiplier = 10000000;
        decimals = 5;
    } else if (e.scale == "source/100") {
        multiplier = 1000;
        decimals = 5;
    } else {
        // Anything else is a literal multiplier and decimals, so "1000/3" expects 1000 and 3. The
        // named forms with a slash must be matched earlier, as std::stoi throws on "source"; at()
        // throws if there is no second part.
        const auto parts = Split(e.scale, '/');
        multiplier = std::stoi(parts.at(0));
        decimals = std::stoi(parts.at(1));
    }
    EXPECT_EQ(cell.m_nMultiplier, multiplier) << "kind " << e.kind;
    EXPECT_EQ(cell.m_nDecimal, decimals) << "kind " << e.kind;
    if (e.unit) {
        EXPECT_EQ(cell.m_strUnit, e.scale == "volume" ? "枚" : "円") << "kind " << e.kind;
    } else {
        EXPECT_EQ(cell.m_strUnit, "") << "kind " << e.kind;
    }
}

TEST(IndicatorCatalogueTest, EveryKindAsTheTableListsIt) {
    const std::vector<Expectation> expectations = ReadExpectations();
    // A table that cannot be opened reads as no rows, and the loop below would then pass without
    // checking anything.
    ASSERT_EQ(expectations.size(), 63u);
    auto sources = std::make_unique<Sources>();
    for (const Expectation& e : expectations) {
        for (int32_t arrays : {4, 3, 2, 1}) {
            // A new cell for each combination, so that after a refusal the checks for no arrays
            // and a null first pointer cannot see the remains of an earlier build.
            CDataCell cell;
            CDataCell* source = sources->WithArrays(arrays);
            const int32_t built = cell.MakeJipyo(e.kind, 1, source, 2, &sources->chart.volume);
            if (!Accepts(e.accepts, arrays)) {
                EXPECT_EQ(built, 0) << "kind " << e.kind << " from " << arrays << " arrays";
                EXPECT_EQ(cell.GetDataArrayCnt(), 0) << "kind " << e.kind;
                EXPECT_EQ(cell.GetData()[0], nullptr) << "kind " << e.kind;
                continue;
            }
            // Fatal, because the checks that follow read through the arrays of the built cell.
            ASSERT_EQ(built, 1) << "kind " << e.kind << " from " << arrays << " arrays";
            EXPECT_EQ(cell.GetDataKind(), e.kind);
            EXPECT_EQ(cell.GetDataArrayCnt(), e.lines) << "kind " << e.kind;
            // Goes over every label slot, not just the listed ones, so a label set on a line the
            // table does not name fails as well.
            for (size_t a = 0; a < CDataCell::kMaxArrays; ++a) {
                const std::string expected = a < e.labels.size() ? e.labels[a] : "";
                EXPECT_EQ(cell.m_strLabel[a], expected) << "kind " << e.kind << " line " << a;
            }
            EXPECT_EQ(cell.m_strTitle, e.title) << "kind " << e.kind;
            EXPECT_EQ(cell.m_lNoValue, kNoValue);
            EXPECT_EQ(cell.m_bUseNoValue, 1);
            EXPECT_EQ(cell.GetTimeDataCell(), &sources->chart.axis);
            // The parabolic SAR draws as dots and the MACD oscillator as stems: the builders
            // say so, every other kind draws a joined line.
            EXPECT_EQ(cell.m_bDotFlag, e.kind == 14 ? 1 : 0) << "kind " << e.kind;
            EXPECT_EQ(cell.m_bOscFlag, e.kind == 25 ? 1 : 0) << "kind " << e.kind;
            ExpectScale(e, cell);
            // The newest bar is computed where the kind's routine reaches it, and no feed blank
            // ever holds a value.
            for (int32_t line = 0; line < e.lines && e.kind != 8 && e.kind != 21; ++line) {
                // Slots below kBlanks lie ahead of the newest bar. The loop condition above leaves
                // out kinds 8 and 21, whose blank slots are not checked here.
                for (int32_t slot = 0; slot < indicator_chart::kBlanks; ++slot) {
                    EXPECT_EQ(cell.GetData()[line][slot], kNoValue)
                        << "kind " << e.kind << " line " << line << " blank " << slot;
                }
            }
        }
    }
}

TEST(IndicatorCatalogueTest, KindsWithoutABuilderRefuseAndKeepTheCell) {
    auto sources = std::make_unique<Sources>();
    CDataCell cell;
    // A successful build comes first, so that the refusals below have contents and a kind they
    // could damage.
    ASSERT_EQ(cell.MakeJipyo(28, 1, &sources->chart.price, -1, nullptr), 1);
    // A copy of the values, not the pointer: a refusal that overwrote the array in place would
    // otherwise be compared with itself.
    const std::vector<int32_t> before(cell.GetData()[0], cell.GetData()[0] + cell.GetDataCnt());
    // Eleven of these lie between 2 and 75; 74 kinds less 11 leaves 63, the number of rows the
    // table must have. The others, 1, 76 and 1005, lie outside that range.
    for (int32_t kind : {3, 4, 5, 6, 7, 9, 22, 23, 70, 71, 73, 1, 76, 1005}) {
        EXPECT_EQ(cell.MakeJipyo(kind, 1, &sources->chart.price, -1, nullptr), 0) << kind;
        EXPECT_EQ(std::vector<int32_t>(cell.GetData()[0], cell.GetData()[0] + cell.GetDataCnt()),
                  before)
            << kind;
        EXPECT_EQ(cell.GetDataKind(), 28);
    }
    // A volume kind without its volume source refuses too, and so does one whose volume cell
    // holds fewer slots than the price (it would be read beyond its end).
    CDataCell obv;
    EXPECT_EQ(obv.MakeJipyo(19, 1, &sources->chart.price, -1, nullptr), 0);
    CDataCell shortVolume;
    const std::vector<int32_t> few(20, 100);
    shortVolume.AddData(few.data(), 20, 0, 0, 0, 0);
    // The counts are filled in so that the cell is a proper one-array series of 20 slots, short
    // only in comparison with the price.
    shortVolume.m_nDataArrayCnt = 1;
    shortVolume.m_nDataCnt = 20;
    for (int32_t kind : {19, 20, 38, 40, 41, 47, 56, 57, 60, 61}) {
        CDataCell volumeKind;
        EXPECT_EQ(volumeKind.MakeJipyo(kind, 1, &sources->chart.price, 2, &shortVolume), 0) << kind;
    }
}

// A recompute with changed parameters uses the saved sources and the arrays of the first build
// (the Ichimoku's leading spans and the MA weave are made anew), and gives what a first build
// with the new parameters gives.
TEST(IndicatorCatalogueTest, RecomputeTakesChangedParametersWithoutNewArrays) {
    const std::vector<Expectation> expectations = ReadExpectations();
    auto sources = std::make_unique<Sources>();
    for (const Expectation& e : expectations) {
        CDataCell cell;
        ASSERT_EQ(cell.MakeJipyo(e.kind, 1, &sources->chart.price, 2, &sources->chart.volume), 1)
            << e.kind;
        // Remembers the array addresses before the recompute, to tell values rewritten in place
        // from newly allocated arrays.
        std::vector<int32_t*> arrays(cell.GetData(), cell.GetData() + CDataCell::kMaxArrays);
        // Starts from the parameters of the built cell, so only the values differ and every other
        // setting stays the same in both cells.
        DJIPYOPARAM changed = cell.m_Param;
        changed.m_nValue = {7, 13, 4, 9, 0, 0};
        cell.SetParam(changed);
        cell.AddJipyoRealData();
        CDataCell fresh;
        // The parameters go in before the build here, whereas the other cell was built with its
        // defaults and changed afterwards. Both read the same untouched sources, so their values
        // must agree.
        fresh.SetParam(changed);
        ASSERT_EQ(fresh.MakeJipyo(e.kind, 1, &sources->chart.price, 2, &sources->chart.volume), 1);
        for (int32_t line = 0; line < e.lines; ++line) {
            EXPECT_EQ(cell.GetData()[line], arrays[static_cast<size_t>(line)])
                << "kind " << e.kind << " made a new array " << line;
            const int32_t n = cell.GetArrayLength(line);
            // Must be fatal and come before the comparison, which reads n slots from both arrays
            // and would run past the end of a shorter one.
            ASSERT_EQ(n, fresh.GetArrayLength(line)) << e.kind;
            EXPECT_EQ(std::vector<int32_t>(cell.GetData()[line], cell.GetData()[line] + n),
                      std::vector<int32_t>(fresh.GetData()[line], fresh.GetData()[line] + n))
                << "kind " << e.kind << " line " << line;
        }
        if (e.kind == 2) {
            EXPECT_EQ(cell.m_strLabel[0], "7 MA");
        }
        if (e.kind == CDataCell::kIchimoku) {
            // The leading spans are not among the lines compared above, so their count is checked
            // by itself: 7 is the first changed value.
            EXPECT_EQ(cell.GetSpanAheadCnt(), 7);
        }
        if (e.kind == CDataCell::kMaWeave) {
            EXPECT_EQ(cell.m_nWeaveCnt, 4);
        }
    }
}

// The weighted average's series is ten times finer than its source; recomputing it must not
// make it finer again.
TEST(IndicatorCatalogueTest, WeightedAverageRaisesTheMultiplierOnce) {
    auto sources = std::make_unique<Sources>();
    CDataCell cell;
    cell.m_Param.m_nValue = {10, 999, 2002, 20, 0, 0};
    ASSERT_EQ(cell.MakeJipyo(2, 1, &sources->chart.price, -1, nullptr), 1);
    // The source multiplier of 100000 times ten. Raised again on each recompute, it would stand at
    // 100000000 after the two calls below.
    EXPECT_EQ(cell.m_nMultiplier, 1000000);
    const int32_t newest = cell.GetData()[0][indicator_chart::kBlanks];
    cell.AddJipyoRealData();
    cell.AddJipyoRealData();
    EXPECT_EQ(cell.m_nMultiplier, 1000000);
    // No source value changed in between, so the newest average must come out the same.
    EXPECT_EQ(cell.GetData()[0][indicator_chart::kBlanks], newest);
}

TEST(IndicatorCatalogueTest, RciTakesItsFixedRangeInItsOwnScale) {
    auto sources = std::make_unique<Sources>();
    CDataCell cell;
    cell.m_Param.m_nFixMax = 100;
    cell.m_Param.m_nFixMin = -100;
    ASSERT_EQ(cell.MakeJipyo(72, 1, &sources->chart.price, -1, nullptr), 1);
    EXPECT_EQ(cell.m_nMultiplier, 1000);
    // The fixed range is given in whole units and stored in the indicator's scale: 100 * 1000 =
    // 100000, and -100 likewise.
    EXPECT_EQ(cell.m_lMax[0], 100000);
    EXPECT_EQ(cell.m_lMin[0], -100000);
}

TEST(IndicatorCatalogueTest, MovingAverageOfHighsReadsNoLeadIn) {
    auto sources = std::make_unique<Sources>();
    const int32_t count = sources->chart.price.GetDataCnt();
    CDataCell highs;
    highs.m_Param.m_nValue = {5, 1001, 0, 20, 0, 0};
    ASSERT_EQ(highs.MakeJipyo(2, 1, &sources->chart.price, -1, nullptr), 1);
    // Without lead-in the oldest four slots have no window.
    EXPECT_EQ(highs.GetData()[0][count - 1], kNoValue);
    int64_t sum = 0;
    // The oldest five slots form the last window that is complete without lead-in; its average
    // belongs to its newest slot, count - 5.
    for (int32_t k = count - 5; k < count; ++k) {
        sum += sources->chart.price.GetData()[1][k];
    }
    // Rounds sum / 5 to the nearest whole number in integers: a sum of 13 gives 31 / 10 = 3, and
    // 12 gives 29 / 10 = 2. The 64-bit sum leaves room for the doubling.
    EXPECT_EQ(highs.GetData()[0][count - 5], static_cast<int32_t>((sum * 2 + 5) / 10));
    CDataCell closes;
    closes.m_Param.m_nValue = {5, 999, 0, 20, 0, 0};
    ASSERT_EQ(closes.MakeJipyo(2, 1, &sources->chart.price, -1, nullptr), 1);
    EXPECT_NE(closes.GetData()[0][count - 1], kNoValue);  // the lead-in warms it up
}

}  // namespace indicator_catalogue_test
