/*
 * Checks URL splitting, Set-Cookie parsing, address resolution and the copying of client settings.
 * The two parsers report through output arguments, so their tests compare what was written and,
 * for URLs, also what was left as preset. The tables pin the exact results for odd input too, such
 * as where reading stops and how a port out of range is clamped.
 */
#include "tradeagent-api/InetUtil.h"

#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netdb.h>

#include <cstring>

#include "tradeagent-api/ErrorInfo.h"
#include "tradeagent-api/InetClientInfo.h"
#include "tradeagent-api/InternetAddress.h"
#include "tradeagent-api/VodavoZeverConstants.h"

namespace {

using kxl::CookieInfo;
using kxl::ErrorInfo;
using kxl::InetUtil;

TEST(InetUtil, ParseUrlWritesOnlyThePartsPresent) {
    struct Case {
        const char* url;
        const char* scheme;
        const char* host;
        int32_t port;
        const char* path;
    };
    // "-" marks a part left as preset.
    const Case cases[] = {
        {"http://srv:8080/a/b", "http", "srv", 8080, "a/b"},
        {"https://h/x", "https", "h", -1, "x"},
        {"h:21", "-", "h", 21, "-"},
        {"http://h/p:1", "http", "h/p", 1, "-"},  // the first colon of the whole rest counts
        {"ftp://files.example", "ftp", "files.example", -1, "-"},
        {"HTTP://h/x", "-", "HTTP", 0, "/h/x"},  // upper case is not a scheme
        {"https://h:/", "https", "h", 0, ""},
        // A port beyond 32 bits is clamped as every integer reader clamps; it used to wrap.
        {"http://h:99999999999/x", "http", "h", 2147483647, "x"},
        {"http://h:99999999999999999999/", "http", "h", 2147483647, ""},
        {"http://h:2147483648/", "http", "h", 2147483647, ""},
        {"http://h:2147483647/", "http", "h", 2147483647, ""},
        {"h:-2147483649", "-", "h", -2147483647 - 1, "-"},
        {"h:-99999999999", "-", "h", -2147483647 - 1, "-"},
        {"h: 443x/y", "-", "h", 443, "y"},
        {"", "-", "", -1, "-"},
    };
    for (const auto& c : cases) {
        // Preset afresh for each row, so that a part the parser skips cannot show the previous
        // row's value.
        std::string scheme = "-", host = "-", path = "-";
        // -1 stands for a port left alone; 0 is a written result, as for a colon with no digits
        // after it.
        int32_t port = -1;
        InetUtil::parseUrl(c.url, &scheme, &host, &port, &path);
        EXPECT_EQ(scheme, c.scheme) << c.url;
        EXPECT_EQ(host, c.host) << c.url;
        EXPECT_EQ(port, c.port) << c.url;
        EXPECT_EQ(path, c.path) << c.url;
    }
    InetUtil::parseUrl("http://srv:1/p", nullptr, nullptr, nullptr, nullptr);  // all optional
}

// Joins the fields in the order of the table's column, so one comparison covers the whole cookie
// and a value stored in the wrong field shows up as shifted.
std::string Describe(const CookieInfo& c) {
    return c.getName() + "|" + c.getValue() + "|" + c.getComment() + "|" + c.getDomain() + "|" +
           c.getMaxAge() + "|" + c.getExpires() + "|" + c.getPath() + "|" +
           (c.isSecure() ? "S" : "-") + "|" + c.getVersion();
}

TEST(InetUtil, ParseSetCookie) {
    struct Case {
        const char* text;
        int32_t consumed;    // -1: the whole text
        const char* fields;  // name|value|comment|domain|maxAge|expires|path|secure|version
        const char* error;   // empty: none
    };
    // consumed is the offset where reading stopped. In "sid=abc; Path;" that is 13, the semicolon
    // found in place of '='; in the HttpOnly row it is 9, the start of the unknown word. A comma
    // right after the name or its '=' is counted as well, giving 4 and 5 in the two "next=1" rows.
    const Case cases[] = {
        {"Set-Cookie: sid=abc; Path=/; Secure", -1, "sid|abc|||||/|S|", ""},
        {"set-cookie:sid=\"a;b\"; DOMAIN=.x.jp; max-age=60", -1, "sid|\"a;b\"||.x.jp|60|||-|", ""},
        {"a=1, b=2", -1, "a|1, b=2||||||-|", ""},  // only ';' ends a value
        {"sid=abc; Path;", 13, "sid|abc||||||-|",
         "invalid Set-Cookie: '=' expected after 'Path'..."},
        {"sid=abc; Path", -1, "sid|abc||||||-|", ""},
        {"sid=abc; HttpOnly; Path=/", 9, "sid|abc||||||-|", ""},  // unknown attribute ends it
        {"my-id=5; Path=/", 2, "my|||||||-|", ""},
        {" ;, =x", 4, "|||||||-|", "invalid Set-Cookie: no cookie name"},
        {"sid=, next=1", 5, "sid|||||||-|", ""},
        {"sid, next=1", 4, "sid|||||||-|", ""},
        {"sid=1; expires=Wed, 01 Jan 2031 00:00:00 GMT; Version=1", -1,
         "sid|1||||Wed, 01 Jan 2031 00:00:00 GMT||-|1", ""},
        {"sid=1; Comment , x", 15, "sid|1||||||-|", ""},
        {"sid=\"unterminated", -1, "sid|\"unterminated||||||-|", ""},
        {"", 0, "|||||||-|", "invalid Set-Cookie: no cookie name"},
    };
    for (const auto& c : cases) {
        CookieInfo cookie;
        ErrorInfo error;
        // Set beforehand so the check below can tell a component code left alone from one that was
        // reset.
        error.setComponentCode(7);
        const int32_t consumed =
            InetUtil::parseSetCookie(c.text, std::strlen(c.text), &cookie, &error);
        EXPECT_EQ(consumed, c.consumed < 0 ? static_cast<int32_t>(std::strlen(c.text)) : c.consumed)
            << c.text;
        // Compared on failing rows too: fields read before the error stay in the cookie.
        EXPECT_EQ(Describe(cookie), c.fields) << c.text;
        EXPECT_EQ(error.getErrorMessage(), c.error) << c.text;
        if (*c.error != '\0') {
            EXPECT_EQ(error.getErrorCode(), ErrorInfo::ERR_UNKNOWN);
            EXPECT_EQ(error.getDomain(), kxl::VodavoZeverConstants::ErrorDomain_VodavoZever);
            EXPECT_EQ(error.getComponentCode(), 7);  // left to the caller
        } else {
            EXPECT_FALSE(error.hasError()) << c.text;
        }
    }
    // Only length bytes are read: a "Path=" beyond it is not seen.
    const char text[] = "sid=abc; Path=/x";
    CookieInfo cookie;
    ErrorInfo error;
    // The 13 bytes end right after "Path", so this acts like the row that stops there: an
    // attribute without a value, with the whole length consumed.
    EXPECT_EQ(InetUtil::parseSetCookie(text, 13, &cookie, &error), 13);
    EXPECT_EQ(cookie.getPath(), "");
    // A null text consumes nothing, even with a length of 5.
    EXPECT_EQ(InetUtil::parseSetCookie(nullptr, 5, &cookie, &error), 0);
}

TEST(InternetAddress, ResolvesAndCompares) {
    const kxl::InternetAddress any("*", 443);
    const kxl::InternetAddress zeros("0.0.0.0", 443);
    EXPECT_EQ(any, zeros);
    EXPECT_EQ(any.getPort(), 443);
    EXPECT_EQ(any.sockAddr().sin_family, AF_INET);
    EXPECT_EQ(kxl::InternetAddress(443), any);

    kxl::InternetAddress loopback("127.0.0.1", 80);
    // The numeric address is in network byte order, hence the htonl around the constant.
    EXPECT_EQ(loopback.getNumericAddress(), htonl(INADDR_LOOPBACK));
    EXPECT_NE(loopback, any);
    EXPECT_EQ(kxl::InternetAddress(loopback.sockAddr()), loopback);

    kxl::InternetAddress named;
    EXPECT_EQ(named.resolveTo("localhost", 8080), 0);  // from /etc/hosts, no network needed
    EXPECT_EQ(named.getNumericAddress(), htonl(INADDR_LOOPBACK));

    // A failed lookup sets family and port but keeps the address.
    EXPECT_NE(loopback.resolveTo("", 81), 0);
    EXPECT_EQ(loopback.getPort(), 81);
    EXPECT_EQ(loopback.getNumericAddress(), htonl(INADDR_LOOPBACK));
    EXPECT_NE(loopback.resolveTo(nullptr, 82), 0);
}

TEST(InetClientInfo, CopiesEveryField) {
    kxl::InetClientInfo info;
    EXPECT_TRUE(info.getProxy().empty());
    info.setProxy("proxy:3128");
    info.setProxyUser("u");
    info.setProxyPassword("p");
    info.setUserAgent("agent");
    info.setCertFile("/ca.pem");
    const kxl::InetClientInfo copy = info;
    // The five values all differ, so a lost or swapped field changes the joined text.
    EXPECT_EQ(copy.getProxy() + copy.getProxyUser() + copy.getProxyPassword() +
                  copy.getUserAgent() + copy.getCertFile(),
              "proxy:3128upagent/ca.pem");
}

}  // namespace
