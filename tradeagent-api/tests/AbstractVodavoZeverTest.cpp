/*
 * Exercises the agent through TestVodavoZever, a test agent that exposes its pending requests, the
 * last time-out used and a log of the calls passed on. The tests cover request outcomes, listener
 * events, notice dispatch, the handler registry, subscription counts and configuration. Their
 * handlers append short strings to a log, and the log is compared with the expected order. Some
 * handlers also change the agent from inside a callback, where the rules on order and lifetime
 * matter. Several tests run a table of cases, with a fresh agent for each case where callbacks are
 * involved.
 */
#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <string>
#include <vector>

#include "kxtest/TestVodavoZever.h"
#include "tradeagent-api/ErrorInfo.h"
#include "tradeagent-api/MappedMessage.h"
#include "tradeagent-api/MappedRecordData.h"
#include "tradeagent-api/VodavoZeverConfig.h"
#include "tradeagent-api/VodavoZeverErrorManagerImpl.h"
#include "tradeagent-api/VodavoZeverMessage.h"

namespace kxl {
namespace {

using kxtest::TestVodavoZever;
using Outcome = TestVodavoZever::Outcome;

// The message is left empty, since these tests look at where messages go and not at what they
// hold.
RefCountedPtr<VodavoZeverMessage> newMessage() {
    return RefCountedPtr<VodavoZeverMessage>(new MappedMessage());
}

// --- request outcomes -------------------------------------------------------------------------

// What a reply handler does inside its first callback.
enum class Reaction { None, CancelOwnRequests, CancelAll, SendRequest, SendThenCancelOwn };

// Logs each callback with the text passed as user, and from the first one carries out its
// reaction. That reaction calls the agent while the agent is still in the middle of a delivery.
class ReactingReplyHandler : public AsyncReplyHandler {
public:
    ReactingReplyHandler(TestVodavoZever& agent, Reaction reaction)
        : agent_(agent), reaction_(reaction) {}

    void onReply(const RefCountedPtr<VodavoZeverMessage>& reply,
                 const RefCountedPtr<VodavoZeverMessage>& request, void* user) override {
        EXPECT_TRUE(reply && request);
        record("reply", user);
    }
    void onTimeout(const RefCountedPtr<VodavoZeverMessage>&, void* user) override {
        record("timeout", user);
    }
    void onCanceled(const RefCountedPtr<VodavoZeverMessage>&, void* user) override {
        record("canceled", user);
    }
    void onError(const RefCountedPtr<VodavoZeverMessage>&, const ErrorInfo&, void* user) override {
        record("error", user);
    }

    std::vector<std::string> log;

private:
    void record(const char* what, void* user) {
        // user is the pointer given to asyncRequest, so a request that uses this handler must pass
        // a C string that is not null. The entry is written before the reaction, so callbacks
        // caused by the reaction come after it in the log.
        log.push_back(std::string(what) + " " + static_cast<const char*>(user));
        if (reacted_) {
            return;
        }
        // Set before the switch because a reaction can lead straight back here: in
        // SendThenCancelOwn the cancel calls onCanceled at once. With the flag still false, that
        // call would send and cancel again without end.
        reacted_ = true;
        // Static because the pointer goes into a request that can outlive this call; not const
        // because user is a void*.
        static char second[] = "second";
        switch (reaction_) {
            case Reaction::None:
                break;
            case Reaction::CancelOwnRequests:
                // The request now being delivered is not reported a second time by this, as the
                // expected logs show.
                agent_.cancelAsyncRequestsByHandler(this);
                break;
            case Reaction::CancelAll:
                agent_.cancelAllAsyncRequests();
                break;
            case Reaction::SendRequest:
                agent_.asyncRequest(newMessage(), this, second);
                break;
            case Reaction::SendThenCancelOwn:
                agent_.asyncRequest(newMessage(), this, second);
                agent_.cancelAsyncRequestsByHandler(this);
                break;
        }
    }

