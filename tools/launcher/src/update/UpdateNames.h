#pragma once
// The names and paths of an update: what a record of the version list or the manifest may name,
// and where its file and archive go.
//
// A file name is one path component of 1 to 255 bytes: no "/", "\" or control characters, not
// "." or "..". A record's folder is written with forward slashes, begins and ends with "/" ("/"
// itself is the install folder) and each component between the slashes is a file name as above.
// A folder that an update may write stays inside the install and outside the user's data
// ("User/"), the logs ("log/") and the update's own work folder ("TEMP_DOWNLOAD/"), whose first
// components are compared ignoring case so that no spelling of them slips through.
//
// Plain functions, no Qt; any thread.

#include <string>
#include <string_view>

namespace launcher::update {

// The update's work folder below the install folder, and the backups below that.
inline constexpr std::string_view kTempFolder = "TEMP_DOWNLOAD";
inline constexpr std::string_view kBackupFolder = "Backup";
// The program, the launcher and the restart tool (Linux names).
inline constexpr std::string_view kProgramName = "Quorvex Zentiq";
inline constexpr std::string_view kLauncherName = "VARENDA DodivId";
// The version list, fetched as its archive.
inline constexpr std::string_view kVersionListName = "Version.dat";

// True for one path component of 1 to 255 bytes as described above.
bool IsSafeFileName(std::string_view name);

// True for a record folder as described above ("/", "/Data/", "/Screen/").
bool IsSafeRecordFolder(std::string_view folder);

// True when an update may write or delete files in folder: a safe record folder whose first
// component is none of "User", "log", "TEMP_DOWNLOAD" or "Backup" (ignoring case).
bool IsWritableRecordFolder(std::string_view folder);

// The archive name of a file: the name up to its last "." followed by ".zip", or the whole name
// followed by ".zip" when it has no "." ("Version.dat" -> "Version.zip", "Quorvex Zentiq" ->
// "Quorvex Zentiq.zip"). Only the name counts, never a "." of the folder.
std::string ArchiveNameFor(std::string_view name);

// The file at folder + name below base ("/Data/", "X" under "/i" -> "/i/Data/X").
std::string RecordPath(std::string_view base, std::string_view folder, std::string_view name);

}  // namespace launcher::update
