#pragma once
// The spreadsheet add-in's process after the program's start-up load: RSSZentiq, from the
// program's folder, is started (an argument vector, never a shell; detached, so it goes on when
// the program ends) unless a process of this user already listens on its socket in the user's
// private IPC folder. A user without the spreadsheet add-in installed (no RSSZentiq in the
// folder) gets nothing started. UI thread.

#include <string>

enum class AddinStart { Started, AlreadyListening, NotInstalled, Failed };

AddinStart StartAddinProcessUnlessRunning();

// True when a process accepts connections on the socket at path.
bool AddinProcessListens(const std::string& socketPath);
