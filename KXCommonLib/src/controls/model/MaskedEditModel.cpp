/*
 * Holds the text of an edit field, with or without an input mask, and works out what keys, pastes
 * and caret moves do to it. EnableMask sets up three strings indexed alike: the template, whose
 * '_' marks editable positions, the mask characters and the current value. Unbroken runs of
 * editable positions form groups, and a keystroke changes one group at a time. Whole texts pass
 * through Apply, while keystrokes edit the value directly; a refused edit leaves it unchanged.
 * Operations on a selection return whether they were accepted, together with the selection to use
 * next.
 */
#include "KXCommonLib/controls/MaskedEditModel.h"

#include <algorithm>

#include "platform/core/Text.h"

namespace {

// Converts to code points so that one index is one character position; UTF-8 bytes would not line
// up with the template and mask.
std::u32string ToU32(std::string_view utf8) {
    std::u32string out;
    for (std::size_t pos = 0; pos < utf8.size();) {
        const platform::Utf8Char c = platform::DecodeUtf8Char(utf8, pos);
        out.push_back(c.codePoint);
        pos += c.length;
    }
    return out;
}

std::string ToUtf8(std::u32string_view text) {
    std::string out;
    for (char32_t c : text)
        platform::AppendUtf8(out, c);
    return out;
}

bool IsDigit(char32_t c) {
    return c >= U'0' && c <= U'9';
}
bool IsLetter(char32_t c) {
    return (c >= U'A' && c <= U'Z') || (c >= U'a' && c <= U'z');
}
bool IsPrintable(char32_t c) {
    return c >= 0x20 && c != 0x7F;
}

}  // namespace

void MaskedEditModel::EnableMask(std::string_view mask, std::string_view inputTemplate,
                                 char32_t fill, std::optional<std::string_view> validChars) {
    template_ = ToU32(inputTemplate);
    const std::u32string given = ToU32(mask);
    const auto editable =
        static_cast<std::size_t>(std::count(template_.begin(), template_.end(), U'_'));
    // The mask may be given without separators: template "__/__" with mask "DDDD" becomes "DD DD".
    // The count test also keeps given[next++] within bounds.
    if (given.size() != template_.size() && given.size() == editable) {
        // One mask character per editable position: spread it over the template.
        mask_.assign(template_.size(), U' ');
        std::size_t next = 0;
        for (std::size_t i = 0; i < template_.size(); ++i) {
            if (template_[i] == U'_')
                mask_[i] = given[next++];
        }
    } else {
        mask_ = given;
        // Any other length is cut or padded to the template's, so mask_[i] exists for each
        // template position. A padding space matches no character in IsMaskedChar.
        mask_.resize(template_.size(), U' ');
    }
    fill_ = fill;
    SetValidChars(validChars);
    value_ = template_;
}

void MaskedEditModel::DisableMask() {
    mask_.clear();
    template_.clear();
}

void MaskedEditModel::SetValidChars(std::optional<std::string_view> validChars) {
    // No value lifts the restriction altogether, whereas an empty set would reject every
    // character.
    if (validChars)
        validChars_ = ToU32(*validChars);
    else
        validChars_.reset();
}

// Lower-case mask characters accept what their upper-case forms do, plus a space. Letters and
// digits are ASCII only, and an unknown mask character rejects everything.
bool MaskedEditModel::IsMaskedChar(char32_t c, char32_t maskChar) {
    switch (maskChar) {
        case U'D':
            return IsDigit(c);
        case U'd':
            return IsDigit(c) || c == U' ';
        case U'+':
            return c == U'+' || c == U'-' || c == U' ';
        case U'C':
            return IsLetter(c);
        case U'c':
            return IsLetter(c) || c == U' ';
        case U'A':
            return IsLetter(c) || IsDigit(c);
        case U'a':
            return IsLetter(c) || IsDigit(c) || c == U' ';
        case U'*':
            return IsPrintable(c);
        default:
            return false;
    }
}

