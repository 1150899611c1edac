/*
 * Pins down the behaviour of the value classes: who owns an object and when it dies, how strings
 * and numbers convert, which text a view throws when it does not fit, and when two values count as
 * equal. The tests stand alone and build their own values, apart from the library's constants,
 * which must come through with their counts unchanged. thrownText turns the outcome of a call into
 * a string that can be compared, and Tracked reports its death through a counter in the test. The
 * table-driven tests put the input or row name into the failure message, so a failing row can be
 * found.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>

#include "tradeagent-api/ListDataImpl.h"
#include "tradeagent-api/MappedRecordData.h"
#include "tradeagent-api/NumberData.h"
#include "tradeagent-api/RawDataImpl.h"
#include "tradeagent-api/StringData.h"

using namespace kxl;

namespace {

// Runs `f` and returns the `const char*` text it throws (empty when it throws nothing else).
template <class F>
std::string thrownText(F f) {
    try {
        f();
    } catch (const char* text) {
        // The views throw bare const char* pointers, which this handler matches by exact type; a
        // std::exception would fall through to the next one.
        return text;
    } catch (...) {
        return "<other exception>";
    }
    // Reached only when f returns normally. The table of views below expects this marker wherever
    // a view fits.
    return "<nothing thrown>";
}

// Counts its own destructions so ownership tests can see exactly when an object dies.
struct Tracked : StringData {
    // The counter is borrowed, not owned, so it must outlive the object.
    explicit Tracked(int* deaths) : StringData("tracked"), deaths_(deaths) {}
    // The override makes the compiler insist on a virtual base destructor, which deletion through
    // a base class pointer depends on.
    ~Tracked() override { ++*deaths_; }
    int* deaths_;
};

TEST(RefCounted, PointerCountsAndDestroysAtZero) {
    int deaths = 0;
    auto* value = new Tracked(&deaths);
    // A new object belongs to nobody yet; the first RefCountedPtr raises the count to 1 and
    // becomes its owner.
    EXPECT_EQ(value->getRefCount(), 0);
    {
        RefCountedPtr<FieldValue> a(value);
        EXPECT_EQ(value->getRefCount(), 1);
        RefCountedPtr<FieldValue> b = a;
        EXPECT_EQ(value->getRefCount(), 2);
        b = a;  // same pointer: nothing changes
        EXPECT_EQ(value->getRefCount(), 2);
        // A move hands over b's reference instead of adding one, so the count stays at 2, now held
        // by a and c.
        RefCountedPtr<FieldValue> c = std::move(b);
        EXPECT_TRUE(b.isNull());
        EXPECT_EQ(value->getRefCount(), 2);
        c = nullptr;
        EXPECT_EQ(value->getRefCount(), 1);
    }
    // The end of the block released a, the last owner. Exactly 1 rules out both a leak and a
    // second delete. value dangles from here on, so only the counter may be read.
    EXPECT_EQ(deaths, 1);
}

TEST(RefCounted, CopyStartsAtZeroAndAssignmentKeepsCount) {
    RefCountedPtr<StringData> a(new StringData("a"));
    RefCountedPtr<StringData> b(new StringData("b"));
    // The second owner puts b's count at 2, so an assignment that copied the count would leave a
    // at 2 instead of the 1 expected below.
    RefCountedPtr<StringData> b2 = b;
    // This copy lives on the stack, so no RefCountedPtr may take it: the last release would delete
    // an object that never came from new.
    StringData copy(*a);
    EXPECT_EQ(copy.getRefCount(), 0);
    *a = *b;
    EXPECT_EQ(a->getRefCount(), 1);
    EXPECT_EQ(a->asString(), "b");
    *a = *a;  // self-assignment
    EXPECT_EQ(a->asString(), "b");
}

TEST(RefCounted, ConstantsAreNeverCountedNorFreed) {
    // The order matters: the loop expects the numbers 0 to 9 and then -1 in sequence, with the
    // string constant taking the other branch.
    FieldValue* constants[] = {
        FieldValue::ZERO_NUMBER_VALUE,         FieldValue::ONE_NUMBER_VALUE,
        FieldValue::TWO_NUMBER_VALUE,          FieldValue::THREE_NUMBER_VALUE,
        FieldValue::FOUR_NUMBER_VALUE,         FieldValue::FIVE_NUMBER_VALUE,
        FieldValue::SIX_NUMBER_VALUE,          FieldValue::SEVEN_NUMBER_VALUE,
        FieldValue::EIGHT_NUMBER_VALUE,        FieldValue::NINE_NUMBER_VALUE,
        FieldValue::NEGATIVE_ONE_NUMBER_VALUE, FieldValue::EMPTY_STRING_VALUE,
    };
    int expected = 0;
    for (FieldValue* c : constants) {
        ASSERT_NE(c, nullptr);
        for (int i = 0; i < 3; ++i) {
            c->removeRef();  // would free the object if it were counted
        }
        { RefCountedPtr<FieldValue> p(c); }
        // With the three bare releases above, adds and removes do not balance, so an ordinary
        // count could not end where it began.
        c->addRef();
        EXPECT_EQ(c->getRefCount(), RefCounted::CONSTANT_REF_COUNT);
        if (c->getFieldType() == FIELD_NUMBER) {
            // expected is the position among the number constants; position 10 is the eleventh
            // entry, which holds -1.
            EXPECT_EQ(c->intValue(), expected == 10 ? -1 : expected);
            EXPECT_TRUE(static_cast<NumberData*>(c)->isInteger());
            ++expected;
        } else {
            EXPECT_EQ(c->asString(), "");
        }
    }
    // These two checks compare pointers, not values: true and one are the same object, as are
    // false and zero.
    EXPECT_EQ(FieldValue::TRUE_VALUE, FieldValue::ONE_NUMBER_VALUE);
    EXPECT_EQ(FieldValue::FALSE_VALUE, FieldValue::ZERO_NUMBER_VALUE);
    EXPECT_EQ(FieldValue::FALSE_VALUE->intValue(), 0);
}

TEST(StringData, NumericViewsFollowTheCLibrary) {
    struct Case {
        const char* text;
        int32_t i;
        int64_t ll;
        double d;
    };
    // The integer views stop at the first character that is not part of a decimal integer and
    // clamp at their own width, so -3000000000 becomes the 32-bit minimum in one and stays whole
    // in the other. The double view also takes exponents and hex: "1e3" is 1 as an integer but
    // 1000 as a double, and "0x10" is 0 but 16.
    const Case cases[] = {
        {"12abc", 12, 12, 12.0},
        {"abc", 0, 0, 0.0},
        {"", 0, 0, 0.0},
        {"  -42", -42, -42, -42.0},
        {"+7.9", 7, 7, 7.9},
        {"1e3", 1, 1, 1000.0},
        {"9223372036854775807", std::numeric_limits<int32_t>::max(),
         std::numeric_limits<int64_t>::max(), 9223372036854775807.0},
        {"-3000000000", std::numeric_limits<int32_t>::min(), -3000000000LL, -3e9},
        {"0x10", 0, 0, 16.0},
    };
    for (const Case& c : cases) {
        StringData s(c.text);
        EXPECT_EQ(s.intValue(), c.i) << c.text;
        // longValue is held to the 32-bit column, so it clamps like intValue even where the
        // platform's long is wider.
        EXPECT_EQ(s.longValue(), c.i) << c.text;
        EXPECT_EQ(s.longlongValue(), c.ll) << c.text;
        EXPECT_DOUBLE_EQ(s.doubleValue(), c.d) << c.text;
    }
}

TEST(StringData, ConstructorsAndComparison) {
    EXPECT_EQ(StringData("abcdef", 3).asString(), "abc");
    // A zero byte inside a std::string is kept; reading the text as a C string would stop after
    // one byte.
    EXPECT_EQ(StringData(std::string("a\0b", 3)).asString().size(), 3u);
    EXPECT_EQ(StringData(3, 'x').asString(), "xxx");
    EXPECT_EQ(StringData().asString(), "");
    EXPECT_TRUE(StringData("B") < StringData("a"));  // byte order
    EXPECT_FALSE(StringData("a") == StringData("A"));
    EXPECT_TRUE(StringData("abc") == std::string("abc"));
    EXPECT_EQ(StringData("日本").toString(), "日本");
}

TEST(NumberData, TextIsMadeOnceOrKeptAsGiven) {
    EXPECT_EQ(NumberData(7).asString(), "7");
    // The smallest 64-bit value cannot be written as one literal, because the minus applies to a
    // positive number that is already out of range.
    EXPECT_EQ(NumberData(-9223372036854775807LL - 1).asString(), "-9223372036854775808");
    // Doubles are written with six decimals, as "%f" writes them.
    EXPECT_EQ(NumberData(2.5).asString(), "2.500000");
    NumberData n(2.5);
    n.setStringRep("2.50");
    EXPECT_EQ(n.asString(), "2.50");
    EXPECT_EQ(n.toString(), "2.50");
    const std::string& first = n.asString();
    EXPECT_EQ(&first, &n.asString());  // formatted at most once
    // A copy takes the value, not the cached text.
    EXPECT_EQ(NumberData(n).asString(), "2.500000");
    // A text longer than the formatting buffer is produced whole.
    const NumberData hugeNumber(1e300);
    // The number needs a name because the returned reference points into it; with a temporary,
    // huge would dangle in the checks below.
    const std::string& huge = hugeNumber.asString();
    // 1e300 has 301 digits before the point; the point and six decimals add 7, for 308 characters.
    EXPECT_EQ(huge.size(), 301u + 7u);
    // Just two digits are compared, since 1e300 has no exact binary form and the later digits are
    // not all zero.
    EXPECT_EQ(huge.substr(0, 2), "10");
    EXPECT_EQ(huge.substr(huge.size() - 7), ".000000");
}

TEST(NumberData, IntegerViewsOfIntegersAndDoubles) {
    struct Case {
        NumberData n;
        int32_t i;
        int64_t ll;
        double d;
    };
    const double nan = std::numeric_limits<double>::quiet_NaN();
    // Integers and doubles narrow by different rules. An integer keeps its low 32 bits, so
    // 0x100000005 gives 5, while a double is cut toward zero and clamped, so 1e20 gives the
    // maximum of each width.
    const Case cases[] = {
        {NumberData(5), 5, 5, 5.0},
        {NumberData(0x100000005LL), 5, 0x100000005LL, 4294967301.0},
        {NumberData(-2.9), -2, -2, -2.9},
        {NumberData(2.9), 2, 2, 2.9},
        {NumberData(1e20), std::numeric_limits<int32_t>::max(), std::numeric_limits<int64_t>::max(),
         1e20},
        {NumberData(-1e20), std::numeric_limits<int32_t>::min(),
         std::numeric_limits<int64_t>::min(), -1e20},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(c.n.intValue(), c.i) << c.n.asString();
        EXPECT_EQ(c.n.longValue(), c.i) << c.n.asString();
        EXPECT_EQ(c.n.longlongValue(), c.ll) << c.n.asString();
        EXPECT_DOUBLE_EQ(c.n.doubleValue(), c.d) << c.n.asString();
    }
    // NaN stays out of the table because EXPECT_DOUBLE_EQ never accepts it, not even against
    // itself.
    EXPECT_EQ(NumberData(nan).intValue(), 0);
    EXPECT_EQ(NumberData(nan).longlongValue(), 0);
}

TEST(NumberData, EqualityKeepsIntegersAndDoublesApart) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    EXPECT_TRUE(NumberData(5) == NumberData(5LL));
    EXPECT_FALSE(NumberData(1) == NumberData(1.0));
    EXPECT_TRUE(NumberData(1.0) == NumberData(1.0));
    EXPECT_FALSE(NumberData(nan) == NumberData(nan));
    EXPECT_TRUE(NumberData(-1) < NumberData(0));
    EXPECT_TRUE(NumberData(1.5) < NumberData(2.5));
    EXPECT_TRUE(NumberData(1) < NumberData(1.5));
    // Unlike ==, the order does compare an integer with a double by value, so 2.0 does not come
    // before 2.
    EXPECT_FALSE(NumberData(2.0) < NumberData(2));
    // The left side is 2^53, and the integer after it has no double of its own. Converting both
    // sides to double would make them equal, so the comparison has to be exact.
    EXPECT_TRUE(NumberData(9007199254740992.0) < NumberData(9007199254740993LL));
}

TEST(FieldValue, ViewsThatDoNotFitThrowTheirTexts) {
    StringData text("x");
    NumberData number(1);
    ListDataImpl list;
    MappedRecordData record;
    RawDataImpl raw;
    // The order is that of Row::texts: k picks both the value and its column.
    const FieldValue* values[] = {&text, &number, &list, &record, &raw};
    struct Row {
        const char* operation;
        const char* texts[5];  // string, number, list, record, raw; null: the view fits
    };
    // The wording differs between kinds for the same view, such as "not a list field" for a record
    // but "not a list data field" for a string, and is compared to the letter.
    const Row rows[] = {
        {"intValue",
         {nullptr, nullptr, "not a integer value", "not a integer value", "not a integer value"}},
        {"longValue",
         {nullptr, nullptr, "not a long integer value", "not a long integer value",
          "not a long integer value"}},
        {"longlongValue",
         {nullptr, nullptr, "not a long long integer value", "not a long long integer value",
          "not a long long integer value"}},
        {"doubleValue",
         {nullptr, nullptr, "not a double value", "not a double value", "not a double value"}},
        {"asString",
         {nullptr, nullptr, "not a string field", "not a string field", "not a string data field"}},
        {"asList",
         {"not a list data field", "not a list data value", nullptr, "not a list field",
          "not a list data field"}},
        {"asRecord",
         {"not a record data field", "not a record data value", "not a record field", nullptr,
          "not a record data field"}},
        {"asRawData",
         {"not a raw data field", "not a raw data value", "not a raw data field",
          "not a raw data field", nullptr}},
    };
    for (const Row& row : rows) {
        for (int k = 0; k < 5; ++k) {
            const FieldValue* v = values[k];
            // Casting const away is allowed here because the objects themselves were declared
            // non-const.
            FieldValue* mv = const_cast<FieldValue*>(v);
            const std::string op = row.operation;
            // One branch runs for each row and its result is dropped; what counts is the text
            // thrown, if any.
            auto call = [&] {
                if (op == "intValue")
                    v->intValue();
                if (op == "longValue")
                    v->longValue();
                if (op == "longlongValue")
                    v->longlongValue();
                if (op == "doubleValue")
                    v->doubleValue();
                if (op == "asString")
                    v->asString();
                if (op == "asList")
                    v->asList();
                if (op == "asRecord")
                    v->asRecord();
                if (op == "asRawData")
                    v->asRawData();
            };
            // Going through mv selects the non-const overloads. Operations without a branch here
            // do nothing, which is why the check below expects the marker for them.
            auto callMutable = [&] {
                if (op == "asList")
                    mv->asList();
                if (op == "asRecord")
                    mv->asRecord();
                if (op == "asRawData")
                    mv->asRawData();
            };
            const std::string expected = row.texts[k] ? row.texts[k] : "<nothing thrown>";
            EXPECT_EQ(thrownText(call), expected) << row.operation << " on kind " << k;
            const bool hasMutable = op == "asList" || op == "asRecord" || op == "asRawData";
            EXPECT_EQ(thrownText(callMutable), hasMutable ? expected : "<nothing thrown>")
                << row.operation << " (non-const) on kind " << k;
        }
    }
    // A view that fits returns the object itself, not a copy.
    EXPECT_EQ(&list.asList(), &list);
    EXPECT_EQ(&record.asRecord(), &record);
    EXPECT_EQ(&raw.asRawData(), &raw);
    // toString does not throw where asString does; an empty list or record gives an empty text.
    EXPECT_EQ(list.toString(), "");
    EXPECT_EQ(record.toString(), "");
    EXPECT_EQ(number.toString(), "1");
}

TEST(FieldValue, DeepEquality) {
    RefCountedPtr<FieldValue> shared(new MappedRecordData());
    auto listOf = [](std::initializer_list<FieldValue*> elements) {
        RefCountedPtr<ListDataImpl> list(new ListDataImpl("e"));
        for (FieldValue* e : elements) {
            list->addElement(e);
        }
        return list;
    };
    // The same element object at every position: equal without looking inside.
    auto a = listOf({shared.get(), nullptr});
    auto b = listOf({shared.get(), nullptr});
    EXPECT_TRUE(valuesEqual(*a, *b));
    // A null element still counts toward the length: two elements against one.
    EXPECT_FALSE(valuesEqual(*a, *listOf({shared.get()})));
    EXPECT_FALSE(valuesEqual(*a, *listOf({shared.get(), new StringData("x")})));
    // Two separate objects with the same text are equal, so the comparison goes by content once
    // the pointers differ.
    EXPECT_TRUE(valuesEqual(*listOf({new StringData("x")}), *listOf({new StringData("x")})));

    MappedRecordData r1, r2;
    r1.setFieldValue("a", "1");
    r2.setFieldValue("a", "1");
    EXPECT_TRUE(valuesEqual(r1, r2));
    // The cast picks the overload that takes a value, since a bare nullptr could also be taken for
    // text.
    r2.setFieldValue("a", static_cast<FieldValue*>(nullptr));
    EXPECT_FALSE(valuesEqual(r1, r2));
    r1.setFieldValue("a", static_cast<FieldValue*>(nullptr));
    EXPECT_TRUE(valuesEqual(r1, r2));
    r1.setFieldValue("b", "x");
    r2.setFieldValue("c", "x");
    EXPECT_FALSE(valuesEqual(r1, r2));  // same count, other names

    // Both would print as 1, but values of different kinds are never equal.
    EXPECT_FALSE(valuesEqual(StringData("1"), NumberData(1)));
    EXPECT_TRUE(valuesEqual(NumberData(3), NumberData(3)));
    EXPECT_FALSE(valuesEqual(NumberData(3), NumberData(3.0)));
    EXPECT_TRUE(valuesEqual(RawDataImpl("ab", 2), RawDataImpl("ab", 2)));
    EXPECT_FALSE(valuesEqual(RawDataImpl("ab", 2), RawDataImpl("ac", 2)));
    // The 16 does not count as content: this object equals one built without arguments.
    EXPECT_TRUE(valuesEqual(RawDataImpl(), RawDataImpl(16)));
}

}  // namespace
