// The data window's rows of a series by data kind, the data list's rows with their arrays, the
// corporate-action row, and the line name taken from its fifth CP932 byte.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ChartEngineEx/panes/CDrawObject.h"
#include "panes/model/PaneTestSeries.h"

namespace {

struct Row {
    std::string label;
    int32_t value;
};

std::vector<Row> Rows(const CSearchDataList& list) {
    std::vector<Row> rows;
    for (const auto& row : list) {
        rows.push_back({row->label, row->value});
    }
    return rows;
}

std::string Dump(const std::vector<Row>& rows) {
    std::string text;
    for (const Row& row : rows) {
        text += "[" + row.label + "=" + std::to_string(row.value) + "] ";
    }
    return text;
}

constexpr int32_t kNo = CSearchData::kNoValue;

}  // namespace

TEST(SeriesRowsTest, RowsByDataKind) {
    struct Case {
        const char* name;
        int32_t kind;
        int32_t chartStyle;
        std::vector<std::vector<int32_t>> arrays;  // oldest first
        std::vector<Row> expected;                 // for the newest bar (index 0)
    };
    const std::vector<Case> cases = {
        {"prices",
         0,
         1,
         {{10, 11}, {20, 21}, {5, 6}, {15, 16}},
         {{"", kNo}, {"始値", 11}, {"高値", 21}, {"安値", 6}, {"終値", 16}}},
        {"close only", 0, 0, {{7, 8}}, {{"", kNo}, {"終値", 8}}},
        {"volume", 1, 3, {{300, 400}}, {{"", kNo}, {"出来高", 400}}},
        {"turnover", 3, 3, {{5000, 6000}}, {{"", kNo}, {"取引代金", 6000}}},
        {"moving averages",
         2,
         0,
         {{100, 101}, {200, 202}},
         {{"5   平均5", 101}, {"10  平均10", 202}}},
    };
    for (const Case& c : cases) {
        CProperties options;
        PaneTestSeries series(&options, c.kind, c.arrays);
        CDrawObject object = series.Template(c.chartStyle, 0);
        object.GetLineProps()->m_Line[0].m_strName = "移動平均5";
        object.GetLineProps()->m_Line[1].m_strName = "ＭＡ平均10";
        CSearchDataList list;
        object.GetSearchInfo(0, &list);
        const auto rows = Rows(list);
        ASSERT_EQ(rows.size(), c.expected.size()) << c.name << ": " << Dump(rows);
        for (size_t i = 0; i < rows.size(); ++i) {
            EXPECT_EQ(rows[i].label, c.expected[i].label) << c.name << ": " << Dump(rows);
            EXPECT_EQ(rows[i].value, c.expected[i].value) << c.name << ": " << Dump(rows);
        }
        // Every row carries the series' scale and kind.
        for (const auto& row : list) {
            EXPECT_EQ(row->dataKind, c.kind) << c.name;
        }
        // Past the series' front nothing is given.
        CSearchDataList none;
        object.GetSearchInfo(series.Count(), &none);
        EXPECT_TRUE(none.empty()) << c.name;
    }
}

TEST(SeriesRowsTest, VolumeBarsTakeTheVolumeRecordNames) {
    CProperties options;
    PaneTestSeries series(&options, 0, {{1, 2}, {3, 4}, {5, 6}, {7, 8}});
    CDrawObject object = series.Template(3, 0);
    object.GetAllProp()->m_BarProp.m_strName = {"買", "売", "計"};
    CSearchDataList list;
    object.GetSearchInfo(1, &list);
    const auto rows = Rows(list);
    ASSERT_EQ(rows.size(), 5u) << Dump(rows);
    EXPECT_EQ(rows[1].label, "買");
    EXPECT_EQ(rows[1].value, 1);
    EXPECT_EQ(rows[3].label, "計");
    EXPECT_EQ(rows[4].label, "");
    EXPECT_EQ(rows[4].value, 7);
}

TEST(SeriesRowsTest, DeviationBandsFollowTheirParameters) {
    CProperties options;
    PaneTestSeries series(&options, 13, {{50}, {60}, {70}, {0}, {40}, {30}});
    series.cell.m_strLabel[0] = "ボリンジャー";
    series.cell.m_Param.m_nValue = {20, 1, -1, 0, 0, 0};
    CDrawObject object = series.Template(0, 0);
    CSearchDataList list;
    object.GetSearchInfo(0, &list);
    const auto rows = Rows(list);
    // Heading, then rows 0-5: row 0 the centre, odd rows array (i+1)/2 with parameter (i+1)/2,
    // even rows array 3 + i/2 with parameter i/2; rows 3 and 4 are switched off by slot 2.
    ASSERT_EQ(rows.size(), 7u) << Dump(rows);
    EXPECT_EQ(rows[1].label, "ボリンジャー");
    EXPECT_EQ(rows[1].value, 50);
    EXPECT_EQ(rows[2].label, "標準偏差+1σ");
    EXPECT_EQ(rows[2].value, 60);
    EXPECT_EQ(rows[3].label, "標準偏差-1σ");
    EXPECT_EQ(rows[3].value, 40);
    EXPECT_EQ(rows[4].label, "");
    EXPECT_EQ(rows[4].value, kNo);
    EXPECT_EQ(rows[5].label, "");
    EXPECT_EQ(rows[5].value, kNo);
    EXPECT_EQ(rows[6].label, "標準偏差+0σ");
    // The data list leaves the switched-off bands out and carries the arrays themselves.
    CSearchDataList columns;
    object.GetSearchInfoList(&columns);
    std::vector<std::string> labels;
    for (const auto& column : columns) {
        labels.push_back(column->label);
        ASSERT_NE(column->values, nullptr);
        EXPECT_EQ(column->valueCount, 1);
    }
    EXPECT_EQ(labels, (std::vector<std::string>{"ボリンジャー", "標準偏差+1σ", "標準偏差-1σ",
                                                "標準偏差+0σ"}));
    EXPECT_EQ(columns[2]->values[0], 40);
}

