// The withdrawal confirmation and receipt dialog in its four modes, in both themes: what it shows
// of the opener's record, which controls are in view and how tall it is; and the real plug-in
// run as a modal dialog screen, answered by a click on its buttons. With KX_SCREEN_PICTURES set
// to a folder the renderings are kept there as PNG files.

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QImage>
#include <cstdlib>
#include <string>

#include "KXBizManager/records/CCashOutResponseInfo.h"
#include "KXCommonLib/controls/CKXButton.h"
#include "KXCommonLib/controls/CKXStatic.h"
#include "KXCommonLib/frames/CKXDialogWnd.h"
#include "KXCommonLib/link/CDataLinkManager.h"
#include "KXCommonLib/menus/CMenuManager.h"
#include "KXCommonLib/screens/KXScreenMessages.h"
#include "KXCommonLib/theme/CThemeManager.h"
#include "KXCommonLib/theme/FontManager.h"
#include "KXGridEx/grid/CKXGrid.h"
#include "Scr4002Form.h"
#include "kxtest/TestApp.h"
#include "kxtest/WindowInput.h"
#include "platform/core/AppPath.h"
#include "platform/core/MessageWindow.h"
#include "platform/core/QtMessagePump.h"
#include "platform/ui/Dialog.h"

namespace {

constexpr const char* kLinkMode = "LINK_CASHOUT_CONFIRM_ACCEPT";
constexpr const char* kLinkRecord = "LINK_CASHOUTRESPONSE_INFO";

CCashOutResponseInfo Record() {
    CCashOutResponseInfo info;
    info.withdrawalId = "W0000042";
    info.acceptDateTime = "2026/12/14 10:15:00";
    info.amount = "1234567";
    info.expectDate = "2026/12/17";
    info.deliveryDate = "2026/12/18";
    return info;
}

// Stores the two items as the withdrawal screen does before it opens the dialog.
void HandOver(const std::string& mode, CCashOutResponseInfo* record) {
    DataLinkManager()->SetLinkDataItem(0, kLinkMode, mode, 1, 0);
    DataLinkManager()->SetLinkDataItemPtr(0, kLinkRecord, record, 1, 0);
}

class WithdrawalDialogTest : public ::testing::Test {
protected:
    void SetUp() override {
        kxtest::TestApp();
        platform::SetAppPathForTesting(KX_DIST_DIR);
        FontManager()->ChangeFont(2);
    }
    void TearDown() override {
        ThemeManager()->ChangeTheme(0);
        ThemeManager()->ChangeThemeImage(0);
    }

    // The dialog's form made and first updated in a host, as the dialog window does it.
    std::unique_ptr<Scr4002Form> Open(const std::string& mode, CCashOutResponseInfo* record) {
        HandOver(mode, record);
        auto form = std::make_unique<Scr4002Form>();
        EXPECT_TRUE(form->CreateForm(&host_));
        form->OnInitialUpdate();
        host_.resize(form->size());
        host_.show();
        return form;
    }

    static void Keep(QWidget& form, const std::string& name) {
        if (const char* folder = std::getenv("KX_SCREEN_PICTURES"))
            form.grab().toImage().save(QString::fromStdString(std::string(folder) + "/" + name));
    }

