#pragma once
// The currency-pair page's two lists, hidden and shown products, and the moves between them.
//
// The entries point to the master data manager's product records, which the lists never own.
// Every move leaves the other entries where they are; a move that cannot be made (no entry at
// the index, the first entry up, the last down, the last shown entry hidden) changes nothing
// and returns -1. A move that is made returns the index of the moved entry in its new list.
//
// Saving: UserCurrencyIniText lays the user's UserCurrency.ini out, WriteUserCurrencyIni writes
// it once, to a temporary file renamed over the old one:
//   [VERSION_INFO] VER=4
//   [SHOWNUM]      1=<pair>, 2=<pair>, ... in display order
//   [SHOWFLG]      <pair>=02 for each shown product, then <pair>=01 for each hidden one
//
// Layer: model. Qt-free, built into KXMainSetup-base and tested under the sanitizer build; it
// includes no Qt header and no header of the Qt layer.

#include <cstdint>
#include <string>
#include <vector>

#include "KXBizManager/master/MasterInfo.h"
#include "platform/core/Result.h"

#pragma GCC visibility push(default)

inline constexpr const char* kUserCurrencyFileName = "UserCurrency.ini";
inline constexpr const char* kUserCurrencyVersion = "4";

class CurrencyDisplayLists {
public:
    // shown: the user's list in display order; hidden: every product of all whose show flag
    // is "01", in master order.
    void Load(const MasterInfoList& user, const MasterInfoList& all);

    int32_t Show(int32_t hiddenIndex);  // to the end of the shown list
    int32_t Hide(int32_t shownIndex);   // to the end of the hidden list; never the last shown
    int32_t Up(int32_t shownIndex);
    int32_t Down(int32_t shownIndex);
    // Every product with a show flag shown, in master order; the hidden list empty.
    void Reset(const MasterInfoList& all);

    const MasterInfoList& Shown() const { return shown_; }
    const MasterInfoList& Hidden() const { return hidden_; }

private:
    MasterInfoList shown_;
    MasterInfoList hidden_;
};

std::string UserCurrencyIniText(const MasterInfoList& shown, const MasterInfoList& hidden);
platform::Result<void> WriteUserCurrencyIni(const std::string& path, const MasterInfoList& shown,
                                            const MasterInfoList& hidden);

#pragma GCC visibility pop
