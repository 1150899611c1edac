/*
 * Keeps the page's working state in the grid itself: one row for each entry of kSoundEvents, with
 * a check box, a file path and two buttons. OnInitDialog builds the grid before copying the user's
 * sound record into it, and the buttons then change only cells. ApplyData reads the cells back,
 * lets ImportSoundFile bring outside files into the user's folder, and writes the record before
 * saving it. m_Chosen remembers the paths picked in the file dialog, so Play can tell them from
 * paths that came from a record.
 */
#include "pages/CSoundDlg.h"

#include <filesystem>
#include <system_error>

#include "KXBizManager/login/CLoginInfoManager.h"
#include "KXBizManager/master/CMasterManager.h"
#include "KXCommonLib/messages/KXMessageNumbers.h"
#include "KXGridEx/grid/CKXGrid.h"
#include "platform/core/AppPath.h"
#include "platform/core/Files.h"
#include "platform/sound/SoundPlayer.h"
#include "platform/ui/CommonDialogs.h"
#include "setup/SetupGridFit.h"
#include "setup/SetupLook.h"

namespace {

using namespace platform::ui;

// One header row plus the five entries of kSoundEvents. The loops start at row 1 and read entry r
// - 1, so this number and the table must grow together; a larger number alone would index past the
// table's end.
constexpr uint32_t kSoundRows = 6;
constexpr uint32_t kSoundColumns = 4;
constexpr uint32_t kSoundUseColumn = 0;
constexpr uint32_t kSoundFileColumn = 1;
constexpr uint32_t kSoundChangeColumn = 2;
constexpr uint32_t kSoundPlayColumn = 3;
// Limit for each file read by SoundSameBytes: 64u << 20 is 67,108,864 bytes.
constexpr std::size_t kSoundFileLimit = 64u << 20;

// One event of the grid: its name and the use flag and file of the sound record.
struct SoundEvent {
    const char* name;
    // Pointers to members let one loop read or write an event's fields in either record, the
    // user's or the default one.
    bool CSoundInfo::*use;
    std::string CSoundInfo::*file;
};
// The order fixes the grid rows: row 1 shows the first entry, row 5 the last.
const SoundEvent kSoundEvents[] = {
    {"注文受付通知音", &CSoundInfo::newOrderSoundUse, &CSoundInfo::newOrderSoundFile},
    {"注文変更通知音", &CSoundInfo::changeSoundUse, &CSoundInfo::changeSoundFile},
    {"注文取消通知音", &CSoundInfo::cancelSoundUse, &CSoundInfo::cancelSoundFile},
    {"約定通知音", &CSoundInfo::fillSoundUse, &CSoundInfo::fillSoundFile},
    {"注文失効通知音", &CSoundInfo::rejectedSoundUse, &CSoundInfo::rejectedSoundFile},
};

ControlFactory SoundFactory() {
    ControlFactory factory = SetupControlFactory();
    // The grid is a Custom item of the template, so the factory must know how to create it before
    // the base class constructor receives both.
    factory.setCreator(kIdSoundGrid, [](QWidget* parent, const DialogItem&) {
        return static_cast<QWidget*>(new CKXGrid(parent));
    });
    return factory;
}

// A read that fails on either side counts as different, so ImportSoundFile moves on to another
// name instead of taking an unread file for its copy.
bool SoundSameBytes(const std::string& a, const std::string& b) {
    platform::Result<std::string> left = platform::ReadFileLimited(a, kSoundFileLimit);
    platform::Result<std::string> right = platform::ReadFileLimited(b, kSoundFileLimit);
    return left.ok() && right.ok() && left.value() == right.value();
}

}  // namespace

platform::ui::DialogTemplate SoundTemplate() {
    DialogTemplate t;
    t.id = kSoundTemplateId;
    t.cx = 330;
    t.cy = 295;
    t.items = {
        {kIdSoundGrid, ControlKind::Custom, 4, 6, 322, 150, kStyleTabStop, "GRID", "GXWND"},
        {kIdSoundSelectAll, ControlKind::PushButton, 4, 164, 50, 14, kStyleTabStop, "全選択", ""},
        {kIdSoundClearAll, ControlKind::PushButton, 58, 164, 50, 14, kStyleTabStop, "全解除", ""},
        {kIdSoundDefaults, ControlKind::PushButton, 246, 164, 80, 14, kStyleTabStop,
         "初期状態に戻す", ""},
    };
    return t;
}

