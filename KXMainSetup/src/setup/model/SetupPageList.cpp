/*
 * Filters the menu records down to the entries the settings dialog lists, keeps their order, and
 * notes which of them is the current page.
 */
#include "KXMainSetup/setup/SetupPageList.h"

SetupPageList ChooseSetupPages(const std::vector<std::unique_ptr<tagMENU_INFO>>& records,
                               std::string_view marginGroupId, int32_t currentPageId) {
    SetupPageList list;
    for (const auto& record : records) {
        const int32_t number = MenuNumberValue(record->menuNo);
        if (number < kFirstSetupMenuId || number > kLastSetupMenuId)
            continue;
        if (number == kLeverageSetupMenuId && marginGroupId == kCorporateMarginGroup)
            continue;
        if (record->kind != kMenuKindItem)
            continue;
        // The size before the push below is the entry's own index, so skipped records don't count;
        // a skipped current page leaves selected untouched.
        if (number == currentPageId)
            list.selected = static_cast<int32_t>(list.entries.size());
        list.entries.push_back(record.get());
    }
    return list;
}
