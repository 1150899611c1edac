// Reading a list reply's record into the texts of a grid record by field name.
#include "KXGridEx/kit/ListRecordLayout.h"

#include <gtest/gtest.h>

#include "tradeagent-api/ListDataImpl.h"
#include "tradeagent-api/MappedRecordData.h"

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

}  // namespace listrecordlayouttest
