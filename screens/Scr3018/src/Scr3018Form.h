#pragma once
// The trading calendar (screen "3018"): for one product and one month, each trading day with its
// settlement date, the number of swap days and the swap amount. It opens on the first of the
// user's products and the business year and month, shows the business date's row selected
// (the user cannot select rows) and asks again when the search button is pressed. Each reply
// replaces the whole list; nothing is saved with the window.
//
// UI thread only.

#include <cstdint>
#include <string>
#include <vector>

#include "COpeCalendarData.h"
#include "KXCommonLib/forms/CKXFormView.h"
#include "KXCommonLib/reply/ReplyOutcome.h"
#include "platform/ui/DialogTemplate.h"

class CKXButton;
class CKXGrid;
class CKXStatic;
class QComboBox;

class Scr3018Form : public CKXFormView {
public:
    static constexpr int32_t kIdBand = 12037;
    static constexpr int32_t kIdProduct = 12032;
    static constexpr int32_t kIdMonthLabel = 12041;
    static constexpr int32_t kIdYear = 12033;
    static constexpr int32_t kIdMonth = 12034;
    static constexpr int32_t kIdSearch = 12017;
    static constexpr int32_t kIdGrid = 8005;
    static constexpr int32_t kIdTimeLabel = 12043;
    static constexpr int32_t kFirstYear = 1970;
    static constexpr int32_t kLastYear = 2100;

    Scr3018Form();
    ~Scr3018Form() override;

    // The dialog template (478 x 550 dialog units, "MS UI Gothic").
    static platform::ui::DialogTemplate Template();
    bool CreateForm(QWidget* parent);

    void OnInitialUpdate() override;
    void OnSelchangeCodeCombo(const std::string& currencyPair) override;
    using CKXFormView::OnSelchangeCodeCombo;
    // The search button.
    void OnSearch();

    // --- state, for the program's tests ---
    CKXGrid* Grid() const { return m_pGrid; }
    QComboBox* ProductCombo() const { return m_pProduct; }
    QComboBox* YearCombo() const { return m_pYear; }
    QComboBox* MonthCombo() const { return m_pMonth; }
    CKXButton* SearchButton() const { return m_pSearch; }
    CKXStatic* TimeLabel() const { return m_pTimeLabel; }
    const std::vector<COpeCalendarData>& Rows() const { return m_rows; }

private:
    void SetUpGrid();
    void ShowSearchTime();
    void SendRequest();
    void OnCalendarOutcome(const ReplyOutcome& outcome);
    void FillGrid();

    CKXStatic* m_pBand = nullptr;
    QComboBox* m_pProduct = nullptr;
    QComboBox* m_pYear = nullptr;
    QComboBox* m_pMonth = nullptr;
    CKXButton* m_pSearch = nullptr;
    CKXStatic* m_pTimeLabel = nullptr;
    CKXGrid* m_pGrid = nullptr;
    std::string m_strPair;
    std::vector<COpeCalendarData> m_rows;
};
