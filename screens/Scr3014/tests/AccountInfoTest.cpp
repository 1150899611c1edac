// The account information against the simulated broker: the chain at opening, the table's texts
// (masked and shortened addresses, the account kind), the account reply without addresses, and
// the partial refreshes the settings ask for.

#include <QImage>
#include <QString>
#include <cstdlib>
#include <memory>

#include "KXBizManager/login/MailAddressValue.h"
#include "KXCommonLib/theme/CThemeManager.h"
#include "KXCommonLib/theme/FontManager.h"
#include "KXGridEx/grid/CKXGrid.h"
#include "Scr3014Form.h"
#include "kxtest/ScreenOnBroker.h"
#include "platform/ui/Font.h"
#include "platform/ui/PainterContext.h"

namespace {

constexpr const char* kAccountPath = "account/GetAccountInfo";
constexpr const char* kLeveragePath = "account/GetLeverageCourseList";
constexpr const char* kAgreementPath = "login/GetAgreementInfo";

class AccountInfoTest : public kxtest::ScreenOnBrokerTest {
protected:
    // Waits for the agreement request because it is the last of the chain, then settles so that
    // its reply can reach the table. The count is a running total within a test: a second opening
    // has to pass 2.
    Scr3014Form* OpenAndWait(size_t agreements = 1) {
        form = Open<Scr3014Form>();
        // EXPECT rather than ASSERT, as GoogleTest's ASSERT macros need a function returning void.
        EXPECT_TRUE(WaitForRequests(kAgreementPath, agreements));
        Settle();
        return form;
    }
    std::string Cell(uint32_t row, uint32_t col) const {
        return form->Grid()->GetCellValue(row, col);
    }
    // Scripts the account replies: the broker's own first, then the body given for every later
    // request (an empty body: the broker's own throughout).
    void AccountReply(const std::string& body) {
        Script(std::string(R"({"replies":{"account/GetAccountInfo":[{"body":)") + body + "}]}}");
    }
    // Width of a text in the user font, as the table measures it.
    static int32_t Width(const std::string& text) {
        // Set up like ShowTable, with a one-pixel surface and font -1, so the widths can be
        // compared with the limit the form used.
        QImage surface(1, 1, QImage::Format_RGB32);
        platform::ui::PainterContext dc(surface);
        platform::ui::ScopedFont font(dc, FontManager()->GetFontObject(-1)->logical());
        return dc.textExtent(text).cx;
    }

