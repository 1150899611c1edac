// Every case of tests/data/indicators/manifest.csv (each kind of the catalogue with its default
// and two edge parameter sets, on the USD/JPY, near-32-bit and edge fixtures and on the fixture
// with missing bars in the data and the lead-in) built through
// CDataCell::MakeJipyo and compared slot by slot with the goldens that gen_golden.py computes
// independently.
#include <gtest/gtest.h>

#include <fstream>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "kit/model/IndicatorChart.h"

namespace indicator_golden_test {

// Runs each manifest row as one case: ReadManifest parses it, GoldenName derives the name of its
// golden file from the kind, parameters and fixture, and the test builds the indicator and walks
// the golden's rows. Cell and Got bring the file's text and the built cell to the same int32 form,
// with shared markers for no value and for a missing bar, so that a single comparison serves every
// line. A case that differs or is refused is counted and the run goes on, but a golden that cannot
// be opened ends it.
constexpr int32_t kNoValue = 2147483647;
constexpr int32_t kEmpty = 99999999;

// One manifest row. params always has four entries, and tolerance is the largest difference
// allowed between two real values, in the units the cell stores.
struct Case {
    int32_t kind = 0;
    std::vector<int32_t> params;
    std::string fixture;
    int32_t multiplier = 0;
    int32_t decimals = 0;
    std::vector<std::string> labels;
    std::string title;
    int32_t tolerance = 0;
};

std::vector<std::string> SplitText(const std::string& text, char separator) {
    std::vector<std::string> parts;
    std::stringstream in(text);
    std::string part;
    while (std::getline(in, part, separator)) {
        parts.push_back(part);
    }
    return parts;
}

std::vector<Case> ReadManifest() {
    std::vector<Case> cases;
    std::ifstream in(std::string(KX_CHART_TEST_DATA) + "/indicators/manifest.csv");
    std::string line;
    std::getline(in, line);
    while (std::getline(in, line)) {
        std::vector<std::string> f;
        std::stringstream fields(line);
        std::string field;
        while (std::getline(fields, field, ',')) {
            f.push_back(field);
        }
        // Blank and incomplete lines are passed over silently. A row whose ninth field is empty is
        // among them, since std::getline yields no field after the last comma.
        if (f.size() < 9) {
            continue;
        }
        Case c;
        c.kind = std::stoi(f[0]);
        c.params = {std::stoi(f[1]), std::stoi(f[2]), std::stoi(f[3]), std::stoi(f[4])};
        c.fixture = f[5];
        const std::vector<std::string> scale = SplitText(f[6], '/');
        c.multiplier = std::stoi(scale.at(0));
        c.decimals = std::stoi(scale.at(1));
        // Labels and title share one field, as in "A|B;Title". Without a semicolon find returns
        // npos: the labels take the whole field, and so does the title, because npos + 1 wraps to
        // 0.
        const size_t semicolon = f[7].find(';');
        c.labels = SplitText(f[7].substr(0, semicolon), '|');
        c.title = f[7].substr(semicolon + 1);
        c.tolerance = std::stoi(f[8]);
        cases.push_back(c);
    }
    return cases;
}

// Kind 13 with 20, 1, 2, 3 on "jpy" gives "13_20_1_2_3_jpy". The golden files must be named in
// exactly this way, negative parameters keeping their minus sign.
std::string GoldenName(const Case& c) {
    std::ostringstream name;
    name << c.kind;
    for (int32_t p : c.params) {
        name << '_' << p;
    }
    name << '_' << c.fixture;
    return name.str();
}

// An empty field stands for no value and "M" for a missing bar; any other text must begin with a
// number or std::stoi throws.
int32_t Cell(const std::string& text) {
    if (text.empty()) {
        return kNoValue;
    }
    if (text == "M") {
        return kEmpty;
    }
    return std::stoi(text);
}

// The value of line `line` at `slot` as the cell holds it: the Ichimoku's leading spans ahead of
// the newest bar are lines 5 and 6 of its golden.
int32_t Got(CDataCell& cell, int32_t kind, int32_t line, int32_t slot) {
    if (kind == CDataCell::kIchimoku && line >= 5) {
        int32_t* ahead = line == 5 ? cell.GetSpanAhead1() : cell.GetSpanAhead2();
        // Absent spans and slots past their end count as no value, which is also how an empty
        // golden field reads.
        return ahead != nullptr && slot < cell.GetSpanAheadCnt() ? ahead[slot] : kNoValue;
    }
    // The test asks for seven lines whatever the kind has, so the line is checked against the
    // array limit before its length is looked up.
    if (line >= CDataCell::kMaxArrays || slot >= cell.GetArrayLength(line)) {
        return kNoValue;
    }
    return cell.GetData()[line][slot];
}

TEST(IndicatorGoldenTest, EveryCatalogueCaseMatchesTheIndependentGolden) {
    const std::vector<Case> cases = ReadManifest();
    ASSERT_GT(cases.size(), 300u);
    const std::map<std::string, std::pair<int32_t, int32_t>> scales = {
        {"jpy", {100000, 5}}, {"eur", {10000000, 7}}, {"edge", {100000, 5}}, {"gap", {100000, 5}}};
    std::map<std::string, indicator_chart::Bars> fixtures;
    int failedCases = 0;
    for (const Case& c : cases) {
        // Many cases share a fixture, so each is read from disk once. The chart is still made anew
        // for every case.
        if (fixtures.count(c.fixture) == 0) {
            fixtures[c.fixture] = indicator_chart::ReadFixture(c.fixture);
        }
        const auto scale = scales.at(c.fixture);
        auto chart = std::make_unique<indicator_chart::Chart>(fixtures[c.fixture], scale.first,
                                                              scale.second);
        // Declared after the chart and therefore destroyed before it, so the series it was built
        // from outlive it.
        CDataCell cell;
        for (size_t i = 0; i < 4; ++i) {
            cell.m_Param.m_nValue[i] = c.params[i];
        }
        const int32_t built = cell.MakeJipyo(c.kind, 1, &chart->price, 2, &chart->volume);
        const std::string name = GoldenName(c);
        if (built != 1) {
            ADD_FAILURE() << name << ": MakeJipyo refused";
            ++failedCases;
            continue;
        }
        EXPECT_EQ(cell.m_nMultiplier, c.multiplier) << name;
        EXPECT_EQ(cell.m_nDecimal, c.decimals) << name;
        EXPECT_EQ(cell.m_strTitle, c.title) << name;
        for (size_t a = 0; a < c.labels.size(); ++a) {
            EXPECT_EQ(cell.m_strLabel[a], c.labels[a]) << name << " label " << a;
        }
        std::ifstream golden(std::string(KX_CHART_TEST_DATA) + "/indicators/golden/" + name +
                             ".csv");
        ASSERT_TRUE(golden.good()) << name;
        std::string line;
        std::getline(golden, line);
        int mismatches = 0;
        int rows = 0;
        while (std::getline(golden, line)) {
            std::vector<std::string> f;
            std::stringstream fields(line);
            std::string field;
            while (std::getline(fields, field, ',')) {
                f.push_back(field);
            }
            f.resize(9);
            const int32_t slot = std::stoi(f[0]);
            ++rows;
            for (int32_t k = 0; k < 7; ++k) {
                const int32_t expected = Cell(f[static_cast<size_t>(k + 2)]);
                const int32_t got = Got(cell, c.kind, k, slot);
                // Markers must match exactly. Under a tolerance of 1, a computed 2147483646 would
                // otherwise pass for no value.
                const bool markers =
                    expected == kNoValue || got == kNoValue || expected == kEmpty || got == kEmpty;
                // Widened first, as the difference of two int32 values can exceed 32 bits.
                const int64_t diff = static_cast<int64_t>(got) - expected;
                const bool same =
                    markers ? got == expected : (diff <= c.tolerance && -diff <= c.tolerance);
                // Only the first eight differences of a case are printed, but the counter moves on
                // every one, so the total reported below is complete.
                if (!same && ++mismatches <= 8) {
                    ADD_FAILURE() << name << " slot " << slot << " line " << k << ": expected "
                                  << expected << ", got " << got;
                }
            }
        }
        // A golden with nothing but its heading would otherwise pass without comparing a slot.
        EXPECT_GT(rows, 0) << name;
        if (mismatches > 0) {
            ++failedCases;
            ADD_FAILURE() << name << ": " << mismatches << " values differ";
        }
    }
    EXPECT_EQ(failedCases, 0);
}

}  // namespace indicator_golden_test
