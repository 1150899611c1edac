// Round trips through the value model against the corpus: reading a document into a message
// (or list) and writing it back must give what Python's json module makes of it, and every
// number must hold the value Python reads.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <random>
#include <string>
#include <vector>

#include "JsonCorpus.h"
#include "tradeagent-api/ErrorInfo.h"
#include "tradeagent-api/JsonMessageParser.h"
#include "tradeagent-api/JsonMessageSerializer.h"
#include "tradeagent-api/JsonUtil.h"
#include "tradeagent-api/ListData.h"
#include "tradeagent-api/NumberData.h"
#include "tradeagent-api/RecordData.h"
#include "tradeagent-api/SimpleObjectCache.h"

namespace kxl {
namespace {

using testing::jsonCorpusNames;
using testing::readJsonCorpusFile;

// The numbers of a value in record order, one a line, as make_corpus.py writes them.
void collectNumbers(const FieldValue* v, std::string& out) {
    if (!v)
        return;
    switch (v->getFieldType()) {
        case FIELD_NUMBER: {
            if (v == FieldValue::TRUE_VALUE || v == FieldValue::FALSE_VALUE)
                return;
            char buffer[64];
            if (static_cast<const NumberData*>(v)->isInteger()) {
                std::snprintf(buffer, sizeof buffer, "%lld",
                              static_cast<long long>(v->longlongValue()));
            } else {
                std::snprintf(buffer, sizeof buffer, "%.17g", v->doubleValue());
            }
            out += buffer;
            out += '\n';
            return;
        }
        case FIELD_LIST:
            for (int32_t i = 0; i < v->asList().getCount(); ++i) {
                collectNumbers(v->asList().getElement(i).get(), out);
            }
            return;
        case FIELD_RECORD:
            for (const auto& field : v->asRecord().getAllFields())
                collectNumbers(field.value, out);
            return;
        default:
            return;
    }
}

class JsonMessageCorpus : public ::testing::Test {
protected:
    // Reads text into the model and writes it back; the model root goes to `root`.
    std::string roundTrip(const std::string& text, RefCountedPtr<FieldValue>& root) {
        ErrorInfo error;
        size_t n = 0;
        if (text.find_first_not_of(" \t\r\n") != std::string::npos &&
            text[text.find_first_not_of(" \t\r\n")] == '{') {
            auto message = parser.parseJsonMessage(text.data(), text.size(), 0, &error);
            if (!message)
                return "error: " + error.getErrorMessage();
            n = writer.messageToJson(nullptr, 0, *message, 0);
            root = message.get();
        } else {
            root = parser.parseOneJsonValue(text.data(), text.size(), 0, &error);
            if (!root)
                return "error: " + error.getErrorMessage();
            n = writer.listDataToJson(nullptr, 0, root->asList(), 0);
        }
        return std::string(writer.getResultsBuffer(), n);
    }

