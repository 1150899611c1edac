/*
 * Sets up a folder in which the tested program finds certificates, data files and a System.ini,
 * all leading to a simulated broker that runs as a Python child process. The constructor works
 * step by step and stops at the first failure, leaving its cause in error_, so a later step can
 * count on the earlier ones. The broker writes what it receives to gateway.jsonl and push.jsonl in
 * the same folder, and the query methods read those files while it is still running. Admin goes
 * the other way and posts commands to the live broker over HTTPS.
 */
#include "kxtest/SimBroker.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fstream>

#include "kxtest/PythonRunner.h"

namespace kxtest {

// symlink does not look at its target, so success says only that the link was made. An "Image"
// entry that already exists makes it fail, so a second call on the same folder returns false.
bool SimBrokerInstall::InstallPictures() const {
    return ::symlink(KX_RESOURCES_DIR "/Image", app_.file("Image").c_str()) == 0;
}

SimBrokerInstall::SimBrokerInstall(const TempDir& app, const std::vector<std::string>& dataFiles,
                                   const std::string& gatewayScript)
    : app_(app) {
    // The certificates come first because later steps use them: the broker is started with
    // localhost.pem and localhost.key, and ca.pem is copied to Data and used by Admin to check the
    // server.
    if (!MakeTestCertificates(app.path())) {
        error_ = "the test certificates could not be made in " + app.path();
        return;
    }
    for (const char* folder : {"Config", "Data", "User", "log"}) {
        // A folder that already exists is accepted, so a test may put files under Config or Data
        // before the install is made.
        if (::mkdir(app.file(folder).c_str(), 0700) != 0 && errno != EEXIST) {
            error_ = "cannot make " + app.file(folder) + ": " + std::strerror(errno);
            return;
        }
    }
    for (const std::string& name : dataFiles) {
        const std::string source = std::string(KX_RESOURCES_DIR) + "/Data/" + name;
        if (!WriteFile(app.file("Data/" + name), ReadFile(source))) {
            error_ = "cannot copy " + source;
            return;
        }
    }
    // Written after the data files, so the test CA wins even when dataFiles names a g-cacert.pem
    // of its own.
    WriteFile(app.file("Data/g-cacert.pem"), ReadFile(app.file("ca.pem")));

    // The broker stops with this object; its lifetime only ends one the test process left
    // behind, so it is far longer than a test may take on a loaded machine.
    broker_ = std::make_unique<PeerProcess>(
        "sim_broker.py", std::vector<std::string>{"--cert",        app.file("localhost.pem"),
                                                  "--key",         app.file("localhost.key"),
                                                  "--scenario",    "{}",
                                                  "--script",      gatewayScript,
                                                  "--base",        "/fxcommongw-ex/",
                                                  "--push-base",   "/fxpushgw/",
                                                  "--record",      app.file("gateway.jsonl"),
                                                  "--push-record", app.file("push.jsonl"),
                                                  "--ports-file",  app.file("ports.txt"),
                                                  "--lifetime",    "600"});
    // Port 0 means that the broker did not come up. This is checked before ports.txt is read,
    // since the broker is the one that writes that file.
    if (broker_->port() == 0) {
        error_ = "the simulated broker did not start";
        return;
    }
    const std::string ports = ReadFile(app.file("ports.txt"));
    // Both "push " and "feed " are five characters long, hence the + 5 below. With "push 5001" in
    // the text, atoi starts at the 5 and stops at the first character that is not a digit, giving
    // 5001.
    const auto at = ports.find("push ");
    if (at == std::string::npos) {
        error_ = "the simulated broker named no push port: " + ports;
        return;
    }
    pushPort_ = std::atoi(ports.c_str() + at + 5);
    const auto feedAt = ports.find("feed ");
    if (feedAt == std::string::npos) {
        error_ = "the simulated broker named no feed port: " + ports;
        return;
    }
    feedPort_ = std::atoi(ports.c_str() + feedAt + 5);
    // System.ini can only be written now, because the ports are not known until the broker runs.
    // The gateway port also serves the maintenance host and the chart history; push and the
    // chart's real-time feed have ports of their own.
    const std::string gateway = "localhost:" + std::to_string(broker_->port());
    WriteFile(app.file("Config/System.ini"),
              "[SYSENV]\nTYPE=1\n[SERVER]\nTestGatewayHost=" + gateway +
                  "\nTestPushHost=localhost:" + std::to_string(pushPort_) +
                  "\nProductionMaintenanceHost=" + gateway + "\nDefaultChartServiceUrl=https://" +
                  gateway + "/hist\nDefaultChartRealServer=localhost:" + std::to_string(feedPort_) +
                  "\n[INIT_ERRMSG]\n01=データの取得に失敗しました。\n");
}

// Runs a short Python program that posts json to /admin/ plus the command and prints the answer,
// so a successful result ends with the line break print adds. An HTTP error status, a certificate
// that ca.pem does not vouch for or a wait over 20 seconds raises in Python and gives a non-zero
// exit code. The result is then empty, and the cause goes to failure if the caller passed one.
std::string SimBrokerInstall::Admin(const std::string& command, const std::string& json,
                                    std::string* failure) const {
    const PythonResult result = runPython(
        {"-c",
         "import json,ssl,sys,urllib.request\n"
         "ctx=ssl.create_default_context(cafile=sys.argv[1])\n"
         "r=urllib.request.urlopen(urllib.request.Request(sys.argv[2],"
         "data=sys.stdin.buffer.read(),method='POST'),context=ctx,timeout=20)\n"
         "print(r.read().decode())\n",
         app_.file("ca.pem"), "https://localhost:" + std::to_string(port()) + "/admin/" + command},
        // On standard input: a command line argument holds at most 128 KiB, and a
        // script of long list pages is more.
        json);
    if (result.exitCode != 0) {
        if (failure)
            *failure = "admin " + command + " failed: " + result.errors;
        return {};
    }
    return result.output;
}

// Reads the record from its start on each call, so the result holds earlier requests too and a
// test that wants only new ones must compare counts. The lines are matched as text, with the space
// after the colon that Python's json module writes by default. The closing quote in the pattern
// makes path match the whole value, not just its beginning.
std::vector<std::string> SimBrokerInstall::Requests(const std::string& path) const {
    std::vector<std::string> lines;
    std::ifstream in(app_.file("gateway.jsonl"));
    // A last line without its line break is still being written by the broker: left out.
    for (std::string line; std::getline(in, line) && !in.eof();)
        if (line.find("\"ev\": \"request\"") != std::string::npos &&
            line.find("\"type\": \"" + path + "\"") != std::string::npos)
            lines.push_back(line);
    return lines;
}

// Gives one entry per line of Requests, in the same order; a request without a quoted pageNo gives
// an empty string, so the positions in both lists still agree.
std::vector<std::string> SimBrokerInstall::RequestedPages(const std::string& path) const {
    std::vector<std::string> pages;
    for (const std::string& line : Requests(path))
        pages.push_back(JsonText(line, "pageNo"));
    return pages;
}

// The topics may be spread over several frames, so the matching frames are joined first and each
// topic is then looked up in the whole. An empty list of topics is true at once.
bool SimBrokerInstall::PushSubscribed(std::initializer_list<std::string> topics) const {
    std::ifstream in(app_.file("push.jsonl"));
    std::string frames;
    for (std::string line; std::getline(in, line) && !in.eof();)
        if (line.find("\"ev\": \"frame\"") != std::string::npos &&
            line.find("subscribe") != std::string::npos)
            frames += line;
    for (const std::string& topic : topics)
        if (frames.find(topic) == std::string::npos)
            return false;
    return true;
}

// Finds the first quoted value of the field by text search, without parsing. In {"pageNo": "2"}
// the key starts at 1 and is 11 characters long, so the value starts at 12 and ends before the
// quote at 13. A missing field or an unquoted number gives an empty string, and escapes in the
// value are not decoded.
std::string JsonText(const std::string& json, const std::string& field) {
    const std::string key = "\"" + field + "\": \"";
    const std::size_t at = json.find(key);
    if (at == std::string::npos)
        return {};
    const std::size_t start = at + key.size();
    return json.substr(start, json.find('"', start) - start);
}

}  // namespace kxtest
