// The list kit against its floor. Ours: 2,500 orders in three reply pages (1,000, 1,000 and 500
// records of 26 text fields, form-encoded as the gateway sends them and decoded by the gateway
// agent's decoder before timing) walked by PagedListSearch (each next page built from the
// answered request), and the kit's locked fill of a 26-column grid of two-row records through a
// layout, which writes each record's values from the record into its two rows of cells (the
// fields' places found once for the records that share their names). The floor: the same texts,
// already in hand, written straight into a bare grid view's cells under one update lock. Each side
// starts from its grid showing the previous run's 2,500 orders and ends with it showing them anew.
// Both sides run in one process, interleaved in every run after a warm-up run, each timed by the
// processor time of the thread (the machine's other load does not count); prints the medians and
// the ratio ours / floor (goal: at most 1.5).

#include <QApplication>
#include <algorithm>
#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <string>
#include <vector>

#include "KXCommonLib/kit/PagedListSearch.h"
#include "KXGridEx/grid/CKXGrid.h"
#include "KXGridEx/kit/ListGridFill.h"
#include "KXGridEx/kit/ListRecordLayout.h"
#include "kxtest/CpuTime.h"
#include "kxtest/GridEnvironment.h"
#include "platform/grid/GridView.h"
#include "tradeagent-api/ErrorInfo.h"
#include "tradeagent-api/ListData.h"
#include "tradeagent-api/MappedMessage.h"
#include "wire/MessageConverter.h"

namespace {

constexpr int kOrders = 2500;
constexpr int kPageSize = 1000;
constexpr int kCols = 26;
constexpr int kSubRows = 2;
constexpr int kRuns = 15;

// The processor time of this thread, in milliseconds.
double ThreadMs() {
    return std::chrono::duration<double, std::milli>(kxtest::ThreadCpuTime()).count();
}
using MessagePtr = kxl::RefCountedPtr<kxl::VodavoZeverMessage>;

std::string FieldName(int i) {
    return "field" + std::to_string(i);
}
std::string FieldText(int order, int field) {
    return std::to_string(100000 + order * 31 + field) + "." + std::to_string(field % 10);
}

GridEnvironment Environment() {
    GridEnvironment env = kxtest::PlainGridEnvironment();
    env.color = [](int index, int) {
        return platform::ui::Rgb(static_cast<uint8_t>(200 + index % 50),
                                 static_cast<uint8_t>(220 + index % 30), 240);
    };
    return env;
}

// The three reply pages as the agent hands them over: each page's body as the gateway sends it,
// decoded by the agent's decoder.
std::vector<MessagePtr> MakePages() {
    kxl::MessageConverter converter;
    kxl::ErrorInfo error;
    if (!converter.loadMessageDef(
            (std::string(KX_RESOURCES_DIR) + "/Data/gwmessagedef.txt").c_str(), &error)) {
        std::fprintf(stderr, "%s\n", error.getErrorMessage().c_str());
        std::exit(1);
    }
    std::vector<MessagePtr> pages;
    for (int page = 0; page * kPageSize < kOrders; ++page) {
        const int first = page * kPageSize;
        const int last = std::min(kOrders, (page + 1) * kPageSize);
        std::string text = "status\tOK\tpageSize\t" + std::to_string(kPageSize) + "\ttotalCount\t" +
                           std::to_string(kOrders) + "\tpageNo\t" + std::to_string(page) +
                           "\titeratorBase\torderList," + std::to_string(kCols) + "," +
                           std::to_string(last - first);
        for (int f = 0; f < kCols; ++f)
            text += "\t" + FieldName(f);
        for (int order = first; order < last; ++order) {
            for (int f = 0; f < kCols; ++f)
                text += "\t" + FieldText(order, f);
        }
        auto reply = converter.parseCommonGwRawMessage("reference/GetOrderList", text.data(),
                                                       static_cast<unsigned>(text.size()), &error);
        if (!reply || error.hasError()) {
            std::fprintf(stderr, "page %d does not decode: %s\n", page,
                         error.getErrorMessage().c_str());
            std::exit(1);
        }
        pages.push_back(MessagePtr(reply.get()));
    }
    return pages;
}

// A channel whose requests are answered at once with the decoded page they ask for.
PagedListChannel Answering(const std::vector<MessagePtr>& pages) {
    PagedListChannel channel;
    channel.send = [&pages](const MessagePtr& request, ReplyContinuation then) {
        const int page = std::stoi(request->getFieldValue("pageNo")->asString());
        ReplyOutcome outcome;
        outcome.kind = ReplyKind::Good;
        outcome.status = "OK";
        outcome.request = request;
        outcome.reply = pages[static_cast<size_t>(page)];
        then(outcome);
    };
    channel.cancel = [](const std::string&) {};
    return channel;
}

std::unique_ptr<CKXGrid> KitGrid() {
    auto grid = std::make_unique<CKXGrid>(nullptr, Environment());
    grid->resize(1280, 800);
    grid->Initialize(0, false, "");
    tagGridHeaderInfo& header = grid->SetGridHeaderInfo(2, kCols);
    for (int c = 0; c < kCols; ++c)
        header.ppCells[0][c].szTitle = "Col" + std::to_string(c);
    grid->ApplyGridHeaderInfo(false);
    grid->SetGridBodyInfo(kSubRows, kCols);
    grid->GetGridStyleInfo(true);
    grid->ApplyGridStyleInfo();
    grid->ApplyGridBodyInfo(0, -1, false);
    return grid;
}

// Where each field shows: row 0 the fields in column order, row 1 the same fields from the 14th.
ListRecordLayout Layout() {
    ListRecordLayout layout(kSubRows, kCols);
    for (int c = 0; c < kCols; ++c) {
        layout.Place(FieldName(c), 0, static_cast<uint32_t>(c));
        layout.Place(FieldName(c), 1, static_cast<uint32_t>((c + kCols - 13) % kCols));
    }
    return layout;
}

// Ours: the search, the records' texts, the fill. Returns the rows shown.
int RunKit(CKXGrid& grid, const std::vector<MessagePtr>& pages, const ListRecordLayout& layout) {
    // The pages' records, kept with their replies and read into their texts by the fill.
    std::vector<MessagePtr> replies;
    std::vector<const kxl::RecordData*> records;
    bool done = false;
    PagedListSearch search(Answering(pages),
                           {.onPage =
                                [&](const MessagePtr& reply, bool first) {
                                    if (first) {
                                        replies.clear();
                                        records.clear();
                                    }
                                    replies.push_back(reply);
                                    const kxl::ListData& list =
                                        reply->getFieldValue("orderList")->asList();
                                    for (int32_t i = 0; i < list.getCount(); ++i)
                                        records.push_back(&list.getElement(i)->asRecord());
                                },
                            .onDone =
                                [&] {
                                    FillListGrid(grid, layout, records);
                                    done = true;
                                },
                            .onFailed = {}});
    kxl::RefCountedPtr<kxl::MappedMessage> first(new kxl::MappedMessage());
    first->header().setMessageTypeId("reference/GetOrderList");
    first->header().setMessageKind(kxl::MESSAGE_REQUEST);
    search.Start(MessagePtr(first.get()));
    return done ? grid.GetDataCount(0) : -1;
}

// The floor: the texts in hand, written into a bare grid view under one lock.
struct Floor {
    platform::grid::GridView view;
    std::vector<std::string> texts;  // row-major, kOrders * kSubRows rows of kCols

