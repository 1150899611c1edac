#include "KXCommonLib/text/KXCommonUtil.h"

#include <cstddef>

#include "platform/core/AppPath.h"
#include "platform/core/Text.h"

namespace {

constexpr std::string_view kBlanks = " \t\r\n\v\f";

// Byte offsets of the characters of text, plus text.size() at the end.
std::vector<std::size_t> CharacterStarts(std::string_view text) {
    std::vector<std::size_t> starts;
    for (std::size_t pos = 0; pos < text.size(); pos = platform::NextUtf8CharPos(text, pos))
        starts.push_back(pos);
    starts.push_back(text.size());
    return starts;
}

// True when every byte is ASCII: each byte is then a character, and character positions are
// byte positions (the dates, times and numbers of replies, read by the thousand per list page).
bool IsAscii(std::string_view text) {
    for (const char c : text) {
        if (static_cast<unsigned char>(c) >= 0x80)
            return false;
    }
    return true;
}

// Inserts the given texts before the characters at the given character positions (ascending);
// a position past the end appends.
std::string InsertAtCharacters(std::string_view text,
                               const std::vector<std::pair<std::size_t, std::string_view>>& marks) {
    const bool ascii = IsAscii(text);
    const std::vector<std::size_t> starts =
        ascii ? std::vector<std::size_t>() : CharacterStarts(text);
    const std::size_t count = ascii ? text.size() : starts.size() - 1;
    std::string out;
    out.reserve(text.size() + marks.size() * 2);
    std::size_t copied = 0;  // bytes of text already copied
    for (const auto& [position, insert] : marks) {
        const std::size_t character = position < count ? position : count;
        const std::size_t byte = ascii ? character : starts[character];
        out.append(text.substr(copied, byte - copied));
        out.append(insert);
        copied = byte;
    }
    out.append(text.substr(copied));
    return out;
}

}  // namespace

const std::string& GetAppPath() {
    return platform::GetAppPath();
}

std::string_view TrimBlanks(std::string_view text) {
    const std::size_t first = text.find_first_not_of(kBlanks);
    if (first == std::string_view::npos)
        return {};
    const std::size_t last = text.find_last_not_of(kBlanks);
    return text.substr(first, last - first + 1);
}

void GetStringParse(std::string_view text, std::string_view separator,
                    std::vector<std::string>& out) {
    if (!separator.empty()) {
        for (std::size_t at = text.find(separator); at != std::string_view::npos;
             at = text.find(separator)) {
            out.emplace_back(TrimBlanks(text.substr(0, at)));
            text.remove_prefix(at + separator.size());
        }
    }
    const std::string_view rest = TrimBlanks(text);
    if (!rest.empty())
        out.emplace_back(rest);
}

std::string GetCommaString(std::string_view number) {
    const std::string_view text = TrimBlanks(number);
    if (IsAscii(text)) {
        // Every byte is a character: the separators go straight into one string made at its
        // size (the grids format every shown price and amount this way, at each repaint).
        const std::size_t point = text.find('.');
        const std::size_t n = point == std::string_view::npos ? text.size() : point;
        std::size_t digits = n;
        if (n > 0 && (text[0] == '+' || text[0] == '-'))
            --digits;
        std::size_t commas = digits / 3;
        if (commas > 0 && digits % 3 == 0)
            --commas;
        std::string out;
        out.resize(text.size() + commas);
        char* to = out.data();
        std::size_t copied = 0;
        for (std::size_t i = commas; i > 0; --i) {
            const std::size_t at = n - 3 * i;
            text.copy(to, at - copied, copied);
            to += at - copied;
            *to++ = ',';
            copied = at;
        }
        text.copy(to, text.size() - copied, copied);
        return out;
    }
    const std::vector<std::size_t> starts = CharacterStarts(text);
    const std::size_t length = starts.size() - 1;
    const std::size_t point = text.find('.');
    // Position (in characters) of the decimal point, or the length without one.
    std::size_t n = length;
    if (point != std::string_view::npos) {
        n = 0;
        while (starts[n] < point)
            ++n;
    }
    std::size_t digits = n;
    if (n > 0 && (text[0] == '+' || text[0] == '-'))
        --digits;
    std::size_t commas = digits / 3;
    if (commas > 0 && digits % 3 == 0)
        --commas;
    std::vector<std::pair<std::size_t, std::string_view>> marks;
    for (std::size_t i = commas; i > 0; --i)
        marks.emplace_back(n - 3 * i, ",");
    return InsertAtCharacters(text, marks);
}

std::string GetDateString(std::string_view date) {
    const std::string_view text = TrimBlanks(date);
    if (IsAscii(text)) {
        if (text.size() < 8)
            return std::string(text);
        if (text.size() == 8) {  // the usual "YYYYMMDD": made in one piece
            const char slashed[10] = {text[0], text[1], text[2], text[3], '/',
                                      text[4], text[5], '/',     text[6], text[7]};
            return std::string(slashed, sizeof slashed);
        }
        std::string out;
        out.reserve(text.size() + 2);
        out.append(text.substr(0, 4)).append("/").append(text.substr(4, 2)).append("/");
        out.append(text.substr(6));
        return out;
    }
    if (CharacterStarts(text).size() - 1 < 8)
        return std::string(text);
    return InsertAtCharacters(text, {{4, "/"}, {6, "/"}});
}

std::string GetDateTimeString(std::string_view timeStamp) {
    std::string_view text = TrimBlanks(timeStamp);
    if (IsAscii(text)) {
        if (text.size() <= 13)
            return std::string(text);
        // "YYYY/MM/DD hh:mm:ss" of the first fourteen characters, made in one piece.
        const char stamp[19] = {text[0],  text[1],  text[2], text[3],  '/',     text[4], text[5],
                                '/',      text[6],  text[7], ' ',      text[8], text[9], ':',
                                text[10], text[11], ':',     text[12], text[13]};
        return std::string(stamp, sizeof stamp);
    }
    const std::vector<std::size_t> starts = CharacterStarts(text);
    if (starts.size() - 1 <= 13)
        return std::string(text);
    text = text.substr(0, starts[14]);
    return InsertAtCharacters(text, {{4, "/"}, {6, "/"}, {8, " "}, {10, ":"}, {12, ":"}});
}
