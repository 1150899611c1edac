#include "setup/SetupGridFit.h"

#include <QImage>
#include <QStyle>
#include <QVariant>
#include <QWidget>
#include <algorithm>
#include <map>
#include <vector>

#include "KXGridEx/grid/CKXGrid.h"
#include "platform/grid/GridPainter.h"
#include "platform/ui/PainterContext.h"

namespace {

// The painter's text rectangle lies two pixels in from each side of a cell; an edit cell's border
// takes one more pixel a side. A row is as high as its font: a single line is centred in it.
constexpr int32_t kTextInsetX = 2 * 2 + 2;
constexpr int32_t kTextInsetY = 0;
// The room kept free at the page's right and bottom edges.
constexpr int kPageMargin = 4;
// Where each control of a page stood as the page's template placed it.
constexpr const char* kDesignGeometry = "kxSetupDesignGeometry";

int32_t ContentWidth(const platform::grid::GridCore& core) {
    int32_t width = 0;
    for (int32_t c = 1; c <= core.colCount(); ++c)
        width += core.shownColWidth(c);
    return width;
}

int32_t ContentHeight(const platform::grid::GridCore& core) {
    int32_t height = 0;
    for (int32_t r = 1; r <= core.rowCount(); ++r)
        height += core.shownRowHeight(r);
    return height;
}

QRect DesignGeometry(QWidget& control) {
    const QVariant stored = control.property(kDesignGeometry);
    if (stored.isValid())
        return stored.toRect();
    control.setProperty(kDesignGeometry, control.geometry());
    return control.geometry();
}

}  // namespace

void ArrangeSetupPage(QWidget& page) {
    struct Placed {
        QWidget* control;
        QRect design;
    };
    std::vector<Placed> controls;
    for (QWidget* child : page.findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
        controls.push_back({child, DesignGeometry(*child)});
    int lowest = 0;
    for (const Placed& placed : controls)
        if (!placed.control->isHidden())
            lowest = std::max(lowest, placed.design.bottom() + 1);
    int room = std::max(0, page.height() - kPageMargin - lowest);

    // Grids that stand side by side grow together: the growth of a band of grids (same design
    // top) is its tallest need, and every control below the band moves down by it, as long as
    // the page has room; past that a grid keeps its size and scrolls.
    std::map<int, int> bandGrowth;  // design bottom of the band -> growth
    std::map<CKXGrid*, QSize> grownSize;
    for (const Placed& placed : controls) {
        auto* grid = dynamic_cast<CKXGrid*>(placed.control);
        if (grid == nullptr || grid->isHidden())
            continue;
        const int frame = 2 * grid->frameWidth();
        const int needHeight = ContentHeight(grid->core()) + frame;
        const int needWidth = ContentWidth(grid->core()) + frame;
        // Wider up to the next control on its right, or the page's edge.
        int right = page.width() - kPageMargin;
        for (const Placed& other : controls) {
            if (other.control != grid && !other.control->isHidden() &&
                other.design.left() >= placed.design.right() &&
                other.design.top() < placed.design.bottom() &&
                other.design.bottom() > placed.design.top())
                right = std::min(right, other.design.left() - kPageMargin);
        }
        const int width =
            std::max(placed.design.width(), std::min(needWidth, right - placed.design.left()));
        // Columns still wider than the grid need the horizontal scroll bar's height too.
        const int bar = needWidth > width
                            ? grid->style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, grid)
                            : 0;
        int growth = std::max(0, needHeight + bar - placed.design.height());
        int& band = bandGrowth[placed.design.bottom()];
        band = std::max(band, growth);
        grownSize[grid] = QSize(width, placed.design.height());
    }
    for (auto& [bottom, growth] : bandGrowth) {
        growth = std::min(growth, room);
        room -= growth;
    }
    for (const Placed& placed : controls) {
        int shift = 0;
        for (const auto& [bottom, growth] : bandGrowth)
            if (placed.design.top() > bottom)
                shift += growth;
        QRect rect = placed.design.translated(0, shift);
        if (auto* grid = dynamic_cast<CKXGrid*>(placed.control);
            grid != nullptr && grownSize.count(grid) != 0) {
            rect.setSize(grownSize[grid] + QSize(0, bandGrowth[placed.design.bottom()]));
        }
        if (rect != placed.control->geometry())
            placed.control->setGeometry(rect);
    }
}

void FitSetupGrid(CKXGrid& grid, int32_t headerRows, GridRoom room) {
    platform::grid::GridCore& core = grid.core();
    QImage surface(1, 1, QImage::Format_RGB32);
    platform::ui::PainterContext dc(surface);
    int32_t last = core.colCount();
    while (last > 0 && core.isColHidden(last))
        --last;
    const bool fillLast = room == GridRoom::ToLastColumn && last > 0;
    for (int32_t c = 1; c <= core.colCount(); ++c) {
        if (core.isColHidden(c))
            continue;
        // The last column of a label/value grid starts from its text: the room decides.
        int32_t width = fillLast && c == last ? 0 : core.colWidth(c);
        for (int32_t r = 1; r <= core.rowCount(); ++r) {
            if (core.isRowHidden(r))
                continue;
            // A text over several columns has the room of all of them.
            if (const auto covered = core.coveredCells(r, c);
                covered && covered->left != covered->right)
                continue;
            const platform::grid::CellStyle style = core.composedStyle(r, c);
            const std::string& text = style.valueOr();
            if (text.empty())
                continue;
            platform::ui::ScopedFont font(dc, platform::grid::FontOfStyle(style));
            const platform::ui::Size extent = dc.textExtent(text);
            width = std::max(width, extent.cx + kTextInsetX);
            if (core.rowHeight(r) < extent.cy + kTextInsetY)
                core.setRowHeight(r, r, extent.cy + kTextInsetY);
        }
        core.setColWidth(c, c, std::max<int32_t>(width, fillLast && c == last ? 1 : 0));
    }
    core.setFrozenRows(headerRows);
    if (QWidget* page = grid.parentWidget())
        ArrangeSetupPage(*page);
    if (fillLast) {
        const int32_t others = ContentWidth(core) - core.shownColWidth(last);
        const int32_t roomLeft = grid.width() - 2 * grid.frameWidth() - others;
        if (roomLeft > core.colWidth(last))
            core.setColWidth(last, last, roomLeft);
    }
    // The bars follow from the grid's own size: its viewport may not be laid out yet, and a bar
    // shown for a viewport of that moment would stay, narrowing the grid for good.
    const QSize inner = grid.size() - QSize(2, 2) * grid.frameWidth();
    const int bar = grid.style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, &grid);
    const int32_t width = ContentWidth(core);
    const int32_t height = ContentHeight(core);
    bool rows = height > inner.height();
    bool columns = width > inner.width() - (rows ? bar : 0);
    rows = rows || (columns && height > inner.height() - bar);
    columns = columns || (rows && width > inner.width() - bar);
    grid.setVerticalScrollBarPolicy(rows ? Qt::ScrollBarAsNeeded : Qt::ScrollBarAlwaysOff);
    grid.setHorizontalScrollBarPolicy(columns ? Qt::ScrollBarAsNeeded : Qt::ScrollBarAlwaysOff);
    grid.redraw();
}
