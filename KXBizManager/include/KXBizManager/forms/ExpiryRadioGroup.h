#pragma once
// The four expiry choices of an order form, one radio group: "当日" (0), "今週末" (1), "無期限"
// (2) and "日時指定" (3, a date and a time follow). The buttons are made through the owner's
// maker, which places and registers them like its other controls. UI thread only.
//
// Layer: Qt. Built into KXBizManager over Qt Widgets; model code never includes it.

#include <array>
#include <cstdint>
#include <functional>
#include <vector>

#include <string>

#include "KXCommonLib/controls/CKXButton.h"
#include "platform/ui/Geometry.h"

#pragma GCC visibility push(default)

class ExpiryRadioGroup {
public:
    static constexpr int32_t kToday = 0;
    static constexpr int32_t kWeekEnd = 1;
    static constexpr int32_t kOpen = 2;
    static constexpr int32_t kDated = 3;
    static constexpr std::array<const char*, 4> kCaptions = {"当日", "今週末", "無期限",
                                                             "日時指定"};

    using MakeRadio =
        std::function<CKXRadioButton*(int32_t id, const char* text, platform::ui::Rect rect,
                                      bool groupStart, std::function<void()> onClick)>;

    // Makes the four buttons with their ids and places; onChoice gets the index clicked.
    void Make(const MakeRadio& make, const std::array<int32_t, 4>& ids,
              const std::array<platform::ui::Rect, 4>& rects,
              std::function<void(int32_t choice)> onChoice);

    // The index of the checked button, or -1.
    int32_t Checked() const { return CheckedIn(Buttons()); }
    // Checks button index alone (-1: none).
    void CheckOnly(int32_t index) { CheckOnlyIn(Buttons(), index); }
    // Which choices the user may take, in button order.
    void Enable(const std::array<bool, 4>& enabled);
    // The choices an order's execution condition allows when it is changed: "12" (trigger with
    // limit) today and this week only, "0" and "1" all four, anything else none.
    static std::array<bool, 4> AllowedForChange(const std::string& orderType);

    CKXRadioButton* Button(int32_t index) const { return m_buttons.at(index); }
    std::vector<CKXRadioButton*> Buttons() const { return {m_buttons.begin(), m_buttons.end()}; }

    // The same on any list of radio buttons (the forms that keep their groups as lists).
    static int32_t CheckedIn(const std::vector<CKXRadioButton*>& group);
    static void CheckOnlyIn(const std::vector<CKXRadioButton*>& group, int32_t index);

private:
    std::array<CKXRadioButton*, 4> m_buttons{};
};

#pragma GCC visibility pop
