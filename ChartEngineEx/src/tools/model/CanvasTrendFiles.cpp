// The chart window's trend files (TrendFile.h): its tools copied into the saved-trend map and
// rebuilt from it after the data changed, the .TND file of its chart key and the saved-trend
// manager.
#include "ChartEngineEx/canvas/CCanvasBase.h"
#include "ChartEngineEx/canvas/ChartLog.h"
#include "ChartEngineEx/panes/CRegionCanvas.h"
#include "ChartEngineEx/panes/TimeAxisDrawer.h"
#include "ChartEngineEx/seams/ChartDialogs.h"
#include "ChartEngineEx/tools/TrendFile.h"
#include "platform/core/AppPath.h"

namespace {

// The saved point order: A, B, C are the record's points 2, 1, 3 (slots 1, 0, 2).
constexpr int32_t kTrendSavedSlot[3] = {1, 0, 2};

}  // namespace

// Built on first use, so callers get a reference and need no null test. The holder points at this
// canvas's own time data and properties, so it must not outlive the canvas.
CTrend& CCanvasBase::CanvasTrend() {
    if (!m_pCanvasTrend) {
        m_pCanvasTrend = std::make_unique<CTrend>();
        m_pCanvasTrend->m_pMainTimeData = &m_MainTimeDataCell;
        m_pCanvasTrend->m_pProperties = &m_Properties;
    }
    return *m_pCanvasTrend;
}

// The kind is kept twice: SetTrendDlg hands m_nTrendSaveInfo to the dialog, while saving and
// loading pass m_TrendHistory along. Both must change together.
void CCanvasBase::SetTrendSaveInfo(int32_t kind) {
    m_nTrendSaveInfo = kind;
    m_TrendHistory.m_nMarketKind = kind;
}

// A key "ABC" gives the file ABC.TND in the "trend" folder. An empty path means a refused key, and
// SaveChartTrend and LoadChartTrend turn it into a result of 0.
std::string CCanvasBase::TrendFilePath(const std::string& key) const {
    if (!platform::IsSafePathComponent(key)) {
        return "";  // a key that would leave the trend folder names no file
    }
    return platform::JoinPath(ChartFilesFolder(GetRunTimePath()), "trend", key + ".TND");
}

int32_t CCanvasBase::SaveChartTrend(const std::string& key, const CTrendMap* map) {
    const std::string path = TrendFilePath(key);
    if (path.empty()) {
        return 0;
    }
    return SaveTrendFile(m_TrendHistory, path, map, GetRunTimePath(), 1);
}

int32_t CCanvasBase::LoadChartTrend(const std::string& key, CTrendMap* map) {
    const std::string path = TrendFilePath(key);
    return path.empty() ? 0 : LoadTrendFile(m_TrendHistory, path, map);
}

void CCanvasBase::DeleteChartTrend(CTrendMap* map) {
    DeleteTrendMap(map);
}

