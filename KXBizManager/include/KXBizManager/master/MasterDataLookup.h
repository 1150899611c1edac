#pragma once
// What the plain helpers of this library (rate formatting, quantity conversion, latest prices,
// currency-pair checks, order log texts) and the login manager read of the master data.
//
// The master data manager implements this interface and registers itself with
// SetMasterDataLookup when it is created (and registers null before it is destroyed). Until one
// is registered, every product counts as missing from the master list and every code as
// missing from the code tables, so the helpers give their documented fallbacks.
// User-interface thread only, like the manager itself.
//
// Layer: model. Qt-free, built into KXBizManager-base and tested under the sanitizer build; it
// includes no Qt header and no header of the Qt layer.

#include <string>
#include <string_view>

#include "KXBizManager/master/MasterDataFiles.h"
#include "KXBizManager/master/MasterInfo.h"
#include "KXBizManager/records/CSoundInfo.h"

#pragma GCC visibility push(default)

class IMasterDataLookup {
public:
    virtual ~IMasterDataLookup() = default;
    // The master record of a currency pair / a product id, or null.
    virtual const tagMASTER_INFO* FindCurrencyInfo(const std::string& currencyPair) const = 0;
    virtual const tagMASTER_INFO* FindProductInfo(const std::string& productId) const = 0;
    // The text of a code in a code group, "-" when the group or the code is absent.
    virtual std::string CodeToStr(const std::string& group, const std::string& code) const = 0;
    // The user's shown products in display order (never null; may be empty).
    virtual const MasterInfoList& UserCurrencyList() const = 0;

    // What the login manager reads; a lookup without them (a test's product master) gives the
    // empty values the master data manager has before its data files are read.
    // The error text of a code of Data/ErrorMessage.dat, empty when the code is unknown.
    virtual std::string ErrorMessageText(std::string_view code) const;
    // The DDE items of Data/DDEItemInfo.dat; the user's settings switch the items on and off.
    virtual const DDEItemList& DDEItems() const;
    // The default sounds of Data/SoundInfo.ini.
    virtual const CSoundInfo& DefaultSoundInfo() const;
    // The business date before the current one, eight digits; empty before it is known.
    virtual std::string PreviousFrontDate() const;
};

// Registers the lookup the helpers read (null: none). The caller keeps ownership and must
// register null before the lookup is destroyed.
void SetMasterDataLookup(const IMasterDataLookup* lookup);
// The registered lookup, or a built-in empty one; never null.
const IMasterDataLookup& MasterDataLookup();

#pragma GCC visibility pop
