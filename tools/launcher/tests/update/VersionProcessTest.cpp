// The update run against the update server (nginx over TLS on loopback) serving releases that the
// release builder signed with a key made for the test: environments and access values, failures
// and the retry rule, hostile releases, and the install scenarios.

#include <arpa/inet.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <linux/fs.h>
#include <netinet/in.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <future>
#include <thread>

#include "UpdateFixture.h"
#include "kxtest/UnresolvableHost.h"
#include "update/ArchiveExtract.h"
#include "update/Manifest.h"
#include "update/ProgramRunning.h"

namespace launcher::update::test {
namespace {

using namespace std::chrono_literals;

// The release most tests start from, and a newer one that changes two files, drops one and adds
// one in a new folder.
ReleaseSpec FirstRelease() {
    // Tests change copies of this value, so some rely on the order of the files: index 1 is the
    // library, which the equal-header test rewrites in place.
    ReleaseSpec spec;
    spec.header = "1";
    spec.serial = 1;
    // Each entry gives the folder, the name, the text, the version and, where it matters, the
    // octal mode. The folder begins and ends with a slash, because tests join folder and name
    // directly to the install path.
    spec.files = {
        {"/", "Quorvex Zentiq", "program 1", "1", 0755},
        {"/", "libKXCommonLib.so", "library 1", "1", 0644},
        {"/Data/", "Menu.dat", "menu 1", "1", 0644},
        {"/Data/", "Old.dat", "old 1", "1", 0644},
        {"/Screen/", "Scr2001.so", "screen 1", "1", 0644},
    };
    return spec;
}

// Versions tell the update what to fetch. Against the first release the program and Menu.dat go
// from 1 to 2, the library and Scr2001.so keep version 1, Old.dat is no longer listed and
// Alert.wav is new.
ReleaseSpec SecondRelease() {
    ReleaseSpec spec;
    spec.header = "2";
    spec.serial = 2;
    // The new Menu.dat text has 16 bytes where the old one had 6, so size changes along with
    // content. Several tests compare against these exact texts, so a change here must be made
    // there too.
    spec.files = {
        {"/", "Quorvex Zentiq", "program 2", "2", 0755},
        {"/", "libKXCommonLib.so", "library 1", "1", 0644},
        {"/Data/", "Menu.dat", "menu 2 is longer", "2", 0644},
        {"/Screen/", "Scr2001.so", "screen 1", "1", 0644},
        {"/Sound/", "Alert.wav", "sound 2", "2", 0644},
    };
    // A raw line for the version list, with tabs between its fields, name first and folder second.
    // It makes the list name itself, and ChangedFilesAreInstalledAndUnlistedOnesDeletedAfterwards
    // checks that the update never requests that file.
    spec.extraRecords = {"Version.dat\t/Data/\t9\t9\t9\t100\t100"};
    return spec;
}

// Starting state of each test: an install of the first release and a server offering the second,
// so a plain Run is an update from 1 to 2. Tests that need something else publish or install again
// before they make a process.
class VersionProcessTest : public ::testing::Test {
protected:
    // The steps use fatal assertions, and GoogleTest skips the test body after a fatal failure in
    // SetUp. No test therefore runs against a server without a port or an install that was only
    // half made.
    void SetUp() override {
        ASSERT_EQ(world.PublicKey().size(), 64u);
        ASSERT_TRUE(world.Publish(SecondRelease()));
        ASSERT_GT(world.Port(), 0);
        ASSERT_TRUE(world.MakeInstall(FirstRelease()));
    }

    // Makes a process for the present install with short waits: a failing fetch is tried four
    // times, so three pauses of 20 ms and stalls of 1 s keep failure tests to a few seconds. Call
    // the setters again on the result to override a value for one test.
    std::unique_ptr<RecordingProcess> MakeProcess() {
        auto process = std::make_unique<RecordingProcess>(world.Install());
        process->SetRetryPause(20ms);
        process->SetStallTimeout(1000ms);
        // Replaces the real look for a running program, so that the result does not depend on the
        // processes of the machine. The test of that look builds its RecordingProcess without this
        // helper.
        process->SetProgramRunningCheck([] { return false; });
        // The releases served here start at 1, whatever release the build is.
        process->SetReleaseSerial(1);
        return process;
    }

    // Runs the update; fails the test when it takes longer than the deadline.
    bool Run(RecordingProcess& process, std::chrono::seconds deadline = 30s) {
        // The update runs on another thread so that this one can watch the deadline. The lambda
        // holds process by reference, which is sound because get() below waits for the run to end
        // before this method returns.
        auto run = std::async(std::launch::async, [&] { return process.RunVersionProcess(); });
        if (run.wait_for(deadline) != std::future_status::ready) {
            // get() has no time limit, so a late run must be told to stop before it is called.
            // ADD_FAILURE marks the test as failed but does not return, and the reports are still
            // collected.
            process.RequestExit();
            ADD_FAILURE() << "the run did not end within " << deadline.count() << " s";
        }
        const bool result = run.get();
        lastReports = process.ReportsText();
        return result;
    }

    // The relative path has no leading slash, as in "Data/Menu.dat", since the slash is added
    // here.
    std::string InstallFile(const std::string& relative) const {
        return kxtest::ReadFile(world.Install() + "/" + relative);
    }

