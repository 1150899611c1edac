#pragma once
// The filter text of the file open and save dialogs (CommonDialogs.h), as callers write it:
// pairs of a description and its patterns, each part ended by "|", the list by a second "|":
// "Image File (*.bmp)|*.bmp||", "Text (*.txt;*.csv)|*.txt;*.csv|All (*.*)|*.*||". Patterns are
// separated by ";". And the default extension a saved name takes when it has none.
//
// Layer: model (platform-ui-base, no Qt). Any thread.

#include <string>
#include <string_view>
#include <vector>

namespace platform::ui {

struct FileFilterEntry {
    std::string description;            // "Image File (*.bmp)"
    std::vector<std::string> patterns;  // {"*.bmp"}

    friend bool operator==(const FileFilterEntry&, const FileFilterEntry&) = default;
};

// The entries of a filter text. A description without its pattern part is dropped; an empty
// text gives no entries.
std::vector<FileFilterEntry> ParseFileFilter(std::string_view text);

// The same entries as one name filter of Qt's file dialog each, the description with its
// patterns in the closing brackets (a bracket part it ends with is replaced): "Image File (*.bmp)"
// stays, "Text (*.txt;*.csv)" becomes "Text (*.txt *.csv)". "*.*" reads as "*".
std::vector<std::string> QtNameFilters(const std::vector<FileFilterEntry>& entries);

// The name with the default extension ("bmp" or ".bmp") added when its last path part has no
// extension of its own; unchanged when the extension is empty.
std::string WithDefaultExtension(const std::string& name, std::string_view extension);

}  // namespace platform::ui
