// The message registry: every name in the list once, every number once, each in the range of
// the system's own messages and equal to the number the other windows and processes expect.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <set>
#include <sstream>
#include <string>

#include "KXCommonLib/messages/KXMessageNumbers.h"

namespace {

// Dumps the registry sorted by number, for a failure message.
std::string Listing() {
    std::map<uint32_t, std::string> byNumber;
    for (const KXMessageNumber& entry : kKXMessageNumbers)
        byNumber[entry.number] += std::string(entry.name) + " ";
    std::ostringstream out;
    for (const auto& [number, names] : byNumber)
        out << number << ": " << names << "\n";
    return out.str();
}

TEST(KXMessageNumbersTest, EveryNameAndNumberAppearsOnceInTheUserRange) {
    std::set<std::string_view> names;
    std::set<uint32_t> numbers;
    for (const KXMessageNumber& entry : kKXMessageNumbers) {
        SCOPED_TRACE(std::string(entry.name));
        EXPECT_TRUE(names.insert(entry.name).second) << "listed twice\n" << Listing();
        EXPECT_TRUE(numbers.insert(entry.number).second) << "number shared\n" << Listing();
        EXPECT_GE(entry.number, platform::kUserMessage);
        EXPECT_LT(entry.number, 0x8000u) << "beyond the range of a window's own messages";
    }
}

// The numbers as the windows of the other side know them: a changed number would pass every
// test of one side and break the pair.
TEST(KXMessageNumbersTest, NumbersAreTheOnesThePeersUse) {
    const std::map<std::string_view, uint32_t> expected = {
        {"kOpenScreenMessage", 3025},
        {"kOpenDialogMessage", 3026},
        {"kCloseDialogMessage", 3027},
        {"kActiveScreenMessage", 3028},
        {"kRealServiceStopMessage", 3030},
        {"kLinkDataMessage", 3535},
        {"kThemeChangeMessage", 3545},
        {"kFontChangeMessage", 3546},
        {"kBackgroundChangeMessage", 3635},
        {"WM_KX_LOGIN_FINISHED", 3656},
        {"WM_KX_RUN_INIT_PROGRESS", 3657},
        {"WM_KX_CLOSE_INIT_PROGRESS", 3658},
        {"WM_KX_RELOGIN", 3660},
        {"kLayoutSaveMessage", 3675},
        {"kLayoutRemoveMessage", 3683},
        {"kLayoutRenameMessage", 3684},
        {"kGridClickedButtonMessage", 4024},
        {"kGridDoubleClickedMessage", 4028},
        {"kDdeLinkRequestMessage", 4029},
        {"kPositionSetupApplyMessage", 1374},
    };
    for (const auto& [name, number] : expected) {
        const auto* entry =
            std::find_if(std::begin(kKXMessageNumbers), std::end(kKXMessageNumbers),
                         [&name = name](const KXMessageNumber& e) { return e.name == name; });
        ASSERT_NE(entry, std::end(kKXMessageNumbers)) << name << " is not listed\n" << Listing();
        EXPECT_EQ(entry->number, number) << name;
    }
}

// The compile-time check itself: a list with a shared number is refused.
constexpr KXMessageNumber kClashing[] = {{"a", 3025}, {"b", 3026}, {"c", 3025}};
static_assert(!KXMessageNumbersDistinct(kClashing));
static_assert(KXMessageNumbersDistinct(kKXMessageNumbers));

}  // namespace
