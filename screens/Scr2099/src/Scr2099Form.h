#pragma once
// The order receipt, a dialog screen: "注文を受付ました。" in a framed panel, "閉じる" and two
// buttons that lead to list screens (ReceiptButtons.h). It shows no order data and sends no
// request. "閉じる" ends the dialog with result 1; a list button reports its screen number to
// the opener (which brings that screen forward) and ends the dialog. The button kind is read
// once, while the screen opens. UI thread only.

#include <array>
#include <cstdint>
#include <string>

#include "KXCommonLib/forms/CKXFormView.h"

class CKXButton;
class CKXStatic;

class Scr2099Form : public CKXFormView {
public:
    static constexpr int32_t kIdFrame = 12038;
    static constexpr int32_t kIdMessage = 12037;
    static constexpr int32_t kIdClose = 12031;
    static constexpr int32_t kIdFirst = 12032;
    static constexpr int32_t kIdSecond = 12033;
    static constexpr int32_t kDesignWidth = 280;
    static constexpr int32_t kDesignHeight = 129;

    Scr2099Form();

    bool CreateForm(QWidget* parent);
    void OnInitialUpdate() override;

    CKXButton* CloseButton() const { return m_pClose; }
    CKXButton* NavigationButton(int index) const { return m_nav[index].button; }
    int32_t NavigationTarget(int index) const { return m_nav[index].target; }

private:
    struct Navigation {
        CKXButton* button = nullptr;
        bool enabled = true;
        int32_t target = -1;
    };
    void OnNavigation(int index);

    std::string m_strButtonType;
    CKXStatic* m_pFrame = nullptr;
    CKXStatic* m_pMessage = nullptr;
    CKXButton* m_pClose = nullptr;
    std::array<Navigation, 2> m_nav;
};
