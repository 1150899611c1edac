#pragma once
// The menu manager: the records of Data/Menu.dat (MenuRecord.h) by screen number and in file
// order, and the main frame's default menu built from them.
//
// The main program calls LoadMenuFile at each start-up (a later call adds only new lines);
// frames, dialog screens and the screen manager look records up by screen number; the main
// program and the settings library walk all records for their own menus. A missing file leaves the
// tables empty: every lookup gives null or an empty text, and the default menu is an empty menu
// bar.
//
// The default menu, built once on the first GetDefaultMenu, holds for every record in file order
// except kind "H": a top-level pop-up for a "P" record without parent; for a record with a parent,
// a pop-up ("P"), a command ("M", id = the number read as a decimal) or a separator ("S") in the
// sub-menu found by the parent record's menu text (FindSubMenu over the whole bar). A parent with
// no record, or whose sub-menu is not there yet (a parent later in the file), adds nothing.
//
// UI thread only. Records and menus live as long as the manager; pointers to them stay valid.
//
// Layer: model. Qt-free, built into KXCommonLib-base and tested under the sanitizer build; it
// includes no Qt header and no header of the Qt layer.

#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "KXCommonLib/menus/MenuRecord.h"
#include "platform/ui/MenuModel.h"

class CMenuManager {
public:
    // appPath: the install folder; the file read is appPath/Data/Menu.dat.
    explicit CMenuManager(std::string appPath);
    CMenuManager(const CMenuManager&) = delete;
    CMenuManager& operator=(const CMenuManager&) = delete;

    // Reads the file line by line, appending a record per line (empty lines included) in file
    // order; a later record with the same number replaces the earlier one in the lookup by number
    // (both stay in GetMenuInfoAll). False when the file cannot be opened or read. A later call
    // keeps the records of the lines read before and adds only the lines the file has gained.
    int LoadMenuFile();

    // The record of the number ("2001"), or null when none.
    const tagMENU_INFO* GetMenuInfo(std::string_view number) const;
    // The record's module text, or empty when the number is unknown.
    std::string GetModuleName(std::string_view number) const;
    // Every record in file order.
    const std::vector<std::unique_ptr<tagMENU_INFO>>& GetMenuInfoAll() const { return records_; }

    // The menu bar built from the records (built on the first call, then the same menu).
    platform::ui::MenuModel* GetDefaultMenu();

    // The sub-menu of the first item, depth first, whose text equals text; null when none.
    static platform::ui::MenuModel* FindSubMenu(platform::ui::MenuModel& menu,
                                                std::string_view text);

    const std::string& GetMenuFilePath() const { return menuFilePath_; }

private:
    void BuildDefaultMenu(platform::ui::MenuModel& bar) const;

    std::string menuFilePath_;
    std::map<std::string, const tagMENU_INFO*, std::less<>> byNumber_;
    std::vector<std::unique_ptr<tagMENU_INFO>> records_;
    std::unique_ptr<platform::ui::MenuModel> defaultMenu_;
};

// The process's menu manager, made on the first call for GetAppPath(); the file is read by
// LoadMenuFile, not here. Never destroyed before exit.
CMenuManager* MenuManager();
