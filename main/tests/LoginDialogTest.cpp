// The login dialog against the simulated broker: input checks, every refusal and failure, the
// agreement step, and the saved id and password.

#include <QCheckBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>

#include "LoginBrokerFixture.h"
#include "agreement/AgreeDocDlg.h"
#include "login/CLoginDlg.h"
#include "login/LoginInputCheck.h"
#include "login/SavedPasswordStore.h"
#include "platform/core/IniFile.h"
#include "tradeagent-api/ErrorInfo.h"

namespace {

using logintest::LoginBrokerTest;

// Each test gets a fresh fixture object, so the install folder, broker, recorded boxes and
// settings start anew and nothing carries over from one test to the next.
class LoginDialogTest : public LoginBrokerTest {
protected:
    // Types id and password, presses the login button and waits until the request has been
    // answered (the button is enabled again) or the dialog ended.
    void Login(CLoginDlg& dialog, const char* id, const char* password) {
        // setText replaces what an earlier call left, so one dialog can be driven through several
        // attempts in a row.
        dialog.IdEdit()->setText(QString::fromUtf8(id));
        dialog.PasswordEdit()->setText(QString::fromUtf8(password));
        dialog.LoginButton()->click();
        // An input fault leaves the button enabled and passes at once; a sent request has up to 20
        // seconds. A failed assertion here returns from this helper only, and the calling test
        // goes on.
        ASSERT_TRUE(kxtest::PumpUntil(
            [&] { return dialog.LoginButton()->isEnabled() || dialog.result() != 0; }, 20000));
        // The button can be enabled shortly before the dialog ends, so a result gets 300 ms more
        // to arrive. The outcome is not checked, because a refused login rightly stays at 0.
        kxtest::PumpUntil([&] { return dialog.result() != 0; }, 300);
    }

