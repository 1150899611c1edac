// The function chooser as a user walks it: opened over a sheet, each of the twelve pages of the
// order, change, cancel, settle-all, quick-order, close-designation and refresh functions chosen
// in turn (the page made from its template inside the chooser, its lists filled, the chooser
// fitted around it, shown and painted, and the page before destroyed), then closed. The
// reference makes the same twelve templates as plain child pages (TemplateDialog with the plain
// Qt controls) in a host of the chooser's size, each shown and painted and then destroyed: the
// difference is the pages' own work and the chooser's. Both sides run in one process after a
// warm-up, interleaved round by round; prints min, median and max per visit of all twelve and
// the ratio of the medians.

#include <QApplication>
#include <QComboBox>
#include <clocale>
#include <memory>
#include <string>
#include <vector>

#include "Rounds.h"
#include "input/FunctionChooser.h"
#include "platform/sheet/HeadlessEngine.h"

namespace {

constexpr int kVisits = 20;

void VisitChooser(platform::sheet::HeadlessEngine& engine,
                  const std::vector<std::string>& entries) {
    rss::input::PageContext context;
    context.host = &engine;
    context.symbols = {"USD/JPY", "EUR/JPY", "GBP/JPY"};
    rss::input::FunctionChooser chooser(context, entries);
    chooser.show();
    for (int entry : rss::input::EntriesWithPages()) {
        chooser.functionList()->setCurrentIndex(entry - 1);
        chooser.repaint();
    }
    chooser.hide();
}

void VisitPlainPages() {
    QWidget host;
    host.resize(330, 560);
    host.show();
    for (int entry : rss::input::EntriesWithPages()) {
        platform::ui::TemplateDialog page(rss::input::TemplateOf(*rss::input::PageOfEntry(entry)),
                                          &host);
        page.makeChildPage(&host);
        page.show();
        host.repaint();
    }
    host.hide();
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
    VisitChooser(engine, entries);
    VisitPlainPages();

    kxbench::Rounds rounds("per visit of the twelve pages", "ms", 1e3);
    rounds.add("chooser", kxbench::Timed(kVisits, [&] { VisitChooser(engine, entries); }));
    rounds.add("plain pages", kxbench::Timed(kVisits, [&] { VisitPlainPages(); }));
    rounds.run(9);
    rounds.print();
    rounds.printRatio("chooser", "plain pages");
    return 0;
}
