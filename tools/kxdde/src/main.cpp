// kxdde: talks to a rate server of this user from the command line.
//
//   kxdde request <service> <topic> <item> [--timeout <ms>]
//   kxdde advise  <service> <topic> <item>... [--count <n>] [--timeout <ms>]
//   kxdde poke    <service> <topic> <item> <data> [--timeout <ms>]
//   kxdde execute <service> <topic> <command> [--timeout <ms>]
//
// request prints the value; advise prints the current value of each item, then one line
// "<item>\t<value>" per advise until --count advises arrived or --timeout ms passed (without
// either it runs until the server ends the conversation). Exit status: 0 done, 1 refused or not
// processed, 2 no server, no reply in time or the conversation ended, 64 bad usage.

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <string>
#include <vector>

#include "platform/core/NumericLocale.h"
#include "platform/dde/DdeClient.h"

namespace {

using platform::dde::DdeClient;
using platform::dde::DdeResult;
using namespace std::chrono;

constexpr int kUsageError = 64;

int Usage() {
    std::cerr << "usage: kxdde request <service> <topic> <item> [--timeout <ms>]\n"
                 "       kxdde advise <service> <topic> <item>... [--count <n>] [--timeout <ms>]\n"
                 "       kxdde poke <service> <topic> <item> <data> [--timeout <ms>]\n"
                 "       kxdde execute <service> <topic> <command> [--timeout <ms>]\n";
    return kUsageError;
}

// A whole non-negative decimal number of at most 9 digits; -1 otherwise.
long ParseCount(const std::string& text) {
    if (text.empty() || text.size() > 9) {
        return -1;
    }
    long value = 0;
    for (char c : text) {
        if (c < '0' || c > '9') {
            return -1;
        }
        value = value * 10 + (c - '0');
    }
    return value;
}

int StatusOf(const DdeResult& result) {
    switch (result.kind) {
        case DdeResult::Kind::Ok:
            return 0;
        case DdeResult::Kind::Refused:
        case DdeResult::Kind::NotProcessed:
            return 1;
        case DdeResult::Kind::BadInput:
            return kUsageError;
        default:
            return 2;
    }
}

int Report(const DdeResult& result, const std::string& what) {
    if (!result.ok()) {
        const char* kind = result.kind == DdeResult::Kind::Refused        ? "refused"
                           : result.kind == DdeResult::Kind::NotProcessed ? "not processed"
                           : result.kind == DdeResult::Kind::TimedOut     ? "no reply in time"
                           : result.kind == DdeResult::Kind::BadInput     ? "bad input"
                                                                          : "disconnected";
        std::cerr << "kxdde: " << what << ": " << kind
                  << (result.data.empty() ? "" : " (" + result.data + ")") << "\n";
    }
    return StatusOf(result);
}

}  // namespace

int main(int argc, char** argv) {
    // Values pass through as the server sent them; like every program of the system, this one
    // keeps numbers with a dot should anything it links ever take the locale of the environment.
    platform::UseDotDecimalNumbers();
    std::vector<std::string> words;
    long count = -1;
    long timeoutMs = -1;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg == "--count" || arg == "--timeout") {
            if (i + 1 >= argc) {
                return Usage();
            }
            const long value = ParseCount(argv[++i]);
            if (value < 0) {
                return Usage();
            }
            (arg == "--count" ? count : timeoutMs) = value;
        } else {
            words.push_back(arg);
        }
    }
    if (words.size() < 4) {
        return Usage();
    }
    const std::string& verb = words[0];
    const milliseconds wait(timeoutMs >= 0 ? timeoutMs : 10000);
    DdeClient client;
    const DdeResult connected = client.connect(words[1], words[2], wait);
    if (!connected.ok()) {
        return Report(connected, "connect to " + words[1] + "|" + words[2]);
    }
    if (verb == "request" && words.size() == 4) {
        const DdeResult value = client.request(words[3], wait);
        if (value.ok()) {
            std::cout << value.data << "\n";
        }
        return Report(value, "request " + words[3]);
    }
    if (verb == "poke" && words.size() == 5) {
        return Report(client.poke(words[3], words[4], wait), "poke " + words[3]);
    }
    if (verb == "execute" && words.size() == 4) {
        return Report(client.execute(words[3], wait), "execute");
    }
    if (verb != "advise") {
        return Usage();
    }
    const auto deadline = timeoutMs >= 0 ? steady_clock::now() + milliseconds(timeoutMs)
                                         : steady_clock::time_point::max();
    for (std::size_t i = 3; i < words.size(); ++i) {
        const DdeResult started = client.adviseStart(words[i], wait);
        if (!started.ok()) {
            return Report(started, "advise " + words[i]);
        }
        const DdeResult value = client.request(words[i], wait);
        if (!value.ok()) {
            return Report(value, "request " + words[i]);
        }
        std::cout << words[i] << "\t" << value.data << "\n";
    }
    std::cout.flush();
    long received = 0;
    while (count < 0 || received < count) {
        const auto left = deadline == steady_clock::time_point::max()
                              ? hours(24)
                              : duration_cast<milliseconds>(deadline - steady_clock::now());
        if (left.count() <= 0) {
            break;
        }
        const auto advise = client.nextAdvise(duration_cast<milliseconds>(left));
        if (!advise) {
            if (!client.isConnected()) {
                std::cerr << "kxdde: the server ended the conversation\n";
                return 2;
            }
            break;
        }
        std::cout << advise->item << "\t" << advise->value << std::endl;
        ++received;
    }
    return 0;
}