bool MaskedEditModel::IsValidChar(char32_t c) const {
    return !validChars_ || validChars_->find(c) != std::u32string::npos;
}

// Positions outside the template, such as -1 or its size, yield false. The group searches rely on
// this to stop at either end without bounds checks of their own.
bool MaskedEditModel::IsEditable(int32_t pos) const {
    return pos >= 0 && pos < static_cast<int32_t>(template_.size()) && template_[pos] == U'_';
}

bool MaskedEditModel::Fits(char32_t c, int32_t pos) const {
    return IsEditable(pos) && IsMaskedChar(c, mask_[pos]) && IsValidChar(c);
}

// With a mask the position decides and windowText is ignored; that text matters only for refusing
// a second point in price mode.
bool MaskedEditModel::CheckChar(char32_t c, int32_t pos, std::string_view windowText) const {
    if (HasMask())
        return Fits(c, pos);
    if (!validChars_)
        return true;
    if (priceMode_ && c == U'.' && windowText.find('.') != std::string_view::npos)
        return false;
    return IsValidChar(c);
}

int32_t MaskedEditModel::EditableCount() const {
    return static_cast<int32_t>(std::count(template_.begin(), template_.end(), U'_'));
}

bool MaskedEditModel::SetText(std::string_view text) {
    // The flag decides whether the caller's text carries the separators: for "__/__" it is "1234"
    // with the flag set and "12/34" without.
    return Apply(text, setMaskedOnly_ ? Separators::Left : Separators::Included);
}

bool MaskedEditModel::SetFullText(std::string_view text) {
    return Apply(text, Separators::Included);
}

// Checks and builds the whole text before storing it, so a refusal leaves value_ untouched. A
// short text is allowed: "12/3" in "__/__" with a space as fill gives "12/3 ".
bool MaskedEditModel::Apply(std::string_view text, Separators separators) {
    const bool withSeparators = separators == Separators::Included;
    const std::u32string t = ToU32(text);
    if (!HasMask()) {
        for (char32_t c : t) {
            if (!IsValidChar(c))
                return false;
        }
        // The one-point rule of price mode holds for whole texts (paste, cut) as for typing.
        if (priceMode_ && std::count(t.begin(), t.end(), U'.') > 1)
            return false;
        value_ = t;
        return true;
    }
    const auto limit = withSeparators ? mask_.size() : static_cast<std::size_t>(EditableCount());
    // The loop below stops at the template's end, so surplus characters would vanish unnoticed
    // without this test.
    if (t.size() > limit)
        return false;
    std::u32string next = template_;
    std::replace(next.begin(), next.end(), U'_', fill_);
    std::size_t j = 0;
    for (std::size_t i = 0; i < template_.size() && j < t.size(); ++i) {
        if (template_[i] == U'_') {
            const char32_t c = t[j++];
            // The fill character passes even where the mask would reject it, since it stands for a
            // position not yet filled in.
            if (c != fill_ && (!IsMaskedChar(c, mask_[i]) || !IsValidChar(c)))
                return false;
            next[i] = c;
        } else if (withSeparators) {
            // A separator in the text must equal the template's character at that position; it is
            // checked but never replaces it.
            if (t[j++] != template_[i])
                return false;
        }
    }
    value_ = std::move(next);
    return true;
}

std::string MaskedEditModel::GetText() const {
    if (HasMask() && getMaskedOnly_)
        return GetMaskedValue(true);
    return ToUtf8(value_);
}

std::string MaskedEditModel::GetValue() const {
    return ToUtf8(value_);
}

// Leaves out the separators. With a space as fill, "12/3 " gives "123 " when fill is kept and
// "123" when it isn't. Keeping fill makes the result's indexes match the order of editable
// positions, which Paste depends on.
std::string MaskedEditModel::GetMaskedValue(bool withFill) const {
    std::u32string out;
    for (std::size_t i = 0; i < template_.size() && i < value_.size(); ++i) {
        if (template_[i] == U'_' && (withFill || value_[i] != fill_))
            out.push_back(value_[i]);
    }
    return ToUtf8(out);
}