platform::Result<std::string> ImportSoundFile(const std::string& path,
                                              const std::vector<std::string>& allowedFolders,
                                              const std::string& userSoundFolder) {
    namespace fs = std::filesystem;
    std::error_code ec;
    // An error while looking at the path also makes is_regular_file false, so such a path is
    // returned unchanged and not reported as a failure.
    if (path.empty() || !fs::is_regular_file(path, ec) ||
        platform::sound::IsInsideAllowedFolder(path, allowedFolders))
        return path;
    // The return value is no use here, because create_directories gives false for a folder that
    // already exists; only ec tells of a failure.
    fs::create_directories(userSoundFolder, ec);
    if (ec)
        return platform::Error{"cannot make " + userSoundFolder + ": " + ec.message()};
    const fs::path source(path);
    const std::string stem = source.stem().string();
    const std::string extension = source.extension().string();
    // Tries at most 1000 names. For Bell.wav these are Bell.wav, Bell(1).wav and so on up to
    // Bell(999).wav, and the first that is free or holds the same bytes wins. Taking the identical
    // file keeps repeated saves of one sound from piling up copies.
    for (int n = 0; n < 1000; ++n) {
        const std::string name =
            n == 0 ? stem + extension : stem + "(" + std::to_string(n) + ")" + extension;
        const std::string target = platform::JoinPath(userSoundFolder, name);
        if (fs::exists(target, ec)) {
            if (SoundSameBytes(path, target))
                return target;
            continue;
        }
        // With its default options copy_file reports an error for an existing target, so a file
        // that appears after the check above is not overwritten.
        if (!fs::copy_file(source, target, ec) || ec)
            return platform::Error{"cannot copy " + path + " to " + target + ": " + ec.message()};
        return target;
    }
    return platform::Error{"no free name for " + path + " in " + userSoundFolder};
}

CSoundDlg::CSoundDlg() : CSetupBaseDlg(SoundTemplate(), SoundFactory()) {
    m_pGrid = dynamic_cast<CKXGrid*>(Control(kIdSoundGrid));
}

void CSoundDlg::OnInitDialog() {
    InitGrid();
    const CSoundInfo& sounds = *LoginInfoManager()->GetUserSoundInfo();
    for (uint32_t r = 1; r < kSoundRows; ++r) {
        const SoundEvent& event = kSoundEvents[r - 1];
        // Only switched-on events are written; the other check boxes keep the state InitGrid gave
        // them.
        if (sounds.*event.use)
            m_pGrid->SetCellValue(r, kSoundUseColumn, "1");
        m_pGrid->SetCellValue(r, kSoundFileColumn, sounds.*event.file);
    }
    FitSetupGrid(*m_pGrid, 1);
}

// Describes every cell in the table first and hands the whole to the grid with ApplyGridTableInfo
// at the end. Cell values can be set only after this, which is why OnInitDialog calls it first.
void CSoundDlg::InitGrid() {
    m_pGrid->Initialize(1, false, std::string());
    m_pGrid->LoadBitmapButtonImages(100, 101, -1);
    tagGridTableInfo& table = m_pGrid->SetGridTableInfo(kSoundRows, kSoundColumns);
    table.nRowHeight = 30;
    // The file column is narrower than the event column and the two buttons leave it, so the
    // whole grid fits the settings dialog's page.
    static const int kWidths[kSoundColumns] = {120, 250, 50, 50};
    static const char* const kHeaders[kSoundColumns] = {"通知", "ファイル名", "変更", "再生"};
    for (uint32_t r = 0; r < kSoundRows; ++r) {
        for (uint32_t c = 0; c < kSoundColumns; ++c) {
            tagGridTableCellInfo& cell = *table.At(r, c);
            cell.bVisible = true;
            cell.nWidth = kWidths[c];
            cell.nTextColor = 95;
            cell.nBackColor = r == 0 ? 96 : 93;
            cell.nLeftStyle = cell.nTopStyle = cell.nRightStyle = cell.nBottomStyle = 0;
            cell.nLeftColor = cell.nTopColor = cell.nRightColor = cell.nBottomColor = 91;
            // The condition covers both tests: the header row and the two button columns get 1,
            // the check box and file cells 0.
            cell.nHorzAlign = r == 0 || c >= kSoundChangeColumn ? 1 : 0;
            if (r == 0) {
                cell.szText = kHeaders[c];
                continue;
            }
            if (c == kSoundUseColumn) {
                cell.wControl = kControlCheckBox;
                cell.ctrl.szText = kSoundEvents[r - 1].name;
            } else if (c >= kSoundChangeColumn) {
                cell.wControl = kControlBitmapButton;
                cell.ctrl.szText = c == kSoundChangeColumn ? "変更" : "再生";
                // These image numbers are the ones given to LoadBitmapButtonImages above, so the
                // two places must agree.
                cell.ctrl.nImageNormal = 100;
                cell.ctrl.nImagePressed = 101;
                cell.ctrl.nImageFocus = -1;
                cell.ctrl.nCaptionColor = 21;
            }
        }
    }
    m_pGrid->ApplyGridTableInfo(false);
}