    Floor() {
        view.resize(1280, 800);
        view.core().setColCount(kCols);
        for (int order = 0; order < kOrders; ++order) {
            for (int c = 0; c < kCols; ++c)
                texts.push_back(FieldText(order, c));
            for (int c = 0; c < kCols; ++c)
                texts.push_back(FieldText(order, (c + 13) % kCols));
        }
    }
    int run() {
        const bool was = view.lockUpdate(true);
        // The rows the previous run left stay, as the kit's grid keeps its rows for as many
        // records.
        view.core().setRowCount(kOrders * kSubRows);
        std::size_t i = 0;
        for (int r = 1; r <= kOrders * kSubRows; ++r) {
            for (int c = 1; c <= kCols; ++c)
                view.core().setValue(r, c, texts[i++]);
        }
        view.redraw();
        view.lockUpdate(was);
        return view.core().rowCount() / kSubRows;
    }
};

double Median(std::vector<double> times) {
    std::sort(times.begin(), times.end());
    return times[times.size() / 2];
}

}  // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    std::setlocale(LC_NUMERIC, "C");
    const std::vector<MessagePtr> pages = MakePages();
    auto grid = KitGrid();
    const ListRecordLayout layout = Layout();
    Floor floor;

    std::vector<double> ours, bare;
    for (int run = 0; run <= kRuns; ++run) {  // run 0 warms up
        double start = ThreadMs();
        const int shown = RunKit(*grid, pages, layout);
        const double kitMs = ThreadMs() - start;
        start = ThreadMs();
        const int written = floor.run();
        const double floorMs = ThreadMs() - start;
        if (shown != kOrders || written != kOrders) {
            std::fprintf(stderr, "wrong row counts: kit %d, floor %d (want %d)\n", shown, written,
                         kOrders);
            return 1;
        }
        // Both grids show the same texts in every cell.
        if (run == 0) {
            for (int r = 0; r < kOrders * kSubRows; ++r) {
                for (int c = 0; c < kCols; ++c) {
                    const std::string kit =
                        grid->GetCellValue(static_cast<uint32_t>(r), static_cast<uint32_t>(c));
                    if (kit != floor.view.core().value(r + 1, c + 1)) {
                        std::fprintf(stderr, "row %d column %d: kit \"%s\", floor \"%s\"\n", r, c,
                                     kit.c_str(), floor.view.core().value(r + 1, c + 1).c_str());
                        return 1;
                    }
                }
            }
        }
        if (run > 0) {
            ours.push_back(kitMs);
            bare.push_back(floorMs);
        }
    }
    const double oursMs = Median(ours);
    const double floorMs = Median(bare);
    std::printf("list kit: %d orders in 3 pages, %d columns x %d rows each\n", kOrders, kCols,
                kSubRows);
    std::printf("  paged search + locked fill  median %8.2f ms\n", oursMs);
    std::printf("  bare grid under one lock    median %8.2f ms\n", floorMs);
    std::printf("  ratio ours / floor          %8.2f   (goal <= 1.5)\n", oursMs / floorMs);
    // The agent's decoder is linked in from its objects beside the agent library the kit loads,
    // so both hold the agent's constant objects; the exit skips static destructors, which would
    // free those twice.
    std::fflush(stdout);
    std::_Exit(0);
}
