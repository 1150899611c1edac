/*
 * Checks small static helpers: reading proxy texts, making serial numbers, counting and converting
 * UTF-8, the sleep hint and unique ids. Expected values are fixed where the result is determined,
 * and repeated calls are compared where it is random.
 */
#include "varenda-tradeagent/VarendaVuzadiFxUtil.h"

#include <gtest/gtest.h>

#include <set>

#include "tradeagent-api/ErrorInfo.h"
#include "varenda-tradeagent/VarendaVuzadiFxConstants.h"

namespace {

TEST(VarendaVuzadiFxUtil, ParsesProxyTexts) {
    struct Case {
        const char* text;
        int kind;
        const char* host;
        int port;
    };
    // Host and port start as "-" and -7, values no case produces, so rows that keep them prove the
    // outputs were not written. Just kind 2, a text with a colon, sets them. The port is read up
    // to the first character that is not a digit: "p:80x" gives 80 and "p:" gives 0.
    const Case cases[] = {{"", 0, "-", -7},
                          {".", 1, "-", -7},
                          {"proxy.local", -1, "-", -7},
                          {"proxy.local:8080", 2, "proxy.local", 8080},
                          {":3128", 2, "", 3128},
                          {"p:", 2, "p", 0},
                          {"p:80x", 2, "p", 80}};
    for (const auto& c : cases) {
        std::string host = "-";
        int port = -7;
        EXPECT_EQ(kxl::VarendaVuzadiFxUtil::parseProxyInfo(c.text, host, port), c.kind) << c.text;
        EXPECT_EQ(host, c.host) << c.text;
        EXPECT_EQ(port, c.port) << c.text;
    }
}

TEST(VarendaVuzadiFxUtil, SerialNumberIsTheHashThenFreshRandomBytes) {
    const std::string empty = kxl::VarendaVuzadiFxUtil::generateSerialNo("");
    // Eight hex digits of hash and 32 for 16 random bytes. An empty text leaves the hash at its
    // start value, 1402737925 or 0x539C1505, written low byte first as 05159C53.
    ASSERT_EQ(empty.size(), 40u);
    EXPECT_EQ(empty.substr(0, 8), "05159C53");
    // (1402737925 * 33 + 97) mod 2^32, little-endian, from Python's struct.pack('<I', ...).
    EXPECT_EQ(kxl::VarendaVuzadiFxUtil::generateSerialNo("a").substr(0, 8), "06B61EC7");
    // A byte above 127 counts as a negative signed char: (h * 33 - 1) mod 2^32.
    EXPECT_EQ(kxl::VarendaVuzadiFxUtil::generateSerialNo("\xFF").substr(0, 8), "A4B51EC7");
    std::set<std::string> tails;
    for (int i = 0; i < 50; ++i) {
        const std::string serial = kxl::VarendaVuzadiFxUtil::generateSerialNo("user01");
        for (size_t at = 8; at < 40; at += 2) {
            // Each random byte stays at or below 0xFA, that is 250.
            EXPECT_LE(std::stoi(serial.substr(at, 2), nullptr, 16), 0xFA) << serial;
        }
        // The same user always gives the same first eight digits, so the tail alone must make the
        // numbers differ.
        tails.insert(serial.substr(8));
    }
    EXPECT_EQ(tails.size(), 50u) << "serial numbers repeat";
}

TEST(VarendaVuzadiFxUtil, CountsUtf16UnitsAndSleepHints) {
    kxl::ErrorInfo error;
    EXPECT_EQ(kxl::VarendaVuzadiFxUtil::calcUtf8CharacterCount("", 0, &error), 0);
    EXPECT_FALSE(error.hasError());
    // Seven bytes of UTF-8: three for the first character and four for the second, which takes two
    // UTF-16 units, so the count is 1 + 2 = 3.
    const std::string text = "円\xF0\x9F\x98\x80";  // one BMP character, one surrogate pair
    EXPECT_EQ(kxl::VarendaVuzadiFxUtil::calcUtf8CharacterCount(text.data(), text.size(), &error),
              3);
    int count = 0;
    EXPECT_EQ(kxl::VarendaVuzadiFxUtil::convertFromUtf8(text.data(), text.size(), &count, &error),
              text);
    EXPECT_EQ(count, 3);
    // A byte that is not valid UTF-8 becomes U+FFFD, whose three bytes are EF BF BD; a null error
    // pointer is accepted.
    EXPECT_EQ(kxl::VarendaVuzadiFxUtil::convertFromUtf8("a\xFF", 2, &count, nullptr),
              "a\xEF\xBF\xBD");

    kxl::ErrorInfo sleepy;
    EXPECT_FALSE(kxl::VarendaVuzadiFxUtil::isAwakingFromSleep(sleepy));
    // The value is null: the presence of the key is what counts.
    sleepy.setUserInfo(kxl::VarendaVuzadiFxConstants::KxKey_AwakingFromLightSleep, nullptr);
    EXPECT_TRUE(kxl::VarendaVuzadiFxUtil::isAwakingFromSleep(sleepy));

    const std::string id = kxl::VarendaVuzadiFxUtil::createUUID();
    EXPECT_NE(id.find('_'), std::string::npos);
    EXPECT_NE(id, kxl::VarendaVuzadiFxUtil::createUUID());
}

}  // namespace
