// The time axis under the day's last bar in bar-end mode, drawn on a real image with the chart's
// font in a light and a dark look at each font size: the bar that ends at 24:00 gets no label,
// tick or grid line (midnight is never labelled), so the axis looks exactly as it does with that
// bar left out, and the new day's date stands under the next day's first bar. With
// KX_CHART_SHOTS naming a folder the pictures are written there as
// day_end_axis_<look>_<points>pt.png.

#include <gtest/gtest.h>

#include <QImage>
#include <string>
#include <vector>

#include "ChartEngineEx/records/CProperties.h"
#include "canvas/model/DayEndChart.h"
#include "kit/ColourCount.h"
#include "kit/ShotWriter.h"
#include "platform/ui/Surfaces.h"

namespace day_end_axis_shots {

using canvas_test::DayEndChart;
using canvas_test::DayTick;
using platform::ui::ColorRef;
using platform::ui::Rgb;

struct Look {
    const char* name;
    ColorRef back;
    ColorRef frame;
    ColorRef label;
};
constexpr Look kLooks[] = {
    {"light", Rgb(236, 236, 236), Rgb(128, 128, 130), Rgb(0, 0, 0)},
    {"dark", Rgb(37, 37, 37), Rgb(128, 128, 130), Rgb(255, 255, 255)},
};

struct Strip {
    QImage image;
    std::vector<uint32_t> grid;
};

Strip DrawAxis(CTimeDataCell& axis, const Look& look) {
    const CProperties& options = *axis.GetProperties();
    const int32_t left = options.GetIndexWidth(1);
    const int32_t width =
        static_cast<int32_t>(static_cast<float>(axis.GetDispCnt()) * axis.GetXScale()) + 10;
    const int32_t height = options.m_nTimeRegionHeight + 6;
    platform::ui::MemorySurface surface({left + width + options.m_nRightIndexWidth, height},
                                        look.back);
    Strip strip;
    axis.DrawTime({left + 6, 0, left + 6 + width, height}, nullptr, &surface.dc(), nullptr,
                  look.back, look.frame, look.label, strip.grid, nullptr);
    strip.image = surface.image().copy();
    return strip;
}

TEST(DayEndAxisShots, TheDaysLastBarDrawsNothingOnTheAxis) {
    std::vector<int32_t> history;
    for (int32_t minutes = 23 * 60 + 50; minutes >= 23 * 60 + 15; minutes -= 5) {
        history.push_back(minutes / 60 * 10000 + minutes % 60 * 100);
    }
    // Bars wide enough for a label under each at every size.
    DayEndChart chart(history, {1200, 300}, 4);
    for (const DayTick tick :
         {DayTick{DayEndChart::kDay, 235210}, DayTick{DayEndChart::kDay, 235501},
          DayTick{DayEndChart::kNextDay, 0}, DayTick{DayEndChart::kNextDay, 1},
          DayTick{DayEndChart::kNextDay, 501}}) {
        chart.Feed(tick);
    }
    const int32_t dayEnd = chart.Newest(2);
    ASSERT_EQ(chart.TimeAt(dayEnd), 240000);
    CTimeDataCell& axis = chart.canvas.MainTimeDataCell();
    CProperties& options = *axis.GetProperties();
    for (const Look& look : kLooks) {
        for (const int32_t points : {8, 9, 10, 11, 12}) {
            const std::string name =
                std::string("day_end_axis_") + look.name + "_" + std::to_string(points) + "pt";
            SCOPED_TRACE(name);
            options.m_nFontSize = points;
            const Strip shown = DrawAxis(axis, look);
            charttest::SaveShot(shown.image, name);
            EXPECT_GT(charttest::CountColour(shown.image, look.label), 50);
            // The same axis with the day's last bar as an empty slot.
            axis.GetTimeData()[dayEnd] = DayEndChart::kMissing;
            const Strip without = DrawAxis(axis, look);
            axis.GetTimeData()[dayEnd] = 240000;
            EXPECT_TRUE(shown.image == without.image);
            EXPECT_EQ(shown.grid, without.grid);
        }
    }
    options.m_nFontSize = 9;
}

}  // namespace day_end_axis_shots