    TestVodavoZever& agent_;
    Reaction reaction_;
    bool reacted_ = false;
};

struct OnceCase {
    const char* name;
    std::vector<Outcome> outcomes;  // delivered in turn to the first request
    Reaction reaction;
    std::vector<std::string> expected;  // after the remaining requests got a reply
};

// Hands several outcomes to one request and expects the first alone to reach the handler, even if
// the handler cancels or sends requests meanwhile.
TEST(AbstractVodavoZeverTest, EachRequestReachesItsHandlerOnce) {
    // In the row that sends from onReply, both replies go to the first operation, so the second
    // one is dropped; "reply second" comes from the loop that empties the pending table. In the
    // last row the new request is canceled inside the callback of the first, which logs "canceled
    // second", and no reply to it follows.
    const OnceCase cases[] = {
        {"reply wins over a later time-out",
         {Outcome::Reply, Outcome::Timeout},
         Reaction::None,
         {"reply first"}},
        {"time-out wins",
         {Outcome::Timeout, Outcome::Reply, Outcome::Error},
         Reaction::None,
         {"timeout first"}},
        {"error then cancel", {Outcome::Error, Outcome::Cancel}, Reaction::None, {"error first"}},
        {"a canceled request gets only onCanceled, once",
         {Outcome::Cancel, Outcome::Reply, Outcome::Cancel},
         Reaction::None,
         {"canceled first"}},
        {"handler cancels its own requests from onReply",
         {Outcome::Reply},
         Reaction::CancelOwnRequests,
         {"reply first"}},
        {"handler cancels everything from onTimeout",
         {Outcome::Timeout},
         Reaction::CancelAll,
         {"timeout first"}},
        {"handler cancels its own requests from onCanceled",
         {Outcome::Cancel},
         Reaction::CancelOwnRequests,
         {"canceled first"}},
        {"handler sends a new request from onReply",
         {Outcome::Reply, Outcome::Reply},
         Reaction::SendRequest,
         {"reply first", "reply second"}},
        {"handler sends a new request from onCanceled",
         {Outcome::Cancel},
         Reaction::SendRequest,
         {"canceled first", "reply second"}},
        {"handler sends, then cancels its own requests, from onError",
         {Outcome::Error},
         Reaction::SendThenCancelOwn,
         {"error first", "canceled second"}},
    };
    for (const OnceCase& c : cases) {
        SCOPED_TRACE(c.name);
        TestVodavoZever agent;
        // The handler is new for each case, so its log is empty and its one reaction is still to
        // come.
        ReactingReplyHandler handler(agent, c.reaction);
        static char first[] = "first";
        // This reference keeps the operation valid for the later outcomes, after the agent has let
        // go of it.
        RefCountedPtr<AsyncRequestOperation> operation =
            agent.asyncRequest(newMessage(), &handler, first);
        for (Outcome outcome : c.outcomes) {
            agent.deliver(operation.get(), outcome);
        }
        EXPECT_TRUE(operation->isFired());
        // Answers whatever the reaction sent. The loop relies on deliver taking the operation out
        // of pending, and next holds a reference of its own while that happens.
        while (!agent.pending.empty()) {
            RefCountedPtr<AsyncRequestOperation> next = agent.pending.front();
            agent.deliver(next.get(), Outcome::Reply);
        }
        EXPECT_EQ(handler.log, c.expected);
    }
}

// Guards against touching an operation after its callback released it (seen by ASan).
TEST(AbstractVodavoZeverTest, OperationReleasedInsideItsCallback) {
    TestVodavoZever agent;
    ReactingReplyHandler handler(agent, Reaction::CancelAll);
    static char first[] = "first";
    // The returned reference is a temporary that dies with this statement, so the raw pointer is
    // good for as long as the pending table holds the operation.
    AsyncRequestOperation* operation = agent.asyncRequest(newMessage(), &handler, first).get();
    ASSERT_EQ(operation->getRefCount(), 1);  // only the pending table holds it
    // CancelAll runs inside onReply while the delivery is still going on. Once this returns, the
    // operation may be gone and the pointer must not be used again.
    agent.deliver(operation, Outcome::Reply);
    EXPECT_EQ(handler.log, std::vector<std::string>{"reply first"});
    EXPECT_TRUE(agent.pending.empty());
}

// A request without a handler must take any outcome quietly, and a request without a time-out of
// its own must use the agent's.
TEST(AbstractVodavoZeverTest, NullHandlerAndDefaultTimeout) {
    TestVodavoZever agent;
    agent.setTimeout(30);
    RefCountedPtr<AsyncRequestOperation> operation =
        agent.asyncRequest(newMessage(), nullptr, nullptr);
    EXPECT_EQ(agent.lastTimeout, 30);
    agent.deliver(operation.get(), Outcome::Reply);
    agent.deliver(operation.get(), Outcome::Cancel);
    // Two outcomes were delivered, yet the operation does not count as fired, since there was no
    // handler to call.
    EXPECT_FALSE(operation->isFired());
    // No time-out number is passed here either, so request must fall back on the same 30 as
    // asyncRequest.
    agent.request(newMessage(), nullptr);
    EXPECT_EQ(agent.lastTimeout, 30);
}

// Checks that a cancel by handler and type and a logout are both passed on, in that order.
TEST(AbstractVodavoZeverTest, ForwardingToTheTransport) {
    TestVodavoZever agent;
    ReactingReplyHandler handler(agent, Reaction::None);
    static char first[] = "first";
    RefCountedPtr<AsyncRequestOperation> operation =
        agent.asyncRequest(newMessage(), &handler, first);
    agent.cancelAsyncRequestsByHandler(&handler, "price/GetRate");
    agent.logout();
    // The extra parentheses keep the commas inside the braces from being read as separators
    // between macro arguments.
    EXPECT_EQ(agent.calls,
              (std::vector<std::string>{"cancel by handler and type price/GetRate", "logout"}));
    // One entry shows that the request was canceled once over the two calls; it does not tell
    // which of them did it.
    EXPECT_EQ(handler.log, std::vector<std::string>{"canceled first"});
}

// --- listeners --------------------------------------------------------------------------------

class RecordingListener : public VodavoZeverListener {
public:
    // The log is held by reference so that several listeners write into one vector, which records
    // the order across them. It must outlive the listeners.
    RecordingListener(std::string name, std::vector<std::string>& log) : name_(name), log_(log) {}

