// The paint probe of the launcher-to-price benchmark, loaded into the program by the start-up log
// (StartupLog.cpp), never shipped. An event filter on the application sees each event before its
// widget does; it appends to the log, on the monotonic clock:
//   login-paint <window id> <ns>   the login dialog's first paint event
//   login-key <ns>                 the Enter key reaching the login dialog
//   login-closed <ns>              the login dialog hidden (the login is done)
//   window-show <class> <ns>       a top-level window shown
//   window-paint <class> <ns>      the first paint event of each top-level window
//   main-paint <ns>                the main window's first paint event after the login
//   screen-paint <screen> <ns>     the first paint event of a widget of a screen's frame
//   price <screen> <what> <ns>     the first paint event of a widget of that screen that draws a
//                                  latest price: a price button holding its price (the rate
//                                  panel's, the order entry's streaming buttons), or, on the rate
//                                  board, the cells of its grid whose painted area holds a cell
//                                  with a price in it (other screens' grids show prices of
//                                  positions and orders, which come with the start-up data)
// A paint event is the widget drawing itself into the window's back buffer; the same paint pass
// then hands the window's pixels to the X server, before the program sees any other event. The
// price is what the widget holds as it is about to draw, so the line says the price was drawn,
// not merely received.

#include <unistd.h>

#include <QApplication>
#include <QEvent>
#include <QKeyEvent>
#include <QPaintEvent>
#include <QWidget>
#include <cstdio>
#include <set>
#include <string>

#include <typeinfo>
#include "TimedLog.h"

#include "KXCommonLib/controls/CKXButton.h"
#include "KXCommonLib/frames/CKXMDIChildWnd.h"
#include "platform/grid/GridView.h"

namespace {

int g_log = -1;

// The screen whose grid shows the latest prices.
constexpr const char* kRateBoard = "3001";

void Log(const std::string& what) {
    launcher_price::AppendTimedLine(g_log, what, "bench paint probe");
}

// The class of the window's object as the compiler names it ("9CLoginDlg"): the program's own
// classes are not exported to a library, their names are.
bool IsA(const QWidget* window, const char* className) {
    return std::string(typeid(*window).name()).find(className) != std::string::npos;
}

// A price as the screens write it: digits, a point, digits ("151.234", "1.08512").
bool LooksLikePrice(const std::string& text) {
    const size_t point = text.find('.');
    if (point == std::string::npos || point == 0 || point + 1 == text.size())
        return false;
    for (size_t i = 0; i < text.size(); ++i) {
        if (i != point && (text[i] < '0' || text[i] > '9'))
            return false;
    }
    return true;
}

const CKXMDIChildWnd* ScreenFrameOf(const QWidget* widget) {
    for (const QWidget* w = widget; w != nullptr; w = w->parentWidget()) {
        if (const auto* frame = dynamic_cast<const CKXMDIChildWnd*>(w))
            return frame;
    }
    return nullptr;
}

// The grid whose cells the widget paints: the viewport of the grid's scroll area, or the grid
// itself when it has none.
platform::grid::GridView* GridPaintedOn(QWidget* widget) {
    QWidget* w = widget;
    for (int up = 0; up < 3 && w != nullptr; ++up, w = w->parentWidget()) {
        auto* grid = dynamic_cast<platform::grid::GridView*>(w);
        if (grid != nullptr)
            return grid->viewport() == widget ? grid : nullptr;
    }
    return nullptr;
}

// "row,col=text" of a cell in the painted area that holds a price; empty when none does.
std::string PricedCellIn(platform::grid::GridView& grid, const QRect& painted) {
    const platform::grid::GridCore& core = grid.core();
    for (int32_t row = 0; row <= core.rowCount(); ++row) {
        for (int32_t col = 0; col <= core.colCount(); ++col) {
            const std::string& text = core.value(row, col);
            if (!LooksLikePrice(text))
                continue;
            const platform::ui::Rect r = grid.cellRect(row, col);
            const QRect cell(r.left, r.top, r.right - r.left, r.bottom - r.top);
            if (!cell.isEmpty() && cell.intersects(painted))
                return std::to_string(row) + "," + std::to_string(col) + "=" + text;
        }
    }
    return {};
}

class PaintProbe final : public QObject {
public:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (!watched->isWidgetType())
            return false;
        auto* widget = static_cast<QWidget*>(watched);
        if (event->type() == QEvent::Paint)
            OnPaint(*widget, static_cast<QPaintEvent&>(*event));
        else if (event->type() == QEvent::KeyPress)
            OnKey(*widget, static_cast<QKeyEvent&>(*event));
        else if (event->type() == QEvent::Show && widget->isWindow())
            Log(std::string("window-show ") + typeid(*widget).name());
        else if (event->type() == QEvent::Hide && !loginClosed_ && widget->isWindow() &&
                 IsA(widget, "CLoginDlg")) {
            loginClosed_ = true;
            Log("login-closed");
        }
        return false;
    }

private:
    void OnPaint(QWidget& widget, const QPaintEvent& paint) {
        const QWidget* window = widget.window();
        // By class: a window made where an earlier one was (a dialog on the stack) is new.
        if (windows_.insert(typeid(*window).name()).second)
            Log(std::string("window-paint ") + typeid(*window).name());
        if (!loginPainted_ && IsA(window, "CLoginDlg")) {
            loginPainted_ = true;
            Log("login-paint " + std::to_string(window->winId()));
        }
        // The frame exists behind the login dialog; it appears once the login is done.
        if (!mainPainted_ && loginClosed_ && IsA(window, "CMainFrame")) {
            mainPainted_ = true;
            Log("main-paint");
        }
        const CKXMDIChildWnd* frame = ScreenFrameOf(&widget);
        if (frame == nullptr || frame->GetScreenNo().empty())
            return;
        const std::string& screen = frame->GetScreenNo();
        if (painted_.insert(screen).second)
            Log("screen-paint " + screen);
        if (priced_.count(screen) != 0)
            return;
        std::string what;
        if (const auto* button = dynamic_cast<const CKXButton*>(&widget)) {
            if (!button->GetBidAsk().empty())
                what = "button=" + button->GetBidAsk();
        } else if (screen == kRateBoard) {
            platform::grid::GridView* grid = GridPaintedOn(&widget);
            const std::string cell = grid ? PricedCellIn(*grid, paint.rect()) : std::string();
            if (!cell.empty())
                what = "cell:" + cell;
        }
        if (what.empty())
            return;
        priced_.insert(screen);
        Log("price " + screen + " " + what);
    }

    void OnKey(QWidget& widget, const QKeyEvent& key) {
        if (loginKeyed_ || (key.key() != Qt::Key_Return && key.key() != Qt::Key_Enter) ||
            !IsA(widget.window(), "CLoginDlg"))
            return;
        loginKeyed_ = true;
        Log("login-key");
    }

    bool loginPainted_ = false;
    bool loginKeyed_ = false;
    bool loginClosed_ = false;
    bool mainPainted_ = false;
    std::set<std::string> windows_;
    std::set<std::string> painted_;
    std::set<std::string> priced_;
};

}  // namespace

// Called by the start-up log in the program, while its QApplication is being made.
extern "C" __attribute__((visibility("default"))) void KxBenchInstallPaintProbe(int log) {
    g_log = log;
    auto* probe = new PaintProbe;
    probe->setParent(QCoreApplication::instance());
    QCoreApplication::instance()->installEventFilter(probe);
}
