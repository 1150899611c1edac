/*
 * Shows the account's margin figures and lets the user change the leverage course and the alert
 * and loss-cut bases. OnInitDialog lays out the grids, learns the account's margin group and then
 * requests the two lists, whose replies reach the parsers through onReply. The parsers append to
 * the combos and to vectors kept in step with them, so a combo index is also a vector index and a
 * list must be cleared before it is parsed again. ApplyData compares the chosen entries with those
 * the server marked "1" and sends what differs; a successful change reloads the lists.
 */
#include "pages/CLeverageDlg.h"

#include <QLabel>
#include <cstdio>

#include "KXBizManager/login/CLoginInfoManager.h"
#include "KXBizManager/margin/MarginStatusFigures.h"
#include "KXBizManager/master/CMasterManager.h"
#include "KXCommonLib/messages/KXMessageNumbers.h"
#include "KXCommonLib/text/KXCommonUtil.h"
#include "KXGridEx/grid/CKXGrid.h"
#include "KXGridEx/grid/ScopedGridUpdateLock.h"
#include "KXMainSetup/pages/AccountPageRules.h"
#include "setup/CMainSetupDlg.h"
#include "setup/SetupGridFit.h"
#include "setup/SetupLook.h"
#include "setup/SetupRequest.h"

namespace {

using namespace platform::ui;

constexpr int32_t kIdLeverageChange = 12062;
// These two paths serve both as request names and as the keys by which onReply tells the replies
// apart.
constexpr const char* kPathCourses = "account/GetLeverageCourseList";
constexpr const char* kPathBases = "account/GetLosscutAlertBaseList";
// The kinds of WM_USER+2602 this page sends.
constexpr int64_t kSettingCourse = 5;
constexpr int64_t kSettingBases = 6;
constexpr int32_t kRowHeight = 22;

ControlFactory LeverageFactory() {
    ControlFactory factory = SetupControlFactory();
    for (int32_t id : {kIdLeverageStatusGrid, kIdLeverageCourseGrid, kIdLeverageRatioGrid}) {
        factory.setCreator(id, [](QWidget* parent, const DialogItem&) {
            return static_cast<QWidget*>(new CKXGrid(parent));
        });
    }
    return factory;
}

// A table grid of label and value cells in the page's colours: labels (text 95 on 96) where
// isLabel says so, values on 93, borders 91, header cells (theme colour 97) where isHeader does.
template <class IsLabel, class IsHeader>
void LayOutTable(CKXGrid& grid, uint32_t rows, const std::vector<int>& widths, IsLabel isLabel,
                 IsHeader isHeader) {
    grid.Initialize(1, false, std::string());
    // Only the table's description is filled here. Each caller goes on with ApplyGridTableInfo and
    // then writes the cell texts.
    tagGridTableInfo& table = grid.SetGridTableInfo(rows, static_cast<uint32_t>(widths.size()));
    table.nRowHeight = kRowHeight;
    for (uint32_t r = 0; r < rows; ++r) {
        for (uint32_t c = 0; c < widths.size(); ++c) {
            tagGridTableCellInfo& cell = *table.At(r, c);
            cell.bVisible = true;
            cell.nWidth = widths[c];
            cell.nTextColor = 95;
            // The header test wins over the label test. In the ratio grid the whole of row 0 gets
            // 97, cell (1, 0) gets 96 and the other cells of row 1 get 93.
            cell.nBackColor = isHeader(r, c) ? 97 : (isLabel(r, c) ? 96 : 93);
            cell.nLeftStyle = cell.nTopStyle = cell.nRightStyle = cell.nBottomStyle = 0;
            cell.nLeftColor = cell.nTopColor = cell.nRightColor = cell.nBottomColor = 91;
            cell.nHorzAlign = isLabel(r, c) || isHeader(r, c) ? 1 : 2;
        }
    }
}

}  // namespace

