#pragma once
// The customer notices (screen "7001"): the notices addressed to the logged-in customer
// (info/GetCustInformationForAccountId, asked for once at opening) in three grids by sender:
// the company's (types "1" to "5" and "9"), the exchange's ("6") and those about the exchange's
// systems ("7"), newest first; other types and sub-systems other than "1" are not shown. A
// double-click asks for that notice's body (info/GetComInfoMessage) and hands the notice to the
// notice viewer ("7002") under LINK_NEWSUPDATE_INFO. Each row carries its notice's place in its
// list in a hidden column, so a row still names its notice after the user sorted the grid. A
// title longer than its column makes its row taller, fitted again after a font change.
// UI thread only.

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "KXBizManager/news/NewsRecords.h"
#include "KXCommonLib/forms/CKXFormView.h"
#include "platform/ui/DialogTemplate.h"

class CKXGrid;
struct ReplyOutcome;

class Scr7001Form : public CKXFormView {
public:
    static constexpr int32_t kIdCompanyLabel = 12042;
    static constexpr int32_t kIdExchangeLabel = 12043;
    static constexpr int32_t kIdSystemLabel = 12045;
    static constexpr int32_t kIdCompanyGrid = 12046;
    static constexpr int32_t kIdExchangeGrid = 12047;
    static constexpr int32_t kIdSystemGrid = 12048;
    // A row whose title needs more than this many pixels is made taller.
    static constexpr int kPlainRowHeight = 20;

    enum Sender : int32_t { kCompany = 0, kExchange = 1, kExchangeSystem = 2 };

    Scr7001Form();
    ~Scr7001Form() override;

    // The dialog template 7001 (504 x 509 dialog units, "MS UI Gothic").
    static platform::ui::DialogTemplate Template();
    bool CreateForm(QWidget* parent);

    // --- screen framework ---
    void OnInitialUpdate() override;
    void ChangeFont(int32_t entry, bool scale) override;
    void OnGridDoubleClickedRowCol(QWidget* grid, int32_t row, int32_t col) override;

    // --- state, for the program's tests ---
    CKXGrid* Grid(Sender sender) const { return m_grids[static_cast<std::size_t>(sender)]; }
    const std::vector<CAnnouncementInfo>& Notices(Sender sender) const {
        return m_notices[static_cast<std::size_t>(sender)];
    }
    // The height of a body row of a grid, in pixels.
    int32_t RowHeight(Sender sender, int32_t row) const;

private:
    void SetUpGrid(CKXGrid& grid, int32_t initialRows);
    void OnList(const ReplyOutcome& outcome);
    void OnBody(const ReplyOutcome& outcome);
    bool ShowFailure(const ReplyOutcome& outcome);
    void FillGrid(Sender sender);
    void FitRowHeights(CKXGrid& grid, int32_t rows);

    std::array<CKXGrid*, 3> m_grids{};
    std::array<std::vector<CAnnouncementInfo>, 3> m_notices;
};
