#pragma once
// What the update tests share: a release built by testing/peers/update_release.py with a key made
// for the test, served by testing/peers/update_server.py (nginx over TLS on 127.0.0.1), an install
// folder pointed at it, and a CVersionProcess that records every notification.

#include <sys/stat.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "kxtest/PeerProcess.h"
#include "kxtest/PythonRunner.h"
#include "kxtest/TempDir.h"
#include "update/VersionProcess.h"

namespace launcher::update::test {

inline constexpr const char* kAccessValue = "20240401731qz-vodarenupdate";

// A file of a release description.
struct ReleaseFile {
    std::string folder;
    std::string name;
    std::string text;
    std::string version = "1";
    int mode = 0644;
};

struct ReleaseSpec {
    std::string header = "1";
    int serial = 1;
    std::string maintenance = "0";
    std::vector<ReleaseFile> files;
    std::vector<std::string> extraRecords;  // raw Version.dat lines
    std::string hostileName, hostileKind;
};

inline std::string JsonText(const std::string& text) {
    std::string out = "\"";
    for (const char c : text) {
        switch (c) {
            case '"':
                out += "\\\"";
                break;
            case '\\':
                out += "\\\\";
                break;
            case '\n':
                out += "\\n";
                break;
            case '\t':
                out += "\\t";
                break;
            default:
                out += c;
        }
    }
    return out + "\"";
}

inline std::string DescribeRelease(const ReleaseSpec& spec) {
    std::string json = "{\"header\": [" + JsonText(spec.header) +
                       ", \"0\", \"0\"], \"serial\": " + std::to_string(spec.serial) +
                       ", \"maintenance\": " + JsonText(spec.maintenance) + ", \"files\": [";
    for (std::size_t i = 0; i < spec.files.size(); ++i) {
        const ReleaseFile& f = spec.files[i];
        json += (i ? ", " : "") + std::string("{\"folder\": ") + JsonText(f.folder) +
                ", \"name\": " + JsonText(f.name) + ", \"text\": " + JsonText(f.text) +
                ", \"versions\": [" + JsonText(f.version) +
                ", \"0\", \"0\"], \"mode\": " + std::to_string(f.mode) + "}";
    }
    json += "], \"extra_records\": [";
    for (std::size_t i = 0; i < spec.extraRecords.size(); ++i)
        json += (i ? ", " : "") + JsonText(spec.extraRecords[i]);
    json += "]";
    if (!spec.hostileKind.empty())
        json += ", \"hostile\": {\"name\": " + JsonText(spec.hostileName) +
                ", \"kind\": " + JsonText(spec.hostileKind) + "}";
    return json + "}";
}

// Every regular file below folder (relative path -> bytes), links as "-> target"; folders
// named in skip (relative) are left out.
inline std::map<std::string, std::string> Snapshot(const std::string& folder,
                                                   const std::vector<std::string>& skip = {}) {
    std::map<std::string, std::string> files;
    namespace fs = std::filesystem;
    std::error_code error;
    for (auto it = fs::recursive_directory_iterator(folder, error);
         it != fs::recursive_directory_iterator(); it.increment(error)) {
        const std::string relative = fs::relative(it->path(), folder).string();
        bool skipped = false;
        for (const std::string& s : skip)
            skipped = skipped || relative == s || relative.rfind(s + "/", 0) == 0;
        if (skipped) {
            if (it->is_directory(error))
                it.disable_recursion_pending();
            continue;
        }
        if (it->is_symlink(error))
            files[relative] = "-> " + fs::read_symlink(it->path(), error).string();
        else if (it->is_regular_file(error))
            files[relative] = kxtest::ReadFile(it->path().string());
    }
    return files;
}

// A release, its key and its server; installs made from releases.
class UpdateWorld {
public:
    UpdateWorld() {
        kxtest::MakeTestCertificates(dir_.file("certs"));
        const kxtest::PythonResult key = kxtest::runPython(
            {std::string(KX_PEERS_DIR) + "/update_release.py", "keygen", dir_.file("key")}, "");
        publicKey_ = key.output.substr(0, key.output.find('\n'));
    }

    const std::string& PublicKey() const { return publicKey_; }
    std::string Root() const { return dir_.path(); }
    std::string Install() const { return dir_.file("install"); }
    std::string Log() const { return dir_.file("requests.log"); }
    std::string CaFile() const { return dir_.file("certs/ca.pem"); }

    // Builds spec as the served release (replacing the last one).
    bool Publish(const ReleaseSpec& spec) { return Build(spec, dir_.file("release"), ""); }

    // Lays out the install folder as spec's release leaves it, with System.ini pointing at the
    // server (extra lines appended to [VERSION] and [SYSENV]).
    bool MakeInstall(const ReleaseSpec& spec) {
        std::filesystem::remove_all(Install());
        if (!Build(spec, dir_.file("installed-release"), Install()))
            return false;
        kxtest::WriteFile(Install() + "/Data/g-cacert.pem", kxtest::ReadFile(CaFile()));
        WriteSystemIni();
        return true;
    }