    // The processes are locals of the test bodies, so they are destroyed before this member and
    // never outlive the install they work on.
    UpdateWorld world;
    std::string lastReports;  // of the last Run, for failure messages
};

TEST_F(VersionProcessTest, EachEnvironmentAsksItsFolderWithItsKey) {
    struct Case {
        std::string type;
        std::string expected;
    };
    // An empty TYPE selects the prod folder and the production key, 1 the test folder and
    // testcert, and 0 the demo folder and democert. The value 7 shows that an unlisted number
    // falls back to demo. The log line ends with the status, so 200 also proves that the value was
    // accepted.
    const Case cases[] = {
        {"", std::string("/prod/download/VarendaVuzadiFX/Data/Version.zip?production=") +
                 kAccessValue + " 200"},
        {"1", std::string("/test/download/VarendaVuzadiFX/Data/Version.zip?testcert=") +
                  kAccessValue + " 200"},
        {"0", std::string("/demo/download/VarendaVuzadiFX/Data/Version.zip?democert=") +
                  kAccessValue + " 200"},
        {"7", std::string("/demo/download/VarendaVuzadiFX/Data/Version.zip?democert=") +
                  kAccessValue + " 200"},
    };
    for (const Case& c : cases) {
        // The install already has the served release, so the run has no files to replace, and the
        // request for the version list archive is what tells the environments apart.
        ASSERT_TRUE(world.MakeInstall(SecondRelease()));
        world.WriteSystemIni("", "TYPE=" + c.type + "\n");
        auto process = MakeProcess();
        EXPECT_TRUE(Run(*process)) << "TYPE " << c.type;
        EXPECT_EQ(world.CountRequestsSettled(c.expected, 1), 1) << "TYPE " << c.type;
        // The cases for 0 and 7 expect the same log line. Without clearing, the second of them
        // would count 2 requests instead of 1.
        world.ClearRequests();
    }
}

TEST_F(VersionProcessTest, AWrongAccessValueGets403AndEndsIn104AfterFourAttempts) {
    // The value goes into the first argument, ahead of the environment section, and replaces the
    // one the server accepts. No environment type is set, so the request carries the production
    // key.
    world.WriteSystemIni("ACCESS_KEY=20240401731qz-wrongaccessval\n");
    auto process = MakeProcess();
    EXPECT_FALSE(Run(*process));
    // One attempt and three retries make four requests, all for maintenance.dat, each answered
    // with 403. The run gives up there.
    EXPECT_EQ(world.CountRequestsSettled(
                  "maintenance.dat?production=20240401731qz-wrongaccessval 403", 4),
              4);
    ASSERT_FALSE(process->Reports().empty());
    // A report is a pair of message id and detail code. For a refused request the detail is the
    // HTTP status.
    EXPECT_EQ(process->Reports().back(), std::make_pair(int32_t{104}, int32_t{403}));
}

TEST_F(VersionProcessTest, FetchesThroughTheProxyOfCommInfoInEachEnvironment) {
    const std::string record = world.Root() + "/proxy.jsonl";
    // The proxy writes a record of each tunnel to the file, which the test reads back. Its
    // lifetime of 60 s has to cover all three runs.
    kxtest::PeerProcess proxy("connect_proxy.py", {"--record", record, "--lifetime", "60"});
    ASSERT_GT(proxy.port(), 0);
    struct Case {
        std::string type;
        std::string expected;
    };
    const Case cases[] = {
        {"", "/prod/download/VarendaVuzadiFX/Data/Version.zip?production="},
        {"1", "/test/download/VarendaVuzadiFX/Data/Version.zip?testcert="},
        {"0", "/demo/download/VarendaVuzadiFX/Data/Version.zip?democert="},
    };
    for (const Case& c : cases) {
        ASSERT_TRUE(world.MakeInstall(FirstRelease()));
        world.WriteSystemIni("", "TYPE=" + c.type + "\n");
        // Written anew in each case, after the install has been made again. The port is the one
        // the proxy got when it started.
        kxtest::WriteFile(
            world.Install() + "/Config/CommInfo.ini",
            "[PROXY]\nTYPE=1\nSERVER=127.0.0.1\nPORT=" + std::to_string(proxy.port()) + "\n");
        // Emptied before each run, so that the search for a single tunnel below does not find
        // those of the earlier environments.
        std::ofstream(record, std::ios::trunc);  // the proxy keeps appending to it
        world.ClearRequests();
        auto process = MakeProcess();
        EXPECT_TRUE(Run(*process)) << "TYPE " << c.type << " " << lastReports;
        // One tunnel for the whole run, and the environment's folder and key through it.
        const std::string tunnel = "\"target\": \"localhost:" + std::to_string(world.Port()) + "\"";
        const std::string tunnels = kxtest::ReadFile(record);
        EXPECT_NE(tunnels.find(tunnel), std::string::npos) << "TYPE " << c.type;
        // The first and the last match at the same position mean exactly one tunnel. Two missing
        // matches would compare equal as well, which is why the line above first demands that
        // there is one.
        EXPECT_EQ(tunnels.find(tunnel), tunnels.rfind(tunnel)) << "TYPE " << c.type;
        EXPECT_EQ(world.CountRequestsSettled(c.expected + kAccessValue + " 200", 1), 1)
            << "TYPE " << c.type;
        // Shows that the files themselves came through the proxy and were installed, not just the
        // lists.
        EXPECT_EQ(InstallFile("Data/Menu.dat"), "menu 2 is longer") << "TYPE " << c.type;
    }
}

TEST_F(VersionProcessTest, FailuresEndTheRunWithTheirReport) {
    // A port that was free a moment ago and has no listener now.
    int closedPort = 0;
    {
        // The address is zeroed, so its port is 0 and bind lets the kernel choose a free one. The
        // socket never listens, and after it is closed a connection to that port is refused.
        const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t length = sizeof address;
        ::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address);
        ::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length);
        // getsockname gives the port in network byte order, while the URL built below needs the
        // plain number.
        closedPort = ntohs(address.sin_port);
        ::close(fd);
    }
    // An empty url stands for the test server, and root then selects one of its misbehaving
    // folders. The last report must carry id, and also code unless that is 0.
    struct Case {
        std::string what;
        std::string url;  // empty: the server
        std::string root;
        int32_t id;
        int32_t code;  // 0: any
        int attempts;  // requests the server saw, -1: not counted
    };
    // The ids separate three stages: 104 when the request gets no usable answer, 114 when the body
    // breaks off or stalls, and 110 when the address itself is refused. The count is -1 for the
    // cases that never reach the test server and so leave nothing in its log.
    const Case cases[] = {
        {"403", "", "/status403", 104, 403, 4},
        {"404", "", "/status404", 104, 404, 4},
        {"500", "", "/status500", 104, 500, 4},
        // Only 200 passes: an empty 204 and a redirect once counted as a fetched file.
        {"204", "", "/status204", 104, 204, 4},
        {"301", "", "/status301", 104, 301, 4},
        {"closed port", "https://localhost:" + std::to_string(closedPort), "", 104, 12029, -1},
        {"unknown host", std::string("https://") + kxtest::kUnresolvableHost, "", 104, 12007, -1},
        {"truncated body", "", "/truncate", 114, 0, 4},
        {"hanging body", "", "/hang", 114, 0, 4},
        {"plain http elsewhere", "http://example.invalid", "", 110, 0, -1},
    };
    for (const Case& c : cases) {
        world.ClearRequests();
        const std::string url = c.url.empty() ? "" : "URL=" + c.url + "\n";
        const std::string root = c.root.empty() ? "" : "ROOT=" + c.root + "\n";
        kxtest::WriteFile(
            world.Install() + "/Config/System.ini",
            "[VERSION]\n" +
                (url.empty() ? "URL=https://localhost:" + std::to_string(world.Port()) + "\n"
                             : url) +
                root + "PUBLIC_KEY=" + world.PublicKey() + "\n[SYSENV]\nTYPE=\n");
        auto process = MakeProcess();
        // Measured for the hanging body: four stalls of 1 s and three pauses of 20 ms come to
        // about 4.06 s. The limit of 20 s leaves room for a slow machine and still lies below the
        // 30 s deadline of Run.
        const auto started = std::chrono::steady_clock::now();
        EXPECT_FALSE(Run(*process)) << c.what;
        // Four attempts of a one-second stall, far below the server's own hang.
        EXPECT_LT(std::chrono::steady_clock::now() - started, 20s) << c.what;
        const auto reports = process->Reports();
        ASSERT_FALSE(reports.empty()) << c.what;
        EXPECT_EQ(reports.back().first, c.id) << c.what;
        if (c.code != 0) {
            EXPECT_EQ(reports.back().second, c.code) << c.what;
        }
        // For these two failures the same number must also be available from LastNetworkError,
        // since no HTTP status exists to describe them.
        if (c.code == 12007 || c.code == 12029) {
            EXPECT_EQ(process->LastNetworkError(), c.code) << c.what;
        }
        if (c.attempts >= 0) {
            EXPECT_EQ(world.CountRequestsSettled("maintenance.dat", c.attempts), c.attempts)
                << c.what;
        }
        // No partial file of a failed fetch stays behind.
        EXPECT_FALSE(
            std::filesystem::exists(world.Install() + "/TEMP_DOWNLOAD/Data/maintenance.dat"))
            << c.what;
    }
}