    // Set again by each opening; a pointer from before Close() must not be used after it.
    Scr3014Form* form = nullptr;
};

TEST_F(AccountInfoTest, ChainsAccountCourseAndAgreementIntoTheTable) {
    OpenAndWait();
    EXPECT_EQ(1u, Count(kAccountPath));
    EXPECT_EQ(1u, Count(kLeveragePath));
    EXPECT_EQ(1u, Count(kAgreementPath));
    const char* const labels[4][2] = {{"ログインID", "第一メールアドレス"},
                                      {"お客さま名", "第二メールアドレス"},
                                      {"個人／法人", "レバレッジコース"},
                                      {"口座開設日", "説明書確認日時"}};
    for (uint32_t r = 0; r < 4; ++r) {
        EXPECT_EQ(labels[r][0], Cell(r, 0));
        EXPECT_EQ(labels[r][1], Cell(r, 2));
    }
    EXPECT_EQ("tr01", Cell(0, 1));
    EXPECT_EQ("試験 太郎", Cell(1, 1));
    EXPECT_EQ("個人", Cell(2, 1));
    EXPECT_EQ("2019/04/01", Cell(3, 1));
    // The local part has four characters: three are kept and the fourth is masked.
    EXPECT_EQ("tar*@example.invalid", Cell(0, 3));
    EXPECT_EQ("最大25倍コース", Cell(2, 3));
    // The form also has to pass the margin group on to the shared login data, not just show it.
    EXPECT_EQ("MARGIN25", LoginInfoManager()->GetAccountInfo()->marginGroupId);
}

TEST_F(AccountInfoTest, MasksEachLengthOfLocalPart) {
    struct Case {
        const char* address;
        const char* shown;
    };
    // Each hidden character becomes one star, so the length is kept. One character is hidden
    // entirely, two or three keep the first, and four or more keep the first three: "abcdefg"
    // becomes "abc****".
    const Case cases[] = {
        {"a@ex.jp", "*@ex.jp"},
        {"ab@ex.jp", "a*@ex.jp"},
        {"abc@ex.jp", "a**@ex.jp"},
        {"abcd@ex.jp", "abc*@ex.jp"},
        {"abcdefg@ex.jp", "abc****@ex.jp"},
        {"not an address", "not an address"},  // invalid: shown as it stands
        {"", "-"},
    };
    // Each text measures 10 against a width of 1000, so nothing is cut and only the masking is
    // tested.
    const MailTextWidth wide = [](std::string_view) { return 10; };
    for (const Case& c : cases)
        EXPECT_EQ(c.shown, MailDisplayText(MailAddressValue(c.address), wide, 1000)) << c.address;
}

TEST_F(AccountInfoTest, CutsALongAddressToTheColumnAndShowsTheCorporateKind) {
    const std::string longAddress =
        "customer.with.a.rather.long.name@subsidiary.department.example.co.jp";
    // Only the id "0" is listed, which leaves the second address empty, and MARGIN01 selects the
    // corporate kind.
    AccountReply(R"({"customerId":"C1","comCustNameKanji":"法人 口座","marginGroupId":"MARGIN01",
        "accountOpenYmdhmDateTime":"202001150900",
        "mailAddressList":[{"mailAddressId":"0","mailAddress":")" +
                 longAddress + R"("}]})");
    OpenAndWait();
    EXPECT_EQ("法人", Cell(2, 1));
    EXPECT_EQ("-", Cell(1, 3)) << "no second address";
    const std::string shown = Cell(0, 3);
    // Stops the test here if the text is too short, as size() - 3 would otherwise wrap around in
    // the substr below.
    ASSERT_GE(shown.size(), 3u);
    EXPECT_EQ("...", shown.substr(shown.size() - 3));
    // Three letters and then a star show that masking came before cutting: the cut text still
    // begins like a masked one.
    EXPECT_EQ("cus", shown.substr(0, 3));
    EXPECT_EQ('*', shown[3]);
    // The same sum as MailColumnWidth, core column 4 less the margin of 6; the two must change
    // together.
    const int32_t limit = form->Grid()->core().colWidth(4) - 6;
    EXPECT_LT(Width(shown), limit);
    // One character more would not have fitted.
    const std::string kept = shown.substr(0, shown.size() - 3);
    // A measure of 0 is below the width of 1, so this yields the whole masked address, uncut, to
    // compare with.
    const std::string masked = MailDisplayText(
        MailAddressValue(longAddress), [](std::string_view) { return 0; }, 1);
    // Ensures that the masked text has at least one character beyond the kept ones, which the next
    // line adds.
    ASSERT_LT(kept.size(), masked.size());
    // Together with the upper limit above, this proves the cut is the longest possible: one more
    // character plus "..." would reach the limit.
    EXPECT_GE(Width(masked.substr(0, kept.size() + 1) + "..."), limit);
}

// Guards the account reply without a mail list, which ended the chain and left the table
// empty: the chain goes on and both addresses show "-".
TEST_F(AccountInfoTest, AnAccountWithoutMailAddressesStillFillsTheTable) {
    AccountReply(R"({"customerId":"C1","comCustNameKanji":"試験 花子","marginGroupId":"MARGIN25",
        "accountOpenYmdhmDateTime":"202001150900"})");
    OpenAndWait();
    // A course request shows that the chain went past the account reply despite the absent list.
    EXPECT_EQ(1u, Count(kLeveragePath));
    EXPECT_EQ("試験 花子", Cell(1, 1));
    EXPECT_EQ("-", Cell(0, 3));
    EXPECT_EQ("-", Cell(1, 3));
    EXPECT_EQ("最大25倍コース", Cell(2, 3));
}

