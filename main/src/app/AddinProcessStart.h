#pragma once
// The spreadsheet add-in's process after the program's start-up load: RSSZentiq, from the
// program's folder, is started (an argument vector, never a shell; detached, so it goes on when
// the program ends) unless a process of this user already listens on its socket in the user's
// private IPC folder. A user without the spreadsheet add-in installed (no RSSZentiq in the
// folder) gets nothing started. UI thread.

#include <chrono>
#include <functional>
#include <string>

class QObject;

enum class AddinStart { Started, AlreadyListening, NotInstalled, Failed };

AddinStart StartAddinProcessUnlessRunning();

// Runs start once the start-up layout's screens are open (opening() false), checked every
// kLayoutOpenCheck on the event loop, or after kLayoutOpenWaitLimit at the latest (a screen's
// message box may hold the layout open); never inside this call, and not at all once context is
// gone. Starting a process holds the UI thread while it forks, and the process's own start takes
// processor time: the screens the user waits for, and their first prices, come first.
inline constexpr std::chrono::milliseconds kLayoutOpenCheck{10};
inline constexpr std::chrono::seconds kLayoutOpenWaitLimit{10};
void RunWhenLayoutOpen(QObject* context, std::function<bool()> opening,
                       std::function<void()> start);

// True when a process accepts connections on the socket at path.
bool AddinProcessListens(const std::string& socketPath);
