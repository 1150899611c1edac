/*
 * Gives callers one place to reach the master data, answering from an empty lookup until a real
 * one is registered.
 */
#include "KXBizManager/MasterDataLookup.h"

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

// Only the pointer is stored, so the lookup must outlive its registration. Passing null brings the
// empty lookup back.
void SetMasterDataLookup(const IMasterDataLookup* lookup) {
    registeredLookup = lookup;
}

const IMasterDataLookup& MasterDataLookup() {
    return registeredLookup != nullptr ? *registeredLookup : kEmptyLookup;
}
