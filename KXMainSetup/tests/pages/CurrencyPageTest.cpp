/*
 * Drives the currency page with simulated clicks and compares four places: the two lists on the
 * page, UserCurrency.ini, the master manager's user list and the messages sent to the main window.
 * The pairs read in SetUp are the starting order from which the tests work out their expectations.
 * Each test hands Open a script that runs while the dialog is up and must end it, with button 1
 * for OK or button 2 for Cancel. Open then gives 1 or 2, which tells an accepted save from a
 * cancelled dialog.
 */
#include <QListWidget>

#include "setup/SetupDialogFixture.h"

namespace setuptest {
namespace {

constexpr int32_t kCurrencyPage = 6002;
constexpr int32_t kHiddenList = 1025;
constexpr int32_t kShownList = 1026;
constexpr int32_t kShow = 1032;
constexpr int32_t kHide = 1033;
constexpr int32_t kUp = 1030;
constexpr int32_t kDown = 1031;
constexpr int32_t kReset = 1034;

class CurrencyPageTest : public SetupDialogTest {
protected:
    void SetUp() override {
        SetupDialogTest::SetUp();
        for (const tagMASTER_INFO* info : *MasterManager()->GetAllCurrencyInfo())
            master_.push_back(info->currencyPair);
        // The tests hide, swap and click rows up to index 2 and still need a pair left over; with
        // fewer than four the test body is not run.
        ASSERT_GE(master_.size(), 4u);
    }
    static QListWidget* List(QDialog& dialog, int32_t id) {
        return PageControl<QListWidget>(dialog, id);
    }
    // A click on the list's entry, as the pointer gives it.
    static void ClickRow(QDialog& dialog, int32_t id, int row) {
        QListWidget* list = List(dialog, id);
        // A failed ASSERT leaves only this helper: the calling test goes on with its next line.
        ASSERT_NE(nullptr, list);
        ASSERT_LT(row, list->count());
        // visualItemRect gives viewport coordinates, so the click has to go to the viewport and
        // not to the list itself.
        kxtest::MouseClick(list->viewport(), list->visualItemRect(list->item(row)).center());
    }
    // The pairs of a list as shown ("USD/JPY(米ドル/円)" gives "USD/JPY").
    static std::vector<std::string> Pairs(QDialog& dialog, int32_t id) {
        std::vector<std::string> pairs;
        QListWidget* list = List(dialog, id);
        for (int row = 0; row < list->count(); ++row) {
            const std::string text = list->item(row)->text().toStdString();
            // Without a "(" find gives npos and the whole text is kept.
            pairs.push_back(text.substr(0, text.find('(')));
        }
        return pairs;
    }
    // The file a save writes for these lists, laid out by hand.
    static std::string ExpectedFile(const std::vector<std::string>& shown,
                                    const std::vector<std::string>& hidden) {
        // Shown {A, B} and hidden {C} give 1=A and 2=B under SHOWNUM, then A=02, B=02 and C=01
        // under SHOWFLG. Hidden pairs get no number, and the numbers start at 1.
        std::string text = "[VERSION_INFO]\nVER=4\n[SHOWNUM]\n";
        for (std::size_t i = 0; i < shown.size(); ++i)
            text += std::to_string(i + 1) + "=" + shown[i] + "\n";
        text += "[SHOWFLG]\n";
        for (const std::string& pair : shown)
            text += pair + "=02\n";
        for (const std::string& pair : hidden)
            text += pair + "=01\n";
        return text;
    }
    std::string File() const {
        auto text = platform::ReadFileLimited(UserFile("UserCurrency.ini"), 1 << 16);
        // The marker keeps a file that could not be read apart from an empty one, so a test can
        // check that nothing was written.
        return text ? *text : std::string("(none)");
    }
    std::vector<std::string> UserPairs() const {
        std::vector<std::string> pairs;
        for (const tagMASTER_INFO* info : *MasterManager()->GetUserCurrencyInfo())
            pairs.push_back(info->currencyPair);
        return pairs;
    }

