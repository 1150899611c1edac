// The paged list download shared by the managers: start-up series, notices folded into one
// restart, the delayed second series, retries after NG replies, time-outs and user refreshes.
#include "KXBizManager/lists/PagedListLoader.h"

#include <memory>

#include "PagedListTestSupport.h"
#include "platform/ui/MessageBox.h"

namespace {

using namespace listtest;

constexpr const char* kPath = "reference/GetOrderList";
constexpr const char* kKey = "LINK_TEST_LIST";

// A bridge object that owns one loader, as a manager does.
class ListOwner : public CVodavoZeverWnd {
public:
    explicit ListOwner(PagedListLoader::Config config = {}) {
        config.path = kPath;
        config.linkKey = kKey;
        config.delayedSecondSeries = true;
        config.buildRequest = [](const std::string& page) {
            kxl::RefCountedPtr<kxl::MappedMessage> m(new kxl::MappedMessage());
            m->header().setMessageTypeId(kPath);
            m->setFieldValue("pageSize", std::string(kListPageSize));
            m->setFieldValue("pageNo", page);
            return MessagePtr(m.get());
        };
        config.parsePage = [this](const MessagePtr& reply, const MessagePtr&) {
            parsed.push_back(Text(*reply, "pageNo"));
            return NextListPageNo(reply);
        };
        config.onFailed = [this] { ++failed; };
        config.onStartupFailure = [this](const std::string&, const std::string& text,
                                         const kxl::ErrorInfo&) {
            startupFailures.push_back(text);
        };
        SetRequesterWindow(window.handle());
        loader = std::make_unique<PagedListLoader>(*this, timers, config);
    }
    ~ListOwner() override { loader.reset(); }

    void onReply(const MessagePtr& reply, const MessagePtr& request, void* user) override {
        loader->OnReply(reply, request, user);
    }
    void onTimeout(const MessagePtr& request, void*) override { loader->OnTimeout(request); }
    void onError(const MessagePtr& request, const kxl::ErrorInfo&, void*) override {
        loader->OnError(request);
    }
    platform::WindowHandle GetOwnWindowHandle() const override { return window.handle(); }

    platform::MessageWindow window{[this](platform::Message& m) {
        if (m.message == platform::kTimerMessage)
            timers.dispatch(static_cast<std::uintptr_t>(m.wParam));
        return platform::MessageResult(0);
    }};
    platform::WindowTimers timers{window.handle(), 1};
    std::unique_ptr<PagedListLoader> loader;
    std::vector<std::string> parsed;
    std::vector<std::string> startupFailures;
    int failed = 0;
};

std::vector<std::string> Pages(std::initializer_list<const char*> pages) {
    std::vector<std::string> out;
    for (const char* p : pages)
        out.push_back(std::string(kPath) + ":" + p);
    return out;
}

int PageOf(const MessagePtr& request) {
    return std::stoi(Text(*request, "pageNo"));
}

using PagedListLoaderTest = AgentFixture;

TEST(NextListPageNo, CountsPagesFromTheReplyAndItsDefaults) {
    struct Case {
        Fields fields;
        const char* next;
    };
    const Case cases[] = {
        {{{"totalCount", "2500"}, {"pageNo", "0"}}, "1"},
        {{{"totalCount", "2500"}, {"pageNo", "1"}}, "2"},
        {{{"totalCount", "2500"}, {"pageNo", "2"}}, ""},
        {{{"totalCount", "2000"}, {"pageNo", "1"}}, ""},
        {{{"totalCount", "2001"}, {"pageNo", "1"}}, "2"},
        {{{"totalCount", "0"}, {"pageNo", "0"}}, ""},
        {{{"pageNo", "0"}}, ""},                                              // no count: one page
        {{{"totalCount", "1500"}}, "1"},                                      // no page: page 0
        {{{"pageSize", "0"}, {"totalCount", "1500"}, {"pageNo", "0"}}, "1"},  // size 0: 1000
        {{{"pageSize", "500"}, {"totalCount", "1500"}, {"pageNo", "1"}}, "2"},
        // A hostile size or count ends the series instead of dividing by zero or looping.
        {{{"pageSize", "-5"}, {"totalCount", "1500"}, {"pageNo", "0"}}, ""},
        {{{"totalCount", "-1"}, {"pageNo", "0"}}, ""},
    };
    for (const Case& c : cases) {
        const MessagePtr reply = Reply("OK", c.fields);
        std::string dump;
        for (const auto& [k, v] : c.fields)
            dump += k + "=" + v + " ";
        EXPECT_EQ(c.next, NextListPageNo(reply)) << dump;
    }
    EXPECT_EQ("", NextListPageNo(MessagePtr()));
}

TEST_F(PagedListLoaderTest, StartupSeriesLoadsEveryPageInsideOneCall) {
    struct Case {
        int total;
        std::vector<std::string> pages;
    };
    const Case cases[] = {
        {2500, Pages({"0", "1", "2"})},
        {2000, Pages({"0", "1"})},
        {0, Pages({"0"})},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.total);
        agent().sentSync.clear();
        ListOwner owner;
        LinkCounter links(kKey);
        agent().answer = [&](const MessagePtr& request) { return Page(c.total, PageOf(request)); };
        EXPECT_TRUE(owner.loader->Start(ListRequestMode::Blocking));
        EXPECT_EQ(c.pages, agent().syncPages());
        EXPECT_FALSE(owner.loader->IsRequesting());
        Settle();
        EXPECT_EQ(1, links.count);
    }
}

