// Pictures of the derived charts on the chart's light and dark canvases, for people to look at:
// with KX_CHART_SHOTS naming a folder each is written there as derived_<chart>_<theme>.png.
// Without it the pictures are still drawn and checked for the chart's own colours.
#include <gtest/gtest.h>

#include <QImage>
#include <algorithm>
#include <array>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "ChartEngineEx/derived/CExcluDrawObj.h"
#include "ChartEngineEx/derived/CRenko.h"
#include "ChartEngineEx/derived/DerivedCharts.h"
#include "ChartEngineEx/records/CProperties.h"
#include "ChartEngineEx/series/CDataCell.h"
#include "ChartEngineEx/series/CTimeDataCell.h"
#include "kit/ShotWriter.h"
#include "platform/ui/CommonDialogs.h"
#include "platform/ui/PainterContext.h"

namespace derived_shots_test {

using platform::ui::ColorRef;
using platform::ui::Rgb;

// One colour set for a whole picture. back fills the image before drawing, the other colours are
// handed to the chart, and name ends up in the messages of failing checks and in the picture's
// file name.
struct Theme {
    const char* name;
    ColorRef back;
    ColorRef grid;
    ColorRef strip;
    ColorRef text;
};
// TimeLabelsStandApart tells label ink from the strip by grey level, so in each row text must stay
// more than 60 levels away from strip, and grid within 60 of it. Changing a colour here can break
// that scan.
constexpr Theme kThemes[] = {
    {"light", Rgb(255, 255, 255), Rgb(220, 220, 220), Rgb(244, 244, 244), Rgb(40, 40, 40)},
    {"dark", Rgb(0, 0, 0), Rgb(60, 60, 60), Rgb(24, 24, 24), Rgb(220, 220, 220)},
};

// 300 daily bars of a random walk (a fixed generator, so the picture is the same every run).
struct WalkChart {
    // These members point at each other: options holds the address of axis, and axis and price are
    // handed the address of options. A copied or moved WalkChart would still point into the old
    // object, so each test builds its own in place.
    CProperties options;
    CTimeDataCell axis;
    CDataCell price;
    std::vector<int32_t> dates;

