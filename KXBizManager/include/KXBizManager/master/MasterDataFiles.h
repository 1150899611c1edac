#pragma once
// The DDE item list (Data/DDEItemInfo.dat) and the default sounds (Data/SoundInfo.ini) that the
// master data manager loads when it is created.
//
// Layer: model. Qt-free, built into KXBizManager-base and tested under the sanitizer build; it
// includes no Qt header and no header of the Qt layer.

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "KXBizManager/records/CSoundInfo.h"

#pragma GCC visibility push(default)

using DDEItemList = std::vector<std::unique_ptr<CDDELinkInfo>>;

// DDEItemInfo.dat: each line trimmed; a non-empty line is split at ":" (GetStringParse) and one
// with at least six parts becomes an item: display name, price key, item name, item number,
// initial flag (decimal value not 0) and item text; enabled is true. Lines with fewer parts are
// ignored. ParseDDEItemInfo appends the items of the text to items in file order.
void ParseDDEItemInfo(std::string_view content, DDEItemList& items);
// Reads the file and appends its items; false (nothing appended) when it cannot be opened.
bool LoadDDEItemInfo(const std::string& path, DDEItemList& items);

// The default sounds: section "FILE" of <appPath>/Data/SoundInfo.ini, keys "0" (new order),
// "5" (change), "4" (cancel), "2" (execution) and "8" (rejection), each at most 127 bytes and
// empty when absent (a missing file gives five empty files); the sound folder is
// <appPath>/Sound/ and the five use flags are set. The sixth pair stays empty.
CSoundInfo LoadDefaultSoundInfo(const std::string& appPath);

#pragma GCC visibility pop
