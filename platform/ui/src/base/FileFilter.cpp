/*
 * Parses a filter list of descriptions and patterns separated by bars, and writes the resulting
 * entries as Qt name filters. A separate helper adds a default extension to file names that have
 * none.
 */
#include "platform/ui/FileFilter.h"

namespace platform::ui {

namespace {

std::vector<std::string> Split(std::string_view text, char separator) {
    std::vector<std::string> parts;
    size_t start = 0;
    // start may equal the size, so a trailing separator yields a last empty part: "a|" gives "a"
    // and "".
    while (start <= text.size()) {
        const size_t end = text.find(separator, start);
        const std::string_view part = text.substr(
            start, end == std::string_view::npos ? std::string_view::npos : end - start);
        parts.emplace_back(part);
        if (end == std::string_view::npos)
            break;
        start = end + 1;
    }
    return parts;
}

}  // namespace

std::vector<FileFilterEntry> ParseFileFilter(std::string_view text) {
    // The list ends at the first empty part ("||").
    std::vector<std::string> parts = Split(text, '|');
    std::vector<FileFilterEntry> entries;
    // Parts are read in pairs, and a last description without patterns is dropped.
    // "Text|*.txt;*.log||" gives one entry with two patterns.
    for (size_t i = 0; i + 1 < parts.size(); i += 2) {
        if (parts[i].empty() || parts[i + 1].empty())
            break;
        FileFilterEntry entry{parts[i], {}};
        for (std::string& pattern : Split(parts[i + 1], ';')) {
            if (!pattern.empty())
                entry.patterns.push_back(std::move(pattern));
        }
        entries.push_back(std::move(entry));
    }
    return entries;
}

std::vector<std::string> QtNameFilters(const std::vector<FileFilterEntry>& entries) {
    std::vector<std::string> filters;
    for (const FileFilterEntry& entry : entries) {
        std::string patterns;
        for (const std::string& pattern : entry.patterns) {
            if (!patterns.empty())
                patterns += ' ';
            // In Qt "*.*" would match only names containing a dot, so it becomes "*" to include
            // files without an extension.
            patterns += pattern == "*.*" ? "*" : pattern;
        }
        // Qt reads the patterns from the last brackets of the text: a bracket part the
        // description ends with is given again with the patterns Qt reads.
        std::string description = entry.description;
        const size_t open = description.rfind('(');
        if (open != std::string::npos && description.back() == ')') {
            // "Text (*.txt)" is cut to "Text" before the patterns are added, so they do not appear
            // twice.
            description.erase(open);
            while (!description.empty() && description.back() == ' ')
                description.pop_back();
        }
        filters.push_back(description + " (" + patterns + ")");
    }
    return filters;
}

std::string WithDefaultExtension(const std::string& name, std::string_view extension) {
    if (extension.empty() || name.empty())
        return name;
    if (extension.front() == '.')
        extension.remove_prefix(1);
    const size_t slash = name.rfind('/');
    const size_t dot = name.rfind('.');
    // A dot counts only after the last slash: "a.b/file" with "txt" becomes "a.b/file.txt", while
    // "file." stays as it is.
    if (dot != std::string::npos && (slash == std::string::npos || dot > slash))
        return name;
    return name + "." + std::string(extension);
}

}  // namespace platform::ui
