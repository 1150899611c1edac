/*
 * Drives the settings dialog through the library's export and checks which entry and page each
 * command opens, and how keys, clicks and the buttons act on them. Each dialog test passes a step
 * to the fixture's Open, which runs it once the dialog is shown and returns the end code: 1 after
 * OK, 2 after Cancel or Escape, 0 if the step left it open. A step therefore closes the dialog
 * last. Sent messages and message boxes gather in the fixture over a whole test, so checks after
 * Open cover every opening in it.
 */
#include "setup/SetupDialogFixture.h"

#include <QAbstractButton>
#include <QListWidget>

#include "KXCommonLib/menus/MenuRecord.h"

namespace setuptest {
namespace {

// The entries of the fixture's menu definition: the shipped settings entries with 6004 after
// 6003 and 6012 after 6011.
const std::vector<std::string> kAllEntries = {
    "表示設定",       "通貨ペア表示設定",           "注文設定",           "Test 6004",
    "サウンド設定",   "スリッページ設定",           "メールアドレス変更", "価格到達メール設定",
    "パスワード変更", "レバレッジ・ロスカット設定", "Test 6012",          "Excel/DDE出力設定"};

// Runs without the fixture, because the fixture's install holds the menu with the two added
// entries; here the shipped file itself is read.
TEST(ShippedMenuTest, TheShippedMenuHasTenSettingsEntries) {
    const std::string menu =
        platform::ReadFileLimited(std::string(KX_DIST_DIR) + "/Data/Menu.dat", 1 << 20).value();
    std::vector<std::string> entries;
    std::size_t start = 0;
    while (start < menu.size()) {
        std::size_t end = menu.find('\n', start);
        // A last line without a line feed ends at the file's size; start then becomes size + 1 and
        // the loop stops.
        if (end == std::string::npos)
            end = menu.size();
        std::string line = menu.substr(start, end - start);
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        const tagMENU_INFO record = ParseMenuLine(line);
        const int32_t number = MenuNumberValue(record.menuNo);
        // Both ends of the range count, and a record in it of a kind other than "M" is passed
        // over.
        if (number >= 6000 && number <= 7000 && record.kind == "M")
            entries.push_back(record.menuText);
        start = end + 1;
    }
    // Twelve entries less the two added ones leave ten, compared in menu order as well as by text.
    std::vector<std::string> shipped = kAllEntries;
    std::erase(shipped, "Test 6004");
    std::erase(shipped, "Test 6012");
    EXPECT_EQ(shipped, entries);
}

TEST_F(SetupDialogTest, EachCommandOpensTheDialogWithItsEntrySelectedAndItsPageShown) {
    struct Case {
        int32_t command;
        int32_t entry;
        const char* title;
    };
    // The positions count the added entries: 6003 stands before both and keeps index 2, while 6013
    // comes after both and moves from 9 to 11.
    const Case cases[] = {
        {6003, 2, "注文設定"}, {6002, 1, "通貨ペア表示設定"}, {6013, 11, "Excel/DDE出力設定"}};
    for (const Case& c : cases) {
        const int32_t result = Open(c.command, [&](QDialog& dialog) {
            EXPECT_EQ("設定画面", dialog.windowTitle().toStdString());
            EXPECT_EQ(kAllEntries, Entries(dialog));
            EXPECT_EQ(c.entry, Tree(dialog)->selectedIndex());
            EXPECT_EQ(c.title, Title(dialog));
            // A failed ASSERT leaves only this step, with the dialog still open; Open then returns
            // 0 and the check for 2 fails as well.
            ASSERT_NE(nullptr, Page(dialog)) << c.command;
            EXPECT_TRUE(Page(dialog)->isVisible());
            for (int32_t id : {1, 2, kApply})
                EXPECT_TRUE(DialogControl(dialog, id)->isVisible()) << id;
            ClickButton(dialog, 2);
        });
        EXPECT_EQ(2, result) << c.command;
    }
    // Covers all three openings: neither showing a page nor cancelling it sends the main window
    // anything.
    EXPECT_TRUE(sent_.empty());
}

TEST_F(SetupDialogTest, AnEntryWithoutAPageIsSelectedWithNoPageAndNoTitle) {
    const int32_t result = Open(6004, [&](QDialog& dialog) {
        EXPECT_EQ(3, Tree(dialog)->selectedIndex());
        EXPECT_EQ(nullptr, Page(dialog));
        EXPECT_EQ("", Title(dialog));
        for (int32_t id : {1, 2, kApply})
            EXPECT_TRUE(DialogControl(dialog, id)->isVisible()) << id;
        // Without a page OK closes the dialog.
        ClickButton(dialog, 1);
    });
    EXPECT_EQ(1, result);
}

// Another account: the corporate margin group has no leverage entry.
class CorporateSetupDialogTest : public SetupDialogTest {
protected:
    // The fixture's SetUp logs in through these overrides, and UserFile builds its folder from the
    // same id.
    std::string LoginId() const override { return "corp01"; }
    std::string Password() const override { return "pw"; }
};

TEST_F(CorporateSetupDialogTest, TheLeverageEntryIsLeftOutForTheCorporateMarginGroup) {
    std::vector<std::string> expected = kAllEntries;
    // Only 6012 goes; the entry of 6011 stays, which leaves eleven.
    std::erase(expected, "Test 6012");
    // The command names the entry that was left out, so nothing is selected and no other page
    // takes its place.
    Open(6012, [&](QDialog& dialog) {
        EXPECT_EQ(expected, Entries(dialog));
        EXPECT_EQ(-1, Tree(dialog)->selectedIndex());
        EXPECT_EQ(nullptr, Page(dialog));
        EXPECT_EQ("", Title(dialog));
        ClickButton(dialog, 2);
    });
}

TEST_F(SetupDialogTest, ArrowKeysDoNothingAndAnotherEntryDropsThePagesEdits) {
    const std::string file = UserFile("UserCurrency.ini");
    const int32_t result = Open(6002, [&](QDialog& dialog) {
        QWidget* page = Page(dialog);
        auto* shown = PageControl<QListWidget>(dialog, 1026);
        ASSERT_NE(nullptr, shown);
        const int shownCount = shown->count();
        Tree(dialog)->setFocus();
        // Checked after every key, since a Down followed by an Up would otherwise cancel out and
        // hide a move.
        for (int key : {Qt::Key_Down, Qt::Key_Up, Qt::Key_Right, Qt::Key_Left, Qt::Key_Down}) {
            kxtest::KeyClick(Tree(dialog), key);
            EXPECT_EQ(1, Tree(dialog)->selectedIndex()) << key;
        }
        // The same page object shows that the keys did not rebuild the page either.
        EXPECT_EQ(page, Page(dialog));

        // Hide the first shown pair, then leave the page without saving.
        Click(shown);
        kxtest::MouseClick(shown->viewport(), shown->visualItemRect(shown->item(0)).center());
        Click(PageControl(dialog, 1033));
        ASSERT_EQ(shownCount - 1, PageControl<QListWidget>(dialog, 1026)->count());
        ClickEntry(dialog, 2);
        EXPECT_EQ("注文設定", Title(dialog));
        ClickEntry(dialog, 1);
        EXPECT_EQ("通貨ペア表示設定", Title(dialog));
        // The list is looked up afresh, as the page may have been made anew and the earlier
        // pointer may be stale.
        EXPECT_EQ(shownCount, PageControl<QListWidget>(dialog, 1026)->count());
        EXPECT_FALSE(std::filesystem::exists(file));

        // Escape in the page closes the whole dialog.
        QWidget* list = PageControl(dialog, 1026);
        list->setFocus();
        kxtest::KeyClick(list, Qt::Key_Escape);
        // The close may need a few turns of the event loop, so it is awaited for up to two
        // seconds.
        EXPECT_TRUE(kxtest::PumpUntil([&] { return !dialog.isVisible(); }, 2000));
    });
    EXPECT_EQ(2, result);
    EXPECT_FALSE(std::filesystem::exists(file));
    EXPECT_EQ(0u, SentCount(kCurrencyListChangeMessage));
}

TEST_F(SetupDialogTest, EnterDoesNothingApplyKeepsTheDialogOpen) {
    const int32_t result = Open(6013, [&](QDialog& dialog) {
        QWidget* items = PageControl(dialog, 12084);
        ASSERT_NE(nullptr, items);
        items->setFocus();
        kxtest::KeyClick(items, Qt::Key_Return);
        kxtest::KeyClick(Tree(dialog), Qt::Key_Return);
        // Gives a close that comes late the time to show before the dialog is found still open.
        Settle();
        EXPECT_TRUE(dialog.isVisible());
        ClickButton(dialog, kApply);
        Settle();
        EXPECT_TRUE(dialog.isVisible());
        // Exactly one message, from Apply; one sent by the Enter keys would make it two.
        EXPECT_EQ(1u, SentCount(kNoActionMessage1));
        ClickButton(dialog, 2);
    });
    EXPECT_EQ(2, result);
}

TEST_F(SetupDialogTest, ARefusedOkKeepsTheDialogOpenWithOkEnabled) {
    const std::string mainEnv = UserFile("MainEnv.ini");
    // The test compares against the file's earlier presence instead of assuming that login left
    // none.
    const bool hadMainEnv = std::filesystem::exists(mainEnv);
    const int32_t result = Open(6003, [&](QDialog& dialog) {
        auto* split = PageControl<QCheckBox>(dialog, 15063);
        ASSERT_NE(nullptr, split);
        ASSERT_FALSE(split->isChecked());
        // Ticking the box enables the quantity field, which is still empty at the first OK.
        Click(split);
        ASSERT_TRUE(split->isChecked());
        QWidget* quantity = PageControl(dialog, 12048);
        EXPECT_TRUE(quantity->isEnabled());
        ClickButton(dialog, 1);
        EXPECT_TRUE(dialog.isVisible());
        EXPECT_TRUE(DialogControl(dialog, 1)->isEnabled());
        // 0 is refused as the empty field is.
        Click(quantity);
        kxtest::KeyClick(quantity, Qt::Key_0, Qt::NoModifier, "0");
        ClickButton(dialog, 1);
        EXPECT_TRUE(dialog.isVisible());
        EXPECT_TRUE(DialogControl(dialog, 1)->isEnabled());
        ClickButton(dialog, 2);
    });
    EXPECT_EQ(2, result);
    const std::string refusal = Text("7007");
    // Without a text for 7007 the comparison below would prove little.
    ASSERT_FALSE(refusal.empty());
    // One box for each refused OK, the empty field and then 0, which lies below the lower limit of
    // 1.
    EXPECT_EQ((std::vector<std::string>{
                  MasterManager()->GetErrorMessage("7007", "上限数量", "1", "99999") + "\n",
                  MasterManager()->GetErrorMessage("7007", "上限数量", "1", "99999") + "\n"}),
              Boxes());
    EXPECT_TRUE(sent_.empty());
    EXPECT_EQ(hadMainEnv, std::filesystem::exists(mainEnv));
}

}  // namespace
}  // namespace setuptest
