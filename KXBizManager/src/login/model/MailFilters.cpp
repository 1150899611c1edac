#include "KXBizManager/login/MailFilters.h"

#include <exception>
#include <vector>

#include "KXBizManager/login/MailAddressValue.h"
#include "platform/core/Text.h"

std::string AbMailFilter::Flitering(const std::string& s) const {
    return m_pInnerFilter ? m_pInnerFilter->Flitering(s) : s;
}

std::string Hyphen::Flitering(const std::string& s) const {
    return AbMailFilter::Flitering(s.empty() ? std::string("-") : s);
}

std::string Masking::Flitering(const std::string& s) const {
    if (!MailAddressValue::IsValidEmail(s)) {
        return s;
    }
    try {
        // The domain of a valid address holds no '@'; one inside a quoted local part belongs
        // to the local part.
        const std::size_t at = s.rfind('@');
        std::string local = s.substr(0, at);
        const std::string domain = s.substr(at + 1);
        // A valid address is ASCII, so bytes and characters agree here.
        const std::size_t keep = local.size() == 1 ? 0 : local.size() <= 3 ? 1 : 3;
        for (std::size_t k = keep; k < local.size(); ++k) {
            local[k] = '*';
        }
        return AbMailFilter::Flitering(local + "@" + domain);
    } catch (const std::exception&) {
        return s;
    }
}

std::string Truncation::Flitering(const std::string& s) const {
    if (m_measure(s) <= m_nWidth) {
        return s;
    }
    // Every place the text may be cut: the start of each character, and its end.
    std::vector<std::size_t> cuts;
    for (std::size_t pos = 0; pos < s.size(); pos = platform::NextUtf8CharPos(s, pos)) {
        cuts.push_back(pos);
    }
    cuts.push_back(s.size());
    for (auto it = cuts.rbegin(); it != cuts.rend(); ++it) {
        std::string shortened = s.substr(0, *it) + "...";
        if (m_measure(shortened) < m_nWidth) {
            return shortened;
        }
    }
    return s;
}
