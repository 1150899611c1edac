// Parsing a 2.5 MB reply-shaped JSON document (a list of 10,000 records of 25 fields) into a
// message with JsonMessageParser, against RapidJSON's DOM parse and simdjson's DOM parse of the
// same bytes, in one run.
//
// Every parse starts each side from the same state: nothing of its own kept from an earlier
// parse. Ours gets a new value cache and parser (a cache kept across parses of this one document
// would find every value of it already made, which no real reply does), RapidJSON a new document
// and simdjson a new parser (whose buffers would otherwise be sized and touched already). Each
// parse builds the whole result and lets it go again, so every side pays for its own
// allocations. All sides share one malloc configured up front to keep freed memory instead of
// returning it to the system: fresh pages are expensive on these machines, and no side should pay
// for first touches the others avoid. The sides run interleaved round by round after a warm-up;
// min, median and max of each and the ratios of the medians are printed.

#include <malloc.h>
#include <rapidjson/document.h>
#include <simdjson.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "ReplyDocument.h"
#include "Rounds.h"
#include "tradeagent-api/JsonMessageParser.h"
#include "tradeagent-api/ListData.h"
#include "tradeagent-api/SimpleObjectCache.h"

namespace {

constexpr std::size_t kRecords = 10000;

const std::string& document() {
    static const std::string text = bench::makeReplyDocument(kRecords);
    return text;
}

const simdjson::padded_string& paddedDocument() {
    static const simdjson::padded_string text(document());
    return text;
}

// Ours: a new value cache and parser for the document, as for a parser meeting it first.
int32_t parseOurs() {
    kxl::SimpleObjectCache cache{kxl::SimpleObjectCache::defaultRawDataConverter()};
    kxl::JsonMessageParser parser{&cache};
    const std::string& text = document();
    auto message = parser.parseJsonMessage(text.data(), text.size(), 0, nullptr);
    if (!message)
        return -1;
    return message->getFieldValue("list")->asList().getCount();
}

int32_t parseRapidJson() {
    const std::string& text = document();
    rapidjson::Document d;
    d.Parse(text.data(), text.size());
    if (d.HasParseError())
        return -1;
    return static_cast<int32_t>(d["list"].Size());
}

int32_t parseSimdjson() {
    simdjson::dom::parser parser;
    simdjson::dom::element root;
    if (parser.parse(paddedDocument()).get(root))
        return -1;
    simdjson::dom::array list;
    if (root["list"].get(list))
        return -1;
    return static_cast<int32_t>(list.size());
}

// One allocator setting for every side: keep freed memory in the process (no trimming, no
// per-allocation mmap), so that after the warm-up no side touches fresh pages.
void configureAllocator() {
    mallopt(M_MMAP_THRESHOLD, 256 << 20);
    mallopt(M_TRIM_THRESHOLD, 1 << 30);
    mallopt(M_TOP_PAD, 64 << 20);
}

void warmUp() {
    const int32_t expected = static_cast<int32_t>(kRecords);
    for (int i = 0; i < 5; ++i) {
        if (parseOurs() != expected || parseRapidJson() != expected ||
            parseSimdjson() != expected) {
            std::fprintf(stderr, "a parser failed on the reply document\n");
            std::exit(1);
        }
    }
}

}  // namespace

int main() {
    configureAllocator();
    std::printf("document: %zu bytes, %zu records of 25 fields\n", document().size(), kRecords);
    warmUp();
    constexpr int kParses = 10;  // per side and round
    kxbench::Rounds rounds("time per parse", "ms", 1e3);
    rounds.add("JsonMessageParser", kxbench::Timed(kParses, [] { parseOurs(); }));
    rounds.add("RapidJSON DOM", kxbench::Timed(kParses, [] { parseRapidJson(); }));
    rounds.add("simdjson DOM", kxbench::Timed(kParses, [] { parseSimdjson(); }));
    rounds.run(9);
    rounds.print();
    const double mb = static_cast<double>(document().size()) / 1e6;
    std::printf(
        "  medians in MB/s: JsonMessageParser %.0f, RapidJSON DOM %.0f, simdjson DOM %.0f\n",
        mb / rounds.median("JsonMessageParser"), mb / rounds.median("RapidJSON DOM"),
        mb / rounds.median("simdjson DOM"));
    rounds.printRatio("RapidJSON DOM", "JsonMessageParser", "(above 1 = ours faster)");
    rounds.printRatio("simdjson DOM", "JsonMessageParser", "(above 1 = ours faster)");
    return 0;
}
