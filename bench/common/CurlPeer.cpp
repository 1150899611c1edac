// The HTTP benchmarks' reference: libcurl's multi interface (what `curl --parallel` runs on) in a
// process of its own that lives for the whole benchmark, so its connections are kept from one
// round to the next as the transfer layer keeps its own.
//
//   bench-curl-peer CA_FILE BODY [HEADER ...]
// Reads commands from stdin, one a line:
//   url <url>                        add a URL to the list
//   run <in flight> <count> <fresh>  POST BODY to the first <count> URLs of the list (repeating
//                                    it when <count> is longer), <in flight> at a time; with
//                                    <fresh> 1 every transfer opens a new connection and closes it
// and answers every run with one line:
//   "done <failed> <median transfer seconds> <CPU seconds> <connections opened> <context switches>"
// the CPU time and the context switches (voluntary and involuntary) being those of the whole
// process (getrusage) during the run.
//
// Its transfers use the transfer layer's TLS settings (at least TLS 1.2, the same cipher list,
// the peer and its host name verified against CA_FILE), and the connection cache never shrinks
// between runs: a run with one transfer in flight keeps the connections of a wider run open for
// the next, as the transfer layer's pooled handles keep theirs.

#include <curl/curl.h>
#include <sys/resource.h>

#include <algorithm>
#include <cstdio>
#include <iostream>
#include <string>
#include <vector>

namespace {

double ProcessCpuSeconds() {
    rusage usage{};
    ::getrusage(RUSAGE_SELF, &usage);
    return static_cast<double>(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
           static_cast<double>(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

long ProcessContextSwitches() {
    rusage usage{};
    ::getrusage(RUSAGE_SELF, &usage);
    return usage.ru_nvcsw + usage.ru_nivcsw;
}

size_t Discard(char*, size_t size, size_t count, void*) {
    return size * count;
}

struct Peer {
    std::string ca;
    std::string body;
    curl_slist* headers = nullptr;
    std::vector<std::string> urls;
    CURLM* multi = curl_multi_init();
    std::vector<CURL*> easies;  // kept: each holds its TLS state between rounds
    long maxConnects = 0;       // the widest run so far: its connections stay cached

    CURL* Easy(std::size_t slot) {
        while (easies.size() <= slot) {
            CURL* easy = curl_easy_init();
            curl_easy_setopt(easy, CURLOPT_CAINFO, ca.c_str());
            curl_easy_setopt(easy, CURLOPT_SSL_VERIFYPEER, 1L);
            curl_easy_setopt(easy, CURLOPT_SSL_VERIFYHOST, 2L);
            curl_easy_setopt(easy, CURLOPT_SSLVERSION, static_cast<long>(CURL_SSLVERSION_TLSv1_2));
            curl_easy_setopt(easy, CURLOPT_SSL_CIPHER_LIST, "TLSv1.2");
            curl_easy_setopt(easy, CURLOPT_HTTP_VERSION, CURL_HTTP_VERSION_1_1);
            curl_easy_setopt(easy, CURLOPT_HTTPHEADER, headers);
            curl_easy_setopt(easy, CURLOPT_POSTFIELDS, body.c_str());
            curl_easy_setopt(easy, CURLOPT_POSTFIELDSIZE, static_cast<long>(body.size()));
            curl_easy_setopt(easy, CURLOPT_WRITEFUNCTION, Discard);
            curl_easy_setopt(easy, CURLOPT_NOSIGNAL, 1L);
            easies.push_back(easy);
        }
        return easies[slot];
    }

    void Run(int inFlight, int count, bool fresh) {
        const double cpu = ProcessCpuSeconds();
        const long switches = ProcessContextSwitches();
        maxConnects = std::max(maxConnects, static_cast<long>(inFlight));
        curl_multi_setopt(multi, CURLMOPT_MAXCONNECTS, maxConnects);
        std::vector<double> times;
        int failed = 0;
        long connects = 0;
        int next = 0;
        int running = 0;
        const auto start = [&](std::size_t slot) {
            CURL* easy = Easy(slot);
            curl_easy_setopt(easy, CURLOPT_URL, urls[next % urls.size()].c_str());
            curl_easy_setopt(easy, CURLOPT_FRESH_CONNECT, fresh ? 1L : 0L);
            curl_easy_setopt(easy, CURLOPT_FORBID_REUSE, fresh ? 1L : 0L);
            curl_easy_setopt(easy, CURLOPT_PRIVATE, reinterpret_cast<void*>(slot));
            curl_multi_add_handle(multi, easy);
            ++next;
            ++running;
        };
        for (int slot = 0; slot < inFlight && next < count; ++slot)
            start(static_cast<std::size_t>(slot));
        while (running > 0) {
            int still = 0;
            curl_multi_perform(multi, &still);
            int queued = 0;
            while (CURLMsg* msg = curl_multi_info_read(multi, &queued)) {
                if (msg->msg != CURLMSG_DONE)
                    continue;
                CURL* easy = msg->easy_handle;
                long status = 0;
                curl_easy_getinfo(easy, CURLINFO_RESPONSE_CODE, &status);
                if (msg->data.result != CURLE_OK || status != 200)
                    ++failed;
                double total = 0;
                curl_easy_getinfo(easy, CURLINFO_TOTAL_TIME, &total);
                times.push_back(total);
                long opened = 0;
                curl_easy_getinfo(easy, CURLINFO_NUM_CONNECTS, &opened);
                connects += opened;
                void* slot = nullptr;
                curl_easy_getinfo(easy, CURLINFO_PRIVATE, &slot);
                curl_multi_remove_handle(multi, easy);
                --running;
                if (next < count)
                    start(reinterpret_cast<std::size_t>(slot));
            }
            if (running > 0)
                curl_multi_poll(multi, nullptr, 0, 1000, nullptr);
        }
        std::sort(times.begin(), times.end());
        std::printf("done %d %.9f %.6f %ld %ld\n", failed,
                    times.empty() ? 0.0 : times[times.size() / 2], ProcessCpuSeconds() - cpu,
                    connects, ProcessContextSwitches() - switches);
        std::fflush(stdout);
    }
};

}  // namespace

int main(int argc, char** argv) {
    if (argc < 3) {
        std::fprintf(stderr, "usage: %s CA_FILE BODY [HEADER ...]\n", argv[0]);
        return 2;
    }
    curl_global_init(CURL_GLOBAL_DEFAULT);
    Peer peer;
    peer.ca = argv[1];
    peer.body = argv[2];
    for (int i = 3; i < argc; ++i)
        peer.headers = curl_slist_append(peer.headers, argv[i]);
    std::string command;
    while (std::cin >> command) {
        if (command == "url") {
            std::string url;
            std::cin >> url;
            peer.urls.push_back(url);
        } else if (command == "run") {
            int inFlight = 0, count = 0, fresh = 0;
            std::cin >> inFlight >> count >> fresh;
            if (peer.urls.empty() || inFlight < 1) {
                std::printf("done %d 0 0 0 0\n", count);
                std::fflush(stdout);
                continue;
            }
            peer.Run(inFlight, count, fresh != 0);
        }
    }
    for (CURL* easy : peer.easies)
        curl_easy_cleanup(easy);
    curl_multi_cleanup(peer.multi);
    curl_slist_free_all(peer.headers);
    curl_global_cleanup();
    return 0;
}