platform::ui::DialogTemplate LeverageTemplate() {
    DialogTemplate t;
    t.id = kLeverageTemplateId;
    t.cx = 330;
    t.cy = 295;
    // The combos' positions in the template are only starting places: PlaceCombos moves them onto
    // the course grid's cells once the grid has been fitted.
    const uint32_t combo = kStyleDropDownList | kStyleTabStop;
    t.items = {
        {0, ControlKind::Static, 4, 2, 120, 10, kStyleNone, "●証拠金状況", ""},
        {kIdLeverageTime, ControlKind::Static, 180, 2, 146, 10, kStyleNone, "更新時刻", ""},
        {kIdLeverageStatusGrid, ControlKind::Custom, 8, 14, 294, 30, kStyleNone, "GRID", "GXWND"},
        {0, ControlKind::Static, 4, 52, 200, 10, kStyleNone, "●レバレッジコース変更", ""},
        {kIdLeverageCourseGrid, ControlKind::Custom, 8, 64, 237, 58, kStyleDisabled, "GRID",
         "GXWND"},
        {kIdLeverageCourse, ControlKind::ComboBox, 122, 65, 120, 80, combo, "", ""},
        {kIdLeverageAlert, ControlKind::ComboBox, 122, 79, 120, 80, combo, "", ""},
        {kIdLeverageLossCut, ControlKind::ComboBox, 122, 93, 120, 80, combo, "", ""},
        {kIdLeverageChange, ControlKind::PushButton, 252, 108, 50, 14, kStyleHidden, "変更", ""},
        {0, ControlKind::Static, 4, 130, 250, 10, kStyleNone, "●レバレッジコース変更後の有効比率",
         ""},
        {kIdLeverageRatioGrid, ControlKind::Custom, 8, 142, 312, 30, kStyleNone, "GRID", "GXWND"},
        {0, ControlKind::Static, 8, 182, 60, 10, kStyleNone, "※ 注意事項 ", ""},
        {0, ControlKind::Static, 14, 194, 312, 10, kStyleNone,
         "発注中の注文がある場合は、レバレッジコースの変更はできません。", ""},
        {0, ControlKind::Static, 14, 206, 312, 20, kStyleNone,
         "低い倍率のレバレッジコースに変更した場合、必要証拠金額が増加し、有効比率が低下します"
         "のでご注意ください。",
         ""},
    };
    return t;
}

CLeverageDlg::CLeverageDlg() : CSetupBaseDlg(LeverageTemplate(), LeverageFactory()) {
    m_pStatusGrid = dynamic_cast<CKXGrid*>(Control(kIdLeverageStatusGrid));
    m_pCourseGrid = dynamic_cast<CKXGrid*>(Control(kIdLeverageCourseGrid));
    m_pRatioGrid = dynamic_cast<CKXGrid*>(Control(kIdLeverageRatioGrid));
    m_pCourseCombo = qobject_cast<QComboBox*>(Control(kIdLeverageCourse));
    m_pAlertCombo = qobject_cast<QComboBox*>(Control(kIdLeverageAlert));
    m_pLossCutCombo = qobject_cast<QComboBox*>(Control(kIdLeverageLossCut));
}

// The answer depends on the group held in the account info, so it can change when OnInitDialog
// stores the group the broker sent. The ratio grid's columns and the filter in ParseCourseList
// both rest on it.
bool CLeverageDlg::IsSingleCourseAccount() const {
    const std::string& group = LoginInfoManager()->GetAccountInfo()->marginGroupId;
    return group == "MARGIN01" || group == "MARGIN06";
}

// Names the ratio grid's layout: empty for the four-course table, otherwise the group ID. The ID
// is used rather than a yes or no because MARGIN01 and MARGIN06 have different column titles, so a
// switch between them needs a new layout too.
std::string CLeverageDlg::RatioGridCourse() const {
    return IsSingleCourseAccount() ? LoginInfoManager()->GetAccountInfo()->marginGroupId
                                   : std::string();
}

