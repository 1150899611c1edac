#pragma once
// The chart window the chart benchmarks measure: 1,280 x 800, shown offscreen on a parent of its
// own, without its bottom tool bar, holding N daily candles (newest first, 28-day months) in a
// price pane and their volume in a pane below.

#include <QApplication>
#include <QWidget>
#include <algorithm>
#include <cstdint>
#include <vector>

#include "ChartEngineEx/canvas/CCanvas.h"

namespace kxbench {

struct DailyBars {
    std::vector<int32_t> dates, open, high, low, close, volume;
};

// n candles around 150.00000 (prices with five decimals as integers), their volumes 100-999.
inline DailyBars MakeDailyBars(int32_t n) {
    DailyBars b;
    int32_t y = 2026, m = 12, d = 28;
    int32_t price = 15000000;
    for (int32_t i = 0; i < n; ++i) {
        b.dates.push_back(y * 10000 + m * 100 + d);
        if (--d == 0) {
            d = 28;
            if (--m == 0) {
                m = 12;
                --y;
            }
        }
        const int32_t step = ((i * 7919) % 41) - 20;
        b.open.push_back(price);
        price += step * 100;
        b.close.push_back(price);
        b.high.push_back(std::max(b.open.back(), price) + 300);
        b.low.push_back(std::min(b.open.back(), price) - 300);
        b.volume.push_back(100 + (i * 37) % 900);
    }
    return b;
}

struct ShownChart {
    static constexpr int kWidth = 1280;
    static constexpr int kHeight = 800;

    ShownChart() {
        parent.resize(kWidth, kHeight);
        canvas.SetToolBarNeed(0);
        canvas.Create(&parent);
        canvas.setGeometry(0, 0, kWidth, kHeight);
        parent.show();
        parent.activateWindow();
        QApplication::processEvents();
    }

    // Puts the bars in: the candles in pane 0, the volume in pane 1. Drawing stays stopped until
    // FinishLoad, so the caller may add indicators to the series first.
    void LoadPriceAndVolume(const DailyBars& b) {
        const int32_t n = static_cast<int32_t>(b.dates.size());
        canvas.StopDraw();
        const int32_t time = canvas.AddTime(b.dates.data(), n, 2, 0, 0);
        series = canvas.AddData(b.open.data(), b.high.data(), b.low.data(), b.close.data(), n, 0,
                                time, 0, 100000, "USD/JPY", 3, 0, 0, 0, "USDJPY", 0);
        const int32_t vol =
            canvas.AddData(b.volume.data(), n, 0, time, 1, 1, "出来高", 0, 0, 0, 0, "", 0);
        pricePane = canvas.AddRegion(0, 1, 0);
        const int32_t volumePane = canvas.AddRegion(0, 1, 1);
        DALLPROP prop;
        canvas.AddDrawObject(pricePane, series, 1, 0, &prop, 0, 0, "USDJPY");
        canvas.AddDrawObject(volumePane, vol, 3, 0, &prop, 0, 0, "");
        shown = n;
    }

    // Starts drawing with every bar shown.
    void FinishLoad() {
        canvas.StartDraw();
        canvas.SetDispCnt(shown);
        canvas.CalcXScale();
        canvas.SetAutoScale();
    }

    QWidget parent;
    CCanvas canvas;
    int32_t series = -1;
    int32_t pricePane = -1;
    int32_t shown = 0;
};

}  // namespace kxbench
