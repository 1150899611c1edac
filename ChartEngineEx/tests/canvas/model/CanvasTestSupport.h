#pragma once
// What the canvas tests share: a chart window without a window (a client size, a parent handle
// that records what the canvas sends), and bar series made up for sizes the fixtures do not
// have. Helpers are named for this folder so they meet no other file's in a unity batch.

#include <cstdint>
#include <string>
#include <vector>

#include "ChartEngineEx/canvas/CCanvasBase.h"
#include "platform/core/MessageQueue.h"

namespace canvas_test {

struct Sent {
    uint32_t message;
    platform::WParam wParam;
    platform::LParam lParam;
};

class HeadlessCanvas : public CCanvasBase {
public:
    explicit HeadlessCanvas(platform::ui::Size size = {800, 600}) : size_(size) {
        parent_ = platform::MessageQueue::ui().createWindow([this](platform::Message& m) {
            sent.push_back({m.message, m.wParam, m.lParam});
            return platform::MessageResult{0};
        });
    }
    ~HeadlessCanvas() override { platform::MessageQueue::ui().destroyWindow(parent_); }
    void Resize(platform::ui::Size size) {
        size_ = size;
        SetRect();
    }
    std::vector<Sent> SentOf(uint32_t message) const {
        std::vector<Sent> out;
        for (const Sent& s : sent) {
            if (s.message == message) {
                out.push_back(s);
            }
        }
        return out;
    }
    std::vector<Sent> sent;

protected:
    platform::WindowHandle ParentHandle() const override { return parent_; }
    platform::ui::Size ClientSize() const override { return size_; }

private:
    platform::ui::Size size_;
    platform::WindowHandle parent_ = 0;
};

// n daily bars ending at 2026-12-31, newest first, as the chart screen hands them over.
inline std::vector<int32_t> CanvasDays(int32_t n) {
    std::vector<int32_t> dates;
    int32_t y = 2026;
    int32_t m = 12;
    int32_t d = 31;
    static constexpr int32_t kDays[13] = {0, 31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    for (int32_t i = 0; i < n; ++i) {
        dates.push_back(y * 10000 + m * 100 + d);
        if (--d == 0) {
            if (--m == 0) {
                m = 12;
                --y;
            }
            d = kDays[m] + (m == 2 && y % 4 == 0 ? 1 : 0);
        }
    }
    return dates;
}

// A price path of n bars around 150.000 (stored with a divisor of 100000), newest first.
struct CanvasOhlc {
    std::vector<int32_t> open, high, low, close, volume;
};
inline CanvasOhlc CanvasPrices(int32_t n) {
    CanvasOhlc p;
    int32_t price = 15000000;
    for (int32_t i = 0; i < n; ++i) {
        const int32_t step = ((i * 7919) % 41) - 20;
        const int32_t open = price;
        price += step * 100;
        p.open.push_back(open);
        p.close.push_back(price);
        p.high.push_back(std::max(open, price) + 300);
        p.low.push_back(std::min(open, price) - 300);
        p.volume.push_back(100 + (i * 37) % 900);
    }
    return p;
}

// A daily chart with a price pane (candles) and a volume pane (bars); the series ids in
// priceId / volumeId. Drawing is switched on at the end.
inline void CanvasLoadDaily(CCanvasBase& canvas, int32_t bars, int32_t& priceId,
                            int32_t& volumeId) {
    const std::vector<int32_t> dates = CanvasDays(bars);
    const CanvasOhlc p = CanvasPrices(bars);
    canvas.StopDraw();
    const int32_t time = canvas.AddTime(dates.data(), bars, 2, 0, 0);
    priceId = canvas.AddData(p.open.data(), p.high.data(), p.low.data(), p.close.data(), bars, 0,
                             time, 0, 100000, "USD/JPY", 3, 0, 0, 0, "USDJPY", 0);
    volumeId = canvas.AddData(p.volume.data(), bars, 0, time, 1, 1, "出来高", 0, 0, 0, 0, "", 0);
    const int32_t pricePane = canvas.AddRegion(0, 1, 0);
    const int32_t volumePane = canvas.AddRegion(0, 1, 1);
    DALLPROP prop;
    prop.m_LineProps.m_Line[0].m_strName = "USD/JPY";
    prop.m_BarProp.m_strName[0] = "出来高";
    canvas.AddDrawObject(pricePane, priceId, 1, 0, &prop, 0, 0, "USDJPY");
    canvas.AddDrawObject(volumePane, volumeId, 3, 0, &prop, 0, 0, "");
    canvas.StartDraw();
    canvas.CalcXScale();
    canvas.SetAutoScale();
}

}  // namespace canvas_test