// Guards the start-up failure when an order notice arrived while a multi-page list loaded: the
// restart used to go out asynchronously, leaving the list unloaded when the start-up checked it.
TEST_F(PagedListLoaderTest, NoticeDuringStartupSeriesRestartsItInsideTheSameCall) {
    ListOwner owner;
    LinkCounter links(kKey);
    int notices = 0;
    agent().answer = [&](const MessagePtr& request) {
        // The blocking request runs a nested loop, where notices arrive: two of them while
        // page 1 is out.
        if (PageOf(request) == 1 && notices == 0) {
            owner.loader->OnNotice();
            owner.loader->OnNotice();
            notices = 2;
        }
        return Page(2500, PageOf(request));
    };
    EXPECT_TRUE(owner.loader->Start(ListRequestMode::Blocking));
    EXPECT_EQ(Pages({"0", "1", "0", "1", "2"}), agent().syncPages());
    EXPECT_TRUE(agent().sent.empty()) << "nothing left to load asynchronously";
    EXPECT_FALSE(owner.loader->IsReRequest());
    Settle();
    EXPECT_EQ(1, links.count) << "one link event for the completed series only";
}

TEST_F(PagedListLoaderTest, FailedStartupPageReportsOnceAndEndsTheSeries) {
    ListOwner owner;
    agent().answer = [&](const MessagePtr& request) {
        return PageOf(request) == 0 ? Page(2500, 0) : Reply("NG", {}, {}, {}, "GW-0001234");
    };
    EXPECT_FALSE(owner.loader->Start(ListRequestMode::Blocking));
    EXPECT_EQ(Pages({"0", "1"}), agent().syncPages());
    ASSERT_EQ(1u, owner.startupFailures.size());
    EXPECT_EQ("failed: GW-0001234", owner.startupFailures[0]);
    EXPECT_FALSE(owner.loader->IsRequesting());

    agent().answer = nullptr;  // no reply, a transport error
    EXPECT_FALSE(owner.loader->Start(ListRequestMode::Blocking));
    EXPECT_EQ(2u, owner.startupFailures.size());
    EXPECT_EQ("no reply", owner.startupFailures[1]);
}

