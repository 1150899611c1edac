// Typed receive: a handler takes back exactly the record a PostOwnedRecord<T> posted, by type,
// also when poster and receiver live in different shared libraries; everything else is left to
// the queue, which frees it once.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "fixtures/OwnedRecordFixture.h"
#include "platform/core/MessageQueue.h"
#include "platform/core/MessageWindow.h"
#include "platform/core/SharedLibrary.h"

using platform::Message;
using platform::MessageQueue;
using platform::PostOwnedRecord;
using platform::TakeOwnedRecord;
using platform::WindowHandle;
using platform_test::FixtureRecord;

namespace {

constexpr uint32_t kRecordMessage = platform::kUserMessage + 7;

struct OtherRecord {
    int value = 0;
};

void DeleteFixtureRecord(platform::WParam, platform::LParam lParam) {
    delete reinterpret_cast<FixtureRecord*>(lParam);
}

// What the handler saw: whether the typed receive returned a record, and its value.
struct Taken {
    bool gotRecord = false;
    int value = 0;
};

// A queue driven by hand with one window whose handler runs `receive` on every message.
class OwnedRecordTest : public ::testing::Test {
public:
    OwnedRecordTest() {
        queue.setLogSink([](std::string_view) {});
        window = queue.createWindow([this](Message& m) {
            taken.push_back(receive(m));
            return platform::MessageResult{0};
        });
    }

    std::unique_ptr<FixtureRecord> record(int value) {
        return std::make_unique<FixtureRecord>(value, &destroyed);
    }

    MessageQueue queue;
    WindowHandle window = 0;
    std::function<Taken(Message&)> receive = [](Message& m) {
        auto record = TakeOwnedRecord<FixtureRecord>(m);
        return record ? Taken{true, record->value} : Taken{};
    };
    std::vector<Taken> taken;
    int destroyed = 0;
};

TEST_F(OwnedRecordTest, OnlyARecordOfTheAskedTypeIsTakenAndEachIsFreedOnce) {
    // How the message was posted, and what the handler should get back.
    struct Case {
        const char* what;
        std::function<void(OwnedRecordTest&)> post;
        bool expectRecord;
        int expectDestroyed;  // FixtureRecords freed by the end of the dispatch
    };
    const std::vector<Case> cases = {
        {"record of the asked type",
         [](OwnedRecordTest& t) {
             PostOwnedRecord(t.window, kRecordMessage, 0, t.record(41), t.queue);
         },
         true, 1},
        {"record of another type",
         [](OwnedRecordTest& t) {
             PostOwnedRecord(t.window, kRecordMessage, 0, std::make_unique<OtherRecord>(), t.queue);
             // Also one whose layout would fit: the type decides, not the size.
             PostOwnedRecord(t.window, kRecordMessage, 0, std::make_unique<int>(41), t.queue);
         },
         false, 0},
        {"record with a deleter but no type",
         [](OwnedRecordTest& t) {
             t.queue.post(t.window, kRecordMessage, 0,
                          reinterpret_cast<platform::LParam>(t.record(41).release()),
                          &DeleteFixtureRecord);
         },
         false, 1},
        {"type without a deleter (the queue owns nothing)",
         [](OwnedRecordTest& t) {
             static FixtureRecord* const unowned = nullptr;
             t.queue.post(t.window, kRecordMessage, 0, reinterpret_cast<platform::LParam>(unowned),
                          nullptr, &typeid(FixtureRecord));
         },
         false, 0},
        {"send", [](OwnedRecordTest& t) { t.queue.send(t.window, kRecordMessage, 0, 0); }, false,
         0},
        {"timer",
         [](OwnedRecordTest& t) { t.queue.setTimer(t.window, 5, std::chrono::milliseconds(0)); },
         false, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        taken.clear();
        destroyed = 0;
        c.post(*this);
        queue.dispatchPending();
        queue.killTimer(window, 5);
        ASSERT_FALSE(taken.empty());
        for (const Taken& t : taken) {
            EXPECT_EQ(t.gotRecord, c.expectRecord);
            if (c.expectRecord) {
                EXPECT_EQ(t.value, 41);
            }
        }
        EXPECT_EQ(queue.pendingCount(), 0u);
        // Taken or not, a posted FixtureRecord is destroyed exactly once: by the taker's
        // unique_ptr or by the queue after the handler.
        EXPECT_EQ(destroyed, c.expectDestroyed);
    }
}

TEST_F(OwnedRecordTest, ASecondTakeOfTheSameMessageGetsNothing) {
    receive = [](Message& m) {
        auto first = TakeOwnedRecord<FixtureRecord>(m);
        auto second = TakeOwnedRecord<FixtureRecord>(m);
        return Taken{first != nullptr && second == nullptr, first ? first->value : 0};
    };
    PostOwnedRecord(window, kRecordMessage, 0, record(7), queue);
    queue.dispatchPending();
    ASSERT_EQ(taken.size(), 1u);
    EXPECT_TRUE(taken[0].gotRecord);
    EXPECT_EQ(taken[0].value, 7);
    EXPECT_EQ(destroyed, 1);
}

TEST_F(OwnedRecordTest, RecordsOfADestroyedWindowAreFreedUntaken) {
    PostOwnedRecord(window, kRecordMessage, 0, record(1), queue);
    PostOwnedRecord(window, kRecordMessage, 0, record(2), queue);
    ASSERT_TRUE(queue.destroyWindow(window));
    EXPECT_EQ(destroyed, 2);
    EXPECT_EQ(PostOwnedRecord(window, kRecordMessage, 0, record(3), queue),
              platform::PostStatus::InvalidWindow);
    EXPECT_EQ(destroyed, 3);
    EXPECT_TRUE(taken.empty());
}

// Guards against matching records by the deleter's address or by a type_info's address: both
// differ between a program and a shared library built with hidden visibility.
TEST_F(OwnedRecordTest, ALibraryWithHiddenVisibilityTakesARecordThisProgramPosted) {
    platform::SharedLibrary library = platform::SharedLibrary::open(KX_OWNED_RECORD_TAKER);
    ASSERT_TRUE(library.isLoaded()) << library.error();
    auto* takeInLibrary = library.function<platform_test::TakeFixtureRecordFn>("TakeFixtureRecord");
    ASSERT_NE(takeInLibrary, nullptr) << library.error();
    receive = [takeInLibrary](Message& m) {
        Taken t;
        t.gotRecord = takeInLibrary(&m, &t.value);
        return t;
    };
    PostOwnedRecord(window, kRecordMessage, 0, record(1234), queue);
    PostOwnedRecord(window, kRecordMessage, 0, std::make_unique<OtherRecord>(), queue);
    queue.dispatchPending();
    ASSERT_EQ(taken.size(), 2u);
    EXPECT_TRUE(taken[0].gotRecord);
    EXPECT_EQ(taken[0].value, 1234);
    EXPECT_FALSE(taken[1].gotRecord);
    EXPECT_EQ(destroyed, 1);
}

}  // namespace
