#pragma once
// The check list box: a list box (ListBox.h) whose items carry a check box of three states
// (0 unchecked, 1 checked, 2 partly) and a fixed item height in pixels. A click on an item's
// box or the space key moves it to its next state (three-state lists pass through partly).
// UI thread only.

#include "platform/ui/ListBox.h"

namespace platform::ui {

enum class CheckStates : uint8_t { Two, Three };

class CheckListBox : public ListBox {
public:
    explicit CheckListBox(QWidget* parent = nullptr, CheckStates states = CheckStates::Three);

    int32_t addString(const std::string& text);
    int32_t insertString(int32_t index, const std::string& text);
    bool setCheck(int32_t index, int32_t state);
    int32_t check(int32_t index) const;  // -1 without an item

    void setItemHeight(int32_t pixels);
    int32_t itemHeight() const { return itemHeight_; }

private:
    void prepare(int32_t index);

    CheckStates states_;
    int32_t itemHeight_ = 0;
};

}  // namespace platform::ui
