#pragma once
// The daily order-message log: one text file per day in the user's Log folder,
// "User/<login id>/Log/YYYYMMDDLog.dat", one line "<date-time> <message>\n" per message.
//
// A line is appended as soon as its message is shown, to the file of the day the message came
// on, so a crash loses nothing and a program run across midnight writes each message to the
// file of its own day. Files are only ever appended to (never truncated); the Log folder is made
// at login, not here. Plain file access, no Qt.
//
// Layer: model. Qt-free, built into KXBizManager-base and tested under the sanitizer build; it
// includes no Qt header and no header of the Qt layer.

#include <cstdint>
#include <string>
#include <string_view>

#pragma GCC visibility push(default)

// The log file of a day; empty when the login id cannot be a folder name or the date is not a
// calendar date.
std::string OrderMsgLogPath(const std::string& appPath, const std::string& loginId, int32_t year,
                            int32_t month, int32_t day);

// The line of one message. A line break inside either text becomes a blank, so one message is
// always one line.
std::string OrderMsgLogLine(std::string_view dateTime, std::string_view message);

// Appends the line to the file in one write (the file is created with mode 0600 when missing).
// False when the file cannot be opened or the write fails; nothing is reported.
bool AppendOrderMsgLogLine(const std::string& path, std::string_view line);

#pragma GCC visibility pop
