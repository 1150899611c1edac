#pragma once
// The settings pages by menu id: the one table the settings dialog creates its pages from. A row
// names the menu id, whether the page keeps the settings dialog as its owner and whether it
// sends gateway requests through its own bridge (its window then stands for its queued
// requests), and the function that makes the page. A menu id without a row is listed in the
// page list but shows no page. UI thread only.

#include <cstdint>
#include <memory>

#include "KXMainSetup/setup/CSetupBaseDlg.h"

struct SetupPageRow {
    int32_t menuId = 0;
    bool keepsSetupDialog = true;
    bool sendsRequests = false;
    std::unique_ptr<CSetupBaseDlg> (*make)() = nullptr;
};

// The row of the menu id; null when the id has no page.
const SetupPageRow* FindSetupPageRow(int32_t menuId);

// The menu ids of the mail page, whose confirmation-code and second cancel buttons take the
// place of OK, Cancel and Apply, and of the password page, whose OK and Apply stay disabled while
// they run.
inline constexpr int32_t kMailAddressPageId = 6007;
inline constexpr int32_t kPasswordPageId = 6010;
