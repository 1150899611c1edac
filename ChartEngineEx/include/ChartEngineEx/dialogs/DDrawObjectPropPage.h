#pragma once
// The series style page ("チャート画面設定", template 132): how a price series is drawn (the style
// list: candlesticks, line, OHLC bars, logarithmic, average candlesticks) and its colours, fills,
// line width, shadow effect, background and current-price line, over a DALLPROP held by value.
//
// The colours shown for a style are stored when the style is left (another row chosen) and on OK
// (SaveChangeProperty), so switching styles and back keeps what was chosen; fills, shadow, width
// and the price-line box are stored at once by their handlers. The background and the current
// price line live in the record's three trailing ints, which its assignment does not copy.
//
// UI thread only. Layer: view.

#include <array>
#include <cstdint>
#include <string>

#include "ChartEngineEx/records/StyleRecords.h"
#include "platform/ui/DialogTemplate.h"
#include "platform/ui/PropertySheet.h"

namespace platform::ui {
class TemplateDialog;
}

#pragma GCC visibility push(default)

namespace chartpages {

namespace draw_object_prop {
inline constexpr int32_t kTemplateId = 132;
inline constexpr int32_t kStyleList = 8200;
inline constexpr int32_t kUpLabel = 250, kUpColour = 222, kUpFill = 1061;
inline constexpr int32_t kDownLabel = 251, kDownColour = 223, kDownFill = 1013;
inline constexpr int32_t kColourLabel = 252, kColour = 1029, kEffect = 1069;
inline constexpr int32_t kWidthLabel = 253, kWidth = 1033;
inline constexpr int32_t kBackLabel = 254, kBackColour = 224;
inline constexpr int32_t kPriceLine = 1062, kPriceLineColour = 225;
// DALLPROP::m_nReserved: background colour, current-price line shown, its colour.
inline constexpr int32_t kBackSlot = 0, kPriceLineSlot = 1, kPriceLineColourSlot = 2;
}  // namespace draw_object_prop

class DDrawObjectProp : public platform::ui::PropertyPage {
public:
    // The tab shows title (the series' settings command names it "一般設定").
    explicit DDrawObjectProp(std::string title = "チャート画面設定");
    ~DDrawObjectProp() override;

    static const platform::ui::DialogTemplate& Template();
    // Candle-like styles (rising and falling colours): 1, 4, 5, 6 and 8.
    static bool IsCandleLike(int32_t style);

    // Stores the colours shown for m_nChartStyle into m_AllProp.
    void SaveChangeProperty();
    void SetControlDisp(int32_t style);
    void SetControlVal(int32_t style);

    platform::ui::TemplateDialog* Dialog() const;

    std::array<int32_t, 9> m_nStyleTable = {1, 0, 2, 4, 8, -1, -1, -1, -1};
    int32_t m_nChartStyle = 0;
    DALLPROP m_AllProp;

protected:
    QWidget* createWindow(QWidget* parent) override;
    void onInitPage() override;
    bool exchange(platform::ui::DataExchange& dx) override;
    void onApply() override;

private:
    QWidget* Control(int32_t id) const;
    int32_t RowOfStyle(int32_t style) const;
    int32_t SelectedStyle() const;
    void ShowStyle();
    void OnStyleChanged();
    void OnEffectClicked();
    void OnPriceLineClicked();

    bool loading_ = false;
};

namespace draw_object_aux {
inline constexpr int32_t kTemplateId = 5071;
inline constexpr int32_t kCandleFront = 5167, kMarginBottom = 5166, kReverse = 5151;
inline constexpr int32_t kMarginRight = 1023, kMarginTop = 5165;
inline constexpr int32_t kRangeAll = 5157, kRangeShown = 5158, kRangeShownNoAverage = 5159;
inline constexpr int32_t kHighLow = 5172, kReverseColor = 5152;
inline constexpr int32_t kSpaceGroup = 5175, kRangeGroup = 5176, kOtherGroup = 5177;
inline constexpr int32_t kHelp = 5174;
}  // namespace draw_object_aux

// The further chart options page ("その他設定", template 5071): the right, top and bottom margins
// of the price pane, the basis of the price-scale range (all data, the shown range, the shown
// range without moving averages), reverse display with its colour swap, candles in front and the
// highest/lowest marks. Moving the pointer over one of the three groups shows that group's help
// text below them; elsewhere the general hint.
class DDrawObjectAux : public platform::ui::PropertyPage {
public:
    DDrawObjectAux();
    ~DDrawObjectAux() override;

    static const platform::ui::DialogTemplate& Template();
    // The help text of a group (0 margins, 1 range basis, 2 other options, 3 the hint).
    static const char* HelpText(int32_t index);
    // The pointer at pt (dialog coordinates) selects the help of the group under it.
    void OnMouseMove(platform::ui::Point pt);

    int32_t m_nCandleFront = 0;
    int32_t m_nMarginBottom = 0;
    int32_t m_nReverse = 0;
    int32_t m_nMarginRight = 0;
    int32_t m_nMarginTop = 0;
    int32_t m_nRangeBasis = -1;
    int32_t m_nHighLow = 0;
    int32_t m_nReverseColor = 1;
    int32_t m_nHelpIndex = 3;

protected:
    QWidget* createWindow(QWidget* parent) override;
    void onInitPage() override;
    bool exchange(platform::ui::DataExchange& dx) override;

private:
    QWidget* Control(int32_t id) const;
    void OnReverseClicked();
};

}  // namespace chartpages

#pragma GCC visibility pop
