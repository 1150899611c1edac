// Loading the message-definition file.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>

#include "WireTestSupport.h"
#include "tradeagent-api/DataTypeDef.h"
#include "tradeagent-api/ErrorInfo.h"
#include "tradeagent-api/FieldDef.h"
#include "tradeagent-api/MessageDefManager.h"
#include "tradeagent-api/VodavoZeverConstants.h"
#include "wire/MessageConverter.h"

using kxl::ErrorInfo;
using kxl::MessageConverter;
using testing::HasSubstr;
using testing::StartsWith;

namespace {

const char kHeads[] = "commonRequestHead: {}, commonResponseHead: {},\n";

// Looks up the type first and the field second, and returns null instead of dereferencing an
// unknown type.
const kxl::FieldDef* fieldOf(const MessageConverter& converter, const char* type,
                             const char* field) {
    const kxl::MessageTypeDef* def = converter.getMessageDefManager().getMessageDefByName(type);
    return def ? def->getFieldDef(field) : nullptr;
}

// Loads the real definition file and samples it. A failed load ends the test at once, because the
// lookups that follow dereference what they find.
TEST(MessageDefLoader, ShippedCatalogueLoads) {
    MessageConverter converter;
    ErrorInfo error;
    ASSERT_TRUE(converter.loadMessageDef(kxtest::shippedDefinitionFile().c_str(), &error))
        << error.getErrorMessage();
    const kxl::MessageDefManager& defs = converter.getMessageDefManager();
    for (const char* name :
         {"commonRequestHead", "commonResponseHead", "price", "tradeprice", "login/Login",
          "login/GetAgreementDocumentPdf", "util/GetAllProductList"}) {
        EXPECT_NE(defs.getMessageDefByName(name), nullptr) << name;
    }
    // This count is exact, so adding or removing a definition in the shipped file means changing
    // it here too.
    EXPECT_EQ(defs.getMessageDefList().size(), 75u);

    const kxl::MessageTypeDef* login = defs.getMessageDefByName("login/Login");
    EXPECT_EQ(login->getKind(), "reply");
    EXPECT_EQ(login->getMessageTypeId(), "login/Login");
    // Checked by position rather than by name, so the order of the field list matters here.
    EXPECT_EQ(login->getFieldDefList()[0]->getName(), "loginId");

    const kxl::FieldDef* serial = fieldOf(converter, "commonRequestHead", "serialNo");
    ASSERT_NE(serial, nullptr);
    EXPECT_EQ(serial->getMaxSize(), 40);
    // Simple types are compared by address: the loader has to hand out the shared type object, not
    // an equal copy.
    EXPECT_EQ(serial->getType(), kxl::SimpleTypeDef::STRING_TYPE());
    EXPECT_EQ(fieldOf(converter, "reference/GetOrderList", "pageSize")->getType(),
              kxl::SimpleTypeDef::DECIMAL_TYPE());

    const kxl::FieldDef* products = fieldOf(converter, "price/GetLatestPrice", "productIdList");
    ASSERT_NE(products, nullptr);
    // The static_cast below checks nothing at run time, so the list type must be established
    // before it. The record check on the element guards the second cast in the same way.
    ASSERT_TRUE(products->getType()->isListType());
    const auto* element =
        static_cast<const kxl::ListTypeDef*>(products->getType())->getElementTypeDef();
    ASSERT_TRUE(element && element->isRecordType());
    EXPECT_NE(static_cast<const kxl::RecordTypeDef*>(element)->getFieldDef("productId"), nullptr);
}

// A spec without brackets gives size -1, while empty brackets give 0, so the two stay
// distinguishable. Blanks around the name and the number are dropped, and so is text after the
// closing bracket. The number may be decimal, hexadecimal or octal: 0x14 is 1*16+4 and 024 is
// 2*8+4, both 20.
TEST(MessageDefLoader, SimpleTypeSizes) {
    struct Case {
        const char* spec;
        const char* name;
        int size;
    } cases[] = {{"string", "string", -1},           {"string[20]", "string", 20},
                 {" string [ 20 ] x", "string", 20}, {"string[0x14]", "string", 20},
                 {"number[024]", "number", 20},      {"string[]", "string", 0}};
    for (const Case& c : cases) {
        // A starting value that no case expects, so a parser that left the size untouched would
        // fail the comparison.
        int size = 99;
        ErrorInfo error;
        EXPECT_EQ(MessageConverter::parseSimpleTypeSpec(c.spec, &size, &error), c.name) << c.spec;
        EXPECT_EQ(size, c.size) << c.spec;
        EXPECT_FALSE(error.hasError()) << c.spec;
    }
    int size = 0;
    ErrorInfo error;
    // On failure the returned name is empty and the error is filled in. The message quotes the
    // spec without its leading blanks.
    EXPECT_EQ(MessageConverter::parseSimpleTypeSpec("  string[20", &size, &error), "");
    EXPECT_EQ(error.getErrorCode(), kxl::VodavoZeverConstants::ERR_UnexpectedError);
    EXPECT_EQ(error.getErrorMessage(),
              "no matching ] while specifing size of a string type(string[20)");
}

// One definition covers the accepted shapes: a comment line, unquoted names, a nested record,
// lists of records, of lists and of strings, an empty list and trailing commas.
TEST(MessageDefLoader, FileStructure) {
    kxtest::ScratchFile file(
        std::string(kHeads) +
        "# a comment\n"
        "a : { s: \"string[5]\", r: { x: \"number\" }, l: [ { y: \"string\" } ],\n"
        "      ll: [ [\"string\"] ], c: [\"string[3]\"], e: [], },\n"
        "a : { other: \"string\" }\n");
    MessageConverter converter;
    ErrorInfo error;
    ASSERT_TRUE(converter.loadMessageDef(file.path().c_str(), &error)) << error.getErrorMessage();
    // An unquoted name keeps the blank before its colon; the second member of that name is ignored.
    EXPECT_EQ(converter.getMessageDefManager().getMessageDefByName("a"), nullptr);
    const kxl::MessageTypeDef* a = converter.getMessageDefManager().getMessageDefByName("a ");
    ASSERT_NE(a, nullptr);
    // The six are s, r, l, ll, c and e; the comma after e adds no empty field.
    ASSERT_EQ(a->getFieldCount(), 6u);
    EXPECT_EQ(a->getFieldDef("other"), nullptr);
    EXPECT_EQ(a->getFieldDef("s")->getMaxSize(), 5);
    // The file gives only a field name, and getNameJa returns that same name.
    EXPECT_EQ(a->getFieldDef("s")->getNameJa(), "s");
    // The qualified name joins the type name and the field name with a dot, so the blank kept in
    // the type name shows up before the dot.
    EXPECT_EQ(a->getFieldDef("s")->getQualifiedName(), "a .s");
    EXPECT_TRUE(a->getFieldDef("r")->getType()->isRecordType());
    // A record or list written inline takes the name of its field, whereas a record that is a list
    // element has an empty name.
    EXPECT_EQ(a->getFieldDef("r")->getType()->getName(), "r");
    const auto* list = static_cast<const kxl::ListTypeDef*>(a->getFieldDef("l")->getType());
    EXPECT_EQ(list->getName(), "l");
    EXPECT_EQ(list->getElementTypeDef()->getName(), "");
    const auto* nested = static_cast<const kxl::ListTypeDef*>(a->getFieldDef("ll")->getType());
    EXPECT_TRUE(nested->getElementTypeDef()->isListType());
    const auto* counted = static_cast<const kxl::ListTypeDef*>(a->getFieldDef("c")->getType());
    EXPECT_EQ(counted->getElementTypeDef(), kxl::SimpleTypeDef::STRING_TYPE());
    // Inside a list, the bracketed number goes to the list as its length of count. The element
    // type stays the plain shared string type.
    EXPECT_EQ(counted->getLengthOfCount(), 3u);
    // An empty list is accepted and has no element type, so code that walks the types must expect
    // null here.
    EXPECT_EQ(
        static_cast<const kxl::ListTypeDef*>(a->getFieldDef("e")->getType())->getElementTypeDef(),
        nullptr);
}

struct BadFile {
    const char* what;
    std::string content;
    int code;
    const char* message;   // the text the message starts with
    const char* location;  // where the message says the fault is
};

// Each row holds one fault, and the loop checks the code, the start of the message, the place and
// the file path.
TEST(MessageDefLoader, MalformedFilesNameTheFaultAndItsPlace) {
    // All rows expect this code, even the missing bracket, for which parseSimpleTypeSpec on its
    // own reports ERR_UnexpectedError. The loader wraps that message and sets its own code.
    const int invalid = kxl::VodavoZeverConstants::ERR_InvalidMessageData;
    // Positions count from zero over the whole file. In the syntax error row, 47 characters of
    // heads, 5 for the opening line of a, 14 for the b line and 2 blanks lead to 68, the c that
    // should have followed a comma. In places such as a.f[], the brackets mean an element of list
    // f.
    const BadFile cases[] = {
        {"enclosing braces", "{ commonRequestHead: {} }", invalid,
         "invalid message data near position 0: tag '\"' is expected, but was <{ commonRequestHead",
         "line 1"},
        {"syntax error on a later line",
         std::string(kHeads) + "a: {\n  b: \"string\"\n  c: \"string\" }", invalid,
         "invalid message data near position 68: tag ',' is expected", "line 4"},
        {"missing bracket", std::string(kHeads) + "a: { f: \"string[20\" }", invalid,
         "invalid simple type definition <string[20>: no matching ] while specifing size of a "
         "string "
         "type(string[20)",
         "at a.f"},
        {"unknown type", std::string(kHeads) + "a: { f: \"String\" }", invalid,
         "unexpected type name String for f", "at a.f"},
        {"two element types", std::string(kHeads) + "a: { f: [\"string\", \"number\"] }", invalid,
         "unexpected json string value number: type for the enclosing list type f has already been "
         "defined",
         "at a.f[]"},
        {"two element records",
         std::string(kHeads) + "a: { f: [ { x: \"string\" }, { y: \"string\" } ] }", invalid,
         "unexpected json object: duplicated element type definition for list field f", "at a.f[]"},
        {"two element arrays", std::string(kHeads) + "a: { f: [ [\"string\"], [\"string\"] ] }",
         invalid, "unexpected json array: duplicated element type definition for list field f",
         "at a.f[]"},
        {"boolean", std::string(kHeads) + "a: { f: true }", invalid,
         "unexpected boolean value true", "at a.f"},
        {"number", std::string(kHeads) + "a: { f: 12 }", invalid, "unexpected number value 12",
         "at a.f"},
        {"null", std::string(kHeads) + "a: { f: null }", invalid, "unexpected null value",
         "at a.f"},
        {"string at the top", std::string(kHeads) + "a: \"string\"", invalid,
         "unexpected root level string value <string> ", "at a"},
        {"array at the top", std::string(kHeads) + "a: [ {} ]", invalid,
         "unexpected json array a: an object json value is expected", "at a"},
        {"field defined twice", std::string(kHeads) + "a: { f: \"string\", f: \"number\" }",
         invalid, "unexpected error occurred", "at a.f"},
        // The reader stops before a closing brace at the top level; reading again from there
        // would never end.
        {"closing brace at the top", std::string(kHeads) + "a: {} }\nb: {}", invalid,
         "unexpected '}' at the top level", "line 2"},
        {"empty file", "", invalid, "message definition file", "is empty"},
    };
    for (const BadFile& c : cases) {
        kxtest::ScratchFile file(c.content);
        // A new converter for each row keeps definitions read from one file out of the next.
        MessageConverter converter;
        // The component code is set by the caller, and the loader must keep it while filling in
        // domain, code and message.
        ErrorInfo error(1);
        EXPECT_FALSE(converter.loadMessageDef(file.path().c_str(), &error)) << c.what;
        EXPECT_EQ(error.getComponentCode(), 1) << c.what;
        EXPECT_EQ(error.getDomain(), kxl::VodavoZeverConstants::ErrorDomain_VodavoZever) << c.what;
        EXPECT_EQ(error.getErrorCode(), c.code) << c.what;
        // Only the start is compared, because the place and the scratch file's path are also part
        // of the message.
        EXPECT_THAT(error.getErrorMessage(), StartsWith(c.message)) << c.what;
        EXPECT_THAT(error.getErrorMessage(), HasSubstr(c.location)) << c.what;
        EXPECT_THAT(error.getErrorMessage(), HasSubstr(file.path())) << c.what;
    }
}

// Only the reply head is absent here, yet the message names both heads, since one check covers the
// pair.
TEST(MessageDefLoader, MissingHeadsAndMissingFile) {
    kxtest::ScratchFile noReplyHead("commonRequestHead: {}, a: {}");
    MessageConverter converter;
    ErrorInfo error;
    EXPECT_FALSE(converter.loadMessageDef(noReplyHead.path().c_str(), &error));
    EXPECT_EQ(error.getErrorCode(), kxl::VodavoZeverConstants::ERR_UnexpectedError);
    EXPECT_EQ(error.getErrorMessage(),
              "no message definition for commonRequestHead or commonResponseHead in file " +
                  noReplyHead.path());
    // What was read stays in the model, but nothing can be converted.
    EXPECT_NE(converter.getMessageDefManager().getMessageDefByName("a"), nullptr);

    // A separate error object, so nothing left by the first failure can satisfy the checks on the
    // second.
    ErrorInfo missing;
    EXPECT_FALSE(converter.loadMessageDef("/nonexistent/gwmessagedef.txt", &missing));
    // A file that cannot be opened is reported as a system error: the errno value is the code and
    // the bare strerror text is the message, without the path.
    EXPECT_EQ(missing.getDomain(), ErrorInfo::ErrorDomain_POSIX);
    EXPECT_EQ(missing.getErrorCode(), ENOENT);
    EXPECT_EQ(missing.getErrorMessage(), std::strerror(ENOENT));
}

}  // namespace
