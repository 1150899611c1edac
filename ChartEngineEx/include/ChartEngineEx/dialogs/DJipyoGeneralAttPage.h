#pragma once
// The indicator line-style page ("スタイル設定", template 5082): up to five rows of label, colour
// picker and width list over the lines of one indicator, and the volume bars' colour row shown
// in the volume chart's moving-average mode.
//
// Companion of the parameter page (DJipyoGeneralPage.h), with the same records and modes: the
// lines of m_JipyoProp for an ordinary indicator, those of m_MAJipyoProp[0..2] for the
// moving-average families. Values move only in the data exchange: loading shows them, OK (or
// leaving the page) stores them. The Fibonacci indicator (kind 8) lists its fourth line (127.2 %)
// first; an oscillator shows three colour rows without widths; kind 21 shows no widths.
//
// UI thread only. Layer: view.

#include <array>
#include <cstdint>
#include <unordered_map>

#include "ChartEngineEx/records/StyleRecords.h"
#include "platform/ui/DialogTemplate.h"
#include "platform/ui/PropertySheet.h"

namespace platform::ui {
class TemplateDialog;
}

#pragma GCC visibility push(default)

namespace chartpages {

// Control ids of template 5082.
namespace jipyo_att {
inline constexpr int32_t kTemplateId = 5082;
inline constexpr int32_t kRows = 5;
inline constexpr std::array<int32_t, kRows> kLabel = {1025, 1026, 1027, 1028, 1047};
inline constexpr std::array<int32_t, kRows> kColour = {5126, 1030, 1043, 1045, 1048};
inline constexpr std::array<int32_t, kRows> kWidth = {5109, 5110, 5111, 5112, 5113};
inline constexpr int32_t kVolumeLabel = 1049;
inline constexpr int32_t kVolumeColour = 1050;
// The line each row shows: in order, and for the Fibonacci indicator its fourth line first.
inline constexpr std::array<int32_t, kRows> kOrdinaryLines = {0, 1, 2, 3, 4};
inline constexpr std::array<int32_t, kRows> kFibonacciLines = {3, 0, 1, 2, 4};
}  // namespace jipyo_att

class DJipyoGeneralAtt : public platform::ui::PropertyPage {
public:
    DJipyoGeneralAtt();
    ~DJipyoGeneralAtt() override;

    static const platform::ui::DialogTemplate& Template();

    // Arrange and fill the rows for one mode (the loading exchange calls them).
    void SetInitLine();
    void SetInitLineEx();
    void SetInitLineFibonacci();
    void SetInitLineMA(bool priceChart);
    void SetInitLineEMA();
    // m_nMaxParam = 900 for the moving average (kind 2).
    void SetInitParam();

    platform::ui::TemplateDialog* Dialog() const;

    int32_t m_nJipyoKind = -1;
    int32_t m_nOscFlag = 0;
    DJIPYOPROP m_JipyoProp;
    std::array<DJIPYOPROP, 3> m_MAJipyoProp;
    COLORREF m_crVolume = 0;
    int32_t m_nMaxParam = 150;
    bool m_bMA = false;
    bool m_bVMA = false;
    bool m_bEMA = false;

protected:
    QWidget* createWindow(QWidget* parent) override;
    bool exchange(platform::ui::DataExchange& dx) override;

private:
    QWidget* Control(int32_t id) const;
    // The window's controls by id, read once when the window is made: a page switched through
    // many records looks its controls up hundreds of times, and each walk of the children reads
    // every child's id property.
    std::unordered_map<int32_t, QWidget*> controls_;
    const std::array<int32_t, jipyo_att::kRows>& RowLines() const;
    // Hides a row's label, picker and width list.
    void HideRow(int32_t row);
    // Style option 3 on every width list; each row selects the width and shows the name of its
    // line of record.
    void ShowLines(const DJIPYOPROP& record, const std::array<int32_t, jipyo_att::kRows>& lines);
    void HideRowsByCount(int32_t count);
    void StoreRows(DJIPYOPROP& record, const std::array<int32_t, jipyo_att::kRows>& lines);
};

}  // namespace chartpages

#pragma GCC visibility pop
