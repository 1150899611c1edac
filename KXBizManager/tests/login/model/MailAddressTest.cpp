#include <gtest/gtest.h>

#include <string>

#include "KXBizManager/login/MailAddressValue.h"
#include "KXBizManager/login/MailFilters.h"

namespace {

struct EmailCase {
    const char* address;
    bool valid;
};

TEST(MailAddressValue, IsValidEmailTable) {
    const EmailCase cases[] = {
        {"ab@c.de", true},               // the shortest plausible address: 7 bytes
        {"  ab@c.de \t", true},          // blanks around are trimmed
        {"a@c.de", false},               // 6 bytes
        {"abcdef", false},               // no '@', no '.'
        {"ab@cdefg", false},             // a domain without a dot
        {"ab@cde.", true},               // a domain may end with a dot
        {".ab@c.de", false},             // leading dot
        {"ab.@c.de", false},             // a dot right before '@'
        {"ab@.c.de", false},             // a dot right after '@'
        {"a..b@c.de", false},            // two dots in the local part
        {"ab@c..de", false},             // two dots in the domain
        {"@abc.de.f", false},            // '@' first
        {"abcdefgh.ij", false},          // no '@' at all
        {"a b@c.de", false},             // a blank inside
        {"\"a b\"@c.de", false},         // a blank inside quotes too
        {"\"a.b\"@c.de", true},          // a quoted local part holding a dot
        {"\"a.b\".cd@ef.gh", true},      // quoted string, then more local part
        {"\"abc@d.ef", false},           // the quote never closes
        {"\"ab\"c@d.ef", false},         // a quoted string must end at '@' or '.'
        {"a\"b\"@cd.ef", false},         // a quote inside a word is a special character
        {"a(b@cd.ef", false},            // special character in the local part
        {"ab@c[d.ef", false},            // special character in the domain
        {"ab@cd@ef.gh", false},          // a second '@' in the domain
        {"a\tb@cd.ef", false},           // control character
        {"ab\x7F@cd.ef", false},         // DEL
        {"\xE3\x81\x82@abc.de", false},  // bytes from 0x80 up count as control characters
        {"First.Last@Example.COM", true},
        {"", false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(MailAddressValue::IsValidEmail(c.address), c.valid) << '"' << c.address << '"';
    }
}

// Width of a text in a fixed-pitch font of 10 pixels per byte.
int32_t TenPixelsPerByte(std::string_view text) {
    return static_cast<int32_t>(text.size() * 10);
}

TEST(MailFilters, MaskingKeepsAtMostThreeBytesOfTheLocalPart) {
    const Masking masking;
    EXPECT_EQ(masking.Flitering("a@bc.de.fg"), "*@bc.de.fg");
    EXPECT_EQ(masking.Flitering("ab@cd.ef"), "a*@cd.ef");
    EXPECT_EQ(masking.Flitering("abc@cd.ef"), "a**@cd.ef");
    EXPECT_EQ(masking.Flitering("abcd@cd.ef"), "abc*@cd.ef");
    EXPECT_EQ(masking.Flitering("abcdefg@cd.ef"), "abc****@cd.ef");
    // An '@' inside a quoted local part is masked with it; the domain stays whole.
    EXPECT_EQ(masking.Flitering("\"a@b\"@cd.ef"), "\"a@**@cd.ef");
    EXPECT_EQ(masking.Flitering("-"), "-");
    EXPECT_EQ(masking.Flitering("not an address"), "not an address");
}

TEST(MailFilters, HyphenShowsEmptyAsDashAndPassesTheRestOn) {
    const Masking masking;
    const Hyphen alone;
    const Hyphen chained(&masking);
    EXPECT_EQ(alone.Flitering(""), "-");
    EXPECT_EQ(alone.Flitering("abcd@cd.ef"), "abcd@cd.ef");
    EXPECT_EQ(chained.Flitering("abcd@cd.ef"), "abc*@cd.ef");
}

TEST(MailFilters, TruncationCutsToStrictlyNarrowerThanTheLimit) {
    const Truncation truncation(TenPixelsPerByte, 100);
    EXPECT_EQ(truncation.Flitering("0123456789"), "0123456789");  // exactly as wide
    // One pixel too wide: "012345..." is 90 px, the first text strictly narrower than 100.
    EXPECT_EQ(truncation.Flitering("0123456789A"), "012345...");
    // A limit that even "..." does not fit under leaves the text as it was.
    const Truncation tiny(TenPixelsPerByte, 30);
    EXPECT_EQ(tiny.Flitering("0123456789"), "0123456789");
    // A multi-byte character is dropped whole, never split: "あ" is 3 bytes, so a byte cut
    // would give "a\xE3\x81..." (60 px).
    const Truncation narrow(TenPixelsPerByte, 65);
    EXPECT_EQ(narrow.Flitering("a\xE3\x81\x82\xE3\x81\x84"), "a...");
}

TEST(MailFilters, AccountScreenChain) {
    const Truncation truncation(TenPixelsPerByte, 100);
    const Masking masking(&truncation);
    const Hyphen hyphen(&masking);
    const MailAddressValue empty;
    EXPECT_EQ(empty.GetValue(&hyphen), "-");
    const MailAddressValue address("yamada@example.co.jp");
    EXPECT_EQ(address.GetValue(&hyphen), "yam***...");
    EXPECT_EQ(address.GetValue(nullptr), "yamada@example.co.jp");
    // A text that is not an address is neither masked nor truncated.
    const MailAddressValue text("this is not an address at all");
    EXPECT_EQ(text.GetValue(&hyphen), "this is not an address at all");
}

}  // namespace