TEST_F(VersionProcessTest, ACancelEndsAHangingRunWithinOneSecondAndLeavesNoPartialFile) {
    world.WriteSystemIni("ROOT=/hang\n");
    auto process = MakeProcess();
    // Much longer than any wait in this test, so a run that ends in time can have ended only
    // through the cancel and not through the stall rule.
    process->SetStallTimeout(60000ms);
    // Run() would block until the end, but this test has to act in the middle. The future is
    // declared after process, so if an assertion leaves early its destructor waits for the run
    // while process still exists.
    auto run = std::async(std::launch::async, [&] { return process->RunVersionProcess(); });
    // Wait until the body has begun.
    const auto begun = std::chrono::steady_clock::now() + 10s;
    // The partial file appears once the fetch has begun to write. The loop gives up after 10 s, so
    // a run that never gets that far fails the test instead of hanging it.
    while (!std::filesystem::exists(world.Install() + "/TEMP_DOWNLOAD/Data/maintenance.dat") &&
           std::chrono::steady_clock::now() < begun)
        std::this_thread::sleep_for(10ms);
    // Gives the transfer time to settle into waiting for bytes that do not come, which is the
    // state the cancel must break.
    std::this_thread::sleep_for(200ms);
    const auto cancelled = std::chrono::steady_clock::now();
    process->RequestCancel();
    ASSERT_EQ(run.wait_for(5s), std::future_status::ready);
    EXPECT_LT(std::chrono::steady_clock::now() - cancelled, 1s);
    EXPECT_FALSE(run.get());
    EXPECT_FALSE(std::filesystem::exists(world.Install() + "/TEMP_DOWNLOAD/Data/maintenance.dat"));
    // A cancel is the user's own choice and not a failure, so the run returns false without any
    // report.
    EXPECT_TRUE(process->Reports().empty());
}

TEST_F(VersionProcessTest, AServerWhoseCertificateTheInstallDoesNotTrustIsRefused) {
    // A second set of certificates, unrelated to the server's. Its CA replaces the one the install
    // trusts, so the server's certificate no longer leads to a trusted root.
    kxtest::TempDir other;
    ASSERT_TRUE(kxtest::MakeTestCertificates(other.path()));
    kxtest::WriteFile(world.Install() + "/Data/g-cacert.pem",
                      kxtest::ReadFile(other.file("ca.pem")));
    auto process = MakeProcess();
    EXPECT_FALSE(Run(*process));
    ASSERT_FALSE(process->Reports().empty());
    EXPECT_EQ(process->Reports().back(),
              std::make_pair(int32_t{kMsgRequestFailed}, kNetErrorInvalidCertificate));
    // The TLS handshake fails before any HTTP request is sent, so the access value in the query
    // never leaves the client and the log stays empty.
    EXPECT_EQ(world.CountRequests("maintenance.dat"), 0);
}

TEST_F(VersionProcessTest, ABodyLongerThanItsManifestEntryIsCutOff) {
    // Only the served archive grows, by 4096 bytes. The signed manifest still gives the old size,
    // so the transfer has to stop at that size and report EFBIG instead of reading on to the end
    // of the body.
    const std::string archive = world.Root() + "/release/files/Data/Version.zip";
    ASSERT_TRUE(kxtest::WriteFile(archive, kxtest::ReadFile(archive) + std::string(4096, 'x')));
    auto process = MakeProcess();
    EXPECT_FALSE(Run(*process));
    ASSERT_FALSE(process->Reports().empty());
    EXPECT_EQ(process->Reports().back(), std::make_pair(int32_t{kMsgTransferFailed}, EFBIG));
    EXPECT_EQ(InstallFile("Data/Menu.dat"), "menu 1");
    EXPECT_FALSE(std::filesystem::exists(world.Install() + "/TEMP_DOWNLOAD/Data/Version.zip"));
}

// Files left in TEMP_DOWNLOAD by an earlier run were once taken for fetched ones.
TEST_F(VersionProcessTest, TheWorkFolderIsEmptiedAtEachStartEvenWhenTheRunFails) {
    kxtest::WriteFile(world.Install() + "/TEMP_DOWNLOAD/Data/Version.dat", "1\t0\t0\n");
    kxtest::WriteFile(world.Install() + "/TEMP_DOWNLOAD/Screen/stale.so", "old");
    ReleaseSpec spec = SecondRelease();
    // This value ends the run without a notice, directly after maintenance.dat is read. Nothing
    // later in the run can have removed the old files, so their absence shows that the folder is
    // emptied at the start.
    spec.maintenance = "2";
    ASSERT_TRUE(world.Publish(spec));
    auto process = MakeProcess();
    EXPECT_FALSE(Run(*process));
    EXPECT_FALSE(std::filesystem::exists(world.Install() + "/TEMP_DOWNLOAD/Data/Version.dat"));
    EXPECT_FALSE(std::filesystem::exists(world.Install() + "/TEMP_DOWNLOAD/Screen"));
}

TEST_F(VersionProcessTest, ACancelLeftFromAnEarlierRunIsClearedButAnExitIsNot) {
    auto process = MakeProcess();
    // A cancel applies to the run in progress, so the next start drops it and the update goes
    // through. An exit request stays in force, and the second process returns false although its
    // install is already up to date.
    process->RequestCancel();
    EXPECT_TRUE(Run(*process));
    auto exiting = MakeProcess();
    exiting->RequestExit();
    EXPECT_FALSE(Run(*exiting));
}

TEST_F(VersionProcessTest, StatusesComeFromTheTransferAndTheBarMovesAtMost101Times) {
    ReleaseSpec big = SecondRelease();
    // Adds Scr5000.so to Scr5149.so with sizes from 2000 to 2000 + 149 * 37 = 7513 bytes. There
    // are more files than percent values, so a bar that reported after every file would exceed the
    // limit of 101.
    for (int i = 0; i < 150; ++i)
        big.files.push_back({"/Screen/", "Scr" + std::to_string(5000 + i) + ".so",
                             std::string(2000 + i * 37, static_cast<char>('a' + i % 26)), "2"});
    ASSERT_TRUE(world.Publish(big));
    auto process = MakeProcess();
    EXPECT_TRUE(Run(*process));
    const auto statuses = process->Statuses();
    ASSERT_GE(statuses.size(), 2u);
    EXPECT_EQ(statuses[0], kStatusConnecting);
    EXPECT_EQ(statuses[1], kStatusConnected);
    const auto percents = process->Percents();
    EXPECT_LE(percents.size(), 101u);
    ASSERT_FALSE(percents.empty());
    EXPECT_EQ(percents.back(), 100);
    // Strictly rising values mean that no percentage is shown twice and the bar never moves back.
    // With whole numbers from 0 to 100 that also explains the limit of 101.
    for (std::size_t i = 1; i < percents.size(); ++i)
        EXPECT_GT(percents[i], percents[i - 1]);
    // One connection for the whole run.
    EXPECT_EQ(std::count(statuses.begin(), statuses.end(), kStatusConnecting), 1);
}

