// An update of 200 archives (50 MB) from nginx over TLS on loopback: CVersionProcess fetches the
// maintenance notice, the signed manifest, the version list and every archive over one
// connection, checks the signature and every digest, extracts each archive, backs up and
// installs the files; the reference is one curl process fetching the same archive URLs over one
// connection, then one unzip over all archives and one sha256sum over the files. Rounds are
// interleaved; each starts from a fresh install of the previous release (its own version list,
// no files), so both sides write every file anew. The ratio of the medians is printed.

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "Rounds.h"
#include "update/UpdateTransfer.h"
#include "update/VersionList.h"
#include "update/VersionProcess.h"

extern char** environ;

namespace {

namespace fs = std::filesystem;

std::string Env(const char* name) {
    const char* value = std::getenv(name);
    if (value == nullptr) {
        std::fprintf(stderr, "%s is not set: run bench/launcher_update/run.sh\n", name);
        std::exit(1);
    }
    return value;
}

bool Spawn(const std::vector<std::string>& arguments, const std::string& folder = "") {
    std::vector<char*> argv;
    for (const std::string& argument : arguments)
        argv.push_back(const_cast<char*>(argument.c_str()));
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    if (!folder.empty())
        posix_spawn_file_actions_addchdir_np(&actions, folder.c_str());
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    pid_t pid = 0;
    const int started = posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (started != 0)
        return false;
    int status = 0;
    ::waitpid(pid, &status, 0);
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

// A fresh install of the previous release: Config with the server and the key, the CA, and a
// version list whose header differs from the release's.
void MakeInstall(const std::string& folder) {
    fs::remove_all(folder);
    fs::create_directories(folder + "/Config");
    fs::create_directories(folder + "/Data");
    std::ofstream(folder + "/Config/System.ini")
        << "[VERSION]\nURL=https://localhost:" << Env("KX_BENCH_PORT")
        << "\nPUBLIC_KEY=" << Env("KX_BENCH_KEY") << "\nACCESS_KEY=" << Env("KX_BENCH_ACCESS")
        << "\n[SYSENV]\nTYPE=\n";
    fs::copy_file(Env("KX_BENCH_CA"), folder + "/Data/g-cacert.pem");
    std::ofstream(folder + "/Data/Version.dat") << "1\t0\t0\n";
}

}  // namespace

int main() {
    const std::string work = Env("KX_BENCH_WORK");
    const std::string release = Env("KX_BENCH_RELEASE");
    const std::string install = work + "/install";
    const std::string reference = work + "/reference";

    // The archive URLs, as the run asks for them, from the release's version list (read by
    // unzip once; setup, not timed).
    fs::create_directories(work + "/list");
    Spawn({"unzip", "-q", "-o", release + "/files/Data/Version.zip", "-d", work + "/list"});
    auto list = launcher::update::ReadVersionList(work + "/list/Version.dat");
    if (!list) {
        std::fprintf(stderr, "cannot read the release's list: %s\n", list.error().message.c_str());
        return 1;
    }
    std::vector<std::string> curl{"curl", "-s", "-f", "--cacert", Env("KX_BENCH_CA")};
    int index = 0;
    for (const auto& module : list->modules) {
        const std::string target =
            launcher::update::RequestTarget("/prod/download/VarendaVuzadiFX", module.path,
                                            module.name.substr(0, module.name.rfind('.')) + ".zip",
                                            "production", Env("KX_BENCH_ACCESS"));
        curl.push_back("-o");
        curl.push_back(reference + "/" + std::to_string(index++) + ".zip");
        curl.push_back("https://localhost:" + Env("KX_BENCH_PORT") + target);
    }
    std::printf("launcher update: %zu archives\n", list->modules.size());

    bool oursOk = true;
    kxbench::Rounds rounds("update of 200 archives (50 MB) over TLS", "ms", 1e3);
    rounds.add("ours", [&] {
        MakeInstall(install);
        CVersionProcess process(install);
        process.SetProgramRunningCheck([] { return false; });
        const auto start = std::chrono::steady_clock::now();
        oursOk = process.RunVersionProcess() && oursOk;
        return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    });
    rounds.add("curl+unzip+sha256sum", [&] {
        fs::remove_all(reference);
        fs::create_directories(reference + "/out");
        const auto start = std::chrono::steady_clock::now();
        Spawn(curl);
        // unzip expands the pattern itself: one process over every archive.
        Spawn({"unzip", "-q", "-o", "*.zip", "-d", "out"}, reference);
        std::vector<std::string> sums{"sha256sum"};
        for (const auto& entry : fs::directory_iterator(reference + "/out"))
            sums.push_back(entry.path().string());
        Spawn(sums);
        return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    });
    rounds.run(5);
    rounds.print();
    rounds.printRatio("ours", "curl+unzip+sha256sum", "(goal: at most 1.0)");
    if (!oursOk) {
        std::fprintf(stderr, "an update run failed\n");
        return 1;
    }
    return 0;
}
