// The toolbar section of a view: written, read back, and the readings of odd values.

#include <gtest/gtest.h>

#include "Scr3002/views/ToolbarText.h"

namespace {

using namespace scr3002;

TEST(ToolbarText, RoundTripAndOddValues) {
    ToolbarInfo saved;
    saved.code = "EUR/USD";
    // The trailing space is there to be dropped: the text written and the value read back both
    // hold the name without it.
    saved.data = "15分足 ";
    saved.style = "バーチャート";
    saved.rate = "約定値";
    saved.endDate = "2026/01/05";
    saved.count = 250;
    saved.slider = 40;
    // Kind "2" writes no Date line even though the end date lies before today, so reading the text
    // back below falls to the date passed as today.
    const std::string text = SaveToolbarInfo(saved, "2", "2026/12/15");
    EXPECT_EQ(
        "[TrendMainProperty]\r\nCode=EUR/USD\r\nChartData=15分足\r\nChartStyle=バーチャート\r\n"
        "Rate=約定値\r\nCount=250\r\nSliderBarPos=40\r\n",
        text);
    ToolbarInfo read;
    InitialToolbar(text, "2026/12/15", read);
    EXPECT_EQ("EUR/USD", read.code);
    EXPECT_EQ("15分足", read.data);
    EXPECT_EQ(15, read.nData);
    EXPECT_EQ("バーチャート", read.style);
    EXPECT_EQ("約定値", read.rate);
    EXPECT_EQ("2026/12/15", read.endDate);  // no date written: today
    EXPECT_EQ(250, read.count);
    EXPECT_EQ(40, read.slider);

    // The date only for day, week and month charts that end before today.
    struct DateCase {
        const char* kind;
        const char* end;
        bool written;
    };
    // Kinds "1" and "2" get no date; "3" and "5" get one for an earlier end, but "3" ending today
    // does not.
    for (const DateCase& c :
         {DateCase{"1", "2026/01/05", false}, DateCase{"2", "2026/01/05", false},
          DateCase{"3", "2026/01/05", true}, DateCase{"5", "2026/01/05", true},
          DateCase{"3", "2026/12/15", false}}) {
        saved.endDate = c.end;
        EXPECT_EQ(c.written,
                  SaveToolbarInfo(saved, c.kind, "2026/12/15").find("Date=") != std::string::npos)
            << c.kind << " " << c.end;
    }

    // A 3-minute chart reads as the 5-minute one and a slider of -3 becomes 100. The date is the
    // last line, without a line end, and must still be found.
    ToolbarInfo odd;
    InitialToolbar("[TrendMainProperty]\r\nChartData=3分足\r\nSliderBarPos=-3\r\nDate=2026/02/02",
                   "2026/12/15", odd);
    EXPECT_EQ("5分足", odd.data);
    EXPECT_EQ(5, odd.nData);
    EXPECT_EQ(100, odd.slider);
    EXPECT_EQ("2026/02/02", odd.endDate);
    EXPECT_EQ(100, odd.count);  // missing: unchanged
}

}  // namespace
