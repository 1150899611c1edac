/*
 * Gives the set-up dialogs their common look and small behaviours. AddSetupButtonCreator belongs
 * before the dialog builds its controls, because ThemeSetupDialog later finds the themed buttons
 * by their class and connects just those. The two remaining helpers work on one edit or one list
 * and keep no state of their own.
 */
#include "dialogs/SetupDialogParts.h"

#include <QColor>
#include <QLineEdit>
#include <QListWidget>
#include <QWidget>
#include <string>
#include <string_view>
#include <utility>

#include "KXCommonLib/controls/CKXButton.h"
#include "KXCommonLib/text/KXCommonUtil.h"
#include "KXCommonLib/theme/CThemeManager.h"
#include "platform/core/Text.h"
#include "platform/ui/QtColor.h"

namespace {

using namespace platform::ui;

constexpr int32_t kButtonImage = 100;
constexpr int32_t kButtonHotImage = 101;
constexpr int16_t kButtonTextColor = 21;
// The buttons sit on the theme's button background; the dialog itself, its labels and its lists
// take the theme's form, label and input colours, as every other window of the theme does.
constexpr int16_t kButtonBackgroundColor = 23;
constexpr int16_t kFormBackgroundColor = 11;
constexpr int16_t kLabelTextColor = 29;
constexpr int16_t kInputTextColor = 14;
constexpr int16_t kInputBackgroundColor = 15;

// The theme is asked at the time of the call, so a palette made from these colours does not follow
// a later theme change by itself.
QColor SetupThemeColor(int16_t index) {
    return QColorOf(ThemeManager()->GetColor(index));
}

}  // namespace

QWidget* SetupDialogParent(QWidget* opener) {
    return opener != nullptr ? opener->window() : nullptr;
}

DialogItem SetupDialogButton(int32_t id, int32_t x, int32_t y, int32_t cx, const char* text) {
    return {id, ControlKind::PushButton, x, y, cx, 14, kStyleTabStop, text, ""};
}

void AddSetupButtonCreator(ControlFactory& factory) {
    factory.setKindCreator(ControlKind::PushButton, [](QWidget* parent, const DialogItem& item) {
        auto* button = new CKXButton(parent);
        button->SetWindowText(item.text);
        button->SetImageFile(kButtonImage, kButtonHotImage);
        button->SetColorIndex(kButtonTextColor, kButtonBackgroundColor);
        return static_cast<QWidget*>(button);
    });
}

void ThemeSetupDialog(TemplateDialog& dialog, std::function<void(int32_t)> onCommand) {
    // Starting from the dialog's own palette keeps the roles that are not set below.
    QPalette colors = dialog.palette();
    colors.setColor(QPalette::Window, SetupThemeColor(kFormBackgroundColor));
    colors.setColor(QPalette::WindowText, SetupThemeColor(kLabelTextColor));
    colors.setColor(QPalette::Base, SetupThemeColor(kInputBackgroundColor));
    colors.setColor(QPalette::Text, SetupThemeColor(kInputTextColor));
    dialog.setPalette(colors);
    dialog.setAutoFillBackground(true);
    for (const DialogItem& item : dialog.dialogTemplate().items) {
        // The cast gives null for controls of other classes, which are passed over.
        if (auto* button = dynamic_cast<CKXButton*>(dialog.control(item.id))) {
            const int32_t id = item.id;
            // With the dialog as context the connection ends when the dialog goes. The id is
            // copied because item lives only for one turn of the loop.
            QObject::connect(button, &QAbstractButton::clicked, &dialog,
                             [onCommand, id] { onCommand(id); });
        }
    }
}

// textEdited fires for the user's edits but not for setText, so the cut below does not call
// itself, and text set by the program is not cut.
void LimitTypedCp932Bytes(QLineEdit* edit, std::size_t limit) {
    QObject::connect(edit, &QLineEdit::textEdited, edit, [edit, limit](const QString& text) {
        const std::string utf8 = text.toStdString();
        const std::string_view cut = platform::TruncateToCp932Bytes(utf8, limit);
        // A shorter result means the limit was passed: with limit 4, three kana (6 bytes in CP932,
        // 9 in UTF-8) become two (6 in UTF-8).
        if (cut.size() != utf8.size())
            edit->setText(QString::fromUtf8(cut.data(), static_cast<qsizetype>(cut.size())));
    });
}

bool MoveCurrentListItem(QListWidget* list, int32_t step) {
    const int row = list->currentRow();
    const int target = row + step;
    if (row < 0 || target < 0 || target >= list->count())
        return false;
    // takeItem hands the item over and closes the gap, so target is counted in the shortened list:
    // moving B of A B C down leaves A C, and inserting at 2 gives A C B.
    QListWidgetItem* item = list->takeItem(row);
    list->insertItem(target, item);
    list->setCurrentRow(target);
    return true;
}
