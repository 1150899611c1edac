#include "platform/ui/TextLayout.h"

#include <algorithm>

namespace platform::ui {

namespace {

constexpr std::u16string_view kEllipsis = u"...";

bool IsHighSurrogate(char16_t c) {
    return c >= 0xD800 && c <= 0xDBFF;
}
bool IsLowSurrogate(char16_t c) {
    return c >= 0xDC00 && c <= 0xDFFF;
}

// Code units of the character that starts at i.
std::size_t CharLength(std::u16string_view text, std::size_t i) {
    if (IsHighSurrogate(text[i]) && i + 1 < text.size() && IsLowSurrogate(text[i + 1])) {
        return 2;
    }
    return 1;
}

// The start of the character that contains position i (never inside a surrogate pair).
std::size_t CharBoundaryAtOrBefore(std::u16string_view text, std::size_t i) {
    if (i > 0 && i < text.size() && IsLowSurrogate(text[i]) && IsHighSurrogate(text[i - 1])) {
        return i - 1;
    }
    return i;
}

bool IsSpace(char16_t c) {
    return c == u' ' || c == u'\t' || c == 0x3000;
}

// Characters after which or before which a line may break without a space: CJK ideographs, kana
// and full-width forms.
bool IsCjk(char16_t c) {
    return (c >= 0x2E80 && c <= 0x9FFF) || (c >= 0xF900 && c <= 0xFAFF) ||
           (c >= 0xFF00 && c <= 0xFFEF) || IsHighSurrogate(c);
}

// Marks that never start a line.
bool IsClosingMark(char16_t c) {
    static constexpr std::u16string_view kClosing =
        u"、。，．・：；？！ー）」』】〉》〕］｝ぁぃぅぇぉっゃゅょゎァィゥェォッャュョヮヵヶ…‥"
        u",.:;?!)]}";
    return kClosing.find(c) != std::u16string_view::npos;
}

// Marks that never end a line.
bool IsOpeningMark(char16_t c) {
    static constexpr std::u16string_view kOpening = u"（「『【〈《〔［｛([{";
    return kOpening.find(c) != std::u16string_view::npos;
}

// True when a line may break between text[i - 1] and text[i] (0 < i < size).
bool CanBreakBefore(std::u16string_view text, std::size_t i) {
    const char16_t before = text[i - 1];
    const char16_t after = text[i];
    if (IsLowSurrogate(after)) {
        return false;
    }
    if (IsSpace(after)) {
        return false;  // breaks come after a space run, not before it
    }
    if (IsSpace(before)) {
        return true;
    }
    if (IsClosingMark(after) || IsOpeningMark(before)) {
        return false;
    }
    return IsCjk(before) || IsCjk(after);
}

// The longest prefix length (at a character boundary) whose width is at most limit; 0 when not even
// the first character fits.
std::size_t FittingPrefix(std::u16string_view text, int32_t limit, const TextMeasurer& measurer) {
    std::size_t lo = 0;  // fits
    std::size_t hi = text.size();
    if (measurer.width(text) <= limit) {
        return text.size();
    }
    // Invariant: prefix lo fits, prefix hi does not.
    while (hi - lo > 1) {
        const std::size_t mid = CharBoundaryAtOrBefore(text, lo + (hi - lo) / 2);
        if (mid <= lo) {
            break;
        }
        if (measurer.width(text.substr(0, mid)) <= limit) {
            lo = mid;
        } else {
            hi = mid;
        }
    }
    return lo;
}

// Splits at line breaks; with SingleLine the breaks are removed instead.
// The text as one line: line breaks left out.
std::u16string JoinedLine(std::u16string_view text) {
    std::u16string joined;
    joined.reserve(text.size());
    for (char16_t c : text) {
        if (c != u'\r' && c != u'\n') {
            joined.push_back(c);
        }
    }
    return joined;
}

// The text's lines: broken at CR, LF and CR LF.
std::vector<std::u16string> SplitLines(std::u16string_view text) {
    std::vector<std::u16string> lines;
    std::size_t start = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == u'\r' || text[i] == u'\n') {
            lines.emplace_back(text.substr(start, i - start));
            if (text[i] == u'\r' && i + 1 < text.size() && text[i + 1] == u'\n') {
                ++i;
            }
            start = i + 1;
        }
    }
    lines.emplace_back(text.substr(start));
    return lines;
}

