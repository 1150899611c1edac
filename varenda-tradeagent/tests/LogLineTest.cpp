#include "varenda-tradeagent/LogLine.h"

#include <gtest/gtest.h>

#include <cstring>
#include <regex>

namespace {

TEST(LogLine, PrefixHasDateTimeMillisecondsAndThread) {
    const std::string prefix = kxl::logLinePrefix();
    EXPECT_TRUE(std::regex_match(
        prefix, std::regex(R"(\[\d{4}/\d\d/\d\d \d\d:\d\d:\d\d\.\d{3}\]\[thr \d+\])")))
        << prefix;
}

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
    EXPECT_EQ(kxl::loggableHeaders("Set-Cookie: sid=1; Path=/\r\n"), "Set-Cookie: ****\r\n");
    EXPECT_EQ(kxl::loggableHeaders("Content-Length: 5"), "Content-Length: 5");
}

}  // namespace
