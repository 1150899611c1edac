// The withdrawal instruction screen against the simulated broker: the limit and the list at
// start, the two layouts, the entry checks, registration and cancellation through the real
// confirmation and receipt dialogs, and what a lost answer leads to.

#include <QJsonArray>

#include "KXCommonLib/text/KXCommonUtil.h"

#include "WithdrawalFixture.h"

namespace withdrawaltest {
namespace {

constexpr int32_t kConfirm = Scr4001Form::kIdConfirm;
constexpr int32_t kClear = Scr4001Form::kIdClear;
constexpr int32_t kCancel = Scr4001Form::kIdCancel;

TEST_F(WithdrawalTest, StartAsksForTheLimitThenTheListAndShowsTheInputLayout) {
    ASSERT_NO_FATAL_FAILURE(OpenScreen());
    ASSERT_EQ(1u, Count("asset/GetWithdrawalLimit"));
    const std::vector<QJsonObject> lists = Bodies("asset/GetWithdrawalList");
    ASSERT_EQ(1u, lists.size());
    EXPECT_EQ("JPY", lists[0]["currency"].toString());
    EXPECT_EQ(8, lists[0]["withdrawalExpectYmdDate"].toString().size());
    const QJsonArray states = lists[0]["withdrawalStatusTypeList"].toArray();
    ASSERT_EQ(1, states.size());
    // The limit's answer came before the list was asked for: the list names its date.
    EXPECT_EQ(GetDateString(lists[0]["withdrawalExpectYmdDate"].toString().toStdString()),
              form_->InputGrid()->GetCellValue(0, 1));

    EXPECT_EQ("0", form_->AmountText());
    EXPECT_EQ("0", Entry());
    EXPECT_EQ("出金指示額", Label());
    EXPECT_EQ("3,000,000 円", form_->InputGrid()->GetCellValue(1, 1));
    EXPECT_TRUE(form_->InputGrid()->isVisible());
    EXPECT_FALSE(form_->RegisteredGrid()->isVisible());
    EXPECT_FALSE(form_->Static(12036)->isVisible());
    EXPECT_TRUE(Enabled(kConfirm));
    EXPECT_TRUE(Enabled(kClear));
    EXPECT_FALSE(Enabled(kCancel));
}

// Answers of the gateway as the list and the limit may give them.
TEST_F(WithdrawalTest, RegisteredAmountsLimitsAndSeveralRecords) {
    ASSERT_NO_FATAL_FAILURE(Script(R"({"replies": {
        "asset/GetWithdrawalLimit": [{"body": {"withdrawableLimit": "123456.78",
                                               "withdrawalExpectYmdDate": "20261217"}}],
        "asset/GetWithdrawalList": [
            {"body": {"withdrawalList": []}},
            {"body": {"withdrawalList": [
                {"withdrawalId": "W1", "withdrawalStatusType": "0", "withdrawalAmount": "-50000",
                 "withdrawalAcceptDatetime": "20261214101500",
                 "withdrawalExpectYmdDate": "20261217", "withdrawDuePlus1Date": "20261218",
                 "withdrawalType": "1"},
                {"withdrawalId": "W2", "withdrawalStatusType": "0", "withdrawalAmount": "-70000",
                 "withdrawalAcceptDatetime": "20261214111500",
                 "withdrawalExpectYmdDate": "20261217", "withdrawDuePlus1Date": "20261218",
                 "withdrawalType": "1"}]}},
            {"body": {"withdrawalList": [
                {"withdrawalId": "W3", "withdrawalStatusType": "0",
                 "withdrawalAmount": "-99999999999", "withdrawalAcceptDatetime": "20261214101500",
                 "withdrawalExpectYmdDate": "20261217", "withdrawDuePlus1Date": "20261218",
                 "withdrawalType": "1"}]}}]}})"));
    ASSERT_NO_FATAL_FAILURE(OpenScreen());
    EXPECT_EQ("123,456 円", form_->InputGrid()->GetCellValue(1, 1));
    EXPECT_EQ("2026/12/17", form_->InputGrid()->GetCellValue(0, 1));
    EXPECT_EQ("0", Entry());

