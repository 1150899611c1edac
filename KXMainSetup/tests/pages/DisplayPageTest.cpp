// The display page against the simulated broker's login: the preview of the working-order list
// with its sample order, theme and font choices that change only the preview until Apply, the
// background controls, and what Apply and Cancel leave behind. With KX_SCREEN_PICTURES set to a
// folder the page is kept there as PNG files, in both themes and every font entry.
#include <QCheckBox>
#include <QImage>
#include <QLineEdit>
#include <algorithm>
#include <cstdlib>
#include <filesystem>

#include "KXCommonLib/frames/CKXMDIChildWnd.h"
#include "KXCommonLib/screens/CScreenManager.h"
#include "KXCommonLib/theme/FontManager.h"
#include "KXGridEx/grid/CKXGrid.h"
#include "platform/core/IniFile.h"
#include "platform/ui/ColorButton.h"
#include "platform/ui/CommonDialogs.h"
#include "setup/SetupDialogFixture.h"

namespace setuptest {
namespace {

constexpr int32_t kDisplayPageId = 6001;
constexpr int32_t kThemeCombo = 1379;
constexpr int32_t kFontCombo = 1380;
constexpr int32_t kBackCheck = 12086;
constexpr int32_t kBackFile = 12091;
constexpr int32_t kBackBrowse = 12088;
constexpr int32_t kBackColor = 12089;
constexpr int32_t kBackLayout = 12090;
constexpr int32_t kPreviewGrid = 8001;
constexpr int32_t kCancelButton = 2;

// Does nothing when the variable is not set, so an ordinary run writes no pictures.
void KeepPicture(const QImage& image, const std::string& name) {
    if (const char* folder = std::getenv("KX_SCREEN_PICTURES"))
        image.save(QString::fromStdString(std::string(folder) + "/" + name + ".png"));
}

// Remembers the user's theme and font entry before each test and applies them again afterwards.
// File dialogs are answered from a script, so no test waits for a person.
class DisplayPageTest : public SetupDialogTest {
protected:
    void SetUp() override {
        SetupDialogTest::SetUp();
        // A failed ASSERT in the base SetUp returns only from that function; without this check
        // the lines below would go on after a failed login.
        if (HasFatalFailure())
            return;
        storedTheme_ = LoginInfoManager()->GetThemeIdx();
        storedFont_ = LoginInfoManager()->GetFontIdx();
        // The font manager may still hold another entry, so it is brought in line with the stored
        // one before a test compares the two.
        FontManager()->ChangeFont(storedFont_);
    }
    void TearDown() override {
        // The theme and font managers live as long as the process: the next test starts from
        // the user's settings again.
        FontManager()->ChangeFont(storedFont_);
        // Two calls, because the current theme and the theme's pictures change separately; the
        // page's preview changes only the pictures.
        ThemeManager()->ChangeTheme(storedTheme_);
        ThemeManager()->ChangeThemeImage(storedTheme_);
        SetupDialogTest::TearDown();
    }

    // Finds the preview by its C++ type among all descendants of the page. Null when the dialog
    // has no page or the page no such frame, so callers check the result before relying on it.
    static CKXMDIChildWnd* Preview(QDialog& dialog) {
        QWidget* page = Page(dialog);
        if (page == nullptr)
            return nullptr;
        for (QWidget* child : page->findChildren<QWidget*>())
            if (auto* frame = dynamic_cast<CKXMDIChildWnd*>(child))
                return frame;
        return nullptr;
    }
    static CKXGrid* PreviewGrid(QDialog& dialog) {
        CKXMDIChildWnd* frame = Preview(dialog);
        // The frame's first child widget is its form, and the grid is looked up there by its
        // control id.
        return frame ? dynamic_cast<CKXGrid*>(platform::ui::ChildWindowById(
                           frame->findChild<QWidget*>(), kPreviewGrid))
                     : nullptr;
    }
    // The themes are 0 and 1, so a stored 0 gives 1 and anything else gives 0.
    int32_t OtherTheme() const { return storedTheme_ == 0 ? 1 : 0; }

