#pragma once
// Four pages over parts of the indicator and series records:
//   DJipyoBase  ("基準線設定", template 5074): up to four base lines of an oscillator pane and its
//               overheat/stagnation shading, in the m_BaseLine of m_JipyoProp's lines; OK packs
//               the used rows to the front.
//   DJipyoYAxis ("Y軸設定", template 5075): upside-down display and the user's own maximum and
//               minimum of the pane's price axis (hidden, and kept, while not used).
//   DJipyoProp  (template 137): colour, width and shadow of one line.
//   DOscLineDlg (template 5050): rising, falling and unchanged colours, width and shadow of a
//               series drawn as an oscillator.
// The owner fills the public members, shows the page in a sheet and reads them after OK.
//
// UI thread only. Layer: view.

#include <array>
#include <cstdint>
#include <string>

#include "ChartEngineEx/records/StyleRecords.h"
#include "platform/ui/DialogTemplate.h"
#include "platform/ui/PropertySheet.h"

#pragma GCC visibility push(default)

namespace chartpages {

namespace jipyo_base {
inline constexpr int32_t kTemplateId = 5074;
inline constexpr int32_t kRows = 4;
inline constexpr std::array<int32_t, kRows> kUse = {5131, 5132, 5133, 5134};
inline constexpr std::array<int32_t, kRows> kText = {5127, 5128, 5129, 5130};
inline constexpr std::array<int32_t, kRows> kLevel = {5135, 5136, 5137, 5138};
inline constexpr std::array<int32_t, kRows> kColour = {5139, 5140, 5141, 5142};
inline constexpr std::array<int32_t, kRows> kWidth = {5114, 5115, 5116, 5117};
inline constexpr int32_t kOverUse = 5100, kOverLevel = 5103, kUnderLevel = 5104;
inline constexpr int32_t kOverColour = 5106, kUnderColour = 5107, kBaseList = 5108;
inline constexpr int32_t kOverLabel = 5148, kUnderLabel = 5149, kBaseLabel = 5150;
// The shading controls, shown only while the shading is used.
inline constexpr std::array<int32_t, 8> kShading = {5148, 5149, 5103, 5104, 5106, 5107, 5150, 5108};
}  // namespace jipyo_base

namespace jipyo_yaxis {
inline constexpr int32_t kTemplateId = 5075;
inline constexpr int32_t kReverse = 5151, kUser = 5152, kMax = 5153, kMin = 5154;
inline constexpr int32_t kMaxLabel = 5155, kMinLabel = 5156;
}  // namespace jipyo_yaxis

namespace line_pages {
inline constexpr int32_t kJipyoPropTemplate = 137;
inline constexpr int32_t kOscLineTemplate = 5050;
inline constexpr int32_t kWidth = 1033, kEffect = 1028, kColour = 1029;
inline constexpr int32_t kFlatColour = 1025, kUpColour = 1020, kDownColour = 1021;
}  // namespace line_pages

class DJipyoBase : public platform::ui::PropertyPage {
public:
    DJipyoBase();
    static const platform::ui::DialogTemplate& Template();

    int32_t m_nOverLock = 0;
    DJIPYOPROP m_JipyoProp;
    int32_t m_nRowRemoved = 0;
    int32_t m_nWatchRow = -1;
    std::array<int32_t, 4> m_nUse{};
    std::array<double, 4> m_fLevel{};
    std::array<std::string, 4> m_strShow;
    int32_t m_nOverUse = 0;
    double m_fOver = 0;
    double m_fUnder = 0;
    std::array<COLORREF, 4> m_crRow{};
    COLORREF m_crOverPick = 0;
    COLORREF m_crUnderPick = 0;

protected:
    QWidget* createWindow(QWidget* parent) override;
    void onInitPage() override;
    bool exchange(platform::ui::DataExchange& dx) override;
    void onApply() override;

private:
    QWidget* Control(int32_t id) const;
    void EnableRow(int32_t row, bool enabled);
    void ShowShading();
};

class DJipyoYAxis : public platform::ui::PropertyPage {
public:
    DJipyoYAxis();
    static const platform::ui::DialogTemplate& Template();

    DJIPYOPROP m_JipyoProp;
    int32_t m_nYReverse = 0;
    int32_t m_nYMax = 0;
    int32_t m_nYMin = 0;
    int32_t m_nYUser = 0;

protected:
    QWidget* createWindow(QWidget* parent) override;
    void onInitPage() override;
    bool exchange(platform::ui::DataExchange& dx) override;
    void onApply() override;

private:
    void ShowLimits(bool shown);
};

class DJipyoProp : public platform::ui::PropertyPage {
public:
    explicit DJipyoProp(std::string title = "ライン設定");
    static const platform::ui::DialogTemplate& Template();

    DLINEPROP m_Line{0x000000FF};

protected:
    QWidget* createWindow(QWidget* parent) override;
    void onInitPage() override;
    bool exchange(platform::ui::DataExchange& dx) override;
};

class DOscLineDlg : public platform::ui::PropertyPage {
public:
    // The owner gives the page its tab title.
    explicit DOscLineDlg(std::string title = "Dialog");
    static const platform::ui::DialogTemplate& Template();

    COLORREF m_crUp = 0;
    COLORREF m_crDown = 0;
    COLORREF m_crFlat = 0;
    int32_t m_nThick = 1;
    int32_t m_n3DEffect = 0;

protected:
    QWidget* createWindow(QWidget* parent) override;
    void onInitPage() override;
    bool exchange(platform::ui::DataExchange& dx) override;
};

}  // namespace chartpages

#pragma GCC visibility pop
