#include "platform/core/Result.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <memory>
#include <optional>
#include <string>
#include <variant>
#include <vector>

namespace {

using platform::ErrnoError;
using platform::Error;
using platform::Result;

Result<int> Half(int value) {
    if (value % 2 != 0)
        return Error{std::to_string(value) + " is odd"};
    return value / 2;
}

// An error passes through a caller that returns another kind of result.
Result<std::string> HalfAsText(int value) {
    Result<int> half = Half(value);
    if (!half)
        return half.error().Within("cannot halve");
    return std::to_string(*half);
}

Result<void> Check(bool good) {
    if (!good)
        return ErrnoError("cannot check /x/y", EACCES);
    return {};
}

TEST(ResultTest, ValueOrErrorAndWhatEachSideGives) {
    const Result<int> good = Half(8);
    ASSERT_TRUE(good.ok());
    EXPECT_TRUE(static_cast<bool>(good));
    EXPECT_EQ(*good, 4);
    EXPECT_EQ(good.value_or(-1), 4);
    // Asking a good result for its error is a programming error, never a read of garbage.
    EXPECT_THROW((void)good.error(), std::bad_variant_access);

    const Result<int> bad = Half(7);
    ASSERT_FALSE(bad.ok());
    EXPECT_EQ(bad.error().message, "7 is odd");
    EXPECT_EQ(bad.error().code, 0);
    EXPECT_EQ(bad.value_or(-1), -1);
    EXPECT_THROW((void)bad.value(), std::bad_variant_access);
}

TEST(ResultTest, ErrorsKeepTheirCauseThroughCallers) {
    const Result<std::string> text = HalfAsText(3);
    ASSERT_FALSE(text);
    EXPECT_EQ(text.error().message, "cannot halve: 3 is odd");
    EXPECT_EQ(HalfAsText(10).value(), "5");

    const Result<void> denied = Check(false);
    ASSERT_FALSE(denied);
    EXPECT_EQ(denied.error().code, EACCES);
    EXPECT_EQ(denied.error().message, std::string("cannot check /x/y: ") + std::strerror(EACCES));
    // Context in front keeps the errno.
    EXPECT_EQ(denied.error().Within("saving").code, EACCES);

    const Result<void> fine = Check(true);
    EXPECT_TRUE(fine.ok());
    EXPECT_THROW((void)fine.error(), std::bad_optional_access);
}

TEST(ResultTest, HoldsMoveOnlyValuesAndMovesThemOut) {
    Result<std::unique_ptr<std::vector<int>>> owned = std::make_unique<std::vector<int>>(3, 7);
    ASSERT_TRUE(owned);
    EXPECT_EQ(owned->get()->size(), 3u);
    std::unique_ptr<std::vector<int>> taken = std::move(owned).value();
    ASSERT_NE(taken, nullptr);
    EXPECT_EQ((*taken)[2], 7);

    // A string literal converts to a Result<std::string>; it is a value, not an error.
    const Result<std::string> literal = "ok";
    EXPECT_TRUE(literal.ok());
    EXPECT_EQ(*literal, "ok");
}

}  // namespace