// Removes prefix marks from one line; returns the index of the marked character or -1.
int32_t StripPrefixes(std::u16string& line) {
    std::u16string out;
    out.reserve(line.size());
    int32_t marked = -1;
    for (std::size_t i = 0; i < line.size(); ++i) {
        if (line[i] != u'&') {
            out.push_back(line[i]);
            continue;
        }
        if (i + 1 >= line.size()) {
            break;  // a lone mark at the end shows nothing
        }
        ++i;
        if (line[i] != u'&' && marked < 0) {
            marked = static_cast<int32_t>(out.size());
        }
        out.push_back(line[i]);
    }
    line = std::move(out);
    return marked;
}

struct PendingLine {
    std::u16string text;
    int32_t underline = -1;
};

// Breaks one paragraph into lines no wider than limit where the break rules allow.
void WrapParagraph(PendingLine paragraph, int32_t limit, const TextMeasurer& measurer,
                   std::vector<PendingLine>& out) {
    std::u16string_view rest = paragraph.text;
    std::size_t consumed = 0;  // position of rest within paragraph.text
    do {
        std::size_t fit = FittingPrefix(rest, limit, measurer);
        std::size_t cut = rest.size();
        if (fit < rest.size()) {
            // Step back to the last break opportunity at or before fit; without one, run on to the
            // first one after it.
            std::size_t at = fit;
            while (at > 0 && !CanBreakBefore(rest, at)) {
                --at;
            }
            if (at == 0) {
                at = std::max<std::size_t>(fit, CharLength(rest, 0));
                while (at < rest.size() && !CanBreakBefore(rest, at)) {
                    ++at;
                }
            }
            cut = at;
        }
        std::size_t end = cut;
        while (end > 0 && IsSpace(rest[end - 1])) {
            --end;
        }
        PendingLine line;
        line.text.assign(rest.substr(0, end));
        if (paragraph.underline >= 0 && static_cast<std::size_t>(paragraph.underline) >= consumed &&
            static_cast<std::size_t>(paragraph.underline) < consumed + end) {
            line.underline = static_cast<int32_t>(paragraph.underline - consumed);
        }
        out.push_back(std::move(line));
        std::size_t next = cut;
        while (next < rest.size() && IsSpace(rest[next])) {
            ++next;
        }
        consumed += next;
        rest = rest.substr(next);
    } while (!rest.empty());
}

// Cuts a line that is wider than limit and appends "...".
void Ellipsize(PendingLine& line, int32_t limit, const TextMeasurer& measurer) {
    const int32_t ellipsisWidth = measurer.width(kEllipsis);
    std::size_t keep = 0;
    if (ellipsisWidth < limit) {
        // Widths of "prefix..." grow with the prefix; search the prefix directly.
        std::u16string_view text = line.text;
        std::size_t lo = 0;
        std::size_t hi = text.size();
        std::u16string probe;
        while (hi - lo > 1) {
            const std::size_t mid = CharBoundaryAtOrBefore(text, lo + (hi - lo) / 2);
            if (mid <= lo) {
                break;
            }
            probe.assign(text.substr(0, mid));
            probe.append(kEllipsis);
            if (measurer.width(probe) <= limit) {
                lo = mid;
            } else {
                hi = mid;
            }
        }
        keep = lo;
    }
    line.text.resize(keep);
    line.text.append(kEllipsis);
    if (line.underline >= static_cast<int32_t>(keep)) {
        line.underline = -1;
    }
}

}  // namespace

