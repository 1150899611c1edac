/*
 * Types passwords into the password page and follows a change from the page's own checks to the
 * broker, the login data in memory and the saved password file. Most tests go through Change,
 * which opens the page, fills the three edits, presses OK and cancels if the page is still there.
 * It returns the dialog's code and leaves the message boxes of that one call in shown_. The
 * request count tells whether the page or the broker refused.
 */
#include "KXCommonLib/controls/CKXMaskedEdit.h"
#include "platform/core/IniFile.h"
#include "setup/SetupDialogFixture.h"

namespace setuptest {
namespace {

constexpr int32_t kPasswordPage = 6010;
constexpr int32_t kCurrent = 12073, kNew = 12074, kConfirm = 12047;
constexpr const char* kChangePassword = "account/ChangePassword";

// An account whose password the page's edits can take.
class PasswordPageTest : public SetupDialogTest {
protected:
    std::string LoginId() const override { return "zq100001"; }
    std::string Password() const override { return "Zentiq2024"; }

    // Types the three passwords key by key, as a person does, and presses OK; returns the code
    // the dialog ended with (0: it stayed open, and was then cancelled).
    int32_t Change(const std::string& current, const std::string& next,
                   const std::string& confirmation) {
        // Boxes() holds the messages of the whole test, so the count before opening marks where
        // this call's own begin.
        const std::size_t before = Boxes().size();
        const int32_t ended = Open(kPasswordPage, [&](QDialog& dialog) {
            Type(dialog, kCurrent, current);
            Type(dialog, kNew, next);
            Type(dialog, kConfirm, confirmation);
            ClickButton(dialog, 1);
            // A refused change leaves the page open. Button 2 then closes it, and Change returns
            // 2, while an accepted change returns 1.
            if (dialog.isVisible()) {
                EXPECT_TRUE(DialogControl(dialog, 1)->isEnabled()) << "OK is usable again";
                // This compares with the text as passed in, so a refused next may hold only
                // characters the edit accepts and no more than it can take.
                EXPECT_EQ(next, Edit(dialog, kNew)->GetWindowText()) << "a failure keeps the edits";
                ClickButton(dialog, 2);
            }
        });
        const std::vector<std::string> all = Boxes();
        // Keeps only the new boxes: with three before and four after, shown_ holds the fourth. It
        // is replaced on every call, so read it before the next Change.
        shown_.assign(all.begin() + static_cast<std::ptrdiff_t>(before), all.end());
        return ended;
    }
    static CKXMaskedEdit* Edit(QDialog& dialog, int32_t id) {
        return PageControl<CKXMaskedEdit>(dialog, id);
    }
    static void Type(QDialog& dialog, int32_t id, const std::string& text) {
        CKXMaskedEdit* edit = Edit(dialog, id);
        ASSERT_NE(nullptr, edit);
        // The keys go in behind whatever the edit already holds; nothing is cleared first.
        edit->setFocus();
        for (char c : text)
            kxtest::KeyClick(edit, Qt::Key_unknown, Qt::NoModifier, QString(QChar(c)));
    }
    std::string PasswordFile() const { return app_.path() + "/Config/Password.dat"; }
    std::vector<std::string> shown_;
};

TEST_F(PasswordPageTest, ThePagesChecksComeBeforeAnyRequest) {
    struct Case {
        std::string current, next, confirmation;
        std::string box;
    };
    // A box gathers one line per failed check, each ending in a line break. The wrong current
    // password is caught without asking the broker. The five characters of ab1cd draw 7045, while
    // the six of abc123 draw only the mismatch message.
    const Case cases[] = {
        {"", "", "",
         MasterManager()->GetErrorMessage("7001", "変更前パスワード") + "\n" +
             MasterManager()->GetErrorMessage("7001", "変更後パスワード") + "\n" +
             MasterManager()->GetErrorMessage("7001", "変更後(確認用)パスワード") + "\n"},
        {"Wrong2024", "abc123", "abc123", Text("1026") + "\n"},
        {Password(), "abc123", "abc124",
         MasterManager()->GetErrorMessage("0021", "変更後のパスワード", "確認入力のパスワード") +
             "\n"},
        {Password(), "ab1cd", "ab1cd",
         MasterManager()->GetErrorMessage("7045", "変更後パスワード") + "\n"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(2, Change(c.current, c.next, c.confirmation));
        EXPECT_EQ(std::vector<std::string>{c.box}, shown_) << c.next;
    }
    EXPECT_EQ(0u, Count(kChangePassword));
}

TEST_F(PasswordPageTest, TheEditsTakeOnlyAllowedCharactersAndAtMost47) {
    Open(kPasswordPage, [&](QDialog& dialog) {
        CKXMaskedEdit* edit = Edit(dialog, kNew);
        ASSERT_NE(nullptr, edit);
        EXPECT_EQ(QLineEdit::Password, edit->echoMode());
        Type(dialog, kNew, "a&b=c d#+-./:_");
        // Of the 14 characters typed, the ampersand, the equals sign and the space are dropped,
        // which leaves 11.
        EXPECT_EQ("abcd#+-./:_", edit->GetWindowText());
        Type(dialog, kNew, std::string(40, 'x'));
        // The 40 typed characters follow the 11 already there. That would make 51, so the edit
        // takes 36 of them and stops at 47.
        EXPECT_EQ(47u, edit->GetWindowText().size()) << "the 48th character is not taken";
        // "パスワード表示" shows all three in clear text.
        Click(PageControl(dialog, 12242));
        EXPECT_EQ(QLineEdit::Normal, Edit(dialog, kCurrent)->echoMode());
        EXPECT_EQ(QLineEdit::Normal, Edit(dialog, kConfirm)->echoMode());
        ClickButton(dialog, 2);
    });
}

TEST_F(PasswordPageTest, TheBrokerRefusesWhatTheNotesRuleOut) {
    // One kind of character, a guessable run of four.
    for (const char* next : {"abcdefgh", "xyaaaa12", "pw1234xy", "z1111qq"}) {
        // These passwords pass the page's checks, so each one costs a request, four in all. The
        // first has letters only; the others contain aaaa, 1234 and 1111.
        EXPECT_EQ(2, Change(Password(), next, next));
        ASSERT_EQ(1u, shown_.size()) << next;
        // Either refusal counts, so the test does not depend on which rule the broker applies to
        // which password.
        EXPECT_TRUE(shown_[0] == Text("0003011") || shown_[0] == Text("0003013")) << shown_[0];
    }
    EXPECT_EQ(4u, Count(kChangePassword));
    // The password in memory may change only after the broker has accepted the new one.
    EXPECT_EQ(Password(), LoginInfoManager()->GetPassword());
}

TEST_F(PasswordPageTest, AChangeLetsTheNextLoginInAndKeepsTheSavedPasswordOnlyWhenChosen) {
    // A file left from before would make the later checks on its existence meaningless.
    ASSERT_FALSE(std::filesystem::exists(PasswordFile()));
    EXPECT_EQ(1, Change(Password(), "Zq#2.x_9", "Zq#2.x_9"));
    EXPECT_TRUE(shown_.empty());
    EXPECT_EQ("Zq#2.x_9", LoginInfoManager()->GetPassword());
    EXPECT_FALSE(std::filesystem::exists(PasswordFile())) << "[PASSWORD] SAVE is not set";

    // The setting is written between two changes in the same session, so the page has to notice it
    // without a new login.
    platform::IniFile(app_.path() + "/Config/CommInfo.ini").WriteInt("PASSWORD", "SAVE", 1);
    // The current password is now the one set by the first change; the original would be refused.
    EXPECT_EQ(1, Change("Zq#2.x_9", "Nx7.b_q2", "Nx7.b_q2"));
    // The file must exist before its content is searched, since a failed read is turned into an
    // empty string, in which the password is not found either.
    ASSERT_TRUE(std::filesystem::exists(PasswordFile()));
    EXPECT_EQ(
        std::string::npos,
        platform::ReadFileLimited(PasswordFile(), 4096).value_or(std::string()).find("Nx7.b_q2"))
        << "the saved password is not kept in clear text";

    // The broker takes the new password at the next login, and no longer the old one.
    ASSERT_NO_FATAL_FAILURE(kxtest::RequestLogin(LoginId(), "Nx7.b_q2"));
}

}  // namespace
}  // namespace setuptest
