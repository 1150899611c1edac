#include "platform/ui/Menu.h"

#include <gtest/gtest.h>

#include <QAction>
#include <vector>

#include "kxtest/TestApp.h"

namespace {

using namespace platform::ui;

MenuModel SampleBar() {
    MenuModel bar;
    MenuModel& order = bar.appendPopup("注文");
    order.appendCommand(2001, "新規注文");
    order.appendSeparator();
    order.appendCommand(3005, "注文照会");
    bar.appendPopup("情報").appendCommand(8002, "ニュース");
    bar.setChecked(3005, true);
    bar.setEnabled(8002, false);
    return bar;
}

TEST(Menu, TheBarHoldsTheModelsItemsAndCommandsReportTheirIds) {
    kxtest::TestApp();
    QMenuBar bar;
    std::vector<int32_t> chosen;
    FillMenuBar(bar, SampleBar(), [&](int32_t id) { chosen.push_back(id); });

    const QList<QAction*> top = bar.actions();
    ASSERT_EQ(2, top.size());
    EXPECT_EQ(QStringLiteral("注文"), top[0]->text());
    QMenu* order = top[0]->menu();
    ASSERT_NE(nullptr, order);
    const QList<QAction*> items = order->actions();
    ASSERT_EQ(3, items.size());
    EXPECT_TRUE(items[1]->isSeparator());
    EXPECT_EQ(2001, CommandIdOf(items[0]));
    EXPECT_TRUE(items[2]->isChecked());
    EXPECT_FALSE(top[1]->menu()->actions()[0]->isEnabled());

    items[0]->trigger();
    items[2]->trigger();
    EXPECT_EQ((std::vector<int32_t>{2001, 3005}), chosen);

    // Filling again replaces the contents.
    MenuModel other;
    other.appendCommand(1, "終了");
    FillMenuBar(bar, other, nullptr);
    ASSERT_EQ(1, bar.actions().size());
    EXPECT_EQ(1, CommandIdOf(bar.actions()[0]));
}

TEST(Menu, PopUpsGoThroughTheScriptedRunner) {
    kxtest::TestApp();
    ScriptedPopupMenuRunner script;
    ScopedPopupMenuRunner scoped(script);
    MenuModel sizes;
    sizes.appendCommand(11000, "大");
    sizes.appendCommand(11002, "中");
    sizes.appendCommand(11003, "小");
    sizes.setChecked(11002, true);
    script.chooseNext(11003);
    EXPECT_EQ(11003, TrackPopupMenu(sizes, {120, 40}, nullptr));
    EXPECT_EQ(0, TrackPopupMenu(sizes, {0, 0}, nullptr));  // dismissed
    ASSERT_EQ(2u, script.shown().size());
    EXPECT_EQ((std::vector<std::string>{"大", "[x] 中", "小"}), script.shown()[0].items);
    EXPECT_EQ((Point{120, 40}), script.shown()[0].at);
}

}  // namespace