    // Of several records the first is kept and shown, its amount negated.
    ASSERT_NO_FATAL_FAILURE(OpenScreen());
    ASSERT_EQ(1u, form_->Withdrawals().size());
    EXPECT_EQ("50000", form_->AmountText());
    EXPECT_FALSE(form_->InputGrid()->isVisible());
    EXPECT_TRUE(form_->RegisteredGrid()->isVisible());
    for (int32_t id : {12036, 12037, 12038})
        EXPECT_TRUE(form_->Static(id)->isVisible()) << id;
    CKXGrid& registered = *form_->RegisteredGrid();
    const char* values[] = {"2026/12/18", "2026/12/17", "W1", "50,000 円", "2026/12/14 10:15:00"};
    for (uint32_t row = 0; row < 5; ++row)
        EXPECT_EQ(values[row], registered.GetCellValue(row, 1)) << row;
    EXPECT_FALSE(Enabled(kConfirm));
    EXPECT_FALSE(Enabled(kClear));
    EXPECT_TRUE(Enabled(kCancel));
    // The notes stand under the registered table, in their order.
    EXPECT_GT(form_->Static(12031)->y(), registered.QWidget::geometry().bottom());
    for (int32_t id = 12032; id <= 12035; ++id)
        EXPECT_GT(form_->Static(id)->y(), form_->Static(id - 1)->y()) << id;

