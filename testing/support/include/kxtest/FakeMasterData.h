#pragma once
// A small product master for tests, registered as the master data the plain helpers read for
// as long as it lives, in place of the lookup registered before it (the master data manager of
// a test that made one), which it registers again when it is destroyed; so that lookup must
// outlive it. Library kx-test-support-master; the test program brings KXBizManager-base (or
// KXBizManager), whose master-data interface it implements.

#include <deque>
#include <map>
#include <string>
#include <unordered_map>

#include "KXBizManager/master/MasterDataLookup.h"

namespace kxtest {

class FakeMasterData final : public IMasterDataLookup {
public:
    FakeMasterData();
    ~FakeMasterData() override;
    FakeMasterData(const FakeMasterData&) = delete;
    FakeMasterData& operator=(const FakeMasterData&) = delete;

    // Adds a product "SPOT_<pair>"; shown in the user's list when showFlag is "02".
    tagMASTER_INFO& Add(const std::string& pair, int32_t decimals, int32_t tradeUnit,
                        const std::string& tradable = "1", const std::string& showFlag = "02");
    // The text of a code of a group; "-" for a code never added.
    void AddCode(const std::string& group, const std::string& code, const std::string& text);

    const tagMASTER_INFO* FindCurrencyInfo(const std::string& pair) const override;
    const tagMASTER_INFO* FindProductInfo(const std::string& productId) const override;
    std::string CodeToStr(const std::string& group, const std::string& code) const override;
    const MasterInfoList& UserCurrencyList() const override { return user_; }

private:
    std::deque<tagMASTER_INFO> records_;  // a deque keeps the records where they are
    // Hashed, as the program's product master looks pairs and products up.
    std::unordered_map<std::string, tagMASTER_INFO*> byPair_;
    std::unordered_map<std::string, tagMASTER_INFO*> byProduct_;
    std::map<std::string, std::string> codes_;
    MasterInfoList user_;
    const IMasterDataLookup* previous_;  // registered before this one
};

}  // namespace kxtest
