// The menu manager and the theme manager are one per process and read their files from the
// install folder current when they are first used. Before the first test, every run of this
// program (whole, or one test per process under ctest) fixes both to the shell install's: the
// shipped menu followed by the fixture screens, the shipped colours and pictures. So no test
// depends on which test happened to make a manager first (the order of the tests follows the
// unity batches, which change as files are added).

#include <gtest/gtest.h>

#include "KXCommonLib/menus/CMenuManager.h"
#include "KXCommonLib/theme/CThemeManager.h"
#include "MainFrameTestSupport.h"

namespace {

class ShellManagersEnvironment final : public ::testing::Environment {
public:
    void SetUp() override {
        shelltest::UseShellInstall();
        MenuManager();
        ThemeManager();
    }
};

[[maybe_unused]] ::testing::Environment* const g_shellManagers =
    ::testing::AddGlobalTestEnvironment(new ShellManagersEnvironment);

}  // namespace
