/*
 * Runs the restart as one sequence: end the running launchers, put the new launcher in place,
 * start the program. The outcome of the first step and the error text of the second stay in
 * members for the accessors, while a failed swap or start is also shown in a message box.
 */
#include "KXVodazarevApp.h"

#include <cstdio>

#include "LauncherSwap.h"
#include "platform/core/AppPath.h"
#include "platform/core/ProgramStart.h"
#include "platform/ui/MessageBox.h"

namespace {

constexpr const char* kProgramName = "Quorvex Zentiq";
constexpr const char* kLaunchArgument = "/OK";

}  // namespace

CKXVodazarevApp::CKXVodazarevApp(std::string installFolder)
    : m_strInstallFolder(std::move(installFolder)),
      m_startProgram(platform::StartDetachedProgram) {}

bool CKXVodazarevApp::InitInstance() {
    m_ended = restart::EndInstallLaunchers(m_strInstallFolder, m_deadlines);
    // Cleared before the swap, so a second run on the same object does not keep the error of the
    // first.
    m_swapError.clear();
    const platform::Result<void> swapped = restart::SwapInNewLauncher(m_strInstallFolder);
    if (!swapped) {
        m_swapError = swapped.error().message;
        std::fprintf(stderr, "VARENDA VodazarEv: %s\n", m_swapError.c_str());
        platform::ui::ShowMessageBox(nullptr, kCopyErrorText, {}, platform::ui::kMessageBoxOk);
    }
    // The program starts in any case: without the swap the old launcher runs next time, which
    // finds the install current.
    const std::string program = platform::JoinPath(m_strInstallFolder, kProgramName);
    if (!m_startProgram(program, {kLaunchArgument}, m_strInstallFolder))
        platform::ui::ShowMessageBox(nullptr, kProgramStartFailedText, {},
                                     platform::ui::kMessageBoxOk);
    return false;
}