// Appends one cell for each tool of the panes and then of the canvas, without clearing what the
// array already holds. A result of 0 means nothing was copied and key is untouched; 1 can also
// come with no new cells.
int32_t CCanvasBase::BackupTrendInfo(std::string& key, CTrendCellArray* cells) {
    if (m_bTrendUnsaved == 0 || cells == nullptr) {
        return 0;
    }
    // A tick axis has no dates to save points by: its tools are not kept.
    if (m_MainTimeDataCell.GetTimeKind() == CTimeDataCell::kTick) {
        return 0;
    }
    const auto backup = [&](const CTrend& holder, int32_t paneIndex, int32_t dataKind) {
        for (const std::unique_ptr<CTrendInfo>& info : holder.GetTrendList()) {
            if (!info) {
                break;
            }
            auto cell = std::make_unique<CTrendInfoCell>();
            cell->paneIndex = paneIndex;
            cell->dataKind = dataKind;
            // A cross marker belongs to the canvas, which passes -1 as its data kind. The kind of
            // the marker's other pane is saved instead, because RestoreTrendInfo compares it with
            // that pane before binding the marker again.
            if (info->kind == trendkind::kCrossMarker && info->otherPane != nullptr) {
                cell->dataKind = info->otherPane->GetFirstDataKind();
            }
            cell->info = *info;
            cell->info.selected = 0;
            for (int32_t k = 0; k < 3; ++k) {
                // Saved point 0 is taken from barIndex[1], point 1 from barIndex[0] and point 2
                // from barIndex[2]. Place in RestoreTrendInfo uses the same table, so the two must
                // stay in step.
                TransIndexToDate(m_MainTimeDataCell, info->barIndex[kTrendSavedSlot[k]],
                                 cell->savedDate[k], cell->savedTime[k], cell->savedOffset[k]);
            }
            cells->push_back(std::move(cell));
        }
    };
    for (int32_t position = 0; position < m_mapRegionCanvas.GetSize(); ++position) {
        if (CRegionCanvas* pane = GetRegionAt(position)) {
            backup(*pane, position, pane->GetFirstDataKind());
        }
    }
    backup(CanvasTrend(), CTrendInfoCell::kCanvasPane, -1);
    key = m_strKey;
    return 1;
}

// Turns cells back into tools, first those of the panes by position, then those of the canvas.
// While the trend dialog is open the cells stay in the array after use; otherwise each used cell
// is erased. The chart key is taken over even when cells is null.
int32_t CCanvasBase::RestoreTrendInfo(const std::string& key, CTrendCellArray* cells) {
    m_bTrendUnsaved = m_bTrendDlgOpen != 0 ? 0 : 1;
    if (cells == nullptr) {
        m_strKey = key;
        return 1;
    }
    // Consuming a cell removes (and frees) it only while the tools are unsaved.
    const auto consume = [&](size_t& at) {
        if (m_bTrendUnsaved != 0) {
            cells->erase(cells->begin() + static_cast<ptrdiff_t>(at));
        } else {
            ++at;
        }
    };
    // Places the saved points of a cell: 0 placed, -1 a needed point lies before the data (or
    // on no bar), 1 after the newest bar.
    const auto place = [&](const CTrendInfoCell& cell, CTrendInfo& record) {
        // The needed points come first in the saved order. With needed at 2, saved points 0 and 1
        // must both be found, while a failing point 2 just keeps the bar index copied from the
        // cell.
        const int32_t needed = GetTrendValidIndex(record.kind);
        for (int32_t k = 0; k < 3; ++k) {
            int32_t index = record.barIndex[kTrendSavedSlot[k]];
            const int32_t found = TransDateToIndex(m_MainTimeDataCell, cell.savedDate[k],
                                                   cell.savedTime[k], cell.savedOffset[k], index);
            if (found != 0) {
                if (k < needed) {
                    return found;
                }
                continue;
            }
            record.barIndex[kTrendSavedSlot[k]] = index;
        }
        return 0;
    };
    for (int32_t position = 0; position < m_mapRegionCanvas.GetSize(); ++position) {
        CRegionCanvas* pane = GetRegionAt(position);
        if (pane == nullptr) {
            continue;
        }
        // The loop header does not advance: consume either erases at this position, which moves
        // the next cell into it, or steps on itself. A further increment would skip cells.
        for (size_t at = 0; at < cells->size();) {
            const CTrendInfoCell* cell = (*cells)[at].get();
            if (cell == nullptr) {
                break;
            }
            if (cell->paneIndex != position) {
                ++at;
                continue;
            }
            // The pane at this position now shows another kind of data, so the cell is used up
            // without making a tool.
            if (cell->dataKind != pane->GetFirstDataKind()) {
                consume(at);
                continue;
            }
            // Placing works on a copy, so a cell kept for later still holds its saved bar indexes.
            auto record = std::make_unique<CTrendInfo>(cell->info);
            const int32_t placed = place(*cell, *record);
            if (placed == 1) {
                ++at;  // beyond the newest bar: kept for a later restore
            } else {
                if (placed == 0) {
                    pane->AppendTrend(std::move(record));
                }
                consume(at);
            }
        }
    }
    for (size_t at = 0; at < cells->size();) {
        const CTrendInfoCell* cell = (*cells)[at].get();
        if (cell == nullptr) {
            break;
        }
        if (cell->paneIndex != CTrendInfoCell::kCanvasPane) {
            ++at;
            continue;
        }
        auto record = std::make_unique<CTrendInfo>(cell->info);
        if (record->kind == trendkind::kCrossMarker) {
            // The pane pointer copied at backup time may be out of date, so the pane is looked up
            // again by otherPaneRegion. If it is absent or shows another data kind, the cell is
            // kept, unlike in the pane pass above.
            CRegionCanvas* other = GetRegionAt(record->otherPaneRegion);
            if (other == nullptr || other->GetFirstDataKind() != cell->dataKind) {
                ++at;
                continue;
            }
            record->otherPane = other;
        }
        const int32_t placed = place(*cell, *record);
        if (placed == 1) {
            ++at;
        } else {
            if (placed == 0) {
                CanvasTrend().AppendTrend(std::move(record));
            }
            consume(at);
        }
    }
    m_strKey = key;
    return 1;
}

