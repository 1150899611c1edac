/*
 * Checks the field-path lookup, the value makers, the wrapping into list messages and the text
 * dump, and pins the texts of the shared constants. Records, lists and messages are put together
 * in memory, handed to the utility, and the result is compared as text, as an object identity or
 * as the complete dump. The deep-nesting test gets its message from the JSON parser instead and
 * also measures processor time. No test leaves state behind for another, so their order does not
 * matter.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>

#include "kxtest/CpuTime.h"
#include "tradeagent-api/JsonMessageParser.h"
#include "tradeagent-api/JsonUtil.h"
#include "tradeagent-api/ListDataImpl.h"
#include "tradeagent-api/MappedMessage.h"
#include "tradeagent-api/MappedRecordData.h"
#include "tradeagent-api/NumberData.h"
#include "tradeagent-api/SimpleObjectCache.h"
#include "tradeagent-api/StringData.h"
#include "tradeagent-api/VodavoZeverConstants.h"
#include "tradeagent-api/VodavoZeverUtil.h"

using namespace kxl;

namespace {

using Util = VodavoZeverUtil;

// Makes a record with the single field "price", whose text tells the records apart in the path
// results. The callers keep the returned pointer where they later compare identities.
RefCountedPtr<MappedRecordData> order(const char* price) {
    RefCountedPtr<MappedRecordData> r(new MappedRecordData());
    r->setFieldValue("price", price);
    return r;
}

TEST(VodavoZeverUtil, FieldPaths) {
    MappedRecordData root;
    RefCountedPtr<ListDataImpl> orders(new ListDataImpl("orders"));
    auto first = order("100");
    auto second = order("200");
    orders->addElement(first.get());
    orders->addElement(second.get());
    // A null element still takes up an index: [2] lies inside the list and [3] is the first index
    // outside it. Both lookups give null, but for different reasons.
    orders->addElement(nullptr);
    root.setFieldValue("orders", orders);
    // The field exists with a null value, and a path to it gives the same null as a path to an
    // absent field. The cast gives the null its type, as setFieldValue is also called with text
    // and with counted pointers.
    root.setFieldValue("nothing", static_cast<FieldValue*>(nullptr));
    RefCountedPtr<MappedMessage> nested(new MappedMessage());
    nested->setFieldValue("inner", order("300"));
    nested->addSubMessage(new MappedMessage());  // never searched by paths
    root.setFieldValue("msg", nested);

    struct Case {
        const char* path;
        const char* price;  // the expected value's text; "<record:N>" for order N; null: null
    };
    // "orders[1]/price" is walked as two segments: "orders[1]" takes element 1 of the list, the
    // record with 200, and "price" reads its field. A step that cannot be taken makes the whole
    // result null, as in "orders[1]/price/more", where the text value 200 has no fields to search.
    const Case cases[] = {
        {"orders[1]/price", "200"},
        {"orders[0]/price", "100"},
        {"/orders[0]/price", "100"},   // a leading empty segment is dropped
        {"orders[2]/price", nullptr},  // null element
        {"orders[3]/price", nullptr},  // outside the list
        {"orders[-1]/price", nullptr},
        {"orders[99999999999]/price", nullptr},
        {"orders/price", nullptr},   // a list is not a record
        {"orders[1", nullptr},       // no closing bracket
        {"orders[x]/price", "100"},  // a non-number index reads 0
        {"orders[1]/price/more", nullptr},
        {"orders[1]/", nullptr},
        {"absent", nullptr},
        {"absent/price", nullptr},
        {"nothing", nullptr},
        {"msg/inner/price", "300"},  // messages are records
        {"price[0]", nullptr},       // not a list
        {"", nullptr},
    };
    for (const Case& c : cases) {
        RefCountedPtr<FieldValue> v = Util::getFieldValueWithPath(root, c.path);
        if (!c.price) {
            EXPECT_TRUE(v.isNull()) << c.path;
        } else {
            // The assertion leaves the test on a null result, before the next line dereferences
            // it.
            ASSERT_FALSE(v.isNull()) << c.path;
            EXPECT_EQ(v->asString(), c.price) << c.path;
        }
    }
    // A path may end on a record or a list. The result is then the stored object itself, not a
    // copy, so a change made through it is seen in the tree.
    EXPECT_EQ(Util::getFieldValueWithPath(root, "orders[1]"), second.get());
    EXPECT_EQ(Util::getFieldValueWithPath(root, "orders"), orders.get());
    // With a count of zero the result is null, and the array pointer may be null too.
    EXPECT_TRUE(Util::getFieldValueWithPath(root, 0, nullptr).isNull());
    // Segments that are already split may still carry an index in brackets.
    const std::string segments[] = {"orders[0]", "price"};
    EXPECT_EQ(Util::getFieldValueWithPath(root, 2, segments)->asString(), "100");
}

TEST(VodavoZeverUtil, ValueMakersAndListMessages) {
    EXPECT_EQ(Util::stringFieldValue("abc")->asString(), "abc");
    EXPECT_EQ(Util::stringFieldValue("abcdef", 2)->asString(), "ab");
    // Exactly one reference is expected right after the making; a surplus one would keep the value
    // alive after its holder has let go.
    EXPECT_EQ(Util::stringFieldValue(std::string("x"))->getRefCount(), 1);
    // A bare number asks for an empty buffer of at least that capacity: 10 gives size 0 and
    // capacity 12. Code must therefore not take the capacity for the requested length.
    auto raw = Util::rawFieldValue(uint32_t{10});
    EXPECT_EQ(raw->getSize(), 0u);
    EXPECT_EQ(raw->getCapacity(), 12u);
    auto copied = Util::rawFieldValue("abc", 3);
    EXPECT_EQ(copied->getSize(), 3u);

    auto list = MappedMessage::createListMessage(2);
    RefCountedPtr<VodavoZeverMessage> asMessage(list);
    EXPECT_TRUE(Util::isListMessage(*list));
    // A message that is already a list comes back as the same object, so repeated conversion does
    // not nest lists.
    EXPECT_EQ(Util::toListMessage(asMessage), asMessage);

    RefCountedPtr<VodavoZeverMessage> reply(new MappedMessage());
    reply->header().setMessageKind(MESSAGE_REPLY);
    // The type id contains "List", yet the message is not a list message: the name does not
    // decide.
    reply->header().setMessageTypeId("order/List");
    EXPECT_FALSE(Util::isListMessage(*reply));
    // The wrapper is a new message that takes over the kind of the reply and holds the reply
    // itself, not a copy, as sub-message 0.
    auto wrapped = Util::toListMessage(reply);
    EXPECT_NE(wrapped, reply);
    EXPECT_TRUE(Util::isListMessage(*wrapped));
    EXPECT_EQ(wrapped->header().getMessageKind(), MESSAGE_REPLY);
    ASSERT_EQ(wrapped->getSubMessageCount(), 1);
    EXPECT_EQ(wrapped->getSubMessage(0), reply);
}

TEST(VodavoZeverUtil, DumpOfARequest) {
    MappedMessage request;
    request.header().setMessageKind(MESSAGE_REQUEST);
    request.header().setMessageTypeId("login/Login");
    request.setFieldValue("loginId", "abc");
    // At level 0 the header and body braces stand at the margin and the fields four spaces in. An
    // empty header still prints its braces, and lines end in CR LF.
    EXPECT_EQ(Util::dumpMessage(0, request),
              "[request]login/Login=<\r\n"
              "header={\r\n"
              "}\r\n"
              "body={\r\n"
              "    loginId=<abc>\r\n"
              "}\r\n"
              ">\r\n");
}

TEST(VodavoZeverUtil, DumpOfNestedValuesAndListMessages) {
    RefCountedPtr<MappedMessage> notice(new MappedMessage());
    notice->header().setMessageKind(MESSAGE_NOTICE);
    notice->header().setMessageTypeId("price");
    notice->header().setFieldValue("seq", "9");
    RefCountedPtr<ListDataImpl> rates(new ListDataImpl("rate"));
    RefCountedPtr<MappedRecordData> rate(new MappedRecordData());
    rate->setFieldValue("bid", "150.01");
    rates->addElement(rate.get());
    rates->addElement(nullptr);
    rates->addElement(new StringData("s"));
    notice->setFieldValue("rates", rates);
    notice->setFieldValue("count", new NumberData(2));
    notice->setFieldValue("none", static_cast<FieldValue*>(nullptr));
    auto raw = VodavoZeverUtil::rawFieldValue("abcd", 4);
    notice->setFieldValue("raw", raw);

    // The dump of raw data shows the buffer's address, which differs from run to run, so the
    // expected text is formatted from the live buffer.
    char rawText[96];
    std::snprintf(rawText, sizeof rawText, "<4 bytes of raw data@%p>",
                  static_cast<void*>(raw->getBuffer()));
    // Fields appear in the order of their names (count, none, rates, raw), not in the order they
    // were set (rates, count, none, raw). A number value is dumped as <unknown>, not as 2.
    const std::string body = std::string("{\r\n") +
                             "        count=<unknown>\r\n"
                             "        none=null\r\n"
                             "        rates=List(3)<rate>=[\r\n"
                             "            [0]={\r\n"
                             "                bid=<150.01>\r\n"
                             "            }\r\n"
                             "            [1]=null\r\n"
                             "            [2]=<s>\r\n"
                             "        ]\r\n"
                             "        raw=" +
                             rawText + "\r\n" + "    }";
    // Level 1 shifts each line by four spaces, which puts the fields at eight. The brace after
    // "body=" continues a line and so gets no indentation of its own.
    EXPECT_EQ(Util::dumpMessage(1, *notice),
              "    [notice]price=<\r\n"
              "    header={\r\n"
              "        seq=<9>\r\n"
              "    }\r\n"
              "    body=" +
                  body + "\r\n" + "    >\r\n");

    // The argument 2 creates no entries by itself: after two additions the dump counts (2), and
    // the null sub-message is one of them.
    auto list = MappedMessage::createListMessage(2);
    list->header().setMessageKind(MESSAGE_REPLY);
    RefCountedPtr<MappedMessage> sub(new MappedMessage());
    sub->header().setMessageTypeId("order/Detail");
    sub->setFieldValue("id", "7");
    list->addSubMessage(sub.get());
    list->addSubMessage(nullptr);
    // A sub-message is shown by its type id and body fields only, without a kind or a header
    // block.
    EXPECT_EQ(Util::dumpMessage(0, *list),
              "[reply][](2)=[\r\n"
              "    [0]order/Detail={\r\n"
              "        id=<7>\r\n"
              "    }\r\n"
              "    [1]=null\r\n"
              "]\r\n");
}

// Guards the dump that cost the cube of the nesting depth: a reply of 1 KB holding 511 nested
// lists (the deepest the JSON reader takes) kept the UI thread for seconds at verbose level 3.
// The dump is a megabyte of text, as its indentation grows with the depth; it is built in
// time in proportion to that text.
TEST(VodavoZeverUtil, DumpOfDeeplyNestedListsIsTheSameTextWithoutTheCubicCost) {
    // The object around the lists uses up one level of the reader's limit, which leaves one less
    // for the lists.
    const int depth = JsonUtil::MAX_NESTING_DEPTH - 1;
    const std::string reply =
        "{\"rates\":" + std::string(depth, '[') + std::string(depth, ']') + "}";
    // The parser is given the cache's address, so the cache is declared first and destroyed last.
    SimpleObjectCache cache{SimpleObjectCache::defaultRawDataConverter()};
    JsonMessageParser parser(&cache);
    RefCountedPtr<MappedMessage> message =
        parser.parseJsonMessage(reply.data(), reply.size(), 0, nullptr);
    ASSERT_TRUE(message);
    message->header().setMessageKind(MESSAGE_REPLY);
    message->header().setMessageTypeId("price/GetLatestPrice");

    // List k (1 for the outermost, whose element type the reader names after its field) stands
    // at indentation level k and holds list k + 1 as its element [0], one level deeper; the
    // innermost is empty.
    const auto spaces = [](int level) { return std::string(4 * level, ' '); };
    std::string lists;
    // With a depth of 3 this loop writes "List(1)<rates>=[", then "[0]=List(1)<>=[" at 8 spaces,
    // then "[0]=" at 12. The innermost "List(0)<>=[" follows with its bracket at 12, and the
    // closing loop adds brackets at 8 and 4.
    for (int k = 1; k < depth; ++k) {
        lists += std::string(k == 1 ? "List(1)<rates>=[\r\n" : "List(1)<>=[\r\n") + spaces(k + 1) +
                 "[0]=";
    }
    lists += "List(0)<>=[\r\n" + spaces(depth) + "]";
    for (int k = depth - 1; k >= 1; --k) {
        lists += "\r\n" + spaces(k) + "]";
    }
    const std::string expected =
        "[reply]price/GetLatestPrice=<\r\nheader={\r\n}\r\nbody={\r\n"
        "    rates=" +
        lists + "\r\n}\r\n>\r\n";

    std::string dump;
    // Only the dump runs inside the measured call; parsing and building the expected text stay
    // outside the time limit.
    const std::chrono::nanoseconds took =
        kxtest::ThreadCpuTimeOf([&] { dump = Util::dumpMessage(0, *message); });
    // Sizes and a plain truth value are compared, so that a mismatch prints two numbers and 200
    // characters instead of two texts of a megabyte each.
    EXPECT_EQ(dump.size(), expected.size());
    EXPECT_TRUE(dump == expected) << dump.substr(0, 200);
    // Some milliseconds of processor time for the megabyte; the cubic build took seconds. (Wall
    // time would also count the waits for a processor on a loaded machine.)
    EXPECT_LT(took, std::chrono::milliseconds(500))
        << std::chrono::duration_cast<std::chrono::milliseconds>(took).count()
        << " ms of processor time";
}

// The texts are compared with literals, so changing a constant fails here. The two path delimiters
// are checked separately, as each could change without the other.
TEST(VodavoZeverConstants, Texts) {
    EXPECT_EQ(VodavoZeverConstants::WILDCARD, "*");
    EXPECT_EQ(VodavoZeverConstants::FIELD_PATH_DELIMITER, "/");
    EXPECT_EQ(VodavoZeverConstants::XML_ELEMENT_PATH_DELIMITER, "/");
    EXPECT_EQ(VodavoZeverConstants::EMPTY_STRING, "");
    EXPECT_EQ(VodavoZeverConstants::FLDNAME_RAW_BODY, "__raw__body__");
    EXPECT_EQ(VodavoZeverConstants::FLDNAME_EXTRA_DATA, "__extra_raw__body__");
    EXPECT_EQ(VodavoZeverConstants::ErrorDomain_VodavoZever, "kaxiokit.ErrorDomain.VodavoZever");
}

}  // namespace
