#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <random>
#include <stdexcept>
#include <string>
#include <vector>

#include "tradeagent-api/NumberData.h"
#include "tradeagent-api/SimpleObjectCache.h"
#include "tradeagent-api/StringData.h"

using namespace kxl;

namespace {

using Cache = SimpleObjectCache;

RefCountedPtr<FieldValue> str(Cache& cache, const std::string& s) {
    return cache.cachedString(Cache::hashCode(s.data(), s.size()), s.data(), s.size());
}

// Counts how many values the converter made, to tell hits from misses.
struct CountingConverter : Cache::DefaultRawDataToObjectConverter {
    FieldValue* convertString(const char* bytes, std::size_t length) override {
        ++made;
        return DefaultRawDataToObjectConverter::convertString(bytes, length);
    }
    int made = 0;
};

TEST(SimpleObjectCache, HashFunction) {
    EXPECT_EQ(Cache::hashCode("abc", 3), 161766539u);
    EXPECT_EQ(Cache::hashCode("", 0), 0x539C1505u);
    EXPECT_EQ(Cache::hashCode("\xff", 1), 0x539C1505u * 33u + 255u);  // bytes are unsigned
    EXPECT_EQ(Cache::nextHash(Cache::nextHash(Cache::HASH_CODE_INITIAL_VALUE, 'a'), "bc", 2),
              161766539u);
    EXPECT_EQ(Cache::nextHash(7, "abc", 0), 7u);
    EXPECT_EQ(Cache::nextHash(7, "abc", -1), 7u);
}

TEST(SimpleObjectCache, SameBytesGiveTheSameObject) {
    Cache cache(Cache::defaultRawDataConverter());
    EXPECT_EQ(cache.capacity(), Cache::DEFAULT_OBJECT_CACHE_SIZE);
    auto a = str(cache, "USD/JPY");
    auto b = str(cache, "USD/JPY");
    EXPECT_EQ(a, b);
    EXPECT_EQ(cache.fastHitCount(), 1u);
    EXPECT_EQ(cache.size(), 1u);
    EXPECT_EQ(a->getRefCount(), 3);  // two callers and the cache

    // A text and a number with the same bytes are different entries.
    auto text12 = str(cache, "12");
    auto number12 = cache.cachedNumber(Cache::hashCode("12", 2), "12", 2, nullptr, nullptr);
    EXPECT_EQ(text12->getFieldType(), FIELD_STRING);
    EXPECT_EQ(number12->getFieldType(), FIELD_NUMBER);
    EXPECT_EQ(number12->longlongValue(), 12);
    EXPECT_EQ(cache.size(), 3u);

    auto empty1 = str(cache, "");
    auto empty2 = str(cache, "");
    EXPECT_EQ(empty1, empty2);
    EXPECT_EQ(empty1->asString(), "");

    // Values outlive the cache's clear and the cache itself.
    cache.clear();
    EXPECT_EQ(cache.size(), 0u);
    EXPECT_EQ(cache.fastHitCount(), 0u);
    EXPECT_EQ(a->getRefCount(), 2);
    EXPECT_EQ(a->asString(), "USD/JPY");
}

// A reply's rows are full of texts and numbers of the same bytes ("1" and 1, "0" and 0): each
// keeps a slot of its own at its first probe, so that neither lookup keeps meeting the other's
// slot first, in a table of any capacity and after the table moves.
TEST(SimpleObjectCache, ATextAndANumberOfTheSameBytesEachHaveTheirOwnFirstSlot) {
    Cache cache(Cache::defaultRawDataConverter());
    const std::string keys[] = {"0", "1", "25", "100000"};
    auto lookBoth = [&cache](const std::string& key) {
        const uint32_t hash = Cache::hashCode(key.data(), key.size());
        auto text = cache.cachedString(hash, key.data(), key.size());
        auto number = cache.cachedNumber(hash, key.data(), key.size(), nullptr, nullptr);
        EXPECT_EQ(text->getFieldType(), FIELD_STRING) << key;
        EXPECT_EQ(number->getFieldType(), FIELD_NUMBER) << key;
        EXPECT_EQ(number->asString(), key);
    };
    for (uint32_t capacity : {Cache::DEFAULT_OBJECT_CACHE_SIZE, Cache::MIN_OBJECT_CACHE_SIZE}) {
        cache.setCapacity(capacity);
        for (int round = 0; round < 3; ++round) {
            for (const std::string& key : keys) {
                lookBoth(key);
            }
        }
        EXPECT_EQ(cache.size(), 2 * std::size(keys)) << capacity;
        EXPECT_EQ(cache.conflictCount(), 0u) << capacity;  // every lookup: its first probe
    }
}

// Short keys live in their slot, long ones on the heap: both must hit, age out and move.
TEST(SimpleObjectCache, KeysOfEveryLength) {
    CountingConverter converter;
    Cache cache(&converter, 64);
    std::vector<std::string> keys;
    for (std::size_t n = 0; n <= 40; ++n) {
        keys.push_back(std::string(n, static_cast<char>('a' + n % 26)));
    }
    keys.push_back("ユーロ/米ドル");  // 19 bytes
    std::vector<RefCountedPtr<FieldValue>> first;
    for (const std::string& k : keys) {
        first.push_back(str(cache, k));
    }
    cache.setCapacity(1024);
    const int made = converter.made;
    for (std::size_t i = 0; i < keys.size(); ++i) {
        EXPECT_EQ(str(cache, keys[i])->asString(), keys[i]);
    }
    // Every key kept by the move is a hit now; a key differing only in its last byte is not.
    EXPECT_EQ(static_cast<uint32_t>(keys.size()) - static_cast<uint32_t>(converter.made - made),
              cache.fastHitCount());
    std::string near = keys[30];
    near.back() = '#';
    EXPECT_EQ(str(cache, near)->asString(), near);
    for (int round = 0; round < 3; ++round) {  // churn through victims of every length
        for (int i = 0; i < 3000; ++i) {
            str(cache, std::string(static_cast<std::size_t>(i % 37), 'k') + std::to_string(i));
        }
    }
    cache.clear();
    EXPECT_EQ(first[20]->asString(), keys[20]);
}

TEST(SimpleObjectCache, FullTableHandsOutUncachedValuesThenReplacesAgedSlots) {
    CountingConverter converter;
    Cache cache(&converter, 4);
    // Keys of one byte have a probe step of 4: all four probes hit the slot hash & 3.
    const char* keys[] = {"a", "b", "c", "d"};
    for (uint32_t i = 0; i < 4; ++i) {
        for (int hit = 0; hit < 9; ++hit) {
            cache.cachedString(i, keys[i], 1);  // usage byte ends at 255
        }
    }
    EXPECT_EQ(cache.size(), 4u);
    EXPECT_EQ(converter.made, 4);
    const RefCountedPtr<FieldValue> b = cache.cachedString(1, "b", 1);

    auto fifth = cache.cachedString(1, "e", 1);
    EXPECT_EQ(fifth->asString(), "e");
    EXPECT_EQ(fifth->getRefCount(), 1);  // not cached
    EXPECT_EQ(cache.size(), 4u);
    EXPECT_EQ(cache.conflictCount(), 4u);

    // Every failed lookup ages slot 1 (255 -> 15 -> 0 after two rounds of four halvings);
    // the lookup that meets it at 0 replaces it.
    int rounds = 0;
    RefCountedPtr<FieldValue> e;
    do {
        e = cache.cachedString(1, "e", 1);
        ++rounds;
    } while (e->getRefCount() == 1 && rounds < 10);
    EXPECT_EQ(rounds, 2);
    EXPECT_EQ(e->getRefCount(), 2);
    EXPECT_EQ(cache.size(), 4u);
    const int made = converter.made;
    EXPECT_EQ(cache.cachedString(1, "e", 1), e);
    EXPECT_EQ(converter.made, made);
    // "b" was the victim: asking for it again makes a new value.
    cache.cachedString(1, "b", 1);
    EXPECT_EQ(converter.made, made + 1);
    // The cache lets go of the value it gave up by the time it is cleared.
    cache.clear();
    EXPECT_EQ(b->getRefCount(), 1);
}

TEST(SimpleObjectCache, CapacityChanges) {
    CountingConverter converter;
    Cache cache(&converter, 1024);
    std::vector<RefCountedPtr<FieldValue>> held;
    for (int i = 0; i < 600; ++i) {
        held.push_back(str(cache, "key" + std::to_string(i)));
    }
    const uint32_t before = cache.size();
    EXPECT_GT(before, 500u);
    cache.setCapacity(8192);
    EXPECT_EQ(cache.capacity(), 8192u);
    EXPECT_EQ(cache.size(), before);  // plenty of room: every entry kept
    EXPECT_EQ(cache.conflictCount(), 0u);
    const int made = converter.made;
    for (int i = 0; i < 600; ++i) {
        str(cache, "key" + std::to_string(i));
    }
    EXPECT_EQ(static_cast<uint32_t>(converter.made - made), 600u - before);

    cache.setCapacity(16);  // most entries find no free position and are dropped
    EXPECT_LE(cache.size(), 16u);
    cache.setCapacity(100);  // rounded up to a power of two
    EXPECT_EQ(cache.capacity(), 128u);

    cache.purgeMemory();
    EXPECT_EQ(cache.capacity(), 1024u);
    EXPECT_EQ(cache.size(), 0u);
    for (const auto& v : held) {
        EXPECT_EQ(v->getRefCount(), 1);  // only our references are left
    }
}

// Values cached inside a Tentative scope leave the cache when the scope ends without commit,
// also by an exception; entries from before the scope, hit inside it, stay; values handed out
// stay valid; an inner commit is undone by the outer scope.
TEST(SimpleObjectCache, TentativeScopesTakeOutWhatTheyCachedUnlessCommitted) {
    CountingConverter converter;
    Cache cache(&converter, 1024);
    const auto old = str(cache, "old");
    RefCountedPtr<FieldValue> provisional;
    {
        Cache::Tentative scope(cache);
        EXPECT_EQ(str(cache, "old"), old);  // a hit
        provisional = str(cache, "provisional");
        EXPECT_EQ(str(cache, "provisional"), provisional);
        EXPECT_EQ(cache.size(), 2u);
    }
    EXPECT_EQ(cache.size(), 1u);
    EXPECT_EQ(provisional->getRefCount(), 1);  // ours only
    EXPECT_EQ(provisional->asString(), "provisional");
    EXPECT_EQ(str(cache, "old"), old);
    EXPECT_NE(str(cache, "provisional"), provisional);  // made again

    try {
        Cache::Tentative scope(cache);
        str(cache, "thrown");
        throw std::runtime_error("read failed");
    } catch (const std::runtime_error&) {
    }
    const int made = converter.made;
    str(cache, "thrown");
    EXPECT_EQ(converter.made, made + 1);

    {
        Cache::Tentative outer(cache);
        str(cache, "outer");
        {
            Cache::Tentative inner(cache);
            str(cache, "inner");
            inner.commit();
        }
        EXPECT_EQ(cache.size(), 5u);  // old, provisional, thrown, outer, inner
    }
    EXPECT_EQ(cache.size(), 3u);

    {
        Cache::Tentative scope(cache);
        str(cache, "kept");
        scope.commit();
    }
    EXPECT_EQ(cache.size(), 4u);
    const int madeBefore = converter.made;
    str(cache, "kept");
    EXPECT_EQ(converter.made, madeBefore);

    // A clear inside a scope empties everything; the scope then takes out only what came after.
    {
        Cache::Tentative scope(cache);
        str(cache, "before clear");
        cache.clear();
        str(cache, "after clear");
        EXPECT_EQ(cache.size(), 1u);
    }
    EXPECT_EQ(cache.size(), 0u);
}

// A Holding adds one count of each value it hands out to its holder's list, the first time
// only, and hands a value met again out as it is. Every other way a value can come back must be
// counted again: for a later holder, for this one after another holding opened meanwhile or after
// the table moved, and a value made anew (its slot taken out, emptied or given to another key, or
// no slot free at all). A value handed out without a count of its holder's would be freed under
// the records that use it.
TEST(SimpleObjectCache, AHoldingCountsEachValueOnceForItsHolder) {
    CountingConverter converter;
    Cache cache(&converter, 1024);
    const auto hold = [](Cache::Holding& holding, const std::string& s) {
        return holding.string(Cache::hashCode(s.data(), s.size()), s.data(), s.size());
    };
    const auto release = [](std::vector<FieldValue*>& held) {
        for (FieldValue* value : held) {
            value->removeRef();
        }
        held.clear();
    };
    std::vector<FieldValue*> first, second, third;
    FieldValue* pair;
    {
        Cache::Holding holding(cache, first);
        pair = hold(holding, "USD/JPY");
        for (int i = 0; i < 3; ++i) {
            EXPECT_EQ(hold(holding, "USD/JPY"), pair);
        }
        FieldValue* twelve = holding.number(Cache::hashCode("12", 2), "12", 2, nullptr, nullptr);
        EXPECT_EQ(twelve->getFieldType(), FIELD_NUMBER);
        EXPECT_EQ(first, (std::vector<FieldValue*>{pair, twelve}));
        EXPECT_EQ(pair->getRefCount(), 2);             // the cache and the holder
        EXPECT_EQ(str(cache, "USD/JPY").get(), pair);  // an ordinary lookup finds it too

        cache.setCapacity(2048);
        EXPECT_EQ(hold(holding, "USD/JPY"), pair);
        EXPECT_EQ(first.size(), 3u);
        {
            Cache::Tentative scope(cache);
            hold(holding, "taken out");
        }
        FieldValue* again = hold(holding, "taken out");
        EXPECT_EQ(first.size(), 5u);
        EXPECT_EQ(first.back(), again);
        cache.clear();
        EXPECT_NE(hold(holding, "USD/JPY"), pair);
        EXPECT_EQ(first.size(), 6u);
    }
    {
        Cache::Holding holding(cache, second);
        FieldValue* fresh = hold(holding, "USD/JPY");
        EXPECT_EQ(second, std::vector<FieldValue*>{fresh});
        {
            Cache::Holding other(cache, third);
            EXPECT_EQ(hold(other, "USD/JPY"), fresh);
            EXPECT_EQ(third.size(), 1u);
        }
        EXPECT_EQ(hold(holding, "USD/JPY"), fresh);
        EXPECT_EQ(second.size(), 2u);
        // The cache, the first holder (which made it after the clear), the second twice, the third.
        EXPECT_EQ(fresh->getRefCount(), 5);
    }
    release(first);
    release(second);
    release(third);

    // A full table: a value no slot takes is counted for the holder alone each time; the slot a
    // marked value gave up holds the new value unmarked, which is counted once.
    Cache small(&converter, 4);
    // Keys of one byte have a probe step of 4: all four probes hit the slot hash & 3.
    const char* keys[] = {"a", "b", "c", "d"};
    for (uint32_t i = 0; i < 4; ++i) {
        for (int hit = 0; hit < 9; ++hit) {
            small.cachedString(i, keys[i], 1);  // usage byte ends at 255
        }
    }
    std::vector<FieldValue*> held;
    FieldValue* b;
    {
        Cache::Holding holding(small, held);
        b = holding.string(1, "b", 1);
        EXPECT_EQ(holding.string(1, "b", 1), b);
        int rounds = 0;
        FieldValue* e;
        do {
            e = holding.string(1, "e", 1);
            ++rounds;
        } while (e->getRefCount() == 1 && rounds < 10);
        EXPECT_EQ(rounds, 3);  // two not cached, the third cached in place of "b"
        EXPECT_EQ(held.size(), 4u);
        EXPECT_EQ(e->getRefCount(), 2);  // the cache and the holder
        EXPECT_EQ(holding.string(1, "e", 1), e);
        EXPECT_NE(holding.string(1, "b", 1), b);  // made again
        EXPECT_EQ(held.size(), 5u);
    }
    small.clear();
    EXPECT_EQ(b->getRefCount(), 1);  // the holder's
    release(held);
}

TEST(DefaultConverter, StringsStayUtf8AndIllFormedBytesAreReplaced) {
    auto* converter = Cache::defaultRawDataConverter();
    struct Case {
        std::string in;
        std::string out;
    };
    const std::string minus = "－";
    const Case cases[] = {
        {"plain", "plain"},
        {"", ""},
        {std::string("a\0b", 3), std::string("a\0b", 3)},
        {"円高ドル安", "円高ドル安"},
        {"\xF0\x9F\x98\x80", "\xF0\x9F\x98\x80"},  // outside the BMP
        {"a\xFF"
         "b",
         "a" + minus + "b"},                      // invalid byte
        {"\xC0\xAF", minus + minus},              // over-long slash
        {"\xED\xA0\x80", minus + minus + minus},  // encoded surrogate
        {"\xE6\x97", minus},                      // truncated at the end
        {"\xE6\x97"
         "x",
         minus + "x"},                                        // truncated in the middle
        {"\xF4\x90\x80\x80", minus + minus + minus + minus},  // above U+10FFFF
        // Longer texts, read eight bytes at a time: a bad byte inside a word, after whole ASCII
        // words, and well-formed characters across a word's end.
        {"abc\xFF"
         "defghijk",
         "abc" + minus + "defghijk"},
        {"0123456789abcdef\xFF", "0123456789abcdef" + minus},
        {"1234567円高ドル安abcdefgh", "1234567円高ドル安abcdefgh"},
    };
    for (const Case& c : cases) {
        RefCountedPtr<FieldValue> v(converter->convertString(c.in.data(), c.in.size()));
        EXPECT_EQ(v->getFieldType(), FIELD_STRING);
        EXPECT_EQ(v->asString(), c.out) << c.in;
    }
}

TEST(DefaultConverter, NumbersKeepTheirText) {
    auto* converter = Cache::defaultRawDataConverter();
    struct Case {
        const char* text;
        bool fraction;
        bool exponent;
        bool integer;
        int64_t i;
        double d;
    };
    const Case cases[] = {
        {"12", false, false, true, 12, 12.0},
        {"0012", false, false, true, 10, 10.0},  // the C library's octal prefix
        {"-7", false, false, true, -7, -7.0},
        {"9223372036854775808", false, false, true, INT64_MAX, 9223372036854775807.0},
        {"1.50", true, false, false, 1, 1.5},
        {"1e2", false, true, false, 100, 100.0},
        {"-2.5E-1", true, true, false, 0, -0.25},
    };
    for (const Case& c : cases) {
        const std::size_t n = std::strlen(c.text);
        RefCountedPtr<FieldValue> v(converter->convertNumber(
            c.text, n, c.fraction ? c.text : nullptr, c.exponent ? c.text : nullptr));
        auto* number = dynamic_cast<NumberData*>(v.get());
        ASSERT_NE(number, nullptr) << c.text;
        EXPECT_EQ(number->isInteger(), c.integer) << c.text;
        EXPECT_EQ(number->longlongValue(), c.i) << c.text;
        EXPECT_DOUBLE_EQ(number->doubleValue(), c.d) << c.text;
        EXPECT_EQ(number->asString(), c.text);
    }
}

// The converter's own digit loops must give exactly what the C library gives, bit for bit.
TEST(DefaultConverter, NumbersAgreeWithTheCLibrary) {
    auto* converter = Cache::defaultRawDataConverter();
    std::vector<std::string> integers = {"0",
                                         "-0",
                                         "7",
                                         "-7",
                                         "00",
                                         "012",
                                         "0x1F",
                                         "+5",
                                         " 5",
                                         "12a",
                                         "999999999999999999",
                                         "-999999999999999999",
                                         "1000000000000000000",
                                         "9223372036854775807",
                                         "-9223372036854775808",
                                         "99999999999999999999",
                                         "-",
                                         ""};
    std::vector<std::string> fractions = {"0.0",
                                          "-0.0",
                                          "1.5",
                                          "150.123",
                                          "0.1",
                                          "0.3",
                                          "-1.005",
                                          "123456789012345.6",
                                          "12345678901234.5",
                                          "1234567890123.45",
                                          "0.000000000000001",
                                          "9007199254740.993",
                                          "00.5",
                                          "1.",
                                          ".5",
                                          "-.5",
                                          "1.2.3",
                                          "1.5x",
                                          "0.30000000000000004",
                                          "nan",
                                          "1e5"};
    std::mt19937_64 rng(7);
    for (int i = 0; i < 2000; ++i) {
        const int digits = 1 + static_cast<int>(rng() % 17);
        std::string text = rng() % 2 ? "-" : "";
        std::string integerPart = std::to_string(rng() % 1000000000000000000ull);
        integers.push_back(text + integerPart.substr(0, static_cast<std::size_t>(digits)));
        const int point = 1 + static_cast<int>(rng() % static_cast<unsigned>(digits));
        std::string f = integerPart.substr(0, static_cast<std::size_t>(digits));
        if (static_cast<std::size_t>(point) < f.size()) {
            f.insert(static_cast<std::size_t>(point), ".");
            fractions.push_back(text + f);
        }
    }
    for (const std::string& text : integers) {
        RefCountedPtr<FieldValue> v(
            converter->convertNumber(text.data(), text.size(), nullptr, nullptr));
        EXPECT_EQ(v->longlongValue(), std::strtoll(text.c_str(), nullptr, 0)) << text;
        EXPECT_EQ(v->asString(), text);
    }
    for (const std::string& text : fractions) {
        RefCountedPtr<FieldValue> v(
            converter->convertNumber(text.data(), text.size(), text.data(), nullptr));
        const double expected = std::strtod(text.c_str(), nullptr);
        const double got = v->doubleValue();
        if (std::isnan(expected)) {
            EXPECT_TRUE(std::isnan(got)) << text;
        } else {
            EXPECT_EQ(std::memcmp(&got, &expected, sizeof got), 0) << text << " " << got;
        }
        EXPECT_EQ(v->asString(), text);
    }
    // Only the given bytes count, even when digits follow them.
    RefCountedPtr<FieldValue> cut(converter->convertNumber("1234", 2, nullptr, nullptr));
    EXPECT_EQ(cut->longlongValue(), 12);
    const char* const fractionText = "1.259";
    RefCountedPtr<FieldValue> cutFraction(
        converter->convertNumber(fractionText, 3, fractionText + 1, nullptr));
    EXPECT_EQ(cutFraction->doubleValue(), 1.2);
    EXPECT_EQ(cutFraction->asString(), "1.2");
}

}  // namespace
