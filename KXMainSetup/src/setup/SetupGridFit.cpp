#include "setup/SetupGridFit.h"

#include <QApplication>
#include <QPointer>
#include <QScreen>
#include <QStyle>
#include <QWidget>
#include <algorithm>
#include <functional>
#include <map>
#include <optional>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "KXGridEx/grid/CKXGrid.h"
#include "platform/core/Text.h"
#include "platform/core/TextMap.h"
#include "platform/grid/GridPainter.h"
#include "platform/ui/FontCache.h"
#include "platform/ui/WindowOps.h"
#include "setup/CMainSetupDlg.h"

namespace {

// The painter's text rectangle lies two pixels in from each side of a cell; an edit cell's border
// takes one more pixel a side. A row is as high as its font: a single line is centred in it.
constexpr int32_t kTextInsetX = 2 * 2 + 2;
constexpr int32_t kTextInsetY = 0;
// The room kept free at the page's right and bottom edges.
constexpr int kPageMargin = 4;
// The left and right frame of a window not yet framed, when no framed window tells it.
constexpr int kGuessedFrame = 16;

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

// A grid's columns widened to their texts, before the page is arranged around them.
struct MeasuredGrid {
    CKXGrid* grid = nullptr;
    bool fillLast = false;
    int32_t last = 0;
    // The widest text of each column (its least width).
    std::vector<int32_t> textWidth;
};

// What an arrangement of a page reads (each control's shown state, each grid's content, the
// page's height and how much the settings dialog may widen) and where it left the grids, the
// page and the dialog, in the order of the controls' addresses (raising a control changes the
// order of the page's children, not its arrangement). Equal inputs arrange the page alike: a
// page whose record equals the one its last arrangement left stands as that arrangement placed
// it (StandsAsArranged).
struct ArrangementInputs {
    struct Control {
        const QWidget* control = nullptr;
        bool hidden = false;
        QRect grid = {};     // a grid's place (empty for other controls)
        QSize content = {};  // a grid's columns and rows
        // Set by the arrangement that recorded a shown grid: the columns and rows the grid shows
        // in its designed place without scroll bars and without taking room right of it, and
        // the extent of its scroll bars. Content within that room moves nothing: the grid keeps
        // its designed width, and only rows beyond its designed height make it grow.
        QSize designRoom = {-1, -1};
        int bar = 0;
    };
    std::vector<Control> controls;
    QSize page;
    int dialogWidth = 0;
    int allowedGrowth = 0;
};

// Whether a page whose inputs are now stands as the arrangement that recorded last left it: the
// same controls, shown states, places, page and dialog room, and each grid's content the same or
// arranged alike. The arrangement reads a grid's rows only where they are taller than its
// designed room (then exactly, and with the vertical scroll bar's width in its columns), and its
// columns only where they (with that bar) are wider than its designed room.
bool StandsAsArranged(const ArrangementInputs& last, const ArrangementInputs& now) {
    if (last.page != now.page || last.dialogWidth != now.dialogWidth ||
        last.allowedGrowth != now.allowedGrowth || last.controls.size() != now.controls.size())
        return false;
    for (std::size_t i = 0; i < last.controls.size(); ++i) {
        const ArrangementInputs::Control& was = last.controls[i];
        const ArrangementInputs::Control& is = now.controls[i];
        if (was.control != is.control || was.hidden != is.hidden || was.grid != is.grid)
            return false;
        if (was.content == is.content)
            continue;
        const QSize room = was.designRoom;
        const bool tallerThanRoom = was.content.height() > room.height();
        if (was.content.height() != is.content.height() &&
            (tallerThanRoom || is.content.height() > room.height()))
            return false;
        const int bar = tallerThanRoom ? was.bar : 0;
        if (was.content.width() != is.content.width() &&
            (was.content.width() + bar > room.width() || is.content.width() + bar > room.width()))
            return false;
    }
    return true;
}

// Where each control of a window (and the window itself) stood as its template placed it, kept
// by the window: one lookup of the table per arrangement, where a property on each control would
// cost a property event for each.
class DesignTable final : public QObject {
public:
    using QObject::QObject;

    // The control's geometry when first asked for (a control that went and left its address to
    // another counts as new).
    QRect of(QWidget& control) {
        Entry& entry = entries_[&control];
        if (entry.control.isNull()) {
            entry.control = &control;
            entry.design = control.geometry();
        }
        return entry.design;
    }

