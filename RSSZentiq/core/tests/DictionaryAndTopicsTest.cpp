/*
 * Checks how dictionary text becomes items with computed byte offsets, and how topic strings and
 * values pass through the topic table. Parsing adds up field lengths within a kind, drops lines
 * that do not fit and reports them; lookups then go by name, number or position, and field texts
 * are cut out of a row by offset. The shipped dictionary is compared with layouts printed by a
 * Python module. The topic table borrows a dictionary to choose between number and text for a
 * published value, and its test is one sequence in which each call depends on the topics left by
 * the calls before it.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "RSSZentiq/core/DataDictionary.h"
#include "RSSZentiq/core/RtdTopicTable.h"
#include "kxtest/PythonRunner.h"

namespace {

TEST(DataDictionary, AFieldShownWithTheFieldBehindItMustHaveBothInsideTheRow) {
    // Display type 7 shows "%s[%s]" of the field and the next one. In the 230-byte position row
    // a field at 208 of 20 bytes lies inside, the one behind it does not: refused when loading.
    std::vector<std::string> skipped;
    // The offsets add up as 0 + 8 = 8 for Filler, 8 + 200 = 208 for Tail and 208 + 20 = 228 for
    // Shown. Tail needs twice its 20 bytes because of the field behind it, and 208 + 40 = 248 is
    // past 230.
    const rss::DataDictionary items = rss::ParseDataDictionary(
        "23:75:QuoteCurrency:換算通貨:1:7:1:8:0:0\n"
        "23:76:Filler:詰め:1:0:0:200:0:0\n"
        "23:77:Tail:末尾:1:7:0:20:0:0\n"
        "23:78:Shown:表示:1:0:0:2:0:0\n",  // the items after it stay where the file puts them
        &skipped);
    ASSERT_EQ(items.size(), 3u);
    EXPECT_EQ(items[0].name, "QuoteCurrency");
    EXPECT_EQ(items[2].name, "Shown");
    // The refused item still moves the offset on by its own 20 bytes. Shown then ends at 228 + 2 =
    // 230, exactly the end of the row, which is accepted.
    EXPECT_EQ(items[2].offset, 228);
    ASSERT_EQ(skipped.size(), 1u);
    EXPECT_NE(skipped[0].find("Tail at 208 of length 40 is outside the 230-byte row"),
              std::string::npos)
        << skipped[0];
}

TEST(DataDictionary, LinesPiecesAndOffsets) {
    std::vector<std::string> skipped;
    // Covers a comment, a blank line, outer spaces, too few and too many pieces, pieces that are
    // no numbers, a change of kind, and a field that is too long.
    const rss::DataDictionary items = rss::ParseDataDictionary(
        "# a comment\n"
        "\n"
        "27:8:通貨ペア:Symbol:1:0:0:8:0:0\n"
        "  27:9:Bid:買気配:2:1:1:18:0:0  \n"
        "27:10:nine:pieces:2:1:1:18:0\n"
        "27:11:Ask:売気配:2:1:1:18:0:0:extra:pieces\n"
        "26:21:純資産比率:NetAssetRatio:2:0:0:21:0:0\n"
        "26:22:bad:number:x:y:z:21:0:0\n"
        "27:23:Again:again:2:1:0:18:0:1\n"
        "27:24:Past:past:2:1:0:240:0:0\n"
        "22:25:Order:order:1:0:0:300:0:1\n",
        &skipped);
    struct Expected {
        int32_t itemNo;
        int32_t kind;
        int32_t offset;
        int32_t valueType;
    };
    // Item 11 sits at 8 + 18 = 26, directly behind item 9: the nine-piece line between them adds
    // nothing to the offset. Item 22 follows item 21 at 21.
    const std::vector<Expected> expected = {
        {8, 27, 0, 1},  {9, 27, 8, 2},   {11, 27, 26, 2},
        {21, 26, 0, 2}, {22, 26, 21, 0},  // numbers that are none read as 0
        {23, 27, 0, 2},                   // a new kind group, and offsetReset
        {25, 22, 0, 1},
    };
    ASSERT_EQ(items.size(), expected.size());
    for (std::size_t i = 0; i < expected.size(); ++i) {
        EXPECT_EQ(items[i].itemNo, expected[i].itemNo) << i;
        EXPECT_EQ(items[i].kind, expected[i].kind) << i;
        EXPECT_EQ(items[i].offset, expected[i].offset) << items[i].name;
        EXPECT_EQ(items[i].valueType, expected[i].valueType) << items[i].name;
    }
    EXPECT_EQ(items[1].altName, "買気配");
    // The nine-piece line, and the field past the 245-byte price entry (18 + 240 > 245).
    ASSERT_EQ(skipped.size(), 2u);
    EXPECT_NE(skipped[0].find("line 5"), std::string::npos) << skipped[0];
    EXPECT_NE(skipped[1].find("outside the 245-byte row of kind 27"), std::string::npos)
        << skipped[1];

    // The result is the position in the list, not the item number: "bid" gives 1 although its item
    // number is 9. Names match in any ASCII letter case, against the third and the fourth piece
    // alike, and only within the given kind.
    EXPECT_EQ(rss::FindDictionaryEntry(items, "bid", 27), 1);
    EXPECT_EQ(rss::FindDictionaryEntry(items, "SYMBOL", 27), 0);
    EXPECT_EQ(rss::FindDictionaryEntry(items, "買気配", 27), 1);
    EXPECT_EQ(rss::FindDictionaryEntry(items, "bid", 26), -1);
    EXPECT_EQ(rss::FindDictionaryEntry(items, "netassetratio", 26), 3);
    // An eleventh piece names the item further ("|" between names).
    EXPECT_EQ(rss::FindDictionaryEntry(items, "EXTRA", 27), 2);
    const rss::DataDictionary named =
        rss::ParseDataDictionary("31:143:注文日時:OrderDate:1:0:0:20:0:0:注文受付日時|受付日時\n");
    ASSERT_EQ(named.size(), 1u);
    EXPECT_EQ(named[0].otherNames, (std::vector<std::string>{"注文受付日時", "受付日時"}));
    EXPECT_EQ(rss::FindDictionaryEntry(named, "受付日時", 31), 0);
    EXPECT_EQ(rss::FindDictionaryEntry(named, "受付日時", 22), -1);
    // Here the lookup goes by kind and item number, while GetDictionaryEntry takes a list
    // position; 99 is past the seven items and gives null.
    ASSERT_NE(rss::FindDictionaryItemByNumber(items, 26, 21), nullptr);
    EXPECT_EQ(rss::GetDictionaryEntry(items, 99), nullptr);

    // The literal is split after \0 on purpose: written as one, "\0150" would be read as the octal
    // escape \015 followed by a 0. The first part fills bytes 0 to 7, so the price starts at 8,
    // the offset of items[1]; the remaining bytes are zero.
    char row[40] =
        "USD/JPY\0"
        "150.123";
    EXPECT_EQ(rss::DictionaryFieldText(items[0], row, sizeof row), "USD/JPY");
    EXPECT_EQ(rss::DictionaryFieldText(items[1], row, sizeof row), "150.123");
    // Item 2 covers bytes 26 to 44, which is more than the 40 bytes of the row, so its text is
    // empty instead of a partial read.
    EXPECT_EQ(rss::DictionaryFieldText(items[2], row, sizeof row), "") << "past the row";
}

// The shipped dictionary: its record positions and every item's field, checked against the
// independent layout tables of the test peers (testing/peers/addin_layout.py).
TEST(DataDictionary, TheShippedFileMatchesTheChannelsRowLayouts) {
    std::vector<std::string> skipped;
    const auto loaded = rss::LoadDataDictionary(
        std::string(KX_RESOURCES_DIR) + "/RSS/DataDictionary.dat", &skipped);
    ASSERT_TRUE(loaded.ok()) << loaded.error().message;
    const rss::DataDictionary& items = *loaded;
    // The message is evaluated only when the check fails, so front() is not called on an empty
    // list.
    EXPECT_TRUE(skipped.empty()) << skipped.front();
    for (std::size_t i = 0; i < items.size(); ++i) {
        // Up to the margin limit the position alone dictates the kind. Behind it the item's own
        // kind is used, so there only the item number is really checked.
        const int32_t kind = i <= rss::kProductItemsLast  ? 21
                             : i <= rss::kPriceItemsLast  ? 27
                             : i <= rss::kMarginItemsLast ? 26
                                                          : items[i].kind;
        EXPECT_EQ(items[i].kind, kind) << "position " << i;
        // Item numbers equal list positions, which is what allows code to take an item by a fixed
        // index.
        EXPECT_EQ(items[i].itemNo, static_cast<int32_t>(i)) << "position " << i;
    }

    // Each layout field as "layout offset least most": a field's text holds at least `least`
    // bytes and its room runs `most` bytes (to the next field or the row's end).
    const kxtest::PythonResult layout =
        kxtest::runPython({"-c",
                           "import sys; sys.path.insert(0, sys.argv[1]); import addin_layout as L\n"
                           "for name, (size, fields) in L.ROWS.items():\n"
                           "    for i, (at, field) in enumerate(fields):\n"
                           "        if field == '_zero': continue\n"
                           "        nxt = fields[i + 1][0] if i + 1 < len(fields) else size\n"
                           "        room = nxt\n"
                           "        if i + 1 < len(fields) and fields[i + 1][1] == '_zero':\n"
                           "            room = fields[i + 2][0] if i + 2 < len(fields) else size\n"
                           "        print(name, at, nxt - at, room - at, field)\n"
                           "for i, slot in enumerate(L.MARGIN_SLOTS):\n"
                           "    w = L.MARGIN_SLOT_WIDTH\n"
                           "    print('margin', i * w, w, w, slot)\n",
                           KX_PEERS_DIR},
                          "");
    // In the printed table a field followed by "_zero" gets more room than its text needs: one at
    // 10, with "_zero" at 18 and the next field at 20, prints 8 as least and 10 as most.
    ASSERT_EQ(layout.exitCode, 0) << layout.errors;
    struct Field {
        int least;
        int most;
        std::string name;
    };
    // Layout name to byte offset to field, so that an item can be looked up by the offset the
    // dictionary computed for it.
    std::map<std::string, std::map<int, Field>> fields;
    std::istringstream lines(layout.output);
    std::string name;
    int at = 0;
    Field field{};
    // Five whitespace-separated tokens make one record; the loop ends at the first one that cannot
    // be read completely.
    while (lines >> name >> at >> field.least >> field.most >> field.name) {
        fields[name][at] = field;
    }
    // The record positions the reply and notice handling take the price and margin fields by.
    const std::map<std::size_t, std::pair<std::string, std::string>> positions = {
        {0, {"master", "currencyPair"}},    {7, {"master", "priceLimit"}},
        {8, {"price", "currencyPair"}},     {9, {"price", "bidPrice"}},
        {10, {"price", "bidLimit"}},        {11, {"price", "askPrice"}},
        {12, {"price", "askLimit"}},        {13, {"price", "tradePrice"}},
        {19, {"price", "settlementPrice"}}, {21, {"margin", "netAssetRatio"}},
        {33, {"margin", "unsettledPL"}},    {37, {"margin", "receivableCommission"}}};
    for (const auto& [position, expected] : positions) {
        // Guards the index used in the next statement.
        ASSERT_LT(position, items.size());
        // An offset at which the layout has no field yields a default entry with an empty name, so
        // the comparison fails and reports the position.
        EXPECT_EQ(fields[expected.first][items[position].offset].name, expected.second)
            << "position " << position;
    }
    const std::map<int32_t, std::vector<std::string>> layoutsOfKind = {
        {21, {"master"}},
        {27, {"price"}},
        {26, {"margin"}},
        {22, {"order"}},
        {23, {"position"}},
        {30, {"relay"}},
        {24, {"history"}},
        {25, {"execution"}},
        {28, {"dailybar"}},
        {29, {"chart"}},
        {31, {"detail", "contract", "status"}}};
    // An item passes when one of its kind's layouts has a field starting at exactly its offset and
    // its length lies between that field's least and most. Kind 31 has three candidate layouts,
    // the other kinds have one.
    for (const rss::DataDictionaryItem& item : items) {
        const auto layouts = layoutsOfKind.find(item.kind);
        ASSERT_NE(layouts, layoutsOfKind.end()) << item.name << " of kind " << item.kind;
        bool matched = false;
        for (const std::string& layoutName : layouts->second) {
            const auto found = fields[layoutName].find(item.offset);
            matched = matched ||
                      (found != fields[layoutName].end() && item.length >= found->second.least &&
                       item.length <= found->second.most);
        }
        EXPECT_TRUE(matched) << item.name << " of kind " << item.kind << " at " << item.offset
                             << " length " << item.length;
    }
}

TEST(RtdTopics, KeysAndValues) {
    struct Key {
        const char* topic;
        bool parses;
        const char* keyText;
        int32_t itemNo;
    };
    // The split is at the last slash, so a key text may contain slashes itself. An item part that
    // is no number reads as 0, an empty key text is allowed, and a topic without a slash does not
    // parse.
    for (const Key& c :
         {Key{"USD/JPY/9", true, "USD/JPY", 9}, Key{"demo001/21", true, "demo001", 21},
          Key{"USD/JPY/x", true, "USD/JPY", 0}, Key{"/3", true, "", 3},
          Key{"nokey", false, "", 0}}) {
        std::string keyText;
        // Starts at -1 so that a parsed 0 can be told from a value that was left untouched.
        int32_t itemNo = -1;
        EXPECT_EQ(rss::ParseTopicKey(c.topic, keyText, itemNo), c.parses) << c.topic;
        if (c.parses) {
            EXPECT_EQ(keyText, c.keyText) << c.topic;
            EXPECT_EQ(itemNo, c.itemNo) << c.topic;
            // Parsing and building are inverse for real numbers. "USD/JPY/x" has lost its x by
            // then and comes back as "USD/JPY/0".
            EXPECT_EQ(rss::MakeTopicKey(keyText, itemNo), c.itemNo != 0 ? c.topic : keyText + "/0");
        }
    }
    using V = rss::RtdValue;
    struct Value {
        const char* text;
        int32_t type;
        V value;
    };
    // Types 2 and 3 give numbers, 1 and 0 give text. Within a number type a lone "-" stays text,
    // an empty text gives the empty value and "abc" gives 0.
    for (const Value& c : {Value{"-", 2, V::Text("-")}, Value{"12.5", 3, V::Number(12.5)},
                           Value{"12.5", 1, V::Text("12.5")}, Value{"", 2, V::Empty()},
                           Value{"abc", 2, V::Number(0)}, Value{"7", 0, V::Text("7")}}) {
        EXPECT_EQ(rss::MakeRtdValue(c.text, c.type), c.value) << c.text << " " << c.type;
    }
    // A number type reads its text as strtod does, to the last bit.
    for (const char* text :
         {"150.125", "-0.5", "0.1", "123456789.123456789", "1e3", " 12", "+3", "12abc", ".5", "5.",
          "-", "1e999", "nan", "0x10", "0.30000000000000004", "99999999999999999999999"}) {
        // strtod reads a leading number and ignores the rest, so "12abc" is 12 and "0x10" is 16.
        // Results that are not finite, as for "1e999" and "nan", are expected as 0.
        const double expected = std::strtod(text, nullptr);
        EXPECT_EQ(rss::MakeRtdValue(text, 2),
                  std::string_view(text) == "-"
                      ? V::Text("-")
                      : V::Number(std::isfinite(expected) ? expected : 0.0))
            << text;
    }
}

TEST(RtdTopics, TableAndListeners) {
    // Item 9 has value type 2 and item 10 type 1, so the same published text becomes a number for
    // one and stays text for the other.
    const rss::DataDictionary dictionary =
        rss::ParseDataDictionary("27:9:Bid:Bid:2:1:1:18:0:0\n27:10:Name:Name:1:0:0:18:0:0\n");
    rss::RtdTopicTable table(&dictionary);
    // A recognisable start value, replaced when a later call fills in the topic's value.
    rss::RtdValue value = rss::RtdValue::Text("unset");
    EXPECT_FALSE(table.GetValue("USD/JPY", 9, &value));
    EXPECT_FALSE(table.SetValue("USD/JPY", 9, 27, "150.1")) << "no cell uses it: dropped";
    EXPECT_FALSE(table.WaitsForValue("USD/JPY", 9)) << "no topic waits";

    // The host's first listener: a new topic without a value yet.
    EXPECT_FALSE(table.ConnectTopic("USD/JPY/9"));
    // The return value says whether the topic exists, not whether it has a value: a topic still
    // waiting gives true together with #N/A.
    EXPECT_TRUE(table.GetValue("USD/JPY", 9, &value));
    EXPECT_EQ(value, rss::RtdValue::NotAvailable());
    EXPECT_TRUE(table.WaitsForValue("USD/JPY", 9));
    EXPECT_TRUE(table.SetValue("USD/JPY", 9, 27, "150.125", &value));
    EXPECT_FALSE(table.WaitsForValue("USD/JPY", 9));
    EXPECT_EQ(value, rss::RtdValue::Number(150.125));
    // ConnectTopic returns whether the topic already has a value, so the same call that gave false
    // above gives true after the publish.
    EXPECT_TRUE(table.ConnectTopic("USD/JPY/9")) << "it has a value now";
    // AddTopic creates a topic from its key and item number directly, without a topic string to
    // parse.
    table.AddTopic("USD/JPY", 10);
    EXPECT_TRUE(table.SetValue("USD/JPY", 10, 27, "150.125", &value));
    EXPECT_EQ(value, rss::RtdValue::Text("150.125"));
    // Publishing an empty text: #N/A, but the topic has a value.
    EXPECT_TRUE(table.SetValue("USD/JPY", 10, 27, "", &value));
    EXPECT_EQ(value, rss::RtdValue::NotAvailable());
    rss::RtdTopic topic;
    // The copy of the topic shows hasValue, which tells an empty published value from one that
    // never came; GetValue reports #N/A for both.
    ASSERT_TRUE(table.FindTopic("USD/JPY", 10, &topic));
    EXPECT_TRUE(topic.hasValue);
    EXPECT_FALSE(table.WaitsForValue("USD/JPY", 10)) << "given its (empty) value";
    // No dictionary item for the kind: text.
    table.AddTopic("USD/JPY", 11);
    EXPECT_TRUE(table.SetValue("USD/JPY", 11, 27, "3", &value));
    EXPECT_EQ(value, rss::RtdValue::Text("3"));

    // Key texts compare byte for byte.
    table.AddTopic("usd/jpy", 9);
    // The three are items 9, 10 and 11; the lower-case key is counted apart.
    EXPECT_EQ(table.CountTopics("USD/JPY"), 3u);
    EXPECT_EQ(table.CountTopics("usd/jpy"), 1u);

    // The last listener of each topic: the key's subscription goes with its last topic only.
    std::string keyText;
    using D = rss::RtdTopicTable::Disconnected;
    // One disconnect removes the topic although ConnectTopic ran for it twice: connections are not
    // counted, so the call belongs to the last listener only.
    EXPECT_EQ(table.DisconnectTopic("USD/JPY/9", &keyText), D::KeyInUse);
    EXPECT_EQ(keyText, "USD/JPY");
    EXPECT_EQ(table.DisconnectTopic("USD/JPY/9"), D::NotATopic) << "gone already";
    EXPECT_EQ(table.DisconnectTopic("USD/JPY/10"), D::KeyInUse);
    // Items 9 and 10 are gone by now, so removing 11 leaves the key without topics and the result
    // changes to LastOfKey. The order of these calls decides the results.
    EXPECT_EQ(table.DisconnectTopic("USD/JPY/11"), D::LastOfKey);
    EXPECT_EQ(table.DisconnectTopic("no slash"), D::NotATopic);
    // What remains is the lower-case topic, which the removals for "USD/JPY" did not touch.
    EXPECT_EQ(table.Size(), 1u);
}

}  // namespace