void CLeverageDlg::OnInitDialog() {
    for (QLabel* label : findChildren<QLabel*>(Qt::FindDirectChildrenOnly)) {
        // Only labels with room for two lines of text wrap: with a font height of 12, a label 24
        // high wraps and one 23 high stays on one line.
        if (label->height() >= 2 * label->fontMetrics().height())
            label->setWordWrap(true);
    }
    {
        // The grids draw once, when the first fit has laid them out: their tables' redraws until
        // then would each set scroll bars and paint that the fit undoes.
        const ScopedGridUpdateLock statusLock(*m_pStatusGrid);
        const ScopedGridUpdateLock courseLock(*m_pCourseGrid);
        const ScopedGridUpdateLock ratioLock(*m_pRatioGrid);
        // InitGrids and ShowMargin both end in FitGrids, which returns at once while this flag is
        // set. It must be cleared before the FitGrids call at the end of this block, or the grids
        // would not be fitted and the combos not placed.
        m_bFitLater = true;
        InitGrids();
        connect(m_pCourseCombo, &QComboBox::currentIndexChanged, this,
                [this](int index) { OnCourseChanged(index); });

        if (CMainSetupDlg* setup = GetSetupDialog())
            setup->RequestAccountMargin();
        ShowMargin();

        SetupMessagePtr reply;
        // This request is answered before the course list is asked for, because ParseCourseList
        // filters by the account's group. If it fails, the page goes on with the group it already
        // had.
        if (::SendSetupRequest(*this, this, MakeSetupRequest("account/GetAccountInfo"), &reply)) {
            LoginInfoManager()->GetAccountInfo()->marginGroupId =
                SetupField(*reply, "marginGroupId");
            // The ratio grid follows the account's course: laid out again only when it shows other
            // columns for the course the broker sent.
            if (RatioGridCourse() != m_strRatioGridCourse) {
                // InitGrids lays out all three grids again, so the margin figures in the status
                // grid are written once more after it.
                InitGrids();
                ShowMargin();
            }
        }
        m_bFitLater = false;
        FitGrids();
    }
    // Both lists arrive later through onReply. Until then the combos are empty, and the index
    // checks in ApplyData keep it from sending anything.
    asyncRequest(MakeSetupRequest(kPathCourses), this, nullptr, true);
    asyncRequest(MakeSetupRequest(kPathBases), this, nullptr, true);
    ShowServerTime();
}

void CLeverageDlg::InitGrids() {
    // Even columns hold labels and odd ones values. ShowMargin fills (0, 1) and (0, 3);
    // ParseBaseLists fills the alert amount at (1, 1) and the loss-cut amount at (1, 3).
    LayOutTable(
        *m_pStatusGrid, 2, {95, 100, 95, 100}, [](uint32_t, uint32_t c) { return c % 2 == 0; },
        [](uint32_t, uint32_t) { return false; });
    m_pStatusGrid->ApplyGridTableInfo(false);
    m_pStatusGrid->SetCellValue(0, 0, "有効比率");
    m_pStatusGrid->SetCellValue(0, 2, "有効証拠金");
    m_pStatusGrid->SetCellValue(1, 0, "アラート基準額");
    m_pStatusGrid->SetCellValue(1, 2, "ロスカット基準額");

    // The value cells of rows 0 to 2 lie under the three combos and get no text. Only row 3 shows
    // a value, the ratio of the chosen course.
    LayOutTable(
        *m_pCourseGrid, 4, {150, 165}, [](uint32_t, uint32_t c) { return c == 0; },
        [](uint32_t, uint32_t) { return false; });
    m_pCourseGrid->ApplyGridTableInfo(false);
    const char* labels[] = {"レバレッジコース", "アラート基準", "ロスカット基準", "有効比率"};
    for (uint32_t r = 0; r < 4; ++r)
        m_pCourseGrid->SetCellValue(r, 0, labels[r]);

    const std::string& group = LoginInfoManager()->GetAccountInfo()->marginGroupId;
    std::vector<int> widths{104, 90, 90, 90, 90};
    std::vector<std::string> titles{"最大25倍コース", "最大10倍コース", "最大5倍コース",
                                    "最大2倍コース"};
    m_strRatioGridCourse = RatioGridCourse();
    if (!m_strRatioGridCourse.empty()) {
        widths = {104, 90};
        titles = {group == "MARGIN01" ? "最大150倍コース" : "最大1倍コース"};
    }
    // The count includes the label column: 5 for the four-course table and 2 for a single course.
    // RatioColumn is given this number to keep a course inside the grid.
    m_nRatioColumns = static_cast<int32_t>(widths.size());
    LayOutTable(
        *m_pRatioGrid, 2, widths, [](uint32_t r, uint32_t c) { return c == 0 && r > 0; },
        [](uint32_t r, uint32_t) { return r == 0; });
    m_pRatioGrid->ApplyGridTableInfo(false);
    // Column 0 is the label column, so title 0 goes to column 1.
    for (std::size_t c = 0; c < titles.size(); ++c)
        m_pRatioGrid->SetCellValue(0, static_cast<uint32_t>(c + 1), titles[c]);
    m_pRatioGrid->SetCellValue(1, 0, "有効比率");
    FitGrids();
}

