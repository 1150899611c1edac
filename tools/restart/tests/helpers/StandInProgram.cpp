// A stand-in for the launcher and the program in the restart tool's tests, copied into a test
// install under their names (so /proc/<pid>/exe is that install's file).
//
// Started with "/OK" (as the tool starts the program) it writes its arguments, one a line, to
// "<its own path>.started" (whole: written beside and renamed) and ends. Otherwise:
//
//   --ignore-term      ignores SIGTERM
//   --as-user <uid>    runs on as that user (the tests run it so when they run as root)
//   --ready <file>     creates the file once the options above took effect, then sleeps until
//                      it is ended (at most a minute, so a forgotten one goes by itself)

#include <unistd.h>

#include <climits>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>

int main(int argc, char** argv) {
    if (argc >= 2 && std::string(argv[1]) == "/OK") {
        char self[PATH_MAX] = {};
        const ssize_t length = ::readlink("/proc/self/exe", self, sizeof self - 1);
        if (length <= 0)
            return 2;
        // Written beside and renamed into place: the test reads the file as soon as it exists.
        const std::string started =
            std::string(self, static_cast<std::size_t>(length)) + ".started";
        {
            std::ofstream out(started + ".part");
            for (int k = 1; k < argc; ++k)
                out << argv[k] << "\n";
            if (!out.flush())
                return 2;
        }
        return std::rename((started + ".part").c_str(), started.c_str()) == 0 ? 0 : 2;
    }
    std::string ready;
    for (int i = 1; i < argc; ++i) {
        const std::string option = argv[i];
        if (option == "--ignore-term") {
            std::signal(SIGTERM, SIG_IGN);
        } else if (option == "--as-user" && i + 1 < argc) {
            const uid_t uid = static_cast<uid_t>(std::atoi(argv[++i]));
            if (::setgid(uid) != 0 || ::setuid(uid) != 0)
                return 2;
        } else if (option == "--ready" && i + 1 < argc) {
            ready = argv[++i];
        }
    }
    if (!ready.empty())
        std::ofstream(ready) << "ready\n";
    for (int second = 0; second < 60; ++second)
        ::sleep(1);
    return 0;
}
