// Every request the client builds against the shipped definition file, and the peers' codec
// against the client's converter.
//
// A field that a request sets but the definition file lacks is dropped from the wire without a
// word, so the table tests/data/gateway-requests.txt lists what every sender sets and this test
// fails for anything the file does not define.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "MessageDump.h"
#include "WireTestSupport.h"
#include "kxtest/PythonRunner.h"
#include "tradeagent-api/DataTypeDef.h"
#include "tradeagent-api/ErrorInfo.h"
#include "tradeagent-api/FieldDef.h"
#include "tradeagent-api/ListDataImpl.h"
#include "tradeagent-api/MappedMessage.h"
#include "tradeagent-api/MappedRecordData.h"
#include "tradeagent-api/MessageDefManager.h"
#include "wire/MessageConverter.h"

using kxl::ErrorInfo;
using kxl::MessageConverter;

namespace {

// One word of a table line after the request type, either a plain name or a name with its columns
// in brackets: "legs[a,b]" gives name "legs", isList true and columns "a" and "b". Empty brackets
// give a list without columns.
struct RequestField {
    std::string name;
    bool isList = false;
    std::vector<std::string> columns;  // of a list of records
};

// The text is kept beside its parsed form because the peers' check is handed the same notation,
// not the parsed fields.
struct RequestLine {
    std::string text;  // the line without its comment
    std::string type;
    std::vector<RequestField> fields;
};

// The head names stand apart from the requests because they go into the header of each message;
// their order is kept and compared.
struct RequestTable {
    std::vector<std::string> head;
    std::vector<RequestLine> requests;
};

// Splits each line at white space: the first word is the type, the rest are fields. A file that
// can't be opened gives an empty table rather than an error, which the count in SetUp catches.
RequestTable readRequestTable() {
    RequestTable table;
    std::ifstream in(kxtest::dataPath("gateway-requests.txt"));
    std::string line;
    while (std::getline(in, line)) {
        // Without a '#', find gives npos and substr keeps the whole line.
        line = line.substr(0, line.find('#'));
        std::istringstream words(line);
        std::string type;
        // Blank lines and lines holding only a comment have no first word.
        if (!(words >> type)) {
            continue;
        }
        // Cutting a comment off leaves the blanks before it, so they are trimmed here. A word has
        // been read by now, so there is a last non-blank character to find.
        RequestLine request{line.substr(0, line.find_last_not_of(" \t") + 1), type, {}};
        std::string word;
        while (words >> word) {
            RequestField field;
            const std::size_t open = word.find('[');
            field.name = word.substr(0, open);
            if (open != std::string::npos) {
                field.isList = true;
                // The count leaves out both brackets: "legs[a,b]" has 9 characters with '[' at 4,
                // so 9 - 4 - 2 = 3 characters, "a,b", remain. The columns must be written without
                // spaces, since a space would end the word.
                std::istringstream columns(word.substr(open + 1, word.size() - open - 2));
                std::string column;
                while (std::getline(columns, column, ',')) {
                    field.columns.push_back(column);
                }
            }
            if (type == "@head") {
                table.head.push_back(field.name);
            } else {
                request.fields.push_back(field);
            }
        }
        if (type != "@head") {
            table.requests.push_back(request);
        }
    }
    return table;
}

class GatewayRequests : public testing::Test {
protected:
    void SetUp() override {
        ErrorInfo error;
        ASSERT_TRUE(converter.loadMessageDef(kxtest::shippedDefinitionFile().c_str(), &error))
            << error.getErrorMessage();
        table = readRequestTable();
        // An empty or badly shortened table would let the loops over it pass without checking
        // anything.
        ASSERT_GT(table.requests.size(), 50u);
    }

