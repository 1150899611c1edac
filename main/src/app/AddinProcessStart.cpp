/*
 * Starts the RSSZentiq process when nothing answers on its socket, and holds an action back until
 * the layout has settled. The check needs no lock or pid file: a connect to the add-in's Unix
 * socket tells a live listener from a left-over socket file. The two halves do not call each
 * other; a caller that wants both passes the process start as the delayed action.
 */
#include "app/AddinProcessStart.h"

#include <fcntl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <QTimer>
#include <cerrno>
#include <cstring>
#include <utility>

#include "KXBizManager/addin/AddinChannel.h"
#include "platform/core/AppPath.h"
#include "platform/core/IpcCommon.h"
#include "platform/core/ProgramStart.h"

bool AddinProcessListens(const std::string& socketPath) {
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    // The path must leave room for its terminating null, which the copy below includes: in Linux's
    // 108 bytes, 107 characters is the longest that fits.
    if (socketPath.empty() || socketPath.size() >= sizeof address.sun_path) {
        return false;
    }
    std::memcpy(address.sun_path, socketPath.c_str(), socketPath.size() + 1);
    const int probe = ::socket(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    if (probe < 0) {
        return false;
    }
    // A listening socket accepts at once; one whose queue is full (EAGAIN) listens too. A socket
    // file left by a process that died refuses.
    const int connected =
        ::connect(probe, reinterpret_cast<const sockaddr*>(&address), sizeof address);
    // Worked out before close, which may overwrite errno.
    const bool listens = connected == 0 || errno == EAGAIN || errno == EINPROGRESS;
    ::close(probe);
    return listens;
}

AddinStart StartAddinProcessUnlessRunning() {
    const std::string program = platform::JoinPath(platform::GetAppPath(), "RSSZentiq");
    struct stat info {};
    if (::stat(program.c_str(), &info) != 0 || !S_ISREG(info.st_mode)) {
        return AddinStart::NotInstalled;
    }
    platform::IpcError error;
    const std::string folder = platform::IpcRuntimeFolder(&error);
    if (folder.empty()) {
        return AddinStart::Failed;  // the process could not listen either
    }
    if (AddinProcessListens(platform::JoinPath(folder, kRssAddinSocketName))) {
        return AddinStart::AlreadyListening;
    }
    return platform::StartDetachedProgram(program, {}, platform::GetAppPath()) ? AddinStart::Started
                                                                               : AddinStart::Failed;
}

void RunWhenLayoutOpen(QObject* context, std::function<bool()> opening,
                       std::function<void()> start) {
    // The context is the timer's parent, so destroying it ends the wait.
    auto* timer = new QTimer(context);
    const auto limit = std::chrono::steady_clock::now() + kLayoutOpenWaitLimit;
    QObject::connect(timer, &QTimer::timeout, timer,
                     [timer, limit, opening = std::move(opening), start = std::move(start)] {
                         if (opening() && std::chrono::steady_clock::now() < limit)
                             return;
                         // Stopped first, so that an event loop run inside start cannot fire it
                         // again. deleteLater, because the running lambda belongs to the timer's
                         // connection and must outlive this call.
                         timer->stop();
                         timer->deleteLater();
                         start();
                     });
    timer->start(kLayoutOpenCheck);
}