    // What the page's last arrangement read (empty before the first), and whether a grid gave
    // up width after it (the page was then arranged from other contents than these).
    std::optional<ArrangementInputs> arranged;
    bool gaveUp = false;
    // Each fitted grid's last measure, its content (columns and rows) and its own size as that
    // fit left them, and the width it gave the last column of a label/value grid.
    struct Fitted {
        MeasuredGrid measured;
        QSize finished;
        QSize gridSize;
        int32_t lastWidth = 0;
    };
    std::unordered_map<const QWidget*, Fitted> fitted;

private:
    struct Entry {
        QPointer<QWidget> control;
        QRect design;
    };
    std::unordered_map<QWidget*, Entry> entries_;
};

// The table of window, made (as its child, under its own name) on first use. Found among the
// window's children by that name, from the last (it is made after the window's controls): reading
// a property instead searches every property the window's classes declare first, about 3,000
// instructions a read and several reads per fit. The name, not the class, tells it, so that every
// copy of this code (the library's and a test program's) finds the same table.
DesignTable& DesignTableOf(QWidget& window) {
    static const QString name = QStringLiteral("kxSetupDesignTable");
    const QObjectList& children = window.children();
    for (auto child = children.rbegin(); child != children.rend(); ++child) {
        if ((*child)->objectName() == name)
            return *static_cast<DesignTable*>(*child);
    }
    auto* table = new DesignTable(&window);
    table->setObjectName(name);
    return *table;
}

// The settings dialog around a page: the page lies in the dialog's page frame.
struct SetupRoom {
    QWidget* frame = nullptr;
    QWidget* dialog = nullptr;
};

SetupRoom RoomOf(QWidget& page) {
    QWidget* frame = page.parentWidget();
    QWidget* dialog = frame != nullptr ? frame->parentWidget() : nullptr;
    if (dialog == nullptr || platform::ui::ChildWindowById(dialog, kIdSetupFrame) != frame)
        return {};
    return {frame, dialog};
}

// How much wider the dialog may grow: up to the width of its screen's work area.
int AllowedGrowth(QWidget& dialog) {
    QScreen* screen = dialog.screen();
    if (screen == nullptr)
        screen = QApplication::primaryScreen();
    if (screen == nullptr)
        return 0;
    // The window's frame: its own once shown, else that of the window it opens over (the
    // window system has not framed it yet).
    int frame = dialog.frameGeometry().width() - dialog.width();
    if (!dialog.isVisible()) {
        const QWidget* over = dialog.parentWidget() != nullptr ? dialog.parentWidget()->window()
                                                               : QApplication::activeWindow();
        frame = over != nullptr && over->isVisible() ? over->frameGeometry().width() - over->width()
                                                     : kGuessedFrame;
    }
    frame = std::max(frame, 0);
    const int design = DesignTableOf(dialog).of(dialog).width();
    return std::max(0, screen->availableGeometry().width() - frame - design);
}

// The record of one control for ArrangementInputs (grid: the control as a grid, or null).
ArrangementInputs::Control InputOf(QWidget& control, const CKXGrid* grid) {
    ArrangementInputs::Control input{&control, control.isHidden()};
    if (grid != nullptr) {
        input.grid = control.geometry();
        input.content = QSize(ContentWidth(grid->core()), ContentHeight(grid->core()));
    }
    return input;
}

// The records in the order of their controls' addresses.
void SortByControl(ArrangementInputs& inputs) {
    std::sort(inputs.controls.begin(), inputs.controls.end(),
              [](const ArrangementInputs::Control& a, const ArrangementInputs::Control& b) {
                  return std::less<const QWidget*>()(a.control, b.control);
              });
}

// The page's size and the dialog's room for ArrangementInputs.
void RecordRoom(QWidget& page, ArrangementInputs& inputs) {
    inputs.page = page.size();
    if (const SetupRoom room = RoomOf(page); room.dialog != nullptr) {
        inputs.dialogWidth = room.dialog->width();
        inputs.allowedGrowth = AllowedGrowth(*room.dialog);
    }
}

// The inputs of an arrangement of page now.
ArrangementInputs InputsOf(QWidget& page) {
    ArrangementInputs inputs;
    for (QWidget* child : page.findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
        inputs.controls.push_back(InputOf(*child, dynamic_cast<CKXGrid*>(child)));
    SortByControl(inputs);
    RecordRoom(page, inputs);
    return inputs;
}

}  // namespace

void WidenSetupDialog(QWidget& dialog, int growth) {
    QWidget* frame = platform::ui::ChildWindowById(&dialog, kIdSetupFrame);
    if (frame == nullptr)
        return;
    DesignTable& designs = DesignTableOf(dialog);
    const QRect design = designs.of(dialog);
    const QRect frameDesign = designs.of(*frame);
    // The frame widens; the buttons under it keep their place from the dialog's right edge.
    for (QWidget* child : dialog.findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
        const QRect was = designs.of(*child);
        QRect now = was;
        if (child == frame)
            now.setWidth(was.width() + growth);
        else if (was.left() >= frameDesign.left() && was.top() > frameDesign.bottom())
            now.translate(growth, 0);
        if (now != child->geometry())
            child->setGeometry(now);
    }
    const QSize size(design.width() + growth, dialog.height());
    if (size != dialog.size()) {
        dialog.resize(size);
        // A shown dialog that grew past its screen's right edge moves back onto it.
        if (dialog.isVisible() && dialog.screen() != nullptr) {
            const QRect area = dialog.screen()->availableGeometry();
            const QRect outer = dialog.frameGeometry();
            if (outer.right() > area.right())
                dialog.move(
                    dialog.x() - std::min(outer.right() - area.right(), outer.left() - area.left()),
                    dialog.y());
        }
    }
}

void ArrangeSetupPage(QWidget& page) {
    struct Placed {
        QWidget* control;
        CKXGrid* grid;  // the control as a grid; null for other controls
        QRect design;
        bool hidden;
    };
    DesignTable& designs = DesignTableOf(page);
    std::vector<Placed> controls;
    for (QWidget* child : page.findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
        controls.push_back(
            {child, dynamic_cast<CKXGrid*>(child), designs.of(*child), child->isHidden()});
    const std::size_t count = controls.size();
    const auto shownGrid = [](const Placed& placed) {
        return placed.grid != nullptr && !placed.hidden;
    };
    // Whether other lies right of placed, beside it.
    const auto rightOf = [](const Placed& other, const Placed& placed) {
        return other.design.left() >= placed.design.right() &&
               other.design.top() < placed.design.bottom() &&
               other.design.bottom() > placed.design.top();
    };
    const auto barExtent = [](CKXGrid& grid) {
        return grid.style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, &grid);
    };

    // Columns that do not fit their grid widen the page (and the settings dialog around it, up
    // to its screen's work area): a grid takes what its columns need, the controls right of it
    // move over by that, and the page by the most any row of them needs.
    const QRect pageDesign = designs.of(page);
    const auto rightBound = [&](std::size_t at, int right) {
        for (std::size_t i = 0; i < count; ++i) {
            const Placed& other = controls[i];
            if (i != at && !other.hidden && rightOf(other, controls[at]))
                right = std::min(right, other.design.left() - kPageMargin);
        }
        return right;
    };
    std::vector<int> shortOf(count, 0);  // what a grid's columns lack
    // The columns and rows each shown grid has inside its designed place (see designRoom).
    std::vector<QSize> designRoom(count, QSize(-1, -1));
    for (std::size_t i = 0; i < count; ++i) {
        const Placed& placed = controls[i];
        if (!shownGrid(placed))
            continue;
        CKXGrid& grid = *placed.grid;
        const int frame = 2 * grid.frameWidth();
        int need = ContentWidth(grid.core()) + frame;
        if (ContentHeight(grid.core()) + frame > placed.design.height())
            need += barExtent(grid);
        const int room = rightBound(i, pageDesign.width() - kPageMargin) - placed.design.left();
        shortOf[i] = std::max(0, need - room);
        designRoom[i] =
            QSize(std::min(placed.design.width(), room) - frame, placed.design.height() - frame);
    }
    // A control moves right by what the grids left of it (beside it) grow, grids in turn.
    std::vector<int> shiftOf(count, 0);
    std::vector<std::size_t> byLeft(count);
    for (std::size_t i = 0; i < count; ++i)
        byLeft[i] = i;
    std::stable_sort(byLeft.begin(), byLeft.end(), [&](std::size_t a, std::size_t b) {
        return controls[a].design.left() < controls[b].design.left();
    });
    int widen = 0;
    for (const std::size_t at : byLeft) {
        const Placed& placed = controls[at];
        int moved = 0;
        for (std::size_t i = 0; i < count; ++i) {
            const Placed& other = controls[i];
            if (!shownGrid(other) || i == at || other.design.right() > placed.design.left() ||
                other.design.top() >= placed.design.bottom() ||
                other.design.bottom() <= placed.design.top())
                continue;
            moved = std::max(moved, shiftOf[i] + shortOf[i]);
        }
        shiftOf[at] = moved;
        if (shownGrid(placed))
            widen = std::max(widen, moved + shortOf[at]);
    }
    if (const SetupRoom room = RoomOf(page); room.dialog != nullptr) {
        widen = std::min(widen, AllowedGrowth(*room.dialog));
        WidenSetupDialog(*room.dialog, widen);
    } else {
        widen = 0;
    }
    if (page.width() != pageDesign.width() + widen)
        page.resize(pageDesign.width() + widen, page.height());
    for (std::size_t i = 0; i < count; ++i)
        controls[i].design.translate(shiftOf[i], 0);

    int lowest = 0;
    for (const Placed& placed : controls)
        if (!placed.hidden)
            lowest = std::max(lowest, placed.design.bottom() + 1);
    int room = std::max(0, page.height() - kPageMargin - lowest);

    // Grids that stand side by side grow together: the growth of a band of grids (same design
    // top) is its tallest need, and every control below the band moves down by it, as long as
    // the page has room; past that a grid keeps its size and scrolls.
    std::map<int, int> bandGrowth;  // design bottom of the band -> growth
    std::vector<QSize> grownSize(count);
    for (std::size_t i = 0; i < count; ++i) {
        const Placed& placed = controls[i];
        if (!shownGrid(placed))
            continue;
        CKXGrid& grid = *placed.grid;
        const int frame = 2 * grid.frameWidth();
        const int needHeight = ContentHeight(grid.core()) + frame;
        int needWidth = ContentWidth(grid.core()) + frame;
        // Rows beyond the grid's height take the vertical scroll bar's width from the columns.
        if (needHeight > placed.design.height())
            needWidth += barExtent(grid);
        // Wider up to the next control on its right (moved over as above), or the page's edge.
        const int right = rightBound(i, page.width() - kPageMargin);
        const int width =
            std::max(placed.design.width(), std::min(needWidth, right - placed.design.left()));
        // Columns still wider than the grid need the horizontal scroll bar's height too.
        const int bar = needWidth > width ? barExtent(grid) : 0;
        int growth = std::max(0, needHeight + bar - placed.design.height());
        int& band = bandGrowth[placed.design.bottom()];
        band = std::max(band, growth);
        grownSize[i] = QSize(width, placed.design.height());
    }
    for (auto& [bottom, growth] : bandGrowth) {
        growth = std::min(growth, room);
        room -= growth;
    }
    // What this arrangement read, with the grids where it placed them.
    ArrangementInputs arranged;
    arranged.controls.reserve(count);
    for (std::size_t i = 0; i < count; ++i) {
        const Placed& placed = controls[i];
        int shift = 0;
        for (const auto& [bottom, growth] : bandGrowth)
            if (placed.design.top() > bottom)
                shift += growth;
        QRect rect = placed.design.translated(0, shift);
        if (shownGrid(placed))
            rect.setSize(grownSize[i] + QSize(0, bandGrowth[placed.design.bottom()]));
        if (rect != placed.control->geometry())
            placed.control->setGeometry(rect);
        arranged.controls.push_back(InputOf(*placed.control, placed.grid));
        if (shownGrid(placed)) {
            arranged.controls.back().designRoom = designRoom[i];
            arranged.controls.back().bar = barExtent(*placed.grid);
        }
    }
    SortByControl(arranged);
    RecordRoom(page, arranged);
    designs.arranged = std::move(arranged);
    designs.gaveUp = false;
}

namespace {

// The widths of texts measured before, by font and text, for the life of the program: a page's
// labels and titles are the same texts in the same fonts at every opening. The values that come
// and go (amounts, times) would grow the table without end, so past kMaxKnownWidths texts it
// starts afresh. UI thread only, as the fits are.
class KnownTextWidths {
public:
    static constexpr std::size_t kMaxKnownWidths = 4096;