    // Hides USD/JPY and presses OK: refused with the code's text, the dialog stays open with
    // the user's edit, and the file is not written.
    void ExpectHidingUsdJpyRefused(const char* code) {
        EXPECT_EQ(2, Open(kCurrencyPage, [&](QDialog& dialog) {
                      const auto shown = Pairs(dialog, kShownList);
                      // If USD/JPY is not shown, row equals the list's size and the range check in
                      // ClickRow fails.
                      const int row = static_cast<int>(
                          std::find(shown.begin(), shown.end(), "USD/JPY") - shown.begin());
                      ClickRow(dialog, kShownList, row);
                      Click(PageControl(dialog, kHide));
                      ClickButton(dialog, 1);
                      EXPECT_TRUE(dialog.isVisible());
                      EXPECT_EQ(std::vector<std::string>{"USD/JPY"}, Pairs(dialog, kHiddenList));
                      // The refused OK has left the dialog open, so Cancel has to end it; that is
                      // where the expected 2 comes from.
                      ClickButton(dialog, 2);
                  }));
        // Comparing the whole list of boxes also proves that exactly one was shown.
        EXPECT_EQ(std::vector<std::string>{MasterManager()->GetErrorMessage(code, "USD/JPY")},
                  Boxes());
        EXPECT_EQ("(none)", File());
        EXPECT_EQ(0u, SentCount(kCurrencyListChangeMessage));
    }