// The bytes of a broken-off attempt were once counted with those of its retry, so the bar
// reached 100 before the last file was fetched.
TEST_F(VersionProcessTest, RetriedFetchesDoNotPushTheBarAhead) {
    // Four equal files make the expected position easy to judge: with three of them fetched the
    // bar stands near 75. Counting the bytes of broken attempts as well would push it to 100 too
    // early.
    ReleaseSpec spec = SecondRelease();
    spec.files = {{"/", "a.so", std::string(40000, 'a'), "2"},
                  {"/", "b.so", std::string(40000, 'b'), "2"},
                  {"/", "c.so", std::string(40000, 'c'), "2"},
                  {"/", "d.so", std::string(40000, 'd'), "2"}};
    ASSERT_TRUE(world.Publish(spec));
    world.WriteSystemIni("ROOT=/flaky\n");
    auto process = MakeProcess();
    EXPECT_TRUE(Run(*process));
    // A value below the bounds checked later, so the test fails if no text ever names d.so.
    int beforeLast = -2;
    // Keeps the percentage that goes with the last text naming d.so. The accepted range of 50 to
    // 99 leaves room for the small list files, which are counted as well or not.
    for (const auto& [text, percent] : process->TextsWithPercent()) {
        if (text.find("d.so") != std::string::npos)
            beforeLast = percent;
    }
    EXPECT_GE(beforeLast, 50);
    EXPECT_LT(beforeLast, 100);
    EXPECT_EQ(process->Percents().back(), 100);
    EXPECT_EQ(InstallFile("d.so"), std::string(40000, 'd'));
}

TEST_F(VersionProcessTest, HostileReleasesAreRefusedAndNothingIsWrittenOutsideTheWorkFolder) {
    // kind selects how the builder spoils the archive or entry of the file called name. extra adds
    // raw lines to the version list and files adds ordinary files. The defaults describe an
    // otherwise normal release with serial 2.
    struct Case {
        std::string what;
        std::string kind;  // of update_release.py, on Menu.dat
        std::vector<std::string> extra = {};
        std::vector<ReleaseFile> files = {};
        int serial = 2;
        std::string name = "Menu.dat";  // the file whose archive or entry is spoilt
    };
    // The extra lines are part of the signed release, so the signature cannot stop them and the
    // path rules must. Menu.txt collides because an archive is named after its file without the
    // extension: Menu.dat and Menu.txt both become Menu.zip. Serial 0 lies below the 1 of the
    // install and the launcher.
    const Case cases[] = {
        {"zip slip", "zipslip"},
        {"link entry", "link"},
        {"two entries", "two"},
        {"bomb", "bomb"},
        {"bad hash", "badhash"},
        {"bad signature", "badsig"},
        {"traversal", "", {"evil.so\t/../\t1\t0\t0\t5\t5"}},
        {"user folder", "", {"evil.so\t/User/zq100001/\t1\t0\t0\t5\t5"}},
        {"absolute name", "", {"/etc/evil\t/\t1\t0\t0\t5\t5"}},
        {"colliding names",
         "collide",
         {},
         {{"/Data/", "Menu.txt", "collides with Menu.dat's archive", "2"}}},
        {"older serial", "", {}, {}, 0},
        // The version list's archive, which is extracted from its bytes in memory.
        {"list zip slip", "zipslip", {}, {}, 2, "Version.dat"},
        {"list link entry", "link", {}, {}, 2, "Version.dat"},
        {"list two entries", "two", {}, {}, 2, "Version.dat"},
        {"list bomb", "bomb", {}, {}, 2, "Version.dat"},
        {"list bad hash", "badhash", {}, {}, 2, "Version.dat"},
    };
    for (const Case& c : cases) {
        ReleaseSpec spec = SecondRelease();
        spec.hostileName = c.name;
        spec.hostileKind = c.kind;
        spec.serial = c.serial;
        for (const std::string& line : c.extra)
            spec.extraRecords.push_back(line);
        for (const ReleaseFile& file : c.files)
            spec.files.push_back(file);
        ASSERT_TRUE(world.Publish(spec)) << c.what;
        // Taken after Publish, which itself changes files under the root. The work folder and the
        // request log are left out because a refused run may still write to them. Everything else
        // under the root must stay as it is, files beside the install included.
        const auto before = Snapshot(world.Root(), {"install/TEMP_DOWNLOAD", "requests.log"});
        auto process = MakeProcess();
        EXPECT_FALSE(Run(*process)) << c.what;
        EXPECT_EQ(Snapshot(world.Root(), {"install/TEMP_DOWNLOAD", "requests.log"}), before)
            << c.what;
        ASSERT_FALSE(process->Reports().empty()) << c.what;
        // Each case must end in the verification message. A failed download would also return
        // false, but would not show that the release was refused for what it contains.
        EXPECT_EQ(process->Reports().back().first, kMsgVerifyFailed) << c.what;
        // Where /../evil.so would land: the install is a folder directly below the root, so one
        // step up leads here.
        EXPECT_FALSE(std::filesystem::exists(world.Root() + "/evil.so")) << c.what;
        EXPECT_FALSE(std::filesystem::exists(world.Install() + "/TEMP_DOWNLOAD/evil.so")) << c.what;
    }
}