// Finds the group containing the whole selection, or nothing if it crosses a separator. A group's
// end is one past its last position but still counts as a caret place: "__/__" has groups 0 to 2
// and 3 to 5. At least one separator lies between groups, so a caret belongs to one at most.
std::optional<MaskedEditModel::Group> MaskedEditModel::GroupHolding(int32_t start,
                                                                    int32_t end) const {
    const auto size = static_cast<int32_t>(template_.size());
    for (int32_t i = 0; i < size;) {
        if (!IsEditable(i)) {
            ++i;
            continue;
        }
        Group g{i, i};
        while (IsEditable(g.end))
            ++g.end;
        if (g.start <= start && end <= g.end)
            return g;
        i = g.end;
    }
    return std::nullopt;
}

// Finds the nearest group starting strictly after pos, so a caret inside a group never gets that
// same group back.
std::optional<MaskedEditModel::Group> MaskedEditModel::NextGroup(int32_t pos) const {
    const auto size = static_cast<int32_t>(template_.size());
    for (int32_t i = pos + 1; i < size; ++i) {
        if (IsEditable(i) && !IsEditable(i - 1))
            return GroupHolding(i, i);
    }
    return std::nullopt;
}

// Searches backwards for a group end strictly before pos. From 3 in "__/__" it finds end 2 and
// returns the group 0 to 2; from 4 it returns the same group, not the one the caret is in.
std::optional<MaskedEditModel::Group> MaskedEditModel::PreviousGroup(int32_t pos) const {
    for (int32_t i = pos - 1; i > 0; --i) {
        if (IsEditable(i - 1) && !IsEditable(i))
            return GroupHolding(i, i);
    }
    return std::nullopt;
}

std::optional<MaskedEditModel::Group> MaskedEditModel::FirstGroup() const {
    // NextGroup(0) looks only from position 1 on, so a group starting at 0 needs its own case.
    return IsEditable(0) ? GroupHolding(0, 0) : NextGroup(0);
}

std::optional<MaskedEditModel::Group> MaskedEditModel::LastGroup() const {
    const auto size = static_cast<int32_t>(template_.size());
    // Likewise, PreviousGroup(size) can't see a group that ends exactly at the template's end.
    return IsEditable(size - 1) ? GroupHolding(size, size) : PreviousGroup(size);
}

// At a bare caret the character overwrites the one there; nothing is inserted or shifted. With a
// selection it replaces the selected part and closes the gap.
MaskedEditModel::Outcome MaskedEditModel::TypeChar(char32_t c, Selection sel) {
    const std::optional<Group> group = GroupHolding(sel.start, sel.end);
    if (!group)
        return {false, sel};
    if (sel.start == sel.end) {
        int32_t pos = sel.start;
        Group g = *group;
        // A caret at a group's end has no position to write to, so typing carries on in the next
        // group: in "__/__", a digit typed at 2 lands at 3 and leaves the caret at 4.
        if (pos == g.end) {
            const std::optional<Group> next = NextGroup(pos);
            if (!next)
                return {false, sel};
            g = *next;
            pos = g.start;
        }
        if (!Fits(c, pos))
            return {false, sel};
        value_[pos] = c;
        ++pos;
        // Filling a group's last position moves the caret past the separators at once, or leaves
        // it at the end if no group follows.
        if (pos == g.end) {
            if (const std::optional<Group> next = NextGroup(pos - 1))
                pos = next->start;
        }
        return {true, {pos, pos}};
    }
    // A selection: the run of positions from its start that share the start's mask character.
    int32_t runEnd = sel.start;
    // Characters will slide left within this run, and they need no new mask check because its
    // positions share one mask character.
    while (runEnd < group->end && mask_[runEnd] == mask_[sel.start])
        ++runEnd;
    // The key is refused, but the selection comes back trimmed to the run. With mask "DDCC" and 0
    // to 4 selected, it becomes 0 to 2, on which a next key can succeed.
    if (sel.end > runEnd)
        return {false, {sel.start, runEnd}};
    if (!Fits(c, sel.start))
        return {false, sel};
    std::u32string run;
    run.push_back(c);
    run.append(value_, static_cast<std::size_t>(sel.end),
               static_cast<std::size_t>(runEnd - sel.end));
    // The run keeps its length, padded with fill: in "1234" under "DDDD", typing 9 over 1 to 3
    // gives "94" plus one fill, so the value becomes "194" and a fill.
    run.resize(static_cast<std::size_t>(runEnd - sel.start), fill_);
    value_.replace(static_cast<std::size_t>(sel.start), run.size(), run);
    return {true, {sel.start + 1, sel.start + 1}};
}

