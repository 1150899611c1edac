/*
 * Builds the benchmark's JSON text in memory, one record at a time. A seeded generator picks each
 * record's varying values, while the record index drives its order number, trade id, times and
 * sequence. Each record is formatted into a stack buffer and appended to one string, which is
 * returned whole.
 */
#include "ReplyDocument.h"

#include <cstdio>
#include <random>

namespace bench {
namespace {

// One index picks from both this table and kPairNames, so their entries must stay in step and
// match the bound in pick(8).
const char* const kPairs[] = {"USD/JPY", "EUR/JPY", "GBP/JPY", "AUD/JPY",
                              "EUR/USD", "GBP/USD", "NZD/JPY", "CHF/JPY"};
const char* const kPairNames[] = {"米ドル/円",     "ユーロ/円",     "ポンド/円", "豪ドル/円",
                                  "ユーロ/米ドル", "ポンド/米ドル", "NZドル/円", "スイスフラン/円"};
// Three of the six entries are empty, so about half the records carry an empty memo.
const char* const kMemos[] = {"", "", "", "決済注文", "新規", "ｽﾄｯﾌﾟ"};

}  // namespace

std::string makeReplyDocument(std::size_t records) {
    std::mt19937 rng(20261214);
    auto pick = [&rng](unsigned n) { return static_cast<unsigned>(rng() % n); };
    std::string out;
    // Room for 10,000 records is 2,800,064 bytes, which spares repeated regrowth.
    out.reserve(records * 280 + 64);
    char buf[1024];
    std::snprintf(buf, sizeof buf, "{\"status\":\"0\",\"message\":\"\",\"count\":%zu,\"list\":[",
                  records);
    out += buf;
    for (std::size_t i = 0; i < records; ++i) {
        const unsigned p = pick(8);
        // Integer thousandths print exactly: 151234 becomes 151 and 234, written as 151.234.
        const int base = p < 4 ? 150000 : 1100;  // in thousandths
        const int price = base + static_cast<int>(pick(2000));
        // Lands between 2 below and 2 above the price.
        const int exec = price + static_cast<int>(pick(5)) - 2;
        const int qty = static_cast<int>(1 + pick(20)) * 10000;
        // Wraps at midnight: record 12343 gives 86401, hence second 1.
        const int second = static_cast<int>(i * 7 % 86400);
        const int after = (second + 1) % 86400;
        // Texts: order number, pair, pair name, side, order type, state, execution condition,
        // order and execution times, account, channel, memo, trade id. Numbers: price,
        // execution price, quantity, executed quantity, swap, fee, profit, rate, lots,
        // leverage, version, sequence.
        std::snprintf(buf, sizeof buf,
                      "%s{\"o\":\"O%05zu\",\"p\":\"%s\",\"n\":\"%s\",\"s\":\"%u\",\"t\":\"%u\","
                      "\"u\":\"%u\",\"e\":\"%u\",\"h\":\"%02d%02d%02d\",\"i\":\"%02d%02d%02d\","
                      "\"a\":\"A12345\",\"c\":\"%u\",\"m\":\"%s\",\"d\":\"T%06zu\",\"x\":%d.%03d,"
                      "\"y\":%d.%03d,\"q\":%d,\"r\":%d,\"w\":%d,\"f\":0,\"l\":%d,\"k\":0.%02u,"
                      "\"z\":%d,\"v\":25,\"g\":%u,\"j\":%zu}",
                      i ? "," : "", i, kPairs[p], kPairNames[p], 1 + pick(2), 1 + pick(4), pick(4),
                      pick(3), second / 3600, second / 60 % 60, second % 60, after / 3600,
                      after / 60 % 60, after % 60, 1 + pick(2), kMemos[pick(6)], 700000 + i,
                      price / 1000, price % 1000, exec / 1000, exec % 1000, qty, qty,
                      static_cast<int>(pick(400)) - 200, static_cast<int>(pick(200001)) - 100000,
                      pick(100), qty / 10000, 1 + pick(3), i + 1);
        out += buf;
    }
    // With zero records this still closes a valid, empty list.
    out += "]}";
    return out;
}

}  // namespace bench
