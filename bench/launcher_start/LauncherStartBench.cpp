// The launcher's update run with a current install (equal version list headers) against libcurl
// fetching the same four files.
//
// What is compared, and why: the start-up window makes and paints itself, hands the update run to
// a worker thread and starts the program when the run ends; libcurl only fetches. A reference
// given "the same window" would be this window again, whose shared cost only dilutes the ratio,
// and a run on a fresh worker thread against a reference on the benchmark's warm thread would
// compare threads, not work. So the ratio compares the same span of the same kind of work on the
// same thread: ours is the window's whole update run (settings, one connection, the maintenance
// notice, the signed manifest and its signature, the version list's archive, each written to its
// file in TEMP_DOWNLOAD and checked, equal headers, TEMP_DOWNLOAD emptied), the reference a fresh
// libcurl handle fetching the same four files over one fresh TLS connection into memory, each
// timed from the call that starts it to its end, interleaved round by round after a warm-up round
// each. For information, the real window is then started with its start delays at zero: the
// whole start from the window's making to the program's start, and the run on the window's
// worker thread within it. All run against nginx over TLS on loopback.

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

double SecondsSince(Clock::time_point start) {
    return std::chrono::duration<double>(Clock::now() - start).count();
}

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

// The window's update run on this thread, its notifications posted to the window as from its
// worker (the window, made once before the rounds, is not shown): seconds of the whole run.
double UpdateRun(CKXDodivIdDlg& window) {
    const Clock::time_point start = Clock::now();
    if (!window.RunVersionProcess()) {
        std::fprintf(stderr, "the update run failed\n");
        std::exit(1);
    }
    return SecondsSince(start);
}

// One start of the window: the seconds of the update run on its worker thread, and of the whole
// start from the window's making to the program's start.
struct WindowStart {
    double run = 0;
    double start = 0;
};

WindowStart LauncherStart(const std::string& install) {
    WindowStart timing;
    const Clock::time_point start = Clock::now();
    CKXDodivIdDlg dialog(install);
    dialog.SetDelayMs(0);
    dialog.SetVersionRun([&timing](CKXDodivIdDlg& self) {
        const Clock::time_point began = Clock::now();
        const bool current = self.RunVersionProcess();
        timing.run = SecondsSince(began);
        return current;
    });
    QEventLoop loop;
    bool started = false;
    dialog.SetProgramStarter(
        [&](const std::string&, const std::vector<std::string>&, const std::string&) {
            timing.start = SecondsSince(start);
            started = true;
            loop.quit();
            return true;
        });
    QTimer::singleShot(30000, &loop, [&loop] { loop.quit(); });
    dialog.show();
    loop.exec();
    if (!started) {
        std::fprintf(stderr, "the launcher did not start the program within 30 s\n");
        std::exit(1);
    }
    return timing;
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
    const double took = SecondsSince(start);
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

    kxbench::Rounds rounds("the update run with a current install", "ms", 1e3);
    // The process's processor time over each round as well (every thread of it, the server's
    // excluded): under load the real time also counts waits for the scheduler.
    rounds.keepProcessorTime(&kxbench::ProcessCpuSeconds);
    CKXDodivIdDlg window(world.Install());
    rounds.add("update run", [&] { return UpdateRun(window); });
    rounds.add("libcurl in process", [&] { return CurlFetch(world.CaFile(), urls); });
    constexpr int kRounds = 15;
    rounds.run(kRounds);
    // The window's starts after the compared rounds, not among them: the window's making and
    // painting leave the caches cold for whichever side came next.
    kxbench::Rounds starts("for information, the window's start (its start delays at zero)", "ms",
                           1e3);
    std::vector<double> windowRuns;
    starts.add("window's making to the program's start", [&] {
        const WindowStart timing = LauncherStart(world.Install());
        windowRuns.push_back(timing.run);
        return timing.start;
    });
    starts.run(kRounds);

    rounds.print();
    // Both sides and the window fetched the four files in every round, the warm-up rounds
    // included.
    for (const char* name :
         {"maintenance.dat", "Version.zip", "Version.manifest?", "Version.manifest.sig"}) {
        const int fetched = world.CountRequests(std::string("/Data/") + name);
        std::printf("  %s fetched %d times\n", name, fetched);
        if (fetched < 3 * (kRounds + 1)) {
            std::fprintf(stderr, "a side did not fetch %s in every round\n", name);
            return 1;
        }
    }
    rounds.printRatio("update run", "libcurl in process", "(goal: at most 1.5)");
    rounds.printProcessorTime("update run", "libcurl in process");
    starts.print();
    windowRuns.erase(windowRuns.begin());  // the warm-up round's
    kxbench::Rounds::PrintSpread("of which the update run on the window's worker thread",
                                 kxbench::SpreadOf(windowRuns), 1e3, "ms");
    return 0;
}
