/*
 * Creates four expiry radio buttons through the caller's factory and reports a choice by its
 * index. That index also orders the flags from AllowedForChange that Enable takes, while the two
 * static-style helpers work on a separate list of buttons and skip null entries.
 */
#include "KXBizManager/forms/ExpiryRadioGroup.h"

void ExpiryRadioGroup::Make(const MakeRadio& make, const std::array<int32_t, 4>& ids,
                            const std::array<platform::ui::Rect, 4>& rects,
                            std::function<void(int32_t)> onChoice) {
    for (int32_t i = 0; i < 4; ++i) {
        m_buttons[i] = make(ids[i], kCaptions[i], rects[i], i == 0, [onChoice, i] {
            if (onChoice)
                onChoice(i);
        });
    }
}

void ExpiryRadioGroup::Enable(const std::array<bool, 4>& enabled) {
    for (int32_t i = 0; i < 4; ++i) {
        if (m_buttons[i])
            m_buttons[i]->setEnabled(enabled[i]);
    }
}

std::array<bool, 4> ExpiryRadioGroup::AllowedForChange(const std::string& orderType) {
    if (orderType == "12")
        return {true, true, false, false};
    if (orderType == "0" || orderType == "1")
        return {true, true, true, true};
    return {false, false, false, false};
}

// Returns the first checked position, or -1 when none is checked.
int32_t ExpiryRadioGroup::CheckedIn(const std::vector<CKXRadioButton*>& group) {
    for (size_t i = 0; i < group.size(); ++i) {
        if (group[i] && group[i]->GetCheck() == 1)
            return static_cast<int32_t>(i);
    }
    return -1;
}

// An index outside the list, such as -1, clears the whole group.
void ExpiryRadioGroup::CheckOnlyIn(const std::vector<CKXRadioButton*>& group, int32_t index) {
    for (size_t i = 0; i < group.size(); ++i) {
        if (group[i])
            group[i]->SetCheck(static_cast<int32_t>(i) == index ? 1 : 0);
    }
}