// A small archive just fetched is extracted from its bytes in memory, the others from their
// files: both read every archive alike, hostile and damaged ones included, and the digest of the
// file written is the file's own.
TEST_F(VersionProcessTest, AnArchiveExtractsFromItsBytesAsFromItsFile) {
    // Each sample is a label and its bytes. The label also decides which file name is asked for
    // and whether extraction may succeed.
    std::vector<std::pair<std::string, std::string>> archives;  // what, bytes
    // The empty kind comes first and gives an unspoilt archive, which the damaged and shortened
    // samples below are derived from.
    for (const char* kind : {"", "zipslip", "link", "two", "bomb"}) {
        ReleaseSpec spec = SecondRelease();
        spec.hostileName = "Menu.dat";
        spec.hostileKind = kind;
        ASSERT_TRUE(world.Publish(spec)) << kind;
        archives.emplace_back(kind,
                              kxtest::ReadFile(world.Root() + "/release/files/Data/Menu.zip"));
    }
    const std::string good = archives.front().second;
    // Makes sure that the byte at index 40 exists and that half of the archive is still more than
    // a few bytes.
    ASSERT_GT(good.size(), 60u);
    std::string damaged = good;
    // XOR with a value other than zero always changes the byte. A local zip header takes 30 bytes
    // and the name Menu.dat 8, so without extra fields the data begins at 38 and this is its third
    // byte.
    damaged[40] = static_cast<char>(damaged[40] ^ 0x55);  // inside the compressed data
    archives.emplace_back("damaged", damaged);
    archives.emplace_back("cut short", good.substr(0, good.size() / 2));
    archives.emplace_back("empty", "");
    archives.emplace_back("not a zip", "menu 2 is longer");
    archives.emplace_back("program",
                          kxtest::ReadFile(world.Root() + "/release/files/Quorvex Zentiq.zip"));

    kxtest::TempDir dir;
    const std::string path = dir.file("Menu.zip");
    for (const auto& [what, bytes] : archives) {
        const std::string name = what == "program" ? "Quorvex Zentiq" : "Menu.dat";
        // The limit of 1000 leaves room for the real contents. The limit of 5 is below both "menu
        // 2 is longer" with 16 bytes and "program 2" with 9, so even the sound archives must be
        // refused.
        for (const int64_t limit : {int64_t{1000}, int64_t{5}}) {
            SCOPED_TRACE(what + " within " + std::to_string(limit) + " bytes");
            ASSERT_TRUE(kxtest::WriteFile(path, bytes));
            // Both target folders start empty for every sample and limit; otherwise the check that
            // a refused archive leaves nothing behind could trip over an earlier result.
            std::filesystem::remove_all(dir.file("file"));
            std::filesystem::remove_all(dir.file("memory"));
            std::filesystem::create_directories(dir.file("file"));
            std::filesystem::create_directories(dir.file("memory"));
            // Both calls get the same archive path, the second one beside the bytes it reads. That
            // lets the error messages be compared word for word below.
            const auto fromFile = ExtractSingleFile(path, dir.file("file"), name, limit, true);
            const auto fromMemory =
                ExtractSingleFileFrom(bytes, path, dir.file("memory"), name, limit, true);
            ASSERT_EQ(fromFile.ok(), fromMemory.ok());
            if (!fromFile) {
                EXPECT_EQ(fromFile.error().code, fromMemory.error().code);
                EXPECT_EQ(fromFile.error().message, fromMemory.error().message);
                // A refusal must not leave a partly written file, even when the limit is passed in
                // the middle of the extraction.
                EXPECT_TRUE(std::filesystem::is_empty(dir.file("file")));
                EXPECT_TRUE(std::filesystem::is_empty(dir.file("memory")));
                continue;
            }
            EXPECT_TRUE(what == "" || what == "program") << "a spoilt archive was extracted";
            // Pairs each folder with a pointer to its result, so both go through the same checks:
            // the file on disk, the returned bytes, the size and the digest must agree with each
            // other.
            for (const auto& [folder, extracted] : {std::pair{dir.file("file"), &*fromFile},
                                                    std::pair{dir.file("memory"), &*fromMemory}}) {
                const std::string written = folder + "/" + name;
                EXPECT_EQ(kxtest::ReadFile(written), extracted->bytes);
                EXPECT_EQ(extracted->size, static_cast<int64_t>(extracted->bytes.size()));
                EXPECT_EQ(extracted->sha256, *Sha256OfFile(written, limit));
            }
            EXPECT_EQ(fromFile->bytes, fromMemory->bytes);
            struct stat fileInfo {
            }, memoryInfo{};
            ASSERT_EQ(::stat((dir.file("file") + "/" + name).c_str(), &fileInfo), 0);
            ASSERT_EQ(::stat((dir.file("memory") + "/" + name).c_str(), &memoryInfo), 0);
            EXPECT_EQ(fileInfo.st_mode, memoryInfo.st_mode);
            // The program is released with mode 0755 and Menu.dat with 0644, so execute bits may
            // appear only on the program. They must come from the archive, since both are
            // extracted by the same call.
            EXPECT_EQ((fileInfo.st_mode & 0111) != 0, what == "program");
        }
    }
}

TEST_F(VersionProcessTest, EqualHeadersRemoveOnlyTheStrayAddinCopy) {
    // Keeps header 1, the same as the install, while the library gets a new text and version 9.
    // The header alone decides that nothing is to be done, so the changed record must not lead to
    // a fetch.
    ReleaseSpec same = FirstRelease();
    same.files[1].text = "library changed but the header is the same";
    same.files[1].version = "9";
    ASSERT_TRUE(world.Publish(same));
    kxtest::WriteFile(world.Install() + "/RSS/RSSZentiq_.xll", "stray");
    kxtest::WriteFile(world.Install() + "/RSS/RSSZentiq.xll", "add-in");
    const auto before = Snapshot(world.Install());
    auto process = MakeProcess();
    EXPECT_TRUE(Run(*process));
    auto expected = before;
    expected.erase("RSS/RSSZentiq_.xll");
    // The snapshot leaves nothing out, so a file left behind in the work folder would show up here
    // too.
    EXPECT_EQ(Snapshot(world.Install()), expected);
    EXPECT_EQ(world.CountRequestsSettled(".zip", 1), 1);  // Version.zip alone
}

// A run that installs nothing leaves TEMP_DOWNLOAD and its Data folder for the next run, emptied
// of what it fetched; a link in the Data folder's place is removed, never emptied through.
TEST_F(VersionProcessTest, ACurrentInstallKeepsTheWorkFoldersEmptyAndNeverEntersALinkInTheirPlace) {
    ASSERT_TRUE(world.Publish(FirstRelease()));
    const std::string outside = world.Root() + "/outside";
    ASSERT_TRUE(kxtest::WriteFile(outside + "/precious.dat", "not the update's"));
    std::filesystem::create_directories(world.Install() + "/TEMP_DOWNLOAD");
    std::filesystem::create_directory_symlink(outside, world.Install() + "/TEMP_DOWNLOAD/Data");
    // The first run meets the link and has to replace it with a real folder. The second meets the
    // folder the first one left and has to keep it, empty.
    for (int run = 0; run < 2; ++run) {
        auto process = MakeProcess();
        EXPECT_TRUE(Run(*process)) << lastReports;
        EXPECT_EQ(kxtest::ReadFile(outside + "/precious.dat"), "not the update's");
        const std::string data = world.Install() + "/TEMP_DOWNLOAD/Data";
        // symlink_status looks at the entry itself. A plain status call would follow a link and
        // report a folder in both cases.
        EXPECT_EQ(std::filesystem::symlink_status(data).type(),
                  std::filesystem::file_type::directory);
        EXPECT_TRUE(std::filesystem::is_empty(data));
    }
    EXPECT_EQ(world.CountRequestsSettled("Version.zip", 2), 2);
}

TEST_F(VersionProcessTest, ChangedFilesAreInstalledAndUnlistedOnesDeletedAfterwards) {
    // A leftover in the work folder must neither be installed nor keep the folder from being
    // removed at the end.
    kxtest::WriteFile(world.Install() + "/TEMP_DOWNLOAD/stale.bin", "left from an old run");
    auto process = MakeProcess();
    EXPECT_TRUE(Run(*process)) << lastReports;
    EXPECT_EQ(InstallFile("Quorvex Zentiq"), "program 2");
    EXPECT_EQ(InstallFile("Data/Menu.dat"), "menu 2 is longer");
    EXPECT_EQ(InstallFile("Sound/Alert.wav"), "sound 2");
    EXPECT_EQ(InstallFile("Screen/Scr2001.so"), "screen 1");
    EXPECT_FALSE(std::filesystem::exists(world.Install() + "/Data/Old.dat"));
    struct stat info {};
    ASSERT_EQ(::stat((world.Install() + "/Quorvex Zentiq").c_str(), &info), 0);
    // The mask drops the file type bits, which st_mode also holds. The program must still be
    // executable after it has been replaced.
    EXPECT_EQ(info.st_mode & 0777, 0755u);
    // Unchanged files are not fetched; the Version.dat record never is.
    EXPECT_EQ(world.CountRequests("Scr2001.zip"), 0);
    EXPECT_EQ(world.CountRequests("libKXCommonLib.zip"), 0);
    EXPECT_EQ(world.CountRequestsSettled("Version.zip", 1), 1);
    EXPECT_EQ(world.CountRequests("Version.dat"), 0);
    // The local list is the server's now, with its manifest.
    auto list = ReadVersionList(world.Install() + "/Data/Version.dat");
    ASSERT_TRUE(list);
    EXPECT_EQ(list->header1, "2");
    auto manifest = ReadInstallManifest(world.Install(), world.PublicKey());
    ASSERT_TRUE(manifest) << manifest.error().message;
    EXPECT_EQ(manifest->serial, 2u);
    EXPECT_FALSE(std::filesystem::exists(world.Install() + "/TEMP_DOWNLOAD"));
    EXPECT_FALSE(process->LauncherReplaced());
    EXPECT_EQ(process->Texts().back(), "ダウンロード完了。");
}

