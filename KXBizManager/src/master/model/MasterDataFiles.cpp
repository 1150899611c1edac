/*
 * Reads two kinds of shipped settings: the list of DDE items, one per line with colon-separated
 * fields, and the default order sounds from an ini file. Both hand their results to the caller and
 * keep nothing.
 */
#include "KXBizManager/master/MasterDataFiles.h"

#include <cstdlib>

#include "DataFileText.h"
#include "KXCommonLib/text/KXCommonUtil.h"
#include "platform/core/AppPath.h"
#include "platform/core/IniFile.h"

void ParseDDEItemInfo(std::string_view content, DDEItemList& items) {
    kxbiz::detail::ForEachLine(content, [&](std::string_view raw) {
        std::string_view line = TrimBlanks(raw);
        if (line.empty())
            return;
        std::vector<std::string> parts;
        GetStringParse(line, ":", parts);
        // A line with fewer than six fields is skipped, and fields after the sixth are ignored. A
        // colon therefore cannot be part of the item text.
        if (parts.size() < 6)
            return;
        auto item = std::make_unique<CDDELinkInfo>();
        item->displayName = parts[0];
        item->priceKey = parts[1];
        item->ddeItemName = parts[2];
        // strtol gives 0 for text that is not a number, so such a field becomes item number 0 or,
        // in the next line, a flag that is off.
        item->itemNumber = static_cast<int32_t>(std::strtol(parts[3].c_str(), nullptr, 10));
        item->initialFlag = std::strtol(parts[4].c_str(), nullptr, 10) != 0;
        item->itemText = parts[5];
        item->enabled = true;
        // Items are appended: the caller's list is not cleared, so parsing twice into the same
        // list doubles it.
        items.push_back(std::move(item));
    });
}

bool LoadDDEItemInfo(const std::string& path, DDEItemList& items) {
    const platform::Result<std::string> content = kxbiz::detail::ReadDataFileText(path);
    if (!content)
        return false;
    ParseDDEItemInfo(*content, items);
    return true;
}

CSoundInfo LoadDefaultSoundInfo(const std::string& appPath) {
    constexpr std::size_t kBuffer = 128;
    platform::IniFile ini(platform::JoinPath(appPath, "Data", "SoundInfo.ini"));
    CSoundInfo info;
    // The folder ends in a slash so that a file name can be put straight after it.
    info.soundFolder = platform::JoinPath(appPath, "Sound") + "/";
    info.newOrderSoundFile = ini.GetString("FILE", "0", "", kBuffer);
    info.changeSoundFile = ini.GetString("FILE", "5", "", kBuffer);
    info.cancelSoundFile = ini.GetString("FILE", "4", "", kBuffer);
    info.fillSoundFile = ini.GetString("FILE", "2", "", kBuffer);
    info.rejectedSoundFile = ini.GetString("FILE", "8", "", kBuffer);
    // All five sounds start switched on, whether or not the ini file names a file for them.
    info.newOrderSoundUse = info.changeSoundUse = info.cancelSoundUse = info.fillSoundUse =
        info.rejectedSoundUse = true;
    return info;
}
