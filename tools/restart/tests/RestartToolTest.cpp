#include <gtest/gtest.h>
#include <openssl/evp.h>
#include <openssl/sha.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "KXVodazarevApp.h"
#include "LauncherProcesses.h"
#include "kxtest/TempDir.h"
#include "platform/ui/MessageBox.h"

extern char** environ;

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;
using std::chrono::milliseconds;

// Two lower-case digits a byte, with a leading zero where needed: the bytes 0x0a 0xff give "0aff".
// The buffer holds the two digits and the terminating zero.
std::string Hex(const unsigned char* bytes, std::size_t size) {
    std::string text;
    char digits[3];
    for (std::size_t i = 0; i < size; ++i) {
        std::snprintf(digits, sizeof digits, "%02x", bytes[i]);
        text += digits;
    }
    return text;
}

std::string Sha256(const std::string& bytes) {
    unsigned char digest[SHA256_DIGEST_LENGTH];
    SHA256(reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size(), digest);
    return Hex(digest, sizeof digest);
}

// A release key made for the test: signs manifests the install then trusts ([VERSION]
// PUBLIC_KEY).
class ReleaseKey {
public:
    // Key generation allocates the key because key_ starts as null. The context is needed only for
    // that and is freed at once; the key lives until the destructor.
    ReleaseKey() {
        EVP_PKEY_CTX* context = EVP_PKEY_CTX_new_id(EVP_PKEY_ED25519, nullptr);
        EVP_PKEY_keygen_init(context);
        EVP_PKEY_keygen(context, &key_);
        EVP_PKEY_CTX_free(context);
    }
    ~ReleaseKey() { EVP_PKEY_free(key_); }
    // A copy would hold the same key pointer and free it a second time.
    ReleaseKey(const ReleaseKey&) = delete;
    ReleaseKey& operator=(const ReleaseKey&) = delete;

    // The raw key is 32 bytes, so the text is 64 hex digits long.
    std::string PublicHex() const {
        unsigned char raw[32];
        std::size_t size = sizeof raw;
        EVP_PKEY_get_raw_public_key(key_, raw, &size);
        return Hex(raw, size);
    }
    // Ed25519 does its own hashing, so no digest is named and the whole text is signed in one
    // call. The 64 signature bytes are returned raw and may contain zeros, hence the string built
    // with an explicit length.
    std::string Sign(const std::string& bytes) const {
        EVP_MD_CTX* context = EVP_MD_CTX_new();
        EVP_DigestSignInit(context, nullptr, nullptr, nullptr, key_);
        unsigned char signature[64];
        std::size_t size = sizeof signature;
        EVP_DigestSign(context, signature, &size,
                       reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size());
        EVP_MD_CTX_free(context);
        return std::string(reinterpret_cast<char*>(signature), size);
    }

private:
    EVP_PKEY* key_ = nullptr;
};

std::string ReadWhole(const std::string& path) {
    return kxtest::ReadFile(path);
}

// The launcher file as a short text for failure messages: the stand-in program or what a test
// wrote.
std::string Describe(const std::string& bytes) {
    // rfind with position 0 can match only at the start, which makes it a prefix test. The literal
    // is in two parts because "\x7fELF" in one piece would take the E as a further hex digit.
    return bytes.rfind(
               "\x7f"
               "ELF",
               0) == 0
               ? "<the stand-in program>"
               : bytes;
}

// A child process of the test, ended and reaped on destruction.
class Child {
public:
    // The argv pointers borrow from the caller's strings, which need to live only until
    // posix_spawn returns. The first argument doubles as the path of the program, and no search
    // path is used.
    explicit Child(const std::vector<std::string>& arguments) {
        std::vector<char*> argv;
        for (const std::string& argument : arguments)
            argv.push_back(const_cast<char*>(argument.c_str()));
        argv.push_back(nullptr);
        // The destructor relies on this -1 to skip a child that never started; kill with pid -1
        // would signal every process the user may signal.
        if (::posix_spawn(&pid_, argv[0], nullptr, nullptr, argv.data(), environ) != 0)
            pid_ = -1;
    }
    ~Child() {
        if (pid_ > 0) {
            ::kill(pid_, SIGKILL);
            ::waitpid(pid_, nullptr, 0);
        }
    }
    // Two owners of one pid would kill and reap it twice, the second time perhaps hitting a reused
    // id.
    Child(const Child&) = delete;
    Child& operator=(const Child&) = delete;
    pid_t pid() const { return pid_; }
    // True while the process has not ended (a zombie counts as ended).
    bool Alive() const {
        // A line such as "1234 (VARENDA DodivId) S" is read. The name contains a space, so it is
        // scanned up to the closing parenthesis rather than as a word. A child killed by the tool
        // stays a zombie with state Z until the destructor reaps it, so its entry in /proc is
        // still there.
        std::FILE* stat = std::fopen(("/proc/" + std::to_string(pid_) + "/stat").c_str(), "r");
        if (!stat)
            return false;
        int pid = 0;
        char name[256] = {};
        char state = 0;
        const int read = std::fscanf(stat, "%d (%255[^)]) %c", &pid, name, &state);
        std::fclose(stat);
        return read == 3 && state != 'Z' && state != 'X';
    }

private:
    pid_t pid_ = -1;
};

