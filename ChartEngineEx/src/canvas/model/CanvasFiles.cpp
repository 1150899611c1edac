// The chart window's files: the data root, the chart log's load and save (ChartLog.h).
#include <sys/stat.h>

#include "ChartEngineEx/canvas/CCanvasBase.h"
#include "ChartEngineEx/canvas/ChartLog.h"
#include "platform/core/AppPath.h"
#include "platform/core/Archive.h"
#include "platform/core/Files.h"

namespace {

// The "user" folder named here is also created in SaveChartLog, so the two must be changed
// together.
std::string ChartLogPath(const std::string& dataRoot) {
    return platform::JoinPath(ChartFilesFolder(dataRoot), "user", "chart.log");
}

}  // namespace

std::string CCanvasBase::GetRunTimePath() const {
    return m_strDataRoot.empty() ? platform::GetAppPath() : m_strDataRoot;
}

// The log is shared through a user count: the first user reads the file, later ones get 1 without
// reading. The count rises even when reading fails, so each call must be matched by one
// SaveChartLog.
int32_t CCanvasBase::LoadChartLog() {
    int32_t& users = ChartLogUserCount();
    if (users != 0) {
        ++users;
        return 1;
    }
    int32_t result = 0;
    const platform::Result<std::string> file =
        platform::ReadFileLimited(ChartLogPath(GetRunTimePath()), platform::kMaxSettingsFileBytes);
    if (file) {
        const std::string bytes = platform::FromTextMode(*file);
        platform::ArchiveReader archive(bytes);
        // Starts at 1 because Serialize only ever lowers it.
        m_bLoadResult = 1;
        Serialize(archive);
        result = m_bLoadResult;
    }
    ++users;
    return result;
}

void CCanvasBase::SaveChartLog() {
    int32_t& users = ChartLogUserCount();
    // Only the last user writes: with three users, the first two calls leave 2 and 1 and return.
    if (--users != 0) {
        return;
    }
    // mkdir makes one level at a time, so parents come first. Its result is ignored, as the
    // folders usually exist already.
    const std::string folder = ChartFilesFolder(GetRunTimePath());
    ::mkdir(GetRunTimePath().c_str(), 0777);
    ::mkdir(folder.c_str(), 0777);
    ::mkdir(platform::JoinPath(folder, "user").c_str(), 0777);
    platform::ArchiveWriter archive;
    Serialize(archive);
    // A failed write is silent: the next save tries again.
    (void)platform::WriteFileAtomically(ChartLogPath(GetRunTimePath()),
                                        platform::ToTextMode(archive.bytes()));
}

void CCanvasBase::Serialize(platform::ArchiveWriter& archive) {
    StoreChartLog(archive, ChartTextFont(), ChartTextColour());
}

void CCanvasBase::Serialize(platform::ArchiveReader& archive) {
    if (LoadChartLogRecord(archive, ChartTextFont(), ChartTextColour()) == 0) {
        m_bLoadResult = 0;
    }
}
