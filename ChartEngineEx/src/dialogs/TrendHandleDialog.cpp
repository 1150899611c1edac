/*
 * Lists the saved trend lines of a map in a five-column list and lets the person delete them, back
 * them up, load a file in their place or send one to the chart. FillList gives each record a
 * counter, stores it in m_mapRows under that counter and puts the same counter on its list row, so
 * selection and sorting find the record whatever the row order. Deletions wait in m_deletions
 * until OK or a backup applies them to the map, while opening a file replaces the map's contents
 * at once. The runner sets the dialog's members before the modal run, because initialisation
 * already reads them.
 */
#include "ChartEngineEx/dialogs/TrendHandleDialog.h"

#include <QHeaderView>
#include <QTreeWidgetItem>
#include <cstdlib>

#include "ChartEngineEx/canvas/CCanvas.h"
#include "ChartEngineEx/canvas/ChartMessages.h"
#include "ChartEngineEx/seams/DialogKitChartDialogs.h"
#include "platform/core/AppPath.h"
#include "platform/core/MessageQueue.h"
#include "platform/ui/CommonDialogs.h"
#include "platform/ui/ListView.h"
#include "platform/ui/Window.h"

using namespace platform::ui;

namespace chartpages {

namespace th = trend_handle;

namespace trend_handle_detail {

void Add(DialogTemplate& t, int32_t id, ControlKind kind, int32_t x, int32_t y, int32_t cx,
         int32_t cy, const char* text = "", const char* className = "",
         uint32_t style = kStyleTabStop) {
    t.items.push_back({id, kind, x, y, cx, cy, style, text, className});
}

DialogTemplate Template() {
    DialogTemplate t;
    t.followsFontSize = true;
    t.id = th::kTemplate;
    t.caption = "保存トレンドライン管理";
    t.cx = 330;
    t.cy = 196;
    Add(t, th::kList, ControlKind::Custom, 7, 7, 316, 150, "", "SysListView32");
    Add(t, th::kDelete, ControlKind::PushButton, 7, 166, 40, 22, "削除");
    Add(t, th::kDeleteAll, ControlKind::PushButton, 50, 166, 40, 22, "全削除");
    Add(t, th::kBackup, ControlKind::PushButton, 93, 166, 50, 22, "バックアップ");
    Add(t, th::kOpen, ControlKind::PushButton, 146, 166, 40, 22, "開き");
    // A button of two lines.
    Add(t, th::kShortcut, ControlKind::PushButton, 189, 166, 52, 22, "選択商品\nショットカット");
    Add(t, kIdOkButton, ControlKind::PushButton, 247, 166, 36, 22, "OK", "",
        kStyleTabStop | kStyleDefault);
    Add(t, kIdCancelButton, ControlKind::PushButton, 287, 166, 36, 22, "Cancel");
    return t;
}

// The list is a Custom item, so its widget comes from the creator registered here under its id.
// List() casts the control to ListView unchecked and relies on this creator returning one.
const ControlFactory& Factory() {
    static const ControlFactory factory = [] {
        ControlFactory f;
        f.setCreator(th::kList, [](QWidget* parent, const DialogItem&) -> QWidget* {
            auto* list = new ListView(parent);
            list->setAllColumnsShowFocus(true);
            list->header()->setSectionsClickable(true);
            return list;
        });
        return f;
    }();
    return factory;
}

// Column titles and alignments.
struct Column {
    const char* title;
    Qt::Alignment alignment;
};
const Column kColumns[] = {{"", Qt::AlignCenter},
                           {"コード", Qt::AlignCenter},
                           {"銘柄名", Qt::AlignLeft | Qt::AlignVCenter},
                           {"時系例", Qt::AlignCenter},
                           {"趨勢線", Qt::AlignCenter}};

// Rows are 18 pixels high, as the list's one-pixel-wide image list makes them.
constexpr int32_t kRowHeight = 18;

// The history whose rules read and write the files when the caller gave none.
const CTrendHistory& HistoryOr(const CTrendHistory* history) {
    // One history without a caller behind it is made on first use and kept, so the returned
    // reference stays valid.
    static const CTrendHistory plain;
    return history != nullptr ? *history : plain;
}

}  // namespace trend_handle_detail

namespace thd = trend_handle_detail;

DTrendHandle::DTrendHandle(QWidget* parent)
    : TemplateDialog(thd::Template(), parent, thd::Factory()) {
    // The base constructor has already built the controls, so the list's header can be connected
    // here. Passing this as context ends the connection when the dialog is destroyed.
    QObject::connect(List()->header(), &QHeaderView::sectionClicked, this,
                     [this](int section) { OnColumnClick(section); });
}

DTrendHandle::~DTrendHandle() = default;

ListView* DTrendHandle::List() const {
    return static_cast<ListView*>(control(th::kList));
}

// The canvas's run-time path wins over m_strFolder when there is a canvas. The result serves both
// as the folder the file dialogs start in and as the root handed to SaveTrendFile.
std::string DTrendHandle::StartFolder() const {
    if (m_pCanvas != nullptr) {
        return m_pCanvas->GetRunTimePath();
    }
    return m_strFolder;
}

void DTrendHandle::onInitDialog() {
    ListView* list = List();
    // The widths depend on the list's own width and on the market kind, so m_nCodeKind must be set
    // before the dialog runs. The columns have to stand before FillList writes cell texts into
    // them.
    const std::vector<int32_t> widths = trendhandle::TrendColumnWidths(list->width(), m_nCodeKind);
    for (int32_t c = 0; c < 5; ++c)
        list->insertColumn(c, thd::kColumns[c].title, widths[static_cast<size_t>(c)]);
    for (int32_t c = 0; c < 5; ++c)
        list->headerItem()->setTextAlignment(c, thd::kColumns[c].alignment);
    FillList();
}

void DTrendHandle::FillList() {
    if (m_pTrendMap == nullptr) {
        return;
    }
    ListView* list = List();
    int32_t counter = 0;
    for (trendhandle::TrendHandleRow& row : trendhandle::TrendHandleRows(*m_pTrendMap)) {
        // The number shown starts at 1 while the row data starts at 0: the first row reads "1" and
        // carries key 0. The row data, not the position, is the link to m_mapRows, since sorting
        // and deleting move rows.
        const int32_t at = list->insertRow(counter, std::to_string(counter + 1));
        list->setRowData(at, counter);
        row.periodText = trendhandle::TrendPeriodText(row.periodIndex, row.interval, m_nCodeKind);
        list->setRowText(at, 1, trendhandle::TrendCodeText(row.code, m_nCodeKind));
        list->setRowText(at, 2, row.name);
        list->setRowText(at, 3, row.periodText);
        list->setRowText(at, 4, row.countText);
        if (QTreeWidgetItem* item = list->topLevelItem(at)) {
            for (int32_t c = 0; c < 5; ++c) {
                item->setTextAlignment(c, thd::kColumns[c].alignment);
            }
            item->setSizeHint(0, QSize(1, thd::kRowHeight));
        }
        // The row is moved away last, after its texts have been read, and with periodText filled
        // in, so the stored record holds the same period text as the list.
        m_mapRows[counter] = std::move(row);
        ++counter;
    }
}

void DTrendHandle::OnColumnClick(int32_t column) {
    // The click updates the shared sort state first and the state is read afterwards, so the sort
    // below already follows this click.
    trendhandle::ClickTrendColumn(column);
    const trendhandle::TrendSortState state = trendhandle::SharedTrendSort();
    List()->sortRows([&](int64_t a, int64_t b) {
        const auto left = m_mapRows.find(a);
        const auto right = m_mapRows.find(b);
        // A row without a record compares as not less than the other, so a failed lookup never
        // dereferences the end of the map.
        if (left == m_mapRows.end() || right == m_mapRows.end()) {
            return false;
        }
        return trendhandle::CompareTrendRows(left->second, a, right->second, b, state) < 0;
    });
}

// Works in two passes: the first queues the keys of the selected rows and notes their positions,
// the second takes the rows out of the list. The trend map itself is not touched here.
void DTrendHandle::OnDelete() {
    ListView* list = List();
    std::vector<int32_t> selected;
    for (int32_t r = 0; r < list->rowCount(); ++r) {
        if (list->rowSelected(r)) {
            selected.push_back(r);
            const auto found = m_mapRows.find(list->rowData(r));
            if (found != m_mapRows.end()) {
                m_deletions.Delete(found->second.key);
            }
        }
    }
    // Goes from the bottom up because removing a row shifts those below it. With rows 1 and 3
    // selected, removing 3 first leaves 1 in place; the other way round, old row 3 would sit at 2.
    for (auto r = selected.rbegin(); r != selected.rend(); ++r) {
        list->deleteRow(*r);
    }
}

void DTrendHandle::OnDeleteAll() {
    m_deletions.DeleteAll();
    List()->clear();
}

// Returns an empty string when the person cancels, which both callers take as the sign to do
// nothing. Saving asks before overwriting; opening requires an existing file.
std::string DTrendHandle::ChooseFile(bool save) {
    FileRequest request;
    request.mode = save ? FileDialogMode::Save : FileDialogMode::Open;
    request.defaultExtension = "TND";
    request.initialName = platform::JoinPath(StartFolder(), "*.TND");
    request.checks = save ? kFileAskOverwrite : kFileMustExist;
    const std::optional<std::string> path = CurrentCommonDialogs().chooseFile(nullptr, request);
    return path ? *path : std::string();
}

void DTrendHandle::OnBackup() {
    const std::string path = ChooseFile(true);
    if (path.empty()) {
        return;
    }
    // Pending deletions go into the map before it is written, so the file matches the list on
    // screen. Clearing them afterwards keeps OK from applying the same ones again.
    m_deletions.Apply(m_pTrendMap);
    m_deletions.Clear();
    // The chart's own trend folders are made under the data root, never in the current folder.
    SaveTrendFile(thd::HistoryOr(m_pTrendHistory), path, m_pTrendMap, StartFolder(), 1);
}

void DTrendHandle::OnOpen() {
    const std::string path = ChooseFile(false);
    if (path.empty() || m_pTrendMap == nullptr) {
        return;
    }
    // The old lines, their row records and the queued deletions go together, since the latter two
    // refer to the old contents and FillList counts from 0 again. The file is chosen beforehand,
    // so a cancelled choice leaves everything as it was.
    DeleteTrendMap(m_pTrendMap);
    m_mapRows.clear();
    m_deletions.Clear();
    List()->clear();
    LoadTrendFile(thd::HistoryOr(m_pTrendHistory), path, m_pTrendMap);
    FillList();
}

// Acts on the first selected row and then returns, so further selected rows are ignored.
void DTrendHandle::OnShortcut() {
    ListView* list = List();
    for (int32_t r = 0; r < list->rowCount(); ++r) {
        if (!list->rowSelected(r)) {
            continue;
        }
        const auto found = m_mapRows.find(list->rowData(r));
        auto* canvas = dynamic_cast<CCanvas*>(m_pCanvas);
        if (found == m_mapRows.end() || canvas == nullptr) {
            return;
        }
        const platform::WindowHandle parent = HandleOfWidget(canvas->parentWidget());
        if (parent != 0) {
            const trendhandle::TrendHandleRow& row = found->second;
            // Packs the period index into the high 16 bits and the interval into the low 16: index
            // 2 with interval 5 gives 0x00020005. The mask keeps a large or negative interval from
            // spilling into the index.
            const auto packed = (static_cast<uint32_t>(row.periodIndex) << 16) |
                                (static_cast<uint32_t>(row.interval) & 0xFFFFu);
            platform::MessageQueue::ui().post(
                parent, chartmsg::kTrendShortcut,
                static_cast<platform::WParam>(std::atol(row.code.c_str())),
                static_cast<platform::LParam>(packed));
        }
        return;
    }
}

void DTrendHandle::onCommand(int32_t id) {
    switch (id) {
        case th::kDelete:
            OnDelete();
            return;
        case th::kDeleteAll:
            OnDeleteAll();
            return;
        case th::kBackup:
            OnBackup();
            return;
        case th::kOpen:
            OnOpen();
            return;
        case th::kShortcut:
            OnShortcut();
            return;
        case kIdOkButton:
            // Deletions are applied before the dialog ends, so the map is up to date when the
            // runner returns. Cancel goes to the base class instead, and what is still queued is
            // not applied here.
            m_deletions.Apply(m_pTrendMap);
            m_deletions.Clear();
            endDialog(kIdOkButton);
            return;
        default:
            TemplateDialog::onCommand(id);
    }
}

namespace trend_handle_detail {

int32_t RunTrendHandle(DTrendHandleMembers& members) {
    DTrendHandle dialog;
    dialog.m_nCodeKind = members.m_nMarketKind;
    dialog.m_strFolder = members.m_strText;
    dialog.m_pTrendMap = members.m_pMap;
    dialog.m_pTrendHistory = members.m_pHistory;
    dialog.m_pCanvas = members.m_pCanvas;
    return dialog.runModal() == kIdOkButton ? chartdialogs::kIdOk : chartdialogs::kIdCancel;
}

// The initialiser runs for its side effect, registering the runner under the dialog's id during
// static initialisation; the bool merely gives it a place.
const bool kTrendHandleRegistered = [] {
    DialogKitChartDialogs::Instance().Register<DTrendHandleMembers>(trendfile::kTrendHandleDialog,
                                                                    RunTrendHandle);
    return true;
}();

}  // namespace trend_handle_detail

}  // namespace chartpages