    SimpleObjectCache cache{SimpleObjectCache::defaultRawDataConverter()};
    JsonMessageParser parser{&cache};
    JsonMessageSerializer writer;
};

// A document read by a plain recursive descent of its own: what each member and element of a
// message must hold.
struct RefMember;
struct RefValue {
    enum Kind { Null, True, False, Number, String, Array, Object } kind = Null;
    std::string text;                // decoded string bytes; number text
    std::vector<RefValue> elements;  // array
    std::vector<RefMember> members;  // object, in document order
};
struct RefMember {
    std::string name;
    RefValue value;
};

class RefReader {
public:
    explicit RefReader(const std::string& text) : s_(text) {}
    RefValue value() {
        RefValue v;
        const char c = s_[p_];
        if (c == '{') {
            v.kind = RefValue::Object;
            ++p_;
            while (s_[p_] != '}') {
                if (s_[p_] == ',')
                    ++p_;
                std::string name = string();
                ++p_;  // ':'
                v.members.push_back({std::move(name), value()});
            }
            ++p_;
        } else if (c == '[') {
            v.kind = RefValue::Array;
            ++p_;
            while (s_[p_] != ']') {
                if (s_[p_] == ',')
                    ++p_;
                v.elements.push_back(value());
            }
            ++p_;
        } else if (c == '"') {
            v.kind = RefValue::String;
            v.text = string();
        } else if (s_.compare(p_, 4, "null") == 0) {
            p_ += 4;
        } else if (s_.compare(p_, 4, "true") == 0) {
            v.kind = RefValue::True;
            p_ += 4;
        } else if (s_.compare(p_, 5, "false") == 0) {
            v.kind = RefValue::False;
            p_ += 5;
        } else {
            v.kind = RefValue::Number;
            const size_t start = p_;
            while (p_ < s_.size() &&
                   std::string("+-.eE0123456789").find(s_[p_]) != std::string::npos)
                ++p_;
            v.text = s_.substr(start, p_ - start);
        }
        return v;
    }

private:
    unsigned hex4() {
        const unsigned v = static_cast<unsigned>(std::stoul(s_.substr(p_, 4), nullptr, 16));
        p_ += 4;
        return v;
    }
    static void appendUtf8(std::string& out, unsigned cp) {
        if (cp < 0x80) {
            out += static_cast<char>(cp);
        } else if (cp < 0x800) {
            out += static_cast<char>(0xC0 | (cp >> 6));
            out += static_cast<char>(0x80 | (cp & 0x3F));
        } else if (cp < 0x10000) {
            out += static_cast<char>(0xE0 | (cp >> 12));
            out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
            out += static_cast<char>(0x80 | (cp & 0x3F));
        } else {
            out += static_cast<char>(0xF0 | (cp >> 18));
            out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
            out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
            out += static_cast<char>(0x80 | (cp & 0x3F));
        }
    }
    std::string string() {
        std::string out;
        ++p_;  // opening quote
        while (s_[p_] != '"') {
            if (s_[p_] != '\\') {
                out += s_[p_++];
                continue;
            }
            const char e = s_[p_ + 1];
            p_ += 2;
            switch (e) {
                case 'n':
                    out += '\n';
                    break;
                case 't':
                    out += '\t';
                    break;
                case 'r':
                    out += '\r';
                    break;
                case 'b':
                    out += '\b';
                    break;
                case 'f':
                    out += '\f';
                    break;
                case 'u': {
                    unsigned cp = hex4();
                    if (cp >= 0xD800 && cp < 0xDC00) {
                        p_ += 2;  // "\u"
                        cp = 0x10000 + ((cp - 0xD800) << 10) + (hex4() - 0xDC00);
                    }
                    appendUtf8(out, cp);
                    break;
                }
                default:
                    out += e;  // '"', '\\', '/'
            }
        }
        ++p_;
        return out;
    }

    const std::string& s_;
    size_t p_ = 0;
};

// Random documents shaped like replies: lists of objects that mostly repeat their names, with
// members left out, added, set to null or given twice; strings with escapes, surrogate pairs
// and multi-byte characters; integers past 64 bits, fractions and exponents; deep nesting.
//
// An array holds 5.5 values on average and three in ten values open another array or object, so
// a container opens more than one other on average: unchecked, a document grows until the depth
// limit stops it, and one seed in seven made megabytes (225 MB over the 300 seeds, 20 MB for one).
// A document therefore opens at most kContainers arrays and objects of its own choosing; after that
// its values are plain. Written depth first, the first containers still lead past depth 40 in the
// documents that went there unchecked, and the documents stay below 310 KB (14 MB in all).
class RandomDocument {
public:
    explicit RandomDocument(uint32_t seed) : rng_(seed) {}

    std::string make() {
        std::string out;
        object(out, 0);
        return out;
    }
    // The depth of the deepest array or object made.
    int maxDepth() const { return maxDepth_; }

private:
    unsigned pick(unsigned n) { return static_cast<unsigned>(rng_() % n); }

    void string(std::string& out) {
        static const char* const kPieces[] = {"a",
                                              "Zz",
                                              "0",
                                              " ",
                                              "O00012",
                                              "\\n",
                                              "\\t",
                                              "\\\"",
                                              "\\\\",
                                              "\\/",
                                              "\\r\\b\\f",
                                              "\\u00e9",
                                              "\\u30C9",
                                              "\\uD83D\\uDE00",
                                              "\\udbff\\udfff",
                                              "円",
                                              "ﾄﾞﾙ",
                                              "é",
                                              "😀",
                                              "abcdefghijklmnopqrstuvwxyz",
                                              "/",
                                              "'"};
        out += '"';
        const unsigned n = pick(4) == 0 ? 20 + pick(40) : pick(6);
        for (unsigned i = 0; i < n; ++i)
            out += kPieces[pick(sizeof kPieces / sizeof kPieces[0])];
        out += '"';
    }

