// The marks of a chart's price pane, two ways, on one 800 x 600 image through the drawing
// context: DrawPosition with 200 working orders and 200 open positions opened at one bar (the
// display filter, the price lines, the extra icons, the placement that keeps icons apart, the
// icons and their quantities), and a bare pass that draws the same lines, icons and quantity
// texts at the places DrawPosition found (what any drawing of these marks must do). After a
// warm-up the sides run interleaved round by round; prints min, median and max of each and the
// ratio of the medians (ours over the bare pass: at most 2 is the goal).

#include <QGuiApplication>
#include <QImage>
#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "ChartEngineEx/canvas/CCanvasBase.h"
#include "ChartEngineEx/marks/ChartMarks.h"
#include "ChartEngineEx/marks/PaneMarks.h"
#include "ChartEngineEx/panes/CRegionCanvas.h"
#include "Rounds.h"
#include "platform/ui/Bitmap.h"
#include "platform/ui/PainterContext.h"

namespace {

using platform::ui::Point;
using platform::ui::Rect;

constexpr int32_t kBars = 120;
constexpr int32_t kMarks = 200;

class BenchCanvas : public CCanvasBase {
protected:
    platform::ui::Size ClientSize() const override { return {800, 600}; }
};

std::vector<std::shared_ptr<const platform::ui::Bitmap>> LoadIcons() {
    const std::string folder = std::string(KX_RESOURCES_DIR) + "/Image/chart/";
    const QImage orders(QString::fromStdString(folder + "mark8012.png"));
    const QImage extras(QString::fromStdString(folder + "mark8022.png"));
    const QImage profits(QString::fromStdString(folder + "mark8026.png"));
    std::vector<std::shared_ptr<const platform::ui::Bitmap>> icons;
    for (int32_t i = 0; i < panemarks::kIconCount; ++i) {
        const QImage& strip = i < 8 ? orders : i < 16 ? extras : profits;
        const int32_t cell = i < 8 ? i : i < 16 ? i - 8 : i - 16;
        const int32_t columns = i < 16 ? 4 : 5;
        const int32_t cellWidth = i < 8 ? 32 : 16;
        icons.push_back(platform::ui::Bitmap::fromImage(strip.copy(
            cell % columns * cellWidth, cell / columns * 16, panemarks::IconWidth(i), 16)));
    }
    return icons;
}

struct Scene {
    BenchCanvas canvas;
    QImage image{800, 600, QImage::Format_RGB32};
    std::vector<std::shared_ptr<const platform::ui::Bitmap>> icons = LoadIcons();
    std::vector<CChartOrderInfo> orders;
    std::vector<CChartContractInfo> positions;

    Scene() {
        std::vector<int32_t> dates;
        std::vector<int32_t> open, high, low, close;
        for (int32_t i = 0; i < kBars; ++i) {
            dates.push_back(20261231 - i);
            const int32_t p = 15000000 + ((i * 7919) % 41 - 20) * 300;
            open.push_back(p);
            close.push_back(p + 200);
            high.push_back(p + 600);
            low.push_back(p - 600);
        }
        canvas.StopDraw();
        const int32_t time = canvas.AddTime(dates.data(), kBars, 2, 0, 0);
        const int32_t series =
            canvas.AddData(open.data(), high.data(), low.data(), close.data(), kBars, 0, time, 0,
                           100000, "USD/JPY", 3, 0, 0, 0, "USDJPY", 0);
        const int32_t pane = canvas.AddRegion(0, 1, 0);
        DALLPROP prop;
        canvas.AddDrawObject(pane, series, 1, 0, &prop, 0, 0, "USDJPY");
        canvas.StartDraw();
        canvas.CalcXScale();
        canvas.SetAutoScale();
        canvas.SetCurrentValue(15000000, 100000, 0, 0, 0, 0, 0, "", 3, 0, 0, 99999999);
        canvas.m_Properties.m_OrderLineProp.m_nDispOption |= 1;
        canvas.m_Properties.m_ContractLineProp.m_nDispOption |= 1 | 32;
        canvas.SetPositionInfo(0);
        CRegionCanvas& main = *canvas.GetRegion(0);
        const int32_t lo = main.GetMin();
        const int32_t span = main.GetMax() - lo;
        const std::string date = "2026/12/01 10:00:00";  // one bar for every mark
        for (int32_t i = 0; i < kMarks; ++i) {
            CChartOrderInfo o;
            o.m_strOrderNo = "O" + std::to_string(i);
            o.m_strCompositeType = "0";
            o.m_strOrderStatus = "1";
            o.m_strBuySell = i % 2 ? "3" : "1";
            o.m_strNewSettle = i % 3 ? "0" : "1";
            o.m_strOrderType = "0";
            o.m_lLimitPrice = lo + span * i / kMarks;
            o.m_strOrderQty = std::to_string(1 + i % 9);
            o.m_strOrderDateTime = date;
            orders.push_back(o);
            CChartContractInfo c;
            c.m_strPositionNo = "P" + std::to_string(i);
            c.m_strSubNo = "1";
            c.m_strBuySell = i % 2 ? "1" : "3";
            c.m_lExecPrice = lo + span * (kMarks - 1 - i) / kMarks;
            c.m_nQuantity = 1 + i % 5;
            c.m_nPossibleQuantity = c.m_nQuantity;
            c.m_llHyokaSoneki = (i % 7 - 3) * 15000;
            c.m_strExecDateTime = date;
            positions.push_back(c);
        }
        std::vector<const CChartOrderInfo*> o;
        for (const auto& r : orders)
            o.push_back(&r);
        std::vector<const CChartContractInfo*> p;
        for (const auto& r : positions)
            p.push_back(&r);
        canvas.SetOrderInfoList(o);
        canvas.SetContractInfoList(p);
        panemarks::SetMarkIcons(icons);
        image.fill(Qt::black);  // first touch before timing
    }