// Deletes [from, to) by moving the rest of the group left and putting fill at its end; other
// groups and separators stay put. Needs from and to to lie within the group.
bool MaskedEditModel::RemoveInGroup(const Group& group, int32_t from, int32_t to) {
    std::u32string next = value_;
    const int32_t count = to - from;
    for (int32_t i = from; i < group.end; ++i) {
        const int32_t src = i + count;
        const char32_t c = src < group.end ? value_[src] : fill_;
        // A character may not move to a position whose mask rejects it. Removing the 1 from "1A"
        // under mask "DC" would put A on a digit position, so the whole removal is refused;
        // working on a copy keeps value_ intact.
        if (c != fill_ && !IsMaskedChar(c, mask_[i]))
            return false;
        next[i] = c;
    }
    value_ = std::move(next);
    return true;
}

MaskedEditModel::Outcome MaskedEditModel::Backspace(Selection sel) {
    const std::optional<Group> group = GroupHolding(sel.start, sel.end);
    if (!group)
        return {false, sel};
    if (sel.start != sel.end) {
        if (!RemoveInGroup(*group, sel.start, sel.end))
            return {false, sel};
        return {true, {sel.start, sel.start}};
    }
    if (sel.start == group->start) {
        const std::optional<Group> previous = PreviousGroup(sel.start);
        if (!previous)
            return {false, sel};
        // At a group's start nothing is deleted: the caret only steps back to the previous group's
        // end, and the next Backspace removes a character there.
        return {true, {previous->end, previous->end}};
    }
    if (!RemoveInGroup(*group, sel.start - 1, sel.start))
        return {false, sel};
    return {true, {sel.start - 1, sel.start - 1}};
}

MaskedEditModel::Outcome MaskedEditModel::Delete(Selection sel) {
    const std::optional<Group> group = GroupHolding(sel.start, sel.end);
    if (!group)
        return {false, sel};
    const int32_t to = sel.start == sel.end ? sel.start + 1 : sel.end;
    // A caret at the group's end has nothing after it to delete, as to would be one past the end.
    if (to > group->end || !RemoveInGroup(*group, sel.start, to))
        return {false, sel};
    return {true, {sel.start, sel.start}};
}

MaskedEditModel::Outcome MaskedEditModel::Cut(Selection sel, std::string* cut) {
    // Without this test, Delete would take the empty selection as a request to remove the
    // character after the caret.
    if (sel.start == sel.end)
        return {false, sel};
    // Copied before the deletion, which shifts other characters into these positions. The caller's
    // string is written only if the deletion succeeds.
    const std::u32string piece = value_.substr(static_cast<std::size_t>(sel.start),
                                               static_cast<std::size_t>(sel.end - sel.start));
    const Outcome outcome = Delete(sel);
    if (outcome.accepted && cut)
        *cut = ToUtf8(piece);
    return outcome;
}