TEST_F(VersionProcessTest, ANewLauncherWaitsInTheWorkFolderForTheRestartTool) {
    ReleaseSpec spec = SecondRelease();
    // The launcher is the program that performs the update, so its new version is fetched and
    // checked but not put in place by the run. LauncherReplaced tells the caller that a swap is
    // due.
    spec.files.push_back({"/", "VARENDA DodivId", "launcher 2", "2", 0755});
    ASSERT_TRUE(world.Publish(spec));
    auto process = MakeProcess();
    EXPECT_TRUE(Run(*process));
    EXPECT_TRUE(process->LauncherReplaced());
    EXPECT_FALSE(std::filesystem::exists(world.Install() + "/VARENDA DodivId"));
    const std::string waiting = world.Install() + "/TEMP_DOWNLOAD/VARENDA DodivId";
    EXPECT_EQ(kxtest::ReadFile(waiting), "launcher 2");
    // The installed manifest vouches for it, and the next start keeps it.
    auto manifest = ReadInstallManifest(world.Install(), world.PublicKey());
    ASSERT_TRUE(manifest);
    const ManifestEntry* entry = manifest->FindFile("/", "VARENDA DodivId");
    ASSERT_NE(entry, nullptr);
    EXPECT_TRUE(CheckFileAgainst(*entry, waiting));
    // The install now has the served header, so this run has nothing to fetch. It must still spare
    // the waiting launcher when it empties the work folder.
    auto next = MakeProcess();
    EXPECT_TRUE(Run(*next));
    EXPECT_EQ(kxtest::ReadFile(waiting), "launcher 2");
    // The swap never happened (the restart tool failed): the next start hands over to the
    // restart tool again instead of leaving the new launcher waiting for ever.
    EXPECT_TRUE(next->LauncherReplaced());
    // Once the launcher in place is the one the manifest names, the waiting copy goes.
    kxtest::WriteFile(world.Install() + "/VARENDA DodivId", "launcher 2");
    auto swapped = MakeProcess();
    EXPECT_TRUE(Run(*swapped));
    EXPECT_FALSE(swapped->LauncherReplaced());
    EXPECT_FALSE(std::filesystem::exists(waiting));
}

// A fresh install is the build's image: its version list and its unsigned manifest, written by
// the build's step. The first update already refuses a release older than the image.
TEST_F(VersionProcessTest, AFreshInstallRefusesAnOlderReleaseFromItsFirstUpdate) {
    // The install is built up from nothing because MakeInstall is not what is tested here. Only
    // the files are written first; the list and the manifest must come from the script.
    std::filesystem::remove_all(world.Install());
    for (const ReleaseFile& file : FirstRelease().files)
        kxtest::WriteFile(world.Install() + file.folder + file.name, file.text);
    // The last argument is the serial of the image, 3. It becomes the lowest release that this
    // install accepts.
    const kxtest::PythonResult image = kxtest::runPython(
        {std::string(KX_SOURCE_DIR) + "/make_version_list.py", world.Install(), "1.0.0", "3"}, "");
    ASSERT_EQ(image.exitCode, 0) << image.errors;
    EXPECT_FALSE(std::filesystem::exists(world.Install() + "/Data/Version.manifest.sig"));
    // Added after the script has run, so that the install trusts the test server and knows its
    // address. The snapshot follows, so both count as part of the expected state.
    kxtest::WriteFile(world.Install() + "/Data/g-cacert.pem", kxtest::ReadFile(world.CaFile()));
    world.WriteSystemIni();
    const auto before = Snapshot(world.Install());

    // Release 2 of the served world is older than the image's release 3.
    auto older = MakeProcess();
    // MakeProcess sets the launcher's own release to 1, which would allow release 2. The refusal
    // can therefore come only from the serial 3 in the unsigned manifest.
    EXPECT_FALSE(Run(*older));
    ASSERT_FALSE(older->Reports().empty());
    EXPECT_EQ(older->Reports().back().first, kMsgVerifyFailed);
    EXPECT_EQ(Snapshot(world.Install(), {"TEMP_DOWNLOAD"}), before);

    ReleaseSpec newer = SecondRelease();
    // One above the image's 3, so the same files that were refused before are now accepted.
    newer.serial = 4;
    ASSERT_TRUE(world.Publish(newer));
    auto process = MakeProcess();
    EXPECT_TRUE(Run(*process)) << process->ReportsText();
    EXPECT_EQ(InstallFile("Quorvex Zentiq"), "program 2");
    EXPECT_EQ(InstallFile("Screen/Scr2001.so"), "screen 1");
    EXPECT_FALSE(std::filesystem::exists(world.Install() + "/Data/Old.dat"));
    auto manifest = ReadInstallManifest(world.Install(), world.PublicKey());
    ASSERT_TRUE(manifest) << manifest.error().message;
    EXPECT_EQ(manifest->serial, 4u);
}