TEST_F(AccountInfoTest, MailChangesRefreshTheTableAloneAndCourseChangesTheCourse) {
    // The first reply for each path is left to the simulated broker, so opening shows the usual
    // values; the scripted bodies answer the second request.
    Script(R"({"replies":{"account/GetAccountInfo":[{"simulate":true},
        {"body":{"customerId":"C0000001","comCustNameKanji":"試験 太郎","marginGroupId":"MARGIN25",
                 "accountOpenYmdhmDateTime":"201904011030",
                 "mailAddressList":[{"mailAddressId":"0","mailAddress":"new@example.jp"}]}}],
        "account/GetLeverageCourseList":[{"simulate":true},
        {"body":{"marginGroupList":[{"marginGroupName":"最大10倍コース","isSelected":"1"}]}}]}})");
    OpenAndWait();
    EXPECT_EQ("tar*@example.invalid", Cell(0, 3));

    form->OnChangeUserInfo(Scr3014Form::kMailAddressChanged);
    // OnChangeUserInfo only sends. The test has to wait for the request and then settle before the
    // new cells can be read.
    ASSERT_TRUE(WaitForRequests(kAccountPath, 2));
    Settle();
    // "new" has three characters, so only the first is kept.
    EXPECT_EQ("n**@example.jp", Cell(0, 3));
    // The new reply lists no second address, and the cell shows that instead of any earlier value.
    EXPECT_EQ("-", Cell(1, 3));
    // Still 1 from the opening: a mail change must not run on into the course and agreement
    // requests.
    EXPECT_EQ(1u, Count(kLeveragePath));
    EXPECT_EQ(1u, Count(kAgreementPath));

    form->OnChangeUserInfo(Scr3014Form::kLeverageCourseChanged);
    // The agreement request is the last step after a course change, so waiting for it covers the
    // course request too.
    ASSERT_TRUE(WaitForRequests(kAgreementPath, 2));
    Settle();
    // Still 2: a course change starts behind the account step.
    EXPECT_EQ(2u, Count(kAccountPath));
    EXPECT_EQ(2u, Count(kLeveragePath));
    EXPECT_EQ("最大10倍コース", Cell(2, 3));

    form->OnChangeUserInfo(3);  // other kinds: nothing
    // With no request to wait for, the settling time gives a wrongly sent one the chance to show
    // up in the counts.
    Settle();
    EXPECT_EQ(2u, Count(kAccountPath));
    EXPECT_EQ(2u, Count(kLeveragePath));
}

TEST_F(AccountInfoTest, AFailedStepEndsTheChainAndKeepsTheTable) {
    Script(R"({"replies":{"account/GetLeverageCourseList":[{"status":"NG","errors":[
        {"errorLevelType":"2","errorCode":"XX-0000002","errorMessage":"コースを取得できません"}]}]}})");
    // Opened directly because OpenAndWait expects an agreement request, which never comes in this
    // test.
    form = Open<Scr3014Form>();
    ASSERT_TRUE(WaitForRequests(kLeveragePath, 1));
    Settle(500);
    EXPECT_EQ(0u, Count(kAgreementPath));
    // Comparing the whole list also proves that the failure is shown once and nothing else is.
    EXPECT_EQ(std::vector<std::string>{"コースを取得できません"}, Boxes());
    // The login id needs no reply, so an empty cell here means the value cells were not written at
    // all.
    EXPECT_EQ("", Cell(0, 1));
}

TEST_F(AccountInfoTest, DrawsInBothThemes) {
    for (const int32_t theme : {0, 1}) {
        SCOPED_TRACE("theme " + std::to_string(theme));
        ThemeManager()->ChangeTheme(theme);
        ThemeManager()->ChangeThemeImage(theme);
        // The requests of both rounds add up: theme 0 waits for 1 agreement request, theme 1 for
        // 2.
        OpenAndWait(theme + 1);
        frame_.resize(form->size());
        frame_.show();
        Settle(200);
        const QImage shot = frame_.grab().toImage();
        // Picks a point towards the end of the first label column, which is 120 wide, because the
        // pixel must show the background and not the label's text.
        const QPoint label = form->Grid()->mapTo(&frame_, QPoint(112, 10));
        const platform::ui::ColorRef back = ThemeManager()->GetColor(142, theme);
        // The colour keeps red in the lowest byte and blue in the third, the reverse of the usual
        // hex notation, so the bytes are taken apart for QColor.
        EXPECT_EQ(QColor(back & 0xFF, (back >> 8) & 0xFF, (back >> 16) & 0xFF).name(),
                  shot.pixelColor(label).name());
        // The picture is saved only when the variable is set; the colour check above runs either
        // way.
        if (const char* dir = std::getenv("KX_RENDER_DIR"))
            shot.save(QString("%1/account-info-theme%2.png").arg(dir).arg(theme));
        // The form is closed before the next round, so that each theme is drawn by a newly opened
        // one.
        Close();
        frame_.hide();
    }
    // The theme belongs to a shared manager that outlives this test, so theme 0 is set again for
    // the tests that follow.
    ThemeManager()->ChangeTheme(0);
    ThemeManager()->ChangeThemeImage(0);
}

}  // namespace
