#pragma once
// The master records of the currency pairs that the records of one reply page name, looked up
// once per pair: a page of a thousand orders or positions names a handful of pairs, and each
// record's prices and amounts need its pair's decimals and trade unit. The master data must not
// change while a page is read (the UI thread reads the page in one go).

#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "KXBizManager/format/RateFormat.h"
#include "KXBizManager/master/MasterDataLookup.h"

namespace kxbiz::detail {

class PagePairs {
public:
    struct Pair {
        std::string name;
        const tagMASTER_INFO* master = nullptr;  // null: missing from the master list
        int32_t priceDecimals = kUnknownProductDecimals;
    };

    PagePairs() { m_near.reserve(kNear); }

    // The pair's entry; it stays where it is while the PagePairs lives.
    const Pair& Of(std::string_view currencyPair) {
        if (m_last != nullptr && m_last->name == currencyPair)
            return *m_last;
        for (const Pair& pair : m_near) {
            if (pair.name == currencyPair)
                return *(m_last = &pair);
        }
        if (m_near.size() < kNear)
            return *(m_last = &m_near.emplace_back(Lookup(currencyPair)));
        // Past the few pairs a page names, a search by name.
        auto it = m_far.find(currencyPair);
        if (it == m_far.end())
            it = m_far.emplace(std::string(currencyPair), Lookup(currencyPair)).first;
        return *(m_last = &it->second);
    }

private:
    static constexpr std::size_t kNear = 32;

    static Pair Lookup(std::string_view currencyPair) {
        Pair pair;
        pair.name = std::string(currencyPair);
        pair.master = MasterDataLookup().FindCurrencyInfo(pair.name);
        if (pair.master != nullptr)
            pair.priceDecimals = pair.master->priceDecimals;
        return pair;
    }

    std::vector<Pair> m_near;  // reserved for kNear, so entries never move
    std::map<std::string, Pair, std::less<>> m_far;
    const Pair* m_last = nullptr;
};

}  // namespace kxbiz::detail