    MessageConverter converter;
    RequestTable table;
};

// Collects every gap before failing, so one run names all the fields that the definition file
// lacks.
TEST_F(GatewayRequests, EveryFieldTheClientSetsIsDefined) {
    const kxl::MessageDefManager& defs = converter.getMessageDefManager();
    std::vector<std::string> missing;
    const kxl::MessageTypeDef* head = defs.getMessageDefByName("commonRequestHead");
    std::vector<std::string> headNames;
    for (const kxl::FieldDef* field : head->getFieldDefList()) {
        headNames.push_back(field->getName());
    }
    // Compares the vectors element by element, so a head field that is extra, missing or out of
    // order on either side fails.
    EXPECT_EQ(headNames, table.head);

    for (const RequestLine& request : table.requests) {
        const kxl::MessageTypeDef* def = defs.getMessageDefByName(request.type);
        // An unknown type is reported once by its name; its fields have nothing to be looked up
        // in.
        if (!def) {
            missing.push_back(request.type);
            continue;
        }
        for (const RequestField& field : request.fields) {
            const kxl::FieldDef* fd = def->getFieldDef(field.name);
            const std::string where = request.type + "." + field.name;
            if (!fd) {
                missing.push_back(where);
                continue;
            }
            if (!field.isList) {
                continue;
            }
            // This has to come before the cast below, which is valid only for a list type.
            if (!fd->getType()->isListType()) {
                missing.push_back(where + " (not a list)");
                continue;
            }
            const kxl::DataTypeDef* element =
                static_cast<const kxl::ListTypeDef*>(fd->getType())->getElementTypeDef();
            for (const std::string& column : field.columns) {
                // The order matters: the cast to a record type is reached only for an element that
                // exists and is a record. A list of plain values thus reports each column the
                // table gives it, while a list without columns passes with any element type.
                if (!element || !element->isRecordType() ||
                    !static_cast<const kxl::RecordTypeDef*>(element)->getFieldDef(column)) {
                    missing.push_back(where + "." + column);
                }
            }
        }
    }
    EXPECT_THAT(missing, testing::IsEmpty()) << "not in the definition file";
}

// The sample values of the peers' codec (gwwire.sample_value and sample_row_value).
std::string sampleValue(const std::string& name) {
    // The space and "&", "=", "+" and "%" change the meaning of a form body if they go out
    // unescaped, and the last bytes are two multi-byte UTF-8 characters. The field name in front
    // makes swapped values show.
    return name + " a+b&c=d%e,f/\xE6\x97\xA5\xE6\x9C\xAC";
}

// Encodes every request of the table with the client's converter and hands all of them to one
// Python run, which decodes the bodies.
TEST_F(GatewayRequests, PeersDecodeWhatTheClientEncodes) {
    std::string input;
    for (const RequestLine& request : table.requests) {
        auto message = kxtest::newRequest(request.type);
        for (const std::string& name : table.head) {
            message->header().setFieldValue(name, "h-" + name);
        }
        for (const RequestField& field : request.fields) {
            if (!field.isList) {
                message->setFieldValue(field.name, sampleValue(field.name));
                continue;
            }
            kxl::RefCountedPtr<kxl::ListDataImpl> list(new kxl::ListDataImpl(field.name));
            // Two rows with different values, such as "a#0" and "a#1", let a lost or swapped row
            // show. A list without columns is sent empty.
            for (int row = 0; !field.columns.empty() && row < 2; ++row) {
                kxl::RefCountedPtr<kxl::MappedRecordData> record(new kxl::MappedRecordData);
                for (const std::string& column : field.columns) {
                    record->setFieldValue(column, column + "#" + std::to_string(row));
                }
                list->addElement(record.get());
            }
            message->setFieldValue(field.name, list);
        }
        ErrorInfo error;
        const std::string body = converter.messageToCommonGwRawRequestData(*message, &error);
        ASSERT_FALSE(error.hasError()) << request.text << ": " << error.getErrorMessage();
        // One input line per request: its table text, a tab, then the encoded body.
        input += request.text + "\t" + body + "\n";
    }
    const kxtest::PythonResult result =
        kxtest::runPython({std::string(KX_PEERS_DIR) + "/gwwire.py", "check-requests",
                           kxtest::shippedDefinitionFile()},
                          input);
    EXPECT_EQ(result.exitCode, 0) << result.output << result.errors;
    // The exit code alone would not show requests that were passed over, so one output line is
    // expected for each. The cast avoids comparing the signed count with an unsigned size.
    EXPECT_EQ(std::count(result.output.begin(), result.output.end(), '\n'),
              static_cast<long>(table.requests.size()))
        << result.output;
}

// Reads the script's output as blocks: a "case" line with the name, a "body" line with the encoded
// reply, the lines of the expected dump, and "end", which triggers the comparison.
TEST_F(GatewayRequests, ClientDecodesWhatThePeersEncode) {
    const kxtest::PythonResult result =
        kxtest::runPython({std::string(KX_PEERS_DIR) + "/gwwire.py", "encode-replies",
                           kxtest::shippedDefinitionFile(), kxtest::dataPath("wire-replies.json")},
                          "");
    ASSERT_EQ(result.exitCode, 0) << result.errors;
    std::istringstream out(result.output);
    std::string line, name, body, dump;
    int cases = 0;
    while (std::getline(out, line)) {
        // rfind with position 0 tests only the start of the line, so it serves as a starts-with
        // check.
        if (line.rfind("case ", 0) == 0) {
            name = line.substr(5);
            body.clear();
            dump.clear();
        } else if (line.rfind("body ", 0) == 0) {
            body = line.substr(5);
        } else if (line == "end") {
            ++cases;
            // The prefix checked here is 18 characters long, which is the offset the next line
            // cuts at before decoding the form escapes.
            ASSERT_EQ(body.rfind("responseParameter=", 0), 0u) << name;
            const std::string text = kxtest::formDecode(body.substr(18));
            ErrorInfo error;
            auto reply = converter.parseCommonGwRawMessage(
                "reference/GetOrderList", text.data(), static_cast<unsigned>(text.size()), &error);
            ASSERT_TRUE(reply) << name << ": " << error.getErrorMessage();
            EXPECT_EQ(kxtest::dumpMessage(*reply), dump) << name;
        } else {
            // Lines are joined with a break between them and none after the last, the form in
            // which dumpMessage's text must match.
            dump += (dump.empty() ? "" : "\n") + line;
        }
    }
    // Output without complete cases would otherwise pass with nothing compared.
    EXPECT_GE(cases, 3);
}

// The two codec tests above lean on the Python side, so its own unit tests run here too. The test
// runner reports on the error stream, hence both streams in the failure text.
TEST(PeerCodec, OwnTestsPass) {
    const kxtest::PythonResult result = kxtest::runPython(
        {"-m", "unittest", "discover", "-s", KX_PEERS_DIR, "-p", "test_gwwire.py"}, "");
    EXPECT_EQ(result.exitCode, 0) << result.output << result.errors;
}

}  // namespace