// Polls every 5 ms and looks only at whether the file exists, not at what is in it.
bool WaitForFile(const std::string& path, milliseconds limit) {
    const Clock::time_point deadline = Clock::now() + limit;
    while (Clock::now() < deadline) {
        if (fs::exists(path))
            return true;
        std::this_thread::sleep_for(milliseconds(5));
    }
    return false;
}

// A test install: the stand-in as its launcher and its program, and a new launcher in
// TEMP_DOWNLOAD listed in a manifest signed with the test's key.
class RestartToolTest : public ::testing::Test {
protected:
    void SetUp() override {
        ::chmod(readyFolder.path().c_str(), 0777);
        MakeInstall(install.path());
    }

    // Static and given a folder, so a test can build a second install beside the fixture's own.
    // Real copies matter here: each install's launcher gets its own inode, which is what the tool
    // compares to tell the installs apart.
    static void MakeInstall(const std::string& folder) {
        for (const char* name : {"VARENDA DodivId", "Quorvex Zentiq"}) {
            fs::copy_file(KX_STAND_IN_PROGRAM, folder + "/" + name,
                          fs::copy_options::overwrite_existing);
            ::chmod((folder + "/" + name).c_str(), 0755);
        }
        ::chmod(folder.c_str(), 0755);
    }

    // The new launcher and the manifest that lists it with the digest of listedBytes.
    void LeaveNewLauncher(const std::string& bytes, const std::string& listedBytes) {
        // The file gets bytes while the manifest describes listedBytes; passing two different
        // texts therefore gives a validly signed manifest that the file does not match.
        ASSERT_TRUE(kxtest::WriteFile(install.file("TEMP_DOWNLOAD/VARENDA DodivId"), bytes));
        ASSERT_TRUE(kxtest::WriteFile(install.file("TEMP_DOWNLOAD/VARENDA DodivId.zip"), "zip"));
        // The fields are separated by tabs: folder, name, size, digest. For listedBytes "good" the
        // FILE line carries the size 4 and the SHA-256 of those four bytes.
        const std::string manifest = "QZ-MANIFEST\t1\nSERIAL\t7\nFILE\t/\tVARENDA DodivId\t" +
                                     std::to_string(listedBytes.size()) + "\t" +
                                     Sha256(listedBytes) + "\n";
        ASSERT_TRUE(kxtest::WriteFile(install.file("Data/Version.manifest"), manifest));
        // The signature covers the exact bytes written above, so any change to the manifest text
        // has to be made before this call.
        ASSERT_TRUE(
            kxtest::WriteFile(install.file("Data/Version.manifest.sig"), key.Sign(manifest)));
        ASSERT_TRUE(kxtest::WriteFile(install.file("Config/System.ini"),
                                      "[VERSION]\nPUBLIC_KEY=" + key.PublicHex() + "\n"));
    }

    // A running stand-in of the launcher file of folder; it has set itself up when this returns.
    std::unique_ptr<Child> StartLauncher(const std::string& folder,
                                         std::vector<std::string> options) {
        const std::string ready = readyFolder.file("ready" + std::to_string(++started_));
        std::vector<std::string> arguments{folder + "/VARENDA DodivId"};
        arguments.insert(arguments.end(), options.begin(), options.end());
        arguments.push_back("--ready");
        arguments.push_back(ready);
        auto child = std::make_unique<Child>(arguments);
        // EXPECT and not ASSERT, since ASSERT returns without a value and this method has to
        // return the child.
        EXPECT_TRUE(WaitForFile(ready, milliseconds(5000))) << "the stand-in did not start";
        return child;
    }

    // Bounds the ending of launchers to 100 + 300 + 2000 = 2400 ms in place of the default 4000
    // ms.
    int32_t RunTool(CKXVodazarevApp& app) {
        app.SetDeadlines({milliseconds(100), milliseconds(300), milliseconds(2000)});
        app.InitInstance();
        return 0;
    }

