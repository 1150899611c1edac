#pragma once
// The version list "Version.dat": the install's own in Data/, and the server's, which the update
// fetches as its archive.
//
// A UTF-8 text file read line by line. Each line is split at tabs, runs of tabs counting as one
// separator (empty fields vanish). A first line of exactly three fields is the header (the
// install's three version texts); a line of exactly seven fields is a module record (name,
// folder, three version texts, the file's size and its archive's size, both decimal); every
// other line is ignored. The reader is bounded: at most kMaxVersionRecords records, lines of at
// most kMaxVersionLineBytes bytes, sizes from 0 to 2^31 - 1; a file past any limit is refused as
// a whole, and so is a size that is not a plain decimal number. Names and folders are taken as
// they stand here; the update checks them before it uses one (UpdateNames.h).
//
// Plain code, no Qt; any thread.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/Result.h"

namespace launcher::update {

inline constexpr std::size_t kMaxVersionRecords = 20000;
inline constexpr std::size_t kMaxVersionLineBytes = 4096;
inline constexpr std::size_t kMaxVersionFileBytes = 96u << 20;

// One module record of a version list.
struct CModuleInfo {
    std::string name;  // file name, e.g. "libKXCommonLib.so"
    std::string path;  // folder below the install, "/" or "/Data/"
    std::string version1, version2, version3;
    int64_t size = 0;         // bytes of the file; 0: not checked by size
    int64_t archiveSize = 0;  // bytes of its archive, summed for the progress bar
    bool deleteMark = true;   // cleared on a local record the server list still holds
};

// A version list: the header texts and the records in file order.
struct VersionList {
    std::string header1, header2, header3;
    std::vector<CModuleInfo> modules;

    bool HasSameHeader(const VersionList& other) const {
        return header1 == other.header1 && header2 == other.header2 && header3 == other.header3;
    }
    void Clear() { *this = VersionList{}; }
};

// Parses the bytes of a version list as described above; the error names the line and the limit.
platform::Result<VersionList> ParseVersionList(std::string_view bytes);

// Reads and parses the file at path (at most kMaxVersionFileBytes bytes). A missing or unreadable
// file is an error (code ENOENT, EACCES); an empty file gives an empty list.
platform::Result<VersionList> ReadVersionList(const std::string& path);

}  // namespace launcher::update