TEST_F(PagedListLoaderTest, NoticesDuringAnAsyncSeriesFoldIntoOneRestartFromPageZero) {
    ListOwner owner;
    LinkCounter links(kKey);
    owner.loader->Start(ListRequestMode::Async);
    ASSERT_EQ(1u, agent().sent.size());
    owner.loader->OnNotice();
    owner.loader->OnNotice();
    owner.loader->OnNotice();
    EXPECT_EQ(1u, agent().sent.size()) << "a notice while busy sends nothing";

    agent().reply(0, Page(2500, 0));  // would go on with page 1
    ASSERT_TRUE(PumpUntil([&] { return agent().sent.size() == 2; }));
    EXPECT_EQ(Pages({"0", "0"}), agent().pages()) << "restart, not page 1";
    for (int page = 0; page < 3; ++page) {
        agent().reply(agent().sent.size() - 1, Page(2500, page));
        if (page < 2) {
            ASSERT_TRUE(PumpUntil([&] { return agent().sent.size() == 3u + page; }));
        }
    }
    EXPECT_EQ(Pages({"0", "0", "1", "2"}), agent().pages());
    EXPECT_FALSE(owner.loader->IsRequesting());
    Settle();
    EXPECT_EQ(1, links.count) << "no link event for the interrupted series";
}

TEST_F(PagedListLoaderTest, NoticeWhileIdleLoadsNowAndAgainOnTheFirstIdleTick) {
    PagedListLoader::Config config;
    config.requestDelayMs = 20;
    ListOwner owner(config);
    LinkCounter links(kKey);
    owner.loader->OnNotice();
    ASSERT_EQ(1u, agent().sent.size());
    EXPECT_EQ(1, owner.loader->AutoRequestCount());
    // Ticks while the series is under way send nothing and keep the timer.
    PumpUntil([] { return false; }, 120);
    EXPECT_EQ(1u, agent().sent.size());

    agent().reply(0, Page(0, 0));
    ASSERT_TRUE(PumpUntil([&] { return agent().sent.size() == 2; }));
    agent().reply(1, Page(0, 0));
    // The second series killed the timer: nothing more goes out.
    PumpUntil([] { return false; }, 800);
    EXPECT_EQ(Pages({"0", "0"}), agent().pages());
    EXPECT_EQ(2, links.count);
}

// Guards the loss of the login: the manager stops its lists' delay timers (StopTimers), and a
// stopped timer must start no second series afterwards.
TEST_F(PagedListLoaderTest, AStoppedDelayTimerStartsNoSecondSeries) {
    PagedListLoader::Config config;
    config.requestDelayMs = 20;
    ListOwner owner(config);
    owner.loader->OnNotice();
    ASSERT_EQ(1u, agent().sent.size());
    agent().reply(0, Page(0, 0));
    owner.loader->KillDelayTimer();
    PumpUntil([] { return false; }, 300);
    EXPECT_EQ(Pages({"0"}), agent().pages());
}

// Guards the list that never refreshed again: an NG reply that is not retried left the series
// marked as under way, so every later notice only set the re-request mark.
TEST_F(PagedListLoaderTest, NgRepliesRetryUpToTheLimitThenShowOnceAndEndTheSeries) {
    platform::ui::ScriptedMessageBoxRunner boxes;
    platform::ui::ScopedMessageBoxRunner scope(boxes);
    PagedListLoader::Config config;
    config.maxAutoRetries = 3;
    config.requestDelayMs = 60000;  // no second series during the test
    config.silentErrorCode = "BTM-00000007";
    ListOwner owner(config);
    owner.loader->OnNotice();  // automatic series 1
    for (std::size_t i = 0; i < 3; ++i) {
        ASSERT_TRUE(PumpUntil([&] { return agent().sent.size() == i + 1; })) << i;
        agent().reply(i, Reply("NG", {}, {}, {}, "GW-0000042"));
    }
    EXPECT_EQ(3u, agent().sent.size()) << "series 2 and 3 were silent retries";
    EXPECT_EQ(1, owner.failed);
    ASSERT_EQ(1u, boxes.shown().size());
    EXPECT_EQ("failed: GW-0000042", boxes.shown()[0].request.text);
    EXPECT_FALSE(owner.loader->IsRequesting());

    owner.loader->OnNotice();  // a later notice loads again
    ASSERT_TRUE(PumpUntil([&] { return agent().sent.size() == 4; }));
    agent().reply(3, Reply("NG", {}, {}, {}, "BTM-00000007"));
    EXPECT_EQ(2, owner.failed);
    EXPECT_EQ(1u, boxes.shown().size()) << "the silent code shows nothing";

    // A user refresh resets the count, and its own failure is shown at once.
    owner.loader->UserRequest(nullptr);
    EXPECT_EQ(std::vector<std::string>{kPath}, agent().canceledPaths);
    ASSERT_TRUE(PumpUntil([&] { return agent().sent.size() == 5; }));
    EXPECT_EQ(0, owner.loader->AutoRequestCount());
    agent().reply(4, Reply("NG", {}, {}, {}, "GW-0000043"));
    EXPECT_EQ(2u, boxes.shown().size());
    EXPECT_EQ(5u, agent().sent.size());
}