    CRegionCanvas& Main() { return *canvas.GetRegion(0); }

    void Ours() {
        platform::ui::PainterContext dc(image);
        CRegionCanvas& pane = Main();
        panemarks::DrawPosition(pane, dc, pane.m_nDrawStart,
                                pane.m_nDrawStart + pane.m_nDrawCount - 1, pane.m_fDrawXScale,
                                canvas.m_crBack);
    }

    // The same marks at the places DrawPosition found: a line, the icon, its disc and the
    // quantity of each, the extra icons in their slots.
    void Bare() {
        platform::ui::PainterContext dc(image);
        CRegionCanvas& pane = Main();
        const Rect r = pane.GetDrawRegionRect(1);
        const CProperties& o = canvas.m_Properties;
        for (const uint32_t id : pane.m_arrExtraIcon) {
            const Point at = panemarks::GetExtraIconPosition(pane, static_cast<int32_t>(id));
            dc.drawBitmapAt(icons[id].get(), at);
        }
        platform::ui::LogicalFont font = platform::ui::LogicalFont::fromPoints("VIVadi", 8);
        for (const auto& m : canvas.m_arrChartPosition.items) {
            const DLINEGROUP& group =
                chartmarks::StyleGroup(o, m->m_nKind, m->GetBuySell(), m->GetNewSettle());
            {
                // The group's pen: solid of its width, dotted from style 5 on.
                const platform::ui::Pen linePen =
                    group.m_nStyle >= 5
                        ? platform::ui::Pen{platform::ui::PenStyle::Dot, 1, group.m_crLine}
                        : platform::ui::Pen::solid(group.m_crLine, std::max(group.m_nStyle, 1));
                platform::ui::ScopedPen pen(dc, linePen);
                dc.moveTo({r.left, m->m_nIconY});
                dc.lineTo({r.right, m->m_nIconY});
            }
            const int32_t icon = panemarks::MarkIconNumber(*m);
            const int32_t w = panemarks::IconWidth(icon);
            const int32_t left = m->m_nIconX - w / 2;
            dc.drawBitmapAt(icons[icon].get(), {left, m->m_nIconY - 8});
            if (m->GetHyokaSoneki() != 0 && !m->IsOrder()) {
                dc.drawBitmapAt(
                    icons[panemarks::ProfitLossIcon(m->GetHyokaSoneki(),
                                                    o.m_ContractLineProp.m_llProfitLevel.data())]
                        .get(),
                    {left + w, m->m_nIconY - 8});
            }
            platform::ui::ScopedFont scoped(dc, font);
            const std::string text = std::to_string(m->GetQuantity()) + "枚";
            dc.drawText(text, {left + w + 17, m->m_nIconY - 15, left + w + 60, m->m_nIconY},
                        platform::ui::TextFormat::Center);
        }
    }
};

}  // namespace

int main(int argc, char** argv) {
    QGuiApplication app(argc, argv);
    Scene s;
    for (int i = 0; i < 5; ++i) {  // warm-up: placement, fonts and glyph caches
        s.Ours();
        s.Bare();
    }
    constexpr int kPasses = 20;
    kxbench::Rounds rounds("time per paint of 400 marks", "ms", 1e3);
    rounds.add("DrawPosition", kxbench::Timed(kPasses, [&s] {
                   s.Ours();
                   kxbench::Keep(s.image.constBits());
               }));
    rounds.add("same marks, places given", kxbench::Timed(kPasses, [&s] {
                   s.Bare();
                   kxbench::Keep(s.image.constBits());
               }));
    rounds.run(9);
    rounds.print();
    const double ratio = rounds.printRatio("DrawPosition", "same marks, places given");
    std::printf("  goal: at most 2 -> %s\n", ratio <= 2.0 ? "met" : "NOT met");
    return 0;
}
