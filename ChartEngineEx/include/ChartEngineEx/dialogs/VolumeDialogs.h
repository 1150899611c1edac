#pragma once
// Three small modal dialogs:
//   DVolumeColorSet ("出来高色", template 5058): the colour of the volume bars of a DALLPROP.
//   DVolumeDlg ("VOLUME PROPERTY", template 134): volume colours by a rising/falling condition,
//               kept in the DALLPROP as the volume series reads them (condition = m_nLineCnt,
//               unchanged colour used = line 0's width 2, rising / falling / unchanged colours
//               = lines 0 / 1 / 2, single colour = the bar colour).
//   DIndexOption ("INDEX OPTION", template 131): where a series moved to another pane gets its
//               price scale (0 new right, 1 merge right, 2 new left, 3 merge left, 4 none).
// Each is run with runModal(); the members are read back only after OK.
//
// UI thread only. Layer: view.

#include <cstdint>

#include "ChartEngineEx/records/StyleRecords.h"
#include "platform/ui/TemplateDialog.h"

#pragma GCC visibility push(default)

namespace chartpages {

namespace volume_dialogs {
inline constexpr int32_t kColourSetTemplate = 5058, kVolumeTemplate = 134, kIndexTemplate = 131;
inline constexpr int32_t kColour = 1029, kUpColour = 222, kDownColour = 223, kEffect = 1069;
inline constexpr int32_t kUpLabel = 5035, kDownLabel = 5034, kColourLabel = 5041;
// DVolumeDlg
inline constexpr int32_t kConditionFirst = 5036;  // 5036 to 5040
inline constexpr int32_t kHighCondition = 5038, kOpenCondition = 5040;
inline constexpr int32_t kUseFlat = 1030, kRise = 1020, kFall = 1021, kVolumeEffect = 1028;
// DIndexOption
inline constexpr int32_t kIndexFirst = 1000;  // 1000 to 1004
}  // namespace volume_dialogs

class DVolumeColorSet : public platform::ui::TemplateDialog {
public:
    explicit DVolumeColorSet(QWidget* parent = nullptr);
    DALLPROP m_AllProp;

protected:
    bool exchange(platform::ui::DataExchange& dx) override;
};

class DVolumeDlg : public platform::ui::TemplateDialog {
public:
    explicit DVolumeDlg(QWidget* parent = nullptr);
    DALLPROP m_AllProp;
    int32_t m_nPriceFieldCnt = 0;
    int32_t m_nCondition = 0;
    int32_t m_nUseFlat = 0;
    COLORREF m_crEdit = 0;

protected:
    void onInitDialog() override;
    bool exchange(platform::ui::DataExchange& dx) override;
    void onCommand(int32_t id) override;

private:
    void ShowCondition(bool condition);
    void StoreEditColour();
    void OnCondition();
    void OnUseFlat();
};

class DIndexOption : public platform::ui::TemplateDialog {
public:
    explicit DIndexOption(QWidget* parent = nullptr);
    int32_t m_nIndexOption = 0;

protected:
    bool exchange(platform::ui::DataExchange& dx) override;
};

}  // namespace chartpages

#pragma GCC visibility pop