    int32_t width(const platform::ui::TextMeasurer& measurer, std::string_view text) {
        Texts& texts = byMeasurer_[&measurer];
        if (const auto found = texts.find(text); found != texts.end())
            return found->second;
        if (count_ >= kMaxKnownWidths) {
            for (auto& [known, widths] : byMeasurer_)
                widths.clear();
            count_ = 0;
        }
        const int32_t width = measurer.width(platform::Utf8ToUtf16Lossy(text));
        texts.emplace(std::string(text), width);
        ++count_;
        return width;
    }

private:
    using Texts = platform::TextMap<int32_t>;
    // Resolved fonts live as long as the program, and so do their measurers.
    std::unordered_map<const platform::ui::TextMeasurer*, Texts> byMeasurer_;
    std::size_t count_ = 0;
};

KnownTextWidths& KnownWidths() {
    static KnownTextWidths widths;
    return widths;
}

MeasuredGrid MeasureSetupGrid(CKXGrid& grid, int32_t headerRows, GridRoom room) {
    platform::grid::GridCore& core = grid.core();
    MeasuredGrid measured;
    measured.grid = &grid;
    int32_t last = core.colCount();
    while (last > 0 && core.isColHidden(last))
        --last;
    const bool fillLast = room == GridRoom::ToLastColumn && last > 0;
    measured.fillLast = fillLast;
    measured.last = last;
    std::vector<int32_t>& textWidth = measured.textWidth;
    textWidth.assign(static_cast<std::size_t>(core.colCount()) + 1, 0);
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
            // The text and the font of the cell's composed style.
            const std::string& text = core.composedValue(r, c);
            if (text.empty())
                continue;
            // Measured as a drawing context measures it in the cell's font, without one.
            const platform::ui::TextMeasurer& measurer =
                platform::ui::ResolveFont(platform::grid::ComposedFont(core, r, c)).measurer;
            const platform::ui::Size extent{KnownWidths().width(measurer, text),
                                            measurer.metrics().height};
            width = std::max(width, extent.cx + kTextInsetX);
            textWidth[static_cast<std::size_t>(c)] =
                std::max(textWidth[static_cast<std::size_t>(c)], extent.cx + kTextInsetX);
            if (core.rowHeight(r) < extent.cy + kTextInsetY)
                core.setRowHeight(r, r, extent.cy + kTextInsetY);
        }
        core.setColWidth(c, c, std::max<int32_t>(width, fillLast && c == last ? 1 : 0));
    }
    core.setFrozenRows(headerRows);
    return measured;
}

