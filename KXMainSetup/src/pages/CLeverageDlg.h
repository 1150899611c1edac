#pragma once
// The leverage and loss-cut alert page (menu id 6011): the account's margin situation (status
// grid), its leverage course with the alert and loss-cut bases (three combos over the course
// grid) and the effective ratio every course would give (ratio grid).
//
// Opening refreshes the margin record through the settings dialog and asks account/
// GetAccountInfo synchronously, then the course list and the base lists asynchronously. Saving
// changes the course (account/SetLeverageCourse: the server resets the bases, so the margin,
// the bases and the course list are read again and the main window hears kind 5) and then the
// bases (account/SetLosscutAlertBase, kind 6). A refusal is shown with the server's text and
// the combos return to the server's current choice. A time-out of the opening lists shows
// nothing. An account in course "MARGIN01" or "MARGIN06" sees only its own course. UI thread
// only.

#include <QComboBox>
#include <string>
#include <vector>

#include "KXMainSetup/setup/CSetupBaseDlg.h"

class CKXGrid;

inline constexpr int32_t kLeverageTemplateId = 12009;
inline constexpr int32_t kIdLeverageTime = 12066;
inline constexpr int32_t kIdLeverageStatusGrid = 8007;
inline constexpr int32_t kIdLeverageCourseGrid = 12097;
inline constexpr int32_t kIdLeverageCourse = 12058;
inline constexpr int32_t kIdLeverageAlert = 12068;
inline constexpr int32_t kIdLeverageLossCut = 12067;
inline constexpr int32_t kIdLeverageRatioGrid = 12098;

// The page's template (12009).
platform::ui::DialogTemplate LeverageTemplate();

struct tagLeverageCourse {
    std::string marginGroupId, marginGroupName, isSelected, netAssetRatio;
};
struct tagAlertInfo {
    std::string id, name, selected, line;
};
using tagLossCutInfo = tagAlertInfo;

class CLeverageDlg : public CSetupBaseDlg {
public:
    CLeverageDlg();

    int SaveData() override { return ApplyData(false); }
    int ApplyData(bool apply) override;

    void onReply(const MessagePtr& reply, const MessagePtr& request, void* user) override;
    void onTimeout(const MessagePtr& /*request*/, void* /*user*/) override {}

protected:
    void OnInitDialog() override;

private:
    void InitGrids();
    void PlaceCombos();
    // Which grids' texts changed (kStatusGridChanged...), for FitGrids.
    using ChangedGrids = unsigned;
    static constexpr ChangedGrids kStatusGridChanged = 1;
    static constexpr ChangedGrids kCourseGridChanged = 2;
    static constexpr ChangedGrids kRatioGridChanged = 4;
    static constexpr ChangedGrids kAllGridsChanged = 7;
    // Fits the three grids to their texts at the current font (measuring again those whose texts
    // changed) and puts the combos back over their cells.
    void FitGrids(ChangedGrids changed = kAllGridsChanged);
    void ShowMargin();
    void ShowServerTime();
    void ParseCourseList(const MessagePtr& reply);
    void ParseBaseLists(const MessagePtr& reply);
    void ClearCourses();
    void ClearBases();
    void OnCourseChanged(int index);
    void ReselectCourse();
    void ReselectBases();
    // account/GetLeverageCourseList or account/GetLosscutAlertBaseList, synchronously.
    bool ReloadCourses();
    bool ReloadBases();
    bool RequestSetLeverageCourse(const tagLeverageCourse& course);
    bool RequestSetLosscutAlertBase(const tagLossCutInfo& cut, const tagAlertInfo& alert);
    bool IsSingleCourseAccount() const;
    // The account's course when it is a single-course account, else empty: what the ratio
    // grid's columns depend on.
    std::string RatioGridCourse() const;

    CKXGrid* m_pStatusGrid = nullptr;
    CKXGrid* m_pCourseGrid = nullptr;
    CKXGrid* m_pRatioGrid = nullptr;
    QComboBox* m_pCourseCombo = nullptr;
    QComboBox* m_pAlertCombo = nullptr;
    QComboBox* m_pLossCutCombo = nullptr;
    int32_t m_nRatioColumns = 5;
    // The single course the ratio grid was laid out for ("MARGIN01", "MARGIN06"), empty for
    // the four courses of every other account.
    std::string m_strRatioGridCourse;
    // While the page fills its grids at its opening, before anyone sees them, they are fitted
    // once at the end instead of after each step.
    bool m_bFitLater = false;
    // The combos were raised over the course grid and handed to it to keep on top.
    bool m_bCombosOverGrid = false;

    std::vector<tagLeverageCourse> m_Courses;
    std::string m_strCourseVersion;
    std::vector<tagAlertInfo> m_Alerts;
    std::vector<tagLossCutInfo> m_LossCuts;
    int m_nAlertSel = -1;
    int m_nLossCutSel = -1;
    std::string m_strBaseVersion;
};