void CLeverageDlg::FitGrids(ChangedGrids changed) {
    // While OnInitDialog is still building the page, fitting is left to its one call at the end.
    if (m_bFitLater)
        return;
    // The three grids are fitted together: the page is arranged once for all of them, and only
    // when one of them needs other room than before. Only the grids whose texts changed are
    // measured again.
    const auto texts = [changed](ChangedGrids grid) {
        return (changed & grid) != 0 ? GridTexts::Changed : GridTexts::Unchanged;
    };
    FitSetupGrids({{m_pStatusGrid, 0, GridRoom::AsDesigned, texts(kStatusGridChanged)},
                   {m_pCourseGrid, 0, GridRoom::ToLastColumn, texts(kCourseGridChanged)},
                   {m_pRatioGrid, 1, GridRoom::AsDesigned, texts(kRatioGridChanged)}});
    PlaceCombos();
}

void CLeverageDlg::PlaceCombos() {
    // The combos lie over the value cells of the course grid's first three rows and stay above
    // it whenever it is shown or raised: raised once, then kept on top by the grid.
    const int32_t header = m_pCourseGrid->GetHeaderRows();
    QComboBox* combos[] = {m_pCourseCombo, m_pAlertCombo, m_pLossCutCombo};
    for (int32_t r = 0; r < 3; ++r) {
        // The view counts the header rows and one leading column that SetCellValue does not, so
        // value cell (r, 1) is found at row r + header and column 2.
        const platform::ui::Rect cell = m_pCourseGrid->cellRect(r + header, 1 + 1);
        const QPoint at = m_pCourseGrid->viewport()->mapTo(this, QPoint(cell.left, cell.top));
        // One pixel is left free on each side so that the cell's borders stay visible: a cell 165
        // wide and 22 high gets a combo of 163 by 20.
        const QRect place(at.x() + 1, at.y() + 1, cell.right - cell.left - 2,
                          cell.bottom - cell.top - 2);
        if (combos[r]->geometry() != place)
            combos[r]->setGeometry(place);
    }
    // Placing is repeated with every fit, but stacking and registering with the grid are done only
    // the first time.
    if (m_bCombosOverGrid)
        return;
    m_bCombosOverGrid = true;
    m_pCourseGrid->m_arrChildWnd.clear();
    for (QComboBox* combo : combos) {
        combo->raise();
        m_pCourseGrid->m_arrChildWnd.push_back(combo);
    }
    m_pCourseGrid->m_bRedrawChildren = 1;
}

void CLeverageDlg::ShowMargin() {
    CMainSetupDlg* setup = GetSetupDialog();
    if (setup == nullptr)
        return;
    const CShokokinJyokyoData& margin = setup->GetMarginStatus();
    m_pStatusGrid->SetCellValue(0, 1, RatioText(margin.netAssetRatio));
    m_pStatusGrid->SetCellValue(0, 3, GetCommaString(margin.effectiveMargin));
    FitGrids(kStatusGridChanged);
}