    // TearDown runs even when SetUp stopped early, and then applies these starting values.
    int32_t storedTheme_ = 0;
    int32_t storedFont_ = 2;
    // Declared before useDialogs_, which refers to it: members are destroyed in reverse order, so
    // the script outlives its use.
    platform::ui::ScriptedCommonDialogs dialogs_;
    platform::ui::ScopedCommonDialogs useDialogs_{dialogs_};
};

// The preview grid's body cell (sub-row, column) as the grid's own coordinates see it.
const tagGridCtrlInfo* DrawnButton(CKXGrid& grid, int32_t subRow, int32_t col) {
    // Grid rows count the header and grid columns start one later. With two header rows, sub-row 0
    // of column 3 is row 2, column 4.
    return grid.GetGridCellCtrlInfo(grid.GetHeaderRows() + subRow, col + 1);
}

TEST_F(DisplayPageTest, ThePreviewHoldsTheOrderListLayoutWithTheSampleOrder) {
    EXPECT_EQ(2, Open(kDisplayPageId, [&](QDialog& dialog) {
                  CKXMDIChildWnd* frame = Preview(dialog);
                  ASSERT_NE(nullptr, frame);
                  EXPECT_EQ("注文一覧", frame->title());
                  // A plain child of the page: no screen, no tab, no desktop mode, no input.
                  EXPECT_EQ(Page(dialog), frame->parentWidget());
                  EXPECT_FALSE(frame->isWindow());
                  // It answers no input: the pointer lands on the glass over it, and none of
                  // its controls takes the keyboard.
                  const QPoint middle = frame->geometry().center();
                  QWidget* hit = Page(dialog)->childAt(middle);
                  // The last condition matters as much as the second: a control inside the frame
                  // would also mean that the preview takes the pointer.
                  EXPECT_TRUE(hit != nullptr && hit != frame && !frame->isAncestorOf(hit));
                  for (QWidget* control : frame->findChildren<QWidget*>())
                      EXPECT_EQ(Qt::NoFocus, control->focusPolicy())
                          << platform::ui::ControlIdOf(control);
                  EXPECT_TRUE(frame->isVisible());
                  EXPECT_EQ("", frame->GetScreenNo());
                  EXPECT_EQ(nullptr, frame->GetScreenTabCtrl());
                  EXPECT_FALSE(frame->IsDesktopButton());
                  EXPECT_FALSE(frame->IsDesktopMode());
                  // The preview must not be listed among the program's open screens, or it would
                  // be treated as one of them.
                  const auto& open = ScreenManager()->GetOpenFrames();
                  EXPECT_EQ(open.end(), std::find(open.begin(), open.end(), frame));
                  // The frame lies inside the page.
                  EXPECT_TRUE(Page(dialog)->rect().contains(frame->geometry()));

                  CKXGrid* grid = PreviewGrid(dialog);
                  ASSERT_NE(nullptr, grid);
                  EXPECT_EQ(2, grid->GetHeaderRows());
                  EXPECT_EQ(2, grid->GetGridBodySubRows());
                  tagGridHeaderInfo& header = grid->GetGridHeaderInfo();
                  // Fatal on purpose: the lines below index header cells up to column 23, which a
                  // narrower header would not have.
                  ASSERT_EQ(26u, header.nCols);
                  EXPECT_EQ("注文状況", header.ppCells[0][5].szTitle);
                  EXPECT_EQ("注文手法", header.ppCells[1][5].szTitle);
                  EXPECT_EQ("履歴", header.ppCells[0][19].szTitle);
                  EXPECT_FALSE(header.ppCells[0][0].bVisible);
                  EXPECT_TRUE(header.ppCells[0][23].bVisible);
                  // The one sample order, first and second row.
                  const std::vector<std::pair<int, std::pair<const char*, const char*>>> cells{
                      {5, {"有効", "単一"}},
                      {7, {"USD/JPY", ""}},
                      {8, {"買", ""}},
                      {9, {"新規", ""}},
                      {10, {"指値", ""}},
                      {11, {"110.035", "1"}},
                      {12, {"-", "-"}},
                      {13, {"-", ""}},
                      {14, {"無期限", ""}},
                      {15, {"-", ""}},
                      {16, {"2016/11/21/16:06:46", ""}},
                      {17, {"1000006508", ""}},
                      {22, {"1", ""}},
                      {25, {"1", ""}}};
                  for (const auto& [col, texts] : cells) {
                      EXPECT_EQ(texts.first, grid->GetCellValue(0, col)) << col;
                      // An empty second text means that the cell is not compared, not that it must
                      // be empty. Column 11 checks "110.035" and "1", column 7 only "USD/JPY".
                      if (*texts.second != '\0') {
                          EXPECT_EQ(texts.second, grid->GetCellValue(1, col)) << col;
                      }
                  }
                  // Drawn with every column in view: 変更, 取消 and the history button have
                  // pictures; the counterpart and chained-order cells are plain.
                  grid->resize(1300, grid->height());
                  (void)grid->grab();
                  // The picture rectangles are read only after the grab above has painted the grid
                  // at its new width.
                  for (int col : {3, 4, 19}) {
                      const tagGridCtrlInfo* button = DrawnButton(*grid, 0, col);
                      ASSERT_NE(nullptr, button) << col;
                      EXPECT_FALSE(button->rcImage.isEmpty()) << col;
                  }
                  for (int col : {18, 23}) {
                      const tagGridCtrlInfo* cell = DrawnButton(*grid, 0, col);
                      // Either answer will do for a plain cell: no control info at all, or info
                      // whose picture rectangle is empty.
                      EXPECT_TRUE(cell == nullptr || cell->rcImage.isEmpty()) << col;
                  }
                  ClickButton(dialog, kCancelButton);
              }));
}

// Each theme and font entry chosen on the page as a person chooses it, kept as pictures.
TEST_F(DisplayPageTest, PicturesInBothThemesAndEveryFontEntry) {
    EXPECT_EQ(2, Open(kDisplayPageId, [&](QDialog& dialog) {
                  auto* themes = PageControl<QComboBox>(dialog, kThemeCombo);
                  auto* fonts = PageControl<QComboBox>(dialog, kFontCombo);
                  ASSERT_NE(nullptr, themes);
                  ASSERT_NE(nullptr, fonts);
                  // One combo entry for each font entry, so the loop below can use the combo's
                  // index as the font manager's index.
                  ASSERT_EQ(FontManager()->GetCount(), fonts->count());
                  for (int32_t theme : {0, 1}) {
                      ChooseIndex(themes, theme);
                      for (int32_t font = 0; font < fonts->count(); ++font) {
                          ChooseIndex(fonts, font);
                          // Gives the preview time to lay itself out and redraw before it is
                          // measured and grabbed.
                          Settle(100);
                          // Looked up again in every round, so the check does not depend on the
                          // same frame surviving a font change.
                          CKXMDIChildWnd* frame = Preview(dialog);
                          ASSERT_NE(nullptr, frame);
                          // The font manager follows the choice at once, before any Apply;
                          // TearDown puts the stored entry back.
                          EXPECT_EQ(font, FontManager()->GetCurFontIndex());
                          // The frame stays inside the page at every size.
                          EXPECT_TRUE(Page(dialog)->rect().contains(frame->geometry()))
                              << "font " << font;
                          // Theme 1 with font entry 2 is kept as setup_6001_theme1_font2, so no
                          // round overwrites another's picture.
                          KeepPicture(dialog.grab().toImage(), "setup_6001_theme" +
                                                                   std::to_string(theme) + "_font" +
                                                                   std::to_string(font));
                      }
                  }
                  ClickButton(dialog, kCancelButton);
              }));
}

TEST_F(DisplayPageTest, AThemeChoiceChangesOnlyThePreviewUntilApply) {
    // Kept for two later comparisons: by handle, to see that the picture was read anew, and by
    // content, to see that it is the same picture.
    const ThemeImage before = ThemeManager()->GetImageHandle(100);
    ASSERT_TRUE(before);
    // Cancel: the stored theme's pictures come back, nobody was told.
    EXPECT_EQ(2, Open(kDisplayPageId, [&](QDialog& dialog) {
                  ChooseIndex(PageControl<QComboBox>(dialog, kThemeCombo), OtherTheme());
                  Settle();
                  CKXGrid* grid = PreviewGrid(dialog);
                  ASSERT_NE(nullptr, grid);
                  // The grid carries a theme of its own, which is how the preview can differ from
                  // the rest of the program.
                  EXPECT_EQ(OtherTheme(), grid->GetTheme());
                  // The filter row's panel is drawn in the chosen theme's label colour, not the
                  // program's.
                  QWidget* form = Preview(dialog)->findChild<QWidget*>();
                  const QImage drawn = form->grab().toImage();
                  // The colour is asked for with an explicit theme, because the current theme is
                  // still the stored one here and would give the wrong colour to compare with.
                  const platform::ui::ColorRef panel = ThemeManager()->GetColor(18, OtherTheme());
                  // The sample point (5, 20) lies on the bare panel; a control moved onto it would
                  // break this check without any fault in the colours.
                  EXPECT_EQ(platform::ui::QColorOf(panel).rgb(), drawn.pixelColor(5, 20).rgb());
                  EXPECT_EQ(storedTheme_, ThemeManager()->GetCurrentTheme());
                  // The shared pictures already belong to the chosen theme, while the current and
                  // the stored theme numbers have not moved. This is why leaving without Apply has
                  // to load the pictures again.
                  EXPECT_NE(before, ThemeManager()->GetImageHandle(100));
                  EXPECT_EQ(storedTheme_, LoginInfoManager()->GetThemeIdx());
                  EXPECT_EQ(0u, SentCount(kThemeChangeMessage));
                  ClickButton(dialog, kCancelButton);
              }));
    EXPECT_EQ(storedTheme_, ThemeManager()->GetCurrentTheme());
    EXPECT_EQ(0u, SentCount(kThemeChangeMessage));
    const ThemeImage restored = ThemeManager()->GetImageHandle(100);
    ASSERT_TRUE(restored);
    EXPECT_NE(before, restored);  // read again for the stored theme
    // A different handle with equal content: the pictures were reloaded, and from the right theme.
    EXPECT_TRUE(before->image() == restored->image());

    // Apply: the theme becomes current and the main window hears of it once.
    EXPECT_EQ(2, Open(kDisplayPageId, [&](QDialog& dialog) {
                  // The first opening was cancelled, so the choice starts from the stored theme
                  // again.
                  ChooseIndex(PageControl<QComboBox>(dialog, kThemeCombo), OtherTheme());
                  ClickButton(dialog, kApply);
                  EXPECT_EQ(OtherTheme(), ThemeManager()->GetCurrentTheme());
                  EXPECT_EQ(OtherTheme(), LoginInfoManager()->GetThemeIdx());
                  EXPECT_EQ(1u, SentCount(kThemeChangeMessage));
                  // The font was not touched, so Apply must not announce it along with the theme.
                  EXPECT_EQ(0u, SentCount(kFontChangeMessage));
                  // Cancel only closes the dialog here, which is why Open still gives 2 although
                  // the theme was applied.
                  ClickButton(dialog, kCancelButton);
              }));
    // Cancel after Apply keeps the applied theme.
    EXPECT_EQ(OtherTheme(), ThemeManager()->GetCurrentTheme());
    // Read from the user's file, to show that Apply reached the disk and not only the managers.
    const platform::IniFile saved(UserFile("MainEnv.ini"));
    EXPECT_EQ(std::to_string(OtherTheme()), saved.GetString("THEME", "INDEX", ""));
}

// Keys as a person types them in the font combo: the preview re-fonts, the program keeps its
// font until Apply, and leaving the page puts the stored entry back.
TEST_F(DisplayPageTest, AFontChosenWithTheKeysChangesOnlyThePreviewUntilApply) {
    ASSERT_GE(FontManager()->GetCount(), 3);
    // Takes the entry below the stored one, or the one above when the stored entry is the last. Of
    // three entries with 2 stored, 3 is out of range, so next is 1 and the key is Up.
    const int32_t next =
        storedFont_ + 1 < FontManager()->GetCount() ? storedFont_ + 1 : storedFont_ - 1;
    const Qt::Key key = next > storedFont_ ? Qt::Key_Down : Qt::Key_Up;
    EXPECT_EQ(2, Open(kDisplayPageId, [&](QDialog& dialog) {
                  auto* fonts = PageControl<QComboBox>(dialog, kFontCombo);
                  ASSERT_NE(nullptr, fonts);
                  EXPECT_EQ(storedFont_, fonts->currentIndex());
                  // Measured before the key, as the base for the check that the new font changes
                  // the frame's size.
                  const int frameHeight = Preview(dialog)->height();
                  // The combo needs the keyboard focus to be the target of the key, as it is for a
                  // person typing.
                  fonts->setFocus();
                  kxtest::KeyClick(fonts, key);
                  Settle();
                  EXPECT_EQ(next, fonts->currentIndex());
                  // The manager's working entry moves with the preview, while the stored entry
                  // checked below stays.
                  EXPECT_EQ(next, FontManager()->GetCurFontIndex());
                  EXPECT_NE(frameHeight, Preview(dialog)->height());
                  EXPECT_EQ(storedFont_, LoginInfoManager()->GetFontIdx());
                  EXPECT_EQ(0u, SentCount(kFontChangeMessage));
                  // Leaving the page for another restores the process's font entry.
                  ClickEntry(dialog, 1);
                  Settle();
                  // Checked while the dialog is still open: leaving the page is enough to restore
                  // the font, without waiting for Cancel.
                  EXPECT_EQ(storedFont_, FontManager()->GetCurFontIndex());
                  ClickButton(dialog, kCancelButton);
              }));
    // The other way out: the dialog is cancelled while the display page is still the one shown.
    EXPECT_EQ(2, Open(kDisplayPageId, [&](QDialog& dialog) {
                  auto* fonts = PageControl<QComboBox>(dialog, kFontCombo);
                  fonts->setFocus();
                  kxtest::KeyClick(fonts, key);
                  ClickButton(dialog, kCancelButton);
              }));
    EXPECT_EQ(storedFont_, FontManager()->GetCurFontIndex());
    EXPECT_EQ(0u, SentCount(kFontChangeMessage));
    // The two openings before have restored the stored entry, so the same key leads to next once
    // more.
    EXPECT_EQ(2, Open(kDisplayPageId, [&](QDialog& dialog) {
                  auto* fonts = PageControl<QComboBox>(dialog, kFontCombo);
                  fonts->setFocus();
                  kxtest::KeyClick(fonts, key);
                  ClickButton(dialog, kApply);
                  ClickButton(dialog, kCancelButton);
              }));
    // Collects the entry carried by each font message. Comparing with a one-element list proves
    // both the value and the count, and as sent_ covers all three openings, also that the first
    // two sent none.
    EXPECT_EQ(std::vector<uint64_t>{static_cast<uint64_t>(next)}, [&] {
        std::vector<uint64_t> entries;
        for (const SentMessage& sent : sent_)
            if (sent.message == kFontChangeMessage)
                entries.push_back(sent.wParam);
        return entries;
    }());
    EXPECT_EQ(next, LoginInfoManager()->GetFontIdx());
    EXPECT_EQ(next, FontManager()->GetCurFontIndex());
}

TEST_F(DisplayPageTest, UncheckingTheBackgroundResetsLayoutAndColourBeforeAnySave) {
    // The default colour, 4210752 or 0x404040, is written before the page opens and differs from
    // the user's 0x123456 below, so a reset to it can be seen.
    platform::IniFile defaults(app_.path() + "/Data/MainEnv.ini");
    ASSERT_TRUE(defaults.WriteString("BACKIMAGE", "COLOR", "4210752"));
    CLoginInfoManager* login = LoginInfoManager();
    // The user's background is set in the manager only. Each value differs from what unchecking
    // must give: layout 2 against 0, a path against an empty one.
    login->SetBackImageUse(1);
    login->SetBackImageFile(app_.path() + "/Image/logo_back.bmp");
    login->SetBackColor(0x123456);
    login->SetBackImageDispIdx(2);
    EXPECT_EQ(2, Open(kDisplayPageId, [&](QDialog& dialog) {
                  auto* check = PageControl<QCheckBox>(dialog, kBackCheck);
                  auto* layout = PageControl<QComboBox>(dialog, kBackLayout);
                  auto* color = PageControl<platform::ui::ColorButton>(dialog, kBackColor);
                  auto* file = PageControl<QLineEdit>(dialog, kBackFile);
                  // All four are used through their pointers below, so one missing control ends
                  // the script here.
                  ASSERT_TRUE(check && layout && color && file);
                  EXPECT_TRUE(check->isChecked());
                  EXPECT_EQ(2, layout->currentIndex());
                  EXPECT_EQ(0x123456u, color->color());
                  EXPECT_TRUE(layout->isEnabled());
                  Click(check);
                  EXPECT_FALSE(check->isChecked());
                  EXPECT_EQ(0, layout->currentIndex());
                  EXPECT_EQ("中央に表示", layout->currentText().toStdString());
                  // The colour comes from the install's defaults file and not from the user's
                  // settings.
                  EXPECT_EQ(4210752u, color->color());
                  EXPECT_EQ("", file->text().toStdString());
                  EXPECT_FALSE(layout->isEnabled());
                  EXPECT_FALSE(color->isEnabled());
                  EXPECT_FALSE(PageControl(dialog, kBackBrowse)->isEnabled());
                  // Nothing is stored before a save.
                  EXPECT_EQ(2, login->GetBackImageDispIdx());
                  EXPECT_EQ(0x123456u, login->GetBackColor());
                  EXPECT_EQ(0u, SentCount(kBackgroundChangeMessage));
                  // Checked again: the install's own picture is proposed.
                  Click(check);
                  EXPECT_EQ(app_.path() + "/Image/logo_back.bmp", file->text().toStdString());
                  EXPECT_TRUE(layout->isEnabled());
                  ClickButton(dialog, kCancelButton);
              }));
}

TEST_F(DisplayPageTest, AnImageChosenInTheFileDialogReachesTheMainWindowOnApply) {
    const std::string picture = app_.path() + "/chosen.bmp";
    // A copy under another name, so the chosen path can be told from the install's picture, which
    // the page may propose by itself.
    std::filesystem::copy_file(app_.path() + "/Image/logo_back.bmp", picture);
    // Answers in the order of the requests: the first dialog is cancelled, the second returns the
    // copy.
    dialogs_.files = {std::nullopt, picture};
    EXPECT_EQ(2, Open(kDisplayPageId, [&](QDialog& dialog) {
                  auto* check = PageControl<QCheckBox>(dialog, kBackCheck);
                  auto* file = PageControl<QLineEdit>(dialog, kBackFile);
                  // A click on a box that is already checked would clear the path and disable the
                  // browse button.
                  if (!check->isChecked())
                      Click(check);
                  const std::string proposed = file->text().toStdString();
                  // A cancelled dialog leaves the path.
                  Click(PageControl(dialog, kBackBrowse));
                  EXPECT_EQ(proposed, file->text().toStdString());
                  Click(PageControl(dialog, kBackBrowse));
                  EXPECT_EQ(picture, file->text().toStdString());
                  // Two requests show that the first click did open a dialog, so the path stayed
                  // because of the cancel and not because nothing happened.
                  ASSERT_EQ(2u, dialogs_.fileRequests.size());
                  EXPECT_EQ("Image File (*.bmp)|*.bmp||", dialogs_.fileRequests[0].filter);
                  ClickButton(dialog, kApply);
                  EXPECT_EQ(1u, SentCount(kBackgroundChangeMessage));
                  // The main window reads the new background from the manager.
                  EXPECT_EQ(1, LoginInfoManager()->GetBackImageUse());
                  EXPECT_EQ(picture, LoginInfoManager()->GetBackImageFile());
                  ClickButton(dialog, kApply);
                  // Still one message: the second Apply finds the same background as the first and
                  // has nothing to announce.
                  EXPECT_EQ(1u, SentCount(kBackgroundChangeMessage));
                  ClickButton(dialog, kCancelButton);
              }));
    // The path and the use flag must both be in the file, since a path alone does not switch the
    // background on.
    const platform::IniFile saved(UserFile("MainEnv.ini"));
    EXPECT_EQ(picture, saved.GetString("BACKIMAGE", "FILE", ""));
    EXPECT_EQ("1", saved.GetString("BACKIMAGE", "USE", ""));
}

TEST_F(DisplayPageTest, ApplyWithNoChangeWritesTheDisplaySettingsOnce) {
    // Removed first, so every value read back below must come from this Apply and not from an
    // earlier save.
    std::filesystem::remove(UserFile("MainEnv.ini"));
    EXPECT_EQ(2, Open(kDisplayPageId, [&](QDialog& dialog) {
                  ClickButton(dialog, kApply);
                  ClickButton(dialog, kCancelButton);
              }));
    // The settings are written although nothing changed, but the main window gets no message of
    // any kind.
    EXPECT_TRUE(sent_.empty());
    const platform::IniFile saved(UserFile("MainEnv.ini"));
    // The file gets the values in use, compared as text: a stored theme 0 must be read back as
    // "0", which the empty default cannot imitate.
    EXPECT_EQ(std::to_string(storedTheme_), saved.GetString("THEME", "INDEX", ""));
    EXPECT_EQ(std::to_string(storedFont_), saved.GetString("FONT", "INDEX", ""));
    EXPECT_EQ("0", saved.GetString("BACKIMAGE", "USE", ""));
}

}  // namespace
}  // namespace setuptest
