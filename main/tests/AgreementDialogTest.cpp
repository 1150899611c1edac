// The agreement documents dialog against the simulated broker: the list, opening documents
// through the desktop's handler, agreeing, and the check-later presentation.

#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTableWidget>
#include <cstdlib>
#include <filesystem>

#include "LoginBrokerFixture.h"
#include "agreement/AgreeDocDlg.h"
#include "platform/core/AppPath.h"
#include "tradeagent-api/MappedMessage.h"

namespace {

class AgreementDialogTest : public logintest::LoginBrokerTest {
protected:
    void SetUp() override {
        LoginBrokerTest::SetUp();
        if (HasFatalFailure())
            return;
        ASSERT_NO_FATAL_FAILURE(kxtest::RequestLogin("zq100002", "Zentiq2024"));
    }

    // Opens the dialog (not modally) and waits for its list.
    void Open(AgreeDocDlg& dialog, bool later, std::size_t rows) {
        dialog.m_bLater = later;
        dialog.InitDialog();
        ASSERT_TRUE(kxtest::PumpUntil(
            [&] {
                return !Requests("login/GetAgreementDocumentList").empty() &&
                       dialog.Rows().size() == rows && VodavoZeverWnd()->GetWaitCount() == 0 &&
                       dialog.GetWaitCount() == 0;
            },
            10000));
    }
    void Confirm(AgreeDocDlg& dialog, int row) {
        const std::size_t before = Requests("login/GetAgreementDocumentPdf").size();
        dialog.OnConfirmDocument(row);
        ASSERT_TRUE(kxtest::PumpUntil(
            [&] {
                return Requests("login/GetAgreementDocumentPdf").size() > before &&
                       dialog.GetWaitCount() == 0;
            },
            10000));
    }

    std::vector<std::string> opened_;
    bool openerWorks_ = true;
    ScopedDocumentOpener opener_{[this](const std::string& path) {
        opened_.push_back(path);
        return openerWorks_;
    }};
};

TEST_F(AgreementDialogTest, EveryDocumentMustBeOpenedOnceBeforeAgreeing) {
    AgreeDocDlg dialog;
    Open(dialog, false, 2);
    EXPECT_EQ(dialog.Grid()->item(0, 1)->text(), "2024/01/01");
    EXPECT_FALSE(dialog.AgreeButton()->isEnabled());

    Confirm(dialog, 0);
    Confirm(dialog, 0);  // the same document again counts once
    EXPECT_EQ(opened_.size(), 2u);
    EXPECT_FALSE(dialog.AgreeButton()->isEnabled());
    EXPECT_EQ(dialog.Grid()->item(0, 3)->text(), "確認済み");

    Confirm(dialog, 1);
    EXPECT_TRUE(dialog.AgreeButton()->isEnabled());
    dialog.AgreeButton()->click();
    ASSERT_TRUE(kxtest::PumpUntil([&] { return dialog.result() != 0; }, 10000));
    EXPECT_EQ(dialog.result(), platform::ui::kIdOkButton);
    EXPECT_TRUE(dialog.m_bLater) << "the opener reads the flag as agreed";
    EXPECT_EQ(dialog.m_strHasAgreed, "1");
}

// Without a program for PDF files the user learns where each saved document is and can still
// agree once every document was shown that way.
TEST_F(AgreementDialogTest, WithoutAPdfProgramThePlaceOfTheSavedDocumentIsShown) {
    openerWorks_ = false;
    AgreeDocDlg dialog;
    Open(dialog, false, 2);
    Confirm(dialog, 0);
    ASSERT_EQ(opened_.size(), 1u);
    EXPECT_TRUE(std::filesystem::is_regular_file(opened_[0])) << opened_[0];
    // Saved in the logged-in user's own folder, not one every user of the install shares.
    EXPECT_EQ(std::filesystem::path(opened_[0]).parent_path(),
              std::filesystem::path(platform::GetAppPath()) / "User" / "zq100002");
    EXPECT_EQ(runner_.boxes, std::vector<std::string>{SavedDocumentText(opened_[0])});
    EXPECT_NE(runner_.boxes[0].find(opened_[0]), std::string::npos);
    EXPECT_TRUE(dialog.Rows()[0].opened);
    EXPECT_EQ(dialog.Grid()->item(0, 3)->text(), "確認済み");
    EXPECT_FALSE(dialog.AgreeButton()->isEnabled());
    Confirm(dialog, 1);
    EXPECT_TRUE(dialog.AgreeButton()->isEnabled());
    dialog.AgreeButton()->click();
    ASSERT_TRUE(kxtest::PumpUntil([&] { return dialog.result() != 0; }, 10000));
    EXPECT_EQ(dialog.result(), platform::ui::kIdOkButton);
}

// Guards against cut texts ("2024/02/…"): on the shown dialog every date, button and header of
// the list shows whole, before and after a document was opened, and so does every text above it.
TEST_F(AgreementDialogTest, ListAndTextsShowWhole) {
    AgreeDocDlg dialog;
    dialog.show();
    Open(dialog, false, 2);
    const auto checkFits = [&](const char* when) {
        QTableWidget* grid = dialog.Grid();
        for (int column = 1; column < grid->columnCount(); ++column) {
            EXPECT_GE(grid->columnWidth(column),
                      static_cast<QAbstractItemView*>(grid)->sizeHintForColumn(column))
                << when << ": column " << column << " cut: "
                << (grid->item(0, column) ? grid->item(0, column)->text().toStdString() : "");
            EXPECT_GE(grid->columnWidth(column), grid->horizontalHeader()->sectionSizeHint(column))
                << when << ": header " << column;
        }
        // The document name keeps the width the others leave, and nothing runs past the grid.
        EXPECT_GE(grid->columnWidth(0), 80) << when;
        EXPECT_LE(grid->horizontalHeader()->length(), grid->viewport()->width()) << when;
    };
    checkFits("listed");
    Confirm(dialog, 0);
    checkFits("opened");
    // The texts above the list show all their wrapped lines, one below the other.
    int bottom = 0;
    for (int32_t id : {1065, 1057, 1058, 1059, 1060, 1062, 1061}) {
        QLabel* text = dialog.Static(id);
        EXPECT_GE(text->height(), text->heightForWidth(text->width())) << id;
        EXPECT_GE(text->y(), bottom) << id;
        bottom = text->geometry().bottom() + 1;
    }
    EXPECT_GE(dialog.Grid()->y(), bottom);
    if (const char* dir = std::getenv("KX_RENDER_DIR"))
        dialog.grab().save(QString("%1/agreement.png").arg(dir));
}

TEST_F(AgreementDialogTest, CheckLaterPresentation) {
    AgreeDocDlg dialog;
    Open(dialog, true, 2);
    EXPECT_EQ(dialog.CloseButton()->text(), "後で確認");
    EXPECT_TRUE(dialog.Static(1061)->isHidden());
    EXPECT_FALSE(dialog.Static(1063)->isHidden());
    EXPECT_EQ(dialog.Static(1062)->text(), "");
    dialog.CloseButton()->click();
    EXPECT_EQ(dialog.result(), platform::ui::kIdCancelButton);
}

class AgreementScriptedListTest : public AgreementDialogTest {
protected:
    std::string GatewayScript() const override {
        return R"({"replies": {"login/GetAgreementDocumentList": [
            {"responseDateTime": "20240304090000000", "body": {"unreadDocumentList": [
              {"agreementDocumentId": "D0001", "agreementCategoryName": "A",
               "readingStartYmdDate": "20240304", "applyYmdDate": "20240401"},
              {"agreementDocumentId": "D0002", "agreementCategoryName": "B",
               "readingStartYmdDate": "20240305", "applyYmdDate": "20240401"}]}},
            {"body": {"unreadDocumentList": []}}]}})";
    }
};

