#pragma once
// A confirmation or receipt screen run from its built library as the framework runs a dialog
// screen, against the simulated broker's install (product master and code tables as the program
// has them): an opener form in a frame stores the link items and opens the screen; each test
// looks at the shown dialog and clicks as a person would. With KX_RENDER_DIR set the dialogs are
// kept there as pictures in both themes. Header only; the test program links
// kx-test-support-biz.
#include <gtest/gtest.h>

#include <QImage>
#include <QPoint>
#include <cstdlib>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "KXBizManager/records/CCloseCondition.h"
#include "KXCommonLib/theme/CThemeManager.h"
#include "KXGridEx/grid/CKXGrid.h"
#include "kxtest/DialogScreens.h"
#include "kxtest/ScreenOnBroker.h"
#include "kxtest/WindowInput.h"

namespace kxtest {

class DialogScreenTest : public ScreenOnBrokerTest {
protected:
    void SetUp() override {
        ScreenOnBrokerTest::SetUp();
        ASSERT_TRUE(UseBuiltScreens(app_.path()));
        ASSERT_TRUE(opener_->CreateIn(&frame_));
        frame_.show();
    }

    static void Click(QWidget* button) {
        ASSERT_NE(nullptr, button);
        ASSERT_TRUE(button->isVisible());
        MouseClick(button, QPoint(button->width() / 2, button->height() / 2));
    }

    // Opens the screen from the opener; look runs on the shown dialog.
    void Open(const std::string& screenNo, std::function<void(CKXDialogWnd&)> look) {
        bool looked = false;
        frame_.Then([&](CKXDialogWnd& dialog) {
            ASSERT_NE(nullptr, dialog.GetForm());
            looked = true;
            look(dialog);
        });
        opener_->OpenDialog(screenNo, std::string(), kDialogCentredInWorkArea);
        EXPECT_TRUE(looked);
    }

    // Keeps a picture of the dialog in each theme when KX_RENDER_DIR is set.
    static void Picture(CKXDialogWnd& dialog, const std::string& name) {
        const char* dir = std::getenv("KX_RENDER_DIR");
        if (!dir)
            return;
        for (int theme : {0, 1}) {
            ThemeManager()->ChangeTheme(theme);
            ThemeManager()->ChangeThemeImage(theme);
            dialog.GetForm()->ChangeTheme(theme);
            PumpUntil([] { return false; }, 50);
            dialog.grab().save(QString::fromStdString(std::string(dir) + "/" + name + "-theme" +
                                                      std::to_string(theme) + ".png"));
        }
        ThemeManager()->ChangeTheme(0);
        ThemeManager()->ChangeThemeImage(0);
        dialog.GetForm()->ChangeTheme(0);
    }

    // The table's texts row by row, "label|value|..." (empty cells left as they are).
    static std::vector<std::string> TableTexts(CKXGrid& grid) {
        std::vector<std::string> rows;
        const tagGridTableInfo& table = grid.GetGridTableInfo();
        for (uint32_t r = 0; r < table.nRows; ++r) {
            std::string line;
            for (uint32_t c = 0; c < table.nCols; ++c)
                line += (c ? "|" : "") + std::string(table.ppCells[r][c].szText.view());
            rows.push_back(line);
        }
        return rows;
    }
    static int TextColor(CKXGrid& grid, uint32_t row, uint32_t col) {
        return grid.GetGridTableInfo().ppCells[row][col].nTextColor;
    }

    // A position to settle, as the order forms hand it over.
    static std::unique_ptr<CCloseCondition> Position(const std::string& executed,
                                                     const std::string& price, int32_t quantity,
                                                     int32_t newQuantity = 0) {
        auto position = std::make_unique<CCloseCondition>();
        position->conditionText4 = executed;
        position->conditionText6 = price;
        position->closeQty = quantity;
        position->closeValue2 = newQuantity;
        return position;
    }

    DialogScreenFrame frame_;
    RecordingOpener* opener_ = new RecordingOpener;  // owned by frame_
};

}  // namespace kxtest
