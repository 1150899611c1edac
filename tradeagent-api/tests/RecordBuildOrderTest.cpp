// Records built with their fields in any name order: the content always equals that of a
// plain ordered map fed the same operations, and a large record costs about the same to build
// whatever the order of its names.

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <map>
#include <numeric>
#include <random>
#include <string>
#include <vector>

#include "tradeagent-api/JsonMessageParser.h"
#include "tradeagent-api/ListData.h"
#include "tradeagent-api/MappedRecordData.h"
#include "tradeagent-api/SimpleObjectCache.h"
#include "tradeagent-api/StringData.h"

namespace kxl {
namespace {

using Model = std::map<std::string, std::string>;  // byte order, as records keep names

// "name=value;" for every field, in the record's order.
std::string contentOf(const RecordData& record) {
    std::string out;
    for (const RecordData::Field& f : record.getAllFields()) {
        out += *f.name + "=" + (f.value ? f.value->asString() : "<null>") + ";";
    }
    return out;
}

std::string contentOf(const Model& model) {
    std::string out;
    for (const auto& [name, value] : model) {
        out += name + "=" + value + ";";
    }
    return out;
}

// The last operations of a log, one a line.
std::string lastLines(const std::string& log) {
    constexpr std::size_t kKeep = 1500;
    return "\n... " + (log.size() > kKeep ? log.substr(log.size() - kKeep) : log);
}

// Random operations on a record and on the model, with the record read back in every way
// after each read operation. Names come from a small pool, so sets repeat names (in and out of
// order) and removes hit; runs of sets without a read in between are common.
TEST(RecordBuildOrder, RecordAgreesWithAnOrderedMapUnderRandomOperations) {
    std::vector<std::string> pool;
    for (const char* stem : {"a", "b", "ab", "B", "z", "日本", "m", ""}) {
        for (int i = 0; i < 6; ++i) {
            pool.push_back(std::string(stem) + (i ? std::to_string(i * 7) : ""));
        }
    }
    for (const unsigned seed : {1u, 2u, 3u, 20261214u}) {
        std::mt19937 rng(seed);
        auto pick = [&rng](std::size_t n) { return static_cast<std::size_t>(rng() % n); };
        MappedRecordData record;
        Model model;
        std::string log;  // the operations so far, for the failure message
        for (int step = 0; step < 4000; ++step) {
            const std::string& name = pool[pick(pool.size())];
            const std::size_t op = pick(100);
            if (op < 55) {
                const std::string value = std::to_string(step);
                record.setFieldValue(name, value);
                model[name] = value;
                log += "set " + name + "=" + value + "\n";
                continue;
            }
            if (op < 65) {
                record.removeField(name);
                model.erase(name);
                log += "remove " + name + "\n";
                continue;
            }
            if (op < 67) {
                record.removeAllFields();
                model.clear();
                log += "clear\n";
                continue;
            }
            if (op < 70) {
                // A copy taken between reads holds the same fields and lives on its own.
                MappedRecordData copy(record);
                copy.setFieldValue("copy-only", "x");
                Model expected = model;
                expected["copy-only"] = "x";
                ASSERT_EQ(contentOf(copy), contentOf(expected))
                    << "seed " << seed << lastLines(log);
                log += "copy\n";
                continue;
            }
            const auto found = model.find(name);
            const RefCountedPtr<FieldValue> value = record.getFieldValue(name);
            ASSERT_EQ(value ? value->asString() : "<none>",
                      found == model.end() ? "<none>" : found->second)
                << "seed " << seed << " get " << name << lastLines(log);
            ASSERT_EQ(record.hasField(name), found != model.end());
            ASSERT_EQ(record.getFieldCount(), static_cast<int32_t>(model.size()));
            ASSERT_EQ(contentOf(record), contentOf(model)) << "seed " << seed << lastLines(log);
            log += "read " + name + "\n";
        }
    }
}

// Names of one width, so byte order is numeric order.
std::string memberName(int i) {
    char buf[16];
    std::snprintf(buf, sizeof buf, "m%05d", i);
    return buf;
}

enum class Order { Ascending, Descending, Random };

std::vector<int> indices(int count, Order order) {
    std::vector<int> out(static_cast<std::size_t>(count));
    std::iota(out.begin(), out.end(), 0);
    if (order == Order::Descending) {
        std::reverse(out.begin(), out.end());
    } else if (order == Order::Random) {
        std::shuffle(out.begin(), out.end(), std::mt19937(7));
    }
    return out;
}

class RecordBuildOrderParser : public ::testing::Test {
protected:
    RefCountedPtr<MappedMessage> parse(const std::string& text) {
        return parser.parseJsonMessage(text.data(), text.size(), 0, nullptr);
    }

