/*
 * Tests messages that combine named fields, a separate header object and an ordered list of
 * sub-messages. The list may hold the same message more than once and may hold null entries, and
 * each entry that is not null counts as one reference. Copies get a header of their own but share
 * the sub-messages. Most tests drive a list through insertions and removals, then compare its type
 * ids and reference counts with the expected state.
 */
#include <gtest/gtest.h>

#include <stdexcept>

#include "tradeagent-api/MappedMessage.h"
#include "tradeagent-api/StringData.h"

using namespace kxl;

namespace {

// Makes a message recognisable by its type id. Where a caller passes on only the raw pointer of
// the result, the temporary is released at the end of that statement, so the receiver must take
// its own reference.
RefCountedPtr<MappedMessage> named(const std::string& typeId) {
    RefCountedPtr<MappedMessage> m(new MappedMessage());
    m->header().setMessageTypeId(typeId);
    return m;
}

// The type ids of the sub-messages, in order.
std::vector<std::string> subTypes(const VodavoZeverMessage& m) {
    std::vector<std::string> types;
    for (int32_t i = 0; i < m.getSubMessageCount(); ++i) {
        auto sub = m.getSubMessage(i);
        // A null entry gets a visible marker, so it keeps its position in the result and differs
        // from a message whose type id is empty.
        types.push_back(sub ? sub->header().getMessageTypeId() : "<null>");
    }
    return types;
}

TEST(MappedMessage, NewMessageIsEmptyRequest) {
    MappedMessage m;
    EXPECT_EQ(m.getSubMessageCount(), 0);
    EXPECT_EQ(m.getFieldCount(), 0);
    EXPECT_EQ(m.header().getMessageTypeId(), "");
    EXPECT_EQ(m.header().getRequestId(), "");
    EXPECT_EQ(m.header().getMessageKind(), MESSAGE_REQUEST);
    // Type id, request id and kind are not counted as header fields; only values stored with
    // setFieldValue are.
    EXPECT_EQ(m.header().getFieldCount(), 0);
    EXPECT_EQ(m.getFieldType(), FIELD_RECORD);
    EXPECT_EQ(m.header().getFieldType(), FIELD_RECORD);
    EXPECT_EQ(&m.asRecord(), &m);
    // Reading an index that does not exist gives a null pointer instead of throwing.
    EXPECT_TRUE(m.getSubMessage(0).isNull());
    // Removals on a message without a sub-message list do nothing.
    m.removeSubMessage(&m);
    m.removeSubmessageAt(0);
    m.removeSubMessages(0, 3);
    m.removeAllSubMessages();
    EXPECT_EQ(m.getSubMessageCount(), 0);
}

TEST(MappedMessage, ListMessageAndSubMessageRemovals) {
    // The argument creates no entries: the count is still 0 right after the call.
    auto list = MappedMessage::createListMessage(50);
    EXPECT_EQ(list->header().getMessageTypeId(), "[]");
    EXPECT_EQ(VodavoZeverMessage::MSGTYPE_LIST_MESSAGE, "[]");
    EXPECT_EQ(list->getSubMessageCount(), 0);

    struct Case {
        int32_t from, count;
        std::vector<std::string> left;
    };
    // Each case starts from a, b, c. A count that runs past the end is cut off there, so {1, 10}
    // leaves only a. A start equal to the size removes nothing, and neither does a negative start:
    // {-1, 2} does not fall back to removing a.
    const Case cases[] = {
        {1, 10, {"a"}},          {0, 3, {}},
        {1, 1, {"a", "c"}},      {0, 2, {"c"}},
        {3, 1, {"a", "b", "c"}}, {-1, 2, {"a", "b", "c"}},
        {1, 0, {"a", "b", "c"}},
    };
    for (const Case& c : cases) {
        auto m = MappedMessage::createListMessage(3);
        for (const char* t : {"a", "b", "c"}) {
            m->addSubMessage(named(t).get());
        }
        m->removeSubMessages(c.from, c.count);
        EXPECT_EQ(subTypes(*m), c.left) << "from " << c.from << " count " << c.count;
    }
}

TEST(MappedMessage, RemoveSubMessageByIdentity) {
    auto a = named("a");
    auto b = named("b");
    MappedMessage m;
    m.addSubMessage(a.get());
    m.addSubMessage(b.get());
    m.addSubMessage(b.get());
    m.insertSubMessageAt(1, a.get());
    // Index 4 equals the current count, so this insertion appends. Null is accepted as an entry.
    m.insertSubMessageAt(4, nullptr);
    m.addSubMessage(b.get());
    EXPECT_EQ(subTypes(m), (std::vector<std::string>{"a", "a", "b", "b", "<null>", "b"}));
    // Three list entries and the test's own pointer make four.
    EXPECT_EQ(b->getRefCount(), 4);
    // Removal must not skip an entry when the next one moves into the freed place, which is what
    // the two adjacent entries test.
    m.removeSubMessage(b.get());  // twice in a row, and as the last entry
    EXPECT_EQ(subTypes(m), (std::vector<std::string>{"a", "a", "<null>"}));
    EXPECT_EQ(b->getRefCount(), 1);
    m.removeSubmessageAt(2);
    m.removeSubmessageAt(7);  // outside: nothing
    m.removeSubMessage(a.get());
    EXPECT_EQ(m.getSubMessageCount(), 0);
    EXPECT_EQ(a->getRefCount(), 1);
    // The list is empty here, so index 1 lies beyond the append position. Insertion throws in that
    // case, whereas removal at an outside index is ignored.
    EXPECT_THROW(m.insertSubMessageAt(1, a.get()), std::out_of_range);
    m.addSubMessage(a.get());
    m.removeAllSubMessages();
    EXPECT_EQ(a->getRefCount(), 1);
}

TEST(MappedMessage, CopiesHaveTheirOwnHeader) {
    auto source = named("login/Login");
    source->header().setMessageKind(MESSAGE_REPLY);
    source->header().setRequestId("17");
    source->header().setFieldValue("h", "hv");
    source->setFieldValue("loginId", "abc");
    auto sub = named("sub");
    source->addSubMessage(sub.get());

    MappedMessage copy(*source);
    copy.header().setMessageTypeId("other");
    EXPECT_EQ(source->header().getMessageTypeId(), "login/Login");
    EXPECT_EQ(copy.header().getMessageKind(), MESSAGE_REPLY);
    EXPECT_EQ(copy.header().getRequestId(), "17");
    EXPECT_EQ(copy.header().getFieldValue("h"), source->header().getFieldValue("h"));
    EXPECT_EQ(copy.getFieldValue("loginId"), source->getFieldValue("loginId"));
    // The copy refers to the very same sub-message object, not to a duplicate of it.
    EXPECT_EQ(copy.getSubMessage(0), sub.get());

    // Assignment keeps the target's header object and replaces everything else.
    MappedMessage target;
    target.setFieldValue("old", "x");
    target.addSubMessage(named("old").get());
    // The address is taken before the assignment, since a caller may hold a reference to the
    // header across it.
    VodavoZeverMessageHeader* ownHeader = &target.header();
    // The cast passes the source as its base type; the later assignment from MappedMessage()
    // passes the derived type.
    target = static_cast<const VodavoZeverMessage&>(*source);
    EXPECT_EQ(&target.header(), ownHeader);
    EXPECT_FALSE(target.hasField("old"));
    EXPECT_EQ(target.header().getMessageTypeId(), "login/Login");
    EXPECT_EQ(subTypes(target), (std::vector<std::string>{"sub"}));
    target = MappedMessage();  // a source without a list leaves no list
    EXPECT_EQ(target.getSubMessageCount(), 0);
    EXPECT_EQ(target.header().getMessageTypeId(), "");
    const MappedMessage& sameTarget = target;  // assigned to itself
    target = sameTarget;
    MappedMessage fromBase(static_cast<const VodavoZeverMessage&>(*source));
    // Only loginId counts here; the field "h" belongs to the header.
    EXPECT_EQ(fromBase.getFieldCount(), 1);
    EXPECT_EQ(subTypes(fromBase), (std::vector<std::string>{"sub"}));
}

TEST(MappedMessageHeader, EqualityComparesValues) {
    MappedMessageHeader a, b;
    for (MappedMessageHeader* h : {&a, &b}) {
        h->setMessageKind(MESSAGE_NOTICE);
        h->setMessageTypeId("price");
        h->setRequestId("1");
        h->setFieldValue("f", "same text");  // equal but distinct objects
    }
    EXPECT_TRUE(a == b);
    EXPECT_TRUE(a == static_cast<const VodavoZeverMessageHeader&>(b));
    b.setRequestId("2");
    EXPECT_FALSE(a == b);
    b.setRequestId("1");
    // The cast selects the overload that takes a value pointer. A field with a null value still
    // exists, so b now has one field more than a and they differ.
    b.setFieldValue("g", static_cast<FieldValue*>(nullptr));
    EXPECT_FALSE(a == b);
    MappedMessageHeader c(static_cast<const VodavoZeverMessageHeader&>(b));
    EXPECT_TRUE(c == b);
    // Assignment also removes what the source lacks: c had "g" from b and must lose it.
    c = a;
    EXPECT_TRUE(c == a);
    EXPECT_FALSE(c.hasField("g"));
}

TEST(MappedMessage, MessageHoldsItsHeaderAliveExactlyAsLongAsItself) {
    // A message nested as a field and as its own sub-message's parent is freed with the last
    // reference (checked under the address sanitizer).
    RefCountedPtr<MappedMessage> outer(new MappedMessage());
    {
        RefCountedPtr<MappedMessage> inner(new MappedMessage());
        inner->setFieldValue("v", "1");
        outer->setFieldValue("inner", inner);
        outer->addSubMessage(inner.get());
        // The local pointer, the field and the sub-message entry hold one reference each. After
        // the block the last two remain, both owned by outer.
        EXPECT_EQ(inner->getRefCount(), 3);
    }
    EXPECT_EQ(outer->getFieldValue("inner")->asRecord().getFieldCount(), 1);
    outer = nullptr;
}

}  // namespace
