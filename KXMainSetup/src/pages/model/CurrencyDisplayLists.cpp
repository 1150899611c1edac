/*
 * Keeps the shown and hidden currency pairs as two ordered lists and turns them into the user's
 * currency ini file. The lists hold pointers to master records, so those records must outlive
 * them. Moving a pair leaves its record's showFlag alone: the flag written to the file comes from
 * the list the pair is in. The moving methods return the pair's new index, or -1 when nothing
 * changed.
 */
#include "KXMainSetup/pages/CurrencyDisplayLists.h"

#include <utility>

#include "platform/core/Files.h"

namespace {

constexpr const char* kHiddenFlag = "01";
constexpr const char* kShownFlag = "02";

bool Holds(const MasterInfoList& list, int32_t index) {
    return index >= 0 && static_cast<std::size_t>(index) < list.size();
}

// The pointer is copied before it is erased; the caller must have checked the index.
int32_t MoveToEnd(MasterInfoList& from, MasterInfoList& to, int32_t index) {
    to.push_back(from[static_cast<std::size_t>(index)]);
    from.erase(from.begin() + index);
    return static_cast<int32_t>(to.size()) - 1;
}

}  // namespace

// The user's list is taken as it stands, order included, while the hidden list is picked from the
// master list by flag.
void CurrencyDisplayLists::Load(const MasterInfoList& user, const MasterInfoList& all) {
    shown_ = user;
    hidden_.clear();
    for (tagMASTER_INFO* info : all) {
        if (info != nullptr && info->showFlag == kHiddenFlag)
            hidden_.push_back(info);
    }
}

int32_t CurrencyDisplayLists::Show(int32_t hiddenIndex) {
    if (!Holds(hidden_, hiddenIndex))
        return -1;
    return MoveToEnd(hidden_, shown_, hiddenIndex);
}

int32_t CurrencyDisplayLists::Hide(int32_t shownIndex) {
    // The last shown pair can't be hidden, so hiding never empties the shown list.
    if (!Holds(shown_, shownIndex) || shown_.size() <= 1)
        return -1;
    return MoveToEnd(shown_, hidden_, shownIndex);
}

int32_t CurrencyDisplayLists::Up(int32_t shownIndex) {
    if (!Holds(shown_, shownIndex) || shownIndex == 0)
        return -1;
    std::swap(shown_[static_cast<std::size_t>(shownIndex)],
              shown_[static_cast<std::size_t>(shownIndex) - 1]);
    return shownIndex - 1;
}

int32_t CurrencyDisplayLists::Down(int32_t shownIndex) {
    if (!Holds(shown_, shownIndex) || static_cast<std::size_t>(shownIndex) + 1 == shown_.size())
        return -1;
    std::swap(shown_[static_cast<std::size_t>(shownIndex)],
              shown_[static_cast<std::size_t>(shownIndex) + 1]);
    return shownIndex + 1;
}

// Pairs flagged as hidden come back too, in master order; records that are null or have an empty
// flag are left out.
void CurrencyDisplayLists::Reset(const MasterInfoList& all) {
    shown_.clear();
    hidden_.clear();
    for (tagMASTER_INFO* info : all) {
        if (info != nullptr && !info->showFlag.empty())
            shown_.push_back(info);
    }
}

std::string UserCurrencyIniText(const MasterInfoList& shown, const MasterInfoList& hidden) {
    std::string text = "[VERSION_INFO]\nVER=";
    text += kUserCurrencyVersion;
    text += "\n[SHOWNUM]\n";
    // Positions start at 1 and cover shown pairs only: A and B shown with C hidden gives 1=A, 2=B,
    // then A=02, B=02, C=01.
    int32_t position = 0;
    for (const tagMASTER_INFO* info : shown)
        text += std::to_string(++position) + "=" + info->currencyPair + "\n";
    text += "[SHOWFLG]\n";
    for (const tagMASTER_INFO* info : shown)
        text += info->currencyPair + "=" + kShownFlag + "\n";
    for (const tagMASTER_INFO* info : hidden)
        text += info->currencyPair + "=" + kHiddenFlag + "\n";
    return text;
}

platform::Result<void> WriteUserCurrencyIni(const std::string& path, const MasterInfoList& shown,
                                            const MasterInfoList& hidden) {
    return platform::WriteFileAtomically(path, UserCurrencyIniText(shown, hidden));
}
