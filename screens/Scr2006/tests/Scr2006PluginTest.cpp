// The built plug-in Screen/Scr2006.so as the framework and the rate board load it: its three
// exports, a form made and destroyed through them, and the board interface of that form.

#include <gtest/gtest.h>

#include <QWidget>

#include "KXBizManager/kit/BoardHostedPanel.h"
#include "KXCommonLib/forms/CKXFormView.h"
#include "KXCommonLib/screens/ScreenLoader.h"
#include "kxtest/TestApp.h"
#include "platform/core/AppPath.h"

namespace {

TEST(Scr2006Plugin, TheLibraryMakesABoardHostedPanel) {
    kxtest::TestApp();
    platform::SetAppPathForTesting(KX_DIST_DIR);
    QWidget host;
    ScreenLoader loader(std::string(KX_DIST_DIR) + "/Screen");
    ScreenLoadResult made = loader.CreateScreen("Scr2006.dll", &host, "");
    ASSERT_TRUE(made.ok()) << made.UserMessage() << made.detail;
    ASSERT_TRUE(made.library->hasDestroyScreen());
    auto* panelOf =
        made.library->library().function<BoardHostedPanelFunction>(kBoardHostedPanelExport);
    ASSERT_NE(nullptr, panelOf);
    EXPECT_EQ(nullptr, panelOf(nullptr));
    BoardHostedPanel* panel = panelOf(made.screen.form());
    ASSERT_NE(nullptr, panel);
    EXPECT_EQ(made.screen.form(), static_cast<void*>(panel->Form()));
    EXPECT_EQ(0, panel->IsBoardHosted());
    panel->Form()->hide();
    panel->SetBoardHosted(1);
    panel->Form()->OnInitialUpdate();
    EXPECT_EQ(1, panel->IsBoardHosted());
    EXPECT_NE(nullptr, panel->GetCodeCombo());
    EXPECT_EQ(114, panel->GetPanelDesignRect().height());
    EXPECT_EQ("", panel->GetCurrencyPair());
    made.screen.Destroy();
    EXPECT_EQ(0, made.library->liveScreens());
}

}  // namespace
