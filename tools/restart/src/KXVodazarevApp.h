#pragma once
// The restart tool "VARENDA VodazarEv": it finishes an update in which the launcher replaced
// itself. The launcher starts it with "/OK" and ends; the tool then ends this install's launcher
// if it lingers (LauncherProcesses.h), swaps in the new launcher (LauncherSwap.h) and starts the
// program "Quorvex Zentiq" with "/OK", whatever became of the swap. It reads no command line and
// shows nothing but message boxes: "Copy Error!" when the swap failed, and the start failure of
// the program.
//
// UI thread only (message boxes).

#include <functional>
#include <string>
#include <vector>

#include "LauncherProcesses.h"

inline constexpr const char* kCopyErrorText = "Copy Error!";
inline constexpr const char* kProgramStartFailedText = "[Quorvex Zentiq.exe] 起動に失敗しました。";

class CKXVodazarevApp {
public:
    using ProgramStarter =
        std::function<bool(const std::string& program, const std::vector<std::string>& arguments,
                           const std::string& workingFolder)>;

    // installFolder: the folder of the tool's own program.
    explicit CKXVodazarevApp(std::string installFolder);

    void SetProgramStarter(ProgramStarter starter) { m_startProgram = std::move(starter); }
    void SetDeadlines(const restart::EndDeadlines& deadlines) { m_deadlines = deadlines; }

    // The whole tool; false, so that the program ends.
    bool InitInstance();

    // What the last run did, for the log and the tests.
    const restart::EndOutcome& EndOutcome() const { return m_ended; }
    const std::string& SwapError() const { return m_swapError; }

private:
    std::string m_strInstallFolder;
    ProgramStarter m_startProgram;
    restart::EndDeadlines m_deadlines;
    restart::EndOutcome m_ended;
    std::string m_swapError;
};
