// The add-in's own records that its confirmation windows read (the cancel display and the
// position totals), filled through their C++ fields and decoded by
// the independent layout tables of the test peers (testing/peers/addin_layout.py): a field at the
// wrong offset or of the wrong width decodes to another text.

#include <gtest/gtest.h>

#include <cstdio>
#include <map>
#include <sstream>
#include <string>

#include "KXBizManager/addin/AddinChannelLayout.h"
#include "kxtest/FixedText.h"
#include "kxtest/PythonRunner.h"
#include "platform/core/Text.h"

namespace {

using kxtest::PutFixedText;

// The decoded fields of the bytes as "field=value" lines, by the layout of that name.
std::map<std::string, std::string> Decode(const std::string& layout, const void* data,
                                          std::size_t size) {
    // The record goes to the script's standard input as hex, two digits a byte, so zero bytes and
    // CP932 text arrive unaltered: the bytes 00 07 are sent as "0007".
    std::string hex;
    for (std::size_t i = 0; i < size; ++i) {
        // Two digits and the terminator that snprintf adds. The cast to unsigned char below keeps
        // a byte such as 0x93 from being sign-extended to ffffff93, which would be cut to "ff"
        // here.
        char byte[3];
        std::snprintf(byte, sizeof byte, "%02x", static_cast<const unsigned char*>(data)[i]);
        hex += byte;
    }
    // With -c the script's own arguments start at sys.argv[1], so the order here matters: first
    // the folder to import from, then the layout's name.
    const kxtest::PythonResult run =
        kxtest::runPython({"-c",
                           "import sys; sys.path.insert(0, sys.argv[1]); import addin_layout as L\n"
                           "row = L.decode_row(sys.argv[2], bytes.fromhex(sys.stdin.read()))\n"
                           "for k, v in row.items(): print('%s=%s' % (k, v))\n",
                           KX_PEERS_DIR, layout},
                          hex);
    // EXPECT rather than ASSERT, because ASSERT returns without a value and this function has a
    // result. After a failed run the parsing goes on with whatever was printed.
    EXPECT_EQ(run.exitCode, 0) << run.errors;
    std::map<std::string, std::string> fields;
    std::istringstream lines(run.output);
    for (std::string line; std::getline(lines, line);) {
        // Split at the first '=', so a value may itself contain one: "a=b=c" gives the field "a"
        // with the value "b=c".
        const auto equals = line.find('=');
        fields[line.substr(0, equals)] = line.substr(equals + 1);
    }
    return fields;
}

TEST(WindowRecords, TheCancelDisplayDecodesByTheIndependentLayout) {
    // Zeroed first, so the fields not set below and the rest behind each short text have known
    // bytes.
    tagRSS_CANCEL_DISPLAY cancel{};
    PutFixedText(cancel.order.orderDatetime, "2026/01/02 03:04:05");
    PutFixedText(cancel.order.cOrderId, "ORD00000000000000001");
    PutFixedText(cancel.order.currencyPair, "USD/JPY");
    PutFixedText(cancel.order.orderAmount, "3");
    PutFixedText(cancel.order.expirationType, "3");
    PutFixedText(cancel.cOrderId2, "ORD00000000000000002");
    PutFixedText(cancel.orderDatetime2, "2026/01/02 03:04:06");
    PutFixedText(cancel.buySellType2, "1");
    PutFixedText(cancel.isCloseOrder2, "0");
    PutFixedText(cancel.orderType2, "12");
    PutFixedText(cancel.orderPrice2, "150.250");
    PutFixedText(cancel.triggerPrice2, "150.200");
    // The amounts of the second and third order are integers, while the first order's amount above
    // is text. They are assigned directly and come back as printed decimals.
    cancel.orderAmount2 = 7;
    PutFixedText(cancel.expirationType2, "3");
    PutFixedText(cancel.expiryText2, "2026/12/31 23:59");
    PutFixedText(cancel.cOrderId3, "ORD00000000000000003");
    PutFixedText(cancel.orderDatetime3, "2026/01/02 03:04:07");
    PutFixedText(cancel.buySellType3, "3");
    PutFixedText(cancel.isCloseOrder3, "1");
    PutFixedText(cancel.orderType3, "1");
    PutFixedText(cancel.orderPrice3, "149.500");
    // Negative on purpose: a layout that read this field as unsigned would print a large positive
    // number instead of "-2".
    cancel.orderAmount3 = -2;
    PutFixedText(cancel.expirationType3, "1");
    PutFixedText(cancel.expiryText3, platform::Utf8ToCp932Lossy("当日"));  // texts are CP932
    cancel.hasChild = 1;

    std::map<std::string, std::string> fields = Decode("cancel_display", &cancel, sizeof cancel);
    const std::map<std::string, std::string> expected = {
        {"orderDatetime", "2026/01/02 03:04:05"},
        {"cOrderId", "ORD00000000000000001"},
        {"currencyPair", "USD/JPY"},
        {"orderAmount", "3"},
        {"expirationType", "3"},
        {"cOrderId2", "ORD00000000000000002"},
        {"orderDatetime2", "2026/01/02 03:04:06"},
        {"buySellType2", "1"},
        {"isCloseOrder2", "0"},
        {"orderType2", "12"},
        {"orderPrice2", "150.250"},
        {"triggerPrice2", "150.200"},
        {"orderAmount2", "7"},
        {"expirationType2", "3"},
        {"expiryText2", "2026/12/31 23:59"},
        {"cOrderId3", "ORD00000000000000003"},
        {"orderDatetime3", "2026/01/02 03:04:07"},
        {"buySellType3", "3"},
        {"isCloseOrder3", "1"},
        {"orderType3", "1"},
        {"orderPrice3", "149.500"},
        {"orderAmount3", "-2"},
        {"expirationType3", "1"},
        {"expiryText3", "当日"},
        {"hasChild", "1"},
    };
    // Only the fields listed above are compared. A field the decoder did not return is inserted as
    // an empty text by operator[], and as no expected value is empty, it fails the comparison.
    for (const auto& [field, value] : expected) {
        EXPECT_EQ(fields[field], value) << field;
    }
}

TEST(WindowRecords, PositionTotalsDecodeByTheIndependentLayout) {
    _tag_PositionSumInfo sum{};
    PutFixedText(sum.symbol, "EUR/USD");
    // Two different totals, so that a layout with the two fields swapped shows up as 34 and 12.
    sum.buyTotal = 12;
    sum.otherTotal = 34;
    std::map<std::string, std::string> fields = Decode("position_sum", &sum, sizeof sum);
    EXPECT_EQ(fields["symbol"], "EUR/USD");
    EXPECT_EQ(fields["buyTotal"], "12");
    EXPECT_EQ(fields["otherTotal"], "34");
}

}  // namespace
