#pragma once
// The start-up data load, run once after the login inside the progress dialog's modal loop.
//
// In this order, every request synchronous: account information (result not tested), the frame
// hidden at its recorded placement, current business date, previous or next business date, all
// products, daily bars (result not tested), orders, relay orders, then positions, executions
// and margin sent together. A failed request shows its manager's retry window, whose cancel
// ends the program. A step that still failed closes the progress dialog and posts the exit
// command to the frame; otherwise the progress dialog is closed and the frame finishes its
// setup (the hooks below, in order: post-start-up setup, the 30-minute business-date timer, the
// user's font, the screen layout, the add-in broker). UI thread.

#include <functional>

#include "platform/core/MessageQueue.h"

// The frame's part of the load.
struct StartupFrame {
    platform::WindowHandle window = 0;  // receives the close and exit messages
    std::function<void()> hideAtPlacement;
    std::function<void()> postStartupSetup;
    std::function<void()> startBusinessDateTimer;
    std::function<void()> restoreLayout;
    std::function<void()> createAddinBroker;
};

enum class StartupLoadResult { Loaded, Failed };

StartupLoadResult RunStartupLoad(const StartupFrame& frame);