FixedPitchMeasurer::FixedPitchMeasurer(int32_t narrow, int32_t height) : narrow_(narrow) {
    metrics_.height = height;
    metrics_.ascent = height - height / 5;
    metrics_.descent = height / 5;
    metrics_.averageCharWidth = narrow;
    metrics_.maxCharWidth = 2 * narrow;
}

int32_t FixedPitchMeasurer::width(std::u16string_view text) const {
    int32_t total = 0;
    for (std::size_t i = 0; i < text.size(); i += CharLength(text, i)) {
        const char16_t c = text[i];
        const bool narrow = !IsHighSurrogate(c) && (c < 0x1100 || (c >= 0xFF61 && c <= 0xFFDC));
        total += narrow ? narrow_ : 2 * narrow_;
    }
    return total;
}

TextLayout LayoutText(std::u16string_view text, const Rect& rect, TextFormat format,
                      const TextMeasurer& measurer) {
    const bool singleLine = HasFlag(format, TextFormat::SingleLine);
    const bool wrap = HasFlag(format, TextFormat::WordBreak) && !singleLine;
    const int32_t limit = rect.width();
    const int32_t lineHeight = measurer.metrics().height;

    TextLayout layout;
    int32_t widest = 0;
    // Measures the line, cuts it with "..." when asked and it is too wide, and adds it.
    const auto addLine = [&](PendingLine& line) {
        int32_t width = measurer.width(line.text);
        if (HasFlag(format, TextFormat::EndEllipsis) && width > limit) {
            Ellipsize(line, limit, measurer);
            width = measurer.width(line.text);
        }
        widest = std::max(widest, width);
        layout.lines.push_back(TextLine{std::move(line.text), {}, width, line.underline});
    };
    if (singleLine) {
        // One line, laid out without the lists a paragraph of several lines needs (the cells
        // of every grid go this way).
        PendingLine line{JoinedLine(text), -1};
        if (!HasFlag(format, TextFormat::NoPrefix)) {
            line.underline = StripPrefixes(line.text);
        }
        layout.lines.reserve(1);
        addLine(line);
    } else {
        std::vector<PendingLine> pending;
        for (std::u16string& raw : SplitLines(text)) {
            PendingLine line{std::move(raw), -1};
            if (!HasFlag(format, TextFormat::NoPrefix)) {
                line.underline = StripPrefixes(line.text);
            }
            if (wrap && !line.text.empty()) {
                WrapParagraph(std::move(line), limit, measurer, pending);
            } else {
                pending.push_back(std::move(line));
            }
        }
        layout.lines.reserve(pending.size());
        for (PendingLine& line : pending) {
            addLine(line);
        }
    }

    const int32_t count = static_cast<int32_t>(layout.lines.size());
    int32_t top = rect.top;
    if (singleLine && !HasFlag(format, TextFormat::CalcRect)) {
        if (HasFlag(format, TextFormat::VCenter)) {
            top = rect.top + (rect.height() - lineHeight) / 2;
        } else if (HasFlag(format, TextFormat::Bottom)) {
            top = rect.bottom - lineHeight;
        }
    }
    for (int32_t i = 0; i < count; ++i) {
        TextLine& line = layout.lines[static_cast<std::size_t>(i)];
        int32_t x = rect.left;
        if (HasFlag(format, TextFormat::Center)) {
            x = rect.left + (limit - line.width) / 2;
        } else if (HasFlag(format, TextFormat::Right)) {
            x = rect.right - line.width;
        }
        line.origin = {x, top + i * lineHeight};
        const Rect box{x, line.origin.y, x + line.width, line.origin.y + lineHeight};
        if (!rect.containsRect(box)) {
            layout.overflows = true;
        }
    }
    layout.bounds = {rect.left, rect.top, rect.left + widest, rect.top + count * lineHeight};
    layout.height = (top + count * lineHeight) - rect.top;
    return layout;
}

}  // namespace platform::ui
