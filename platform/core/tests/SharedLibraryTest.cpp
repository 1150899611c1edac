// Loading the fixture screen libraries: exports found or reported missing, create outcomes, and
// load failures that keep the path and the loader's text.
#include "platform/core/SharedLibrary.h"

#include <gtest/gtest.h>

#include <string>

using platform::SharedLibrary;

namespace {

using CreateScreenFn = int(void* parent, void** outScreen, const char* param);
using DestroyScreenFn = int(void* screen);

// Overlays the object behind the void* that CreateScreen hands out, so its fields must keep the
// same types and order as the fixture's own struct.
struct FixtureForm {
    int createCalls = 0;
    int destroyCalls = 0;
};

// "Scr9901" gives KX_FIXTURE_DIR/Screen/Scr9901.so; the tests also compare this exact string with
// path() and the error text.
std::string FixtureScreen(const char* name) {
    return std::string(KX_FIXTURE_DIR) + "/Screen/" + name + ".so";
}

TEST(SharedLibraryTest, GoodScreenCreatesAndDestroysItsForm) {
    SharedLibrary library = SharedLibrary::open(FixtureScreen("Scr9901"));
    ASSERT_TRUE(library.isLoaded()) << library.error();
    auto* create = library.function<CreateScreenFn>("CreateScreen");
    auto* destroy = library.function<DestroyScreenFn>("DestroyScreen");
    ASSERT_NE(create, nullptr) << library.error();
    ASSERT_NE(destroy, nullptr) << library.error();

    void* form = nullptr;
    EXPECT_EQ(create(nullptr, &form, ""), 1);
    ASSERT_NE(form, nullptr);
    EXPECT_EQ(destroy(form), 1);
    // The counters are read through the form after destroy, so the fixture's DestroyScreen must
    // leave the object readable. Reading them before close() avoids depending on the library
    // staying mapped.
    EXPECT_EQ(static_cast<FixtureForm*>(form)->createCalls, 1);
    EXPECT_EQ(static_cast<FixtureForm*>(form)->destroyCalls, 1);
    EXPECT_TRUE(library.close());
    EXPECT_FALSE(library.isLoaded());
}

TEST(SharedLibraryTest, MissingExportsAreReportedWithPathAndName) {
    struct Case {
        const char* screen;
        const char* missing;
        const char* present;
    };
    for (const Case& c : {Case{"Scr9902", "DestroyScreen", "CreateScreen"},
                          Case{"Scr9903", "CreateScreen", "DestroyScreen"}}) {
        SharedLibrary library = SharedLibrary::open(FixtureScreen(c.screen));
        ASSERT_TRUE(library.isLoaded()) << library.error();
        EXPECT_EQ(library.symbol(c.missing), nullptr) << c.screen;
        EXPECT_NE(library.error().find(FixtureScreen(c.screen) + " does not export " + c.missing),
                  std::string::npos)
            << library.error();
        // Looked up after the failed symbol on the same object, so the empty error below shows
        // that a successful lookup clears the earlier message.
        EXPECT_NE(library.symbol(c.present), nullptr) << library.error();
        EXPECT_TRUE(library.error().empty());
    }
}

TEST(SharedLibraryTest, FailingCreateLeavesNoForm) {
    SharedLibrary library = SharedLibrary::open(FixtureScreen("Scr9904"));
    ASSERT_TRUE(library.isLoaded()) << library.error();
    // Starts non-null so that the null check below proves CreateScreen itself cleared the pointer
    // when it returned 0.
    void* form = reinterpret_cast<void*>(1);
    EXPECT_EQ(library.function<CreateScreenFn>("CreateScreen")(nullptr, &form, ""), 0);
    EXPECT_EQ(form, nullptr);
}

TEST(SharedLibraryTest, LoadFailuresKeepThePathAndTheLoadersText) {
    for (const std::string& path : {FixtureScreen("Scr9905"), FixtureScreen("Scr0000")}) {
        SharedLibrary library = SharedLibrary::open(path);
        EXPECT_FALSE(library.isLoaded());
        EXPECT_EQ(library.path(), path);
        // rfind with position 0 can match only at the start, so a result of 0 means the message
        // begins with this prefix. The size check then requires some loader text after it.
        EXPECT_EQ(library.error().rfind("cannot load " + path + ": ", 0), 0u) << library.error();
        EXPECT_GT(library.error().size(), ("cannot load " + path + ": ").size());
        EXPECT_EQ(library.symbol("CreateScreen"), nullptr);
    }
}

TEST(SharedLibraryTest, MovingHandsTheLibraryOver) {
    SharedLibrary first = SharedLibrary::open(FixtureScreen("Scr9901"));
    ASSERT_TRUE(first.isLoaded());
    SharedLibrary second = std::move(first);
    // The moved-from object is queried on purpose: it must report nothing loaded while the new
    // owner still resolves exports.
    EXPECT_FALSE(first.isLoaded());
    EXPECT_TRUE(second.isLoaded());
    EXPECT_NE(second.symbol("CreateScreen"), nullptr);
}

}  // namespace
