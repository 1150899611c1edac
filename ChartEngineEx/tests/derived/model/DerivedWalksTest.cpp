// The walks of the derived charts: the worked examples of each chart kind, gaps and empty
// sources, and the goldens that tests/data/derived/gen_derived.py computes on the bar fixtures.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "ChartEngineEx/derived/DerivedWalks.h"
#include "kit/model/BarFixtures.h"

namespace derived_walks_test {

constexpr int32_t kNone = 2147483647;
constexpr int32_t kEmpty = 99999999;

// Closes given oldest first, turned into the engine's newest-first order with the newest bar at
// slot 0.
std::vector<int32_t> NewestFirst(std::vector<int32_t> oldestFirst) {
    return {oldestFirst.rbegin(), oldestFirst.rend()};
}

// What a walk wrote, oldest first again, kNone where it wrote nothing.
std::vector<int32_t> OldestFirst(const std::vector<int32_t>& out) {
    return {out.rbegin(), out.rend()};
}

std::vector<int32_t> Renko(const std::vector<int32_t>& closes, int32_t brick) {
    const auto src = NewestFirst(closes);
    std::vector<int32_t> out(src.size(), kNone);
    derived::RenkoBricks(src.data(), static_cast<int32_t>(src.size()), 0, brick, out.data());
    return OldestFirst(out);
}

std::vector<int32_t> Kagi(const std::vector<int32_t>& closes, int32_t reversal) {
    const auto src = NewestFirst(closes);
    std::vector<int32_t> out(src.size(), kNone);
    derived::KagiTurns(src.data(), static_cast<int32_t>(src.size()), 0, reversal, out.data());
    return OldestFirst(out);
}

TEST(DerivedWalksTest, StepIsTheRangeOverTwentyThree) {
    const struct {
        int32_t hi, lo, step;
    } cases[] = {
        {3300, 1000, 100},  // a range of 2300 units
        {1022, 1000, 0},    // 22 units: no bricks, every move a reversal
        {1000, 1000, 0},
        {2147483646, -2147483647, 186737708},  // the range needs 64 bits
    };
    for (const auto& c : cases) {
        EXPECT_EQ(derived::RangeStep(c.hi, c.lo), c.step) << c.hi << " " << c.lo;
    }
}

TEST(DerivedWalksTest, RenkoCountsTheBricksEachBarCompletes) {
    const struct {
        const char* name;
        std::vector<int32_t> closes;
        int32_t brick;
        std::vector<int32_t> bricks;
    } cases[] = {
        {"rise, rise, no reversal, reversal",
         {1000, 1150, 1260, 1090, 1000},
         100,
         {kNone, 1, 1, kNone, 1}},
        {"250 above the top adds two; the rest does not count",
         {1000, 1250, 1290, 1300},
         100,
         {kNone, 2, kNone, 1}},
        {"falls count down from the bottom", {1000, 800, 750, 650}, 100, {kNone, 2, kNone, 1}},
        {"brick of 0 draws nothing", {1000, 1500, 500}, 0, {kNone, kNone, kNone}},
        {"one bar carries no brick", {1000}, 100, {kNone}},
        {"a gap is no price", {1000, kEmpty, 1100, kNone, 1200}, 100, {kNone, kNone, 1, kNone, 1}},
        {"a gap at the oldest slot: the walk starts at the first price",
         {kEmpty, 1000, 1100},
         100,
         {kNone, kNone, 1}},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(Renko(c.closes, c.brick), c.bricks) << c.name;
    }
}

TEST(DerivedWalksTest, KagiMarksConfirmedExtremesAndBothEnds) {
    const struct {
        const char* name;
        std::vector<int32_t> closes;
        int32_t reversal;
        std::vector<int32_t> turns;
    } cases[] = {
        {"a fall short of the reversal extends nothing",
         {1000, 1050, 1020, 960, 1100},
         100,
         {1000, kNone, kNone, kNone, 1100}},
        {"two reversals", {1000, 1200, 1090, 1300}, 100, {1000, 1200, 1090, 1300}},
        {"a second value equal to the first starts upwards",
         {1000, 1000, 900, 950},
         100,
         {1000, kNone, kNone, 950}},
        {"one bar", {1000}, 100, {1000}},
        {"gaps are passed over at both ends and inside",
         {kEmpty, 1000, 1200, kNone, 1090, 1300, kEmpty},
         100,
         {kNone, 1000, 1200, kNone, 1090, 1300, kNone}},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(Kagi(c.closes, c.reversal), c.turns) << c.name;
    }
}

std::vector<int32_t> ZigZag(const std::vector<int32_t>& closes, int32_t percent) {
    const auto src = NewestFirst(closes);
    std::vector<int32_t> out(src.size(), kNone);
    derived::ZigZagTurns(src.data(), static_cast<int32_t>(src.size()), 0, percent, out.data());
    return OldestFirst(out);
}

TEST(DerivedWalksTest, ZigZagTurnsOnlyOnTheWholePercentage) {
    const struct {
        const char* name;
        std::vector<int32_t> closes;
        int32_t percent;
        std::vector<int32_t> turns;
    } cases[] = {
        {"6 % up decides the direction; 5.7 % down confirms the high",
         {1000, 1030, 1060, 1000, 1010},
         500,
         {1000, kNone, 1060, kNone, 1010}},
        {"never 5 % from the oldest value: only the ends",
         {1000, 1040, 960, 1020},
         500,
         {1000, kNone, kNone, 1020}},
        {"exactly 5 % counts", {1000, 1050, 997, 1100}, 500, {1000, 1050, 997, 1100}},
        {"a first move down", {1000, 940, 900, 960}, 500, {1000, kNone, 900, 960}},
        {"one bar", {1000}, 500, {1000}},
        {"gaps are passed over",
         {kEmpty, 1000, 1060, kNone, 1000, 1010, kEmpty},
         500,
         {kNone, 1000, 1060, kNone, kNone, 1010, kNone}},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(ZigZag(c.closes, c.percent), c.turns) << c.name;
    }
}

TEST(DerivedWalksTest, EmptySourcesWriteNothing) {
    // The walks once wrote out[count - 1] of an empty source; nothing is written now, also
    // when every slot is a gap or start lies past the oldest slot.
    std::vector<int32_t> out(4, kNone);
    const std::vector<int32_t> gaps(4, kEmpty);
    const std::vector<int32_t> one{1000};
    EXPECT_EQ(derived::KagiTurns(one.data(), 0, 0, 100, out.data()), 0);
    EXPECT_EQ(derived::RenkoBricks(one.data(), 0, 0, 100, out.data()), 0);
    EXPECT_EQ(derived::KagiTurns(gaps.data(), 4, 0, 100, out.data()), 0);
    EXPECT_EQ(derived::KagiTurns(one.data(), 1, 2, 100, out.data()), 0);
    EXPECT_EQ(derived::KagiTurns(nullptr, 4, 0, 100, out.data()), 0);
    EXPECT_EQ(derived::ZigZagTurns(one.data(), 0, 0, 500, out.data()), 0);
    EXPECT_EQ(derived::ZigZagTurns(gaps.data(), 4, 0, 500, out.data()), 0);
    EXPECT_EQ(out, std::vector<int32_t>(4, kNone));
    EXPECT_TRUE(derived::ThreeLineBreak(one.data(), 0, 0, 120).empty());
    EXPECT_TRUE(derived::ThreeLineBreak(gaps.data(), 4, 0, 120).empty());
    EXPECT_TRUE(derived::PointFigureColumns(one.data(), 0, 0, 100, 3).empty());
    EXPECT_TRUE(derived::PointFigureColumns(gaps.data(), 4, 0, 100, 3).empty());
}

TEST(DerivedWalksTest, PointFigureBoxFromTheRange) {
    const struct {
        int32_t hi, lo, setting, box;
    } cases[] = {
        {6400, 1000, 0, 100},  // a range of 5400 units
        {1053, 1000, 0, 1},    // below 54 units
        {1000, 1000, 0, 1},
        {6400, 1000, 25, 25},  // a set box size stands
    };
    for (const auto& c : cases) {
        EXPECT_EQ(derived::PointFigureBox(c.hi, c.lo, c.setting), c.box) << c.hi - c.lo;
    }
    EXPECT_EQ(derived::PointFigureWidths(2), 50);
    EXPECT_EQ(derived::PointFigureWidths(73), 73);
}

// The automatic steps: the rule's own step where the history reads with it, else the next value
// of the ladder (1, 2, 2.5, 5 times a power of ten) that does, never below one price step.
TEST(DerivedWalksTest, ReadableStepsClimbTheLadderUntilTheColumnsFit) {
    const struct {
        int32_t value, next;
    } ladder[] = {{-5, 1},
                  {0, 1},
                  {1, 2},
                  {3, 5},
                  {9, 10},
                  {10, 20},
                  {84056, 100000},
                  {500000, 1000000},
                  {2000000000, 2000000000}};
    for (const auto& c : ladder) {
        EXPECT_EQ(derived::NextLadderStep(c.value), c.next) << c.value;
    }
    EXPECT_EQ(derived::PriceStep(100000, 3), 100);  // 151.234 held as 15123400
    EXPECT_EQ(derived::PriceStep(1, 0), 1);
    // A walk with 3000 columns at step 1 that halves with each doubling of the step.
    const auto columns = [](int32_t step) { return int64_t{3000} / step; };
    EXPECT_EQ(derived::ReadableStep(7, columns), 25);  // 7 gives 428, 10 300, 20 150, 25 120
    EXPECT_EQ(derived::ReadableStep(30, columns), 30);
    EXPECT_EQ(derived::ReadableStep(0, [](int32_t) { return int64_t{0}; }), 1);
    // A history that never reads ends on the ladder's last int32 value instead of looping.
    EXPECT_EQ(derived::ReadableStep(1, [](int32_t) { return int64_t{1} << 40; }), 2000000000);
    // Point and figure: a zigzag of 400 closes 0.300 apart, held as 30000 units. The range / 54
    // (555) rounds up to 1000, which turns on every close; 20000 is the first box on the ladder
    // that no longer does (its reversal of 2 boxes is above the swing), so it keeps 1 column.
    std::vector<int32_t> zigzag(401);
    for (size_t i = 0; i < zigzag.size(); ++i) {
        zigzag[i] = 15000000 + (i % 2 == 0 ? 0 : 30000);
    }
    EXPECT_EQ(derived::PointFigureReadableBox(zigzag.data(), 401, 0, 15030000, 15000000, 2, 100),
              20000);
}

TEST(DerivedWalksTest, PointFigureColumnsTurnOnWholeReversals) {
    struct Column {
        bool rising;
        int32_t low, high;
        bool operator==(const Column&) const = default;
    };
    const struct {
        const char* name;
        std::vector<int32_t> closes;
        std::vector<Column> columns;
    } cases[] = {
        {"the worked example: the oldest close only opens the walk",
         {900, 1000, 1150, 1120, 1290, 990},
         {{true, 1000, 1200}, {false, 900, 1100}}},
        {"a small move against the column adds nothing",
         {900, 1000, 1150, 1060},
         {{true, 1000, 1100}}},
        {"a first fall by the whole reversal starts a falling column",
         {900, 1000, 650},
         {{true, 1000, 900}, {false, 600, 900}}},
        {"zero, negative and gap closes are skipped",
         {900, 0, 1000, -5, kEmpty, 1150, kNone},
         {{true, 1000, 1100}}},
        {"a rise after a fall starts from the low's box, one box below the close's",
         {900, 1000, 650, 1000},
         {{true, 1000, 900}, {false, 600, 900}, {true, 600, 900}}},
    };
    for (const auto& c : cases) {
        const auto src = NewestFirst(c.closes);
        const auto columns =
            derived::PointFigureColumns(src.data(), static_cast<int32_t>(src.size()), 0, 100, 3);
        std::vector<Column> got;
        for (const auto& column : columns) {
            got.push_back({column.rising, column.low, column.high});
        }
        EXPECT_TRUE(got == c.columns) << c.name << ": " << got.size() << " columns";
    }
}

// Regression: 3,000 daily bars made 1,000 line slots (count / 3), a line a pixel wide or less;
// and a walk longer than its slots kept its oldest lines, so the chart never reached the newest
// close. Every history gets 120 slots, filled with its newest lines.
TEST(DerivedWalksTest, ThreeLineBreakSlots) {
    for (const int32_t count : {300, 399, 400, 900, 3000}) {
        EXPECT_EQ(derived::ThreeLineSlots(count), 120) << count;
    }
    // A rising walk of 301 closes (oldest first) makes 300 rising lines.
    std::vector<int32_t> rising(301);
    for (size_t i = 0; i < rising.size(); ++i) {
        rising[i] = 1000 + 10 * static_cast<int32_t>(rising.size() - 1 - i);  // newest first
    }
    const auto all = derived::ThreeLineBreak(rising.data(), 301, 0, 301);
    ASSERT_EQ(all.size(), 300u);
    const auto newest = derived::NewestBreakLines(rising.data(), 301, 0, 120);
    ASSERT_EQ(newest.size(), 120u);
    EXPECT_EQ(newest.front().index, 0);
    EXPECT_EQ(newest.back().index, 119);
    EXPECT_EQ(newest.back().slot, 0);  // the newest close
    EXPECT_EQ(newest.back().to, all.back().to);
    EXPECT_EQ(newest.front().from, all[180].from);
    // Fewer lines than slots keep their places from the left.
    EXPECT_EQ(derived::NewestBreakLines(rising.data(), 11, 0, 120).size(), 10u);
}

TEST(DerivedWalksTest, ThreeLineBreakTurnsOnlyPastTheThreshold) {
    struct Line {
        int32_t from, to;
        bool rising;
        bool operator==(const Line&) const = default;
    };
    const struct {
        const char* name;
        std::vector<int32_t> closes;
        int32_t slots;
        std::vector<Line> lines;
    } cases[] = {
        {"three rising lines; 125 does not pass E2 = 110",
         {100, 110, 120, 130, 125},
         120,
         {{100, 110, true}, {110, 120, true}, {120, 130, true}}},
        {"a fall continued; 97 does not pass E2 = 100",
         {110, 100, 95, 97},
         120,
         {{110, 100, false}, {100, 95, false}}},
        {"a close equal to the last end adds nothing", {100, 110, 110}, 120, {{100, 110, true}}},
        {"after one line every end is its end: any close below it turns",
         {100, 110, 105, 99},
         120,
         {{100, 110, true}, {100, 105, false}, {105, 99, false}}},
        {"the reversal runs from the start of the last line",
         {100, 110, 120, 130, 105},
         120,
         {{100, 110, true}, {110, 120, true}, {120, 130, true}, {120, 105, false}}},
        {"the line slots bound the walk",
         {100, 110, 120, 130, 140},
         2,
         {{100, 110, true}, {110, 120, true}}},
        {"gaps are passed over",
         {100, kEmpty, 110, kNone, 120},
         120,
         {{100, 110, true}, {110, 120, true}}},
    };
    for (const auto& c : cases) {
        const auto src = NewestFirst(c.closes);
        const auto lines =
            derived::ThreeLineBreak(src.data(), static_cast<int32_t>(src.size()), 0, c.slots);
        std::vector<Line> got;
        for (size_t k = 0; k < lines.size(); ++k) {
            EXPECT_EQ(lines[k].index, static_cast<int32_t>(k)) << c.name;
            got.push_back({lines[k].from, lines[k].to, lines[k].rising});
        }
        EXPECT_EQ(got.size(), c.lines.size()) << c.name;
        EXPECT_TRUE(got == c.lines) << c.name;
    }
}

// Goldens: one row per fixture, walk and slot (oldest first), written by gen_derived.py.
TEST(DerivedWalksTest, WalksMatchTheGoldensOnTheBarFixtures) {
    std::ifstream in(std::string(KX_CHART_TEST_DATA) + "/derived/walks.csv");
    ASSERT_TRUE(in.good());
    std::string line;
    std::getline(in, line);  // header: fixture,walk,step,row,a,b,c
    int rows = 0;
    std::string cachedName;
    chart_bars::BarFixture bars;
    while (std::getline(in, line)) {
        std::stringstream row(line);
        std::string fixture, walk, field;
        std::getline(row, fixture, ',');
        std::getline(row, walk, ',');
        std::vector<long long> values;
        while (std::getline(row, field, ',')) {
            values.push_back(std::stoll(field));
        }
        ASSERT_EQ(values.size(), 5u) << line;
        if (fixture != cachedName) {
            bars = chart_bars::ReadBars(fixture);
            cachedName = fixture;
        }
        const auto& close = bars.close;
        const auto count = static_cast<int32_t>(close.size());
        const auto step = static_cast<int32_t>(values[0]);
        const auto at = static_cast<size_t>(values[1]);
        if (walk == "renko" || walk == "kagi" || walk == "zigzag") {
            std::vector<int32_t> out(close.size(), kNone);
            if (walk == "renko") {
                derived::RenkoBricks(close.data(), count, 0, step, out.data());
            } else if (walk == "kagi") {
                derived::KagiTurns(close.data(), count, 0, step, out.data());
            } else {
                derived::ZigZagTurns(close.data(), count, 0, step, out.data());
            }
            // Slot index counted from the oldest bar.
            EXPECT_EQ(out[close.size() - 1 - at], values[2]) << line;
        } else if (walk == "threeline") {
            const auto lines = derived::ThreeLineBreak(close.data(), count, 0, step);
            ASSERT_LT(at, lines.size()) << line;
            EXPECT_EQ(lines[at].from, values[2]) << line;
            EXPECT_EQ(lines[at].to, values[3]) << line;
            EXPECT_EQ(close.size() - 1 - lines[at].slot, static_cast<size_t>(values[4])) << line;
        } else if (walk == "threelines") {
            EXPECT_EQ(derived::ThreeLineBreak(close.data(), count, 0, step).size(),
                      static_cast<size_t>(values[2]))
                << line;
        } else {
            ADD_FAILURE() << "unknown walk " << walk;
        }
        ++rows;
    }
    EXPECT_GT(rows, 100);
}

}  // namespace derived_walks_test
