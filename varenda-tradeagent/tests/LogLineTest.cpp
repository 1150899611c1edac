/*
 * Pins down how the helpers of common/LogLine.h shape what reaches the log: the line prefix,
 * request bodies, header blocks and text from outside. The helpers are called as plain functions
 * on literal input, so no logger or file is involved and the tests share no state. Most tests run
 * a table of cases and print the failing input. Expected strings are exact, so a change of the
 * placeholder, mask or cut wording has to be made here too.
 */
#include "common/LogLine.h"

#include <gtest/gtest.h>

#include <cstring>

#include "kxtest/TextShape.h"

namespace {

TEST(LogLine, PrefixHasDateTimeMillisecondsAndThread) {
    // In the shape, # stands for one digit and #+ for one or more, so thread 7 and thread 140213
    // both fit but an empty number does not.
    constexpr const char* kPrefix = "[####/##/## ##:##:##.###][thr #+]";
    const std::string prefix = kxl::logLinePrefix();
    EXPECT_TRUE(kxtest::HasShape(prefix, kPrefix)) << prefix;
    // The shape check itself turns away prefixes that differ anywhere.
    struct Case {
        const char* prefix;
        bool fits;
    };
    const Case cases[] = {
        {"[2026/12/17 08:05:09.042][thr 7]", true},
        {"[2026/12/17 08:05:09.042][thr 140213]", true},
        {"[2026/12/17 08:05:09.42][thr 7]", false},
        {"[2026-12-17 08:05:09.042][thr 7]", false},
        {"[2026/12/17 08:05:09.042][thr ]", false},
        {"[2026/12/17 08:05:09.042][thr 7x]", false},
        {"[2026/12/17 08:05:09.042][thr 7]x", false},
        {"[2026/12/17 08:05:09.042][thr 7", false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(kxtest::HasShape(c.prefix, kPrefix), c.fits) << c.prefix;
    }
}

// The URL or the body alone is enough to hide a body: ChangePassword hides "requestParameter=x",
// and newPassword hides a NewOrder body. LoginHistory stays shown, so a looser match on "login" in
// the URL would fail here.
TEST(LogLine, SecretBodiesAreNeverShown) {
    struct Case {
        const char* url;
        const char* body;
        bool shown;
    };
    const Case cases[] = {
        {"https://gw/fx/login/Login", "requestParameter=loginId%09u1%09pw%09abc", false},
        {"https://gw/fx/account/ChangePassword?x=1", "requestParameter=x", false},
        {"https://push/app/login_luma", "accountId=u1&password=s3cret", false},
        {"https://gw/fx/order/NewOrder", "requestParameter=code%09USDJPY", true},
        {"https://gw/fx/order/NewOrder", "requestParameter=newPassword%09abc", false},
        {"https://news/varenda-i/x", "user=a&PASSWD=b", false},
        {"https://gw/fx/login/LoginHistory", "requestParameter=a", true},
    };
    for (const auto& c : cases) {
        const std::string shown = kxl::loggableBody(c.url, c.body);
        EXPECT_EQ(shown == c.body, c.shown) << c.url << " " << c.body << " -> " << shown;
        if (!c.shown) {
            // The placeholder keeps only the length: "requestParameter=x" becomes "<18 bytes not
            // logged>".
            EXPECT_EQ(shown, "<" + std::to_string(std::strlen(c.body)) + " bytes not logged>");
        }
    }
}

TEST(LogLine, CredentialHeadersAreMasked) {
    const std::string block =
        "POST /fx/login/Login HTTP/1.1\r\nHost: gw\r\nAuthorization: Basic dTpw\r\n"
        "cookie: JSESSIONID=abc\r\nProxy-Authorization: Basic eDp5\r\nAccept: */*\r\n\r\n";
    const std::string masked = kxl::loggableHeaders(block);
    EXPECT_EQ(masked,
              "POST /fx/login/Login HTTP/1.1\r\nHost: gw\r\nAuthorization: ****\r\n"
              "cookie: ****\r\nProxy-Authorization: ****\r\nAccept: */*\r\n\r\n");
    // The whole value goes, attributes such as Path included, while the line's CR LF stays.
    EXPECT_EQ(kxl::loggableHeaders("Set-Cookie: sid=1; Path=/\r\n"), "Set-Cookie: ****\r\n");
    // A last line without CR LF is returned without one being added.
    EXPECT_EQ(kxl::loggableHeaders("Content-Length: 5"), "Content-Length: 5");
    // A bare CR or another control character inside a line cannot start a line of its own.
    EXPECT_EQ(kxl::loggableHeaders("X-A: 1\r[2000/01/01]forged\x1b\r\nX-B: 2\r\n"),
              "X-A: 1\\r[2000/01/01]forged\\x1b\r\nX-B: 2\r\n");
}

// Guards outside text written raw into the log: a CR LF in it started a forged line of its own.
TEST(LogLine, OutsideTextIsEscapedAndCut) {
    struct Case {
        // A std::string because one case holds a NUL byte, which its explicit length of 11 keeps
        // in the text.
        std::string text;
        // Counts bytes of the input, not of the escaped output: three line feeds with limit 2 show
        // two escapes, four characters, before the note.
        size_t limit;
        std::string shown;
    } cases[] = {
        {"plain text, 日本語", 4096, "plain text, 日本語"},
        {"a\r\n[2000/01/01 00:00:00.000][thr 1]forged", 4096,
         "a\\r\\n[2000/01/01 00:00:00.000][thr 1]forged"},
        {std::string("t\tb\x1b[31m\x7f\0z", 11), 4096, "t\\tb\\x1b[31m\\x7f\\x00z"},
        {"back\\slash", 4096, "back\\slash"},
        {"abcdefgh", 8, "abcdefgh"},
        {"abcdefghi", 8, "abcdefgh...(9 bytes in all)"},
        // Cut before a UTF-8 sequence that does not fit whole ("日" is 3 bytes).
        {"ab日本", 4, "ab...(8 bytes in all)"},
        {"ab日本", 5, "ab日...(8 bytes in all)"},
        {"\n\n\n", 2, "\\n\\n...(3 bytes in all)"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(kxl::loggableText(c.text, c.limit), c.shown) << c.text;
        // The predicate must agree with loggableText: true exactly when the text would come back
        // unchanged, neither escaped nor cut.
        EXPECT_EQ(kxl::isLoggableText(c.text, c.limit), c.shown == c.text) << c.text;
    }
    // Without a second argument kLoggableTextLimit applies, which must stay below 5000 for this
    // text to be cut.
    EXPECT_EQ(kxl::loggableText(std::string(5000, 'x')),
              std::string(kxl::kLoggableTextLimit, 'x') + "...(5000 bytes in all)");
    // Bodies that may be shown are shown the same way.
    EXPECT_EQ(kxl::loggableBody("https://gw/fx/order/List", "row1\nrow2\x01"), "row1\\nrow2\\x01");
}

}  // namespace