    kxtest::TempDir install;
    kxtest::TempDir readyFolder;
    ReleaseKey key;
    int started_ = 0;
    platform::ui::ScriptedMessageBoxRunner boxes;
    // Declared after boxes, which it refers to: members are destroyed in reverse order, so the
    // runner is uninstalled while boxes still exists.
    platform::ui::ScopedMessageBoxRunner useBoxes{boxes};
};

TEST_F(RestartToolTest, WithTheLauncherGoneTheNewOneIsSwappedInAndTheProgramStarts) {
    // Plain text is enough for the new launcher, because the tool checks and renames it but does
    // not run it.
    const std::string fresh = "#new launcher build\n";
    LeaveNewLauncher(fresh, fresh);
    CKXVodazarevApp app(install.path());
    const Clock::time_point start = Clock::now();
    RunTool(app);
    // With no launcher found the tool skips even the 100 ms grace time; the limit leaves room for
    // the swap and the start.
    EXPECT_LT(Clock::now() - start, milliseconds(500)) << "nothing to wait for";
    EXPECT_EQ(app.EndOutcome().found, 0);
    EXPECT_EQ(app.SwapError(), "");
    EXPECT_TRUE(boxes.shown().empty());
    EXPECT_EQ(Describe(ReadWhole(install.file("VARENDA DodivId"))), fresh);
    // The test sets no mode on the new file, so this checks the chmod done by the swap.
    EXPECT_EQ(fs::status(install.file("VARENDA DodivId")).permissions() & fs::perms::owner_exec,
              fs::perms::owner_exec);
    // rmdir removes only an empty folder, so its absence shows that both the launcher and the
    // archive have left it.
    EXPECT_FALSE(fs::exists(install.file("TEMP_DOWNLOAD"))) << "copy and archive removed";
    // The program was started as a process of its own with "/OK" alone.
    ASSERT_TRUE(WaitForFile(install.file("Quorvex Zentiq.started"), milliseconds(5000)));
    EXPECT_EQ(ReadWhole(install.file("Quorvex Zentiq.started")), "/OK\n");
}

// A missing or altered new launcher keeps the old one, says "Copy Error!" and still starts the
// program.
TEST_F(RestartToolTest, ASwapThatCannotBeDoneKeepsTheOldLauncherAndStartsTheProgram) {
    // Taken before the first case; each later case also relies on the earlier ones having left
    // this file alone.
    const std::string old = ReadWhole(install.file("VARENDA DodivId"));
    struct Case {
        const char* what;
        std::string bytes;  // the file left in TEMP_DOWNLOAD; empty: none
        std::string listed;
    };
    // The cases fail at different checks. "missing" ends at the lstat; "evil" and "good" are both
    // 4 bytes long, so only the digest tells them apart; "good+" has 5 bytes where the manifest
    // lists 4.
    for (const Case& c : {Case{"missing", "", "listed"}, Case{"altered", "evil", "good"},
                          Case{"longer", "good+", "good"}}) {
        fs::remove_all(install.file("TEMP_DOWNLOAD"));
        // An empty text stands for no file: a placeholder is written and removed again, so the
        // archive and the signed manifest are there as in the other cases.
        LeaveNewLauncher(c.bytes.empty() ? "x" : c.bytes, c.listed);
        if (c.bytes.empty())
            fs::remove(install.file("TEMP_DOWNLOAD/VARENDA DodivId"));
        std::vector<std::string> started;
        CKXVodazarevApp app(install.path());
        // Records the call instead of starting a process. It returns true, so the start adds no
        // message box of its own to the one counted below.
        app.SetProgramStarter([&started](const std::string& program,
                                         const std::vector<std::string>& arguments,
                                         const std::string&) {
            started.push_back(program + " " + arguments.at(0));
            return true;
        });
        // The recorded boxes add up over the cases, so each case compares with the count before
        // its run.
        const std::size_t before = boxes.shown().size();
        RunTool(app);
        ASSERT_EQ(boxes.shown().size(), before + 1) << c.what;
        EXPECT_EQ(boxes.shown().back().request.text, kCopyErrorText) << c.what;
        EXPECT_NE(app.SwapError(), "") << c.what;
        // Compared inside EXPECT_TRUE, so a failure does not print the whole binary.
        EXPECT_TRUE(ReadWhole(install.file("VARENDA DodivId")) == old) << c.what;
        // Comparing the whole vector also shows that the program was started exactly once.
        EXPECT_EQ(started, std::vector<std::string>{install.file("Quorvex Zentiq") + " /OK"})
            << c.what;
    }
}