void CLeverageDlg::ShowServerTime() {
    const CKXDateTime now = MasterManager()->GetServerTime();
    // The last two characters take three bytes each in UTF-8, so the text is longer in bytes than
    // it looks; snprintf cuts it off at the buffer's size.
    char text[96];
    std::snprintf(text, sizeof text, "%d/%02d/%02d %02d:%02d:%02d現在", now.GetYear(),
                  now.GetMonth(), now.GetDay(), now.GetHour(), now.GetMinute(), now.GetSecond());
    if (auto* label = qobject_cast<QLabel*>(Control(kIdLeverageTime)))
        label->setText(QString::fromUtf8(text));
}

void CLeverageDlg::onReply(const MessagePtr& reply, const MessagePtr& request, void* user) {
    CVodavoZeverWnd::onReply(reply, request, user);
    // A reply that fails the check goes no further, so an error reply does not reach the parsers
    // or alter the lists.
    if (!CheckSetupReply(this, reply, request))
        return;
    // Without a request the path is empty and matches neither list, so the reply is ignored.
    const std::string path = request ? request->header().getMessageTypeId() : std::string();
    if (path == kPathCourses)
        ParseCourseList(reply);
    else if (path == kPathBases)
        ParseBaseLists(reply);
}

void CLeverageDlg::ParseCourseList(const MessagePtr& reply) {
    // Kept because RequestSetLeverageCourse sends it back with the course, so that the change
    // refers to the list the user saw.
    m_strCourseVersion = SetupField(*reply, "version");
    const bool single = IsSingleCourseAccount();
    std::size_t index = 0;
    // QComboBox makes the first item added to an empty box the current one and signals it. Without
    // the blocker OnCourseChanged would run before the matching entry is in m_Courses.
    const QSignalBlocker quiet(m_pCourseCombo);
    ForEachSetupRecord(*reply, "marginGroupList", [&](const kxl::RecordData& record) {
        // Counted before any early return, so skipped records keep their number: if MARGIN01 comes
        // first, it takes 0 and the next record still gets 1.
        const std::size_t at = index++;
        tagLeverageCourse course{
            SetupField(record, "marginGroupId"), SetupField(record, "marginGroupName"),
            SetupField(record, "isSelected"), SetupField(record, "netAssetRatio")};
        const bool selected = course.isSelected == "1";
        int32_t column = -1;
        // An account with a single course sees just its selected record, and that always goes to
        // position 0: if it is the third of the list, at is 2 but RatioColumn still gets 0.
        if (single) {
            if (!selected)
                return;
            column = RatioColumn(0, m_nRatioColumns);
        } else {
            if (course.marginGroupId == "MARGIN01" || course.marginGroupId == "MARGIN06")
                return;
            // Every record of the list counts for the column, the skipped ones too; a column
            // past the grid's last is never written.
            column = RatioColumn(at, m_nRatioColumns);
        }
        m_pCourseCombo->addItem(QString::fromStdString(course.marginGroupName));
        if (selected) {
            m_pCourseCombo->setCurrentIndex(m_pCourseCombo->count() - 1);
            m_pCourseGrid->SetCellValue(3, 1, RatioText(course.netAssetRatio));
        }
        // RatioColumn's result is used only when positive, which also keeps the label column 0
        // from being overwritten.
        if (column > 0)
            m_pRatioGrid->SetCellValue(1, static_cast<uint32_t>(column),
                                       RatioText(course.netAssetRatio));
        // Skipped records return before both addItem and this line, so m_Courses[i] stays the
        // course of combo entry i. The move comes last because the fields are read above.
        m_Courses.push_back(std::move(course));
    });
    FitGrids(kCourseGridChanged | kRatioGridChanged);
}

