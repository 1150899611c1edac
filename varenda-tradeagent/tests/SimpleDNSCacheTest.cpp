/*
 * Checks the process-wide host cache through real lookups of localhost and of a host that cannot
 * be resolved. The fixture sets the cache up before each test and takes it down afterwards, so no
 * test sees hosts remembered by another. Both tests reach it through instance().
 */
#include "transfer/SimpleDNSCache.h"

#include <gtest/gtest.h>

#include "kxtest/UnresolvableHost.h"
#include "tradeagent-api/ErrorInfo.h"

namespace {

class SimpleDNSCacheTest : public ::testing::Test {
protected:
    SimpleDNSCacheTest() { kxl::SimpleDNSCache::initialize(); }
    ~SimpleDNSCacheTest() override { kxl::SimpleDNSCache::cleanup(); }
};

TEST_F(SimpleDNSCacheTest, RewritesTheHostAsItsAddressAndRemembersIt) {
    kxl::SimpleDNSCache* cache = kxl::SimpleDNSCache::instance();
    ASSERT_NE(cache, nullptr);
    struct Case {
        const char* url;
        const char* resolved;
    };
    // The port and a longer path survive, a lone "/" is dropped, and a text without a scheme works
    // too.
    const Case cases[] = {
        {"https://localhost:8443/a/b", "https://127.0.0.1:8443/a/b"},
        {"https://localhost/a", "https://127.0.0.1/a"},
        {"http://localhost/", "http://127.0.0.1"},
        {"localhost:21", "127.0.0.1:21"},
    };
    // Must come before the loop, whose first resolve() fills the cache. The path /x is never
    // resolved itself: the host alone decides.
    EXPECT_FALSE(cache->isHostResolved("https://localhost/x"));
    for (const auto& c : cases) {
        kxl::ErrorInfo error;
        EXPECT_EQ(cache->resolve(c.url, &error), c.resolved) << c.url;
        EXPECT_FALSE(error.hasError()) << c.url;
    }
    EXPECT_TRUE(cache->isHostResolved("https://localhost/x"));
}

TEST_F(SimpleDNSCacheTest, AnUnknownHostKeepsTheUrlAndReportsTheResolverError) {
    kxl::ErrorInfo error;
    const std::string url = std::string("https://") + kxtest::kUnresolvableHost + ":443/p";
    EXPECT_EQ(kxl::SimpleDNSCache::instance()->resolve(url, &error), url);
    EXPECT_EQ(error.getDomain(), "System");
    EXPECT_NE(error.getErrorCode(), 0);
    EXPECT_FALSE(error.getErrorMessage().empty());
    EXPECT_FALSE(kxl::SimpleDNSCache::instance()->isHostResolved(url));
    // The fixture's destructor calls cleanup() again, so a second call must be harmless.
    kxl::SimpleDNSCache::cleanup();
    EXPECT_EQ(kxl::SimpleDNSCache::instance(), nullptr);
}

}  // namespace
