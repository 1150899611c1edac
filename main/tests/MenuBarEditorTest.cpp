// The menu-bar editor: the menu tree, adding without duplicates, the save question when the bar
// changes, saving, renaming and deleting bars, and the user file written after each of them.

#include <gtest/gtest.h>

#include <QComboBox>
#include <QImage>
#include <QListWidget>
#include <QTreeWidget>
#include <filesystem>
#include <functional>

#include "KXCommonLib/theme/CThemeManager.h"
#include "MainFrameTestSupport.h"
#include "menubar/CMenuBarSetupDlg.h"
#include "platform/ui/MessageBoxLayout.h"

namespace {

namespace fs = std::filesystem;
using platform::ui::kIdNo;
using platform::ui::kIdOk;
using platform::ui::kIdYes;

class MenuBarEditor : public ::testing::Test {
protected:
    void SetUp() override {
        shelltest::UseShellInstall();
        if (MenuManager()->GetMenuInfoAll().empty())
            MenuManager()->LoadMenuFile();
        file_ = dir_.file("MenuBar.dat");
    }

    // Runs the editor over bars with `selected`; step drives it while it is open.
    MenuBarList Run(const MenuBarList& bars, int32_t selected,
                    const std::function<void(CMenuBarSetupDlg&)>& step,
                    int32_t* selectedOut = nullptr) {
        CMenuBarSetupDlg editor(nullptr, bars, selected, file_);
        runner_.then([&](QDialog& dialog) {
            step(static_cast<CMenuBarSetupDlg&>(dialog));
            return CMenuBarSetupDlg::kIdClose;
        });
        editor.runModal();
        if (selectedOut)
            *selectedOut = editor.GetSelected();
        return editor.Bars();
    }

    static std::vector<std::string> ListTexts(CMenuBarSetupDlg& editor) {
        std::vector<std::string> texts;
        for (int row = 0; row < editor.ButtonList()->count(); ++row)
            texts.push_back(editor.ButtonList()->item(row)->text().toStdString());
        return texts;
    }
    static void SelectScreen(CMenuBarSetupDlg& editor, const std::string& text) {
        const auto found = editor.Tree()->findItems(QString::fromStdString(text),
                                                    Qt::MatchExactly | Qt::MatchRecursive);
        ASSERT_FALSE(found.isEmpty()) << text;
        editor.Tree()->setCurrentItem(found.front());
    }
    std::vector<std::string> Shown() const {
        std::vector<std::string> texts;
        for (const auto& shown : boxes_.shown())
            texts.push_back(shown.request.text);
        return texts;
    }

