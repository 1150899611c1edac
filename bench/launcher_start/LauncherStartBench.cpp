// The launcher's start with a current install: the start-up window, shown with its start delays
// at zero, runs its update run (settings, the maintenance notice, the signed manifest and its
// signature, the version list's archive, equal headers) and starts the program; timed from
// show() to the program's start. The reference is one curl process that fetches the same four
// files from the same server over one connection (curl reuses it for the URLs of one command),
// timed from its start to its end. Both run against nginx over TLS on loopback, interleaved round
// by round after a warm-up round each.

#include <spawn.h>
#include <sys/wait.h>

#include <QApplication>
#include <QEventLoop>
#include <QTimer>
#include <chrono>
#include <cstdio>
#include <string>
#include <vector>

#include "KXDodivIdDlg.h"
#include "Rounds.h"
#include "update/UpdateFixture.h"

extern char** environ;

namespace {

using namespace launcher::update::test;
using Clock = std::chrono::steady_clock;

ReleaseSpec Release() {
    ReleaseSpec spec;
    spec.header = "1";
    spec.serial = 1;
    for (int i = 0; i < 40; ++i)
        spec.files.push_back({"/Data/", "File" + std::to_string(i) + ".dat",
                              std::string(2000, static_cast<char>('a' + i % 26)), "1", 0644});
    spec.files.push_back({"/", "Quorvex Zentiq", "program", "1", 0755});
    return spec;
}

// One start of the window: seconds from show() to the program's start.
double LauncherStart(const std::string& install) {
    CKXDodivIdDlg dialog(install);
    dialog.SetDelayMs(0);
    QEventLoop loop;
    Clock::time_point started{};
    dialog.SetProgramStarter(
        [&](const std::string&, const std::vector<std::string>&, const std::string&) {
            started = Clock::now();
            loop.quit();
            return true;
        });
    QTimer::singleShot(30000, &loop, [&loop] { loop.quit(); });
    const Clock::time_point start = Clock::now();
    dialog.show();
    loop.exec();
    if (started == Clock::time_point{}) {
        std::fprintf(stderr, "the launcher did not start the program within 30 s\n");
        std::exit(1);
    }
    return std::chrono::duration<double>(started - start).count();
}

// One curl process fetching the URLs over one connection: seconds from its start to its end.
double CurlFetch(const std::vector<std::string>& arguments) {
    std::vector<char*> argv;
    for (const std::string& argument : arguments)
        argv.push_back(const_cast<char*>(argument.c_str()));
    argv.push_back(nullptr);
    const Clock::time_point start = Clock::now();
    pid_t pid = 0;
    if (::posix_spawnp(&pid, "curl", nullptr, nullptr, argv.data(), environ) != 0) {
        std::fprintf(stderr, "curl cannot be started\n");
        std::exit(1);
    }
    int status = 0;
    ::waitpid(pid, &status, 0);
    const double took = std::chrono::duration<double>(Clock::now() - start).count();
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
        std::fprintf(stderr, "curl failed (status %d)\n", status);
        std::exit(1);
    }
    return took;
}

}  // namespace

int main(int argc, char** argv) {
    QApplication application(argc, argv);
    UpdateWorld world;
    if (world.PublicKey().size() != 64 || !world.Publish(Release()) ||
        !world.MakeInstall(Release()) || world.Port() <= 0) {
        std::fprintf(stderr, "the release, the install or the update server could not be made\n");
        return 1;
    }
    const std::string base = "https://localhost:" + std::to_string(world.Port()) +
                             "/prod/download/VarendaVuzadiFX/Data/";
    const std::string query = std::string("?production=") + kAccessValue;
    std::vector<std::string> curl{"curl",   "--silent", "--show-error",
                                  "--fail", "--cacert", world.CaFile()};
    for (const char* name :
         {"maintenance.dat", "Version.zip", "Version.manifest", "Version.manifest.sig"}) {
        curl.push_back("--output");
        curl.push_back("/dev/null");
        curl.push_back(base + name + query);
    }

    kxbench::Rounds rounds("launcher start with a current install, to the program's start", "ms",
                           1e3);
    rounds.add("launcher", [&] { return LauncherStart(world.Install()); });
    rounds.add("curl", [&] { return CurlFetch(curl); });
    rounds.run(15);
    rounds.print();
    // Both sides fetched the four files in every round, the warm-up rounds included.
    for (const char* name :
         {"maintenance.dat", "Version.zip", "Version.manifest?", "Version.manifest.sig"}) {
        const int fetched = world.CountRequests(std::string("/Data/") + name);
        std::printf("  %s fetched %d times\n", name, fetched);
        if (fetched < 2 * 16) {
            std::fprintf(stderr, "a side did not fetch %s in every round\n", name);
            return 1;
        }
    }
    rounds.printRatio("launcher", "curl", "(goal: at most 1.0)");
    return 0;
}
