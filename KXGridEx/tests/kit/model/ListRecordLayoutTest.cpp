// Reading a list reply's record into the texts of a grid record by field name.
#include "KXGridEx/kit/ListRecordLayout.h"

#include <gtest/gtest.h>

#include <random>

#include "tradeagent-api/ListDataImpl.h"
#include "tradeagent-api/MappedRecordData.h"
#include "tradeagent-api/StringData.h"

namespace listrecordlayouttest {

TEST(ListRecordLayout, EachFieldGoesToItsPlacesAndAMissingOneShowsTheMissingText) {
    ListRecordLayout layout(2, 4, "-");
    layout.Place("orderPrice", 0, 1)
        .Place("orderAmount", 1, 1)
        .Place("currencyPair", 0, 0)
        .Place("currencyPair", 1, 3)  // one field in two places
        .Place("triggerPrice", 0, 2)  // missing from the record
        .Place("orderList", 1, 2)     // a list: no text
        .Place("cOrderId", 2, 0)      // outside the record: ignored
        .Place("cOrderId", 0, 4);
    kxl::RefCountedPtr<kxl::MappedRecordData> record(new kxl::MappedRecordData());
    // Set out of name order: the record keeps its own order.
    record->setFieldValue("orderPrice", std::string("150.125"));
    record->setFieldValue("currencyPair", std::string("USD/JPY"));
    record->setFieldValue("orderAmount", std::string("10000"));
    record->setFieldValue("cOrderId", std::string("O1"));
    record->setFieldValue("orderList",
                          kxl::RefCountedPtr<kxl::ListDataImpl>(new kxl::ListDataImpl("x")));

    const ListGridRecordTexts texts = layout.Texts(*record);
    const ListGridRecordTexts expected{{"USD/JPY", "150.125", "-", ""},
                                       {"", "10000", "-", "USD/JPY"}};
    EXPECT_EQ(expected, texts);

    ListRecordLayout plain(1, 2);
    plain.Place("absent", 0, 0).Place("orderPrice", 0, 1);
    EXPECT_EQ((ListGridRecordTexts{{"", "150.125"}}), plain.Texts(*record));
}

// Guards: a reader reusing one buffer for many records showing a field the next record lacks,
// or a text, line or cell the buffer held from a record of another shape.
TEST(ListRecordLayout, ReadingIntoAUsedBufferGivesTheSameTextsAsAFreshRead) {
    ListRecordLayout layout(2, 3);
    layout.Place("orderPrice", 0, 0).Place("currencyPair", 1, 2).Place("orderAmount", 0, 2);
    kxl::RefCountedPtr<kxl::MappedRecordData> full(new kxl::MappedRecordData());
    full->setFieldValue("orderPrice", std::string("150.125000000000000000"));
    full->setFieldValue("currencyPair", std::string("USD/JPY"));
    full->setFieldValue("orderAmount", std::string("10000"));
    kxl::RefCountedPtr<kxl::MappedRecordData> partial(new kxl::MappedRecordData());
    partial->setFieldValue("orderAmount", std::string("5"));

    const struct {
        const char* what;
        ListGridRecordTexts before;
    } cases[] = {
        {"empty", {}},
        {"the full record's texts", layout.Texts(*full)},
        {"more lines and texts", ListGridRecordTexts(4, std::vector<std::string>(6, "old text"))},
        {"fewer lines and texts", {{"x"}}},
    };
    for (const auto& c : cases) {
        for (const kxl::MappedRecordData* record : {full.get(), partial.get()}) {
            ListGridRecordTexts texts = c.before;
            layout.ReadInto(*record, texts);
            EXPECT_EQ(layout.Texts(*record), texts) << c.what;
        }
    }
    EXPECT_EQ((ListGridRecordTexts{{"", "", "5"}, {"", "", ""}}), layout.Texts(*partial));
}

// The texts of views, to compare with texts read.
ListGridRecordTexts TextsOf(const ListGridRecordViews& views) {
    ListGridRecordTexts texts;
    for (const auto& line : views)
        texts.emplace_back(line.begin(), line.end());
    return texts;
}

// Records as a list reply is decoded: the rows after the first share its name table, besides
// records of their own names (the same count, the same first name as a different string, a field
// fewer). Read in a random order through one FieldPlaces, every place is the one a search by name
// finds, and the layout reads the same texts with the places as without, and as views.
TEST(ListRecordLayout, FieldPlacesFoundOnceForSharedNamesMatchASearchByName) {
    using Record = kxl::RefCountedPtr<kxl::MappedRecordData>;
    const auto make = [](const std::vector<std::string>& names, int seed) {
        Record record(new kxl::MappedRecordData());
        for (const std::string& name : names)
            record->setFieldValue(name, name + std::to_string(seed));
        return record;
    };
    std::vector<Record> records;
    const Record first = make({"amount", "pair", "price", "side"}, 0);
    records.push_back(first);
    for (int i = 1; i < 4; ++i) {
        Record row(new kxl::MappedRecordData());
        kxl::FieldValue** values = row->adoptFieldNamesOf(*first);
        for (int k = 0; k < 4; ++k)
            values[k] = kxl::RefCountedPtr<kxl::StringData>(
                            new kxl::StringData("shared" + std::to_string(i * 10 + k)))
                            .release();
        records.push_back(row);
    }
    records.push_back(make({"amount", "pair", "rate", "side"}, 1));  // one name differs
    records.push_back(make({"amount", "price", "side"}, 2));         // a field fewer
    records.push_back(make({"price", "side"}, 3));
    records.push_back(make({}, 4));
    Record odd = make({"amount", "pair", "price", "side"}, 5);
    odd->setFieldValue("pair", kxl::RefCountedPtr<kxl::ListDataImpl>(new kxl::ListDataImpl("x")));
    records.push_back(odd);

    // A name given twice, a name no record has, names out of order.
    const std::vector<std::string> names{"side", "price", "absent", "amount",
                                         "pair", "price", "rate"};
    FieldPlaces places(names);
    ListRecordLayout layout(2, 4, "-");
    layout.Place("price", 0, 0).Place("pair", 0, 1).Place("rate", 1, 0).Place("side", 1, 3);
    FieldPlaces layoutPlaces = layout.Places();
    std::mt19937 random(87);
    ListGridRecordTexts buffer;
    // The views of the same records, through places and a buffer of their own.
    FieldPlaces viewPlaces = layout.Places();
    ListGridRecordViews views;
    for (int step = 0; step < 400; ++step) {
        const kxl::MappedRecordData& record = *records[random() % records.size()];
        const FieldPlaces::Fields fields = record.getAllFields();
        const std::size_t* at = places.Of(fields);
        for (std::size_t k = 0; k < names.size(); ++k) {
            std::size_t expected = FieldPlaces::kAbsent;
            for (std::size_t i = 0; i < fields.size() && expected == FieldPlaces::kAbsent; ++i)
                expected = *fields[i].name == names[k] ? i : expected;
            ASSERT_EQ(expected, at[k]) << "step " << step << ", " << names[k];
        }
        layout.ReadInto(record, buffer, layoutPlaces);
        ASSERT_EQ(layout.Texts(record), buffer) << "step " << step;
        layout.ViewInto(record, views, viewPlaces);
        ASSERT_EQ(layout.Texts(record), TextsOf(views)) << "step " << step;
    }
    const FieldPlaces::Fields oddFields = odd->getAllFields();
    EXPECT_EQ(nullptr, FieldPlaces::TextAt(oddFields, places.Of(oddFields)[4]));  // a list
    EXPECT_NE(nullptr, FieldPlaces::ValueAt(oddFields, places.Of(oddFields)[4]));
    EXPECT_EQ("price5", *FieldPlaces::TextAt(oddFields, places.Of(oddFields)[1]));
}

// Fields not kept in name order are found by name all the same.
TEST(ListRecordLayout, FieldPlacesOfFieldsOutOfOrder) {
    const std::string b = "b", a = "a", c = "c";
    const FieldPlaces::Fields fields{
        {nullptr, &b, nullptr}, {nullptr, &a, nullptr}, {nullptr, &c, nullptr}};
    const std::vector<std::string> names{"a", "b", "d", "c"};
    FieldPlaces places(names);
    const std::size_t* at = places.Of(fields);
    EXPECT_EQ((std::vector<std::size_t>{1, 0, FieldPlaces::kAbsent, 2}),
              std::vector<std::size_t>(at, at + names.size()));
}

}  // namespace listrecordlayouttest