    kxtest::TempDir dir_;
    std::string file_;
    platform::ui::ScriptedMessageBoxRunner boxes_;
    platform::ui::ScopedMessageBoxRunner useBoxes_{boxes_};
    platform::ui::ScriptedModalRunner runner_;
    platform::ui::ScopedModalRunner useRunner_{runner_};
};

TEST_F(MenuBarEditor, TreeHoldsTheScreenGroupsOfTheMenu) {
    Run({}, -1, [](CMenuBarSetupDlg& editor) {
        QTreeWidget* tree = editor.Tree();
        std::vector<std::string> groups;
        for (int i = 0; i < tree->topLevelItemCount(); ++i)
            groups.push_back(tree->topLevelItem(i)->text(0).toStdString());
        // The file menu (1000) is not offered; the groups of screens are, in file order.
        ASSERT_FALSE(groups.empty());
        EXPECT_EQ("注文", groups.front());
        EXPECT_EQ(std::find(groups.begin(), groups.end(), "ファイル"), groups.end());
        EXPECT_TRUE(tree->topLevelItem(0)->isExpanded());
        EXPECT_EQ(tree->topLevelItem(0), tree->currentItem());
        // Separators and hidden screens are not items.
        const QTreeWidgetItem* orders = tree->topLevelItem(0);
        for (int i = 0; i < orders->childCount(); ++i)
            EXPECT_FALSE(orders->child(i)->text(0).isEmpty());
        EXPECT_TRUE(tree->findItems("注文確認", Qt::MatchExactly | Qt::MatchRecursive).isEmpty());
    });
}

TEST_F(MenuBarEditor, AddKeepsOneButtonPerScreenAndDropsUnknownCodes) {
    const MenuBarList bars{{"Mine", {"3001", "9999", "2001"}}};
    Run(bars, 0, [&](CMenuBarSetupDlg& editor) {
        // 9999 has no menu record: it is not listed.
        EXPECT_EQ((std::vector<std::string>{"レート一覧", "単一注文"}), ListTexts(editor));
        SelectScreen(editor, "単一注文");
        editor.onCommand(CMenuBarSetupDlg::kIdAdd);
        EXPECT_EQ(2, editor.ButtonList()->count());
        EXPECT_FALSE(editor.IsListChanged());
        SelectScreen(editor, "クイック注文");
        editor.onCommand(CMenuBarSetupDlg::kIdAdd);
        // A group node adds nothing.
        SelectScreen(editor, "照会");
        editor.onCommand(CMenuBarSetupDlg::kIdAdd);
        EXPECT_EQ((std::vector<std::string>{"レート一覧", "単一注文", "クイック注文"}),
                  ListTexts(editor));
        EXPECT_TRUE(editor.IsListChanged());
        editor.onCommand(CMenuBarSetupDlg::kIdSave);  // name "Mine" exists: asks, Yes by default
    });
    EXPECT_EQ((std::vector<std::string>{"同一メニューバー名が存在します。上書きしますか？"}),
              Shown());
    // The dropped code is gone from the saved bar, and the file holds the same.
    const MenuBarList saved{{"Mine", {"3001", "2001", "2006"}}};
    EXPECT_EQ(saved, LoadMenuBarFile(file_));
}

TEST_F(MenuBarEditor, SwitchingBarsAsksToSaveMovedButtonsButNotAClear) {
    const MenuBarList bars{{"A", {"3001", "2001"}}, {"B", {"3003"}}};
    // Moved, then switched with OK: saved and written.
    boxes_.answerNext(kIdOk);
    MenuBarList after = Run(bars, 0, [](CMenuBarSetupDlg& editor) {
        editor.ButtonList()->setCurrentRow(1);
        editor.onCommand(CMenuBarSetupDlg::kIdUp);
        EXPECT_EQ(0, editor.ButtonList()->currentRow());
        editor.OnSelchangeBarCombo(1);
        EXPECT_EQ("注文一覧", editor.ButtonList()->item(0)->text().toStdString());
    });
    EXPECT_EQ((std::vector<std::string>{"設定情報を保存します。よろしいですか？"}), Shown());
    EXPECT_EQ((std::vector<std::string>{"2001", "3001"}), after[0].codes);
    EXPECT_EQ(after, LoadMenuBarFile(file_));

    // Cleared only: no question, nothing kept.
    std::filesystem::remove(file_);
    after = Run(bars, 0, [](CMenuBarSetupDlg& editor) {
        editor.onCommand(CMenuBarSetupDlg::kIdClear);
        EXPECT_EQ(0, editor.ButtonList()->count());
        editor.OnSelchangeBarCombo(1);
        editor.OnSelchangeBarCombo(0);
        EXPECT_EQ(2, editor.ButtonList()->count());
    });
    EXPECT_EQ(1u, boxes_.shown().size());
    EXPECT_EQ(bars, after);
    EXPECT_FALSE(std::filesystem::exists(file_));

    // Moved, then switched with Cancel: the edit is dropped.
    boxes_.answerNext(platform::ui::kIdCancel);
    after = Run(bars, 0, [](CMenuBarSetupDlg& editor) {
        editor.ButtonList()->setCurrentRow(0);
        editor.onCommand(CMenuBarSetupDlg::kIdDown);
        editor.OnSelchangeBarCombo(1);
    });
    EXPECT_EQ(bars, after);
}

TEST_F(MenuBarEditor, SaveRenameAndDeleteBars) {
    const MenuBarList bars{{"A", {"3001"}}, {"B", {"3003"}}};
    int32_t selected = -2;
    const MenuBarList after = Run(
        bars, 1,
        [&](CMenuBarSetupDlg& editor) {
            QComboBox* combo = editor.BarCombo();
            EXPECT_EQ("B", combo->currentText().toStdString());
            // A new name makes a new bar with the listed buttons, selected.
            combo->setEditText("  C  ");
            editor.onCommand(CMenuBarSetupDlg::kIdSave);
            EXPECT_EQ(2, editor.GetSelected());
            EXPECT_EQ(3, combo->count());
            EXPECT_EQ(3u, LoadMenuBarFile(file_).size());
            // Rename checks: empty, unchanged, taken; then a new name.
            combo->setEditText(" ");
            editor.onCommand(CMenuBarSetupDlg::kIdRename);
            combo->setEditText("C");
            editor.onCommand(CMenuBarSetupDlg::kIdRename);
            combo->setEditText("A");
            editor.onCommand(CMenuBarSetupDlg::kIdRename);
            combo->setEditText("D");
            editor.onCommand(CMenuBarSetupDlg::kIdRename);
            EXPECT_EQ("D", combo->itemText(2).toStdString());
            // Saving under an existing name answered No changes nothing.
            boxes_.answerNext(kIdNo);
            combo->setEditText("A");
            editor.onCommand(CMenuBarSetupDlg::kIdSave);
            // Delete the selected bar (D... the combo shows "A" but the selection is D).
            editor.onCommand(CMenuBarSetupDlg::kIdDeleteBar);
            EXPECT_EQ(-1, editor.GetSelected());
            EXPECT_EQ(0, editor.ButtonList()->count());
            // Nothing selected: rename asks for a bar.
            editor.onCommand(CMenuBarSetupDlg::kIdRename);
        },
        &selected);
    EXPECT_EQ((std::vector<std::string>{"メニューバー名を入力してください。",
                                        "同一メニューバー名が存在します。",
                                        "同一メニューバー名が存在します。上書きしますか？",
                                        "変更するメニューバー名を選択してください。"}),
              Shown());
    EXPECT_EQ(-1, selected);
    EXPECT_EQ(bars, after);
    EXPECT_EQ(bars, LoadMenuBarFile(file_));
}

TEST_F(MenuBarEditor, LongNamesAreCutAtTheByteLimitWithoutSplittingACharacter) {
    const MenuBarList after = Run({}, -1, [](CMenuBarSetupDlg& editor) {
        // 20 two-byte characters are 40 CP932 bytes: 16 of them fit.
        editor.BarCombo()->setEditText(QString(20, QChar(0x3042)));
        editor.onCommand(CMenuBarSetupDlg::kIdSave);
    });
    ASSERT_EQ(1u, after.size());
    EXPECT_EQ(QString(16, QChar(0x3042)).toStdString(), after[0].name);
}

// A drawing of the editor in both themes, for people to look at.
TEST_F(MenuBarEditor, DrawingInBothThemes) {
    const fs::path root(shelltest::UseShellInstall().path());
    if (!fs::exists(root / "Image"))
        fs::create_directory_symlink(fs::path(KX_RESOURCES_DIR) / "Image", root / "Image");
    for (int theme : {0, 1}) {
        ThemeManager()->ChangeTheme(theme);
        ThemeManager()->ChangeThemeImage(theme);
        Run({{"標準", {"3001", "2001", "2006"}}, {"取引", {"3003"}}}, 0,
            [theme](CMenuBarSetupDlg& editor) {
                editor.ButtonList()->setCurrentRow(1);
                const QImage image = editor.grab().toImage();
                EXPECT_EQ(editor.width(), image.width());
                image.save(QString("/tmp/menubar_editor_theme%1.png").arg(theme));
            });
    }
    ThemeManager()->ChangeTheme(0);
    ThemeManager()->ChangeThemeImage(0);
}

}  // namespace