    std::vector<std::string> master_;
};

TEST_F(CurrencyPageTest, HidingAndMovingPairsWritesTheFileAndTellsTheMainWindow) {
    // With the master order A, B, C, D: hiding A leaves B, C, D, and moving C one place up gives
    // C, B, D.
    std::vector<std::string> shown(master_.begin() + 1, master_.end());
    std::swap(shown[0], shown[1]);
    EXPECT_EQ(1, Open(kCurrencyPage, [&](QDialog& dialog) {
                  EXPECT_EQ(master_, Pairs(dialog, kShownList));
                  EXPECT_TRUE(Pairs(dialog, kHiddenList).empty());
                  ClickRow(dialog, kShownList, 0);
                  Click(PageControl(dialog, kHide));
                  // The second shown pair one place up.
                  ClickRow(dialog, kShownList, 1);
                  Click(PageControl(dialog, kUp));
                  EXPECT_EQ(shown, Pairs(dialog, kShownList));
                  EXPECT_EQ(std::vector<std::string>{master_[0]}, Pairs(dialog, kHiddenList));
                  ClickButton(dialog, 1);
              }));
    EXPECT_EQ(ExpectedFile(shown, {master_[0]}), File());
    EXPECT_EQ(1u, SentCount(kCurrencyListChangeMessage));
    EXPECT_EQ(shown, UserPairs());
    // The program reads the same list back from the file.
    MasterManager()->LoadUserCurrency();
    // LoadUserCurrency has replaced the list the save left in memory, so this comparison tests the
    // file's content and order.
    EXPECT_EQ(shown, UserPairs());
}

TEST_F(CurrencyPageTest, MovesThatCannotBeMadeDoNothing) {
    Open(kCurrencyPage, [&](QDialog& dialog) {
        // The first entry has no place above it and the last none below, so both clicks must leave
        // the order alone.
        ClickRow(dialog, kShownList, 0);
        Click(PageControl(dialog, kUp));
        EXPECT_EQ(master_, Pairs(dialog, kShownList));
        ClickRow(dialog, kShownList, static_cast<int>(master_.size()) - 1);
        Click(PageControl(dialog, kDown));
        EXPECT_EQ(master_, Pairs(dialog, kShownList));
        // Hide all but one; the last one stays.
        for (std::size_t i = 0; i + 1 < master_.size(); ++i) {
            // Row 0 every time, because hiding the first entry moves the next one up. Four pairs
            // take three rounds, which leave the last pair.
            ClickRow(dialog, kShownList, 0);
            Click(PageControl(dialog, kHide));
        }
        ASSERT_EQ(1, List(dialog, kShownList)->count());
        ClickRow(dialog, kShownList, 0);
        Click(PageControl(dialog, kHide));
        EXPECT_EQ(std::vector<std::string>{master_.back()}, Pairs(dialog, kShownList));
        // "表示" brings one back to the end.
        ClickRow(dialog, kHiddenList, 0);
        Click(PageControl(dialog, kShow));
        // The first hidden entry is master_[0]; it comes back behind the remaining pair and not at
        // its old place in front.
        EXPECT_EQ((std::vector<std::string>{master_.back(), master_[0]}),
                  Pairs(dialog, kShownList));
        ClickButton(dialog, 2);
    });
    EXPECT_EQ("(none)", File());
}

TEST_F(CurrencyPageTest, ResetThenOkShowsEveryProductInMasterOrder) {
    EXPECT_EQ(1, Open(kCurrencyPage, [&](QDialog& dialog) {
                  // A, B, C, D becomes B, A, C, D, then row 2 hides C. Both the order and the
                  // hidden list now differ from the master, so Reset has two things to undo.
                  ClickRow(dialog, kShownList, 0);
                  Click(PageControl(dialog, kDown));
                  ClickRow(dialog, kShownList, 2);
                  Click(PageControl(dialog, kHide));
                  ASSERT_NE(master_, Pairs(dialog, kShownList));
                  Click(PageControl(dialog, kReset));
                  EXPECT_EQ(master_, Pairs(dialog, kShownList));
                  EXPECT_TRUE(Pairs(dialog, kHiddenList).empty());
                  ClickButton(dialog, 1);
              }));
    // With nothing hidden the file has no "=01" line.
    EXPECT_EQ(ExpectedFile(master_, {}), File());
    EXPECT_EQ(master_, UserPairs());
}

TEST_F(CurrencyPageTest, APairWithAWorkingOrderCannotBeHidden) {
    // The price is far enough from a fill for the order to stay working; the refusal then carries
    // code 8017.
    ASSERT_NO_FATAL_FAILURE(Place("USD/JPY", "145.000"));
    ExpectHidingUsdJpyRefused("8017");
}

TEST_F(CurrencyPageTest, APairWithAPositionCannotBeHidden) {
    // Placed without a price, the order leaves a position, and the refusal carries a different
    // code from the one for a working order.
    ASSERT_NO_FATAL_FAILURE(Place("USD/JPY"));
    ExpectHidingUsdJpyRefused("8018");
}

}  // namespace
}  // namespace setuptest

namespace setuptest {
namespace {

// A file that cannot be written is reported and the save refused: the dialog stays open, the
// product list and the main window are left as they were.
TEST_F(CurrencyPageTest, AFailedWriteIsShownAndTheSaveRefused) {
    // A folder in the file's place: the new file cannot be renamed over it.
    std::filesystem::create_directories(UserFile("UserCurrency.ini"));
    // Taken before the dialog opens, to show afterwards that the refused save did not touch the
    // list in memory.
    const std::vector<std::string> before = UserPairs();
    EXPECT_EQ(2, Open(kCurrencyPage, [&](QDialog& dialog) {
                  ClickRow(dialog, kShownList, 0);
                  Click(PageControl(dialog, kHide));
                  ClickButton(dialog, 1);
                  EXPECT_TRUE(dialog.isVisible());
                  ClickButton(dialog, 2);
              }));
    ASSERT_EQ(1u, Boxes().size());
    // Only the file name is looked for, so the rest of the message may change without breaking the
    // test.
    EXPECT_NE(std::string::npos, Boxes()[0].find("UserCurrency.ini")) << Boxes()[0];
    EXPECT_EQ(before, UserPairs());
    EXPECT_EQ(0u, SentCount(kCurrencyListChangeMessage));
    EXPECT_TRUE(std::filesystem::is_directory(UserFile("UserCurrency.ini")));
}

}  // namespace
}  // namespace setuptest
