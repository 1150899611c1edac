// The grid view: a write repaints only its cell, a failing paint is contained, clicks and
// scrolling report grid coordinates; a fixed view draws and answers as a scrolling one whose
// cells fit, without a scroll area.

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QImage>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPalette>
#include <QScrollBar>
#include <QStyle>
#include <QStyleOptionSlider>
#include <QWheelEvent>
#include <functional>
#include <stdexcept>
#include <utility>
#include <vector>

#include "kxtest/TestApp.h"
#include "platform/grid/GridView.h"
#include "platform/ui/KeptScrollBar.h"

namespace {

using namespace platform::grid;
using kxtest::PumpUntil;

class RecordingView : public GridView {
public:
    explicit RecordingView(GridSurface surface = GridSurface::Scrolling)
        : GridView(nullptr, surface) {}
    std::vector<std::string> events;
    bool throwOnCompose = false;

    void composeStyleInto(const GridCore& core, int32_t row, int32_t col,
                          CellStyle& into) override {
        if (throwOnCompose) {
            throw std::runtime_error("compose failed at row " + std::to_string(row));
        }
        GridView::composeStyleInto(core, row, col, into);
    }

protected:
    void onCellClicked(const CellHit& hit, QPoint) override { add("click", hit); }
    void onCellDoubleClicked(const CellHit& hit, QPoint) override { add("dbl", hit); }
    void onRButtonDown(const CellHit& hit, QPoint) override { add("right", hit); }

private:
    void add(const char* what, const CellHit& hit) {
        events.push_back(std::string(what) + " " + std::to_string(hit.row) + "," +
                         std::to_string(hit.col));
    }
};

void Mouse(QWidget* w, QEvent::Type type, Qt::MouseButton button, QPoint at) {
    QMouseEvent event(type, QPointF(at), w->mapToGlobal(QPointF(at)), button,
                      type == QEvent::MouseButtonRelease ? Qt::NoButton : button, Qt::NoModifier);
    QCoreApplication::sendEvent(w, &event);
}

void Click(QWidget* w, Qt::MouseButton button, QPoint at) {
    Mouse(w, QEvent::MouseButtonPress, button, at);
    Mouse(w, QEvent::MouseButtonRelease, button, at);
}

void Show(GridView& view) {
    view.show();
    PumpUntil([&] { return view.lastPaintedCells() > 0 || !view.lastPaintError().empty(); });
}

void Fill(GridView& view, int32_t rows, int32_t cols) {
    view.core().setColCount(cols);
    view.core().setRowCount(rows);
    view.core().setDefaultColWidth(60);
    view.core().setRowHeight(0, rows, 20);
    view.core().setFrozenRows(0);
    for (int32_t r = 0; r <= rows; ++r) {
        for (int32_t c = 1; c <= cols; ++c) {
            view.core().setValue(r, c, std::to_string(r * 100 + c));
        }
    }
    view.core().hideCols(0, 0, true);
}

TEST(GridView, AWriteRepaintsOnlyItsCellAndLockedUpdatesRepaintOnceOnUnlock) {
    kxtest::TestApp();
    RecordingView view;
    Fill(view, 50, 8);
    view.resize(500, 300);
    Show(view);
    EXPECT_GT(view.lastPaintedCells(), 8 * 10);  // a full paint

    view.core().setValue(3, 4, "changed");
    view.redrawRange(GridRange::cell(3, 4));
    view.viewport()->repaint(view.viewport()->visibleRegion().boundingRect().intersected(
        QRect(view.cellRect(3, 4).left, view.cellRect(3, 4).top, 60, 20)));
    EXPECT_EQ(1, view.lastPaintedCells());

    EXPECT_FALSE(view.lockUpdate(true));
    view.redrawRange(GridRange::cell(5, 5));
    view.redraw();
    EXPECT_TRUE(view.lockUpdate(false));
    EXPECT_TRUE(PumpUntil([&] { return view.lastPaintedCells() > 8 * 10; }));
}

TEST(GridView, AThrowingPaintIsContainedAndTheNextPaintWorks) {
    kxtest::TestApp();
    RecordingView view;
    Fill(view, 5, 3);
    view.resize(300, 200);
    view.throwOnCompose = true;
    Show(view);
    view.viewport()->repaint();
    EXPECT_NE(std::string::npos, view.lastPaintError().find("compose failed at row"));
    view.throwOnCompose = false;
    view.viewport()->repaint();
    EXPECT_EQ("", view.lastPaintError());
    EXPECT_GT(view.lastPaintedCells(), 0);
}

TEST(GridView, ClicksReportGridCellsAndScrollingMovesTheTopRow) {
    kxtest::TestApp();
    RecordingView view;
    Fill(view, 40, 4);
    view.core().setFrozenRows(0);
    view.resize(300, 200);
    Show(view);
    QWidget* vp = view.viewport();
    Click(vp, Qt::LeftButton, QPoint(70, 30));   // row 1, column 2
    Click(vp, Qt::RightButton, QPoint(10, 10));  // row 0, column 1
    Mouse(vp, QEvent::MouseButtonDblClick, Qt::LeftButton, QPoint(130, 50));
    ASSERT_GE(view.events.size(), 3u);
    EXPECT_EQ("click 1,2", view.events[0]);
    EXPECT_EQ("right 0,1", view.events[1]);
    EXPECT_EQ("dbl 2,3", view.events.back());
    view.setTopRow(10);
    EXPECT_EQ(10, view.topRow());
    view.events.clear();
    Click(vp, Qt::LeftButton, QPoint(10, 30));  // under the header: row 10
    ASSERT_EQ(1u, view.events.size());
    EXPECT_EQ("click 10,1", view.events[0]);
}

// Guards: a top row asked for in a view that holds every row stayed scrolled although the
// scroll bar had no range, so the rows above it could not be reached and a click found the
// wrong cell.
TEST(GridView, TheTopRowStaysWhereTheLastRowFillsTheView) {
    kxtest::TestApp();
    RecordingView view;
    Fill(view, 40, 4);
    view.core().setFrozenRows(0);
    view.resize(300, 200);
    Show(view);
    struct Case {
        int height;       // the view's height
        int asked;        // the top row asked for
        int expectedTop;  // 0: the last top row that still shows the last row whole
    };
    for (const Case c : {Case{2000, 10, 1}, Case{200, 10, 10}, Case{200, 40, 0}}) {
        SCOPED_TRACE(c.height);
        view.resize(300, c.height);
        view.setTopRow(c.asked);
        const int top = view.topRow();
        if (c.expectedTop != 0) {
            EXPECT_EQ(c.expectedTop, top);
        } else {
            const platform::grid::Rect last = view.cellRect(40, 1);
            EXPECT_LE(last.bottom, view.viewport()->height()) << "the last row is cut";
            EXPECT_GT(last.bottom + view.core().shownRowHeight(top - 1), view.viewport()->height())
                << "room for the row above the top row";
        }
        EXPECT_EQ(top - 1, view.verticalScrollBar()->value());
    }
}

// Whether the widget takes the event (a key sent to the view, which holds the focus, or a wheel
// turned over the viewport) or leaves it to its parent.
bool Takes(QWidget* to, QEvent&& event) {
    event.setAccepted(true);
    QCoreApplication::sendEvent(to, &event);
    return event.isAccepted();
}

QKeyEvent Key(int key) {
    return QKeyEvent(QEvent::KeyPress, key, Qt::NoModifier);
}

QWheelEvent Wheel(QWidget* over, int delta) {
    const QPointF at(20, 20);
    return QWheelEvent(at, over->mapToGlobal(at), QPoint(), QPoint(0, delta), Qt::NoButton,
                       Qt::NoModifier, Qt::NoScrollPhase, false);
}

// A fixed table is drawn, clicked and keyed as the same table on a scrolling view that holds all
// its cells, and makes no widget of its own: no viewport, scroll bar or bar holder.
TEST(GridView, AFixedViewDrawsAndAnswersAsAScrollingViewWhoseCellsFit) {
    kxtest::TestApp();
    RecordingView scrolling;
    RecordingView fixed(GridSurface::Fixed);
    for (RecordingView* view : {&scrolling, &fixed}) {
        Fill(*view, 5, 4);
        view->core().setCoveredCells(GridRange{2, 2, 3, 3});
        view->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        view->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        view->setOutsideColor(platform::ui::Rgb(10, 120, 200));
        view->resize(4 * 60 + 17, 6 * 20 + 9);  // room to the right and below the cells
        Show(*view);
    }
    EXPECT_EQ(&fixed, fixed.viewport());
    EXPECT_TRUE(fixed.findChildren<QWidget*>().isEmpty());
    const QImage want = scrolling.grab().toImage();
    EXPECT_EQ(want, fixed.grab().toImage());
    EXPECT_EQ(want, fixed.renderToImage().convertToFormat(want.format()));

    for (RecordingView* view : {&scrolling, &fixed}) {
        Click(view->viewport(), Qt::LeftButton, QPoint(70, 30));
        Click(view->viewport(), Qt::LeftButton, QPoint(130, 70));   // inside the covered range
        Click(view->viewport(), Qt::RightButton, QPoint(250, 10));  // right of the cells
        Mouse(view->viewport(), QEvent::MouseButtonDblClick, Qt::LeftButton, QPoint(190, 110));
    }
    EXPECT_EQ(scrolling.events, fixed.events);

    struct Case {
        const char* what;
        std::function<bool(RecordingView&)> takes;
    };
    const Case cases[] = {
        {"down", [](RecordingView& v) { return Takes(&v, Key(Qt::Key_Down)); }},
        {"right", [](RecordingView& v) { return Takes(&v, Key(Qt::Key_Right)); }},
        {"page down", [](RecordingView& v) { return Takes(&v, Key(Qt::Key_PageDown)); }},
        {"letter", [](RecordingView& v) { return Takes(&v, Key(Qt::Key_A)); }},
        {"return", [](RecordingView& v) { return Takes(&v, Key(Qt::Key_Return)); }},
        {"wheel", [](RecordingView& v) { return Takes(v.viewport(), Wheel(v.viewport(), -120)); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(c.takes(scrolling), c.takes(fixed));
    }
    EXPECT_EQ(1, fixed.topRow());
    EXPECT_FALSE(fixed.verticalScrollBar()->isVisible());
    EXPECT_EQ(0, fixed.verticalScrollBar()->maximum());
}

// The keys, the wheel and the scroll bar move a scrolling view's rows: the view holds the focus
// in its scroll area's place and hands it the scroll keys, and the area's moves reach the view.
TEST(GridView, AScrollingViewMovesItsRowsByKeyWheelAndBar) {
    kxtest::TestApp();
    RecordingView view;
    Fill(view, 40, 4);
    view.resize(300, 200);
    Show(view);
    ASSERT_EQ(1, view.topRow());
    EXPECT_TRUE(Takes(&view, Key(Qt::Key_Down)));
    EXPECT_EQ(2, view.topRow());
    const int page = view.verticalScrollBar()->pageStep();
    EXPECT_TRUE(Takes(&view, Key(Qt::Key_PageDown)));
    EXPECT_EQ(2 + page, view.topRow());
    EXPECT_TRUE(Takes(view.viewport(), Wheel(view.viewport(), 120)));
    EXPECT_LT(view.topRow(), 2 + page);
    view.verticalScrollBar()->setValue(20);
    EXPECT_EQ(21, view.topRow());
    view.events.clear();
    Click(view.viewport(), Qt::LeftButton, QPoint(10, 30));
    ASSERT_EQ(1u, view.events.size());
    EXPECT_EQ("click 21,1", view.events[0]);
    EXPECT_EQ(&view, view.viewport()->focusProxy());
}

// A window often fits its grid's columns to the size it gives the grid before the grid is
// shown: the room the view has for cells follows its new size at once, shown or not, and is what
// the shown view then lays out.
TEST(GridView, TheRoomForCellsFollowsASizeGivenWhileTheViewIsHidden) {
    kxtest::TestApp();
    RecordingView view;
    Fill(view, 3, 2);
    view.setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    view.resize(300, 200);
    const QSize large = view.maximumViewportSize();
    EXPECT_LT(large.width(), 300) << "the bar that is always on takes its width";
    view.resize(240, 150);
    EXPECT_EQ(large - QSize(60, 50), view.maximumViewportSize());
    Show(view);
    EXPECT_EQ(large - QSize(60, 50), view.maximumViewportSize());
    view.hide();
    view.resize(320, 210);
    EXPECT_EQ(large + QSize(20, 10), view.maximumViewportSize());
}

}  // namespace

namespace {

// The grid's picture after a cell's text, font, colours or column width changed and only that
// was repainted, as the painted window shows it, is the picture of a grid made afresh in that
// state and drawn without kept text pixels: the pixels kept from earlier draws follow every
// change.
TEST(GridView, ACellRepaintedAfterItsTextFontColourOrWidthChangedShowsTheChange) {
    kxtest::TestApp();
    const auto setUp = [](GridView& view) {
        Fill(view, 6, 4);
        view.resize(320, 160);
    };
    GridView shown;
    setUp(shown);
    Show(shown);
    // What the window shows: painted whole once, then only where a change marks it.
    QImage canvas = shown.renderToImage().convertToFormat(QImage::Format_RGB32);
    const std::vector<std::pair<const char*, std::function<void(GridView&)>>> steps = {
        {"text", [](GridView& v) { v.core().setValue(2, 2, "150.024"); }},
        {"same text again", [](GridView& v) { v.core().setValue(2, 2, "150.024"); }},
        {"text back", [](GridView& v) { v.core().setValue(2, 2, "202"); }},
        {"font",
         [](GridView& v) {
             CellStyle style;
             style.fontHeight = -16;
             style.fontWeight = 700;
             v.core().storeStyle(2, 2, style);
         }},
        {"text colour",
         [](GridView& v) {
             CellStyle style;
             style.textColor = platform::ui::Rgb(200, 0, 0);
             v.core().storeStyle(2, 2, style);
         }},
        {"background",
         [](GridView& v) {
             CellStyle style;
             style.backColor = platform::ui::Rgb(0, 0, 90);
             v.core().storeStyle(2, 2, style);
         }},
        {"narrower column", [](GridView& v) { v.core().setColWidth(2, 2, 22); }},
    };
    std::vector<std::function<void(GridView&)>> done;
    for (const auto& [what, change] : steps) {
        change(shown);
        done.push_back(change);
        const platform::ui::Rect cell = shown.cellRect(2, 2);
        const QRegion marked = std::string(what) == "narrower column"
                                   ? QRegion(canvas.rect())
                                   : QRegion(cell.left, cell.top, cell.width(), cell.height());
        // The marked area is drawn with its top-left at the offset.
        shown.viewport()->render(&canvas, marked.boundingRect().topLeft(), marked,
                                 QWidget::DrawChildren);
        const QImage& painted = canvas;
        GridView fresh;
        setUp(fresh);
        for (const auto& step : done) {
            step(fresh);
        }
        Show(fresh);
        // Drawn on an image whose pixels hold alpha apart, where no kept text pixels are used.
        QImage expected(canvas.size(), QImage::Format_ARGB32);
        fresh.viewport()->render(&expected, QPoint(), QRegion(expected.rect()),
                                 QWidget::DrawChildren);
        expected = expected.convertToFormat(QImage::Format_RGB32);
        std::string where;
        for (int y = 0; y < expected.height() && where.empty(); ++y) {
            for (int x = 0; x < expected.width() && where.empty(); ++x) {
                if (x >= painted.width() || y >= painted.height() ||
                    expected.pixel(x, y) != painted.pixel(x, y)) {
                    where = "first differing pixel " + std::to_string(x) + "," + std::to_string(y);
                }
            }
        }
        EXPECT_TRUE(expected == painted)
            << what << ": " << expected.width() << "x" << expected.height() << " against "
            << painted.width() << "x" << painted.height() << ", " << where;
    }
}

}  // namespace

namespace {

// Where the slider of the bar is, as its style places it.
QRect SliderRect(const QScrollBar& bar) {
    QStyleOptionSlider option;
    option.initFrom(&bar);
    option.orientation = bar.orientation();
    if (bar.orientation() == Qt::Horizontal) {
        option.state |= QStyle::State_Horizontal;
    }
    option.minimum = bar.minimum();
    option.maximum = bar.maximum();
    option.sliderPosition = bar.sliderPosition();
    option.sliderValue = bar.value();
    option.singleStep = bar.singleStep();
    option.pageStep = bar.pageStep();
    return bar.style()->subControlRect(QStyle::CC_ScrollBar, &option, QStyle::SC_ScrollBarSlider,
                                       &bar);
}

// A plain bar beside the grid's (the same parent, so the same window, style, palette and
// enabled state) in the grid bar's size and state, drawn as it would be in its place.
QImage PlainBarPicture(const QScrollBar& bar, QRgb ground) {
    QScrollBar plain(bar.orientation(), bar.parentWidget());
    plain.setGeometry(bar.geometry());
    plain.setRange(bar.minimum(), bar.maximum());
    plain.setPageStep(bar.pageStep());
    plain.setSingleStep(bar.singleStep());
    plain.setValue(bar.value());
    QImage image(plain.size(), QImage::Format_RGB32);
    image.fill(ground);
    plain.render(&image);
    return image;
}

// A grid's scroll bars show what plain bars in their place and state show after every way the
// grid is scrolled (keys, wheel, a drag of the slider) and every change that reaches the bars
// through the grid (disabled, recoloured, resized, a bar always on with nothing to scroll), in
// the view's whole picture (where the bars are drawn through the painter's offset) drawn three
// times, the last time from the looks the bars kept. Guards against a bar showing a look it kept
// after the grid moved on.
TEST(GridView, ItsScrollBarsShowWhatPlainBarsShowHoweverTheGridMoves) {
    kxtest::TestApp();
    RecordingView view;
    Fill(view, 40, 12);
    view.resize(300, 200);
    Show(view);
    const auto dragSlider = [](RecordingView& v) {
        QScrollBar* bar = v.verticalScrollBar();
        const QPoint from = SliderRect(*bar).center();
        Mouse(bar, QEvent::MouseButtonPress, Qt::LeftButton, from);
        Mouse(bar, QEvent::MouseMove, Qt::LeftButton, from + QPoint(0, 30));
        Mouse(bar, QEvent::MouseButtonRelease, Qt::LeftButton, from + QPoint(0, 30));
    };
    struct Step {
        const char* what;
        bool scrollsRows;
        std::function<void(RecordingView&)> apply;
    };
    const Step steps[] = {
        {"shown", false, [](RecordingView&) {}},
        {"down key", true, [](RecordingView& v) { Takes(&v, Key(Qt::Key_Down)); }},
        {"page down key", true, [](RecordingView& v) { Takes(&v, Key(Qt::Key_PageDown)); }},
        {"right key", false, [](RecordingView& v) { Takes(&v, Key(Qt::Key_Right)); }},
        {"wheel", true, [](RecordingView& v) { Takes(v.viewport(), Wheel(v.viewport(), -120)); }},
        {"slider dragged", true, dragSlider},
        {"back to the top", true, [](RecordingView& v) { v.setTopRow(1); }},
        {"view disabled", false, [](RecordingView& v) { v.setEnabled(false); }},
        {"view enabled", false, [](RecordingView& v) { v.setEnabled(true); }},
        {"view recoloured", false,
         [](RecordingView& v) {
             QPalette palette = v.palette();
             palette.setColor(QPalette::Button, QColor(90, 30, 30));
             palette.setColor(QPalette::Window, QColor(20, 60, 20));
             palette.setColor(QPalette::Dark, QColor(200, 200, 40));
             v.setPalette(palette);
         }},
        {"view resized", false, [](RecordingView& v) { v.resize(360, 150); }},
        {"rows fit, the bar always on", false,
         [](RecordingView& v) {
             v.setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
             v.core().setRowCount(3);
             v.redraw();
         }},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.what);
        const int valueBefore = view.verticalScrollBar()->value();
        step.apply(view);
        QCoreApplication::sendPostedEvents();
        QCoreApplication::sendPostedEvents();
        if (step.scrollsRows) {
            EXPECT_NE(valueBefore, view.verticalScrollBar()->value()) << "the rows did not move";
        }
        for (int pass = 0; pass < 3; ++pass) {
            QImage whole(view.size(), QImage::Format_RGB32);
            whole.fill(qRgb(12, 200, 40));
            view.render(&whole);
            for (QScrollBar* bar : {view.verticalScrollBar(), view.horizontalScrollBar()}) {
                if (!bar->isVisible()) {
                    continue;
                }
                const QRect place(bar->mapTo(&view, QPoint(0, 0)), bar->size());
                EXPECT_EQ(PlainBarPicture(*bar, qRgb(12, 200, 40)), whole.copy(place))
                    << (bar->orientation() == Qt::Vertical ? "vertical" : "horizontal")
                    << " bar, pass " << pass;
            }
        }
        for (QScrollBar* bar : {view.verticalScrollBar(), view.horizontalScrollBar()}) {
            const auto* kept = dynamic_cast<platform::ui::KeptScrollBar*>(bar);
            ASSERT_NE(nullptr, kept);
            if (bar->isVisible()) {
                EXPECT_GE(kept->keptLooks(), 1u) << "the bar was drawn without keeping its look";
            }
        }
    }
    EXPECT_TRUE(view.verticalScrollBar()->isVisible());
    EXPECT_EQ(0, view.verticalScrollBar()->maximum());
}

}  // namespace
