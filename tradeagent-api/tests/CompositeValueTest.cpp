/*
 * Exercises the values that contain other data: records of named fields, lists, and raw byte
 * buffers. Much of it watches reference counts, because containers share their children by count:
 * storing adds one holder, while replacing, removing or clearing gives it back. Byte buffers
 * differ in that each copy owns its memory. Copying and assignment are tried both with the
 * concrete type and through the base interface, self-assignment included. Expected counts depend
 * on the order of the statements, so a step inserted in the middle can change the numbers after
 * it.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <stdexcept>

#include "tradeagent-api/ListDataImpl.h"
#include "tradeagent-api/MappedRecordData.h"
#include "tradeagent-api/RawDataImpl.h"
#include "tradeagent-api/StringData.h"

using namespace kxl;

namespace {

std::vector<std::string> namesOf(const RecordData& r) {
    return r.getFieldNames();
}

// Turns a null handle into a visible marker, so a missing value shows up as a failed comparison
// instead of a null dereference.
std::string text(const RefCountedPtr<FieldValue>& v) {
    return v ? v->asString() : "<null>";
}

TEST(MappedRecordData, KeepsFieldsInAscendingNameOrder) {
    MappedRecordData r;
    // Seven names go in but "a" comes twice, so six fields remain. The order is by bytes: upper
    // case before lower case, "a" before its extension "ab", and the non-ASCII name last because
    // its UTF-8 bytes are above ASCII.
    for (const char* name : {"b", "a", "B", "ab", "a", "日本", "Z"}) {
        r.setFieldValue(name, std::string(name) + "!");
    }
    const std::vector<std::string> expected = {"B", "Z", "a", "ab", "b", "日本"};
    EXPECT_EQ(namesOf(r), expected);
    EXPECT_EQ(r.getFieldCount(), 6);
    const auto fields = r.getAllFields();
    ASSERT_EQ(fields.size(), 6u);
    for (std::size_t i = 0; i < fields.size(); ++i) {
        EXPECT_EQ(fields[i].record, &r);
        EXPECT_EQ(*fields[i].name, expected[i]);
        EXPECT_EQ(fields[i].value->asString(), expected[i] + "!");
    }
    EXPECT_TRUE(r.hasField("B"));
    EXPECT_FALSE(r.hasField("A"));  // names are case-sensitive
    r.removeField("ab");
    // Removing a name that is not there does nothing, so only "ab" is gone and the count drops
    // from 6 to 5.
    r.removeField("missing");
    EXPECT_EQ(r.getFieldCount(), 5);
    r.removeAllFields();
    EXPECT_EQ(r.getFieldCount(), 0);
}

// Guards: a read into a buffer used before keeping an entry of the record read before it (a
// longer one, or one of another record), or losing a field that holds null.
TEST(MappedRecordData, FieldsReadIntoAUsedBufferAreTheFieldsOfAFreshRead) {
    MappedRecordData many;
    for (const char* name : {"price", "amount", "pair", "side", "null"})
        many.setFieldValue(name, std::string(name) + "!");
    // The cast picks the overload that takes a value pointer. It replaces the text stored under
    // "null" just before, so the record still has five fields, one of them holding null.
    many.setFieldValue("null", static_cast<FieldValue*>(nullptr));
    MappedRecordData one;
    one.setFieldValue("pair", "USD/JPY");
    const MappedRecordData none;
    const auto same = [](const std::vector<RecordData::Field>& a,
                         const std::vector<RecordData::Field>& b) {
        if (a.size() != b.size())
            return false;
        for (std::size_t i = 0; i < a.size(); ++i) {
            // Names are compared by address, not by text: both reads must point at the name stored
            // in the record itself. That also catches an entry left over from another record with
            // an equal name, such as "pair".
            if (a[i].record != b[i].record || a[i].name != b[i].name || a[i].value != b[i].value)
                return false;
        }
        return true;
    };
    const struct {
        const char* what;
        const RecordData* before;  // the record the buffer was read from first, if any
    } cases[] = {{"an empty buffer", nullptr},
                 {"a longer record's fields", &many},
                 {"a shorter record's fields", &one},
                 {"no fields", &none}};
    for (const auto& c : cases) {
        for (const RecordData* record :
             {static_cast<const RecordData*>(&many), static_cast<const RecordData*>(&one),
              static_cast<const RecordData*>(&none)}) {
            // A new buffer for each of the twelve pairs, so what it held before depends only on
            // the chosen case and not on the previous round.
            std::vector<RecordData::Field> buffer;
            if (c.before != nullptr)
                c.before->readAllFields(buffer);
            record->readAllFields(buffer);
            EXPECT_TRUE(same(record->getAllFields(), buffer))
                << c.what << ", then a record of " << record->getFieldCount() << " fields";
        }
    }
}

TEST(MappedRecordData, NullFieldsAndConveniences) {
    MappedRecordData r;
    r.setFieldValue("n", static_cast<FieldValue*>(nullptr));
    EXPECT_TRUE(r.hasField("n"));
    // A field holding null and an absent field both read as null; only hasField and the count tell
    // them apart.
    EXPECT_TRUE(r.getFieldValue("n").isNull());
    EXPECT_TRUE(r.getFieldValue("absent").isNull());
    EXPECT_EQ(r.getFieldCount(), 1);
    // The length limits what is taken: three of the six characters are stored.
    r.setFieldValue(std::string("bytes"), "abcdef", 3);
    // The explicit length keeps the zero byte inside the text, so three bytes must come back and
    // not one.
    r.setFieldValue("zero", std::string("a\0b", 3));
    EXPECT_EQ(text(r.getFieldValue("bytes")), "abc");
    EXPECT_EQ(r.getFieldValue("zero")->asString().size(), 3u);
    // A name taken from the record itself stays valid while the record grows.
    r.setFieldValue("a", "x");
    // The list of fields is a temporary, but the name pointer refers to the record's own storage
    // and outlives it. Last in name order among a, bytes, n and zero is "zero".
    const std::string* storedName = r.getAllFields().back().name;  // "zero"
    r.setFieldValue(*storedName + "2", "y");
    // The name passed in is the very string stored for "a", so the record must cope with an
    // argument that aliases its own entry while replacing the value.
    r.setFieldValue(*r.getAllFields()[0].name, "z");
    EXPECT_EQ(text(r.getFieldValue("a")), "z");
    EXPECT_EQ(text(r.getFieldValue("zero2")), "y");
}

TEST(MappedRecordData, ReplacingAndRemovingReleaseValuesOnce) {
    MappedRecordData r;
    RefCountedPtr<StringData> a(new StringData("a"));
    RefCountedPtr<StringData> b(new StringData("b"));
    r.setFieldValue("k", a);
    // One count is the local handle and the other is the record.
    EXPECT_EQ(a->getRefCount(), 2);
    r.setFieldValue("k", a);  // same object: count unchanged
    EXPECT_EQ(a->getRefCount(), 2);
    r.setFieldValue("k", b);
    EXPECT_EQ(a->getRefCount(), 1);
    EXPECT_EQ(b->getRefCount(), 2);
    {
        // The returned handle is a holder of its own, so b goes to 3 inside this block and back to
        // 2 when it ends.
        RefCountedPtr<FieldValue> got = r.getFieldValue("k");
        EXPECT_EQ(b->getRefCount(), 3);
    }
    r.removeField("k");
    EXPECT_EQ(b->getRefCount(), 1);
    // Constants go in and out of records untouched.
    r.setFieldValue("t", FieldValue::TRUE_VALUE);
    r.removeAllFields();
    // Constants carry a fixed marker instead of a real count, so storing and clearing must leave
    // it exactly as it was.
    EXPECT_EQ(FieldValue::TRUE_VALUE->getRefCount(), RefCounted::CONSTANT_REF_COUNT);
}

TEST(MappedRecordData, CopiesShareChildren) {
    RefCountedPtr<MappedRecordData> child(new MappedRecordData());
    child->setFieldValue("price", "1");
    MappedRecordData source;
    source.setFieldValue("s", "x");
    source.setFieldValue("child", child);
    MappedRecordData copy(source);
    // Three holders: the local handle, the source and the copy. The child record itself was not
    // duplicated.
    EXPECT_EQ(child->getRefCount(), 3);
    copy.setFieldValue("s", "changed");
    EXPECT_EQ(text(source.getFieldValue("s")), "x");
    // Replacing a field, as with "s" above, changes only the copy, while changing the inside of
    // the shared child is seen through both records.
    copy.getFieldValue("child")->asRecord().setFieldValue("price", "2");
    EXPECT_EQ(text(source.getFieldValue("child")->asRecord().getFieldValue("price")), "2");

    // Assignment replaces the whole content: {a, b} over {b, c} leaves a and b.
    MappedRecordData ab, bc;
    ab.setFieldValue("a", "A1");
    ab.setFieldValue("b", "B1");
    bc.setFieldValue("b", "B2");
    bc.setFieldValue("c", "C2");
    bc = ab;
    EXPECT_EQ(namesOf(bc), (std::vector<std::string>{"a", "b"}));
    EXPECT_EQ(text(bc.getFieldValue("b")), "B1");
    const RecordData& asBase = ab;
    // The static type is the base class here, so this covers copying from a record known only by
    // its interface.
    MappedRecordData viaBase(asBase);
    EXPECT_TRUE(recordFieldsEqual(viaBase, ab));
    bc = asBase;
    // An assignment that cleared the target before reading the source would leave nothing here;
    // both fields must survive.
    bc = static_cast<const RecordData&>(bc);  // self-assignment through the base
    EXPECT_EQ(bc.getFieldCount(), 2);
}

TEST(ListDataImpl, ElementOperations) {
    // The 10 does not create elements: the count starts at 0.
    ListDataImpl list(10, "order");
    EXPECT_EQ(list.getCount(), 0);
    EXPECT_EQ(list.getElementTypeName(), "order");
    RefCountedPtr<StringData> x(new StringData("x"));
    list.addElement(new StringData("a"));
    list.addElement(nullptr);
    list.insertElementAt(2, x.get());  // index equal to the count appends
    // Inserting at 0 shifts the rest: a, null, x becomes first, a, null, x, so the null is now at
    // 2 and x at 3.
    list.insertElementAt(0, new StringData("first"));
    ASSERT_EQ(list.getCount(), 4);
    EXPECT_EQ(text(list.getElement(0)), "first");
    EXPECT_TRUE(list.getElement(2).isNull());
    EXPECT_EQ(list.getElement(3), x.get());
    EXPECT_EQ(x->getRefCount(), 2);
    // Overwriting a slot releases the element it held, which leaves x with its local handle alone.
    list.setElement(3, FieldValue::EMPTY_STRING_VALUE);
    EXPECT_EQ(x->getRefCount(), 1);
    list.removeElement(0);
    EXPECT_EQ(text(list.getElement(0)), "a");
    EXPECT_EQ(list.getCount(), 3);
    // Indexes outside the list.
    EXPECT_TRUE(list.getElement(3).isNull());
    EXPECT_TRUE(list.getElement(-1).isNull());
    // Writing outside the list throws, whereas reading outside gives null. With three elements,
    // insertion accepts 0 to 3, so 4 is refused, and the failed calls leave the count at 3.
    EXPECT_THROW(list.setElement(3, nullptr), std::out_of_range);
    EXPECT_THROW(list.removeElement(-1), std::out_of_range);
    EXPECT_THROW(list.insertElementAt(4, nullptr), std::out_of_range);
    EXPECT_EQ(list.getCount(), 3);
    list.removeAllElements();
    EXPECT_EQ(list.getCount(), 0);
}

TEST(ListDataImpl, CopyAndAssignmentShareElements) {
    RefCountedPtr<StringData> e(new StringData("e"));
    ListDataImpl two("two");
    two.addElement(e.get());
    two.addElement(e.get());
    ListDataImpl three("three");
    for (int i = 0; i < 3; ++i) {
        three.addElement(new StringData("t"));
    }
    three = two;
    EXPECT_EQ(three.getCount(), 2);
    EXPECT_EQ(three.getElementTypeName(), "two");
    EXPECT_EQ(three.getElement(1), e.get());
    // One local handle, two slots in "two" and two in "three" make 5. The same object may sit in a
    // list more than once and is counted per slot.
    EXPECT_EQ(e->getRefCount(), 5);
    ListDataImpl fromBase(static_cast<const ListData&>(two));
    EXPECT_EQ(fromBase.getCount(), 2);
    three = static_cast<const ListData&>(three);
    EXPECT_EQ(three.getCount(), 2);
    EXPECT_TRUE(valuesEqual(three, fromBase));
}

TEST(RawDataImpl, GrowsToExactMultiplesOfFour) {
    RawDataImpl raw("abcde", 5);
    EXPECT_EQ(raw.getSize(), 5u);
    // Capacity is rounded up to the next multiple of four: 5 bytes need 8, and 9 bytes need 12. It
    // is not doubled.
    EXPECT_EQ(raw.getCapacity(), 8u);
    raw.appendData("fghi", 4);
    EXPECT_EQ(raw.getSize(), 9u);
    EXPECT_EQ(raw.getCapacity(), 12u);
    EXPECT_EQ(std::memcmp(raw.getBuffer(), "abcdefghi", 9), 0);

    RawDataImpl filled;
    EXPECT_EQ(filled.getBuffer(), nullptr);
    filled.setSize(10, 0x120);  // only the low byte of the fill counts
    EXPECT_EQ(filled.getSize(), 10u);
    EXPECT_EQ(filled.getCapacity(), 12u);
    for (uint32_t i = 0; i < 10; ++i) {
        EXPECT_EQ(filled.getBuffer()[i], 0x20);
    }
    filled.setSize(3, 0);  // needs 3 + 10 bytes
    EXPECT_EQ(filled.getSize(), 3u);
    EXPECT_EQ(filled.getCapacity(), 16u);

    // A lone number reserves room, rounded to 8 here, and the braces keep its type an unsigned
    // 32-bit size. Reserving zero allocates nothing, so the buffer is null.
    EXPECT_EQ(RawDataImpl(uint32_t{5}).getCapacity(), 8u);
    EXPECT_EQ(RawDataImpl(uint32_t{0}).getBuffer(), nullptr);
    raw.clear();
    EXPECT_EQ(raw.getBuffer(), nullptr);
    EXPECT_EQ(raw.getCapacity(), 0u);
    EXPECT_EQ(raw.getSize(), 0u);
}

TEST(RawDataImpl, CopiesCompareAndSelfAppend) {
    RawDataImpl a("xyz", 3);
    RawDataImpl b(a);
    EXPECT_TRUE(a == b);
    // Equal content in separate memory: a copy must not share the buffer, or writing to one would
    // change the other.
    EXPECT_NE(a.getBuffer(), b.getBuffer());
    RawDataImpl big(uint32_t{64});
    big.appendData("xyz", 3);
    EXPECT_TRUE(a == big);  // capacities do not matter
    b = static_cast<const RawData&>(b);
    b = a;
    EXPECT_TRUE(a == b);
    // Appending our own bytes while the buffer moves.
    a.appendData(a.getBuffer(), a.getSize());
    // The append before this one made "xyzxyz", which outgrew the first buffer. Two bytes from
    // offset 1 are "yz", giving "xyzxyzyz"; the source pointer is fetched anew because the earlier
    // one may be stale.
    a.appendData(a.getBuffer() + 1, 2);
    EXPECT_EQ(std::string(reinterpret_cast<char*>(a.getBuffer()), a.getSize()), "xyzxyzyz");
    char expected[64];
    std::snprintf(expected, sizeof expected, "rawData@%p %u bytes",
                  static_cast<void*>(a.getBuffer()), a.getSize());
    EXPECT_EQ(a.toString(), expected);
}

TEST(RawDataImpl, GrowthPast4GiBFailsAndKeepsTheData) {
    RawDataImpl raw("abcd", 4);
    // The source has just one character, so the size must be refused before a byte is read. In 32
    // bits 4 + 0xFFFFFFFF would wrap to 3 and look as if it fitted.
    EXPECT_THROW(raw.appendData("x", 0xFFFFFFFFu), std::bad_alloc);
    // Here the old size is added to the new one: 4 + 0xFFFFFFFE would wrap to 2.
    EXPECT_THROW(raw.setSize(0xFFFFFFFEu, 0), std::bad_alloc);
    EXPECT_EQ(raw.getSize(), 4u);
    EXPECT_EQ(raw.getCapacity(), 4u);
    EXPECT_EQ(std::memcmp(raw.getBuffer(), "abcd", 4), 0);
}

}  // namespace
