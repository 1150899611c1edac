#pragma once
// Starting the launcher, the program that checks for updates and starts this one.

#include <functional>
#include <string>

// The launcher's file name in the install folder.
inline constexpr const char* kLauncherFileName = "VARENDA DodivId";
// The only command line the program runs with: the launcher passes it.
inline constexpr const char* kLaunchedByLauncherArgument = "/OK";

// The message when the launcher could not be started before the program ends at start-up, and
// when it could not be started to log in again.
inline constexpr const char* kLauncherStartFailedText =
    "[VARENDA DodivId.exe] 起動に失敗しました。";
inline constexpr const char* kLauncherRestartFailedText =
    "[VARENDA DodivId.exe] 再起動に失敗しました。";

// Starts the launcher of the install folder as a process of its own, with an argument vector
// (no shell, so the blank in its name and folder needs no quoting), in the install folder. False
// when it could not be started.
bool StartLauncherProcess();

// What starts the launcher: StartLauncherProcess unless a test put another in place.
using LauncherStarter = std::function<bool()>;
LauncherStarter& CurrentLauncherStarter();
bool StartLauncher();

// Puts a starter in place for its lifetime.
class ScopedLauncherStarter {
public:
    explicit ScopedLauncherStarter(LauncherStarter starter);
    ~ScopedLauncherStarter();
    ScopedLauncherStarter(const ScopedLauncherStarter&) = delete;
    ScopedLauncherStarter& operator=(const ScopedLauncherStarter&) = delete;

private:
    LauncherStarter previous_;
};
