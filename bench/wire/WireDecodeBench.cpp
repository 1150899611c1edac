// Decoding a gateway list reply of 10,000 rows of 25 columns (about 2 MB): the form decoding of
// the body and the parse into a reply message, as the agent does for every reply.
//
// The reference is the same decode written the plain C++ way (PlainDecode.h): form decoding into
// one string, a TAB split, an owned string for every value, nothing kept from one decode to the
// next. Caches alike: the goal compares it with ours decoding with a fresh converter (an empty
// value cache) each time; ours with one converter kept across decodes, as the agent runs, is
// printed beside it. Every side runs in this process, on this thread, in turn round by round
// after a warm-up round; the figures are the processor time per decode. The process is kept on the
// processor it starts on (see SameCpu.h). Before the rounds, both sides' replies of both bodies are
// compared value by value, so that neither side can be quick by doing less.
//
// "repeating" holds values as real lists do (pairs, sides, status codes, prices that repeat), so
// the value cache shares most of them; in "distinct" every value is different, so the cache
// cannot share anything and every value is a new object.
//
// Goal: ours with a fresh cache takes at most 1.3 times the plain decode's processor time on
// both bodies.

#include <cstdio>
#include <cstring>
#include <memory>
#include <string>

#include "PlainDecode.h"
#include "Rounds.h"
#include "SameCpu.h"
#include "tradeagent-api/ErrorInfo.h"
#include "tradeagent-api/ListData.h"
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

// A converter with the message definitions loaded and an empty value cache.
std::unique_ptr<kxl::MessageConverter> loadedConverter() {
    auto converter = std::make_unique<kxl::MessageConverter>();
    kxl::ErrorInfo error;
    const std::string path = std::string(KX_RESOURCES_DIR) + "/Data/gwmessagedef.txt";
    if (!converter->loadMessageDef(path.c_str(), &error)) {
        std::fprintf(stderr, "%s\n", error.getErrorMessage().c_str());
        std::exit(1);
    }
    return converter;
}

// One decode of a body as the agent makes it; null with the error printed when it fails.
kxl::RefCountedPtr<kxl::MappedMessage> decodeReply(kxl::MessageConverter& converter,
                                                   const std::string& body) {
    const std::size_t prefix = std::strlen("responseParameter=");
    kxl::ErrorInfo error;
    const std::string text =
        kxl::StringUtil::urlDecode(body.data() + prefix, body.size() - prefix, &error);
    auto reply = converter.parseCommonGwRawMessage("reference/GetOrderList", text.data(),
                                                   static_cast<unsigned>(text.size()), &error);
    if (!reply)
        std::fprintf(stderr, "%s\n", error.getErrorMessage().c_str());
    return reply;
}

// Whether both sides read the same head fields and the same rows from `body`; prints the first
// difference.
bool sameReplies(const std::string& body) {
    const auto ours = decodeReply(*loadedConverter(), body);
    kxbench::PlainReply plain;
    if (!ours || !kxbench::PlainDecode(body, plain)) {
        std::fprintf(stderr, "a side could not decode the body\n");
        return false;
    }
    for (const auto& [name, value] : plain.head) {
        // Ours keeps the common head's fields in the header and the rest in the body.
        auto field = ours->header().getFieldValue(name);
        if (!field)
            field = ours->getFieldValue(name);
        if (!field || field->asString() != value) {
            std::fprintf(stderr, "head field %s differs\n", name.c_str());
            return false;
        }
    }
    const auto list = ours->getFieldValue(plain.listName);
    if (!list || static_cast<std::size_t>(list->asList().getCount()) != plain.rows.size() ||
        plain.rows.size() != kRows) {
        std::fprintf(stderr, "the lists' row counts differ\n");
        return false;
    }
    for (std::size_t r = 0; r < plain.rows.size(); ++r) {
        const auto row = list->asList().getElement(static_cast<int32_t>(r));
        for (std::size_t c = 0; c < plain.columns->size(); ++c) {
            const auto value = row->asRecord().getFieldValue((*plain.columns)[c]);
            if (!value || value->asString() != plain.rows[r][c]) {
                std::fprintf(stderr, "row %zu column %zu differs\n", r, c);
                return false;
            }
        }
    }
    return true;
}

}  // namespace

int main() {
    const int cpu = kxbench::KeepOnCurrentCpu();
    const std::string bodies[2] = {replyBody(false), replyBody(true)};
    for (const std::string& body : bodies) {
        if (!sameReplies(body))
            return 1;
    }
    constexpr int kDecodes = 3;  // per side and round
    bool failed = false;
    // As the agent decodes: one converter for every reply, its value cache kept between them.
    const auto kept = loadedConverter();
    const auto oursKept = [&failed, &kept](const std::string& body) {
        return [&failed, &kept, &body] {
            const double start = kxbench::ProcessCpuSeconds();
            for (int i = 0; i < kDecodes; ++i)
                failed = !decodeReply(*kept, body) || failed;
            return (kxbench::ProcessCpuSeconds() - start) / kDecodes;
        };
    };
    // Caches alike: each decode starts with an empty value cache, as the plain decode keeps
    // nothing from one decode to the next (the converters are made before the clock starts).
    const auto oursFresh = [&failed](const std::string& body) {
        return [&failed, &body] {
            std::unique_ptr<kxl::MessageConverter> fresh[kDecodes];
            for (auto& converter : fresh)
                converter = loadedConverter();
            const double start = kxbench::ProcessCpuSeconds();
            for (auto& converter : fresh)
                failed = !decodeReply(*converter, body) || failed;
            return (kxbench::ProcessCpuSeconds() - start) / kDecodes;
        };
    };
    const auto plain = [&failed](const std::string& body) {
        return [&failed, &body] {
            const double start = kxbench::ProcessCpuSeconds();
            for (int i = 0; i < kDecodes; ++i) {
                kxbench::PlainReply reply;
                failed = !kxbench::PlainDecode(body, reply) || failed;
                kxbench::Keep(reply.rows.data());
            }
            return (kxbench::ProcessCpuSeconds() - start) / kDecodes;
        };
    };
    std::printf("reply body: %zu bytes (%d rows of %d columns)\n", bodies[0].size(), kRows,
                kColumns);
    if (cpu >= 0)
        std::printf("every side runs on processor %d, on one thread\n", cpu);
    else
        std::printf("every side runs on one thread (could not keep to one processor)\n");
    kxbench::Rounds rounds("processor time per decode", "ms", 1e3);
    const char* const names[2] = {"repeating", "distinct"};
    for (int b = 0; b < 2; ++b) {
        rounds.add(std::string("ours fresh cache ") + names[b], oursFresh(bodies[b]));
        rounds.add(std::string("plain ") + names[b], plain(bodies[b]));
        rounds.add(std::string("ours kept cache ") + names[b], oursKept(bodies[b]));
    }
    rounds.run(7);
    if (failed) {
        std::fprintf(stderr, "a decode failed\n");
        return 1;
    }
    rounds.print();
    bool met = true;
    for (const char* name : names) {
        const double ratio = rounds.printRatio(std::string("ours fresh cache ") + name,
                                               std::string("plain ") + name, "(goal: at most 1.3)");
        rounds.printRatio(std::string("ours kept cache ") + name, std::string("plain ") + name,
                          "(as the agent runs; for information)");
        met = met && ratio <= 1.3;
    }
    std::printf("goal (ours with a fresh cache at most 1.3 times the plain decode): %s\n",
                met ? "met" : "NOT met");
    return 0;
}
