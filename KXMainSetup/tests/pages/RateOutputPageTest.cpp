/*
 * Checks that the rate output page lists each item with its current flag, and that only OK carries
 * a changed flag into memory and the user's MainEnv.ini. The tests take the flags before opening
 * the page, toggle the first item by mouse and keyboard, and compare memory, file and sent
 * messages afterwards.
 */
#include <QListWidget>

#include "platform/core/IniFile.h"
#include "setup/SetupDialogFixture.h"

namespace setuptest {
namespace {

constexpr int32_t kRateOutputPage = 6013;
constexpr int32_t kItems = 12084;

class RateOutputPageTest : public SetupDialogTest {
protected:
    // Copies the flags out of the shared item list, so a result taken before the page opens is not
    // altered by a later save.
    std::vector<bool> Flags() const {
        std::vector<bool> flags;
        for (const auto& item : *MasterManager()->GetDDEItemInfo())
            flags.push_back(item->enabled);
        return flags;
    }
    std::string DdeLink() const {
        // The default text tells a missing key apart from one that is present but empty.
        return platform::IniFile(UserFile("MainEnv.ini")).GetString("DDE_LINK", "USE", "(none)");
    }
    // The first item's check changed as a person does it: a click on the item, then Space.
    static void ToggleFirst(QDialog& dialog) {
        auto* items = PageControl<QListWidget>(dialog, kItems);
        ASSERT_NE(nullptr, items);
        // The click makes the item current and Space flips its check, so a second call undoes the
        // first.
        kxtest::MouseClick(items->viewport(), items->visualItemRect(items->item(0)).center());
        kxtest::KeyClick(items, Qt::Key_Space, Qt::NoModifier, " ");
    }
};

TEST_F(RateOutputPageTest, OneCheckPerItemAndSavingWritesTheFlags) {
    const auto& dde = *MasterManager()->GetDDEItemInfo();
    ASSERT_FALSE(dde.empty());
    std::vector<bool> expected = Flags();
    expected[0] = !expected[0];
    EXPECT_EQ(1, Open(kRateOutputPage, [&](QDialog& dialog) {
                  auto* items = PageControl<QListWidget>(dialog, kItems);
                  // The list must follow the order of the item data, because flags are matched by
                  // position both here and in the file.
                  ASSERT_EQ(static_cast<int>(dde.size()), items->count());
                  for (std::size_t i = 0; i < dde.size(); ++i) {
                      QListWidgetItem* item = items->item(static_cast<int>(i));
                      EXPECT_EQ(dde[i]->displayName, item->text().toStdString());
                      EXPECT_EQ(dde[i]->enabled, item->checkState() == Qt::Checked) << i;
                  }
                  ToggleFirst(dialog);
                  ClickButton(dialog, 1);
              }));
    EXPECT_EQ(expected, Flags());
    EXPECT_EQ(1u, SentCount(kNoActionMessage1));
    // The file holds one digit per item in list order; on, off, on is written as 101.
    std::string flags;
    for (bool flag : expected)
        flags += flag ? "1" : "0";
    EXPECT_EQ(flags, DdeLink());
    // What the program loads at its next login is what was saved.
    LoginInfoManager()->LoadUserDDEItemInfo();
    // The flags were just read back from the user's settings, so this tests the saved text and not
    // merely what the page left in memory.
    EXPECT_EQ(expected, Flags());
}

TEST_F(RateOutputPageTest, LeavingWithoutSavingChangesNothing) {
    const std::vector<bool> before = Flags();
    const std::string file = DdeLink();
    EXPECT_EQ(2, Open(kRateOutputPage, [&](QDialog& dialog) {
                  ToggleFirst(dialog);
                  ClickEntry(dialog, 2);
                  ClickEntry(dialog, 11);
                  // After moving to another entry and back, the item shows its stored flag again:
                  // the unsaved toggle was dropped. The second toggle gives the cancel something
                  // to discard.
                  EXPECT_EQ(before[0],
                            PageControl<QListWidget>(dialog, kItems)->item(0)->checkState() ==
                                Qt::Checked);
                  ToggleFirst(dialog);
                  ClickButton(dialog, 2);
              }));
    EXPECT_EQ(before, Flags());
    EXPECT_EQ(file, DdeLink());
    EXPECT_EQ(0u, SentCount(kNoActionMessage1));
}

}  // namespace
}  // namespace setuptest
