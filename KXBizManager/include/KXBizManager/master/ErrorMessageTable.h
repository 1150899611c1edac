#pragma once
// The message texts of Data/ErrorMessage.dat, by code, and their formatting.
//
// File format (UTF-8 text lines): a line longer than six characters holds one message; its code
// is the first seven characters with trailing blanks removed, its text everything from the
// eighth character on, where each two-character sequence backslash-n stands for a line break.
// Shorter lines are ignored; a later line with the same code replaces the earlier one.
//
// Texts come from a file, so they are never used as a printf format: formatting replaces each
// "%s" with the next argument (an empty text once the arguments run out) and "%%" with "%", and
// leaves every other "%" as it stands.
//
// Layer: model. Qt-free, built into KXBizManager-base and tested under the sanitizer build; it
// includes no Qt header and no header of the Qt layer.

#include <cstdint>
#include <initializer_list>
#include <string>
#include <string_view>
#include <type_traits>

#include "KXBizManager/master/CodeInfoTable.h"

#pragma GCC visibility push(default)

// One argument of a message: a text, or an integer written in decimal.
class MessageArg {
public:
    MessageArg(std::string_view text) : text_(text) {}
    MessageArg(const char* text) : text_(text ? text : "") {}
    MessageArg(const std::string& text) : text_(text) {}
    template <class Int, std::enable_if_t<std::is_integral_v<Int>, int> = 0>
    MessageArg(Int value) : owned_(std::to_string(value)), text_(owned_) {}
    MessageArg(const MessageArg&) = delete;
    MessageArg& operator=(const MessageArg&) = delete;

    std::string_view text() const { return text_; }

private:
    std::string owned_;
    std::string_view text_;
};

// The text with "%s" and "%%" filled from the arguments as described above.
std::string FormatMessageText(std::string_view text, std::initializer_list<MessageArg> args);

class ErrorMessageTable {
public:
    // Reads the file; false (table left empty) when it cannot be opened.
    bool Load(const std::string& path);
    // Replaces the table with the messages of the text (the file's whole content).
    void Parse(std::string_view content);
    void Clear() { messages_.clear(); }

    // The stored text of the code (line breaks already in place); null when absent.
    const std::string* Find(std::string_view code) const;
    // The text of the code formatted with the arguments; empty when the code is absent.
    std::string Format(std::string_view code, std::initializer_list<MessageArg> args = {}) const;
    std::size_t Count() const { return messages_.size(); }

private:
    StringMap<std::string> messages_;
};

#pragma GCC visibility pop
