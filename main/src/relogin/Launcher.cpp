/*
 * Starts the launcher through one replaceable function object that lives as long as the process.
 * StartLauncher calls whatever is in place and falls back to the real process start when that is
 * empty.
 */
#include "relogin/Launcher.h"

#include <QString>

#include "platform/core/AppPath.h"
#include "platform/core/ProgramStart.h"

bool StartLauncherProcess() {
    const std::string folder = platform::GetAppPath();
    const std::string program = platform::JoinPath(folder, kLauncherFileName);
    return platform::StartDetachedProgram(program, {}, folder);
}

LauncherStarter& CurrentLauncherStarter() {
    static LauncherStarter starter = StartLauncherProcess;
    return starter;
}

bool StartLauncher() {
    const LauncherStarter& starter = CurrentLauncherStarter();
    return starter ? starter() : StartLauncherProcess();
}

// The starter in place is moved out before the new one goes in, so nested scopes must end in
// reverse order to restore the right one.
ScopedLauncherStarter::ScopedLauncherStarter(LauncherStarter starter)
    : previous_(std::move(CurrentLauncherStarter())) {
    CurrentLauncherStarter() = std::move(starter);
}

ScopedLauncherStarter::~ScopedLauncherStarter() {
    CurrentLauncherStarter() = std::move(previous_);
}
