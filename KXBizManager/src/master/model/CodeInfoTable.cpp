/*
 * Parses a text file of "#group" headers and "code=text" lines into groups, then builds one flat
 * hash index over all of them. GetCodeToStr answers from the index, while FindGroup and
 * GetCodeList go to the groups. The index points into the strings the groups own, so it has to be
 * rebuilt whenever the groups change, as Parse does at its end.
 */
#include "KXBizManager/master/CodeInfoTable.h"

#include "DataFileText.h"
#include "KXCommonLib/text/KXCommonUtil.h"

const std::string CodeInfoTable::kMissing = "-";

bool CodeInfoTable::Load(const std::string& path) {
    const platform::Result<std::string> content = kxbiz::detail::ReadDataFileText(path);
    if (!content) {
        Clear();
        return false;
    }
    Parse(*content);
    return true;
}

void CodeInfoTable::Parse(std::string_view content) {
    Clear();
    CodeInfoGroup* group = nullptr;
    kxbiz::detail::ForEachLine(content, [&](std::string_view raw) {
        std::string_view line = TrimBlanks(raw);
        if (line.empty())
            return;
        // A '#' anywhere makes the line a header, and the name is everything after its first
        // character. A repeated name replaces the earlier group along with its codes.
        if (line.find('#') != std::string_view::npos) {
            if (line.size() == 1)
                return;  // a lone "#"
            auto fresh = std::make_unique<CodeInfoGroup>();
            fresh->name = std::string(line.substr(kxbiz::detail::Utf8CharOffset(line, 1)));
            group = fresh.get();
            groups_.insert_or_assign(fresh->name, std::move(fresh));
            return;
        }
        std::size_t equals = line.find('=');
        if (group == nullptr || equals == std::string_view::npos)
            return;
        // Only the first '=' splits, so "01=a=b" stores "a=b" under "01". For a repeated code the
        // last text wins here, but lines keeps both entries.
        group->codes.insert_or_assign(std::string(line.substr(0, equals)),
                                      std::string(line.substr(equals + 1)));
        group->lines.emplace_back(line);
    });
    RebuildIndex();
}

void CodeInfoTable::RebuildIndex() {
    std::size_t entries = 0;
    for (const auto& [name, group] : groups_)
        entries += group->codes.size();
    index_.clear();
    indexMask_ = 0;
    if (entries == 0)
        return;
    // At least twice as many slots as entries, rounded up to a power of two: 3 entries give 8
    // slots and mask 7. The slots left empty are what ends a probe for an unknown code.
    index_.resize(std::bit_ceil(entries * 2));
    indexMask_ = index_.size() - 1;
    // Each group's codes are distinct and a group name appears once, so every pair is new.
    for (const auto& [name, group] : groups_) {
        for (const auto& [code, text] : group->codes) {
            const uint64_t hash = CodeKeyHash::Of(group->name, code);
            std::size_t at = hash & indexMask_;
            while (index_[at].text != nullptr)
                at = (at + 1) & indexMask_;
            index_[at] = IndexSlot{hash, &text, group->name, code};
        }
    }
}

const CodeInfoGroup* CodeInfoTable::FindGroup(std::string_view group) const {
    auto found = groups_.find(group);
    return found == groups_.end() ? nullptr : found->second.get();
}

const std::string& CodeInfoTable::GetCodeToStr(std::string_view group,
                                               std::string_view code) const {
    // Without slots there is no empty one to stop at, and index_[0] would not exist.
    if (index_.empty())
        return kMissing;
    const uint64_t hash = CodeKeyHash::Of(group, code);
    for (std::size_t at = hash & indexMask_;; at = (at + 1) & indexMask_) {
        const IndexSlot& slot = index_[at];
        if (slot.text == nullptr)
            return kMissing;
        if (slot.hash == hash && slot.group == group && slot.code == code)
            return *slot.text;
    }
}

// Hands out the whole "code=text" lines in file order; for an unknown group the caller's list
// stays as it was.
void CodeInfoTable::GetCodeList(std::string_view group, std::vector<std::string>& list) const {
    if (const CodeInfoGroup* found = FindGroup(group))
        list = found->lines;
}