    void number(std::string& out) {
        if (pick(2) == 0)
            out += '-';
        switch (pick(5)) {
            case 0:
                out += std::to_string(pick(10));
                return;
            case 1:
                out += std::to_string(1 + pick(1000000));
                return;
            case 2:  // beyond 64 bits
                out += std::to_string(1 + pick(9));
                for (unsigned i = 0, n = 18 + pick(20); i < n; ++i)
                    out += static_cast<char>('0' + pick(10));
                return;
            case 3:
                out += std::to_string(pick(100000)) + "." + std::to_string(pick(1000));
                return;
            default:
                out += std::to_string(1 + pick(9)) + "." + std::to_string(pick(100)) + "e" +
                       (pick(2) ? "-" : "+") + std::to_string(pick(300));
                return;
        }
    }

    void value(std::string& out, int depth) {
        const unsigned k = pick(depth > 40 || containers_ >= kContainers ? 7 : 10);
        if (k >= 7)
            ++containers_;
        if (k < 3)
            string(out);
        else if (k < 5)
            number(out);
        else if (k == 5)
            out += "null";
        else if (k == 6)
            out += pick(2) ? "true" : "false";
        else if (k < 9)
            array(out, depth + 1);
        else
            object(out, depth + 1);
    }

    void array(std::string& out, int depth) {
        maxDepth_ = std::max(maxDepth_, depth);
        out += '[';
        const bool rows = pick(2) == 0;  // a list of records like a reply's
        const unsigned n = pick(depth > 40 ? 2 : 12);
        for (unsigned i = 0; i < n; ++i) {
            if (i)
                out += ',';
            if (rows)
                row(out, depth + 1);
            else
                value(out, depth);
        }
        out += ']';
    }

    void row(std::string& out, int depth) {
        // As they stand in the text: one begins another, one holds an escaped quote, one a
        // multi-byte character.
        static const char* const kNames[] = {"o", "p", "pp", "n", "q\\\"t", "qty", "m", "円", "zz"};
        out += '{';
        bool first = true;
        for (const char* name : kNames) {
            const unsigned r = pick(20);
            if (r == 0)
                continue;  // left out
            if (!first)
                out += ',';
            first = false;
            // Now and then a name spelled with an escape: the same name, other bytes.
            const char* spelled = r == 1 ? "extra" : r == 5 && name[0] == 'o' ? "\\u006f" : name;
            out += std::string("\"") + spelled + "\":";
            if (r == 2)
                out += "null";
            else if (r == 3)
                value(out, depth);
            else
                string(out);
            if (r == 4)
                out += std::string(",\"") + name + "\":1";  // the same name again
        }
        out += '}';
    }

    void object(std::string& out, int depth) {
        maxDepth_ = std::max(maxDepth_, depth);
        out += '{';
        const unsigned n = pick(depth > 40 ? 2 : 8);
        for (unsigned i = 0; i < n; ++i) {
            if (i)
                out += ',';
            string(out);
            out += ':';
            value(out, depth);
        }
        out += '}';
    }

    static constexpr unsigned kContainers = 256;

