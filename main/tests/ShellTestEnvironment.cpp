// The menu manager reads one menu definition per process, the first time it is used, from the
// install folder current at that moment. Before the first test, every run of this program (whole,
// or one test per process under ctest) fixes it to the shell install's: the shipped menu followed
// by the fixture screens. So no test depends on which test happened to make the manager first
// (the order of the tests follows the unity batches, which change as files are added).

#include <gtest/gtest.h>

#include "KXCommonLib/CMenuManager.h"
#include "MainFrameTestSupport.h"

namespace {

class ShellMenuEnvironment final : public ::testing::Environment {
public:
    void SetUp() override {
        shelltest::UseShellInstall();
        MenuManager();
    }
};

[[maybe_unused]] ::testing::Environment* const g_shellMenu =
    ::testing::AddGlobalTestEnvironment(new ShellMenuEnvironment);

}  // namespace