TEST_F(RestartToolTest, AProgramThatCannotStartIsReported) {
    LeaveNewLauncher("new", "new");
    // The built-in starter stays in place here, so the failure comes from really trying to start a
    // file that is gone.
    fs::remove(install.file("Quorvex Zentiq"));
    CKXVodazarevApp app(install.path());
    RunTool(app);
    // The swap itself succeeds, so the one box can only be the start failure.
    ASSERT_EQ(boxes.shown().size(), 1u);
    EXPECT_EQ(boxes.shown()[0].request.text, kProgramStartFailedText);
}

// Only this install's launcher of this user is ended: SIGTERM first, SIGKILL when it ignores
// that, all within the deadlines. A launcher of another install and one of another user are left
// running. (The tool used to end the first process of the launcher's name it found, of any
// install or user.)
TEST_F(RestartToolTest, OnlyThisInstallsLauncherOfThisUserIsEndedWithinTheDeadlines) {
    kxtest::TempDir other;
    MakeInstall(other.path());
    // Ignoring SIGTERM forces the tool through all its stages up to SIGKILL.
    auto stubborn = StartLauncher(install.path(), {"--ignore-term"});
    auto otherInstall = StartLauncher(other.path(), {"--ignore-term"});
    std::unique_ptr<Child> otherUser;
    if (::getuid() == 0)
        otherUser = StartLauncher(install.path(), {"--as-user", "65534"});

    // Comparing the full list proves both that the right process is found and that the others are
    // not.
    EXPECT_EQ(restart::FindInstallLaunchers(install.path()), std::vector<pid_t>{stubborn->pid()});
    const Clock::time_point start = Clock::now();
    const restart::EndOutcome outcome = restart::EndInstallLaunchers(
        install.path(), {milliseconds(100), milliseconds(300), milliseconds(2000)});
    const auto took = Clock::now() - start;
    EXPECT_EQ(outcome.found, 1);
    // The counters are not exclusive: a process that outlives SIGTERM is counted here and again
    // under killed.
    EXPECT_EQ(outcome.terminated, 1);
    EXPECT_EQ(outcome.killed, 1);
    EXPECT_TRUE(outcome.allGone);
    // The child has not been reaped yet, so it is a zombie here, which counts as ended for the
    // tool and for Alive alike.
    EXPECT_FALSE(stubborn->Alive());
    // The sum of the deadlines given above: 100 + 300 + 2000 = 2400.
    EXPECT_LT(took, milliseconds(2400)) << "bounded by the three deadlines";
    EXPECT_GE(took, milliseconds(400)) << "SIGKILL only after the grace and SIGTERM deadlines";
    EXPECT_TRUE(otherInstall->Alive()) << "another install's launcher is left alone";
    if (otherUser) {
        EXPECT_TRUE(otherUser->Alive()) << "another user's launcher is left alone";
    }
}

TEST_F(RestartToolTest, ALauncherThatHeedsSigtermIsNotKilled) {
    auto launcher = StartLauncher(install.path(), {});
    // The long SIGTERM deadline costs no time, since the wait returns as soon as the process ends;
    // it only keeps a slow machine from reaching SIGKILL.
    const restart::EndOutcome outcome = restart::EndInstallLaunchers(
        install.path(), {milliseconds(50), milliseconds(3000), milliseconds(1000)});
    EXPECT_EQ(outcome.found, 1);
    EXPECT_EQ(outcome.terminated, 1);
    EXPECT_EQ(outcome.killed, 0);
    EXPECT_FALSE(launcher->Alive());
}

// The whole tool with a lingering launcher: it waits, ends it, swaps and starts the program.
TEST_F(RestartToolTest, TheToolEndsALingeringLauncherBeforeTheSwap) {
    auto stubborn = StartLauncher(install.path(), {"--ignore-term"});
    LeaveNewLauncher("new build", "new build");
    std::vector<std::string> started;
    CKXVodazarevApp app(install.path());
    // Only the program's path is recorded; the argument is checked by the tests above.
    app.SetProgramStarter([&started](const std::string& program, const std::vector<std::string>&,
                                     const std::string&) {
        started.push_back(program);
        return true;
    });
    RunTool(app);
    EXPECT_FALSE(stubborn->Alive());
    EXPECT_EQ(app.EndOutcome().killed, 1);
    // The new text under the launcher's name shows that the swap went through after the old
    // process was killed.
    EXPECT_EQ(Describe(ReadWhole(install.file("VARENDA DodivId"))), "new build");
    EXPECT_EQ(started.size(), 1u);
    EXPECT_TRUE(boxes.shown().empty());
}

}  // namespace