    platform::QtMessagePump pump_;
    QWidget host_;
};

std::string Cell(CKXGrid& grid, uint32_t row, uint32_t col) {
    return grid.GetCellValue(row, col);
}

// Table rows whose greater part lies inside the grid's height (grid row 0 is the grid's header
// row).
int RowsInView(CKXGrid& grid) {
    int top = 0;
    int rows = 0;
    // The core counts its rows like the grid kit: 0 to rowCount(), both included.
    for (int32_t row = 0; row <= grid.core().rowCount(); ++row) {
        if (grid.core().isRowHidden(row))
            continue;
        if (row > 0 && top + grid.core().rowHeight(row) / 2 < grid.height())
            ++rows;
        top += grid.core().rowHeight(row);
    }
    return rows;
}

TEST_F(WithdrawalDialogTest, EachModeShowsItsRowsTextsAndButtonsInBothThemes) {
    const struct {
        const char* mode;
        const char* message;
        const char* ok;
        bool tableShown;
        int rowsInView;
        bool backShown;
        int height;
    } cases[] = {
        {"1", "内容をご確認のうえ、出金指示ボタンを押してください。", "出金指示", true, 2, true,
         Scr4002Form::kTemplateHeight - 60},
        {"2", "出金指示を受付ました。", "閉じる", false, 0, false,
         Scr4002Form::kTemplateHeight - 100},
        {"3", "内容をご確認のうえ、取消実行ボタンを押してください。", "取消実行", true, 5, true,
         Scr4002Form::kTemplateHeight},
        {"4", "出金指示の取消を受付ました。", "閉じる", false, 0, false,
         Scr4002Form::kTemplateHeight - 100},
    };
    for (const int theme : {0, 1}) {
        ThemeManager()->ChangeTheme(theme);
        ThemeManager()->ChangeThemeImage(theme);
        for (const auto& c : cases) {
            SCOPED_TRACE(std::string("mode ") + c.mode + " theme " + std::to_string(theme));
            CCashOutResponseInfo record = Record();
            auto form = Open(c.mode, &record);
            form->ChangeTheme(theme);
            EXPECT_EQ(c.mode, form->Mode());
            EXPECT_EQ(c.message, form->MessageLabel()->GetWindowText());
            EXPECT_EQ(c.ok, form->OkButton()->GetWindowText());
            EXPECT_TRUE(form->OkButton()->isVisible());
            EXPECT_EQ(c.backShown, form->BackButton()->isVisible());
            EXPECT_EQ(c.backShown, form->BackButton()->isEnabled());
            EXPECT_EQ(c.tableShown, form->Grid()->isVisible());
            EXPECT_EQ(!c.tableShown, form->NoteLabel()->isVisible());
            EXPECT_EQ(c.height, form->height());
            EXPECT_EQ(c.height, form->GetDesignRect().height());
            if (c.tableShown)
                EXPECT_EQ(c.rowsInView, RowsInView(*form->Grid()));
            else
                EXPECT_EQ("振替出金画面にて内容を必ずご確認ください。",
                          form->NoteLabel()->GetWindowText());
            // The buttons sit under what is shown (5 pixels under the note of a receipt) and
            // inside the form.
            const QWidget* above =
                c.tableShown ? static_cast<QWidget*>(form->Grid()) : form->NoteLabel();
            if (c.tableShown)
                EXPECT_GE(form->OkButton()->y(), above->geometry().bottom() + 1 + 5);
            else
                EXPECT_EQ(above->geometry().bottom() + 1 + 5, form->OkButton()->y());
            EXPECT_EQ(form->OkButton()->y(), form->BackButton()->y());
            EXPECT_LE(form->OkButton()->geometry().bottom(), form->height());
            Keep(*form, std::string("withdrawal_dialog_mode") + c.mode + "_theme" +
                            std::to_string(theme) + ".png");
        }
    }
}

TEST_F(WithdrawalDialogTest, TheTableShowsTheRecordByMode) {
    CCashOutResponseInfo record = Record();
    auto confirm = Open("1", &record);
    CKXGrid& one = *confirm->Grid();
    EXPECT_EQ("出金予定日", Cell(one, 0, 0));
    EXPECT_EQ("2026/12/17", Cell(one, 0, 1));
    EXPECT_EQ("出金指示額", Cell(one, 1, 0));
    EXPECT_EQ("1,234,567 円", Cell(one, 1, 1));
    for (uint32_t row = 2; row < 5; ++row)
        EXPECT_EQ("", Cell(one, row, 1)) << row;
    confirm.reset();

    auto cancel = Open("3", &record);
    CKXGrid& three = *cancel->Grid();
    const char* labels[] = {"出金予定日", "受渡日", "出金指示番号", "出金指示額",
                            "出金指示受付日時"};
    const char* values[] = {"2026/12/17", "2026/12/18", "W0000042", "1,234,567 円",
                            "2026/12/14 10:15:00"};
    for (uint32_t row = 0; row < 5; ++row) {
        EXPECT_EQ(labels[row], Cell(three, row, 0)) << row;
        EXPECT_EQ(values[row], Cell(three, row, 1)) << row;
    }
    cancel.reset();

    // Amounts past the 32-bit range are shown as they stand.
    record.amount = "99999999999";
    auto large = Open("1", &record);
    EXPECT_EQ("99,999,999,999 円", Cell(*large->Grid(), 1, 1));
}

TEST_F(WithdrawalDialogTest, WithoutARecordTheTableStaysEmptyInEveryMode) {
    for (const char* mode : {"1", "2", "3", "4"}) {
        SCOPED_TRACE(mode);
        auto form = Open(mode, nullptr);
        for (uint32_t row = 0; row < 5; ++row)
            for (uint32_t col = 0; col < 2; ++col)
                EXPECT_EQ("", Cell(*form->Grid(), row, col)) << row << "," << col;
        // The item was read once: a later link event finds nothing and changes nothing.
        form->OnLinkDataEvent(kLinkRecord);
        EXPECT_EQ("", Cell(*form->Grid(), 0, 1));
    }
}

// The plug-in as the framework runs it: screen "4005" from the menu definition, a modal dialog
// answered by a click on "戻る"; the opener hears result 2 for "4005".
TEST_F(WithdrawalDialogTest, ThePluginRunsAsADialogScreenAndBackAnswersTwo) {
    std::vector<std::pair<std::string, int32_t>> closed;
    platform::MessageWindow opener{[&](platform::Message& m) {
        if (m.message == kCloseDialogMessage)
            closed.emplace_back(reinterpret_cast<const char*>(m.wParam),
                                static_cast<int32_t>(m.lParam));
        return platform::MessageResult(0);
    }};
    platform::ui::ScriptedModalRunner runner;
    platform::ui::ScopedModalRunner useRunner{runner};
    std::string shownOk;
    runner.then([&](QDialog& dialog) {
        auto* form = dynamic_cast<Scr4002Form*>(dynamic_cast<CKXDialogWnd&>(dialog).GetForm());
        if (form == nullptr)
            return 0;
        shownOk = form->OkButton()->GetWindowText();
        dialog.show();
        kxtest::MouseClick(form->BackButton(), form->BackButton()->rect().center());
        QCoreApplication::processEvents();
        return dynamic_cast<CKXDialogWnd&>(dialog).GetResult();
    });
    CCashOutResponseInfo record = Record();
    HandOver("3", &record);
    CMenuManager menus(KX_DIST_DIR);
    ASSERT_TRUE(menus.LoadMenuFile());
    const tagMENU_INFO* menu = menus.GetMenuInfo("4005");
    ASSERT_NE(nullptr, menu);
    const int32_t result = RunDialogScreen(
        &host_, menu, KXOpenDialogInfo::Make(opener.handle(), "4005", "", 3, nullptr, -1, -1),
        DialogWindowKind::Plain);
    EXPECT_EQ("取消実行", shownOk);
    EXPECT_EQ(2, result);
    ASSERT_EQ(1u, closed.size());
    EXPECT_EQ("4005", closed[0].first);
    EXPECT_EQ(2, closed[0].second);
}

}  // namespace
