#pragma once
// The quantity buttons of an order form: the mode button ("+" adds, "X" multiplies, empty when
// the user uses neither) and four value buttons whose captions are the user's step values. The
// quantity spin steps by the selected value in the current mode (GetSpinQtyValue).
//
// The mode and the selected index live in an OrderQtyButtonState that the owner keeps, so forms
// that share one state (the five forms of the order entry screen) show the same choice. The
// buttons are made through the owner's maker, which places and registers them like its other
// controls. UI thread only.
//
// Layer: Qt. Built into KXBizManager over Qt Widgets; model code never includes it.

#include <array>
#include <cstdint>
#include <functional>

#include "KXCommonLib/controls/CKXButton.h"
#include "platform/ui/Geometry.h"

#pragma GCC visibility push(default)

struct OrderQtyButtonState {
    int32_t mode = -1;  // -1 none, 0 add, 1 multiply
    int32_t index = 0;  // the selected value button
};

class OrderQtyButtonGroup {
public:
    using MakeButton = std::function<CKXButton*(
        int32_t id, const char* text, platform::ui::Rect rect, std::function<void()> onClick)>;

    // Makes the mode button at `first` and the four value buttons (valueIds, left to right)
    // right of it with 2 pixels between, each valueWidth wide (0: as wide as `first`). state
    // outlives the group. onModeToggled runs after a click on the mode button changed the mode
    // (the owner shows the new mode on every form that shares the state, calling Update on
    // each).
    void Make(const MakeButton& make, int32_t modeId, const std::array<int32_t, 4>& valueIds,
              platform::ui::Rect first, OrderQtyButtonState& state,
              std::function<void()> onModeToggled, int32_t valueWidth = 0);

    // The mode from the user's settings while it is still -1: add when the add buttons are on,
    // else multiply when those are on. The buttons are not redrawn: call Update.
    void InitMode();
    // The mode follows the settings (neither on: -1; one on: that one; both: kept), the captions
    // follow the mode (SetOrderQtyButton), and the selected button (the last one for an index
    // past it) is checked when it is enabled.
    void Update();
    // A click on the mode button: with both kinds on, add and multiply swap (-1 gives add).
    void ToggleMode();
    // A click on value button i.
    void Select(int32_t index);

    bool IsMade() const { return m_pMode != nullptr; }
    CKXButton* ModeButton() const { return m_pMode; }
    CKXButton* ValueButton(int32_t index) const { return m_values.at(index); }
    int32_t Mode() const { return m_pState ? m_pState->mode : -1; }
    int32_t Index() const { return m_pState ? m_pState->index : 0; }

private:
    OrderQtyButtonState* m_pState = nullptr;
    CKXButton* m_pMode = nullptr;
    std::array<CKXButton*, 4> m_values{};
    std::function<void()> m_onModeToggled;
};

#pragma GCC visibility pop
