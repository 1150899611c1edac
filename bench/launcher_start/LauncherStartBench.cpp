// The launcher's start with a current install: the start-up window, shown with its start delays
// at zero, runs its update run (settings, the maintenance notice, the signed manifest and its
// signature, the version list's archive, equal headers) and starts the program; timed from the
// window's making to the program's start. The reference, in the same process and timed from the
// same point (the call that starts the side's work), is libcurl fetching the same four files from
// the same server over one fresh TLS connection into memory. Both run against nginx over TLS on
// loopback, interleaved round by round after a warm-up round each.

#include <curl/curl.h>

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

// One start of the window: seconds from the start of its making to the program's start.
double LauncherStart(const std::string& install) {
    const Clock::time_point start = Clock::now();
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
    dialog.show();
    loop.exec();
    if (started == Clock::time_point{}) {
        std::fprintf(stderr, "the launcher did not start the program within 30 s\n");
        std::exit(1);
    }
    return std::chrono::duration<double>(started - start).count();
}

size_t Append(char* data, size_t size, size_t count, void* user) {
    static_cast<std::string*>(user)->append(data, size * count);
    return size * count;
}

// The reference in this process: a fresh libcurl handle fetches the URLs one after the other over
// one TLS connection (nothing kept from the round before), each body into memory. Seconds from
// the handle's making to the last body.
double CurlFetch(const std::string& ca, const std::vector<std::string>& urls) {
    const Clock::time_point start = Clock::now();
    CURL* easy = curl_easy_init();
    curl_easy_setopt(easy, CURLOPT_CAINFO, ca.c_str());
    curl_easy_setopt(easy, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(easy, CURLOPT_FAILONERROR, 1L);
    curl_easy_setopt(easy, CURLOPT_WRITEFUNCTION, &Append);
    std::string body;
    curl_easy_setopt(easy, CURLOPT_WRITEDATA, &body);
    size_t bytes = 0;
    for (const std::string& url : urls) {
        body.clear();
        curl_easy_setopt(easy, CURLOPT_URL, url.c_str());
        const CURLcode code = curl_easy_perform(easy);
        if (code != CURLE_OK) {
            std::fprintf(stderr, "curl failed: %s\n", curl_easy_strerror(code));
            std::exit(1);
        }
        bytes += body.size();
    }
    curl_easy_cleanup(easy);
    const double took = std::chrono::duration<double>(Clock::now() - start).count();
    kxbench::Keep(bytes);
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
    std::vector<std::string> urls;
    for (const char* name :
         {"maintenance.dat", "Version.zip", "Version.manifest", "Version.manifest.sig"}) {
        urls.push_back(base + name + query);
    }
    curl_global_init(CURL_GLOBAL_DEFAULT);

    kxbench::Rounds rounds("launcher start with a current install, to the program's start", "ms",
                           1e3);
    // The process's processor time over each round as well (every thread of it, the server's
    // excluded): under load the real time of our side, which hands work to a thread and back,
    // waits for the scheduler at each hand-over.
    rounds.keepProcessorTime(&kxbench::ProcessCpuSeconds);
    rounds.add("launcher", [&] { return LauncherStart(world.Install()); });
    rounds.add("libcurl in process", [&] { return CurlFetch(world.CaFile(), urls); });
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
    rounds.printRatio("launcher", "libcurl in process", "(goal: at most 1.5)");
    rounds.printProcessorTime("launcher", "libcurl in process");
    return 0;
}
