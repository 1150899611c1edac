/*
 * Loads message texts keyed by a code of up to seven characters and fills in their placeholders.
 * Parse cuts each line into code and text and turns written line breaks into real ones; Format
 * then looks up a code and passes its text to FormatMessageText. Loading replaces the whole table,
 * and a file that cannot be read leaves it empty.
 */
#include "KXBizManager/master/ErrorMessageTable.h"

#include "DataFileText.h"

// Each "%s" takes the next argument, and one left without an argument vanishes; "%%" becomes "%",
// and any other '%' stays. With the single argument 5, "Limit %s of %s%%" gives "Limit 5 of %".
// Inserted text is not scanned again.
std::string FormatMessageText(std::string_view text, std::initializer_list<MessageArg> args) {
    std::string out;
    out.reserve(text.size() + 32);
    auto next = args.begin();
    for (std::size_t i = 0; i < text.size(); ++i) {
        char c = text[i];
        if (c == '%' && i + 1 < text.size()) {
            if (text[i + 1] == 's') {
                if (next != args.end()) {
                    out.append(next->text());
                    ++next;
                }
                ++i;
                continue;
            }
            if (text[i + 1] == '%') {
                out.push_back('%');
                ++i;
                continue;
            }
        }
        out.push_back(c);
    }
    return out;
}

bool ErrorMessageTable::Load(const std::string& path) {
    const platform::Result<std::string> content = kxbiz::detail::ReadDataFileText(path);
    if (!content) {
        messages_.clear();
        return false;
    }
    Parse(*content);
    return true;
}

void ErrorMessageTable::Parse(std::string_view content) {
    messages_.clear();
    kxbiz::detail::ForEachLine(content, [&](std::string_view line) {
        // The code column is seven characters wide, counted in UTF-8 characters rather than bytes.
        // A shorter code is padded with blanks, which are trimmed below before it becomes the key.
        std::size_t codeEnd = kxbiz::detail::Utf8CharOffset(line, 7);
        // Seven characters make a code; anything shorter holds no message.
        if (kxbiz::detail::Utf8CharOffset(line.substr(0, codeEnd), 6) >= codeEnd)
            return;
        std::string_view code = line.substr(0, codeEnd);
        while (!code.empty() && (code.back() == ' ' || code.back() == '\t'))
            code.remove_suffix(1);
        std::string_view body = line.substr(codeEnd);
        std::string message;
        message.reserve(body.size());
        for (std::size_t i = 0; i < body.size(); ++i) {
            if (body[i] == '\\' && i + 1 < body.size() && body[i + 1] == 'n') {
                message.push_back('\n');
                ++i;
            } else {
                message.push_back(body[i]);
            }
        }
        // When a code appears twice, the later line wins.
        messages_.insert_or_assign(std::string(code), std::move(message));
    });
}

const std::string* ErrorMessageTable::Find(std::string_view code) const {
    auto found = messages_.find(code);
    return found == messages_.end() ? nullptr : &found->second;
}

std::string ErrorMessageTable::Format(std::string_view code,
                                      std::initializer_list<MessageArg> args) const {
    // An unknown code and a known one with an empty text both give an empty string; Find tells
    // them apart.
    const std::string* text = Find(code);
    return text ? FormatMessageText(*text, args) : std::string();
}
