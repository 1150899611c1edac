// The layout dialog: saving, renaming (both files), deleting, reordering, refused names, the
// messages to the toolbar form, the current layout afterwards and the user's Layout.dat.

#include <gtest/gtest.h>

#include <QImage>
#include <QLineEdit>
#include <QListWidget>
#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "KXCommonLib/controls/CKXButton.h"
#include "KXCommonLib/theme/CThemeManager.h"
#include "MainFrameTestSupport.h"
#include "kxtest/TempDir.h"
#include "kxtest/TestApp.h"
#include "layout/CLayoutSetupDlg.h"
#include "layout/LayoutFiles.h"
#include "platform/core/MessageWindow.h"
#include "platform/ui/Dialog.h"
#include "platform/ui/MessageBox.h"

namespace {

namespace fs = std::filesystem;
using platform::ui::ScriptedMessageBoxRunner;
using platform::ui::ScriptedModalRunner;

// Names the user's folder below User, where the layout files and Layout.dat lie.
constexpr const char* kLogin = "tester";

// The toolbar form's side: records what the dialog tells it.
struct Owner {
    // One entry per message: its offset from kUserMessage, wParam and the name, as in "2651 1 B".
    // Declared before the window, whose handler writes to it.
    std::vector<std::string> told;
    platform::MessageWindow window{[this](platform::Message& m) -> platform::MessageResult {
        // The name is copied into the entry during the call, so the sender's pointer need not
        // outlive it. A null pointer is recorded as "(null)" rather than read.
        const char* name = reinterpret_cast<const char*>(m.lParam);
        told.push_back(std::to_string(m.message - platform::kUserMessage) + " " +
                       std::to_string(m.wParam) + " " + (name ? name : "(null)"));
        return 0;
    }};
};

// Gives each test a user with the layouts A, B and C, each with its two files, and the arguments
// that the toolbar form would pass. A test acts inside the step given to Run and afterwards
// compares the messages in owner_, the list, the current index and the files.
class LayoutSetupDlgTest : public ::testing::Test {
protected:
    void SetUp() override {
        app_ = shelltest::UseShellInstall().path();
        user_ = app_ + "/User/" + kLogin;
        fs::create_directories(user_);
        // The contents carry the layout's name, so after a rename the test can tell that the old
        // file was moved and not written anew.
        for (const char* name : {"A", "B", "C"}) {
            std::ofstream(user_ + "/_" + name + ".dat") << name << " data";
            std::ofstream(user_ + "/_" + name + ".ini") << name << " ini";
        }
    }
    // Takes Layout.dat and whatever a test saved or renamed along with the folder; SetUp builds it
    // again.
    void TearDown() override { fs::remove_all(user_); }

    // Runs the dialog the way the toolbar form does, with the step as the user.
    void Run(const std::function<void(CLayoutSetupDlg&)>& step) {
        // The runner lives for one call, so a test may call Run several times; layouts_ and
        // current_ carry over from one to the next.
        ScriptedModalRunner runner;
        platform::ui::ScopedModalRunner useRunner(runner);
        runner.then([&](QDialog& dialog) {
            // RunLayoutSetup makes the dialog itself, so the step gets it only as a QDialog and
            // the cast gives back the type.
            step(static_cast<CLayoutSetupDlg&>(dialog));
            // Leaving with Cancel undoes nothing: what the buttons did is still expected in the
            // list and the files afterwards.
            return platform::ui::kIdCancelButton;
        });
        // layouts_ and current_ are both input and result. The 2 is the number of system layouts,
        // which come before the user's in the numbering of current_.
        RunLayoutSetup(nullptr, owner_.window.handle(), layouts_, current_, 2, app_, kLogin);
    }

    // click() returns after the connected handlers have run, message boxes included, so the
    // outcome can be checked on the next line.
    static void Press(CLayoutSetupDlg& dialog, int32_t id) {
        static_cast<CKXButton*>(dialog.control(id))->click();
    }
    // A change of row also copies the item's text into the name field, so a test selects first and
    // types the name afterwards.
    static void Select(CLayoutSetupDlg& dialog, int row) { dialog.List()->setCurrentRow(row); }
    static std::vector<std::string> Texts(CLayoutSetupDlg& dialog) {
        std::vector<std::string> texts;
        for (int i = 0; i < dialog.List()->count(); ++i) {
            texts.push_back(dialog.List()->item(i)->text().toStdString());
        }
        return texts;
    }
    std::string LayoutDat() const { return kxtest::ReadFile(user_ + "/Layout.dat"); }

