/*
 * Checks how paths are joined, which names pass as a single path component, and how the test
 * override of the application path behaves.
 */
#include "platform/core/AppPath.h"

#include <gtest/gtest.h>

namespace {

TEST(AppPath, JoinsWithExactlyOneSlash) {
    EXPECT_EQ(platform::JoinPath("/opt/qz", "Config"), "/opt/qz/Config");
    EXPECT_EQ(platform::JoinPath("/opt/qz/", "/Config"), "/opt/qz/Config");
    EXPECT_EQ(platform::JoinPath("/opt/qz", "User", "abc", "MainEnv.ini"),
              "/opt/qz/User/abc/MainEnv.ini");
    EXPECT_EQ(platform::JoinPath("", "Data"), "Data");
}

TEST(AppPath, RejectsUnsafeComponents) {
    struct Case {
        const char* text;
        bool safe;
    };
    // Only the exact names "." and ".." are refused, so "..x" passes, while either kind of slash
    // or a line feed anywhere fails.
    const Case cases[] = {{"user01", true}, {"山田", true},  {"", false},
                          {".", false},     {"..", false},   {"a/b", false},
                          {"a\\b", false},  {"a\nb", false}, {"..x", true}};
    for (const auto& c : cases) {
        EXPECT_EQ(platform::IsSafePathComponent(c.text), c.safe) << c.text;
    }
}

TEST(AppPath, OverrideWinsAndDropsTrailingSlash) {
    platform::SetAppPathForTesting("/tmp/qz-test/");
    EXPECT_EQ(platform::GetAppPath(), "/tmp/qz-test");
    // The override outlives the call that set it, so it is cleared before other tests run.
    platform::SetAppPathForTesting("");
    EXPECT_FALSE(platform::GetAppPath().empty());
}

}  // namespace
