#pragma once
// The drawing tools' dialogs.
//   DTextInputDLG ("TEXT INPUT", template 157): the text tool's text (a multi-line edit that takes
//       Enter), and through "設定" the font dialog for its font; the colour comes back unchanged.
//   DTrendInfoDlg ("トレンドライン 情報", template 5048): the dates and prices of the tool's
//       points (TrendPageModel.h holds the arithmetic), the information display and, for the
//       four-division lines (kind 22), the extensions to the left and right (m_nGannCellPrice 1
//       none, 2 left, 3 right, 4 both). The date spins move a point one bar; the price spins step
//       the last decimal. OK stores each price rounded to the nearest unit.
//   DTrendStyle ("トレンドライン スタイル", template 158): colour and width. The width is
//       m_nThickness only; the pen style field is left as it came.
//
// The caller fills each page's members before the sheet runs and reads them after OK; nothing is
// written to the tool while the sheet is open. RunTrendSheet and RunTrendText (registered behind
// the chart dialogs' door under kTrendSheet and kTextInput) do that for the chart window.
//
// UI thread only. Layer: view.

#include <array>
#include <cstdint>
#include <string>

#include "ChartEngineEx/tools/CTrendInfo.h"
#include "platform/ui/DialogTemplate.h"
#include "platform/ui/PropertySheet.h"
#include "platform/ui/TemplateDialog.h"

class CTimeDataCell;
struct TrendSheetMembers;
struct TrendTextMembers;

#pragma GCC visibility push(default)

namespace chartpages {

namespace trend_ids {
inline constexpr int32_t kTextTemplate = 157, kText = 1040, kFont = 5008;
inline constexpr int32_t kInfoTemplate = 5048;
// Start, end and middle, in that order.
inline constexpr std::array<int32_t, 3> kPriceEdit = {5017, 5018, 5019};
inline constexpr std::array<int32_t, 3> kPriceSpin = {1037, 1038, 1040};
inline constexpr std::array<int32_t, 3> kPriceLabel = {5024, 5026, 5028};
inline constexpr std::array<int32_t, 3> kDateEdit = {5020, 5021, 5022};
inline constexpr std::array<int32_t, 3> kDateSpin = {5030, 5031, 5032};
inline constexpr std::array<int32_t, 3> kDateLabel = {5025, 5027, 5029};
inline constexpr int32_t kShowInfo = 5023, kExtendLeft = 5190, kExtendRight = 5191;
inline constexpr int32_t kStyleTemplate = 158, kStyleList = 1043, kStyleLabel = 8110;
inline constexpr int32_t kWidth = 1042, kWidthLabel = 8111, kColourLabel = 8112, kColour = 1029;
}  // namespace trend_ids

class DTextInputDLG : public platform::ui::TemplateDialog {
public:
    explicit DTextInputDLG(QWidget* parent = nullptr);
    static const platform::ui::DialogTemplate& Template();

    CHARTLOGFONT m_lf;
    std::string m_strText = "1";
    COLORREF m_crColor = 0;

protected:
    void onInitDialog() override;
    bool exchange(platform::ui::DataExchange& dx) override;
    void onCommand(int32_t id) override;

private:
    void OnFont();
};

class DTrendInfoDlg : public platform::ui::PropertyPage {
public:
    explicit DTrendInfoDlg(std::string title = "トレンドライン 情報");
    static const platform::ui::DialogTemplate& Template();

    CTrendInfo m_TrendInfo;
    const int32_t* m_pTimeData = nullptr;
    const int32_t* m_pDateData = nullptr;
    const CTimeDataCell* m_pTimeCell = nullptr;  // re-read on every date step when given
    int32_t m_nDataCnt = 0;
    int32_t m_nTimeKind = 2;
    int32_t m_nPointCnt = 1;
    std::string m_strStartDate, m_strMidDate, m_strEndDate;
    std::string m_strStartValue, m_strMidValue, m_strEndValue;
    int32_t m_bShowInfo = 0, m_bExtendLeft = 0, m_bExtendRight = 0;

protected:
    QWidget* createWindow(QWidget* parent) override;
    void onInitPage() override;
    bool exchange(platform::ui::DataExchange& dx) override;
    void onApply() override;

private:
    bool OnDateSpin(int32_t point, int32_t delta);
    bool OnPriceSpin(int32_t point, int32_t delta);
    void ShowDateBackgrounds();
    std::string& DateText(int32_t point);
    std::string& PriceText(int32_t point);
};

class DTrendStyle : public platform::ui::PropertyPage {
public:
    explicit DTrendStyle(std::string title = "トレンドライン スタイル");
    static const platform::ui::DialogTemplate& Template();

    CTrendAttribute m_Attr;
    CTrendInfo m_TrendInfo;  // only its kind is read

protected:
    QWidget* createWindow(QWidget* parent) override;
    void onInitPage() override;
    bool exchange(platform::ui::DataExchange& dx) override;
    void onApply() override;
};

// The runners behind the chart dialogs' door (tools/TrendDialogs.h): the sheet with the pages
// the members ask for, its date spins stepping through the members' time cell; the text dialog.
// kIdOk after OK, with the members updated; otherwise kIdCancel and the members as they were.
int32_t RunTrendSheet(TrendSheetMembers& members);
int32_t RunTrendText(TrendTextMembers& members);

}  // namespace chartpages

#pragma GCC visibility pop