TEST(SeriesRowsTest, IchimokuRowsUseTheirLabelsAndReachAhead) {
    CProperties options;
    PaneTestSeries series(&options, 31, {{1, 2}, {3, 4}, {5, 6}, {7, 8}, {9, 10}});
    for (int32_t i = 0; i < 5; ++i) {
        series.cell.m_strLabel[static_cast<size_t>(i)] = "線" + std::to_string(i);
    }
    series.cell.m_strTitle = "一目均衡表";
    CDrawObject object = series.Template(0, 0);
    CSearchDataList list;
    object.GetSearchInfo(1, &list);
    const auto rows = Rows(list);
    ASSERT_EQ(rows.size(), 7u) << Dump(rows);
    EXPECT_EQ(rows[0].label, "");
    EXPECT_EQ(rows[1].label, "一目均衡表");
    EXPECT_EQ(rows[1].value, kNo);
    EXPECT_EQ(rows[2].label, "線0");
    EXPECT_EQ(rows[2].value, 1);
    EXPECT_EQ(rows[6].value, 9);
    // Without an Ichimoku on the chart nothing lies beyond the newest bar; with one whose shift
    // is 26, 25 slots ahead give rows (values only in the leading spans, none kept here).
    CSearchDataList before;
    object.GetSearchInfo(-1, &before);
    EXPECT_TRUE(before.empty());
    options.m_nIchimokuCnt = 1;
    options.m_nIchimokuShift = 26;
    CSearchDataList ahead;
    object.GetSearchInfo(-25, &ahead);
    EXPECT_EQ(Rows(ahead).size(), 7u) << Dump(Rows(ahead));
    for (const Row& row : Rows(ahead)) {
        EXPECT_EQ(row.value, kNo);
    }
    CSearchDataList tooFar;
    object.GetSearchInfo(-26, &tooFar);
    EXPECT_TRUE(tooFar.empty());
}

TEST(SeriesRowsTest, ListRowsCarryLeadIn) {
    CProperties options;
    PaneTestSeries series(&options, 2, {{1, 2, 3}});
    CDrawObject object = series.Template(0, 0);
    object.GetLineProps()->m_Line[0].m_strName = "移動平均5";
    CSearchDataList columns;
    object.GetSearchInfoList(&columns);
    ASSERT_EQ(columns.size(), 1u);
    // The data list names a moving average by its whole line name.
    EXPECT_EQ(columns[0]->label, "移動平均5");
    EXPECT_EQ(columns[0]->valueCount, 3);
    // Kinds without a value per bar give no rows at all.
    for (const int32_t kind : {8, 21, 74}) {
        series.cell.SetDataKind(kind);
        CSearchDataList rows;
        object.GetSearchInfo(0, &rows);
        object.GetSearchInfoList(&rows);
        EXPECT_TRUE(rows.empty()) << kind;
    }
}

TEST(SeriesRowsTest, CorporateActionRow) {
    CProperties options;
    PaneTestSeries series(&options, 0, {{10, 11, 12}});
    PaneTestSeries rights(&options, 0, {{(150 << 16) | 4, 0, (90 << 16) | 40}});
    CDrawObject object = series.Template(0, 0);
    CSearchDataList none;
    object.GetSearchInfoRight(0, &none);
    EXPECT_TRUE(none.empty());  // no companion series yet
    series.cell.AddRightIndex(&rights.cell);
    struct Case {
        int32_t index;
        std::string label;
        int32_t value;
    };
    // Stored newest first: index 0 holds the newest (code 40: no label), index 2 the oldest.
    for (const Case& c : std::vector<Case>{{0, "", -10}, {1, "正常", -100}, {2, "額面分割", 50}}) {
        CSearchDataList list;
        object.GetSearchInfoRight(c.index, &list);
        ASSERT_EQ(list.size(), 1u) << c.index;
        EXPECT_EQ(list[0]->label, c.label) << c.index;
        EXPECT_EQ(list[0]->value, c.value) << c.index;
        EXPECT_EQ(list[0]->suffix, "%");
        EXPECT_EQ(list[0]->unit, 1);
    }
}

TEST(SeriesRowsTest, NameFromTheFifthByteNeverSplitsACharacter) {
    struct Case {
        std::string name;
        std::string rest;
    };
    const std::vector<Case> cases = {
        {"ABCDEF", "EF"},
        {"移動平均線", "平均線"},  // two 2-byte characters skipped
        {"A移動平均", "平均"},     // 動 straddles the fourth byte: dropped whole
        {"AB移動平均", "動平均"},  // bytes 0-3 are A, B, 移
        {"ｱｲｳｴｵ", "ｵ"},            // half-width katakana: one byte each
        {"ABC", ""},
        {"", ""},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(CDrawObject::NameFromFifthByte(c.name), c.rest) << c.name;
    }
}
