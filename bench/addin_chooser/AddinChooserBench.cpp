// The function chooser as a user walks it: opened over a sheet, each of the twelve pages of the
// order, change, cancel, settle-all, quick-order, close-designation and refresh functions chosen
// in turn (the page made from its template inside the chooser, its lists filled, the chooser
// fitted around it, shown and painted, and the page before destroyed), then closed. The
// reference makes the same twelve templates as plain child pages (TemplateDialog with the plain
// Qt controls) in a host of the chooser's size, each shown and painted and then destroyed: the
// difference is the pages' own work and the chooser's. Each side's window is shown until the
// window system has exposed it and its first paint has reached it (before that a repaint paints
// nothing), and every page's repaint must reach it. Both sides run in one process after a
// warm-up, interleaved round by round; prints min, median and max per visit of all twelve and
// the ratio of the medians.

#include <QApplication>
#include <QComboBox>
#include <clocale>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "Rounds.h"
#include "ShowPainted.h"
#include "input/FunctionChooser.h"
#include "kxtest/PaintCounter.h"
#include "platform/sheet/HeadlessEngine.h"

namespace {

constexpr int kVisits = 20;

// Repaints the window; false when no paint reached it.
bool Repainted(QWidget& window, const kxtest::PaintCounter& painted) {
    const int before = painted.paints;
    window.repaint();
    return painted.paints > before;
}

bool VisitChooser(platform::sheet::HeadlessEngine& engine,
                  const std::vector<std::string>& entries) {
    rss::input::PageContext context;
    context.host = &engine;
    context.symbols = {"USD/JPY", "EUR/JPY", "GBP/JPY"};
    rss::input::FunctionChooser chooser(context, entries);
    kxtest::PaintCounter painted(&chooser);
    bool ok = kxbench::ShowPainted(chooser);
    for (int entry : rss::input::EntriesWithPages()) {
        chooser.functionList()->setCurrentIndex(entry - 1);
        ok &= Repainted(chooser, painted);
    }
    chooser.hide();
    return ok;
}

bool VisitPlainPages() {
    QWidget host;
    host.resize(330, 560);
    kxtest::PaintCounter painted(&host);
    bool ok = kxbench::ShowPainted(host);
    for (int entry : rss::input::EntriesWithPages()) {
        platform::ui::TemplateDialog page(rss::input::TemplateOf(*rss::input::PageOfEntry(entry)),
                                          &host);
        page.makeChildPage(&host);
        page.show();
        ok &= Repainted(host, painted);
    }
    host.hide();
    return ok;
}

}  // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    std::setlocale(LC_NUMERIC, "C");
    platform::sheet::HeadlessEngine engine;
    std::vector<std::string> entries;
    for (int n = 1; n <= 25; ++n) {
        entries.push_back("Function_" + std::to_string(n));
    }
    // Warm-up: fonts, styles and the libraries' first use.
    if (!VisitChooser(engine, entries) || !VisitPlainPages()) {
        std::fprintf(stderr, "warm-up failed: a page was not painted\n");
        return 1;
    }

    bool failed = false;
    kxbench::Rounds rounds("per visit of the twelve pages", "ms", 1e3);
    rounds.add("chooser",
               kxbench::Timed(kVisits, [&] { failed |= !VisitChooser(engine, entries); }));
    rounds.add("plain pages", kxbench::Timed(kVisits, [&] { failed |= !VisitPlainPages(); }));
    rounds.run(9);
    if (failed) {
        std::fprintf(stderr, "a visit failed: a page was not painted\n");
        return 1;
    }
    rounds.print();
    rounds.printRatio("chooser", "plain pages");
    return 0;
}