// Where the page could not grow enough (a small screen), the columns wider than their texts
// give up what they have beyond them, the last column first, before the grid scrolls sideways.
// True when a column gave up width.
bool GiveUpExcessWidth(const MeasuredGrid& measured) {
    CKXGrid& grid = *measured.grid;
    platform::grid::GridCore& core = grid.core();
    const QSize inner = grid.size() - QSize(2, 2) * grid.frameWidth();
    const int bar = grid.style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, &grid);
    int32_t excess =
        ContentWidth(core) - (inner.width() - (ContentHeight(core) > inner.height() ? bar : 0));
    bool gave = false;
    for (int32_t c = core.colCount(); c >= 1 && excess > 0 && !measured.fillLast; --c) {
        if (core.isColHidden(c))
            continue;
        const int32_t least = std::max<int32_t>(measured.textWidth[static_cast<std::size_t>(c)], 8);
        const int32_t give = std::min(excess, core.colWidth(c) - least);
        if (give > 0) {
            core.setColWidth(c, c, core.colWidth(c) - give);
            excess -= give;
            gave = true;
        }
    }
    return gave;
}

// The last column of a label/value grid takes the room left, and the grid shows the scroll bars
// its size needs; then it redraws.
void FinishSetupGrid(const MeasuredGrid& measured) {
    CKXGrid& grid = *measured.grid;
    platform::grid::GridCore& core = grid.core();
    const int32_t last = measured.last;
    if (measured.fillLast) {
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

}  // namespace

void FitSetupGrids(std::initializer_list<SetupGridFit> grids) {
    std::vector<MeasuredGrid> measured;
    measured.reserve(grids.size());
    // Whether each grid's measure was recalled from its last fit (its texts unchanged).
    std::vector<bool> recalled;
    recalled.reserve(grids.size());
    std::vector<QWidget*> pages;
    // Each page's table, looked up once per fit (a lookup walks the page's children).
    std::vector<std::pair<QWidget*, DesignTable*>> tables;
    const auto memoryOf = [&tables](QWidget& page) -> DesignTable& {
        for (const auto& [window, table] : tables)
            if (window == &page)
                return *table;
        tables.emplace_back(&page, &DesignTableOf(page));
        return *tables.back().second;
    };
    for (const SetupGridFit& fit : grids) {
        QWidget* page = fit.grid->parentWidget();
        const platform::grid::GridCore& core = fit.grid->core();
        // A grid whose texts did not change, left as its last fit left it, measures as it did
        // then: its columns are as wide as they were measured (the last column of a label/value
        // grid back to its text's width).
        const DesignTable::Fitted* known = nullptr;
        if (page != nullptr && fit.texts == GridTexts::Unchanged) {
            DesignTable& memory = memoryOf(*page);
            const auto found = memory.fitted.find(fit.grid);
            if (found != memory.fitted.end() &&
                found->second.finished == QSize(ContentWidth(core), ContentHeight(core)))
                known = &found->second;
        }
        if (known != nullptr) {
            const MeasuredGrid& last = known->measured;
            if (last.fillLast)
                fit.grid->core().setColWidth(
                    last.last, last.last,
                    std::max<int32_t>(last.textWidth[static_cast<std::size_t>(last.last)], 1));
            measured.push_back(last);
        } else {
            measured.push_back(MeasureSetupGrid(*fit.grid, fit.headerRows, fit.room));
        }
        recalled.push_back(known != nullptr);
        if (page != nullptr && std::find(pages.begin(), pages.end(), page) == pages.end())
            pages.push_back(page);
    }
    // Each page is arranged once for all of its grids, and once more only when a column gave
    // up width for want of room. A page that would be arranged from what its last arrangement
    // read stands as that arrangement left it.
    std::vector<QWidget*> arranged;
    for (QWidget* page : pages) {
        const DesignTable& memory = memoryOf(*page);
        if (!memory.gaveUp && memory.arranged &&
            StandsAsArranged(*memory.arranged, InputsOf(*page)))
            continue;
        ArrangeSetupPage(*page);
        arranged.push_back(page);
    }
    std::vector<QWidget*> again;
    for (const MeasuredGrid& grid : measured) {
        QWidget* page = grid.grid->parentWidget();
        if (page != nullptr &&
            std::find(arranged.begin(), arranged.end(), page) != arranged.end() &&
            GiveUpExcessWidth(grid) && std::find(again.begin(), again.end(), page) == again.end())
            again.push_back(page);
    }
    for (QWidget* page : again) {
        ArrangeSetupPage(*page);
        memoryOf(*page).gaveUp = true;
    }
    for (std::size_t i = 0; i < measured.size(); ++i) {
        const MeasuredGrid& grid = measured[i];
        QWidget* page = grid.grid->parentWidget();
        platform::grid::GridCore& core = grid.grid->core();
        // A recalled grid on a page this fit left standing, at the size its last fit finished it
        // at, would be finished exactly as then: its last column gets back the width that fit
        // gave it, and its scroll bars and picture stay as they are (a redraw sets the bars'
        // ranges again and paints the grid anew for nothing).
        if (recalled[i] && page != nullptr &&
            std::find(arranged.begin(), arranged.end(), page) == arranged.end()) {
            const DesignTable::Fitted& last = memoryOf(*page).fitted.at(grid.grid);
            if (last.gridSize == grid.grid->size()) {
                if (grid.fillLast)
                    core.setColWidth(grid.last, grid.last, last.lastWidth);
                continue;
            }
        }
        FinishSetupGrid(grid);
        if (page != nullptr)
            memoryOf(*page).fitted[grid.grid] = {
                grid, QSize(ContentWidth(core), ContentHeight(core)), grid.grid->size(),
                grid.fillLast ? core.colWidth(grid.last) : 0};
    }
}

void FitSetupGrid(CKXGrid& grid, int32_t headerRows, GridRoom room) {
    FitSetupGrids({{&grid, headerRows, room}});
}
