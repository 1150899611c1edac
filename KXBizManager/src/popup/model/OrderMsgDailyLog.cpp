/*
 * Builds the path and the text of one day's order message log for a login id, and appends lines to
 * that file. Input the path function rejects gives an empty path, which the append function
 * answers with false, so the two can be chained without a check between them.
 */
#include "KXBizManager/popup/OrderMsgDailyLog.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>

#include "platform/core/AppPath.h"

std::string OrderMsgLogPath(const std::string& appPath, const std::string& loginId, int32_t year,
                            int32_t month, int32_t day) {
    if (!platform::IsSafePathComponent(loginId) || year < 1 || year > 9999 || month < 1 ||
        month > 12 || day < 1 || day > 31) {
        return {};
    }
    // With the year held to 1 to 9999 the name has exactly 15 characters, such as
    // "20261214Log.dat", so it fits.
    char name[32];
    std::snprintf(name, sizeof name, "%04d%02d%02dLog.dat", year, month, day);
    return platform::JoinPath(appPath, "User", loginId, "Log", name);
}

std::string OrderMsgLogLine(std::string_view dateTime, std::string_view message) {
    std::string line;
    line.reserve(dateTime.size() + message.size() + 2);
    line.append(dateTime).append(" ").append(message);
    for (char& c : line) {
        if (c == '\n' || c == '\r') {
            c = ' ';
        }
    }
    // Added after the loop, which would otherwise turn it into a blank too.
    line += '\n';
    return line;
}

bool AppendOrderMsgLogLine(const std::string& path, std::string_view line) {
    if (path.empty()) {
        return false;
    }
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0600);
    if (fd < 0) {
        return false;
    }
    // O_APPEND puts the whole line at the end in one write, after whatever is there already.
    std::size_t done = 0;
    bool ok = true;
    while (done < line.size()) {
        const ssize_t n = ::write(fd, line.data() + done, line.size() - done);
        if (n < 0 && errno == EINTR) {
            continue;
        }
        if (n <= 0) {
            ok = false;
            break;
        }
        done += static_cast<std::size_t>(n);
    }
    // The close comes first in the condition so that the descriptor is released even after a
    // failed write.
    return ::close(fd) == 0 && ok;
}