    std::string app_;
    std::string user_;
    Owner owner_;
    ScriptedMessageBoxRunner boxes_;
    platform::ui::ScopedMessageBoxRunner useBoxes_{boxes_};
    std::vector<std::string> layouts_{"A", "B", "C"};
    int32_t current_ = 3;  // two system layouts, then "A", "B", "C": "B" is current
};

TEST_F(LayoutSetupDlgTest, RefusedNamesTellWhyAndChangeNothing) {
    // Blanks alone count as no name. A line break is refused like the file name characters;
    // Layout.dat holds one name per line, so it would split the entry.
    const std::pair<const char*, const char*> cases[] = {
        {"", "レイアウト名を入力してください。"},
        {"   ", "レイアウト名を入力してください。"},
        {"a?b", "レイアウト名には次の文字は使えません：\n\\/:*?<>|"},
        {"x/y", "レイアウト名には次の文字は使えません：\n\\/:*?<>|"},
        {"C:", "レイアウト名には次の文字は使えません：\n\\/:*?<>|"},
        {"two\nlines", "レイアウト名には次の文字は使えません：\n\\/:*?<>|"},
    };
    Run([&](CLayoutSetupDlg& dialog) {
        for (const auto& [name, message] : cases) {
            SCOPED_TRACE(name);
            for (int32_t button : {CLayoutSetupDlg::kIdSave, CLayoutSetupDlg::kIdRename}) {
                Select(dialog, 0);
                dialog.NameEdit()->setText(name);
                // The recorder keeps the boxes of all cases, so each press is judged by the growth
                // of one.
                const std::size_t before = boxes_.shown().size();
                Press(dialog, button);
                ASSERT_EQ(boxes_.shown().size(), before + 1);
                EXPECT_EQ(boxes_.shown().back().request.text, message);
            }
        }
        EXPECT_EQ(Texts(dialog), (std::vector<std::string>{"A", "B", "C"}));
    });
    EXPECT_TRUE(owner_.told.empty());
    EXPECT_TRUE(fs::exists(user_ + "/_A.dat"));
}

TEST_F(LayoutSetupDlgTest, SaveAppendsANewNameAndAsksBeforeOverwriting) {
    Run([&](CLayoutSetupDlg& dialog) {
        EXPECT_EQ(dialog.windowTitle().toStdString(), "レイアウト設定");
        // Selecting an item copies its text into the name field.
        Select(dialog, 2);
        EXPECT_EQ(dialog.NameEdit()->text().toStdString(), "C");
        // The blanks around the name are dropped, the one inside stays: the list gets "New one".
        dialog.NameEdit()->setText("  New one ");
        Press(dialog, CLayoutSetupDlg::kIdSave);
        EXPECT_EQ(Texts(dialog), (std::vector<std::string>{"A", "B", "C", "New one"}));
        EXPECT_EQ(dialog.List()->currentRow(), 3);
        // An existing name: No changes nothing, Yes saves over it at its position.
        boxes_.answerNext(platform::ui::kIdNo);
        // The answers are used in order, so the first press of Save on "B" gets No and the second
        // gets Yes.
        boxes_.answerNext(platform::ui::kIdYes);
        dialog.NameEdit()->setText("B");
        Press(dialog, CLayoutSetupDlg::kIdSave);
        Press(dialog, CLayoutSetupDlg::kIdSave);
        EXPECT_EQ(boxes_.shown().back().request.text,
                  "同一レイアウト名が存在します。上書きしますか？");
    });
    // Two messages for three presses: the one answered No tells the owner nothing. The new layout
    // is sent with 4, the overwritten B with its row, 1.
    EXPECT_EQ(owner_.told, (std::vector<std::string>{"2651 4 New one", "2651 1 B"}));
    EXPECT_EQ(layouts_, (std::vector<std::string>{"A", "B", "C", "New one"}));
    // Saving does not switch layouts: 3 is still B, after two system layouts and A.
    EXPECT_EQ(current_, 3);
    EXPECT_EQ(LayoutDat(), "A\nB\nC\nNew one\n");
}

TEST_F(LayoutSetupDlgTest, RenameRenamesBothFilesAndKeepsTheCurrentMark) {
    Run([&](CLayoutSetupDlg& dialog) {
        Select(dialog, 1);
        dialog.NameEdit()->setText("B");  // the same name: nothing happens
        Press(dialog, CLayoutSetupDlg::kIdRename);
        dialog.NameEdit()->setText("C");  // another layout's name: refused
        Press(dialog, CLayoutSetupDlg::kIdRename);
        // Two presses but one box: keeping the name is silent, and only the name of another layout
        // is refused.
        ASSERT_EQ(boxes_.shown().size(), 1u);
        EXPECT_EQ(boxes_.shown()[0].request.text, "同一レイアウト名が存在します。");
        dialog.NameEdit()->setText("Bee");
        Press(dialog, CLayoutSetupDlg::kIdRename);
        EXPECT_EQ(Texts(dialog), (std::vector<std::string>{"A", "Bee", "C"}));
        EXPECT_EQ(dialog.List()->currentRow(), 1);
    });
    // The row stays 1 and the message carries the new name; the two presses before it sent
    // nothing.
    EXPECT_EQ(owner_.told, (std::vector<std::string>{"2660 1 Bee"}));
    EXPECT_FALSE(fs::exists(user_ + "/_B.dat"));
    EXPECT_FALSE(fs::exists(user_ + "/_B.ini"));
    EXPECT_EQ(kxtest::ReadFile(user_ + "/_Bee.dat"), "B data");
    EXPECT_EQ(kxtest::ReadFile(user_ + "/_Bee.ini"), "B ini");
    EXPECT_EQ(current_, 3) << "the renamed current layout stays current";
    EXPECT_EQ(LayoutDat(), "A\nBee\nC\n");
}

TEST_F(LayoutSetupDlgTest, ReorderingMovesTheNameAndTheCurrentMark) {
    Run([&](CLayoutSetupDlg& dialog) {
        Select(dialog, 0);
        Press(dialog, CLayoutSetupDlg::kIdUp);  // the first item stays
        Select(dialog, 1);
        // From A, B, C the first press gives A, C, B with the selection on row 2, still on B. The
        // second finds B at the end and changes nothing.
        Press(dialog, CLayoutSetupDlg::kIdDown);
        Press(dialog, CLayoutSetupDlg::kIdDown);  // the last item stays
        EXPECT_EQ(Texts(dialog), (std::vector<std::string>{"A", "C", "B"}));
        EXPECT_EQ(dialog.List()->currentRow(), 2);
        // The selection follows B up: A, B, C after the first press and B, A, C after the second.
        Press(dialog, CLayoutSetupDlg::kIdUp);
        Press(dialog, CLayoutSetupDlg::kIdUp);
        EXPECT_EQ(Texts(dialog), (std::vector<std::string>{"B", "A", "C"}));
    });
    // The owner gets no message about a new order; it shows only in the list, the current index
    // and Layout.dat.
    EXPECT_TRUE(owner_.told.empty());
    EXPECT_EQ(layouts_, (std::vector<std::string>{"B", "A", "C"}));
    EXPECT_EQ(current_, 2) << "B, now first of the user layouts, is still current";
    EXPECT_EQ(LayoutDat(), "B\nA\nC\n");
}

TEST_F(LayoutSetupDlgTest, DeleteRemovesFilesAndTheCurrentIndexWithTheCurrentLayout) {
    Run([&](CLayoutSetupDlg& dialog) {
        Select(dialog, 0);
        Press(dialog, CLayoutSetupDlg::kIdDelete);
        EXPECT_EQ(Texts(dialog), (std::vector<std::string>{"B", "C"}));
    });
    // The message carries the row and the name that the layout had before it was removed.
    EXPECT_EQ(owner_.told, (std::vector<std::string>{"2659 0 A"}));
    EXPECT_FALSE(fs::exists(user_ + "/_A.dat"));
    EXPECT_FALSE(fs::exists(user_ + "/_A.ini"));
    // A stood before B, so the index drops from 3 to 2 while the current layout remains the same.
    EXPECT_EQ(current_, 2) << "B is current and now the first user layout";

    // Deleting the current layout leaves no layout current, rather than marking another one.
    Run([&](CLayoutSetupDlg& dialog) {
        // The second run starts from B, C with the index 2, so row 0 is the current layout itself.
        Select(dialog, 0);
        Press(dialog, CLayoutSetupDlg::kIdDelete);
    });
    EXPECT_EQ(layouts_, (std::vector<std::string>{"C"}));
    EXPECT_EQ(current_, -1);
    EXPECT_EQ(LayoutDat(), "C\n");
}

TEST_F(LayoutSetupDlgTest, SystemLayoutStaysCurrentAndNoneStaysNone) {
    // With two system layouts the index 1 is one of them and -1 means none. Neither points into
    // the user's list, so moving a user layout must not shift it.
    for (const int32_t start : {1, -1}) {
        current_ = start;
        Run([&](CLayoutSetupDlg& dialog) {
            Select(dialog, 2);
            Press(dialog, CLayoutSetupDlg::kIdUp);
        });
        EXPECT_EQ(current_, start);
    }
}

// Names are limited by their CP932 bytes, never splitting a character.
TEST_F(LayoutSetupDlgTest, NameLimitCountsCp932Bytes) {
    // A kana takes two bytes in CP932 and three in UTF-8. Sixteen of them make 32 bytes, the
    // longest name allowed; seventeen make 34.
    std::string sixteen, seventeen;
    for (int i = 0; i < 16; ++i) {
        sixteen += "あ";
    }
    seventeen = sixteen + "あ";
    EXPECT_EQ(CheckLayoutName(sixteen), LayoutNameCheck::Ok);
    EXPECT_EQ(CheckLayoutName(seventeen), LayoutNameCheck::TooLong);
    EXPECT_EQ(CheckLayoutName(std::string(32, 'x')), LayoutNameCheck::Ok);
    Run([&](CLayoutSetupDlg& dialog) {
        // The check reports such a name as too long, but the dialog shortens it and saves:
        // seventeen kana become sixteen.
        dialog.NameEdit()->setText(QString::fromStdString(seventeen));
        Press(dialog, CLayoutSetupDlg::kIdSave);
        // One byte and sixteen kana make 33. Cutting at 32 would halve the last kana, so it goes
        // whole and leaves 1 + 15 * 2 = 31 bytes.
        dialog.NameEdit()->setText(QString::fromStdString("a" + sixteen));
        Press(dialog, CLayoutSetupDlg::kIdSave);
    });
    // substr counts the UTF-8 bytes of the string, hence three for each kana.
    std::string fifteen = sixteen.substr(0, 15 * 3);
    EXPECT_EQ(layouts_, (std::vector<std::string>{"A", "B", "C", sixteen, "a" + fifteen}));
}

TEST_F(LayoutSetupDlgTest, LayoutListIsWrittenThroughATemporaryFile) {
    // A login that would lead out of the User folder is refused with false.
    EXPECT_FALSE(WriteUserLayoutList(app_, "../x", {"A"}));
    ASSERT_TRUE(WriteUserLayoutList(app_, kLogin, {"A", "B"}));
    EXPECT_EQ(LayoutDat(), "A\nB\n");
    // After a successful write no temporary file may remain beside Layout.dat.
    for (const auto& entry : fs::directory_iterator(user_)) {
        EXPECT_EQ(entry.path().filename().string().find(".tmp"), std::string::npos) << entry.path();
    }
}

TEST_F(LayoutSetupDlgTest, DrawsInBothThemes) {
    // The shipped button pictures, as the program has them.
    if (!fs::exists(app_ + "/Image")) {
        fs::create_directory_symlink(fs::path(KX_RESOURCES_DIR) / "Image", app_ + "/Image");
    }
    QRgb background[2] = {};
    for (int theme = 0; theme < 2; ++theme) {
        // Colours and pictures are switched separately, and both before Run, so the dialog is
        // created in the theme under test.
        ThemeManager()->ChangeTheme(theme);
        ThemeManager()->ChangeThemeImage(theme);
        Run([&](CLayoutSetupDlg& dialog) {
            Select(dialog, 1);
            // The dialog is not shown here, so it needs a size of its own before the image is made
            // from it.
            dialog.adjustSize();
            QImage image(dialog.size(), QImage::Format_RGB32);
            // A spot the dialog leaves unpainted stays magenta and then fails the comparison with
            // the form colour below.
            image.fill(Qt::magenta);
            dialog.render(&image);
            if (const char* dir = std::getenv("KX_RENDER_DIR")) {
                image.save(QString::fromStdString(std::string(dir) + "/layout-setup-theme" +
                                                  std::to_string(theme) + ".png"));
            }
            // Two pixels in from the lower right corner, where the bare ground of the dialog is
            // expected.
            background[theme] = image.pixel(image.width() - 2, image.height() - 2);
        });
    }
    // The theme outlives the test, so it is put back to 0 for those that follow.
    ThemeManager()->ChangeTheme(0);
    ThemeManager()->ChangeThemeImage(0);
    EXPECT_NE(background[0], background[1]) << "the dialog follows the theme";
    // Guards against a loud dialog (bright yellow in the dark theme): the dialog is drawn on the
    // form background of each theme, like the other windows of that theme.
    for (int theme = 0; theme < 2; ++theme) {
        // The colour is asked for by theme number, so both can be compared although theme 0 is
        // active again.
        const platform::ui::ColorRef form = ThemeManager()->GetColor(11, theme);
        EXPECT_EQ(qRgb(platform::ui::RedOf(form), platform::ui::GreenOf(form),
                       platform::ui::BlueOf(form)),
                  background[theme])
            << "theme " << theme;
    }
}

}  // namespace
