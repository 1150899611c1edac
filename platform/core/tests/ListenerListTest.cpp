// The listener list's one rule for calls while the list changes, and registrations that end
// with their holder.
#include "platform/core/ListenerList.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace {

// A listener that can change the list from inside its own call through onCall, which receives the
// recorder itself.
struct Recorder {
    explicit Recorder(std::string n) : name(std::move(n)) {}
    std::string name;
    std::function<void(Recorder&)> onCall;
};

using List = platform::ListenerList<Recorder>;

// Walks the list once and returns the names called, in order.
std::string Walk(List& list) {
    std::string called;
    // The name is added before the hook runs, so a listener that removes itself still shows up in
    // the walk that called it.
    list.forEach([&](Recorder* r) {
        called += r->name;
        if (r->onCall)
            r->onCall(*r);
    });
    return called;
}

TEST(ListenerListTest, ChangesDuringAWalkFollowOneRule) {
    struct Case {
        const char* what;
        // Gets all four recorders, though only the first three are in the list when the walk
        // starts; the fourth, "d", is there for a hook to add.
        std::function<void(List&, Recorder (&)[4])> arrange;  // sets onCall hooks
        const char* firstWalk;
        const char* secondWalk;
    };
    const Case cases[] = {
        {"plain walk", [](List&, Recorder(&)[4]) {}, "abc", "abc"},
        {"a listener removes itself",
         [](List& l, Recorder(&r)[4]) { r[0].onCall = [&l](Recorder& self) { l.remove(&self); }; },
         "abc", "bc"},
        {"a listener removes a later one",
         [](List& l, Recorder(&r)[4]) { r[0].onCall = [&l, &r](Recorder&) { l.remove(&r[2]); }; },
         "ab", "ab"},
        {"a listener removes an earlier one",
         [](List& l, Recorder(&r)[4]) { r[1].onCall = [&l, &r](Recorder&) { l.remove(&r[0]); }; },
         "abc", "bc"},
        {"a listener adds another: not called in this walk",
         [](List& l, Recorder(&r)[4]) { r[0].onCall = [&l, &r](Recorder&) { l.add(&r[3]); }; },
         "abc", "abcd"},
        {"a listener removes and adds itself again: moves to the end",
         [](List& l, Recorder(&r)[4]) {
             // The second add counts as an addition during the walk, so "a" is not called again at
             // the end of the first walk, only last in the next one.
             r[0].onCall = [&l](Recorder& self) {
                 l.remove(&self);
                 l.add(&self);
             };
         },
         "abc", "bca"},
        {"a listener clears the list",
         [](List& l, Recorder(&r)[4]) { r[1].onCall = [&l](Recorder&) { l.clear(); }; }, "ab", ""},
        {"a nested walk from inside a call",
         [](List& l, Recorder(&r)[4]) {
             // The flag lives in the closure and survives between calls. Without it the inner walk
             // would call this hook again and nest without end.
             r[1].onCall = [&l, nested = false](Recorder&) mutable {
                 if (nested)
                     return;
                 nested = true;
                 // The inner walk covers the whole list, and the outer one then still goes on to
                 // "c".
                 EXPECT_EQ(Walk(l), "abc");
             };
         },
         "abc", "abc"},
    };
    for (const Case& c : cases) {
        // Each case gets its own recorders and list, since the hooks hold references to both and
        // change the list.
        Recorder r[4] = {Recorder("a"), Recorder("b"), Recorder("c"), Recorder("d")};
        List list;
        for (int i = 0; i < 3; ++i)
            list.add(&r[i]);
        c.arrange(list, r);
        EXPECT_EQ(Walk(list), c.firstWalk) << c.what;
        // With the hooks gone, the second walk shows only what the first one left in the list.
        for (auto& each : r)
            each.onCall = nullptr;
        EXPECT_EQ(Walk(list), c.secondWalk) << c.what;
    }
}

TEST(ListenerListTest, DuplicatesAreCalledTwiceAndRemovedOneAtATime) {
    Recorder a("a");
    List list;
    list.add(&a);
    list.add(&a);
    EXPECT_EQ(Walk(list), "aa");
    // One remove takes out one of the two entries, so the listener is still contained; its result
    // says whether an entry was found.
    EXPECT_TRUE(list.remove(&a));
    EXPECT_TRUE(list.contains(&a));
    EXPECT_EQ(Walk(list), "a");
    EXPECT_TRUE(list.remove(&a));
    EXPECT_FALSE(list.remove(&a));
    EXPECT_TRUE(list.empty());
    // A null listener is turned down with 0, and the list stays empty.
    EXPECT_EQ(list.add(nullptr), 0u);
    EXPECT_TRUE(list.empty());
}

TEST(ListenerListTest, RegistrationEndsWithItsHolderAndMayOutliveTheList) {
    Recorder a("a"), b("b");
    List list;
    list.add(&a);
    {
        List::Registration registration = list.registerListener(&b);
        EXPECT_TRUE(registration.isActive());
        EXPECT_EQ(Walk(list), "ab");
        // The move hands the entry over: the old holder turns inactive, and "b" leaves the list
        // when the new holder goes at the end of the block.
        List::Registration moved = std::move(registration);
        EXPECT_FALSE(registration.isActive());
        EXPECT_TRUE(moved.isActive());
    }
    EXPECT_EQ(Walk(list), "a");

    // The list is on the heap so that it can be destroyed before the registration that refers to
    // it.
    auto shortLived = std::make_unique<List>();
    List::Registration outliving = shortLived->registerListener(&a);
    shortLived.reset();
    EXPECT_FALSE(outliving.isActive());
    outliving.reset();  // no list left to touch
}

TEST(ListenerListTest, ARegistrationEndedDuringAWalkIsNotCalled) {
    Recorder a("a"), b("b");
    List list;
    // The registration has to be held in a variable; a discarded one would end at once and take
    // "a" out before the walk.
    List::Registration first = list.registerListener(&a);
    auto second = std::make_unique<List::Registration>(list.registerListener(&b));
    // "a" is called first, as it was registered first, so the registration of "b" ends before the
    // walk gets to it.
    a.onCall = [&](Recorder&) { second.reset(); };
    EXPECT_EQ(Walk(list), "a");
}

}  // namespace
