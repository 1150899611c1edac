#pragma once
// The rules of the masked edit (CKXMaskedEdit.h) as plain code over the text and the selection,
// so every key, paste and cut is tested without a window.
//
// Two ways of working:
// - With a mask: the text has the shape of the input template. '_' in the template marks an
//   editable position, every other character is a literal the user cannot change. Each editable
//   position accepts one class of character, named by the mask character at that position (the
//   mask is as long as the template; a mask with one character per editable position is spread
//   over the template's editable positions):
//     D a digit, d a digit or space, + '+', '-' or space, C a letter, c a letter or space,
//     A a letter or digit, a a letter, digit or space, * any printable character; others nothing.
//   A group is a run of consecutive editable positions. Typing, Backspace and Delete work inside
//   one group; the caret moves between groups over the literals.
// - Without a mask: typed characters are filtered against the valid characters; in price mode
//   at most one decimal point is allowed, whether typed or pasted.
// With valid characters set, only they (and the fill character) are accepted anywhere.
//
// Positions count characters (not bytes); texts are UTF-8 at the interface. Refusals leave the
// value unchanged; the caller beeps.
//
// Layer: model. Qt-free, built into KXCommonLib-base and tested under the sanitizer build; it
// includes no Qt header and no header of the Qt layer.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#pragma GCC visibility push(default)

class MaskedEditModel {
public:
    // The selection: characters start .. end - 1; start == end is a caret.
    struct Selection {
        int32_t start = 0;
        int32_t end = 0;
        friend bool operator==(const Selection&, const Selection&) = default;
    };
    // What an editing operation did: accepted (value changed or caret moved) or refused (beep);
    // either way the selection to show afterwards.
    struct Outcome {
        bool accepted = false;
        Selection selection;
    };

    // Sets the mask, the template and the fill character, and the valid characters (nullopt:
    // none); the value becomes the template as it stands.
    void EnableMask(std::string_view mask, std::string_view inputTemplate, char32_t fill,
                    std::optional<std::string_view> validChars);
    void DisableMask();
    void SetValidChars(std::optional<std::string_view> validChars);
    void EnableGetMaskedCharsOnly(bool on) { getMaskedOnly_ = on; }
    void EnableSetMaskedCharsOnly(bool on) { setMaskedOnly_ = on; }
    void EnableSelectByGroup(bool on) { selectByGroup_ = on; }
    void EnableSetFXPrice(bool on) { priceMode_ = on; }
    bool HasMask() const { return !mask_.empty(); }
    bool SelectByGroup() const { return selectByGroup_; }

    // Whether the character fits the mask character (table above).
    static bool IsMaskedChar(char32_t c, char32_t maskChar);
    // Whether a typed character may go in: with a mask at position pos, without one into a
    // window whose text is windowText.
    bool CheckChar(char32_t c, int32_t pos, std::string_view windowText) const;

    // Applies a whole text by the set-text rules; false (value unchanged) when refused.
    bool SetText(std::string_view text);
    // Applies the window text as a whole, separators included whatever set masked characters
    // only says: the check after the edit control itself changed the text (an ordinary key
    // without a mask, undo, a drop). False (value unchanged) when refused.
    bool SetFullText(std::string_view text);
    // The text the get-text query answers: the editable characters (fill included) when get
    // masked characters only is on and there is a mask, otherwise the whole value.
    std::string GetText() const;
    std::string GetValue() const;
    // The characters at editable positions, in order; without withFill, fill characters are
    // left out.
    std::string GetMaskedValue(bool withFill = true) const;

    // Editing with a mask (the caller handles the no-mask case with the ordinary edit, then
    // SetText on the result).
    Outcome TypeChar(char32_t c, Selection sel);
    Outcome Backspace(Selection sel);
    Outcome Delete(Selection sel);
    // Clears the selected positions of one group as Delete does; the cut text is returned in
    // *cut.
    Outcome Cut(Selection sel, std::string* cut);
    // Overwrites positions from the selection start with the pasted text and applies the result
    // as a whole text.
    Outcome Paste(std::string_view pasted, Selection sel);

    enum class Move : uint8_t {
        Home,
        End,
        Left,
        Right,
        PreviousGroup,
        NextGroup,
        ExtendLeft,
        ExtendRight
    };
    Outcome Navigate(Move move, Selection sel) const;
    // The selection on focus: the first group (select by group) or the whole text.
    Selection FocusSelection() const;
    // A caret placed by a click, clipped to its group with select by group.
    Selection ClickSelection(Selection sel) const;

private:
    struct Group {
        int32_t start = 0;
        int32_t end = 0;  // one past the last editable position
    };
    bool IsEditable(int32_t pos) const;
    std::optional<Group> GroupHolding(int32_t start, int32_t end) const;
    std::optional<Group> NextGroup(int32_t pos) const;      // first group starting after pos
    std::optional<Group> PreviousGroup(int32_t pos) const;  // last group ending before pos
    std::optional<Group> FirstGroup() const;
    std::optional<Group> LastGroup() const;
    bool IsValidChar(char32_t c) const;
    bool Fits(char32_t c, int32_t pos) const;
    // Removes positions [from, to) of the group, shifting the rest left and filling its end.
    bool RemoveInGroup(const Group& group, int32_t from, int32_t to);
    int32_t EditableCount() const;
    enum class Separators : uint8_t { Included, Left };
    bool Apply(std::string_view text, Separators separators);

    std::u32string value_;
    std::u32string mask_;  // as long as the template
    std::u32string template_;
    char32_t fill_ = U'_';
    std::optional<std::u32string> validChars_;
    bool getMaskedOnly_ = true;
    bool setMaskedOnly_ = false;
    bool selectByGroup_ = true;
    bool priceMode_ = false;
};

#pragma GCC visibility pop