    SimpleObjectCache cache{SimpleObjectCache::defaultRawDataConverter()};
    JsonMessageParser parser{&cache};
};

// Objects large enough to be sorted by the merge sort, with repeated names: every record holds
// the last value of each name, in name order. The same object twice in a row takes the order
// found for the first.
TEST_F(RecordBuildOrderParser, LargeObjectsKeepTheLastOfEachNameInAnyOrder) {
    for (const unsigned seed : {1u, 2u, 3u}) {
        std::mt19937 rng(seed);
        std::string object = "{";
        Model model;
        for (int i = 0; i < 300; ++i) {
            const std::string name = memberName(static_cast<int>(rng() % 120));
            object += (i ? "," : "") + ("\"" + name + "\":\"" + std::to_string(i) + "\"");
            model[name] = std::to_string(i);
        }
        object += "}";
        const std::string text =
            "{\"rows\":[" + object + "," + object + "],\"top\":" + object + "}";
        auto message = parse(text);
        ASSERT_TRUE(message) << "seed " << seed;
        const ListData& rows = message->getFieldValue("rows")->asList();
        ASSERT_EQ(rows.getCount(), 2);
        for (int32_t row = 0; row < 2; ++row) {
            EXPECT_EQ(contentOf(rows.getElement(row)->asRecord()), contentOf(model))
                << "seed " << seed << " row " << row;
        }
        EXPECT_EQ(contentOf(message->getFieldValue("top")->asRecord()), contentOf(model))
            << "seed " << seed;
    }
}

// Building a record of 50,000 fields took seconds with its names in descending or random order
// (each new name shifted every stored field); now it is a sort. Each build has a deadline far
// above what it takes now (milliseconds; tens of them in a sanitizer build) and far below the
// old cost; the set loop gives up as soon as the deadline passes.
TEST_F(RecordBuildOrderParser, LargeRecordsBuildInAnyOrderWithinTheDeadline) {
    using Clock = std::chrono::steady_clock;
    constexpr int kFields = 50000;
    constexpr auto kDeadline = std::chrono::seconds(1);
    const RefCountedPtr<FieldValue> value(new StringData("v"));
    for (const Order order : {Order::Ascending, Order::Descending, Order::Random}) {
        const std::vector<int> sequence = indices(kFields, order);
        const char* orderName = order == Order::Ascending    ? "ascending"
                                : order == Order::Descending ? "descending"
                                                             : "random";
        // Through setFieldValue.
        const auto start = Clock::now();
        MappedRecordData record;
        int set = 0;
        for (const int i : sequence) {
            record.setFieldValue(memberName(i), value.get());
            if (++set % 1000 == 0 && Clock::now() - start > kDeadline) {
                break;
            }
        }
        EXPECT_EQ(record.getFieldCount(), kFields) << orderName;
        const auto setTime = Clock::now() - start;
        EXPECT_LT(setTime, kDeadline)
            << orderName << ": setFieldValue took "
            << std::chrono::duration_cast<std::chrono::milliseconds>(setTime).count() << " ms";

        // Through the parser, one object.
        std::string text = "{";
        for (const int i : sequence) {
            text += (text.size() > 1 ? ",\"" : "\"") + memberName(i) + "\":1";
        }
        text += "}";
        const auto parseStart = Clock::now();
        auto message = parse(text);
        const auto parseTime = Clock::now() - parseStart;
        ASSERT_TRUE(message) << orderName;
        EXPECT_EQ(message->getFieldCount(), kFields) << orderName;
        EXPECT_LT(parseTime, kDeadline)
            << orderName << ": the parser took "
            << std::chrono::duration_cast<std::chrono::milliseconds>(parseTime).count() << " ms";
        EXPECT_EQ(*message->getAllFields().front().name, memberName(0)) << orderName;
        EXPECT_EQ(*message->getAllFields().back().name, memberName(kFields - 1)) << orderName;
    }
}

}  // namespace
}  // namespace kxl
