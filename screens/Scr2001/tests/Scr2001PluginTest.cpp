// The built plug-in Screen/Scr2001.so as the framework loads it: both exports, the order entry
// screen made through them with its five tabs, and destroyed again.

#include <gtest/gtest.h>

#include <QWidget>

#include "KXCommonLib/controls/CKXTabCtrl.h"
#include "KXCommonLib/forms/CKXFormView.h"
#include "KXCommonLib/screens/ScreenLoader.h"
#include "Scr2001Form.h"
#include "kxtest/TestApp.h"
#include "platform/core/AppPath.h"

namespace {

TEST(Scr2001Plugin, TheLibraryMakesTheOrderEntryScreen) {
    kxtest::TestApp();
    platform::SetAppPathForTesting(KX_DIST_DIR);
    QWidget host;
    ScreenLoader loader(std::string(KX_DIST_DIR) + "/Screen");
    ScreenLoadResult made = loader.CreateScreen("Scr2001.dll", &host, "");
    ASSERT_TRUE(made.ok()) << made.UserMessage() << made.detail;
    ASSERT_TRUE(made.library->hasDestroyScreen());
    auto* form = static_cast<CKXFormView*>(made.screen.form());
    ASSERT_NE(nullptr, form);
    EXPECT_EQ(Scr2001Form::kTemplateWidth, form->GetDesignRect().width());
    form->OnInitialUpdate();
    // The tab control has no meta-object of its own: found by its C++ type.
    CKXTabCtrl* tabs = nullptr;
    for (QObject* child : form->children()) {
        if (auto* found = dynamic_cast<CKXTabCtrl*>(child))
            tabs = found;
    }
    ASSERT_NE(nullptr, tabs);
    ASSERT_EQ(Scr2001Form::kTabCount, tabs->GetTabsNum());
    for (int32_t tab = 0; tab < Scr2001Form::kTabCount; ++tab)
        EXPECT_EQ(Scr2001Form::TabTitle(tab), tabs->GetTabLabel(tab));
    made.screen.Destroy();
    EXPECT_EQ(0, made.library->liveScreens());
}

}  // namespace
