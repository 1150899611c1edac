#include "KXBizManager/master/MasterDataLookup.h"

namespace {

// Stands in while no master data manager is registered: nothing is known.
class EmptyMasterDataLookup final : public IMasterDataLookup {
public:
    const tagMASTER_INFO* FindCurrencyInfo(const std::string&) const override { return nullptr; }
    const tagMASTER_INFO* FindProductInfo(const std::string&) const override { return nullptr; }
    std::string CodeToStr(const std::string&, const std::string&) const override { return "-"; }
    const MasterInfoList& UserCurrencyList() const override { return empty_; }

private:
    MasterInfoList empty_;
};

const EmptyMasterDataLookup kEmptyLookup;
const IMasterDataLookup* registeredLookup = nullptr;

}  // namespace

std::string IMasterDataLookup::ErrorMessageText(std::string_view) const {
    return std::string();
}

const DDEItemList& IMasterDataLookup::DDEItems() const {
    // Callers get a reference, so the empty list must outlive the call; a static does.
    static const DDEItemList kNone;
    return kNone;
}

const CSoundInfo& IMasterDataLookup::DefaultSoundInfo() const {
    static const CSoundInfo kNone;
    return kNone;
}

std::string IMasterDataLookup::PreviousFrontDate() const {
    return std::string();
}

void SetMasterDataLookup(const IMasterDataLookup* lookup) {
    // The pointer is only borrowed: whoever registers an object must pass null, or another lookup,
    // before destroying it.
    registeredLookup = lookup;
}

const IMasterDataLookup& MasterDataLookup() {
    return registeredLookup != nullptr ? *registeredLookup : kEmptyLookup;
}