void CSoundDlg::OnPageCommand(int32_t id) {
    switch (id) {
        case kIdSoundSelectAll:
            SetAllUse(true);
            return;
        case kIdSoundClearAll:
            SetAllUse(false);
            return;
        case kIdSoundDefaults: {
            SetAllUse(true);
            const CSoundInfo& defaults = *MasterManager()->GetSoundInfo();
            // Folder and file name are joined as they stand, with no separator added. The user's
            // record stays unchanged until ApplyData runs.
            for (uint32_t r = 1; r < kSoundRows; ++r)
                m_pGrid->SetCellValue(r, kSoundFileColumn,
                                      defaults.soundFolder + defaults.*kSoundEvents[r - 1].file);
            FitSetupGrid(*m_pGrid, 1);
            return;
        }
        default:
            return;
    }
}

void CSoundDlg::SetAllUse(bool use) {
    for (uint32_t r = 1; r < kSoundRows; ++r)
        m_pGrid->SetCellValue(r, kSoundUseColumn, use ? "1" : "0");
    m_pGrid->viewport()->update();
}

platform::MessageResult CSoundDlg::OnPageMessage(platform::Message& message) {
    if (message.message != kGridClickedButtonMessage)
        return 0;
    // The low 16 bits carry the row and the next 16 the column: 0x00020003 is row 3, column 2,
    // which opens the file dialog for the third event.
    const auto row = static_cast<uint32_t>(message.wParam & 0xFFFF);
    const auto column = static_cast<uint32_t>((message.wParam >> 16) & 0xFFFF);
    if (row < 1 || row >= kSoundRows)
        return 0;
    if (column == kSoundChangeColumn)
        ChooseFile(row);
    else if (column == kSoundPlayColumn)
        Play(row);
    return 0;
}

void CSoundDlg::ChooseFile(uint32_t row) {
    FileRequest request;
    request.mode = FileDialogMode::Open;
    request.filter = "Sound File (*.wav)|*.wav||";
    request.initialName = "*.wav";
    request.defaultExtension = "wav";
    request.checks = kFileMustExist;
    const std::optional<std::string> chosen = CurrentCommonDialogs().chooseFile(this, request);
    if (!chosen)
        return;
    // The path is remembered exactly as written to the cell, since Play looks the cell's text up
    // in this set.
    m_Chosen.insert(*chosen);
    m_pGrid->SetCellValue(row, kSoundFileColumn, *chosen);
    FitSetupGrid(*m_pGrid, 1);
}

void CSoundDlg::Play(uint32_t row) {
    const std::string path = m_pGrid->GetCellValue(row, kSoundFileColumn);
    if (path.empty())
        return;
    platform::sound::SoundPlayer& player = platform::sound::CurrentSoundPlayer();
    // After a save the cell names the copy, which is not in the set, so it plays through the
    // folder check below.
    if (m_Chosen.count(path) != 0) {
        player.playFile(path);
        return;
    }
    platform::sound::PlayNotificationSound(player, path, AllowedFolders());
}

// The login id becomes part of a path, so the user's folder is added only when the id is accepted
// as a single path component; otherwise Sound/ alone remains. That folder is the parent of the one
// ApplyData copies into.
std::vector<std::string> CSoundDlg::AllowedFolders() {
    const std::string app = platform::GetAppPath();
    std::vector<std::string> folders{platform::JoinPath(app, platform::kSoundFolder)};
    const std::string loginId = LoginInfoManager()->GetLoginID();
    if (platform::IsSafePathComponent(loginId))
        folders.push_back(platform::JoinPath(app, platform::kUserFolder, loginId));
    return folders;
}

int CSoundDlg::ApplyData(bool /*apply*/) {
    CLoginInfoManager* login = LoginInfoManager();
    const std::string loginId = login->GetLoginID();
    const std::vector<std::string> allowed = AllowedFolders();
    const std::string userSounds =
        platform::IsSafePathComponent(loginId)
            ? platform::JoinPath(platform::GetAppPath(), platform::kUserFolder, loginId,
                                 platform::kSoundFolder)
            : std::string();
    CSoundInfo& sounds = *login->GetUserSoundInfo();
    for (uint32_t r = 1; r < kSoundRows; ++r) {
        const SoundEvent& event = kSoundEvents[r - 1];
        std::string path = m_pGrid->GetCellValue(r, kSoundFileColumn);
        // Without a usable login id there is nowhere to copy to, and the paths are stored as the
        // cells show them.
        if (!userSounds.empty()) {
            platform::Result<std::string> imported = ImportSoundFile(path, allowed, userSounds);
            if (imported.ok()) {
                path = imported.value();
                // The cell must follow the copy, so that the next save finds a path inside an
                // allowed folder and copies nothing.
                m_pGrid->SetCellValue(r, kSoundFileColumn, path);
            } else {
                // A failed import is shown but does not stop the save; the row keeps its original
                // path.
                ShowText(imported.error().message);
            }
        }
        // An empty cell reads as 0 and so counts as off.
        sounds.*event.use = std::atoi(m_pGrid->GetCellValue(r, kSoundUseColumn).c_str()) != 0;
        sounds.*event.file = path;
    }
    if (platform::Result<void> saved = login->SaveSoundInfo(); !saved.ok()) {
        ShowText(saved.error().message);
        return 0;
    }
    return 1;
}