// Overwrites from the start of the selection for the length of the pasted text; the selection's
// end plays no part. The merged text goes through SetText, so one unfit character or too great a
// length refuses the whole paste.
MaskedEditModel::Outcome MaskedEditModel::Paste(std::string_view pasted, Selection sel) {
    const std::u32string piece = ToU32(pasted);
    std::u32string text;
    if (setMaskedOnly_) {
        text = ToU32(GetMaskedValue(true));
        // Turns the caret into an index among editable positions only: caret 3 in "__/__" becomes
        // index 2.
        int32_t index = 0;
        for (int32_t i = 0; i < sel.start; ++i)
            index += IsEditable(i) ? 1 : 0;
        if (text.size() < index + piece.size())
            text.resize(index + piece.size(), fill_);
        text.replace(static_cast<std::size_t>(index), piece.size(), piece);
    } else {
        text = value_;
        if (text.size() < sel.start + piece.size())
            text.resize(sel.start + piece.size(), fill_);
        text.replace(static_cast<std::size_t>(sel.start), piece.size(), piece);
    }
    if (!SetText(ToUtf8(text)))
        return {false, sel};
    // The caret goes back to where the paste began, not to the end of the pasted text.
    return {true, ClickSelection({sel.start, sel.start})};
}

// Only computes the new selection and leaves storing it to the caller. When there is nowhere to
// go, the old selection comes back as not accepted.
MaskedEditModel::Outcome MaskedEditModel::Navigate(Move move, Selection sel) const {
    const auto validCaret = [this](int32_t p) { return GroupHolding(p, p).has_value(); };
    const auto size = static_cast<int32_t>(template_.size());
    switch (move) {
        case Move::Home:
            if (const auto g = FirstGroup())
                return {true, {g->start, g->start}};
            return {false, sel};
        case Move::End:
            if (const auto g = LastGroup())
                return {true, {g->end, g->end}};
            return {false, sel};
        case Move::Left:
            // Positions that no group holds are skipped, such as 3 in "__--__", where Left from 4
            // gives 2. Left starts from the selection's start and Right from its end, and both
            // leave a bare caret.
            for (int32_t p = sel.start - 1; p >= 0; --p) {
                if (validCaret(p))
                    return {true, {p, p}};
            }
            return {false, sel};
        case Move::Right:
            for (int32_t p = sel.end + 1; p <= size; ++p) {
                if (validCaret(p))
                    return {true, {p, p}};
            }
            return {false, sel};
        case Move::PreviousGroup:
            if (const auto g = PreviousGroup(sel.start))
                return {true, {g->start, g->start}};
            return {false, sel};
        case Move::NextGroup:
            if (const auto g = NextGroup(sel.end))
                return {true, {g->start, g->start}};
            return {false, sel};
        case Move::ExtendLeft: {
            const auto g = GroupHolding(sel.start, sel.end);
            // With selection by group, the selection can't grow past the group holding it;
            // otherwise, or if no group holds it, the limit is the start of the text, and for
            // ExtendRight the template's end.
            const int32_t floor = selectByGroup_ && g ? g->start : 0;
            if (sel.start <= floor)
                return {false, sel};
            return {true, {sel.start - 1, sel.end}};
        }
        case Move::ExtendRight: {
            const auto g = GroupHolding(sel.start, sel.end);
            const int32_t ceiling = selectByGroup_ && g ? g->end : size;
            if (sel.end >= ceiling)
                return {false, sel};
            return {true, {sel.start, sel.end + 1}};
        }
    }
    return {false, sel};
}

MaskedEditModel::Selection MaskedEditModel::FocusSelection() const {
    if (selectByGroup_ && HasMask()) {
        if (const auto g = FirstGroup())
            return {g->start, g->end};
    }
    return {0, static_cast<int32_t>(value_.size())};
}

// Limits a selection made with the mouse to the group holding its start: dragging from 1 to 4 in
// "__/__" leaves 1 to 2. A start outside every group leaves the selection as it is.
MaskedEditModel::Selection MaskedEditModel::ClickSelection(Selection sel) const {
    if (!selectByGroup_ || !HasMask())
        return sel;
    const auto g = GroupHolding(sel.start, sel.start);
    if (!g)
        return sel;
    return {std::clamp(sel.start, g->start, g->end), std::clamp(sel.end, g->start, g->end)};
}
