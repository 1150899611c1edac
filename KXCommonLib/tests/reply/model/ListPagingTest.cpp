// The one paging rule of the gateway's lists: where a series goes next, what ends it, and that
// no text from the peer makes it divide by zero or run for ever.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "KXCommonLib/reply/ListPaging.h"
#include "tradeagent-api/MappedMessage.h"

namespace {

TEST(ListPaging, NextPageFollowsTheCountAndEndsOnBadFields) {
    struct Case {
        const char* pageNo;
        const char* pageSize;
        const char* totalCount;
        int64_t maxPages;
        const char* next;
    };
    const Case cases[] = {
        // Walking 2500 rows in pages of 1000.
        {"0", "1000", "2500", 0, "1"},
        {"1", "1000", "2500", 0, "2"},
        {"2", "1000", "2500", 0, ""},
        // A count that fills its last page exactly has no page after it.
        {"1", "1000", "2000", 0, ""},
        {"1", "1000", "2001", 0, "2"},
        {"0", "1000", "0", 0, ""},
        {"0", "500", "1500", 0, "1"},
        // Missing fields: no count is one page, no page number is page 0, no size is 1000.
        {"0", "1000", "", 0, ""},
        {"", "1000", "1500", 0, "1"},
        {"0", "", "1500", 0, "1"},
        {"", "", "", 0, ""},
        // A size of 0 is the default size, not a division by zero.
        {"0", "0", "1500", 0, "1"},
        // Malformed texts read as the gateway's counts are: leading digits, else 0.
        {"0", "abc", "1500", 0, "1"},
        {"x", "1000", "1500", 0, "1"},
        {"0", "1000", "many", 0, ""},
        {"0", "1000", "1500rows", 0, "1"},
        // A hostile size, count or page number ends the series.
        {"0", "-5", "1500", 0, ""},
        {"0", "1000", "-1", 0, ""},
        {"-3", "1000", "1500", 0, ""},
        // A page past the last one asks for nothing more.
        {"7", "1000", "1500", 0, ""},
        // Counts beyond 64 bits saturate; the series still ends.
        {"9223372036854775806", "1", "99999999999999999999", 0, ""},
        // A page cap stops a series whose count claims more pages.
        {"98", "1", "1000000000", 100, "99"},
        {"99", "1", "1000000000", 100, ""},
        {"0", "1000", "2500", 100, "1"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message()
                     << "pageNo=" << c.pageNo << " pageSize=" << c.pageSize
                     << " totalCount=" << c.totalCount << " maxPages=" << c.maxPages);
        EXPECT_EQ(c.next, NextListPage({c.pageNo, c.pageSize, c.totalCount}, c.maxPages));
    }
}

// A reply names the page it holds, or nothing; one that names another page than the one asked for
// makes no progress (a peer that echoes "0" on every page).
TEST(ListPaging, AReplyAnswersThePageAskedForUnlessItNamesAnother) {
    struct Case {
        const char* replyPage;  // nullptr: the reply has no "pageNo"
        const char* asked;
        bool answers;
    };
    const Case cases[] = {
        {nullptr, "1", true}, {"1", "1", true},  {"0", "", true},   {"0", "0", true},
        {"0", "1", false},    {"2", "1", false}, {"01", "1", true}, {"", "3", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "reply " << (c.replyPage ? c.replyPage : "<none>")
                                        << ", asked " << c.asked);
        kxl::RefCountedPtr<kxl::MappedMessage> reply(new kxl::MappedMessage());
        reply->setFieldValue("totalCount", std::string("2500"));
        if (c.replyPage)
            reply->setFieldValue("pageNo", std::string(c.replyPage));
        EXPECT_EQ(c.answers,
                  ListReplyAnswersPage(kxl::RefCountedPtr<kxl::VodavoZeverMessage>(reply.get()),
                                       c.asked));
    }
    EXPECT_FALSE(ListReplyAnswersPage({}, "0"));
}

}  // namespace
