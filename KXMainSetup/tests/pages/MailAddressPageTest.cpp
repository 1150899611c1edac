/*
 * Drives the mail address page through its real widgets and compares what the page shows, sends
 * and stores with the test broker's state. A test waits until the addresses have loaded, types the
 * new address twice into the grid and presses the code button. The code dialog opens during that
 * press, so its script must be queued beforehand with ScriptCodeDialog. The script leaves its
 * findings in codeTitle_ and codeStayedOpen_, which the test reads after the press.
 */
#include "KXCommonLib/controls/CKXMaskedEdit.h"
#include "KXGridEx/grid/CKXGrid.h"
#include "setup/SetupDialogFixture.h"

namespace setuptest {
namespace {

constexpr int32_t kMailPage = 6007;
constexpr int32_t kKindCombo = 12056, kMailGrid = 8005;
constexpr int32_t kAuthCode = 1002, kCancel2 = 1003;
constexpr int32_t kCodeEdit = 15177, kCodeSet = 15178, kCodeBack = 15179;
constexpr const char* kMailUpdate = "account/UpdateAccount";

class MailAddressPageTest : public SetupDialogTest {
protected:
    static CKXGrid* Grid(QDialog& dialog) { return PageControl<CKXGrid>(dialog, kMailGrid); }
    // Types the text into the grid's edit cell as a person does: a click, the keys, Enter.
    static void TypeCell(QDialog& dialog, uint32_t row, const std::string& text) {
        CKXGrid* grid = Grid(dialog);
        ASSERT_NE(nullptr, grid);
        dialog.activateWindow();
        ASSERT_TRUE(kxtest::PumpUntil([&] { return dialog.isActiveWindow(); }));
        // cellRect counts the header rows and one leading column that GetCellValue leaves out, so
        // both indexes are shifted. With one header row, cell (2, 1) would be found at cellRect(3,
        // 2).
        const platform::ui::Rect cell = grid->cellRect(row + grid->GetHeaderRows(), 1 + 1);
        kxtest::MouseClick(grid->viewport(),
                           QPoint((cell.left + cell.right) / 2, (cell.top + cell.bottom) / 2));
        QWidget* editor = grid->GetActiveEdit();
        ASSERT_NE(nullptr, editor);
        // Selecting everything first makes the typed text replace the cell's old content, so one
        // cell can be retyped case after case.
        kxtest::KeyClick(editor, Qt::Key_A, Qt::ControlModifier);
        for (char c : text)
            kxtest::KeyClick(editor, Qt::Key_unknown, Qt::NoModifier, QString(QChar(c)));
        kxtest::KeyClick(editor, Qt::Key_Return);
    }
    // Waits for the account's addresses to show.
    static void WaitLoaded(QDialog& dialog) {
        // Cell (1, 1) holds the current address and stays empty until the account's data has
        // arrived. Typing before that could race with the page filling its grid.
        ASSERT_TRUE(kxtest::PumpUntil(
            [&] { return Grid(dialog) && !Grid(dialog)->GetCellValue(1, 1).empty(); }, 5000));
    }
    std::string MailCode() const {
        // Asks the broker for the code it holds for this login. LoginId() is virtual, so a derived
        // fixture with another account gets that account's code.
        return kxtest::JsonText(broker_->Admin("mail-code", "{\"loginId\":\"" + LoginId() + "\"}"),
                                "code");
    }
    std::string BrokerAddress(const char* kind) const {
        return BrokerStateJson()
            .value("mailAddresses")
            .toObject()
            .value(kind)
            .toString()
            .toStdString();
    }
    // The step of the code dialog: looks at it, types code, presses "設定" and, while it stays
    // open, presses "戻る"; records what it saw.
    void ScriptCodeDialog(const std::function<std::string()>& code) {
        // The step is stored and runs later, so code is captured by value. It is a function rather
        // than a string because the broker's code can only be read once the first request has been
        // made, when the dialog is already up.
        runner_.then([this, code](QDialog& dialog) {
            dialog.show();
            kxtest::PumpUntil([&] { return dialog.isVisible(); }, 2000);
            codeTitle_ = dialog.windowTitle().toStdString();
            auto* edit =
                dynamic_cast<CKXMaskedEdit*>(platform::ui::ChildWindowById(&dialog, kCodeEdit));
            EXPECT_NE(nullptr, edit);
            // A fatal assertion needs a function returning void, and this step returns the
            // dialog's code. The null edit is therefore reported by the expectation and left by
            // hand with 2.
            if (edit == nullptr)
                return 2;
            edit->setFocus();
            for (char c : code())
                kxtest::KeyClick(edit, Qt::Key_unknown, Qt::NoModifier, QString(QChar(c)));
            Click(platform::ui::ChildWindowById(&dialog, kCodeSet));
            // Still visible after the set button means the code was refused. The dialog must then
            // be closed with the back button, or the press that opened it would not return to the
            // test.
            codeStayedOpen_ = dialog.isVisible();
            if (codeStayedOpen_)
                Click(platform::ui::ChildWindowById(&dialog, kCodeBack));
            return static_cast<int>(dialog.result());
        });
    }
    std::string codeTitle_;
    bool codeStayedOpen_ = false;
};

TEST_F(MailAddressPageTest, OnlyTheCodeButtonAndTheSecondCancelShow) {
    Open(kMailPage, [&](QDialog& dialog) {
        WaitLoaded(dialog);
        for (int32_t id : {1, 2, kApply})
            EXPECT_FALSE(DialogControl(dialog, id)->isVisible()) << id;
        EXPECT_TRUE(DialogControl(dialog, kAuthCode)->isVisible());
        EXPECT_TRUE(DialogControl(dialog, kCancel2)->isVisible());
        // The mask keeps the first three characters before the @ and puts one star for each
        // further one: taro becomes tar*, and the eleven characters of taro.mobile become tar and
        // eight stars.
        EXPECT_EQ("tar*@example.invalid", Grid(dialog)->GetCellValue(1, 1));
        ChooseIndex(PageControl<QComboBox>(dialog, kKindCombo), 1);
        EXPECT_EQ("●第二メールアドレス", Grid(dialog)->GetCellValue(0, 0));
        EXPECT_EQ("tar********@example.invalid", Grid(dialog)->GetCellValue(1, 1));
        ClickButton(dialog, kCancel2);
        EXPECT_FALSE(dialog.isVisible());
    });
}

TEST_F(MailAddressPageTest, ThePagesChecksComeBeforeAnyRequest) {
    struct Case {
        std::string next, confirmation;
        std::string box;
    };
    // Each case gets past the checks of the cases before it and fails on its own. Two empty cells
    // give two messages in one box, each ending in a line break. The long address has 251 + 6 =
    // 257 characters, one more than the 256 named in its message.
    const Case cases[] = {
        {"", "",
         MasterManager()->GetErrorMessage("7001", "変更後") + "\n" +
             MasterManager()->GetErrorMessage("7001", "変更後（確認用）") + "\n"},
        {"nobody", "nobody", MasterManager()->GetErrorMessage("7010", "変更後")},
        {"a@example.com", "b@example.com",
         MasterManager()->GetErrorMessage("0021", "変更後のメールアドレス",
                                          "確認入力のメールアドレス")},
        {std::string(251, 'a') + "@x.com", std::string(251, 'a') + "@x.com",
         MasterManager()->GetErrorMessage("7003", "256")},
        // The second address as the new first one.
        {"taro.mobile@example.invalid", "taro.mobile@example.invalid", Text("7070")},
    };
    Open(kMailPage, [&](QDialog& dialog) {
        WaitLoaded(dialog);
        for (const Case& c : cases) {
            // Boxes() keeps growing over the whole test, so each case is measured against the
            // count before its own press: exactly one new box, and the last one is its own.
            const std::size_t before = Boxes().size();
            TypeCell(dialog, 2, c.next);
            TypeCell(dialog, 3, c.confirmation);
            ClickButton(dialog, kAuthCode);
            ASSERT_EQ(before + 1, Boxes().size()) << c.next;
            EXPECT_EQ(c.box, Boxes().back()) << c.next;
            // The button has to come back after a refusal, as the next case presses it again.
            EXPECT_TRUE(DialogControl(dialog, kAuthCode)->isEnabled());
        }
        ClickButton(dialog, kCancel2);
    });
    EXPECT_EQ(0u, Count(kMailUpdate));
}

TEST_F(MailAddressPageTest, TheRightCodeChangesTheAddressAfterAWrongAndAShortOne) {
    const std::string fresh = "new.taro@example.invalid";
    Open(kMailPage, [&](QDialog& dialog) {
        WaitLoaded(dialog);
        TypeCell(dialog, 2, fresh);
        TypeCell(dialog, 3, fresh);
        // Each script serves one opening of the dialog, so a new one is queued before every press
        // of the code button.
        ScriptCodeDialog([] { return std::string("12345"); });
        ClickButton(dialog, kAuthCode);  // a 5-digit code: 7047, then "戻る"
        EXPECT_TRUE(codeStayedOpen_);
        EXPECT_EQ("認証コード入力", codeTitle_);
        EXPECT_EQ(fresh, Grid(dialog)->GetCellValue(2, 1)) << "the typed addresses stay";
        ScriptCodeDialog([this] {
            const std::string code = MailCode();
            // Changes only the first digit, so the code is surely wrong but keeps its length and
            // passes the page's own check: 123456 becomes 923456, and 912345 becomes 012345.
            return std::string(code[0] == '9' ? "0" : "9") + code.substr(1);
        });
        ClickButton(dialog, kAuthCode);  // a wrong code: the server's refusal, then "戻る"
        EXPECT_TRUE(codeStayedOpen_);
        ScriptCodeDialog([this] { return MailCode(); });
        ClickButton(dialog, kAuthCode);  // the code the broker mailed
        EXPECT_FALSE(codeStayedOpen_);
        // Success reloads the page: the new address shows masked, new.taro as new and five stars,
        // and the typed cell is empty again.
        EXPECT_EQ("new*****@example.invalid", Grid(dialog)->GetCellValue(1, 1));
        EXPECT_EQ("", Grid(dialog)->GetCellValue(2, 1));
        ClickButton(dialog, kCancel2);
    });
    const std::vector<std::string> boxes = Boxes();
    // The accepted code adds no box, so there is one for the short code and one for the wrong
    // code.
    ASSERT_EQ(2u, boxes.size());
    EXPECT_EQ(MasterManager()->GetErrorMessage("7047", "認証コード") + "\n", boxes[0]);
    EXPECT_EQ(Text("0003006"), boxes[1]);
    EXPECT_EQ(fresh, BrokerAddress("0"));
    EXPECT_EQ("taro.mobile@example.invalid", BrokerAddress("1"));
    // Three first steps and two codes sent (the 5-digit one never left).
    const std::vector<QJsonObject> sent = RequestBodies(kMailUpdate);
    ASSERT_EQ(5u, sent.size());
    // The wire carries every field of the message; one the page did not set goes empty.
    EXPECT_EQ("", sent[0].value("authcode").toString());
    // In order, the five bodies are the first step of attempt one, the first step and wrong code
    // of attempt two, and the first step and right code of attempt three. Index 2 is thus the
    // wrong code and index 4 the right one.
    EXPECT_EQ(6, sent[2].value("authcode").toString().size());
    EXPECT_EQ("taro.mobile@example.invalid", sent[4].value("secondaryMailAddress").toString());
    // Only the successful attempt reports a setting kind; the two refused ones leave no trace
    // here.
    EXPECT_EQ((std::vector<uint64_t>{4}), OrderSettingKinds());
}

TEST_F(MailAddressPageTest, ACodeOlderThanThirtyBrokerMinutesIsRefused) {
    const std::string fresh = "late@example.invalid";
    Open(kMailPage, [&](QDialog& dialog) {
        WaitLoaded(dialog);
        TypeCell(dialog, 2, fresh);
        TypeCell(dialog, 3, fresh);
        // The code is read before the broker's clock moves, so it is the one that was mailed. The
        // step of 1860 seconds is 31 minutes, one past the limit.
        ScriptCodeDialog([this] {
            const std::string code = MailCode();
            broker_->Admin("step", "{\"seconds\":1860}");
            return code;
        });
        ClickButton(dialog, kAuthCode);
        EXPECT_TRUE(codeStayedOpen_);
        ClickButton(dialog, kCancel2);
    });
    EXPECT_EQ(std::vector<std::string>{Text("0003014")}, Boxes());
    EXPECT_EQ("taro@example.invalid", BrokerAddress("0"));
    EXPECT_TRUE(OrderSettingKinds().empty());
}

// Runs the same helpers with an account that has no second address.
class MailAddressOneAddressTest : public MailAddressPageTest {
protected:
    std::string LoginId() const override { return "tr02"; }
    std::string Password() const override { return "pw"; }
};

TEST_F(MailAddressOneAddressTest, NoSecondaryFieldsGoWithoutASecondAddress) {
    Open(kMailPage, [&](QDialog& dialog) {
        WaitLoaded(dialog);
        TypeCell(dialog, 2, "jiro.new@example.invalid");
        TypeCell(dialog, 3, "jiro.new@example.invalid");
        ScriptCodeDialog([this] { return MailCode(); });
        ClickButton(dialog, kAuthCode);
        ClickButton(dialog, kCancel2);
    });
    const std::vector<QJsonObject> sent = RequestBodies(kMailUpdate);
    // One accepted attempt makes two requests, the first step and the code. Both must leave the
    // second address empty.
    ASSERT_EQ(2u, sent.size());
    for (const QJsonObject& body : sent) {
        EXPECT_EQ("", body.value("secondaryMailAddress").toString());
        EXPECT_EQ("", body.value("confirmSecondaryMailAddress").toString());
    }
    EXPECT_EQ("jiro.new@example.invalid", BrokerAddress("0"));
}

}  // namespace
}  // namespace setuptest
