// The pane model: draw objects, scale groups, merged and rounded ranges, hit tests.

#include <gtest/gtest.h>

#include <vector>

#include "ChartEngineEx/panes/CDrawObject.h"
#include "ChartEngineEx/panes/CRegionCanvas.h"
#include "PaneTestSeries.h"

namespace {

// A pane 300 pixels high (280 for values) over the chart options, as the chart window adds one.
struct Pane {
    CProperties options;
    CRegionCanvas pane;

    explicit Pane(int32_t minMaxOpt = 0) {
        pane.m_pProperties = &options;
        pane.SetMinMaxOpt(minMaxOpt);
        pane.SetRegionRect({80, 0, 680, 303});
    }
};

TEST(CRegionCanvasTest, RectanglesOfThePane) {
    Pane p;
    EXPECT_EQ(p.pane.GetRegionRect(), (platform::ui::Rect{80, 0, 680, 303}));
    EXPECT_EQ(p.pane.m_rcRIndex, (platform::ui::Rect{680, 0, 740, 303}));
    EXPECT_EQ(p.pane.m_rcLIndex, (platform::ui::Rect{70, 0, 80, 303}));
    EXPECT_EQ(p.pane.GetCalcuRegionRect(), (platform::ui::Rect{80, 20, 680, 300}));
    EXPECT_EQ(p.pane.GetDrawRegionRect(1), (platform::ui::Rect{10, 20, 610, 300}));
    EXPECT_EQ(p.pane.GetDrawRegionRect(0).top, 0);
    EXPECT_EQ(p.pane.GetDrawRIndexRect(), (platform::ui::Rect{610, 20, 670, 300}));
    EXPECT_EQ(p.pane.GetDrawLIndexRect(), (platform::ui::Rect{0, 20, 10, 300}));
}

TEST(CRegionCanvasTest, EmptyPaneLeavesBothScalesUnset) {
    Pane p;
    p.pane.SetAutoRegionScale();
    EXPECT_EQ(p.pane.m_lMaxR, CRegionCanvas::kUnsetMax);
    EXPECT_EQ(p.pane.m_lMinL, CRegionCanvas::kUnsetMin);
    EXPECT_EQ(p.pane.m_bScaleSetR, 0);
    EXPECT_EQ(p.pane.m_bScaleSetL, 0);
    EXPECT_EQ(p.pane.GetYScale(), 0.0f);
    EXPECT_EQ(p.pane.CalcuIndexScale(5, 5), 0.0f);
    EXPECT_EQ(p.pane.GetFirstDataKind(), -1);
}

TEST(CRegionCanvasTest, FinerDivisorWinsWhenSeriesMerge) {
    Pane p;
    PaneTestSeries fine(&p.options, 2, {{10250, 12500}}, 1000, 3);
    PaneTestSeries coarse(&p.options, 2, {{975, 1300}}, 100, 2);
    p.pane.AddDrawObject(fine.Template(0, 0));
    p.pane.AddDrawObject(coarse.Template(0, 1));
    p.pane.SetAutoRegionScale();
    EXPECT_EQ(p.pane.m_nMaskR, 1000);
    EXPECT_EQ(p.pane.m_lMaxR, 13000);  // 13.00 half up
    EXPECT_EQ(p.pane.m_lMinR, 9749);   // 9.75 half down
    EXPECT_FLOAT_EQ(p.pane.m_fYScaleR, 280.0f / (13000 - 9749));
    // Both objects of the group draw with the merged range.
    for (int32_t key : {0, 1}) {
        EXPECT_EQ(p.pane.GetDrawObject(key)->GetMaxDraw(), 13000);
        EXPECT_EQ(p.pane.GetDrawObject(key)->GetMinMaxMask(), 1000);
    }
}

TEST(CRegionCanvasTest, BaseValuesInUseWidenTheScale) {
    struct Case {
        int32_t base, baseUse, further0, use0, further1, use1;
        int32_t max, min;
    };
    // An indicator from 40 to 60 (kind 30: no rounding to price units).
    for (const Case& c : {Case{0, 0, 0, 0, 0, 0, 60, 40}, Case{100, 1, 0, 0, 0, 0, 100, 40},
                          Case{0, 0, 90, 1, 10, 1, 90, 10}, Case{0, 0, 90, 0, 10, 1, 60, 10},
                          Case{70, 1, 20, 1, 95, 1, 95, 20}}) {
        Pane p;
        PaneTestSeries line(&p.options, 30, {{40, 50, 60}});
        CDrawObject object = line.Template(0, 0);
        object.SetBaseValueProperty(c.base, c.baseUse, 0);
        p.pane.AddDrawObject(object);
        // The further base values are the pane's own object's (its copy of the template takes
        // only the base value).
        p.pane.GetDrawObject(0)->SetFurtherBaseValue(0, c.further0, c.use0);
        p.pane.GetDrawObject(0)->SetFurtherBaseValue(1, c.further1, c.use1);
        p.pane.SetAutoRegionScale();
        EXPECT_EQ(p.pane.m_lMaxR, c.max) << c.further0 << " " << c.further1;
        EXPECT_EQ(p.pane.m_lMinR, c.min) << c.further0 << " " << c.further1;
    }
}

TEST(CRegionCanvasTest, VolumeStartsAtZeroAndLogAtFiveHundred) {
    Pane volume;
    PaneTestSeries bars(&volume.options, 1, {{500, 900, 700}});
    volume.pane.AddDrawObject(bars.Template(3, 0));
    volume.pane.SetAutoRegionScale();
    EXPECT_EQ(volume.pane.m_lMinR, 0);
    EXPECT_EQ(volume.pane.m_lMaxR, 900);

    Pane log;
    PaneTestSeries line(&log.options, 2, {{-10, 50, 100}});
    log.pane.AddDrawObject(line.Template(4, 0));
    log.pane.SetAutoRegionScale();
    EXPECT_EQ(log.pane.m_bLogR, 1);
    EXPECT_EQ(log.pane.m_lMinR, 500);
}

// Candles with the automatic scale on and no margins: the displayed range is rounded to the
// pane's round unit, and a bound within 9 of the current value gets one unit more.
TEST(CRegionCanvasTest, CandleRangeIsRoundedToReadableUnits) {
    struct Case {
        int32_t high;
        int32_t low;
        int32_t current;
        int32_t max;
        int32_t min;
    };
    const Case cases[] = {
        {1043, 1003, 0, 1045, 1000},     // width 40: multiples of 5
        {1063, 1003, 0, 1070, 1000},     // width 60: multiples of 10
        {1043, 1003, 1040, 1050, 1000},  // the top lies 5 from the current value
        {1043, 1003, 1004, 1045, 995},   // the bottom lies 4 from it
    };
    for (const Case& c : cases) {
        Pane p;
        p.options.m_CurValue = {c.current, c.current, 0, 1, 0};
        PaneTestSeries candles(&p.options, 0,
                               {{1010, 1020}, {1020, c.high}, {c.low, 1010}, {1015, 1030}});
        p.pane.AddDrawObject(candles.Template(1, 0));
        p.pane.SetAutoRegionScale();
        EXPECT_EQ(p.pane.m_lMaxR, c.max) << c.high << " " << c.current;
        EXPECT_EQ(p.pane.m_lMinR, c.min) << c.low << " " << c.current;
        EXPECT_EQ(p.options.m_nUserYScale[1], c.max);
        EXPECT_EQ(p.pane.GetDrawObject(0)->GetMinDraw(), c.min);
    }
}

// A range at the ends of int32 is widened and rounded in 64 bits and held one short of the
// unset markers (the largest and the smallest int32), so a widened bound never reads as unset.
TEST(CRegionCanvasTest, RangesAtTheEndsOfInt32StopShortOfTheMarkers) {
    struct Case {
        const char* what;
        int32_t kind;
        int32_t style;
        std::vector<std::vector<int32_t>> arrays;
        int32_t upMargin;
        int32_t max;
        int32_t min;
    };
    const Case cases[] = {
        {"one value, widened by 10 each way",
         30,
         0,
         {{2147483640, 2147483640}},
         0,
         2147483646,
         2147483630},
        {"one value, widened by 10 each way",
         30,
         0,
         {{-2147483640, -2147483640}},
         0,
         -2147483630,
         -2147483647},
        {"candles with a margin above",
         0,
         1,
         {{2147480000, 2147481000},
          {2147482000, 2147483000},
          {2147479000, 2147480000},
          {2147481000, 2147482000}},
         50,
         2147483646,
         2147479000},
    };
    for (const Case& c : cases) {
        Pane p;
        p.options.m_lUpMargin = c.upMargin;
        PaneTestSeries series(&p.options, c.kind, c.arrays);
        p.pane.AddDrawObject(series.Template(c.style, 0));
        p.pane.SetAutoRegionScale();
        EXPECT_EQ(p.pane.m_lMaxR, c.max) << c.what;
        EXPECT_EQ(p.pane.m_lMinR, c.min) << c.what;
    }
}

// Series merged on one scale, one in hundred-thousandths and one in whole units near the top of
// int32: the merged bounds, taken to the finer unit, lie far past int32; they are held one short
// of the unset markers.
TEST(CRegionCanvasTest, MergedRangesPastInt32StopShortOfTheMarkers) {
    Pane p;
    PaneTestSeries price(&p.options, 2, {{1000, 2000}}, 100000, 3);
    PaneTestSeries whole(&p.options, 2, {{-2140000000, 2140000000}});
    p.pane.AddDrawObject(price.Template(0, 0));
    p.pane.AddDrawObject(whole.Template(0, 1));
    p.pane.SetAutoRegionXScale(10.0f, 0, 2, 2);
    p.pane.SetAutoRegionScale();
    EXPECT_EQ(p.pane.m_lMaxR, 2147483646);
    EXPECT_EQ(p.pane.m_lMinR, -2147483647);
}

TEST(CRegionCanvasTest, OptionTwoKeepsIndicatorsFromWideningThePrice) {
    for (const int32_t option : {1, 2}) {
        Pane p(option);
        PaneTestSeries price(&p.options, 0, {{1000, 1050, 1100}});
        PaneTestSeries average(&p.options, 2, {{500, 900, 2000}});
        p.pane.AddDrawObject(price.Template(0, 0));
        p.pane.AddDrawObject(average.Template(0, 1));
        p.pane.SetAutoRegionXScale(10.0f, 0, 3, 3);
        p.pane.SetAutoRegionScale();
        if (option == 2) {
            EXPECT_EQ(p.pane.m_lMaxR, 1100);
            EXPECT_EQ(p.pane.m_lMinR, 1000);
        } else {
            // Merged: the minimum is rounded half down.
            EXPECT_EQ(p.pane.m_lMaxR, 2000);
            EXPECT_EQ(p.pane.m_lMinR, 499);
        }
    }
}

TEST(CRegionCanvasTest, EachModeZeroSeriesStartsAGroup) {
    Pane p;
    PaneTestSeries a(&p.options, 2, {{100, 200}});
    PaneTestSeries b(&p.options, 2, {{50, 150}});
    PaneTestSeries c(&p.options, 2, {{1000, 3000}});
    PaneTestSeries left(&p.options, 2, {{7, 9}});
    p.pane.AddDrawObject(a.Template(0, 0));
    p.pane.AddDrawObject(b.Template(0, 1));
    p.pane.AddDrawObject(c.Template(0, 0));
    p.pane.AddDrawObject(left.Template(0, 2));
    EXPECT_EQ(p.options.m_nLeftScaleCnt, 1);
    p.pane.SetAutoRegionScale();
    // The first group shares its merged range; the pane shows the last group.
    EXPECT_EQ(p.pane.GetDrawObject(0)->GetMaxDraw(), 200);
    EXPECT_EQ(p.pane.GetDrawObject(1)->GetMinDraw(), 49);  // merged, half down
    EXPECT_EQ(p.pane.GetDrawObject(2)->GetMaxDraw(), 3000);
    EXPECT_EQ(p.pane.m_lMaxR, 3000);
    EXPECT_EQ(p.pane.m_lMinR, 1000);
    EXPECT_EQ(p.pane.m_lMaxL, 9);
    EXPECT_EQ(p.pane.m_lMinL, 7);
    EXPECT_EQ(p.pane.m_bScaleSetL, 1);
    EXPECT_EQ(p.pane.RemoveDrawObject(3), 3);
    EXPECT_EQ(p.options.m_nLeftScaleCnt, 0);
    EXPECT_EQ(p.pane.RemoveDrawObject(3), -1);
}

TEST(CRegionCanvasTest, DrawObjectIndexTellsTheEmaApart) {
    Pane p;
    PaneTestSeries price(&p.options, 0, {{1, 2}});
    PaneTestSeries ema(&p.options, 2, {{1, 2}});
    ema.cell.m_strTitle = "EMA";
    PaneTestSeries ma(&p.options, 2, {{1, 2}});
    ma.cell.m_strTitle = "MA";
    p.pane.AddDrawObject(price.Template(0, 0));
    p.pane.AddDrawObject(ema.Template(0, 1));
    p.pane.AddDrawObject(ma.Template(0, 1));
    EXPECT_EQ(p.pane.GetDrawObjectIndex(73), 1);
    EXPECT_EQ(p.pane.GetDrawObjectIndex(2), 2);
    EXPECT_EQ(p.pane.GetDrawObjectIndex(72), -1);
    EXPECT_EQ(p.pane.GetFirstDataKind(), 0);
}

// Guards the emptying of all draw objects: the pane's map must not keep the deleted objects'
// keys, and the next object gets key 0 again.
TEST(CRegionCanvasTest, RemoveAllEmptiesTheMap) {
    Pane p;
    PaneTestSeries a(&p.options, 2, {{1, 2}});
    p.pane.AddDrawObject(a.Template(0, 0));
    p.pane.AddDrawObject(a.Template(0, 1));
    p.pane.RemoveDrawObjectAll();
    EXPECT_EQ(p.pane.GetSizeDrawObject(), 0);
    EXPECT_EQ(p.pane.GetDrawObject(0), nullptr);
    EXPECT_EQ(p.pane.IsExistDrawObject(1), 0);
    p.pane.SetAutoRegionScale();  // walks nothing deleted
    EXPECT_EQ(p.pane.AddDrawObject(a.Template(0, 0)), 0);
}

TEST(CRegionCanvasTest, KeyListHitTest) {
    Pane p;
    PaneTestSeries a(&p.options, 2, {{0, 100}});
    PaneTestSeries b(&p.options, 2, {{0, 100}});
    CDrawObject first = a.Template(9, 0);
    CDrawObject second = b.Template(9, 1);
    second.GetAllProp()->m_LineProps.m_BaseLine.m_nCount = 1;
    second.GetAllProp()->m_LineProps.m_BaseLine.m_fValue[0] = 50.0f;
    p.pane.AddDrawObject(first);
    p.pane.AddDrawObject(second);
    p.pane.SetAutoRegionScale();  // 0..100 over rows 20..300: 50 at row 160

    std::vector<uint32_t> keys;
    EXPECT_EQ(p.pane.IsSeletedDrawObject(keys, {300, 161}), 1);
    EXPECT_EQ(keys, (std::vector<uint32_t>{0, 1}));
    EXPECT_EQ(p.pane.GetDrawObject(1)->GetSelectedPart(), 1000);
    EXPECT_EQ(p.pane.IsSeletedDrawObject({300, 161}), 1);

    keys.clear();
    EXPECT_EQ(p.pane.IsSeletedDrawObject(keys, {300, 100}), 0);
    EXPECT_TRUE(keys.empty());
    EXPECT_EQ(p.pane.IsSeletedDrawObject({300, 100}), -1);
}

TEST(CRegionCanvasTest, UpsideDownStopsAtTheFirstPlainSeries) {
    Pane p;
    PaneTestSeries candles(&p.options, 0, {{1, 2}, {3, 4}, {0, 1}, {2, 3}});
    PaneTestSeries average(&p.options, 2, {{1, 2}});
    PaneTestSeries volume(&p.options, 1, {{1, 2}});
    PaneTestSeries after(&p.options, 2, {{1, 2}});
    for (PaneTestSeries* s : {&candles, &average, &volume, &after}) {
        p.pane.AddDrawObject(s->Template(0, 1));
    }
    p.pane.SetJapanRegionReverse(1);
    EXPECT_EQ(p.pane.GetDrawObject(0)->GetReverseUse(), 1);
    EXPECT_EQ(p.pane.GetDrawObject(1)->GetReverseUse(), 1);
    EXPECT_EQ(p.pane.GetDrawObject(2)->GetReverseUse(), 0);  // the walk stops at the volume
    EXPECT_EQ(p.pane.GetDrawObject(3)->GetReverseUse(), 0);
    p.pane.SetJapanRegionReverse(0);
    EXPECT_EQ(p.pane.GetDrawObject(0)->GetReverseUse(), 0);
}

TEST(CRegionCanvasTest, XScaleReachesEveryObject) {
    Pane p;
    PaneTestSeries a(&p.options, 2, {{1, 2}});
    p.pane.AddDrawObject(a.Template(0, 0));
    p.pane.SetAutoRegionXScale(4.5f, 10, 80, 120);
    const CDrawObject* object = p.pane.GetDrawObject(0);
    EXPECT_EQ(object->GetXScale(), 4.5f);
    EXPECT_EQ(object->GetDrawStartP(), 10);
    EXPECT_EQ(object->GetDispCnt(), 80);
    EXPECT_EQ(object->GetTimeDataCnt(), 120);
    EXPECT_EQ(p.pane.GetXScale(), 4.5f);
}

}  // namespace
