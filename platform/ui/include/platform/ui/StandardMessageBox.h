#pragma once
// The dialog the Qt message box runner shows (MessageBox.h): laid out by MessageBoxLayout.h.
// Only the runner and tests that look at the dialog itself include this header. UI thread only.

#include <QDialog>
#include <QFont>
#include <QString>
#include <QStringList>
#include <cstdint>
#include <vector>

#include "platform/ui/MessageBox.h"
#include "platform/ui/MessageBoxLayout.h"

class QLabel;
class QPushButton;

namespace platform::ui {

// Breaks a message's text into the lines a message box shows at the width (pixels) in the font:
// at its line feeds (an empty paragraph stays an empty line), then between words, and inside a
// word only when the word alone is wider. Each line is trimmed of the spaces at its break.
QStringList WrapMessageText(const QString& text, const QFont& font, int width);

// The Qt runner's dialog: icon, text and buttons placed by LayoutMessageBox, white above a grey
// button band, centred on the owner inside the work area (PlaceMessageBox), on top of other
// windows. Enter presses the default button; Escape and the close button answer
// MessageBoxEscapeResult.
class StandardMessageBox final : public QDialog {
public:
    explicit StandardMessageBox(const MessageBoxRequest& request);

    // The button id the box ended with (after exec or a button click).
    int32_t resultId() const { return resultId_; }
    QLabel* textLabel() const { return text_; }
    const std::vector<QPushButton*>& buttons() const { return buttons_; }
    const MessageBoxGeometry& geometryPlan() const { return plan_; }
    // Presses the button with the id, as a click would.
    void press(int32_t id);
    // Escape and the close button: ends with MessageBoxEscapeResult.
    void reject() override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    MessageBoxRequest request_;
    MessageBoxGeometry plan_;
    QLabel* icon_ = nullptr;
    QLabel* text_ = nullptr;
    std::vector<QPushButton*> buttons_;
    std::vector<int32_t> ids_;
    int32_t resultId_ = 0;
};

}  // namespace platform::ui