    // Runs after the name has been logged; left empty, it does nothing.
    std::function<void()> onConnectedAction;

    void onAllDodividProcessCompleted(VodavoZever*, const RecordData&) override {
        log_.push_back(name_ + ":allCompleted");
    }
    void onLoginReplyMessage(VodavoZever*, const RefCountedPtr<VodavoZeverMessage>&, bool ok,
                             const std::string& a, const std::string& b) override {
        log_.push_back(name_ + ":login " + (ok ? "ok " : "ng ") + a + " " + b);
    }
    void onReloginRequired(VodavoZever*, const ErrorInfo& e) override {
        log_.push_back(name_ + ":relogin " + std::to_string(e.getErrorCode()));
    }
    void onError(VodavoZever*, const ErrorInfo& e) override {
        log_.push_back(name_ + ":error " + std::to_string(e.getErrorCode()));
    }
    void onConnected(VodavoZever*) override {
        // The bare name, without an event suffix, lets the table of listener cases spell its
        // expected order in single letters.
        log_.push_back(name_);
        if (onConnectedAction) {
            onConnectedAction();
        }
    }
    void onFileDownloaded(VodavoZever*, const FileDownloadInfo&, const char*, uint32_t) override {
        log_.push_back(name_ + ":downloaded");
    }
    void onStopped(VodavoZever*, const ErrorInfo* e) override {
        // A stop without an error arrives as null and is logged as "-", which keeps it apart from
        // a stop with an error code.
        log_.push_back(name_ + ":stopped " + (e ? std::to_string(e->getErrorCode()) : "-"));
    }
    void onRealTimeServiceStarted(VodavoZever*, bool started) override {
        log_.push_back(name_ + ":realStarted " + (started ? "1" : "0"));
    }
    void onRealTimeServiceStopped(VodavoZever*, const ErrorInfo* e) override {
        log_.push_back(name_ + ":realStopped " + (e ? std::to_string(e->getErrorCode()) : "-"));
    }

private:
    std::string name_;
    std::vector<std::string>& log_;
};

struct ListenerCase {
    const char* name;
    const char* initial;  // listener letters in order of addition (a letter may repeat)
    // Per listener letter, what it does in onConnected: "-X" removes X, "+X" adds X (once).
    std::map<char, std::string> actions;
    // Number of fireConnected calls. A second pass shows what a change made during the first one
    // left behind.
    int passes;
    // Letters in calling order, with all passes run together.
    std::vector<std::string> expected;
};

// A removal during a pass takes effect at once, while an addition waits for the next pass.
TEST(AbstractVodavoZeverTest, ListenerEventsRespectChangesDuringThePass) {
    // When B removes itself over two passes, the first still logs A, B, C and the second logs A,
    // C. In the last row B removes A from A, B, A: the entry lost is the first one, which has
    // already been called, so the later A still gets its call and the log reads A, B, A.
    const ListenerCase cases[] = {
        {"plain order of addition", "ABC", {}, 1, {"A", "B", "C"}},
        {"removed by an earlier callback is skipped", "ABC", {{'A', "-C"}}, 1, {"A", "B"}},
        {"removing itself", "ABC", {{'B', "-B"}}, 2, {"A", "B", "C", "A", "C"}},
        {"added during a pass waits for the next",
         "AB",
         {{'A', "+C"}},
         2,
         {"A", "B", "A", "B", "C"}},
        {"a listener standing twice is called twice", "ABA", {}, 1, {"A", "B", "A"}},
        {"removal takes the first occurrence only", "ABA", {{'B', "-A"}}, 1, {"A", "B", "A"}},
    };
    for (const ListenerCase& c : cases) {
        SCOPED_TRACE(c.name);
        TestVodavoZever agent;
        std::vector<std::string> log;
        std::map<char, std::unique_ptr<RecordingListener>> listeners;
        // All four exist whether or not they are registered at first, so an action can add C to
        // the initial AB. A case that uses another letter would find no listener here.
        for (char letter : std::string("ABCD")) {
            listeners[letter] = std::make_unique<RecordingListener>(std::string(1, letter), log);
        }
        for (auto& [letter, listener] : listeners) {
            auto action = c.actions.find(letter);
            if (action == c.actions.end()) {
                continue;
            }
            // The action is text such as "-C": character 0 says what to do and character 1 names
            // the target.
            RecordingListener* target = listeners[action->second[1]].get();
            const bool remove = action->second[0] == '-';
            // Shared because std::function may copy the lambda, and all copies must see one flag.
            // It makes an addition happen once: without it, "+C" would register C again in the
            // second pass, and C would stand in the list twice.
            auto done = std::make_shared<bool>(false);
            listener->onConnectedAction = [&agent, target, remove, done] {
                if (remove) {
                    agent.removeVodavoZeverListener(target);
                } else if (!*done) {
                    agent.addVodavoZeverListener(target);
                }
                *done = true;
            };
        }
        // A repeated letter registers the same object again, which is what the rows with "ABA" are
        // about.
        for (const char* p = c.initial; *p; ++p) {
            agent.addVodavoZeverListener(listeners[*p].get());
        }
        for (int pass = 0; pass < c.passes; ++pass) {
            agent.fireConnected();
        }
        EXPECT_EQ(log, c.expected);
    }
}

// Makes nine calls and expects nine entries in the same order, so an event routed to the wrong
// callback shows up as a wrong prefix.
TEST(AbstractVodavoZeverTest, EachFireOperationReachesItsCallback) {
    TestVodavoZever agent;
    std::vector<std::string> log;
    RecordingListener listener("L", log);
    agent.addVodavoZeverListener(&listener);
    // The 500 is the error code that the log entries below repeat.
    const ErrorInfo error(1, "http", 500, "", nullptr);
    MappedRecordData record;

    agent.fivoDazarevCompleted(record);
    agent.fireOnLoginReply(newMessage(), true, "x", "y");
    agent.fireOnReloginRequired(error);
    agent.fireVodavoZeverError(error);
    agent.fireConnected();
    // Both forms of a stop are tried: null gives "-", and the error after it gives 500.
    agent.fireOnStopped(nullptr);
    agent.fireOnStopped(&error);
    agent.fireOnRealTimeServiceStarted(true);
    agent.fireOnRealTimeServiceStopped(&error);
    EXPECT_EQ(log, (std::vector<std::string>{"L:allCompleted", "L:login ok x y", "L:relogin 500",
                                             "L:error 500", "L", "L:stopped -", "L:stopped 500",
                                             "L:realStarted 1", "L:realStopped 500"}));

    EXPECT_TRUE(agent.hasVodavoZeverListener(&listener));
    agent.removeAllVodavoZeverListeners();
    EXPECT_TRUE(agent.getVodavoZeverListeners().empty());
}

// --- notice handlers --------------------------------------------------------------------------

class RecordingNoticeHandler : public VodavoZeverNoticeMessageHandler {
public:
    // As with the listeners, one shared log shows the order across handlers.
    RecordingNoticeHandler(std::string name, std::vector<std::string>& log)
        : name_(name), log_(log) {}
    std::function<void()> action;
    void onNoticeMessage(const RefCountedPtr<VodavoZeverMessage>& notice) override {
        EXPECT_TRUE(notice);
        log_.push_back(name_);
        if (action) {
            // The action is taken out and cleared before it runs, so a further call of this
            // handler finds none and the action happens once. The explicit null is needed because
            // a moved-from std::function has no specified state.
            auto once = std::move(action);
            action = nullptr;
            once();
        }
    }

private:
    std::string name_;
    std::vector<std::string>& log_;
};

// The arguments of one addMessageHandler or removeMessageHandler call, with a letter for the
// handler. "*" stands for any type or subject, "" for a notice without a subject.
struct Registration {
    char handler;
    const char* type;
    const char* subject;
};

struct NoticeCase {
    const char* name;
    std::vector<Registration> registrations;
    const char* subject;  // of the notice; its type is "price"
    // Done by handler `actor` in its first call: remove or add `registration`.
    struct Action {
        char actor;
        // True removes the registration and false adds it. A removal has to name the same type and
        // subject as the entry it is meant for.
        bool remove;
        Registration registration;
    };
    // Give an actor at most one action: the actions are stored in the handler's single slot, so a
    // second would replace the first.
    std::vector<Action> actions;
    std::vector<std::string> expected;
};

// Dispatch goes from the specific to the general: the list for type and subject, then the type
// with "*", then "*" with "*". A change made by a handler counts for everything not yet called.
TEST(AbstractVodavoZeverTest, NoticeDispatchOrderAndRemovalDuringDispatch) {
    // The first row registers a to f in order, but the log reads c, b, a. d, under any type with
    // the exact subject, is not called, and neither are e and f, whose type or subject differs. In
    // the row "still registered elsewhere", b loses its entry under price and "*" before that list
    // is reached, so its one call comes from the last list. In the final row b joins a later list
    // and is called in the same dispatch.
    const NoticeCase cases[] = {
        {"type and subject, then type with any subject, then any type",
         {{'a', "*", "*"},
          {'b', "price", "*"},
          {'c', "price", "USD/JPY"},
          {'d', "*", "USD/JPY"},
          {'e', "order", "USD/JPY"},
          {'f', "price", "EUR/JPY"}},
         "USD/JPY",
         {},
         {"c", "b", "a"}},
        {"a notice without subject",
         {{'a', "*", "*"}, {'b', "price", ""}, {'c', "price", "*"}},
         "",
         {},
         {"b", "c", "a"}},
        {"registration order within one code",
         {{'b', "price", "USD/JPY"}, {'a', "price", "USD/JPY"}, {'c', "price", "USD/JPY"}},
         "USD/JPY",
         {},
         {"b", "a", "c"}},
        {"registered under two matching codes: called twice",
         {{'a', "price", "USD/JPY"}, {'a', "price", "*"}},
         "USD/JPY",
         {},
         {"a", "a"}},
        {"removed by an earlier handler: not called",
         {{'a', "price", "USD/JPY"}, {'b', "price", "USD/JPY"}, {'c', "*", "*"}},
         "USD/JPY",
         {{'a', true, {'b', "price", "USD/JPY"}}, {'b', true, {'c', "*", "*"}}},
         {"a", "c"}},
        {"removed from a later list: that list no longer has it",
         {{'a', "price", "USD/JPY"}, {'b', "*", "*"}},
         "USD/JPY",
         {{'a', true, {'b', "*", "*"}}},
         {"a"}},
        {"still registered elsewhere: called from the list that still holds it",
         {{'a', "price", "USD/JPY"}, {'b', "price", "*"}, {'b', "*", "*"}},
         "USD/JPY",
         {{'a', true, {'b', "price", "*"}}},
         {"a", "b"}},
        {"a handler removing itself is not called again",
         {{'a', "price", "USD/JPY"}, {'a', "*", "*"}},
         "USD/JPY",
         {{'a', true, {'a', "*", "*"}}},
         {"a"}},
        {"added to a later list: called in this dispatch",
         {{'a', "price", "USD/JPY"}},
         "USD/JPY",
         {{'a', false, {'b', "*", "*"}}},
         {"a", "b"}},
    };
    for (const NoticeCase& c : cases) {
        SCOPED_TRACE(c.name);
        TestVodavoZever agent;
        std::vector<std::string> log;
        std::map<char, std::unique_ptr<RecordingNoticeHandler>> handlers;
        // Handlers exist for all six letters, so an action may add one that no registration
        // mentions. A row with another letter would get a null handler from the map.
        for (char letter : std::string("abcdef")) {
            handlers[letter] =
                std::make_unique<RecordingNoticeHandler>(std::string(1, letter), log);
        }
        // The order of these calls is the order within one list, which the row that registers b,
        // a, c depends on.
        for (const Registration& r : c.registrations) {
            agent.addMessageHandler(r.type, r.subject, handlers[r.handler].get());
        }
        for (const auto& a : c.actions) {
            VodavoZeverNoticeMessageHandler* target = handlers[a.registration.handler].get();
            const Registration r = a.registration;
            const bool remove = a.remove;
            handlers[a.actor]->action = [&agent, target, r, remove] {
                if (remove) {
                    agent.removeMessageHandler(r.type, r.subject, target);
                } else {
                    agent.addMessageHandler(r.type, r.subject, target);
                }
            };
        }
        // Type and subject are passed beside the message, so an empty message will do.
        agent.fireNoticeMessage("price", c.subject, newMessage());
        EXPECT_EQ(log, c.expected);
    }
}

// The remove methods return how many entries they took out, and the numbers below follow from
// which entries are left at each point.
TEST(AbstractVodavoZeverTest, HandlerRegistry) {
    TestVodavoZever agent;
    std::vector<std::string> log;
    RecordingNoticeHandler a("a", log), b("b", log), c("c", log), d("d", log);
    agent.addMessageHandler("price", "USD/JPY", &a);
    // The same handler may stand twice under one code. The list is now a, a and, after the next
    // line, b.
    agent.addMessageHandler("price", "USD/JPY", &a);
    agent.addMessageHandler("price", "USD/JPY", &b);
    // One removal takes one entry, so the result is 1 and a is still registered afterwards.
    EXPECT_EQ(agent.removeMessageHandler("price", "USD/JPY", &a), 1);
    EXPECT_TRUE(agent.hasMessageHandler("price", "USD/JPY", &a));
    // c is not in this list, and the next call names a subject that has no list; both give 0.
    EXPECT_EQ(agent.removeMessageHandler("price", "USD/JPY", &c), 0);
    EXPECT_EQ(agent.removeMessageHandler("price", "EUR/JPY", &a), 0);

    agent.addMessageHandler("order", "", &c);
    agent.addMessageHandler("order", "", &c);
    agent.addMessageHandler("order", "", &a);
    // Removing by code takes the whole list and counts repeats: c, c and a make 3. A second call
    // finds nothing.
    EXPECT_EQ(agent.removeMessageHandlers("order", ""), 3);
    EXPECT_EQ(agent.removeMessageHandlers("order", ""), 0);
    EXPECT_TRUE(agent.getMessageHandlers("order", "").empty());

    // All possible handlers: ("*","*"), (type,"*"), ("*",subject), (type,subject).
    agent.addMessageHandler("*", "USD/JPY", &c);
    agent.addMessageHandler("price", "*", &d);
    agent.addMessageHandler("*", "*", &b);
    // b comes from "*" with "*", d from price with "*", c from "*" with the subject, and a and b
    // are what the removals above left under price and USD/JPY. This runs from the general to the
    // specific, the reverse of the dispatch order, and takes in the "*" with subject list that
    // dispatch passes over.
    const std::vector<VodavoZeverNoticeMessageHandler*> expected = {&b, &d, &c, &a, &b};
    EXPECT_EQ(agent.getAllPossibleMessageHandlers("price", "USD/JPY"), expected);

    EXPECT_EQ(agent.createSubjectCode("price", "USD/JPY"), "price-USD/JPY");
    // The five entries are those of the expected list above; b counts twice because it stands
    // under two codes.
    EXPECT_EQ(agent.removeAllMessageHandlers(), 5);
    EXPECT_EQ(agent.removeAllMessageHandlers(), 0);
}

// --- subscriptions ----------------------------------------------------------------------------

TEST(AbstractVodavoZeverTest, SubscriptionsAreCountedPerSubjectCode) {
    // One call and the count it must return.
    struct Step {
        bool subscribe;
        const char* subject;
        int expectedCount;
    };
    // USD/JPY climbs to 2, falls to 0 and stays there when unsubscribed once more, then starts
    // again at 1. GBP/JPY was not subscribed at all, so its unsubscribe gives 0 as well.
    const Step steps[] = {
        {true, "USD/JPY", 1},  {true, "USD/JPY", 2},  {true, "EUR/JPY", 1},
        {false, "USD/JPY", 1}, {false, "USD/JPY", 0}, {false, "USD/JPY", 0},
        {false, "GBP/JPY", 0}, {true, "USD/JPY", 1},  {false, "EUR/JPY", 0},
    };
    TestVodavoZever agent;
    for (const Step& step : steps) {
        const int count = step.subscribe ? agent.subscribe("price", step.subject)
                                         : agent.unsubscribe("price", step.subject);
        EXPECT_EQ(count, step.expectedCount)
            << (step.subscribe ? "subscribe " : "unsubscribe ") << step.subject;
    }
    // Calls are passed on just when a count moves between 0 and 1, so nine steps make five calls.
    // The second subscribe to USD/JPY, its drop from 2 to 1 and the two unsubscribes at 0 leave no
    // trace.
    EXPECT_EQ(agent.calls,
              (std::vector<std::string>{"subscribe price-USD/JPY", "subscribe price-EUR/JPY",
                                        "unsubscribe price-USD/JPY", "subscribe price-USD/JPY",
                                        "unsubscribe price-EUR/JPY"}));
    EXPECT_TRUE(agent.hasSubscription("price", "USD/JPY"));
    EXPECT_FALSE(agent.hasSubscription("price", "EUR/JPY"));
    EXPECT_FALSE(agent.hasSubscription("price", "GBP/JPY"));

    const auto active = agent.getActiveSubscriptions();
    // ASSERT rather than EXPECT, because active[0] is read next and an empty list must end the
    // test here. EUR/JPY fell back to 0 and is no longer listed.
    ASSERT_EQ(active.size(), 1u);
    EXPECT_EQ(active[0].messageType, "price");
    EXPECT_EQ(active[0].subject, "USD/JPY");
    EXPECT_EQ(active[0].count, 1);
}

// --- configuration and error manager ----------------------------------------------------------

TEST(AbstractVodavoZeverTest, InitializeKeepsTheAgentsOwnProperties) {
    // Held through a counted pointer so that the agent can be destroyed inside the test and the
    // references it gives back can be counted.
    RefCountedPtr<TestVodavoZever> agent(new TestVodavoZever());
    // Set before initialize, so this value must win over the 60000 in the configuration. The log
    // file, which the agent has not set, is taken from the configuration.
    agent->setProperty("request-timeout", "5000");
    RefCountedPtr<VodavoZeverConfig> config(new VodavoZeverConfig());
    config->setProperty("request-timeout", "60000");
    config->setProperty("log-file", "log/commongw.log");
    EXPECT_FALSE(agent->getConfig());
    agent->initialize(config, nullptr);
    EXPECT_EQ(agent->getConfig().get(), config.get());
    EXPECT_EQ(agent->getProperty("request-timeout"), "5000");
    EXPECT_EQ(agent->getProperty("log-file"), "log/commongw.log");
    // Two and not three, since request-timeout is the same key on both sides.
    EXPECT_EQ(agent->getPropertyCount(), 2u);

    RefCountedPtr<VodavoZeverErrorManagerImpl> manager(new VodavoZeverErrorManagerImpl());
    agent->setErrorManager(manager.get());
    EXPECT_EQ(agent->getErrorManager(), manager.get());
    // One reference is the local pointer's and the other is the agent's, so the manager stays
    // alive as long as the agent uses it.
    EXPECT_EQ(manager->getRefCount(), 2);
    agent = nullptr;  // releases the configuration and the manager
    EXPECT_EQ(manager->getRefCount(), 1);
    // The local pointer is again the sole holder, so the agent gave back what initialize took.
    EXPECT_EQ(config->getRefCount(), 1);
}

}  // namespace
}  // namespace kxl