void CLeverageDlg::ParseBaseLists(const MessagePtr& reply) {
    // Sent back with the chosen bases by RequestSetLosscutAlertBase; one version covers both
    // lists.
    m_strBaseVersion = SetupField(*reply, "version");
    const QSignalBlocker quietAlert(m_pAlertCombo);
    const QSignalBlocker quietCut(m_pLossCutCombo);
    ForEachSetupRecord(*reply, "marginCallBaseList", [&](const kxl::RecordData& record) {
        tagAlertInfo alert{SetupField(record, "marginCallBaseId"),
                           SetupField(record, "marginCallBaseName"),
                           SetupField(record, "marginCallSelected"),
                           BaseAmountText(SetupField(record, "marginCallLine"))};
        m_pAlertCombo->addItem(QString::fromStdString(alert.name));
        if (alert.selected == "1") {
            // Remembers the entry in force at the server, so that ApplyData can set the combo back
            // to it.
            m_nAlertSel = m_pAlertCombo->count() - 1;
            m_pAlertCombo->setCurrentIndex(m_nAlertSel);
            m_pStatusGrid->SetCellValue(1, 1, GetCommaString(alert.line));
        }
        m_Alerts.push_back(std::move(alert));
    });
    ForEachSetupRecord(*reply, "marginCutBaseList", [&](const kxl::RecordData& record) {
        tagLossCutInfo cut{SetupField(record, "marginCutBaseId"),
                           SetupField(record, "marginCutBaseName"),
                           SetupField(record, "marginCutSelected"),
                           BaseAmountText(SetupField(record, "marginCutLine"))};
        m_pLossCutCombo->addItem(QString::fromStdString(cut.name));
        if (cut.selected == "1") {
            m_nLossCutSel = m_pLossCutCombo->count() - 1;
            m_pLossCutCombo->setCurrentIndex(m_nLossCutSel);
            // An account without required margin has no loss-cut amount: the gateway's "0" shows
            // the mark the toolbar and the margin status show for it.
            m_pStatusGrid->SetCellValue(1, 3, GetCommaString(LossCutLineText(cut.line)));
        }
        m_LossCuts.push_back(std::move(cut));
    });
    FitGrids(kStatusGridChanged);
}

// Must run before ReloadCourses, since ParseCourseList appends and would otherwise list the
// courses twice. Combo and vector are emptied together to keep their indices in step.
void CLeverageDlg::ClearCourses() {
    const QSignalBlocker quiet(m_pCourseCombo);
    m_Courses.clear();
    m_pCourseCombo->clear();
}

void CLeverageDlg::ClearBases() {
    const QSignalBlocker quietAlert(m_pAlertCombo);
    const QSignalBlocker quietCut(m_pLossCutCombo);
    m_Alerts.clear();
    m_LossCuts.clear();
    m_pAlertCombo->clear();
    m_pLossCutCombo->clear();
    // With no base marked as selected, -1 stays, which QComboBox takes as no selection.
    m_nAlertSel = m_nLossCutSel = -1;
}

void CLeverageDlg::OnCourseChanged(int index) {
    // QComboBox reports -1 when it has no current entry; the upper bound covers an index that
    // m_Courses does not have yet.
    if (index < 0 || static_cast<std::size_t>(index) >= m_Courses.size())
        return;
    m_pCourseGrid->SetCellValue(3, 1, RatioText(m_Courses[index].netAssetRatio));
    FitGrids(kCourseGridChanged);
}

void CLeverageDlg::ReselectCourse() {
    for (std::size_t i = 0; i < m_Courses.size(); ++i) {
        if (m_Courses[i].isSelected == "1") {
            m_pCourseCombo->setCurrentIndex(static_cast<int>(i));
            // Called directly as well because setCurrentIndex gives no signal when the index is
            // unchanged; row 3 is thus brought up to date in either case.
            OnCourseChanged(static_cast<int>(i));
            return;
        }
    }
}

void CLeverageDlg::ReselectBases() {
    // The loops do not stop at the first match, so with several marked entries the last one wins,
    // as it does in ParseBaseLists.
    for (std::size_t i = 0; i < m_LossCuts.size(); ++i)
        if (m_LossCuts[i].selected == "1")
            m_pLossCutCombo->setCurrentIndex(static_cast<int>(i));
    for (std::size_t i = 0; i < m_Alerts.size(); ++i)
        if (m_Alerts[i].selected == "1")
            m_pAlertCombo->setCurrentIndex(static_cast<int>(i));
}

