#include "KXCommonLib/menus/CMenuManager.h"

#include "platform/core/AppPath.h"
#include "platform/core/Files.h"

namespace {

// Calls onLine with each line of the text without its line end ("\n" or "\r\n"). A last line
// without a line end counts; the empty rest after a final line end does not.
template <typename OnLine>
void ForEachLine(std::string_view text, OnLine onLine) {
    while (!text.empty()) {
        const std::size_t end = text.find('\n');
        std::string_view line = text.substr(0, end);
        if (!line.empty() && line.back() == '\r') {
            line.remove_suffix(1);
        }
        onLine(line);
        if (end == std::string_view::npos) {
            break;
        }
        text.remove_prefix(end + 1);
    }
}

}  // namespace

CMenuManager::CMenuManager(std::string appPath)
    : menuFilePath_(platform::JoinPath(appPath, platform::kDataFolder, "Menu.dat")) {}

int CMenuManager::LoadMenuFile() {
    const platform::Result<std::string> content =
        platform::ReadFileLimited(menuFilePath_, platform::kMaxDataFileBytes);
    if (!content) {
        return false;
    }
    // Every start of the program in the process (a fresh main frame) loads again: the lines read
    // before keep the records handed out for them, and only lines added since become records.
    std::size_t lineIndex = 0;
    ForEachLine(*content, [this, &lineIndex](std::string_view line) {
        if (lineIndex++ < records_.size()) {
            return;
        }
        auto record = std::make_unique<tagMENU_INFO>(ParseMenuLine(line));
        byNumber_.insert_or_assign(record->menuNo, record.get());
        records_.push_back(std::move(record));
    });
    return true;
}

const tagMENU_INFO* CMenuManager::GetMenuInfo(std::string_view number) const {
    const auto found = byNumber_.find(number);
    return found == byNumber_.end() ? nullptr : found->second;
}

std::string CMenuManager::GetModuleName(std::string_view number) const {
    const tagMENU_INFO* record = GetMenuInfo(number);
    return record == nullptr ? std::string() : record->moduleName;
}

platform::ui::MenuModel* CMenuManager::GetDefaultMenu() {
    if (!defaultMenu_) {
        defaultMenu_ = std::make_unique<platform::ui::MenuModel>();
        BuildDefaultMenu(*defaultMenu_);
    }
    return defaultMenu_.get();
}

platform::ui::MenuModel* CMenuManager::FindSubMenu(platform::ui::MenuModel& menu,
                                                   std::string_view text) {
    return menu.findSubMenu(text);
}

void CMenuManager::BuildDefaultMenu(platform::ui::MenuModel& bar) const {
    for (const auto& record : records_) {
        if (record->kind == kMenuKindHidden) {
            continue;
        }
        if (record->parentNo.empty()) {
            if (record->kind == kMenuKindPopup) {
                bar.appendPopup(record->menuText);
            }
            continue;
        }
        const tagMENU_INFO* parent = GetMenuInfo(record->parentNo);
        platform::ui::MenuModel* submenu =
            parent == nullptr ? nullptr : FindSubMenu(bar, parent->menuText);
        if (submenu == nullptr) {
            continue;
        }
        if (record->kind == kMenuKindPopup) {
            submenu->appendPopup(record->menuText);
        } else if (record->kind == kMenuKindItem) {
            submenu->appendCommand(MenuNumberValue(record->menuNo), record->menuText);
        } else if (record->kind == kMenuKindSeparator) {
            submenu->appendSeparator();
        }
    }
}

CMenuManager* MenuManager() {
    static CMenuManager* const instance = new CMenuManager(platform::GetAppPath());
    return instance;
}