TEST_F(PagedListLoaderTest, TimeoutEndsTheSeriesAndUserRefreshRestartsWithItsHandler) {
    PagedListLoader::Config config;
    config.userIsLinkData = true;
    ListOwner owner(config);
    LinkCounter links(kKey);
    owner.loader->Start(ListRequestMode::Async);
    agent().timeout(0);
    EXPECT_FALSE(owner.loader->IsRequesting());

    owner.loader->Start(ListRequestMode::Async);
    ASSERT_TRUE(PumpUntil([&] { return agent().sent.size() == 2; }));
    ListOwner screenOwner;  // a screen
    kxl::AsyncReplyHandler* screen = &screenOwner;
    owner.loader->UserRequest(screen);
    ASSERT_TRUE(PumpUntil([&] { return agent().sent.size() == 3; }));
    EXPECT_TRUE(owner.loader->IsUserRequest());
    EXPECT_EQ(screen, agent().sent[2].user);
    agent().reply(2, Page(1500, 0));
    ASSERT_TRUE(PumpUntil([&] { return agent().sent.size() == 4; }));
    EXPECT_EQ(screen, agent().sent[3].user) << "the handler travels with the series";
    agent().reply(3, Page(1500, 1));
    ASSERT_TRUE(PumpUntil([&] { return links.count == 1; }));
    EXPECT_EQ(std::vector<void*>{screen}, links.data);
}

// A failure box runs a modal loop in which further refreshes fail; those must not stack boxes.
class ReenteringRunner : public platform::ui::MessageBoxRunner {
public:
    std::function<void()> whileShown;
    int shown = 0;
    int32_t run(const platform::ui::MessageBoxRequest&) override {
        ++shown;
        if (whileShown)
            whileShown();
        return platform::ui::kIdOk;
    }
};

TEST_F(PagedListLoaderTest, FailedRefreshesShowAtMostOneBoxAtATime) {
    ReenteringRunner boxes;
    platform::ui::ScopedMessageBoxRunner scope(boxes);
    ListOwner first, second;
    first.loader->Start(ListRequestMode::Async);
    second.loader->Start(ListRequestMode::Async);
    ASSERT_TRUE(PumpUntil([&] { return agent().sent.size() == 2; }));
    boxes.whileShown = [&] { agent().reply(1, Reply("NG", {}, {}, {}, "GW-2")); };
    agent().reply(0, Reply("NG", {}, {}, {}, "GW-1"));
    EXPECT_EQ(1, boxes.shown);
    EXPECT_FALSE(first.loader->IsRequesting());
    EXPECT_FALSE(second.loader->IsRequesting());

    boxes.whileShown = nullptr;  // once closed, the next failure is shown again
    first.loader->Start(ListRequestMode::Async);
    ASSERT_TRUE(PumpUntil([&] { return agent().sent.size() == 3; }));
    agent().reply(2, Reply("NG", {}, {}, {}, "GW-3"));
    EXPECT_EQ(2, boxes.shown);
}

}  // namespace