    // An amount past the 32-bit range is held exactly (it once went through a 32-bit number).
    ASSERT_NO_FATAL_FAILURE(OpenScreen());
    EXPECT_EQ("99999999999", form_->AmountText());
    EXPECT_EQ("99,999,999,999 円", form_->RegisteredGrid()->GetCellValue(3, 1));
}

TEST_F(WithdrawalTest, EntryChecksShowTheirMessagesAndMarkTheLabel) {
    ASSERT_NO_FATAL_FAILURE(OpenScreen());
    const std::string range =
        MasterManager()->GetErrorMessage("7007", "出金指示額", "1", "99,999,999,999") + "\n";
    // 0, and an emptied entry.
    for (const char* typed : {"0", ""}) {
        SCOPED_TRACE(typed);
        const size_t shown = Boxes().size();
        TypeAmount(typed);
        Click(kConfirm);
        ASSERT_EQ(shown + 1, Boxes().size());
        EXPECT_EQ(range, Boxes().back());
        EXPECT_EQ("出金指示額*", Label());
        EXPECT_EQ(186, form_->AmountLabelColor());
        EXPECT_TRUE(dialogFrame_.Opened().empty());
        EXPECT_TRUE(Enabled(kConfirm));
    }
    // "クリア" empties the entry and puts the label back.
    Click(kClear);
    EXPECT_EQ("", Entry());
    EXPECT_EQ("出金指示額", Label());
    EXPECT_EQ(141, form_->AmountLabelColor());
    // The cell takes digits only: a typed point never reaches it.
    TypeAmount("1.5");
    Click(kConfirm);
    EXPECT_EQ("15", form_->AmountText());
    EXPECT_EQ(0u, Count("asset/RequestFxEWithdrawal"));
    // A point can reach the cell only as the program's own value; it is refused with both
    // messages, in their order.
    form_->InputGrid()->SetCellValue(2, 1, ".");
    const size_t shown = Boxes().size();
    Click(kConfirm);
    ASSERT_EQ(shown + 1, Boxes().size());
    EXPECT_EQ(MasterManager()->GetErrorMessage("7012", "出金指示額") + "\n" + range,
              Boxes().back());
}

TEST_F(WithdrawalTest, ElevenNinesAreSentAndTheBrokersOverLimitAnswerGivesTheButtonBack) {
    ASSERT_NO_FATAL_FAILURE(OpenScreen());
    TypeAmount("99999999999");
    AnswerDialog(12017);  // "出金指示"
    Click(kConfirm);
    ASSERT_TRUE(WaitForRequests("asset/RequestFxEWithdrawal", 1));
    ASSERT_TRUE(Idle());
    ASSERT_EQ(1u, seen_.size());
    EXPECT_EQ("4002", seen_[0].screenNo);
    EXPECT_EQ("99,999,999,999 円", seen_[0].values[1]);
    const std::vector<QJsonObject> sent = Bodies("asset/RequestFxEWithdrawal");
    EXPECT_EQ("99999999999", sent[0]["withdrawalAmount"].toString());
    EXPECT_EQ("JPY", sent[0]["currency"].toString());
    EXPECT_EQ("1", sent[0]["withdrawalType"].toString());
    EXPECT_EQ("6", sent[0]["tradeChannelType"].toString());
    ASSERT_FALSE(Boxes().empty());
    EXPECT_EQ(MasterManager()->GetErrorMessage("9001"), Boxes().back());
    EXPECT_TRUE(Enabled(kConfirm));
    EXPECT_EQ(0u, RegisteredAtBroker());
}

TEST_F(WithdrawalTest, BackSendsNothingAndKeepsTheEntry) {
    ASSERT_NO_FATAL_FAILURE(OpenScreen());
    TypeAmount("50000");
    AnswerDialog(12018);  // "戻る"
    Click(kConfirm);
    ASSERT_EQ(std::vector<std::string>{"4002"}, dialogFrame_.Opened());
    Settle();
    EXPECT_EQ(0u, Count("asset/RequestFxEWithdrawal"));
    EXPECT_TRUE(Enabled(kConfirm));
    EXPECT_EQ("50000", form_->AmountText());
    EXPECT_EQ("50000", Entry());
}

TEST_F(WithdrawalTest, RegistrationAndCancellationPassTheirDialogsAndReachTheBroker) {
    ASSERT_NO_FATAL_FAILURE(OpenScreen());
    TypeAmount("50000");
    AnswerDialog(12017);  // confirmation: "出金指示"
    AnswerDialog(12017);  // receipt: "閉じる"
    Click(kConfirm);
    ASSERT_TRUE(WaitForRequests("asset/RequestFxEWithdrawal", 1));
    ASSERT_TRUE(kxtest::PumpUntil([&] { return !dialogFrame_.isVisible(); }, 10000));
    ASSERT_EQ((std::vector<std::string>{"4002", "4004"}), dialogFrame_.Opened());
    EXPECT_EQ("出金指示", seen_[0].okText);
    EXPECT_EQ("閉じる", seen_[1].okText);
    EXPECT_EQ(1u, RegisteredAtBroker());

    // Opened again, the screen shows the instruction; its cancellation runs the other pair.
    ASSERT_NO_FATAL_FAILURE(OpenScreen());
    EXPECT_EQ("50000", form_->AmountText());
    // Its dates are the date the request was for, the one the confirmation showed (guards an
    // instruction for the 17th that came back as due on the 18th).
    const std::string requested =
        GetDateString(Bodies("asset/RequestFxEWithdrawal")[0]["withdrawalExpectYmdDate"]
                          .toString()
                          .toStdString());
    EXPECT_EQ(requested, seen_[0].values[0]);
    EXPECT_EQ(requested, form_->RegisteredGrid()->GetCellValue(0, 1));  // "出金予定日"
    EXPECT_EQ(requested, form_->RegisteredGrid()->GetCellValue(1, 1));  // "受渡日"
    const std::string id = form_->RegisteredGrid()->GetCellValue(2, 1);
    AnswerDialog(12017);  // cancel confirmation: "取消実行"
    AnswerDialog(12017);  // cancel receipt: "閉じる"
    Click(kCancel);
    ASSERT_TRUE(WaitForRequests("asset/CancelFxEWithdrawal", 1));
    ASSERT_TRUE(kxtest::PumpUntil([&] { return !dialogFrame_.isVisible(); }, 10000));
    ASSERT_EQ((std::vector<std::string>{"4002", "4004", "4005", "4006"}), dialogFrame_.Opened());
    EXPECT_EQ("取消実行", seen_[2].okText);
    EXPECT_EQ(id, seen_[2].values[2]);
    EXPECT_EQ("50,000 円", seen_[2].values[3]);
    EXPECT_EQ(id.c_str(), Bodies("asset/CancelFxEWithdrawal")[0]["withdrawalId"].toString());
    // The cancel receipt empties the amount and the entry before the screen closes.
    EXPECT_EQ("", form_->AmountText());
    EXPECT_EQ("", Entry());
    EXPECT_EQ(0u, RegisteredAtBroker());
}

// A withdrawal whose answer was lost on the way back went through at the broker: the screen
// gives the button back, reads the list again and shows the registered instruction, so the same
// amount is not offered for sending a second time. (It once stayed on the input layout with the
// entry ready to send again.)
TEST_F(WithdrawalTest, ALostAnswerReadsTheListAgainAndShowsWhatWentThrough) {
    ASSERT_NO_FATAL_FAILURE(OpenScreen());
    ASSERT_NO_FATAL_FAILURE(Script(
        R"({"replies": {"asset/RequestFxEWithdrawal": [{"simulate": true, "http": 500}]}})"));
    TypeAmount("50000");
    AnswerDialog(12017);
    Click(kConfirm);
    ASSERT_TRUE(WaitForRequests("asset/RequestFxEWithdrawal", 1));
    ASSERT_TRUE(WaitForRequests("asset/GetWithdrawalList", 2));
    ASSERT_TRUE(Idle());
    EXPECT_EQ(1u, RegisteredAtBroker());
    EXPECT_EQ((std::vector<std::string>{"4002"}), dialogFrame_.Opened());
    EXPECT_TRUE(form_->RegisteredGrid()->isVisible());
    EXPECT_EQ("50,000 円", form_->RegisteredGrid()->GetCellValue(3, 1));
    EXPECT_FALSE(Enabled(kConfirm));
    EXPECT_TRUE(Enabled(kCancel));
    // The input layout had shortened the frame; the registered layout has it whole again, so
    // "取消" is in view.
    CKXButton* cancel = form_->Button(kCancel);
    EXPECT_LE(cancel->geometry().bottom(), dialogFrame_.height());
}

TEST_F(WithdrawalTest, ALostCancelAnswerReadsTheListAgain) {
    ASSERT_NO_FATAL_FAILURE(
        Script(R"({"replies": {"asset/RequestFxEWithdrawal": [{"simulate": true}]}})"));
    ASSERT_NO_FATAL_FAILURE(OpenScreen());
    TypeAmount("40000");
    AnswerDialog(12017);
    AnswerDialog(12017);
    Click(kConfirm);
    ASSERT_TRUE(kxtest::PumpUntil([&] { return !dialogFrame_.isVisible(); }, 10000));
    ASSERT_EQ(1u, RegisteredAtBroker());

    ASSERT_NO_FATAL_FAILURE(OpenScreen());
    ASSERT_NO_FATAL_FAILURE(
        Script(R"({"replies": {"asset/CancelFxEWithdrawal": [{"simulate": true, "http": 500}]}})"));
    const size_t lists = Count("asset/GetWithdrawalList");
    AnswerDialog(12017);
    Click(kCancel);
    ASSERT_TRUE(WaitForRequests("asset/CancelFxEWithdrawal", 1));
    ASSERT_TRUE(WaitForRequests("asset/GetWithdrawalList", lists + 1));
    ASSERT_TRUE(Idle());
    EXPECT_EQ(0u, RegisteredAtBroker());
    // Nothing is registered any more: the input layout is back, the cancel button off.
    EXPECT_TRUE(form_->InputGrid()->isVisible());
    EXPECT_FALSE(form_->RegisteredGrid()->isVisible());
    EXPECT_EQ("0", form_->AmountText());
    EXPECT_FALSE(Enabled(kCancel));
    EXPECT_TRUE(Enabled(kConfirm));
}

}  // namespace
}  // namespace withdrawaltest
