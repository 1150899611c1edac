/*
 * Checks the input rules of the account pages as plain functions, with no dialog and no broker.
 * The checks take the typed texts and return the complaint to show, empty when the input is
 * accepted. The message table is a parameter, so the tests pass Table and can pin both the message
 * code and what is filled into it. The currency list is read from real files in a temporary
 * folder.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "KXMainSetup/pages/AccountPageRules.h"
#include "kxtest/TempDir.h"
#include "platform/core/Files.h"

namespace {

// A message table that shows the code and its arguments: "code(a,b)".
std::string Table(std::string_view code, const std::vector<std::string>& args) {
    std::string text(code);
    text += "(";
    // The comma goes before each argument but the first, so a message without arguments reads
    // "1026()".
    for (std::size_t i = 0; i < args.size(); ++i)
        text += (i ? "," : "") + args[i];
    return text + ")";
}

TEST(AccountPageRulesTest, PasswordInput) {
    struct Case {
        PasswordInput input;
        const char* complaint;
    };
    const std::string login = "Login#12";
    // Empty fields are reported together, one line each, and end the check: the second case has a
    // wrong current password "x" but hears only of the empty field. The length limits are tested
    // on both sides: 5 and 48 characters are refused, 6 and 47 pass.
    const Case cases[] = {
        {{"", "", ""},
         "7001(変更前パスワード)\n7001(変更後パスワード)\n7001(変更後(確認用)パスワード)\n"},
        {{"x", "", "abc123"}, "7001(変更後パスワード)\n"},
        {{"wrong", "abc123", "abc123"}, "1026()\n"},
        {{login, "abc123", "abc124"}, "0021(変更後のパスワード,確認入力のパスワード)\n"},
        {{login, "abc12", "abc12"}, "7045(変更後パスワード)\n"},
        {{login, std::string(48, 'a'), std::string(48, 'a')}, "7045(変更後パスワード)\n"},
        {{login, "abc123", "abc123"}, ""},
        {{login, std::string(47, 'a'), std::string(47, 'a')}, ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.complaint, CheckPasswordInput(c.input, login, Table)) << c.input.newPassword;
}

TEST(AccountPageRulesTest, MailAddressInputStopsAtTheFirstFault) {
    struct Case {
        std::string newAddress, confirmation, other;
        std::string complaint;
    };
    const std::string long256 = std::string(244, 'a') + "@example.com";  // 256 characters
    const std::string long257 = "b" + long256;
    // Only the complaints about empty fields add up, each with a line end; the later ones come
    // alone and without it. An empty third address is no fault, but a new address equal to it
    // gives 7070.
    const Case cases[] = {
        {"", "", "o@example.com", "7001(変更後)\n7001(変更後（確認用）)\n"},
        {"", "n@example.com", "", "7001(変更後)\n"},
        {"not-an-address", "not-an-address", "", "7010(変更後)"},
        {"new@example.com", "bad", "", "7010(変更後（確認用）)"},
        {"new@example.com", "neu@example.com", "",
         "0021(変更後のメールアドレス,確認入力のメールアドレス)"},
        {long257, long257, "", "7003(256)"},
        {long256, long256, "", ""},
        {"same@example.com", "same@example.com", "same@example.com", "7070()"},
        {"new@example.com", "new@example.com", "other@example.com", ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.complaint, CheckMailAddressInput(c.newAddress, c.confirmation, c.other, Table))
            << c.newAddress;
}

TEST(AccountPageRulesTest, ConfirmationCodeHasSixCharacters) {
    // An empty code gets the message for a missing input, not the one for a wrong length.
    EXPECT_EQ("7001(認証コード)\n", CheckAuthCode("", Table));
    EXPECT_EQ("7047(認証コード)\n", CheckAuthCode("12345", Table));
    EXPECT_EQ("7047(認証コード)\n", CheckAuthCode("1234567", Table));
    // Characters are counted, not the number's digits: read as a number, "012345" would lose its
    // zero and have five.
    EXPECT_EQ("", CheckAuthCode("012345", Table));
}

TEST(AccountPageRulesTest, PriceAlertRow) {
    struct Case {
        PriceAlertPrices prices;
        std::string complaint;
    };
    // The range check complains of prices above 1000.
    auto range = [](double price) { return price > 1000 ? std::string("7007()\n") : ""; };
    // Prices are two for sell, then two for buy. Two empty prices are not a duplicate, and a
    // trailing point as in "148." is accepted. "2000.0001" breaks both rules, which fixes the
    // order of the lines: range first, then format.
    const Case cases[] = {
        {{"150.100", "150.100", "", ""}, "7069(売ヒット)\n"},
        {{"150.100", "150.100", "149.000", "149.000"}, "7069(売ヒット)\n7069(買ヒット)\n"},
        {{"", "", "149.000", "149.000"}, "7069(買ヒット)\n"},
        {{"", "", "", ""}, ""},
        {{"150.1234", "", "", ""}, "5004()\n"},
        {{"150.1.2", "", "", ""}, "5004()\n"},
        {{"", "", "", "1.2.3"}, "5004()\n"},
        {{"2000", "", "", ""}, "7007()\n"},
        {{"2000.0001", "", "", ""}, "7007()\n5004()\n"},
        {{"150.123", "151", "149.5", "148."}, ""},
    };
    // The 3 is the number of decimals allowed: "150.123" passes and "150.1234" gives 5004.
    for (const Case& c : cases)
        EXPECT_EQ(c.complaint, CheckPriceAlertRow(c.prices, 3, range, Table)) << c.prices.sell1;
}

TEST(AccountPageRulesTest, HitMailCurrencyCountIsBoundedAndRowsStopAtTheLastPair) {
    struct Case {
        const char* text;
        std::vector<std::string> pairs;
    };
    // A missing or negative COUNT gives no rows even though pair 1 is there. Key 1 of
    // [CURRENCY_SHOW] must not be taken for a pair.
    const Case cases[] = {
        {"[CURRENCY]\nCOUNT=2\n1=USD/JPY\n2=EUR/JPY\n[CURRENCY_SHOW]\n1=米ドル/円\n",
         {"USD/JPY", "EUR/JPY"}},
        // A gap is skipped; the rows stop at the last pair, however large COUNT is.
        {"[CURRENCY]\nCOUNT=2000000000\n1=USD/JPY\n3=GBP/JPY\n", {"USD/JPY", "GBP/JPY"}},
        {"[CURRENCY]\nCOUNT=-4\n1=USD/JPY\n", {}},
        {"[CURRENCY]\n1=USD/JPY\n", {}},
    };
    kxtest::TempDir dir;
    for (const Case& c : cases) {
        const std::string path = dir.path() + "/HitMailCurrency.ini";
        // Every case overwrites the same file, so a failed write has to end the test, or the next
        // read would see the previous case's text.
        ASSERT_TRUE(platform::WriteFileAtomically(path, c.text).ok());
        std::vector<std::string> pairs;
        for (const HitMailRow& row : ReadHitMailCurrency(path))
            pairs.push_back(row.pair);
        EXPECT_EQ(c.pairs, pairs) << c.text;
    }
    // A COUNT past the room is cut to it.
    std::string many = "[CURRENCY]\nCOUNT=99999\n";
    // Five pairs more than the room, so that the limit ends the list and not a lack of pairs.
    for (int n = 1; n <= kHitMailMaxRows + 5; ++n)
        many += std::to_string(n) + "=P" + std::to_string(n) + "\n";
    ASSERT_TRUE(platform::WriteFileAtomically(dir.path() + "/many.ini", many).ok());
    EXPECT_EQ(static_cast<std::size_t>(kHitMailMaxRows),
              ReadHitMailCurrency(dir.path() + "/many.ini").size());
}

TEST(AccountPageRulesTest, RatioTextsAndColumns) {
    EXPECT_EQ("-", RatioText(""));
    EXPECT_EQ("-", RatioText("-"));
    EXPECT_EQ("312.50%", RatioText("312.50"));
    // The ratio grid's columns: a course list longer than the grid never writes past it.
    EXPECT_EQ(1, RatioColumn(0, 5));
    // Course i goes to column i + 1 as long as that is below the column count: with 5 columns
    // course 3 gets column 4, while course 4 would need column 5 and gets -1.
    EXPECT_EQ(4, RatioColumn(3, 5));
    EXPECT_EQ(-1, RatioColumn(4, 5));
    EXPECT_EQ(-1, RatioColumn(5, 5));
    EXPECT_EQ(1, RatioColumn(0, 2));
    EXPECT_EQ(-1, RatioColumn(1, 2));
    EXPECT_EQ(-1, RatioColumn(0, 1));
    // The fraction is cut off, not rounded: 125000.75 does not become 125001.
    EXPECT_EQ("125000", BaseAmountText("125000.75"));
    EXPECT_EQ("125000", BaseAmountText("125000"));
}

}  // namespace