// No release older than the launcher's own or the install manifest's is installed, whichever is
// higher. An install whose manifest was missing or damaged used to take any signed release, an
// old one included; that manifest is now named in the log, and the launcher's release holds.
TEST_F(VersionProcessTest, AnInstallNeverGoesBackBelowTheLauncherOrItsManifest) {
    enum class Manifest { Kept, Missing, Damaged };
    struct Case {
        const char* what;
        Manifest manifest;
        int installed;  // the install's release
        uint64_t launcher;
        int served;
        bool installs;
    };
    // The lowest accepted serial is the higher one of launcher and readable manifest. With 3 and 5
    // it is 5, so 4 is refused; with 7 and 5 it is 7, so 6 is refused. An equal serial passes, as
    // the case with 5 everywhere shows.
    const Case cases[] = {
        {"no manifest", Manifest::Missing, 5, 5, 2, false},
        {"damaged manifest", Manifest::Damaged, 5, 5, 2, false},
        {"no manifest, a newer release", Manifest::Missing, 5, 5, 6, true},
        {"damaged manifest, the same release", Manifest::Damaged, 5, 5, 5, true},
        {"manifest below the launcher", Manifest::Kept, 3, 5, 4, false},
        {"manifest above the launcher", Manifest::Kept, 7, 5, 6, false},
    };
    for (const Case& c : cases) {
        ReleaseSpec installed = FirstRelease();
        installed.serial = c.installed;
        ASSERT_TRUE(world.MakeInstall(installed)) << c.what;
        const std::string manifestPath = world.Install() + "/Data/Version.manifest";
        if (c.manifest == Manifest::Missing)
            std::filesystem::remove(manifestPath);
        // The serial is a word where a number belongs, so the manifest cannot be read and gives no
        // lower limit.
        if (c.manifest == Manifest::Damaged)
            kxtest::WriteFile(manifestPath, "QZ-MANIFEST\t1\nSERIAL\tfive\n");
        ReleaseSpec served = SecondRelease();
        served.serial = c.served;
        ASSERT_TRUE(world.Publish(served)) << c.what;
        const auto before = Snapshot(world.Install(), {"TEMP_DOWNLOAD"});

        auto process = MakeProcess();
        // Replaces the 1 from MakeProcess. With that value the cases without a readable manifest
        // would accept release 2 over an install of release 5.
        process->SetReleaseSerial(c.launcher);
        EXPECT_EQ(Run(*process), c.installs) << c.what << " " << lastReports;
        if (c.installs) {
            EXPECT_EQ(InstallFile("Quorvex Zentiq"), "program 2") << c.what;
        } else {
            ASSERT_FALSE(process->Reports().empty()) << c.what;
            EXPECT_EQ(process->Reports().back().first, kMsgVerifyFailed) << c.what;
            EXPECT_EQ(Snapshot(world.Install(), {"TEMP_DOWNLOAD"}), before) << c.what;
        }
        // The manifest that cannot be read is named in the log.
        const std::vector<std::string> log = process->LogLines();
        // The full path is looked for instead of a wording, so the message may change as long as
        // it names the file. An intact manifest must not be mentioned at all.
        const bool named = std::any_of(log.begin(), log.end(), [&](const std::string& line) {
            return line.find(manifestPath) != std::string::npos;
        });
        EXPECT_EQ(named, c.manifest != Manifest::Kept) << c.what;
    }
}

TEST_F(VersionProcessTest, TheMaintenanceNoticeDecidesWhetherTheRunGoesOn) {
    struct Case {
        std::string file;
        std::string directLogin;
        bool result;
        std::string notice;  // "-": none
    };
    // The first character decides. 0 goes on, 1 stops and shows the text after it, and 2 or an
    // empty file stops without a notice. A 1 followed only by line breaks gets the default text.
    // DIRECT_LOGIN=1 goes on whatever the file says.
    const Case cases[] = {
        {"0", "", true, "-"},
        {"0\nignored", "", true, "-"},
        {"1本日は休止します。\n再開は明朝です。\n", "", false,
         "本日は休止します。\n再開は明朝です。\n"},
        {"1", "", false, std::string(kDefaultMaintenanceText)},
        {"1\n\n", "", false, std::string(kDefaultMaintenanceText)},
        {"2", "", false, "-"},
        {"", "", false, "-"},
        {"1休止", "1", true, "-"},
        {"", "1", true, "-"},
    };
    for (const Case& c : cases) {
        ReleaseSpec spec = SecondRelease();
        spec.maintenance = c.file;
        ASSERT_TRUE(world.Publish(spec));
        // The install already has the served release, so the result depends on the notice and not
        // on any file replacement.
        ASSERT_TRUE(world.MakeInstall(SecondRelease()));
        world.WriteSystemIni("", "TYPE=\nDIRECT_LOGIN=" + c.directLogin + "\n");
        auto process = MakeProcess();
        EXPECT_EQ(Run(*process), c.result) << c.file;
        const auto notices = process->Notices();
        if (c.notice == "-") {
            EXPECT_TRUE(notices.empty()) << c.file;
            EXPECT_FALSE(process->MaintenanceShown()) << c.file;
        } else {
            // Fatal, because the lines below read the first element.
            ASSERT_EQ(notices.size(), 1u) << c.file;
            EXPECT_EQ(notices[0].kind, NoticeKind::Maintenance);
            EXPECT_EQ(notices[0].caption, "クオルヴェクスZentiq");
            EXPECT_EQ(notices[0].text, c.notice);
            EXPECT_TRUE(process->MaintenanceShown());
        }
    }
}

TEST_F(VersionProcessTest, DirectLoginSkipsTheNoticeAndTheRunGoesOn) {
    ReleaseSpec spec = SecondRelease();
    // The same notice as in the table above, but the install is still at the first release. The
    // changed Menu.dat shows that the update did its work after the skipped notice.
    spec.maintenance = "1休止";
    ASSERT_TRUE(world.Publish(spec));
    world.WriteSystemIni("", "TYPE=\nDIRECT_LOGIN=1\n");
    auto process = MakeProcess();
    EXPECT_TRUE(Run(*process));
    EXPECT_EQ(InstallFile("Data/Menu.dat"), "menu 2 is longer");
}

TEST_F(VersionProcessTest, ThisInstallsProgramRunningForThisUserBlocksTheUpdate) {
    // A real program of the install: a copy of sleep named as the program.
    const std::string program = world.Install() + "/Quorvex Zentiq";
    ASSERT_TRUE(kxtest::WriteFile(program, kxtest::ReadFile("/bin/sleep")));
    ::chmod(program.c_str(), 0755);
    // The child becomes the copied program and sleeps for 30 s, longer than the check needs. If
    // the exec fails it leaves through _exit, so the test's own cleanup does not run a second time
    // in the child.
    const pid_t pid = ::fork();
    if (pid == 0) {
        ::execl(program.c_str(), "Quorvex Zentiq", "30", nullptr);
        ::_exit(127);
    }
    // Until its exec the child still runs the test binary and would not be recognised as the
    // program of the install.
    std::this_thread::sleep_for(100ms);
    const auto before = Snapshot(world.Install(), {"TEMP_DOWNLOAD"});
    // Built directly, because MakeProcess would replace the running check with one that always
    // answers false.
    auto process = std::make_unique<RecordingProcess>(world.Install());
    process->SetRetryPause(20ms);
    EXPECT_FALSE(Run(*process));
    ::kill(pid, SIGKILL);
    ::waitpid(pid, nullptr, 0);
    const auto notices = process->Notices();
    ASSERT_EQ(notices.size(), 1u);
    EXPECT_EQ(notices[0].kind, NoticeKind::ProgramRunning);
    EXPECT_EQ(notices[0].text, std::string(kProgramRunningText));
    EXPECT_EQ(Snapshot(world.Install(), {"TEMP_DOWNLOAD"}), before);
    // Another install's copy of the same program does not count.
    EXPECT_FALSE(ProgramRunsFromInstall(world.Root()));
}

// Sets or clears the immutable flag, which stops even root from adding a file to a folder.
bool SetImmutable(const std::string& path, bool on) {
    // O_DIRECTORY makes the call fail for anything but a folder, so a wrong path changes nothing.
    const int fd = ::open(path.c_str(), O_RDONLY | O_DIRECTORY);
    if (fd < 0)
        return false;
    // The present flags are read first and only one bit is changed, so the others survive. If
    // reading fails, && keeps the write from happening. File systems without these flags and users
    // without the right give false, and the callers then skip their test.
    int flags = 0;
    bool done = ::ioctl(fd, FS_IOC_GETFLAGS, &flags) == 0;
    flags = on ? (flags | FS_IMMUTABLE_FL) : (flags & ~FS_IMMUTABLE_FL);
    done = done && ::ioctl(fd, FS_IOC_SETFLAGS, &flags) == 0;
    ::close(fd);
    return done;
}