    std::mt19937 rng_;
    unsigned containers_ = 0;  // arrays and objects value() has opened
    int maxDepth_ = 0;
};

// What the model must hold for a reference value: nulls left out, the last of equal names kept,
// true and false the numbers 1 and 0, numbers keeping their text.
void expectSame(const RefValue& ref, const FieldValue* v, const std::string& where) {
    ASSERT_NE(v, nullptr) << where;
    switch (ref.kind) {
        case RefValue::True:
            EXPECT_EQ(v, FieldValue::TRUE_VALUE) << where;
            return;
        case RefValue::False:
            EXPECT_EQ(v, FieldValue::FALSE_VALUE) << where;
            return;
        case RefValue::String:
            ASSERT_EQ(v->getFieldType(), FIELD_STRING) << where;
            EXPECT_EQ(v->asString(), ref.text) << where;
            return;
        case RefValue::Number: {
            ASSERT_EQ(v->getFieldType(), FIELD_NUMBER) << where;
            EXPECT_EQ(v->asString(), ref.text) << where;
            const bool integer = ref.text.find_first_of(".eE") == std::string::npos;
            EXPECT_EQ(static_cast<const NumberData*>(v)->isInteger(), integer) << where;
            if (integer)
                EXPECT_EQ(v->longlongValue(), std::strtoll(ref.text.c_str(), nullptr, 10)) << where;
            else
                EXPECT_EQ(v->doubleValue(), std::strtod(ref.text.c_str(), nullptr)) << where;
            return;
        }
        case RefValue::Array: {
            ASSERT_EQ(v->getFieldType(), FIELD_LIST) << where;
            const ListData& list = v->asList();
            int32_t i = 0;
            for (const RefValue& e : ref.elements) {
                if (e.kind == RefValue::Null)
                    continue;
                expectSame(e, list.getElement(i).get(), where + "[" + std::to_string(i) + "]");
                ++i;
            }
            EXPECT_EQ(list.getCount(), i) << where;
            return;
        }
        case RefValue::Object: {
            ASSERT_EQ(v->getFieldType(), FIELD_RECORD) << where;
            // A null member is left out: an earlier member of its name stays.
            std::map<std::string, const RefValue*> last;
            for (const auto& [name, member] : ref.members) {
                if (member.kind != RefValue::Null)
                    last[name] = &member;
            }
            const RecordData& record = v->asRecord();
            for (const auto& [name, member] : last)
                expectSame(*member, record.getFieldValue(name).get(), where + "." + name);
            const size_t kept = last.size();
            EXPECT_EQ(static_cast<size_t>(record.getFieldCount()), kept) << where;
            return;
        }
        case RefValue::Null:
            ADD_FAILURE() << where << ": a null was kept";
            return;
    }
}

TEST_F(JsonMessageCorpus, RandomDocumentsReadAsAPlainDescentReadsThem) {
    // One parser for every document, as a connection keeps one: what it keeps between parses
    // (the names of the last records at each depth) must not leak into the next.
    int deepDocuments = 0;
    int longDocuments = 0;
    for (uint32_t seed = 1; seed <= 300; ++seed) {
        RandomDocument maker(seed);
        const std::string text = maker.make();
        deepDocuments += maker.maxDepth() > 40;
        longDocuments += text.size() >= 4096;
        ErrorInfo error;
        auto message = parser.parseJsonMessage(text.data(), text.size(), 0, &error);
        ASSERT_TRUE(message) << "seed " << seed << ": " << error.getErrorMessage();
        const RefValue ref = RefReader(text).value();
        expectSame(ref, message.get(), "seed " + std::to_string(seed));
        if (::testing::Test::HasFailure())
            break;
    }
    // The bound on a document's containers keeps the deep ones (47 of the 300 seeds).
    EXPECT_GE(deepDocuments, 40);
    // Long texts have their shared values held by the reply rather than counted by each record,
    // short ones not: both kinds are read.
    EXPECT_GE(longDocuments, 30);
    EXPECT_GE(300 - longDocuments, 30);
    // Nesting stays bounded.
    const int limit = JsonUtil::MAX_NESTING_DEPTH;
    const std::string deep = "{\"a\":" + std::string(limit, '[') + std::string(limit, ']') + "}";
    ErrorInfo error;
    EXPECT_FALSE(parser.parseJsonMessage(deep.data(), deep.size(), 0, &error));
    const std::string within =
        "{\"a\":" + std::string(limit - 1, '[') + std::string(limit - 1, ']') + "}";
    EXPECT_TRUE(parser.parseJsonMessage(within.data(), within.size(), 0, &error));
}

TEST_F(JsonMessageCorpus, RoundTripsAgreeWithPython) {
    const auto names = jsonCorpusNames("valid");
    ASSERT_GE(names.size(), 20u);
    for (const std::string& name : names) {
        const std::string text = readJsonCorpusFile("valid/" + name + ".json");
        const std::string model = readJsonCorpusFile("valid/" + name + ".model");
        RefCountedPtr<FieldValue> root;
        const std::string written = roundTrip(text, root);
        EXPECT_TRUE(written == model) << name << ": expected\n"
                                      << model.substr(0, 400) << "\nbut wrote\n"
                                      << written.substr(0, 400);
        std::string numbers;
        collectNumbers(root.get(), numbers);
        EXPECT_EQ(numbers, readJsonCorpusFile("valid/" + name + ".numbers")) << name;
        // What we write reads back to the same text.
        RefCountedPtr<FieldValue> again;
        EXPECT_TRUE(roundTrip(written, again) == written) << name << " is not stable";
    }
}

TEST_F(JsonMessageCorpus, MalformedDocumentsReportTheReadersError) {
    for (const std::string& name : jsonCorpusNames("malformed")) {
        const std::string text = readJsonCorpusFile("malformed/" + name + ".json");
        ErrorInfo error;
        EXPECT_FALSE(parser.parseJsonMessage(text.data(), text.size(), 0, &error)) << name;
        EXPECT_EQ(error.getErrorCode(), 7) << name;
        EXPECT_EQ(error.getErrorMessage().rfind("invalid message data near position ", 0), 0u)
            << name << ": " << error.getErrorMessage();
    }
}

}  // namespace
}  // namespace kxl
