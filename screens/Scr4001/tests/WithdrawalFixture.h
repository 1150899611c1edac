#pragma once
// The withdrawal instruction screen against the simulated broker (kxtest::ScreenOnBrokerTest),
// in a frame that runs the dialog screens it opens from the built Scr4002.so as the framework
// does (kxtest::DialogScreenFrame); each dialog is answered by a click on one of its buttons,
// after what it shows has been recorded.

#include <gtest/gtest.h>

#include <QApplication>
#include <optional>
#include <string>
#include <vector>

#include "KXCommonLib/controls/CKXButton.h"
#include "KXCommonLib/controls/CKXStatic.h"
#include "KXGridEx/grid/CKXGrid.h"
#include "Scr4001Form.h"
#include "kxtest/DialogScreens.h"
#include "kxtest/ScreenOnBroker.h"
#include "kxtest/WindowInput.h"

namespace withdrawaltest {

// What a dialog showed when it was answered.
struct SeenDialog {
    std::string screenNo;
    std::string okText;
    std::vector<std::string> values;  // column 1 of its table, rows 0 to 4
};

class WithdrawalTest : public kxtest::ScreenOnBrokerTest {
protected:
    void SetUp() override {
        kxtest::ScreenOnBrokerTest::SetUp();
        ASSERT_TRUE(kxtest::UseBuiltScreens(app_.path()));
    }
    void TearDown() override {
        CloseScreen();
        kxtest::ScreenOnBrokerTest::TearDown();
    }

    // Opens the screen as the framework does and waits until its list reply is shown.
    void OpenScreen() {
        CloseScreen();
        const size_t lists = Count("asset/GetWithdrawalList");
        form_ = std::make_unique<Scr4001Form>();
        ASSERT_TRUE(form_->CreateForm(&dialogFrame_));
        // Each screen opens in a frame of its own size.
        dialogFrame_.resize(form_->size());
        form_->OnInitialUpdate();
        form_->OnOpenScreenAfter();
        dialogFrame_.show();
        ASSERT_TRUE(WaitForRequests("asset/GetWithdrawalList", lists + 1));
        ASSERT_TRUE(Idle());
    }
    void CloseScreen() {
        if (form_) {
            form_->OnDestroy();
            form_.reset();
        }
    }

    // The next dialog: what it shows is recorded, then the button is clicked.
    void AnswerDialog(int32_t buttonId) {
        dialogFrame_.Then([this, buttonId](CKXDialogWnd& dialog) {
            SeenDialog seen;
            seen.screenNo = dialog.params().screenNo;
            if (auto* ok = kxtest::DialogControl<CKXButton>(dialog, 12017))
                seen.okText = ok->GetWindowText();
            if (auto* grid = kxtest::DialogControl<CKXGrid>(dialog, 8005)) {
                for (uint32_t row = 0; row < 5; ++row)
                    seen.values.push_back(grid->GetCellValue(row, 1));
            }
            seen_.push_back(seen);
            if (auto* button = kxtest::DialogControl<CKXButton>(dialog, buttonId))
                kxtest::MouseClick(button, button->rect().center());
        });
    }

    // Types into the amount cell as the user does: a click into the cell, the old text deleted,
    // then the keys.
    void TypeAmount(const std::string& keys) {
        CKXGrid& grid = *form_->InputGrid();
        const std::optional<QPoint> at = grid.CellScreenPoint(2, 1);
        ASSERT_TRUE(at.has_value());
        kxtest::MouseClick(&grid, grid.mapFromGlobal(*at) + QPoint(20, 0));
        QWidget* editor = QApplication::focusWidget();
        ASSERT_NE(nullptr, editor);
        ASSERT_NE(static_cast<QWidget*>(&grid), editor);
        kxtest::KeyClick(editor, Qt::Key_End);
        for (int i = 0; i < 12; ++i)
            kxtest::KeyClick(editor, Qt::Key_Backspace);
        for (char c : keys)
            kxtest::KeyClick(editor, c == '.' ? Qt::Key_Period : Qt::Key_0 + (c - '0'),
                             Qt::NoModifier, QString(QChar(c)));
    }
    void Click(int32_t id) {
        CKXButton* button = form_->Button(id);
        ASSERT_NE(nullptr, button);
        kxtest::MouseClick(button, button->rect().center());
    }

    std::string Entry() const { return form_->InputGrid()->GetCellValue(2, 1); }
    std::string Label() const { return form_->InputGrid()->GetCellValue(2, 0); }
    bool Enabled(int32_t id) const { return form_->Button(id)->isEnabled(); }
    bool Idle() {
        return kxtest::PumpUntil([&] { return form_->GetWaitCount() == 0; }, 15000);
    }
    std::string State() const { return broker_->Admin("state", "{\"loginId\":\"tr01\"}"); }
    // The registered withdrawals the broker holds ("withdrawalId" of each, in order).
    size_t RegisteredAtBroker() const {
        const QJsonObject state =
            QJsonDocument::fromJson(QByteArray::fromStdString(State())).object();
        size_t count = 0;
        for (const QJsonValue& w : state["withdrawals"].toArray())
            count += w.toObject()["status"].toString() == "0" ? 1 : 0;
        return count;
    }

    kxtest::DialogScreenFrame dialogFrame_;
    std::unique_ptr<Scr4001Form> form_;
    std::vector<SeenDialog> seen_;
};

}  // namespace withdrawaltest
