// Round trips through the value model against the corpus: reading a document into a message
// (or list) and writing it back must give what Python's json module makes of it, and every
// number must hold the value Python reads.

#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "JsonCorpus.h"
#include "tradeagent-api/ErrorInfo.h"
#include "tradeagent-api/JsonMessageParser.h"
#include "tradeagent-api/JsonMessageSerializer.h"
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