    // Fills the axis first, then the price series that is tied to it. Both get 300 bars but a
    // count of 301, because the data starts at index 1.
    WalkChart() {
        constexpr int32_t kBars = 300;
        std::vector<int32_t> close(kBars);
        uint32_t seed = 7;
        int32_t value = 150000;
        // Runs from the oldest bar to the newest while filling close from the back, so close[0] is
        // the newest bar. The unsigned seed wraps on overflow, which is well defined and keeps the
        // walk identical on each platform.
        for (int32_t i = kBars - 1; i >= 0; --i) {
            seed = seed * 1103515245u + 12345u;
            // The remainder 0..800 less 395 gives steps of -395..405, a slight upward lean of
            // about 5 a bar, with moves in both directions.
            value += static_cast<int32_t>((seed >> 16) % 801) - 395;
            close[static_cast<size_t>(i)] = value;
            const int32_t day = kBars - 1 - i;
            // Inserting at the front puts the newest date first, in step with close. Months are
            // cut to 28 days so that each date exists: day 0 gives 20260101, and day 299 gives
            // month 1 + 10 and day 1 + 19, that is 20261120.
            dates.insert(dates.begin(), 20260000 + (1 + day / 28 % 12) * 100 + 1 + day % 28);
        }
        axis.AddData(dates.data(), kBars, 1, kBars + 1);
        axis.SetTimeKind(CTimeDataCell::kDaily);
        axis.SetBasicLackIndex();
        axis.SetPropPoint(&options);
        options.m_pMainTimeData = &axis;
        price.SetTimeDataCell(&axis);
        price.SetPropSavePlace(&options);
        // All four price arrays get the same closes, so each bar has equal open, high, low and
        // close.
        for (int32_t a = 0; a < 4; ++a) {
            price.AddData(close.data(), kBars, 0, a, 1, kBars + 1);
        }
        price.m_nDataArrayCnt = 4;
        price.m_nDataCnt = kBars + 1;
        price.SetScale(100, 2);
        price.SetMinMax(kBars + 1);
        // Added only after the axis has taken its 300 dates. The extra 0 moves the newest date to
        // index 1, the index at which the series data starts, and the tests pass this shifted
        // array to SetDrawInfo.
        dates.insert(dates.begin(), 0);
    }
};

TEST(DerivedShotsTest, RenkoInBothThemes) {
    for (const auto& theme : kThemes) {
        // Declared before the chart so that it is destroyed after it; the chart's series was built
        // from walk.price.
        WalkChart walk;
        CRenko chart;
        chart.m_pDataCell = std::make_unique<CDataCell>();
        ASSERT_EQ(chart.m_pDataCell->MakeRenko(&walk.price), 1);
        chart.SetDrawInfo(walk.dates.data(), 2, nullptr, 0);
        chart.m_AllProp.m_JapanProp.m_nUpFill = 1;
        chart.m_clrIndicator1 = theme.grid;
        chart.m_clrIndicator2 = theme.text;
        chart.m_clrTimeBack = theme.strip;
        chart.m_clrTimeFont = theme.text;
        walk.options.m_crIndex = theme.text;  // the price-scale labels
        QImage image(720, 360, QImage::Format_RGB32);
        image.fill(platform::ui::QColorOf(theme.back));
        {
            // The inner block ends the painter context's life before the pixels are read below.
            platform::ui::PainterContext dc(image);
            EXPECT_EQ(chart.DrawChart({0, 14, 720, 360}, &dc), 1) << theme.name;
        }
        // This test sets no candle colours, so the ones to look for are read back from the chart
        // itself.
        const auto& candle = chart.m_AllProp.m_JapanProp;
        int32_t up = 0;
        int32_t down = 0;
        for (int32_t y = 0; y < image.height(); ++y) {
            for (int32_t x = 0; x < image.width(); ++x) {
                const QRgb p = image.pixel(x, y);
                // Only exact matches count. A pixel blended with its neighbour at an edge adds to
                // neither total, which is why the limits below are far under the area the bricks
                // cover.
                const ColorRef c = Rgb(qRed(p), qGreen(p), qBlue(p));
                up += c == candle.m_crUp ? 1 : 0;
                down += c == candle.m_crDown ? 1 : 0;
            }
        }
        EXPECT_GT(up, 100) << theme.name;
        EXPECT_GT(down, 100) << theme.name;
        const std::string path =
            charttest::SaveShot(image, std::string("derived_renko_") + theme.name);
        // Both sides must agree: no path without a folder, and a path when one is named. A picture
        // that could not be written to a named folder therefore fails the test.
        EXPECT_EQ(path.empty(), charttest::ShotFolder().empty()) << path;
    }
}

// The volume-by-price chart with candlesticks: bands, candles with their wicks and the marks of
// the highest high and lowest low, and the volume under them, at two font sizes.
TEST(DerivedShotsTest, VolumeByPriceCandlesInBothThemes) {
    for (const int32_t points : {9, 12}) {
        for (const auto& theme : kThemes) {
            // 40 daily candles: opens a little off the closes, wicks beyond both.
            constexpr int32_t kBars = 40;
            struct {
                CProperties options;
                CTimeDataCell axis;
                CDataCell price;
            } walk;
            walk.options.m_nFontSize = points;
            std::vector<int32_t> dates;
            std::array<std::vector<int32_t>, 4> ohlc;
            int32_t value = 150000;
            for (int32_t i = 0; i < kBars; ++i) {  // newest first
                // Counts back from 31 December: i = 30 gives 20261201, i = 31 crosses into
                // November with 20261130, and i = 39 ends at 20261122.
                dates.push_back(i < 31 ? 20261231 - i : 20261130 - (i - 31));
                const int32_t close = value;
                // Moves value by -400..400 for the next, older bar, after this bar's close has
                // been taken. From 150000, i = 0 subtracts 400, so bar 1 closes at 149600.
                value += ((i * 7919) % 41 - 20) * 20;
                // 37 % 9 is 1, so the offset cycles through -160..160 in steps of 40. Out of nine
                // bars, four open below the close, one on it and four above, which gives both
                // candle colours plenty of bodies.
                const int32_t open = close + ((i * 37) % 9 - 4) * 40;
                ohlc[0].push_back(open);
                // The wicks reach 20 to 140 beyond the body and never vanish. For i = 0 the open
                // is 149840 and the close 150000, so the high is 150020 and the low 149820.
                ohlc[1].push_back(std::max(open, close) + (i * 13) % 5 * 30 + 20);
                ohlc[2].push_back(std::min(open, close) - (i * 17) % 5 * 30 - 20);
                ohlc[3].push_back(close);
            }
            walk.axis.AddData(dates.data(), kBars, 1, kBars + 1);
            walk.axis.SetTimeKind(CTimeDataCell::kDaily);
            walk.axis.SetBasicLackIndex();
            walk.axis.SetPropPoint(&walk.options);
            walk.options.m_pMainTimeData = &walk.axis;
            walk.price.SetTimeDataCell(&walk.axis);
            walk.price.SetPropSavePlace(&walk.options);
            for (int32_t a = 0; a < 4; ++a) {
                walk.price.AddData(ohlc[static_cast<size_t>(a)].data(), kBars, 0, a, 1, kBars + 1);
            }
            walk.price.m_nDataArrayCnt = 4;
            walk.price.m_nDataCnt = kBars + 1;
            walk.price.SetScale(100, 2);
            walk.price.SetMinMax(kBars + 1);
            const int32_t n = kBars + 1;
            std::vector<int32_t> volumes;
            for (int32_t i = 0; i < kBars; ++i) {
                volumes.push_back(100 + (i * 53) % 400);
            }
            // Declared before holder, which receives its address through SetSource, so the volume
            // series is destroyed after the holder.
            CDataCell volume;
            volume.SetTimeDataCell(&walk.axis);
            volume.SetPropSavePlace(&walk.options);
            volume.AddData(volumes.data(), kBars, 0, 0, 1, n);
            volume.m_nDataArrayCnt = 1;
            volume.m_nDataCnt = n;
            volume.SetDataKind(1);
            volume.SetMinMax(n);
            auto cell = std::make_unique<CDataCell>();
            cell->SetPropSavePlace(&walk.options);
            // The number of bands, which has to be in place before MakeMaemul divides the prices.
            cell->m_Param.m_nValue[0] = 10;
            ASSERT_EQ(cell->MakeMaemul(&walk.price, &volume), 1);
            // Set after MakeMaemul has run, so this choice plays no part in building the bands.
            cell->m_Param.m_nValue[1] = 1;  // candlesticks
            CExcluDrawObj holder;
            holder.Create(1005);
            holder.SetSource(1005, &volume);
            // Ownership of the series passes to the holder here and cell is null afterwards, so
            // its parameters must be set before this line.
            holder.BindSeries(1005, std::move(cell));
            DALLPROP prop;
            prop.m_JapanProp.m_crUp = Rgb(230, 40, 40);
            prop.m_JapanProp.m_crDown = Rgb(40, 90, 230);
            prop.m_JapanProp.m_nUpFill = 1;
            prop.m_JapanProp.m_nDownFill = 1;
            holder.SetProperties(1005, prop);
            // The cast is unchecked and relies on style 1005 being a CMeamul. A null result stays
            // null through it, so the assertion below still catches a missing chart.
            auto* chart = static_cast<CMeamul*>(holder.Chart(1005));
            ASSERT_NE(chart, nullptr);
            chart->m_clrIndicator1 = theme.grid;
            chart->m_clrIndicator2 = theme.text;
            walk.options.m_crIndex = theme.text;
            QImage image(720, 420, QImage::Format_RGB32);
            image.fill(platform::ui::QColorOf(theme.back));
            {
                platform::ui::PainterContext dc(image);
                EXPECT_EQ(chart->DrawChart({0, 14, 720, 420}, &dc), 1) << theme.name;
            }
            int32_t up = 0;
            int32_t down = 0;
            for (int32_t y = 0; y < image.height(); ++y) {
                for (int32_t x = 0; x < image.width(); ++x) {
                    const QRgb px = image.pixel(x, y);
                    const ColorRef c = Rgb(qRed(px), qGreen(px), qBlue(px));
                    up += c == prop.m_JapanProp.m_crUp ? 1 : 0;
                    down += c == prop.m_JapanProp.m_crDown ? 1 : 0;
                }
            }
            EXPECT_GT(up, 200) << theme.name << " " << points;
            EXPECT_GT(down, 200) << theme.name << " " << points;
            charttest::SaveShot(image, std::string("derived_volume_by_price_") + theme.name + "_" +
                                           std::to_string(points));
        }
    }
}

// Every price equal (a market that did not move): each chart still draws its price scale with
// labels around the one price, and the Renko chart its title, in both themes.
TEST(DerivedShotsTest, FlatPricesStillDrawScaleAndTitle) {
    constexpr int32_t kBars = 40;
    constexpr COLORREF kUp = Rgb(230, 40, 40);
    for (const auto& theme : kThemes) {
        // The switch below ties each style to its builder: 1012 to MakeRenko, 1007 to MakePf, 1006
        // to MakeRevclock, and 1005 to MakeMaemul through the default branch. A style added here
        // needs its own case, or it is built as volume by price.
        for (const int32_t style : {1012, 1007, 1006, 1005}) {
            CProperties options;
            CTimeDataCell axis;
            CDataCell price;
            CDataCell volume;
            std::vector<int32_t> dates;
            std::vector<int32_t> volumes;
            for (int32_t i = 0; i < kBars; ++i) {  // newest first
                dates.push_back(i < 31 ? 20261231 - i : 20261130 - (i - 31));
                volumes.push_back(100 + (i * 53) % 400);
            }
            // Used for open, high, low and close alike, so the highest and lowest price are both
            // 150000 and the price range is zero.
            const std::vector<int32_t> flat(kBars, 150000);
            axis.AddData(dates.data(), kBars, 1, kBars + 1);
            axis.SetTimeKind(CTimeDataCell::kDaily);
            axis.SetBasicLackIndex();
            axis.SetPropPoint(&options);
            options.m_pMainTimeData = &axis;
            options.m_crIndex = theme.text;
            price.SetTimeDataCell(&axis);
            price.SetPropSavePlace(&options);
            for (int32_t a = 0; a < 4; ++a) {
                price.AddData(flat.data(), kBars, 0, a, 1, kBars + 1);
            }
            price.m_nDataArrayCnt = 4;
            price.m_nDataCnt = kBars + 1;
            price.SetScale(100, 2);
            price.SetMinMax(kBars + 1);
            volume.SetTimeDataCell(&axis);
            volume.SetPropSavePlace(&options);
            volume.AddData(volumes.data(), kBars, 0, 0, 1, kBars + 1);
            volume.m_nDataArrayCnt = 1;
            volume.m_nDataCnt = kBars + 1;
            volume.SetDataKind(1);
            volume.SetMinMax(kBars + 1);
            // Shifts the dates by one for SetDrawInfo, as WalkChart does, once the axis has been
            // filled.
            dates.insert(dates.begin(), 0);

            auto cell = std::make_unique<CDataCell>();
            cell->SetPropSavePlace(&options);
            cell->m_Param.m_nValue[0] = style == 1005 ? 10 : 5;
            int32_t built = 0;
            switch (style) {
                case 1012:
                    built = cell->MakeRenko(&price);
                    break;
                case 1007:
                    built = cell->MakePf(&price);
                    break;
                case 1006:
                    built = cell->MakeRevclock(&price, &volume);
                    break;
                default:
                    built = cell->MakeMaemul(&price, &volume);
                    break;
            }
            // A flat market must still count as a successful build; only then is there a chart to
            // draw.
            ASSERT_EQ(built, 1) << style;
            CExcluDrawObj holder;
            holder.Create(style);
            holder.SetSource(style, &volume);
            holder.BindSeries(style, std::move(cell));
            DALLPROP prop;
            prop.m_JapanProp.m_crUp = kUp;
            prop.m_JapanProp.m_crDown = Rgb(40, 90, 230);
            holder.SetProperties(style, prop);
            holder.SetPfInfo(3, 0);
            holder.SetDrawInfo(style, dates.data(), 2, nullptr, 0);
            CDerivedChart* chart = holder.Chart(style);
            ASSERT_NE(chart, nullptr) << style;
            chart->m_clrIndicator1 = theme.grid;
            chart->m_clrIndicator2 = theme.text;
            chart->m_clrTimeBack = theme.strip;
            chart->m_clrTimeFont = theme.text;
            constexpr int32_t kWidth = 720;
            QImage image(kWidth, 360, QImage::Format_RGB32);
            image.fill(platform::ui::QColorOf(theme.back));
            {
                platform::ui::PainterContext dc(image);
                chart->DrawChart({0, 14, kWidth, 360}, &dc);
            }
            // The scale labels: text-coloured pixels in the scale areas at both sides.
            int32_t scaleText = 0;
            int32_t title = 0;
            for (int32_t y = 0; y < image.height(); ++y) {
                for (int32_t x = 0; x < image.width(); ++x) {
                    const QRgb px = image.pixel(x, y);
                    const ColorRef c = Rgb(qRed(px), qGreen(px), qBlue(px));
                    // Left of the first bound or right of the second lies the scale. With a right
                    // width of 60, for example, the right part starts at x = 720 - 60 - 6 = 654.
                    // Text in the plot between them is not counted, so it cannot stand in for
                    // missing labels.
                    if ((x < options.GetIndexWidth(0) - 6 ||
                         x >= kWidth - options.m_nRightIndexWidth - 6) &&
                        c == theme.text) {
                        ++scaleText;
                    }
                    // Counts up-coloured pixels in the top 30 rows. The sum is kept for each style
                    // but checked only for 1012, the Renko chart.
                    title += y < 30 && c == kUp ? 1 : 0;
                }
            }
            EXPECT_GT(scaleText, 150) << style << " " << theme.name;
            if (style == 1012) {
                EXPECT_GT(title, 60) << theme.name;
            }
            charttest::SaveShot(image, "derived_flat_" + std::to_string(style) + "_" + theme.name);
        }
    }
}

// The date labels under Renko bricks and zigzag legs stand apart: with small bricks and short
// legs the labels come as close as the charts let them, and each run of label text in the time
// strip (runs split by a blank gap of a few pixels) must still be a single label wide.
TEST(DerivedShotsTest, TimeLabelsStandApart) {
    for (const auto& theme : kThemes) {
        for (const int32_t style : {1012, 1009}) {
            WalkChart walk;
            auto cell = std::make_unique<CDataCell>();
            cell->SetPropSavePlace(&walk.options);
            cell->m_Param.m_nValue[0] = 1;
            ASSERT_EQ(style == 1012 ? cell->MakeRenko(&walk.price) : cell->MakeZigZag(&walk.price),
                      1);
            CExcluDrawObj holder;
            holder.Create(style);
            holder.BindSeries(style, std::move(cell));
            holder.SetProperties(style, DALLPROP{});
            holder.SetDrawInfo(style, walk.dates.data(), 2, nullptr, 0);
            CDerivedChart* chart = holder.Chart(style);
            ASSERT_NE(chart, nullptr);
            if (style == 1012) {  // small bricks: many columns, labels as close as allowed
                // The series is reached through the chart because the local cell was moved away
                // above. ChangeData has to follow the new value so that the chart takes it up.
                chart->m_pDataCell->m_Param.m_nValue[0] = 60;
                chart->ChangeData();
            }
            chart->m_clrIndicator1 = theme.grid;
            chart->m_clrIndicator2 = theme.text;
            chart->m_clrTimeBack = theme.strip;
            chart->m_clrTimeFont = theme.text;
            walk.options.m_crIndex = theme.text;
            constexpr int32_t kWidth = 720;
            constexpr int32_t kHeight = 360;
            QImage image(kWidth, kHeight, QImage::Format_RGB32);
            image.fill(platform::ui::QColorOf(theme.back));
            {
                platform::ui::PainterContext dc(image);
                chart->DrawChart({0, 14, kWidth, kHeight}, &dc);
            }
            charttest::SaveShot(image,
                                "derived_labels_" + std::to_string(style) + "_" + theme.name);
            // The strip's text rows: below the 3-pixel ticks, above the strip's lower edge.
            const int32_t stripTop = kHeight - walk.options.m_nTimeRegionHeight - 6 + 3;
            // True if column x holds label ink in at least one of the strip's text rows.
            const auto inked = [&](int32_t x) {
                for (int32_t y = stripTop + 1; y < kHeight - 7; ++y) {
                    const QRgb px = image.pixel(x, y);
                    const QRgb ground = platform::ui::QColorOf(theme.strip).rgb();
                    // The absolute difference serves both themes: text is 204 levels from the
                    // strip in light and 196 in dark, while the grid colour is only 24 and 36 away
                    // and does not count as ink.
                    if (std::abs(qGray(px) - qGray(ground)) > 60) {
                        return true;
                    }
                }
                return false;
            };
            std::vector<int32_t> runs;  // widths of text runs split by 4 blank columns
            // -1 means that no run is open; otherwise it is the first inked column of the current
            // run.
            int32_t start = -1;
            int32_t blank = 0;
            // Leaves out 70 columns at each side, where the price scales are.
            for (int32_t x = 70; x < kWidth - 70; ++x) {
                if (inked(x)) {
                    start = start < 0 ? x : start;
                    blank = 0;
                } else if (start >= 0 && ++blank >= 4) {
                    // Takes the blank columns off again. Ink in 100..119 closes at x = 123 with
                    // blank = 4, giving 123 - 4 + 1 - 100 = 20 columns.
                    runs.push_back(x - blank + 1 - start);
                    start = -1;
                }
            }
            if (start >= 0) {
                // Closes a run still open at the scan's end. Ink in 600..647 leaves blank = 2,
                // giving 650 - 2 - 600 = 48.
                runs.push_back(kWidth - 70 - blank - start);
            }
            // Must stop the test rather than just report: with two runs or fewer the inner range
            // below would be empty and its result could not be dereferenced. Four runs leave at
            // least two inner ones to compare.
            ASSERT_GE(runs.size(), 4u) << style << " " << theme.name;
            // The first and last runs may be cut by the scan's ends; the inner ones are whole.
            const int32_t widest = *std::max_element(runs.begin() + 1, runs.end() - 1);
            const int32_t narrowest = *std::min_element(runs.begin() + 1, runs.end() - 1);
            // Two labels run together would be at least twice as wide as a single one. With a
            // narrowest run of 30 the limit is 45, so a merged pair of 60 or more fails while the
            // varying widths of digits pass.
            EXPECT_LT(widest, narrowest * 3 / 2) << style << " " << theme.name;
            charttest::SaveShot(image,
                                "derived_labels_" + std::to_string(style) + "_" + theme.name);
        }
    }
}

}  // namespace derived_shots_test
