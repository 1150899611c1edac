/*
 * Reads a version list into header texts and module records. ReadVersionList loads the file and
 * passes its bytes to ParseVersionList, which cuts them into lines and fields as views and copies
 * only what it keeps. An error ends the parse and no partial list is returned.
 */
#include "update/VersionList.h"

#include <charconv>

#include "platform/core/Files.h"

namespace launcher::update {

namespace {

// 2147483647, held in 64 bits so that a larger value can be compared.
constexpr int64_t kMaxRecordSize = (int64_t{1} << 31) - 1;

// The fields of a line, runs of tabs counting as one separator.
std::vector<std::string_view> SplitFields(std::string_view line) {
    std::vector<std::string_view> fields;
    std::size_t start = 0;
    while (start < line.size()) {
        const std::size_t tab = line.find('\t', start);
        const std::size_t end = tab == std::string_view::npos ? line.size() : tab;
        // Skipping empty runs means a blank field shifts the later ones: a record with one empty
        // version text yields six fields and is ignored.
        if (end > start)
            fields.push_back(line.substr(start, end - start));
        start = end + 1;
    }
    return fields;
}

platform::Result<int64_t> ParseSize(std::string_view text, std::size_t lineNumber) {
    int64_t value = -1;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    // from_chars takes no leading blank or "+"; "12k" stops before the end, "-1" parses but is
    // negative, and a number too large for 64 bits sets error.
    if (error != std::errc() || end != text.data() + text.size() || value < 0 ||
        value > kMaxRecordSize) {
        return platform::Error{"line " + std::to_string(lineNumber) + ": size \"" +
                                   std::string(text) + "\" is not a number from 0 to 2^31 - 1",
                               EINVAL};
    }
    return value;
}

}  // namespace

platform::Result<VersionList> ParseVersionList(std::string_view bytes) {
    VersionList list;
    std::size_t lineNumber = 0;
    while (!bytes.empty()) {
        const std::size_t newline = bytes.find('\n');
        std::string_view line = bytes.substr(0, newline);
        // The last line may lack its newline; then all remaining bytes are consumed and the loop
        // ends.
        bytes.remove_prefix(newline == std::string_view::npos ? bytes.size() : newline + 1);
        ++lineNumber;
        // Measured before the "\r" is removed, so that byte counts towards the limit.
        if (line.size() > kMaxVersionLineBytes) {
            return platform::Error{"line " + std::to_string(lineNumber) + " is " +
                                       std::to_string(line.size()) + " bytes, more than " +
                                       std::to_string(kMaxVersionLineBytes),
                                   EFBIG};
        }
        if (!line.empty() && line.back() == '\r')
            line.remove_suffix(1);
        const std::vector<std::string_view> fields = SplitFields(line);
        // Three fields on a later line are no header; such a line is skipped below.
        if (lineNumber == 1 && fields.size() == 3) {
            list.header1 = fields[0];
            list.header2 = fields[1];
            list.header3 = fields[2];
            continue;
        }
        if (fields.size() != 7)
            continue;
        // Tested before adding: record 20000 is accepted, the next one refuses the list.
        if (list.modules.size() == kMaxVersionRecords) {
            return platform::Error{"more than " + std::to_string(kMaxVersionRecords) + " records",
                                   EFBIG};
        }
        CModuleInfo module;
        module.name = fields[0];
        module.path = fields[1];
        module.version1 = fields[2];
        module.version2 = fields[3];
        module.version3 = fields[4];
        auto size = ParseSize(fields[5], lineNumber);
        if (!size)
            return size.error();
        auto archiveSize = ParseSize(fields[6], lineNumber);
        if (!archiveSize)
            return archiveSize.error();
        module.size = *size;
        module.archiveSize = *archiveSize;
        list.modules.push_back(std::move(module));
    }
    return list;
}

// RunVersionProcess takes an error here as an empty local list.
platform::Result<VersionList> ReadVersionList(const std::string& path) {
    auto bytes = platform::ReadFileLimited(path, kMaxVersionFileBytes);
    if (!bytes)
        return bytes.error();
    auto list = ParseVersionList(*bytes);
    if (!list)
        return list.error().Within(path);
    return list;
}

}  // namespace launcher::update
