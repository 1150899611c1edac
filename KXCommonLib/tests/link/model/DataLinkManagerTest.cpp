// Link data between windows: who is told of a fire, what a read leaves behind, and that an owned
// pointer item is freed exactly once whether it is read, replaced or never read.
#include "KXCommonLib/link/CDataLinkManager.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "KXCommonLib/screens/KXScreenMessages.h"
#include "platform/core/MessageWindow.h"

namespace {

// A window that records the link messages it receives as "key" or "key+data".
struct LinkWindow {
    // Declared before the window so that it exists before the handler can run and is destroyed
    // after the window.
    std::vector<std::string> received;
    // The handler captures this, so a LinkWindow has to stay at the address where it was built.
    platform::MessageWindow window{[this](platform::Message& m) {
        if (m.message == kLinkDataMessage) {
            // Both parameters are read as C strings, so a fire that reaches a LinkWindow may carry
            // only text or null. The copy is made during dispatch, so the caller's buffer must
            // live until Deliver returns.
            std::string text = reinterpret_cast<const char*>(m.wParam);
            if (m.lParam != 0)
                text += "+" + std::string(reinterpret_cast<const char*>(m.lParam));
            received.push_back(text);
        }
        return platform::MessageResult(0);
    }};
    platform::WindowHandle handle() const { return window.handle(); }
};

// Runs the UI queue until a pass dispatches nothing, so a message queued while another is handled
// is delivered too. Call it before checking what a window received.
void Deliver() {
    while (platform::MessageQueue::ui().dispatchPending() != 0) {
    }
}

TEST(CDataLinkManager, AFireReachesEachSubscriberOnceExceptTheSender) {
    CDataLinkManager links;
    LinkWindow a, b, sender, other;
    links.SubscribeLinkItem("LINK_ORDER_INFO_REAL", a.handle());
    links.SubscribeLinkItem("LINK_ORDER_INFO_REAL", a.handle());  // twice: still one message
    links.SubscribeLinkItem("LINK_ORDER_INFO_REAL", sender.handle());
    links.SubscribeLinkItem("LINK_ORDER_INFO_REAL", b.handle());
    links.SubscribeLinkItem("LINK_CURRENCY", other.handle());

    char data[] = "payload";
    links.FireLinkDataEvent(sender.handle(), "LINK_ORDER_INFO_REAL", data);
    // The final 1 makes the store notify subscribers as well. That message carries no data, which
    // is why the second expected entry is the bare key.
    links.SetLinkDataItem(sender.handle(), "LINK_ORDER_INFO_REAL", "x", 0, 1);
    links.FireLinkDataEvent(0, "LINK_NOBODY", nullptr);  // no subscribers: nothing
    Deliver();
    const std::vector<std::string> expected{"LINK_ORDER_INFO_REAL+payload", "LINK_ORDER_INFO_REAL"};
    EXPECT_EQ(expected, a.received);
    EXPECT_EQ(expected, b.received);
    EXPECT_TRUE(sender.received.empty());
    EXPECT_TRUE(other.received.empty());
    // The later fire of LINK_NOBODY had no subscribers and did not become the last fired key.
    EXPECT_EQ("LINK_ORDER_INFO_REAL", links.GetLastFiredKey());

    links.UnsubscribeLinkItem("LINK_ORDER_INFO_REAL", a.handle());
    links.UnsubscribeLinkItem("LINK_ORDER_INFO_REAL", other.handle());  // not there: nothing
    // Sender 0 matches no window here. b goes from two messages to three, while a stays at two
    // after unsubscribing.
    links.FireLinkDataEvent(0, "LINK_ORDER_INFO_REAL", nullptr);
    Deliver();
    EXPECT_EQ(2u, a.received.size());
    EXPECT_EQ(3u, b.received.size());
}

TEST(CDataLinkManager, ReadsLeaveWhatTheFlagSays) {
    CDataLinkManager links;
    // Reading a key that was never set returns 0 and leaves the caller's string as it was, so a
    // caller can tell this from a stored empty text.
    std::string value = "untouched";
    void* pointer = &value;
    EXPECT_EQ(0, links.GetLinkDataItem("LINK_CURRENCY", value));
    EXPECT_EQ(0, links.GetLinkDataItemPtr("LINK_CURRENCY", pointer));
    EXPECT_EQ("untouched", value);

    struct Case {
        int32_t clearOnRead;
        std::vector<std::string> reads;
    };
    // With flag 0 both reads give "USD/JPY". With flag 1 the first read empties the text but keeps
    // the key, so the second still returns 1 and yields "".
    for (const Case& c : {Case{0, {"USD/JPY", "USD/JPY"}}, Case{1, {"USD/JPY", ""}}}) {
        SCOPED_TRACE("clear-on-read " + std::to_string(c.clearOnRead));
        links.SetLinkDataItem(0, "LINK_CURRENCY", "USD/JPY", c.clearOnRead, 0);
        for (const std::string& expected : c.reads) {
            EXPECT_EQ(1, links.GetLinkDataItem("LINK_CURRENCY", value));
            EXPECT_EQ(expected, value);
        }
    }

    int payload = 7;
    links.SetLinkDataItemPtr(0, "LINK_ORDER_INFO", &payload, 0, 0);
    EXPECT_EQ(1, links.GetLinkDataItemPtr("LINK_ORDER_INFO", pointer));
    EXPECT_EQ(&payload, pointer);
    EXPECT_EQ(1, links.GetLinkDataItemPtr("LINK_ORDER_INFO", pointer)) << "the key stays";
    EXPECT_EQ(nullptr, pointer) << "a pointer is handed out once, whatever the flag";

    // The reads above used up the pointer, so it is stored again; otherwise the null below would
    // not show that the text item dropped it.
    links.SetLinkDataItemPtr(0, "LINK_ORDER_INFO", &payload, 0, 0);
    links.SetLinkDataItem(0, "LINK_ORDER_INFO", "text", 0, 0);
    EXPECT_EQ(1, links.GetLinkDataItemPtr("LINK_ORDER_INFO", pointer));
    EXPECT_EQ(nullptr, pointer) << "a text item drops the pointer";
}

// An owned item nobody reads was leaked; one freed by the manager after a reader took it was
// freed twice.
TEST(CDataLinkManager, AnOwnedItemIsFreedExactlyOnce) {
    // Counts its own destructions by name in a map that outlives it. Copying is deleted so that no
    // temporary copy can add to a count.
    struct Payload {
        Payload(std::map<std::string, int>* f, std::string n) : frees(f), name(std::move(n)) {}
        Payload(const Payload&) = delete;
        ~Payload() { ++(*frees)[name]; }
        std::map<std::string, int>* frees;
        std::string name;
    };
    // Declared outside the inner block because payload destructors still write to it while the
    // manager is being destroyed.
    std::map<std::string, int> frees;
    {
        // The inner block ends the manager's life before the totals are compared, so items left
        // for its destructor are counted.
        CDataLinkManager links;
        links.SetLinkDataItemOwned(0, "LINK_POSITION_INFO",
                                   std::make_unique<Payload>(&frees, "replaced"), 0);
        links.SetLinkDataItemOwned(0, "LINK_POSITION_INFO",
                                   std::make_unique<Payload>(&frees, "read"), 0);
        EXPECT_EQ(1, frees["replaced"]);
        // Ownership moves to the caller here. taken frees the payload at the end of the block, so
        // the manager must have let go of it or "read" would be freed twice.
        std::unique_ptr<Payload> taken = links.TakeLinkDataItem<Payload>("LINK_POSITION_INFO");
        ASSERT_TRUE(taken);
        EXPECT_EQ("read", taken->name);

        links.SetLinkDataItemOwned(0, "LINK_ORDER_INFO",
                                   std::make_unique<Payload>(&frees, "texted"), 0);
        links.SetLinkDataItem(0, "LINK_ORDER_INFO", "text", 0, 0);
        EXPECT_EQ(1, frees["texted"]);

        auto same = std::make_unique<Payload>(&frees, "same");
        // The address is kept before the move so that the next store can pass the very item the
        // manager already owns.
        Payload* raw = same.get();
        links.SetLinkDataItemOwned(0, "LINK_MASS_ORDER_INFO", std::move(same), 0);
        // Replacing an item normally frees the old one, which here would destroy the object being
        // stored. The deleter casts back to Payload because the manager holds a void pointer, and
        // without the cast the destructor would not run.
        links.SetLinkDataItemPtr(0, "LINK_MASS_ORDER_INFO", raw, 1, 0,
                                 [](void* p) { delete static_cast<Payload*>(p); });
        EXPECT_EQ(0, frees["same"]) << "storing the same item again keeps it";

        links.SetLinkDataItemOwned(0, "LINK_NEWSUPDATE_INFO",
                                   std::make_unique<Payload>(&frees, "unread"), 0);
        EXPECT_EQ(0, frees["unread"]);

        int borrowed = 0;
        // Stored without a deleter, which marks it as borrowed. It is a local variable, so freeing
        // it would be invalid.
        links.SetLinkDataItemPtr(0, "LINK_CURRENCY_INFO", &borrowed, 1, 0);
        links.SetLinkDataItemOwned(0, "LINK_ALL_ORDER_INFO",
                                   std::make_unique<Payload>(&frees, "freed early"), 0);
        links.FreeOwnedItems();
        EXPECT_EQ(1, frees["freed early"]);
        void* pointer = nullptr;
        EXPECT_EQ(1, links.GetLinkDataItemPtr("LINK_CURRENCY_INFO", pointer));
        EXPECT_EQ(&borrowed, pointer) << "a borrowed pointer is not the manager's to free";
        // Stored after FreeOwnedItems to show that the manager still accepts items, and left
        // unread so that its destructor has to free it.
        links.SetLinkDataItemOwned(0, "LINK_NEWSUPDATE_INFO",
                                   std::make_unique<Payload>(&frees, "unread at exit"), 0);
    }
    // The whole map is compared, so an item never freed (0 or absent) fails just as one freed
    // twice does.
    const std::map<std::string, int> expected{
        {"replaced", 1}, {"read", 1},        {"texted", 1},        {"same", 1},
        {"unread", 1},   {"freed early", 1}, {"unread at exit", 1}};
    EXPECT_EQ(expected, frees);
}

}  // namespace