// Unlike the request at opening, this one gets its reply before returning and parses it directly.
// On failure nothing is parsed, so a combo cleared beforehand stays empty.
bool CLeverageDlg::ReloadCourses() {
    SetupMessagePtr reply;
    if (!::SendSetupRequest(*this, this, MakeSetupRequest(kPathCourses), &reply))
        return false;
    ParseCourseList(reply);
    return true;
}

bool CLeverageDlg::ReloadBases() {
    SetupMessagePtr reply;
    if (!::SendSetupRequest(*this, this, MakeSetupRequest(kPathBases), &reply))
        return false;
    ParseBaseLists(reply);
    return true;
}

// On failure nothing on the page has changed yet, and ApplyData puts the combo back. The argument
// refers to an element of m_Courses, so it must not be read once ClearCourses has run.
bool CLeverageDlg::RequestSetLeverageCourse(const tagLeverageCourse& course) {
    SetupMessagePtr request = MakeSetupRequest("account/SetLeverageCourse");
    SetSetupField(request, "marginGroupId", course.marginGroupId);
    SetSetupField(request, "version", m_strCourseVersion);
    if (!SendSetupRequest(request))
        return false;
    // The margin figures depend on the course, so they are requested anew before ShowMargin
    // displays them.
    if (CMainSetupDlg* setup = GetSetupDialog())
        setup->RequestAccountMargin();
    ShowMargin();
    // The server resets the loss-cut and alert bases with a course change.
    ClearBases();
    ReloadBases();
    SendToMainWindow(kOrderSettingChangeMessage, kSettingCourse);
    ClearCourses();
    ReloadCourses();
    return true;
}

// Both bases go out in one request, even when only one was changed. The arguments refer to
// elements of m_LossCuts and m_Alerts and must not be used after ClearBases.
bool CLeverageDlg::RequestSetLosscutAlertBase(const tagLossCutInfo& cut,
                                              const tagAlertInfo& alert) {
    SetupMessagePtr request = MakeSetupRequest("account/SetLosscutAlertBase");
    SetSetupField(request, "marginCutBaseId", cut.id);
    SetSetupField(request, "alertBaseId", alert.id);
    SetSetupField(request, "version", m_strBaseVersion);
    if (!SendSetupRequest(request))
        return false;
    SendToMainWindow(kOrderSettingChangeMessage, kSettingBases);
    ClearBases();
    ReloadBases();
    return true;
}

int CLeverageDlg::ApplyData(bool /*apply*/) {
    int result = 1;
    const int course = m_pCourseCombo->currentIndex();
    // A course already marked "1" is the current one and is not sent again. An empty combo gives
    // -1 and skips this step too.
    if (course >= 0 && static_cast<std::size_t>(course) < m_Courses.size() &&
        m_Courses[course].isSelected != "1") {
        if (!RequestSetLeverageCourse(m_Courses[course])) {
            ReselectCourse();
            result = 0;
        }
    }

    // Read only after the course step, because a successful course change rebuilds both combos and
    // their vectors; an index taken earlier could point to a different base.
    const int cut = m_pLossCutCombo->currentIndex();
    const int alert = m_pAlertCombo->currentIndex();
    // Without a valid choice in both combos there is no pair to send, so the outcome of the course
    // step is returned as it stands.
    if (cut < 0 || alert < 0 || static_cast<std::size_t>(cut) >= m_LossCuts.size() ||
        static_cast<std::size_t>(alert) >= m_Alerts.size())
        return result;
    if (m_LossCuts[cut].selected != "1" || m_Alerts[alert].selected != "1") {
        if (RequestSetLosscutAlertBase(m_LossCuts[cut], m_Alerts[alert]))
            return 1;
        ReselectBases();
        return 0;
    }
    m_pLossCutCombo->setCurrentIndex(m_nLossCutSel);
    m_pAlertCombo->setCurrentIndex(m_nAlertSel);
    return result;
}
