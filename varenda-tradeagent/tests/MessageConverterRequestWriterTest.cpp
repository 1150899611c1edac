// Request side of the gateway format: the POST body built from a request message.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <functional>

#include "WireTestSupport.h"
#include "tradeagent-api/ErrorInfo.h"
#include "tradeagent-api/ListDataImpl.h"
#include "tradeagent-api/MappedMessage.h"
#include "tradeagent-api/MappedRecordData.h"
#include "tradeagent-api/NumberData.h"
#include "tradeagent-api/RawDataImpl.h"
#include "tradeagent-api/StringData.h"
#include "tradeagent-api/VodavoZeverConstants.h"
#include "wire/MessageConverter.h"

using kxl::ErrorInfo;
using kxl::FieldValue;
using kxl::ListDataImpl;
using kxl::MappedMessage;
using kxl::MappedRecordData;
using kxl::RefCountedPtr;
using kxl::StringData;
using testing::EndsWith;
using testing::MatchesRegex;

namespace {

// Builds request messages, has the converter turn each into a POST body and checks the bytes or
// the refusal. The body is the prefix requestParameter= followed by form-encoded tokens joined by
// TABs: first the header fields, then the fields defined for the message type, with lists
// introduced by iteratorBase and a header of name, column count and row count. textList and row
// build the list and record values, and the layout checks go through plainText, which undoes the
// encoding so that the expected texts stay readable.
RefCountedPtr<ListDataImpl> textList(std::initializer_list<const char*> texts) {
    RefCountedPtr<ListDataImpl> list(new ListDataImpl);
    for (const char* t : texts) {
        list->addElement(new StringData(t));
    }
    return list;
}

// A cell value may be null, as in the record list case of FieldLayout. Callers hand the raw
// pointer of a temporary result to addElement, so they rely on the list keeping its own reference
// after the statement ends.
RefCountedPtr<MappedRecordData> row(
    std::initializer_list<std::pair<const char*, FieldValue*>> cells) {
    RefCountedPtr<MappedRecordData> record(new MappedRecordData);
    for (const auto& [name, value] : cells) {
        record->setFieldValue(name, value);
    }
    return record;
}

class GatewayRequestWriter : public testing::Test {
protected:
    void SetUp() override {
        ErrorInfo error;
        ASSERT_TRUE(
            converter.loadMessageDef(kxtest::dataPath("wire-example-def.txt").c_str(), &error))
            << error.getErrorMessage();
    }

    // The body with its prefix checked and removed, form-decoded: TAB-separated tokens.
    std::string plainText(const MappedMessage& message) {
        error = ErrorInfo();
        const std::string body = converter.messageToCommonGwRawRequestData(message, &error);
        EXPECT_FALSE(error.hasError()) << error.getErrorMessage();
        // rfind with position 0 can match only at the very start, which makes this a starts-with
        // check.
        EXPECT_EQ(body.rfind("requestParameter=", 0), 0u) << body;
        // 17 is the length of requestParameter=. The min keeps substr from throwing when the body
        // is shorter than that, for instance empty after an error.
        return kxtest::formDecode(body.substr(std::min<std::size_t>(body.size(), 17)));
    }