// A document whose reading has not started must be opened but is not agreed to.
TEST_F(AgreementScriptedListTest, OnlyDocumentsWhoseReadingStartedAreAgreedTo) {
    AgreeDocDlg dialog;
    Open(dialog, false, 2);
    Confirm(dialog, 0);
    EXPECT_FALSE(dialog.AgreeButton()->isEnabled());
    Confirm(dialog, 1);
    ASSERT_TRUE(dialog.AgreeButton()->isEnabled());
    dialog.OnAgree();
    ASSERT_TRUE(kxtest::PumpUntil([&] { return dialog.result() != 0; }, 10000));
    const std::vector<std::string> sent = Requests("login/SetAgreementDocumentIsAgree");
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_NE(sent[0].find("D0001"), std::string::npos) << sent[0];
    EXPECT_EQ(sent[0].find("D0002"), std::string::npos) << sent[0];
}

TEST_F(AgreementScriptedListTest, AnEmptyListNeitherTrapsTheCustomerNorAsksForReading) {
    {
        AgreeDocDlg first;  // takes the scripted list of two
        Open(first, false, 2);
    }
    // Check later: "後で確認" becomes "閉じる"; nothing to agree to.
    AgreeDocDlg later;
    Open(later, true, 0);
    EXPECT_EQ(later.CloseButton()->text(), "閉じる");
    EXPECT_FALSE(later.AgreeButton()->isEnabled());

    // A customer who must agree can agree to the empty list, so the login can complete.
    AgreeDocDlg must;
    Open(must, false, 0);
    ASSERT_TRUE(must.AgreeButton()->isEnabled());
    must.OnAgree();
    ASSERT_TRUE(kxtest::PumpUntil([&] { return must.result() != 0; }, 10000));
    EXPECT_EQ(must.result(), platform::ui::kIdOkButton);
}

}  // namespace