TEST_F(VersionProcessTest, AFailureMidwayRestoresTheInstallByteForByte) {
    // The program in / is replaced first; the read-only Screen folder then refuses its new file.
    ReleaseSpec spec = SecondRelease();
    spec.files.push_back({"/Screen/", "Scr9999.so", "new screen", "2"});
    ASSERT_TRUE(world.Publish(spec));
    const std::string screens = world.Install() + "/Screen";
    // Root ignores permission bits, so mode 0555 would not stop it and the immutable flag is
    // needed. Other users cannot set that flag, but for them the mode is enough.
    const bool root = ::geteuid() == 0;
    if (root ? !SetImmutable(screens, true) : ::chmod(screens.c_str(), 0555) != 0)
        GTEST_SKIP() << "cannot make a folder read-only here";
    const auto before = Snapshot(world.Install(), {"TEMP_DOWNLOAD"});
    auto process = MakeProcess();
    // The result is kept and checked later, so that the folder is made writable again before an
    // assertion can leave the test. Otherwise the temporary install could not be removed.
    const bool result = Run(*process);
    if (root)
        SetImmutable(screens, false);
    else
        ::chmod(screens.c_str(), 0755);
    EXPECT_FALSE(result);
    EXPECT_EQ(Snapshot(world.Install(), {"TEMP_DOWNLOAD"}), before);
    ASSERT_FALSE(process->Reports().empty());
    EXPECT_EQ(process->Reports().back().first, kMsgInstallFailed);
    // After a complete restore the backups have no further use. They stay only when something
    // could not be put back, as AFailedRestoreKeepsTheBackupsAndSaysSo shows.
    EXPECT_FALSE(std::filesystem::exists(world.Install() + "/TEMP_DOWNLOAD/Backup"));
}

// Sets or clears the append-only flag: files can be added to such a folder but not removed.
bool SetAppendOnly(const std::string& path, bool on) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_DIRECTORY);
    if (fd < 0)
        return false;
    int flags = 0;
    // Works like SetImmutable: only one bit changes, and nothing is written when the present flags
    // could not be read.
    bool done = ::ioctl(fd, FS_IOC_GETFLAGS, &flags) == 0;
    flags = on ? (flags | FS_APPEND_FL) : (flags & ~FS_APPEND_FL);
    done = done && ::ioctl(fd, FS_IOC_SETFLAGS, &flags) == 0;
    ::close(fd);
    return done;
}

// A restore that failed once emptied the backup list all the same and said nothing.
TEST_F(VersionProcessTest, AFailedRestoreKeepsTheBackupsAndSaysSo) {
    // Sound/Alert.wav is new and lands in a folder that keeps what is added to it; the
    // read-only Screen folder then refuses Scr9999.so, and the new sound cannot be taken back.
    ReleaseSpec spec = SecondRelease();
    spec.files.push_back({"/Screen/", "Scr9999.so", "new screen", "2"});
    ASSERT_TRUE(world.Publish(spec));
    const std::string sounds = world.Install() + "/Sound";
    const std::string screens = world.Install() + "/Screen";
    // The first release has no Sound folder. It has to exist before the run so that it can be
    // given the flag.
    std::filesystem::create_directories(sounds);
    // Both flags are needed for the scene. If only the first could be set, it is cleared again
    // before the skip, or the folder could not be deleted with the test's files.
    if (!SetAppendOnly(sounds, true) || !SetImmutable(screens, true)) {
        SetAppendOnly(sounds, false);
        GTEST_SKIP() << "cannot set file attributes here";
    }
    auto process = MakeProcess();
    const bool result = Run(*process);
    // Both flags go before the first check, for the same reason: a fatal assertion must not leave
    // a folder that cannot be removed.
    SetImmutable(screens, false);
    SetAppendOnly(sounds, false);
    EXPECT_FALSE(result);
    const auto reports = process->Reports();
    ASSERT_GE(reports.size(), 2u);
    // The order is part of the rule: first the reason why the install stopped, then the restore
    // that failed after it. The size check above keeps the index valid.
    EXPECT_EQ(reports[reports.size() - 2].first, kMsgInstallFailed);
    EXPECT_EQ(reports.back().first, kMsgRestoreFailed);
    // What could be put back was put back; the backups stay, marked, for the next run.
    EXPECT_EQ(InstallFile("Quorvex Zentiq"), "program 1");
    EXPECT_EQ(InstallFile("Data/Menu.dat"), "menu 1");
    // The marker sets these backups apart from ordinary leftovers, since the work folder is
    // otherwise emptied at each start.
    EXPECT_TRUE(std::filesystem::exists(world.Install() + "/TEMP_DOWNLOAD/Backup/RESTORE_PENDING"));
    EXPECT_FALSE(VersionMessageText(kMsgRestoreFailed).empty());
}

// A backup that failed once went on to replace the files all the same.
TEST_F(VersionProcessTest, AFailedBackupAbortsBeforeAnyReplacement) {
    // Sound/Alert.wav is new in the second release; a folder in its place cannot be backed up.
    std::filesystem::create_directories(world.Install() + "/Sound/Alert.wav/inside");
    const auto before = Snapshot(world.Install(), {"TEMP_DOWNLOAD"});
    auto process = MakeProcess();
    EXPECT_FALSE(Run(*process));
    // The program and Menu.dat also change in this release. Their old contents show that the
    // failed backup stopped the run before the first file was replaced.
    EXPECT_EQ(Snapshot(world.Install(), {"TEMP_DOWNLOAD"}), before);
    ASSERT_FALSE(process->Reports().empty());
    EXPECT_EQ(process->Reports().back().first, kMsgInstallFailed);
}

// Delete paths of the local list once went unchecked.
TEST_F(VersionProcessTest, UnlistedRecordsOutsideTheInstallAreNeverDeleted) {
    // The root is the parent of the install, so this is the file that /../victim.txt would reach.
    kxtest::WriteFile(world.Root() + "/victim.txt", "outside");
    kxtest::WriteFile(world.Install() + "/User/zq100001/settings.ini", "user data");
    std::string list = kxtest::ReadFile(world.Install() + "/Data/Version.dat");
    // The server's list has neither record, so to the update both look like Old.dat: files of the
    // old release that the new one dropped. The sizes match the real contents, 7 bytes for
    // "outside" and 9 for "user data", so only the path rules protect them.
    list += "victim.txt\t/../\t1\t0\t0\t7\t7\n";
    list += "settings.ini\t/User/zq100001/\t1\t0\t0\t9\t9\n";
    kxtest::WriteFile(world.Install() + "/Data/Version.dat", list);
    auto process = MakeProcess();
    // The forbidden records are passed over without making the update fail.
    EXPECT_TRUE(Run(*process));
    EXPECT_EQ(kxtest::ReadFile(world.Root() + "/victim.txt"), "outside");
    EXPECT_EQ(InstallFile("User/zq100001/settings.ini"), "user data");
    // Shows that the deletion step did run, so the two files above were spared by the path rules
    // and not because nothing was deleted.
    EXPECT_FALSE(std::filesystem::exists(world.Install() + "/Data/Old.dat"));
}

}  // namespace
}  // namespace launcher::update::test
