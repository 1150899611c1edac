// Decoding a gateway list reply of 10,000 rows of 25 columns (about 2 MB): the form decoding of
// the body and the parse into a reply message, as the agent does for every reply.
//
//   bench-wire --write-bodies=DIR   writes the two reply bodies (repeating.txt, distinct.txt) for
//                                   the Python reference and exits
//   bench-wire --bodies=DIR         runs the comparison against python_reference.py, which reads
//                                   the bodies from DIR
//
// The reference is Python decoding the same bodies into the same message (unquote_plus, split,
// the header fields, the list's rows keyed by column name, equal values shared through a cache),
// in a process of its own kept for the whole run. The sides run interleaved round by round after a
// warm-up round; the figures are the CPU time per decode of the whole process on both sides.
// Both processes are kept on the processor the benchmark starts on, so that each round meets
// the same processor speed on both sides (see SameCpu.h).
//
// "repeating" holds values as real lists do (pairs, sides, status codes, prices that repeat), so
// the value cache shares most of them; in "distinct" every value is different, so the cache
// cannot share anything and every value is a new object.

#include <cstdio>
#include <cstring>
#include <fstream>
#include <string>

#include "LinePeer.h"
#include "Rounds.h"
#include "SameCpu.h"
#include "tradeagent-api/ErrorInfo.h"
#include "tradeagent-api/MappedMessage.h"
#include "tradeagent-api/StringUtil.h"
#include "wire/MessageConverter.h"

namespace {

constexpr int kRows = 10000;
constexpr int kColumns = 25;

const char* const kPairs[] = {"USD/JPY", "EUR/JPY", "GBP/JPY", "AUD/JPY", "NZD/JPY",
                              "CAD/JPY", "CHF/JPY", "ZAR/JPY", "EUR/USD", "GBP/USD"};

std::string cellValue(bool distinct, int row, int column) {
    char text[48];
    if (distinct) {
        std::snprintf(text, sizeof text, "v%02d-%07d", column, row);
        return text;
    }
    switch (column % 5) {
        case 0:
            std::snprintf(text, sizeof text, "%ld", 20261214000L + row);  // ids: all different
            break;
        case 1:
            return kPairs[(row + column) % 10];
        case 2:
            std::snprintf(text, sizeof text, "%d", (row + column) % 3);  // codes
            break;
        case 3:
            std::snprintf(text, sizeof text, "%d.%03d", 100 + row % 60, (row * 7 + column) % 1000);
            break;
        default:
            std::snprintf(text, sizeof text, "2026121%d %02d:%02d", row % 10, row % 24, column);
            break;
    }
    return text;
}

// The form-encoded reply body, prefix included.
std::string replyBody(bool distinct) {
    std::string text =
        "status\tOK\tpageSize\t10000\ttotalCount\t10000\tpageNo\t0\titeratorBase\torderList,";
    text += std::to_string(kColumns) + "," + std::to_string(kRows);
    for (int c = 0; c < kColumns; ++c) {
        text += "\tcolumn" + std::to_string(c);
    }
    for (int r = 0; r < kRows; ++r) {
        for (int c = 0; c < kColumns; ++c) {
            text += '\t';
            text += cellValue(distinct, r, c);
        }
    }
    return "responseParameter=" + kxl::StringUtil::urlEncode(text.data(), text.size());
}

kxl::MessageConverter& converter() {
    static kxl::MessageConverter instance;
    static const bool loaded = [] {
        kxl::ErrorInfo error;
        const std::string path = std::string(KX_RESOURCES_DIR) + "/Data/gwmessagedef.txt";
        if (!instance.loadMessageDef(path.c_str(), &error)) {
            std::fprintf(stderr, "%s\n", error.getErrorMessage().c_str());
            std::exit(1);
        }
        return true;
    }();
    (void)loaded;
    return instance;
}

// One decode of a body as the agent makes it; false with the error printed when it fails.
bool decodeReply(const std::string& body) {
    const std::size_t prefix = std::strlen("responseParameter=");
    kxl::ErrorInfo error;
    const std::string text =
        kxl::StringUtil::urlDecode(body.data() + prefix, body.size() - prefix, &error);
    auto reply = converter().parseCommonGwRawMessage("reference/GetOrderList", text.data(),
                                                     static_cast<unsigned>(text.size()), &error);
    if (!reply) {
        std::fprintf(stderr, "%s\n", error.getErrorMessage().c_str());
        return false;
    }
    kxbench::Keep(reply.get());
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    std::string bodies;
    for (int i = 1; i < argc; ++i) {
        const char* flag = "--write-bodies=";
        if (std::strncmp(argv[i], flag, std::strlen(flag)) == 0) {
            const std::string dir = argv[i] + std::strlen(flag);
            std::ofstream(dir + "/repeating.txt", std::ios::binary) << replyBody(false);
            std::ofstream(dir + "/distinct.txt", std::ios::binary) << replyBody(true);
            return 0;
        }
        if (std::strncmp(argv[i], "--bodies=", 9) == 0)
            bodies = argv[i] + 9;
    }
    if (bodies.empty()) {
        std::fprintf(stderr, "usage: %s --write-bodies=DIR | --bodies=DIR (bench/wire/run.sh)\n",
                     argv[0]);
        return 2;
    }
    // Both sides on one processor, the reference started after this so that it inherits it.
    const int cpu = kxbench::KeepOnCurrentCpu();
    kxbench::LinePeer python(
        {KX_PYTHON, std::string(KX_BENCH_DIR) + "/python_reference.py", bodies});
    if (!python.started()) {
        std::fprintf(stderr, "could not start the Python reference\n");
        return 1;
    }
    constexpr int kDecodes = 3;  // per side and round
    bool failed = false;
    const auto ours = [&failed](bool distinct) {
        return [&failed, body = replyBody(distinct)] {
            const double cpu = kxbench::ProcessCpuSeconds();
            for (int i = 0; i < kDecodes; ++i)
                failed = !decodeReply(body) || failed;
            return (kxbench::ProcessCpuSeconds() - cpu) / kDecodes;
        };
    };
    const auto reference = [&python, &failed](const char* name) {
        return [&python, &failed, name] {
            python.send(std::string(name) + " " + std::to_string(kDecodes));
            std::string answer;
            if (!python.readLine(answer)) {
                failed = true;
                return 0.0;
            }
            return std::stod(answer);
        };
    };
    std::printf("reply body: %zu bytes (%d rows of %d columns)\n", replyBody(false).size(), kRows,
                kColumns);
    if (cpu >= 0)
        std::printf("both sides run on processor %d\n", cpu);
    else
        std::printf(
            "both sides run where the system puts them (could not keep to one processor)\n");
    kxbench::Rounds rounds("whole-process CPU time per decode", "ms", 1e3);
    rounds.add("ours repeating", ours(false));
    rounds.add("Python repeating", reference("repeating"));
    rounds.add("ours distinct", ours(true));
    rounds.add("Python distinct", reference("distinct"));
    rounds.run(5);
    if (failed) {
        std::fprintf(stderr, "a decode failed\n");
        return 1;
    }
    rounds.print();
    for (const char* name : {"repeating", "distinct"}) {
        const double ratio = rounds.printRatio(std::string("Python ") + name,
                                               std::string("ours ") + name, "(goal: at least 30)");
        std::printf("  %s: %s\n", name, ratio >= 30 ? "met" : "NOT met");
    }
    return 0;
}