    kxl::MessageConverter converter;
    ErrorInfo error;
};

// Compares the encoded text itself, since plainText would hide a difference in escaping. codeList
// becomes 1 column by 2 rows, its column named code after the field name without List. itemList is
// 2 by 2; its second record has no qty, so the body ends in %09 with nothing behind it.
TEST_F(GatewayRequestWriter, WorkedExampleMatchesByteForByte) {
    auto message = kxtest::newRequest("sample/Echo");
    message->header().setFieldValue("loginId", std::string("u01"));
    message->header().setFieldValue("serialNo", std::string("7"));
    message->setFieldValue("memo", std::string("a b"));
    message->setFieldValue("codeList", textList({"X1", "X2"}));
    RefCountedPtr<ListDataImpl> items(new ListDataImpl("itemList"));
    items->addElement(row({{"code", new StringData("A")}, {"qty", new kxl::NumberData(2)}}).get());
    items->addElement(row({{"code", new StringData("B")}}).get());
    message->setFieldValue("itemList", items);

    ErrorInfo e;
    EXPECT_EQ(
        converter.messageToCommonGwRawRequestData(*message, &e),
        "requestParameter=loginId%09u01%09serialNo%097%09memo%09a+b%09iteratorBase%09codeList%"
        "2C1%2C2%09code%09X1%09X2%09iteratorBase%09itemList%2C2%2C2%09code%09qty%09A%092%09B%09");
    EXPECT_FALSE(e.hasError());
}

// fill works on a request that starts without fields. A non-empty text begins with its own TAB,
// because the head ends with the empty value of serialNo and no separator.
struct LayoutCase {
    const char* what;
    const char* type;
    std::function<void(MappedMessage&)> fill;
    const char* text;  // the decoded body after the head "loginId\t\tserialNo\t"
};

TEST_F(GatewayRequestWriter, FieldLayout) {
    const LayoutCase cases[] = {
        {"defined fields the message lacks are empty; an absent list is a simple item",
         "sample/Echo", [](MappedMessage&) {}, "\tmemo\t\tcodeList\t\titemList\t"},
        {"fields the definition lacks are not written", "sample/Echo",
         [](MappedMessage& m) { m.setFieldValue("extra", std::string("x")); },
         "\tmemo\t\tcodeList\t\titemList\t"},
        {"an empty list, whatever its definition", "sample/Echo",
         [](MappedMessage& m) {
             // The value decides the layout, not the field: memo is a simple item in the other
             // cases but is written as a list here. With no element to take columns from, both
             // counts are 0 and no column name follows.
             m.setFieldValue("memo", new ListDataImpl);
             m.setFieldValue("itemList", new ListDataImpl);
         },
         "\titeratorBase\tmemo,0,0\tcodeList\t\titeratorBase\titemList,0,0"},
        {"a number is written as its text", "sample/Echo",
         [](MappedMessage& m) { m.setFieldValue("memo", new kxl::NumberData(-12)); },
         "\tmemo\t-12\tcodeList\t\titemList\t"},
        {"simple lists name their column after the field without List", "sample/Lists",
         [](MappedMessage& m) {
             // Taking List off the name List leaves an empty column name, hence the two TABs
             // before a. names has no such ending and is used whole.
             m.setFieldValue("List", textList({"a"}));
             m.setFieldValue("names", textList({"b", "c"}));
         },
         "\titeratorBase\tList,1,1\t\ta\titeratorBase\tnames,1,2\tnames\tb\tc\trows\t"},
        {"record lists take their columns from the first row", "sample/Lists",
         [](MappedMessage& m) {
             // The columns are the first row's names in name order, a then b, though b was set
             // first. The second row has no a, so its first cell is empty, and its z is no column
             // and is dropped. The third row has a null a and no b, which gives two empty cells.
             RefCountedPtr<ListDataImpl> rows(new ListDataImpl);
             rows->addElement(row({{"b", new StringData("1")}, {"a", new StringData("2")}}).get());
             rows->addElement(row({{"b", new StringData("3")}, {"z", new StringData("9")}}).get());
             rows->addElement(row({{"a", nullptr}}).get());
             m.setFieldValue("rows", rows);
         },
         "\tList\t\tnames\t\titeratorBase\trows,2,3\ta\tb\t2\t1\t\t3\t\t"},
        {"a message type without fields", "sample/Empty", [](MappedMessage&) {}, ""},
    };
    for (const LayoutCase& c : cases) {
        auto message = kxtest::newRequest(c.type);
        c.fill(*message);
        EXPECT_EQ(plainText(*message), std::string("loginId\t\tserialNo\t") + c.text) << c.what;
    }
}

// Needs its own converter, because the definitions loaded by the fixture have header fields, which
// are written even when empty.
TEST_F(GatewayRequestWriter, EmptyHeadAndBodyGiveThePrefixAlone) {
    kxtest::ScratchFile defs("commonRequestHead: {}, commonResponseHead: {}, \"x/Y\": {}");
    kxl::MessageConverter plain;
    ErrorInfo e;
    ASSERT_TRUE(plain.loadMessageDef(defs.path().c_str(), &e)) << e.getErrorMessage();
    EXPECT_EQ(plain.messageToCommonGwRawRequestData(*kxtest::newRequest("x/Y"), &e),
              "requestParameter=");
}

// A space becomes +, so a real plus sign has to become %2B or it would be decoded as a space. The
// UTF-8 bytes E6 97 A5 are escaped one by one. The %09 on both sides of the expected text pins
// where the value starts and ends.
TEST_F(GatewayRequestWriter, EveryByteOutsideTheUnreservedSetIsEncoded) {
    auto message = kxtest::newRequest("sample/Echo");
    message->setFieldValue("memo", std::string("aZ09-_.~ &=+,%/\xE6\x97\xA5"));
    ErrorInfo e;
    const std::string body = converter.messageToCommonGwRawRequestData(*message, &e);
    EXPECT_THAT(body, testing::HasSubstr("%09memo%09aZ09-_.~+%26%3D%2B%2C%25%2F%E6%97%A5%09"));
}

// fill puts one fault into an empty request. message is matched as the end of the error text; the
// file name and line number before it are checked only by pattern.
struct WriterFailureCase {
    const char* what;
    const char* type;
    std::function<void(MappedMessage&)> fill;
    const char* message;  // the text after the source location
};

// The first element decides what a list is: a text makes it a simple list, a record makes it a
// record list, and null or another list is refused. Later elements have to match, and the index in
// the message, counted from 0, names the one that does not.
TEST_F(GatewayRequestWriter, RefusedRequests) {
    const WriterFailureCase cases[] = {
        {"no definition", "sample/Unknown", [](MappedMessage&) {},
         "no message definition for sample/Unknown"},
        {"record value", "sample/Echo",
         [](MappedMessage& m) { m.setFieldValue("memo", new MappedRecordData); },
         "unsupported data type for sample/Echo.memo"},
        {"raw value", "sample/Echo",
         [](MappedMessage& m) { m.setFieldValue("memo", new kxl::RawDataImpl("ab", 2)); },
         "unsupported data type for sample/Echo.memo"},
        {"simple list with a record later", "sample/Echo",
         [](MappedMessage& m) {
             auto list = textList({"a"});
             list->addElement(new MappedRecordData);
             m.setFieldValue("codeList", list);
         },
         "inconsistnet data type for sample/Echo.codeList[1]: a string or number is expected"},
        {"simple list with a null element", "sample/Echo",
         [](MappedMessage& m) {
             auto list = textList({"a"});
             list->addElement(nullptr);
             m.setFieldValue("codeList", list);
         },
         "inconsistnet data type for sample/Echo.codeList[1]: a string or number is expected"},
        {"record list whose first row has no fields", "sample/Echo",
         [](MappedMessage& m) {
             // The columns come from the first record, so one without fields leaves nothing to lay
             // the rows out by.
             RefCountedPtr<ListDataImpl> list(new ListDataImpl);
             list->addElement(new MappedRecordData);
             m.setFieldValue("itemList", list);
         },
         "invalid record value for the first element of sample/Echo.itemList(field count is 0)"},
        {"record list with a text later", "sample/Echo",
         [](MappedMessage& m) {
             RefCountedPtr<ListDataImpl> list(new ListDataImpl);
             list->addElement(row({{"code", new StringData("A")}}).get());
             list->addElement(new StringData("B"));
             m.setFieldValue("itemList", list);
         },
         "inconsistnet data type for sample/Echo.itemList[1]: a record is expected"},
        {"record list with a list cell", "sample/Echo",
         [](MappedMessage& m) {
             RefCountedPtr<ListDataImpl> list(new ListDataImpl);
             list->addElement(row({{"code", new ListDataImpl}}).get());
             m.setFieldValue("itemList", list);
         },
         "invalid data type for sample/Echo.itemList[0].code: a string or number is expected"},
        {"list of lists", "sample/Echo",
         [](MappedMessage& m) {
             RefCountedPtr<ListDataImpl> list(new ListDataImpl);
             list->addElement(new ListDataImpl);
             m.setFieldValue("codeList", list);
         },
         "unsupported element data type for sample/Echo.codeList"},
        {"list starting with null", "sample/Echo",
         [](MappedMessage& m) {
             RefCountedPtr<ListDataImpl> list(new ListDataImpl);
             list->addElement(nullptr);
             m.setFieldValue("codeList", list);
         },
         "unsupported element data type for sample/Echo.codeList"},
        // A TAB, CR or LF would shift every later token on the gateway's side.
        {"TAB in a value", "sample/Echo",
         [](MappedMessage& m) { m.setFieldValue("memo", std::string("a\tb")); },
         "invalid value for sample/Echo.memo: a TAB, CR or LF cannot be sent"},
        {"CR in a header value", "sample/Echo",
         [](MappedMessage& m) { m.header().setFieldValue("loginId", std::string("u\r")); },
         "invalid value for commonRequestHead.loginId: a TAB, CR or LF cannot be sent"},
        {"LF in a simple list", "sample/Echo",
         [](MappedMessage& m) {
             m.setFieldValue("codeList", textList({"a", "b\n"}));
         },
         "invalid value for sample/Echo.codeList[1]: a TAB, CR or LF cannot be sent"},
        {"TAB in a record list cell", "sample/Echo",
         [](MappedMessage& m) {
             RefCountedPtr<ListDataImpl> list(new ListDataImpl);
             list->addElement(row({{"code", new StringData("A\t1")}}).get());
             m.setFieldValue("itemList", list);
         },
         "invalid value for sample/Echo.itemList[0].code: a TAB, CR or LF cannot be sent"},
        {"TAB in a record list column", "sample/Echo",
         [](MappedMessage& m) {
             // Here the TAB is in the field name. Column names are sent as tokens too, so they are
             // checked like values; the message has no row index, as the name belongs to the whole
             // list.
             RefCountedPtr<ListDataImpl> list(new ListDataImpl);
             list->addElement(row({{"co\tde", new StringData("A")}}).get());
             m.setFieldValue("itemList", list);
         },
         "invalid value for sample/Echo.itemList.co\tde: a TAB, CR or LF cannot be sent"},
    };
    for (const WriterFailureCase& c : cases) {
        auto message = kxtest::newRequest(c.type);
        c.fill(*message);
        // The component code 1 comes from the caller and has to survive the failure, while the
        // converter sets domain and error code.
        ErrorInfo e(1);
        const std::string body = converter.messageToCommonGwRawRequestData(*message, &e);
        // No part of the body may come back, even when the fault lies in a later field than those
        // already laid out.
        EXPECT_EQ(body, "") << c.what;
        EXPECT_EQ(e.getComponentCode(), 1) << c.what;
        EXPECT_EQ(e.getDomain(), kxl::VodavoZeverConstants::ErrorDomain_VodavoZever) << c.what;
        EXPECT_EQ(e.getErrorCode(), kxl::VodavoZeverConstants::ERR_InvalidMessageData) << c.what;
        EXPECT_THAT(e.getErrorMessage(), MatchesRegex("^[A-Za-z]+\\.cpp: [0-9]+: .*")) << c.what;
        EXPECT_THAT(e.getErrorMessage(), EndsWith(std::string(": ") + c.message)) << c.what;
        RefCountedPtr<kxl::RefCounted> hint = e.getUserInfo(ErrorInfo::KxKey_ErrorTypeHint);
        // Stops on a missing hint, since the next check dereferences it.
        ASSERT_TRUE(hint) << c.what;
        EXPECT_EQ(static_cast<StringData*>(hint.get())->asString(),
                  ErrorInfo::ErrorType_SystemError);
    }
}

}  // namespace
