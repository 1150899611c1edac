#pragma once
// The owner-drawn buttons of the quick-order rate panel's rate area: the amount labels, the bid
// and ask price buttons and the spread between them.
//
// Kinds (the themed button's display mode):
//   3 a price button: the price split into small head, two large digits and small tail on the
//     rise, unchanged or fall picture (drawn by CKXButton);
//   5 an amount label with the amount display flag: the caption and the quoted amount on the
//     rise, unchanged or fall picture (the label holds the side's price too, so it rises and
//     falls with its price button);
//   6 the spread: the spread text on its own picture; it ignores the mouse.
//
// A price button also names its side in the top outer corner, "売" on the bid side and "買" on
// the ask side, when its picture leaves room above the price there.
//
// Repainting: a new price repaints what it changes (CKXButton); an amount label repaints only
// when its amount or its direction changes, the spread only when its text changes. The buttons
// paint every pixel of their rectangles, so nothing under them is repainted with them.
//
// An amount label and the price button of the same side are partners and act as one button:
// hovering or pressing one lights up both, and a press that starts on one half and ends on the
// other is one click of that side (the clicked signal of the button pressed).
//
// UI thread only.

#include <string>
#include <string_view>

#include "KXCommonLib/controls/CKXButton.h"

class QuickRateButton : public CKXButton {
public:
    static constexpr int32_t kKindPrice = 3;
    static constexpr int32_t kKindAmount = 5;
    static constexpr int32_t kKindSpread = 6;

    explicit QuickRateButton(QWidget* parent = nullptr);

    // Empties the price, its parts, the amount and the spread; the tail length becomes n. After
    // it the next price shows no rise or fall.
    void SetInit(int32_t n) override;
    // side "1" (bid, sell) or "3" (ask, buy); the partner of the same side (null: none).
    void SetPairButton(const std::string& side, QuickRateButton* partner);
    // The amount (with thousands separators) and the side's price (SetBidAsk).
    void SetBidAskSize(std::string_view price, std::string_view amount);
    void SetSpread(std::string_view spread);

    const std::string& GetSide() const { return m_strSide; }
    const std::string& GetSize() const { return m_strSize; }
    const std::string& GetSpread() const { return m_strSpread; }
    QuickRateButton* GetPairButton() const { return m_pPairButton; }

    // The amount, the spread and the side's name are kept with the face; the price is drawn at
    // each paint.
    void OnDrawText(platform::ui::DrawingContext& dc, const platform::ui::Rect& rect,
                    std::string_view caption, platform::ui::TextFormat format,
                    TextLayer layer) override;

    // True when the point (client coordinates) lies on this button or on its partner.
    bool IsInRange(const QPoint& point) const;
    // Mirrors the partner's state: pushed while the partner is pushed with the pointer in range.
    void SyncPairState(bool inRange, bool pushed);

    // The side's name drawn on a price button ("売" for side "1", "買" for side "3").
    static const char* SideMark(const std::string& side);

protected:
    bool event(QEvent* event) override;
    void OnPriceTextChanged() override;
    std::string KeptTextKey() const override;
    bool hitButton(const QPoint& pos) const override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;

private:
    bool IgnoresMouse() const { return GetRealEffectType() == kKindSpread; }
    void DrawSideMark(platform::ui::DrawingContext& dc, const platform::ui::Rect& rect);

    QuickRateButton* m_pPairButton = nullptr;
    std::string m_strSide;
    std::string m_strSize;
    std::string m_strSpread;
};