void CCanvasBase::RemoveAllTrendTools() {
    for (int32_t position = 0; position < m_mapRegionCanvas.GetSize(); ++position) {
        if (CRegionCanvas* pane = GetRegionAt(position)) {
            pane->RemoveTrendAll();
        }
    }
    CanvasTrend().RemoveTrendAll();
    // No selection keeps the address of a freed tool.
    m_nSelTrend = 0;
    m_posSelTrend = nullptr;
    m_pSelTrendInfo = nullptr;
}

// Moves the chart's tools into the map, runs the dialog on that map, then clears the chart and
// rebuilds its tools from what the map holds afterwards. Clearing before the restore keeps tools
// from appearing twice.
void CCanvasBase::SetTrendDlg(CTrendMap* map, const std::string& text) {
    if (map == nullptr) {
        return;
    }
    std::string key;
    auto found = map->find(m_strKey);
    if (found != map->end() && found->second) {
        if (BackupTrendInfo(key, found->second.get()) == 1) {
            m_bTrendUnsaved = 0;
        }
    } else {
        // A new array enters the map only when it holds a cell, so a chart without tools leaves no
        // empty entry.
        auto cells = std::make_unique<CTrendCellArray>();
        BackupTrendInfo(key, cells.get());
        if (!cells->empty()) {
            (*map)[m_strKey] = std::move(cells);
            m_bTrendUnsaved = 0;
        }
    }
    DTrendHandleMembers members;
    members.m_nMarketKind = m_nTrendSaveInfo;
    members.m_pMap = map;
    members.m_strText = text;
    members.m_pCanvas = this;
    members.m_pHistory = &m_TrendHistory;
    m_bTrendDlgOpen = 1;
    CurrentChartDialogs().DoModal(trendfile::kTrendHandleDialog, members);
    RemoveAllTrendTools();
    // Must be cleared before RestoreTrendInfo runs, so that placed cells are erased from the map.
    // Left set, the cells would remain and the next backup would append second copies of the same
    // tools.
    m_bTrendDlgOpen = 0;
    // Searched again because the dialog was given the map, and because the entry may have been
    // added above after the first search.
    found = map->find(m_strKey);
    if (found != map->end() && found->second) {
        RestoreTrendInfo(m_strKey, found->second.get());
    }
    // Set here too for the case where no entry was found and no restore ran; at 0 the next
    // BackupTrendInfo would return at once.
    m_bTrendUnsaved = 1;
    Invalidate();
}