    // Reads the file anew on each call. The "?" default tells a key that is absent from one that
    // was stored empty, which the tests below expect as "".
    std::string CommInfo(const char* section, const char* key) {
        return platform::IniFile(app_.file("Config/CommInfo.ini")).GetString(section, key, "?");
    }
};

// Only one fault is reported per call, so the order of the checks matters; an empty optional means
// that the input may be sent.
TEST(LoginInputCheckTest, ReportsTheFirstFaultOfIdAndPassword) {
    struct Case {
        const char* id;
        const char* password;
        std::optional<LoginInputError> expected;
    };
    // The second value is the item name that goes into the text of message 7001, the same pair the
    // dialog test below passes to GetErrorMessage.
    const LoginInputError missingId{"7001", "ログインＩＤ"};
    const LoginInputError missingPassword{"7001", "パスワード"};
    const LoginInputError form{"7013", ""};
    // A password of the wrong form names the password, not the login id.
    const LoginInputError passwordForm{"7013", "", kPasswordFormText};
    // Named strings, because the table keeps only their c_str() pointers and they must outlive it.
    // They sit on both sides of the upper limit.
    const std::string longest(kPasswordMaxLength, 'p');
    const std::string tooLong(kPasswordMaxLength + 1, 'p');
    // The lower limit is pinned the same way: five characters ("12345") are refused and six
    // ("123456") pass. With both fields empty the id is the one reported.
    const Case cases[] = {
        {"", "secret1", missingId},
        {"", "", missingId},
        {"abc4567", "", form},  // 7 characters: the id is checked before the password
        {"abcd5678", "", missingPassword},
        {"abcd5678", "12345", passwordForm},
        {"abcd5678", "123456", std::nullopt},
        {"abcd5678", longest.c_str(), std::nullopt},
        {"abcd5678", tooLong.c_str(), passwordForm},
        {"abcd567ｱ", "123456", form},   // half-width katakana
        {"abcd567漢", "123456", form},  // double-byte character
        {"abcd5678", "pass漢word", passwordForm},
        {"abcd5678", "passｱword", passwordForm},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(CheckLoginInput(c.id, c.password), c.expected) << c.id << " / " << c.password;
    }
    // Blanks, tabs and full-width spaces go from both ends, while the space between "ab" and "cd"
    // stays.
    EXPECT_EQ(TrimLoginText(" \t　ab cd　 "), "ab cd");
}

// Five attempts on one dialog, each stopped by a different input or limit before anything reaches
// the broker.
TEST_F(LoginDialogTest, InputFaultsAreShownAndNothingIsSent) {
    CLoginDlg dialog;
    dialog.InitDialog();
    EXPECT_EQ(dialog.IdEdit()->maxLength(), 8);
    // An id of blanks only counts as missing, so it gives the 7001 text and not the 7013 one for a
    // wrong form.
    Login(dialog, "  ", "secret12");
    Login(dialog, "zq10000", "secret12");
    Login(dialog, "zq100001", "");
    Login(dialog, "zq100001", "12345");
    Login(dialog, "zq100001", "abc");
    const std::string passwordText = kPasswordFormText;
    // Comparing the whole list proves one box per attempt, in order. The last two are equal
    // because five and three characters break the same rule.
    EXPECT_EQ(
        runner_.boxes,
        (std::vector<std::string>{
            MasterManager()->GetErrorMessage("7001", "ログインＩＤ"), Text("7013"),
            MasterManager()->GetErrorMessage("7001", "パスワード"), passwordText, passwordText}));
    // The 7013 text opens with the login id's name, so it could not serve for a password fault;
    // that is why kPasswordFormText exists.
    EXPECT_EQ(Text("7013").find("ログインID"), 0u) << Text("7013");
    EXPECT_TRUE(Requests("login/Login").empty());
    EXPECT_EQ(dialog.result(), 0);
}

TEST_F(LoginDialogTest, RefusalsShowTheGatewaysMessageAndKeepTheDialogOpen) {
    CLoginDlg dialog;
    dialog.InitDialog();
    Login(dialog, "zq100001", "wrong-password");
    Login(dialog, "zq100003", "Zentiq2024");  // locked
    // Stops here if a box is missing, since the lines below index both entries.
    ASSERT_EQ(runner_.boxes.size(), 2u);
    EXPECT_FALSE(runner_.boxes[0].empty());
    EXPECT_FALSE(runner_.boxes[1].empty());
    EXPECT_NE(runner_.boxes[0], runner_.boxes[1]);
    EXPECT_EQ(dialog.result(), 0);
    EXPECT_TRUE(dialog.LoginButton()->isEnabled());
    // Unlike input faults, both refusals come from the broker, so both requests must have been
    // recorded.
    ASSERT_EQ(Requests("login/Login").size(), 2u);
    // The fields are searched as text in the recorded JSON line, so the space after each colon has
    // to match the way the broker writes it.
    const std::string sent = Requests("login/Login")[0];
    for (const char* field : {"\"loginUserType\": \"0\"", "\"passwordType\": \"0\"",
                              "\"loginChannel\": \"6\"", "\"loginId\": \"zq100001\""})
        EXPECT_NE(sent.find(field), std::string::npos) << field << " in " << sent;
}

TEST_F(LoginDialogTest, ANormalLoginEndsWithOkAndKeepsTheTickedIdAndPassword) {
    {
        CLoginDlg dialog;
        dialog.InitDialog();
        dialog.SaveIdCheck()->setChecked(true);
        dialog.SavePasswordCheck()->setChecked(true);
        // The blanks around the password are deliberate: GetPassword and the restored field below
        // must both give it without them.
        Login(dialog, "zq100001", " Zentiq2024 ");
        EXPECT_EQ(dialog.result(), platform::ui::kIdOkButton);
        EXPECT_TRUE(runner_.boxes.empty());
        EXPECT_EQ(dialog.GetLoginId(), "zq100001");
        EXPECT_EQ(dialog.GetPassword(), "Zentiq2024");
        // Seventeen characters are the 14 digits of date and time followed by three for the
        // milliseconds.
        EXPECT_EQ(dialog.GetResponseDateTime().size(), 17u) << dialog.GetResponseDateTime();
    }
    EXPECT_EQ(CommInfo("LOGIN", "SAVE"), "1");
    EXPECT_EQ(CommInfo("LOGIN", "ID"), "zq100001");
    EXPECT_EQ(CommInfo("PASSWORD", "SAVE"), "1");

    // The next start fills both in and puts the focus on the login button.
    CLoginDlg next;
    EXPECT_FALSE(next.InitDialog());
    EXPECT_EQ(next.IdEdit()->text(), "zq100001");
    EXPECT_EQ(next.PasswordEdit()->text(), "Zentiq2024");
    EXPECT_TRUE(next.SaveIdCheck()->isChecked());
    EXPECT_TRUE(next.SavePasswordCheck()->isChecked());

    // Unticking both and closing forgets them.
    next.SaveIdCheck()->setChecked(false);
    // Both ticks were restored from the file, so they have to be cleared before the close button
    // stores the new state.
    next.SavePasswordCheck()->setChecked(false);
    next.CloseButton()->click();
    EXPECT_EQ(next.result(), platform::ui::kIdCancelButton);
    EXPECT_EQ(CommInfo("LOGIN", "SAVE"), "0");
    EXPECT_EQ(CommInfo("LOGIN", "ID"), "");
    EXPECT_EQ(CommInfo("PASSWORD", "SAVE"), "0");
    // The file's whole content is compared, so no part of the old password may be left in it.
    EXPECT_EQ(kxtest::ReadFile(app_.file("Config/Password.dat")), "");
}

// The saved id names the user's folder: one that is not a plain name is not taken back.
TEST_F(LoginDialogTest, ASavedIdThatIsNotAPlainNameIsIgnored) {
    // SAVE is 1, so only the form of the id can keep it out of the field. Used as a folder name,
    // "../../x" would climb two levels.
    kxtest::WriteFile(app_.file("Config/CommInfo.ini"), "[LOGIN]\nSAVE=1\nID=../../x\n");
    CLoginDlg dialog;
    dialog.InitDialog();
    EXPECT_EQ(dialog.IdEdit()->text(), "");
    dialog.SaveIdCheck()->setChecked(true);
    // This id has exactly eight half-width characters, so neither the field's length limit nor the
    // width rule stops it; the tick must still not get it stored.
    Login(dialog, "../..abc", "Zentiq2024");
    dialog.CloseButton()->click();
    EXPECT_EQ(CommInfo("LOGIN", "SAVE"), "0");
    EXPECT_EQ(CommInfo("LOGIN", "ID"), "");
}

TEST_F(LoginDialogTest, MustAgreeRunsTheAgreementAndEndsOnlyAfterAgreeing) {
    std::vector<std::string> opened;
    // Replaces the opening of documents while this object lives: the path is recorded and success
    // is reported, so no viewer starts.
    ScopedDocumentOpener opener([&](const std::string& path) {
        opened.push_back(path);
        return true;
    });
    // First try: the user declines to read; the dialog stays.
    runner_.boxAnswers = {platform::ui::kIdCancelButton};
    CLoginDlg dialog;
    dialog.InitDialog();
    Login(dialog, "zq100002", "Zentiq2024");
    EXPECT_EQ(dialog.result(), 0);
    ASSERT_EQ(runner_.boxes.size(), 1u);
    EXPECT_EQ(runner_.boxes[0], Text("15043"));

    // Second try: read both documents and agree.
    runner_.dialogSteps.push_back([&](QDialog& d) {
        // The cast to a reference throws if the login opened some other dialog, which fails the
        // test.
        auto& agreement = dynamic_cast<AgreeDocDlg&>(d);
        EXPECT_EQ(agreement.CloseButton()->text(), "閉じる");
        // The runner only calls this step and runs no dialog loop, so the step itself must pump
        // events until the document list has arrived.
        EXPECT_TRUE(kxtest::PumpUntil([&] { return agreement.Rows().size() == 2; }, 10000));
        for (int row = 0; row < 2; ++row) {
            // Checked before each row: the button is still disabled when one of the two documents
            // has been opened, and is enabled only after the loop.
            EXPECT_FALSE(agreement.AgreeButton()->isEnabled());
            agreement.OnConfirmDocument(row);
            EXPECT_TRUE(kxtest::PumpUntil([&] { return agreement.Rows()[row].opened; }, 10000));
        }
        EXPECT_TRUE(agreement.AgreeButton()->isEnabled());
        agreement.AgreeButton()->click();
        EXPECT_TRUE(kxtest::PumpUntil([&] { return agreement.result() != 0; }, 10000));
        // The agreement's own result is handed back as the modal result, and the login dialog
        // decides by it whether to end.
        return agreement.result();
    });
    // The scripted cancel was used up by the first try, so the runner now answers the question
    // with OK and the agreement opens.
    Login(dialog, "zq100002", "Zentiq2024");
    EXPECT_EQ(dialog.result(), platform::ui::kIdOkButton);
    EXPECT_EQ(opened.size(), 2u);
    for (const std::string& path : opened)
        EXPECT_EQ(path.rfind(app_.file("User/"), 0), 0u) << path;
    // One request covers both documents.
    ASSERT_EQ(Requests("login/SetAgreementDocumentIsAgree").size(), 1u);
}

// The same cancel answer that kept the dialog open for zq100002 lets this user in, because here
// the button means "later".
TEST_F(LoginDialogTest, UnreadDocumentsCanBeLeftForLater) {
    runner_.boxAnswers = {platform::ui::kIdCancelButton};
    CLoginDlg dialog;
    dialog.InitDialog();
    Login(dialog, "zq100004", "Zentiq2024");
    EXPECT_EQ(dialog.result(), platform::ui::kIdOkButton);
    ASSERT_EQ(runner_.cancelCaptions.size(), 1u);
    EXPECT_EQ(runner_.cancelCaptions[0], kLaterButtonCaption);
    // The agreement dialog was never reached, so its list was not asked for.
    EXPECT_TRUE(Requests("login/GetAgreementDocumentList").empty());
}

TEST_F(LoginDialogTest, ATimeOutOnlyEnablesTheButtonAgain) {
    CLoginDlg dialog;
    dialog.InitDialog();
    // Puts the button in the state it has while a request is under way; the handler is then called
    // directly, so no real time-out has to pass.
    dialog.LoginButton()->setEnabled(false);
    dialog.onTimeout({}, nullptr);
    EXPECT_TRUE(dialog.LoginButton()->isEnabled());
    EXPECT_TRUE(runner_.boxes.empty());
}

class LoginMaintenanceTest : public LoginDialogTest {
protected:
    // SetUp asks for the script after the object is fully built, so this override is the one the
    // broker gets.
    std::string GatewayScript() const override {
        // The replies are used in order: the first login is sent to /sorry/, the second to
        // /elsewhere/.
        return R"({"replies": {"login/Login": [{"redirect": "/sorry/"}, {"redirect": "/elsewhere/"}]}})";
    }
};

TEST_F(LoginMaintenanceTest, ARedirectToTheMaintenancePageShowsTheMaintenanceText) {
    CLoginDlg dialog;
    dialog.InitDialog();
    Login(dialog, "zq100001", "Zentiq2024");
    Login(dialog, "zq100001", "Zentiq2024");  // another address: nothing shown
    // Two logins but a single entry, which shows that the second redirect stayed silent.
    EXPECT_EQ(runner_.boxes, std::vector<std::string>{kLoginMaintenanceText});
    EXPECT_TRUE(dialog.LoginButton()->isEnabled());
    EXPECT_EQ(dialog.result(), 0);
}

TEST_F(LoginDialogTest, ANetworkFailureShowsTheNetworkText) {
    // Nothing listens on the gateway's address any more.
    broker_.reset();
    CLoginDlg dialog;
    dialog.InitDialog();
    Login(dialog, "zq100001", "Zentiq2024");
    ASSERT_FALSE(runner_.boxes.empty());
    // Only the last box is compared, so the test does not fix how many came before it.
    EXPECT_EQ(runner_.boxes.back(), Text("99991"));
    EXPECT_EQ(dialog.result(), 0);
}

}  // namespace