    void WriteSystemIni(const std::string& version = "", const std::string& sysenv = "TYPE=\n",
                        int port = -1) {
        kxtest::WriteFile(
            Install() + "/Config/System.ini",
            "[VERSION]\nURL=https://localhost:" + std::to_string(port < 0 ? Port() : port) +
                "\nPUBLIC_KEY=" + publicKey_ + "\n" + version + "[SYSENV]\n" + sysenv);
    }

    // Starts the server once; its port.
    int Port() {
        if (!server_) {
            server_ = std::make_unique<kxtest::PeerProcess>(
                "update_server.py",
                std::vector<std::string>{"--release", dir_.file("release"), "--access",
                                         kAccessValue, "--certs", dir_.file("certs"), "--log",
                                         Log(), "--lifetime", "120"});
        }
        return server_->port();
    }

    // The request lines the server logged ("<uri> <status> <bytes>").
    std::vector<std::string> Requests() const {
        std::vector<std::string> lines;
        std::ifstream in(Log());
        for (std::string line; std::getline(in, line);)
            lines.push_back(line);
        return lines;
    }
    // The count once it reached expected, or after three seconds: nginx writes a request's log
    // line once it has finished with it (for a client that went away, when it notices), which
    // can be after the run ended.
    int CountRequestsSettled(const std::string& part, int expected) const {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(3);
        int count = CountRequests(part);
        while (count < expected && std::chrono::steady_clock::now() < deadline) {
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
            count = CountRequests(part);
        }
        return count;
    }
    // Empties the request log (nginx keeps writing to the same file).
    void ClearRequests() const { std::ofstream(Log(), std::ios::trunc); }
    int CountRequests(const std::string& part) const {
        int count = 0;
        for (const std::string& line : Requests())
            count += line.find(part) != std::string::npos ? 1 : 0;
        return count;
    }

private:
    bool Build(const ReleaseSpec& spec, const std::string& out, const std::string& install) {
        std::filesystem::remove_all(out);
        std::vector<std::string> args{std::string(KX_PEERS_DIR) + "/update_release.py",
                                      "build",
                                      "--key",
                                      dir_.file("key/release.key"),
                                      "--out",
                                      out};
        if (!install.empty()) {
            args.push_back("--install");
            args.push_back(install);
        }
        return kxtest::runPython(args, DescribeRelease(spec)).exitCode == 0;
    }

    kxtest::TempDir dir_;
    std::string publicKey_;
    std::unique_ptr<kxtest::PeerProcess> server_;
};

// A CVersionProcess that records what the run tells its window.
class RecordingProcess : public CVersionProcess {
public:
    using CVersionProcess::CVersionProcess;

    struct Notice {
        NoticeKind kind;
        std::string caption, text;
    };

    std::vector<std::pair<int32_t, int32_t>> Reports() const { return Locked(reports); }
    // The reports as "id/code" words, for failure messages.
    std::string ReportsText() const {
        std::string text = "reports:";
        for (const auto& [id, code] : Reports())
            text += " " + std::to_string(id) + "/" + std::to_string(code);
        return text;
    }
    std::vector<int32_t> Statuses() const { return Locked(statuses); }
    std::vector<std::string> Texts() const { return Locked(texts); }
    std::vector<int> Percents() const { return Locked(percents); }
    std::vector<Notice> Notices() const { return Locked(notices); }
    std::vector<std::string> LogLines() const { return Locked(logLines); }
    // The percentage shown when each status text appeared.
    std::vector<std::pair<std::string, int>> TextsWithPercent() const {
        return Locked(textsWithPercent);
    }

protected:
    void ReportError(int32_t id, int32_t code) override { Add(reports, {id, code}); }
    void OnInternetStatus(int32_t status) override { Add(statuses, status); }
    void SetStatusText(const std::string& text) override {
        Add(texts, text);
        std::lock_guard lock(mutex_);
        textsWithPercent.emplace_back(text, percents.empty() ? -1 : percents.back());
    }
    void OnProgress(uint64_t received, bool, uint64_t total) override {
        Add(percents, total == 0 ? -1 : static_cast<int>(received * 100 / total));
    }
    void ShowNotice(NoticeKind kind, const std::string& caption, const std::string& text) override {
        Add(notices, Notice{kind, caption, text});
    }
    void LogLine(const std::string& line) override { Add(logLines, line); }

private:
    template <typename T>
    void Add(std::vector<T>& list, T value) {
        std::lock_guard lock(mutex_);
        list.push_back(std::move(value));
    }
    template <typename T>
    std::vector<T> Locked(const std::vector<T>& list) const {
        std::lock_guard lock(mutex_);
        return list;
    }

    mutable std::mutex mutex_;
    std::vector<std::pair<int32_t, int32_t>> reports;
    std::vector<int32_t> statuses;
    std::vector<std::string> texts;
    std::vector<int> percents;
    std::vector<Notice> notices;
    std::vector<std::pair<std::string, int>> textsWithPercent;
    std::vector<std::string> logLines;
};

}  // namespace launcher::update::test
