/*
 * Tests the checks on proxy hosts, ports and whole settings, then the paths at which the settings
 * file is looked for, and last the reading and writing of its [PROXY] section on disk. The input
 * tests only pass strings in and look at the verdict. The folder test changes HOME and
 * XDG_DATA_HOME, which the whole process shares, so its fixture saves them before the body runs
 * and puts them back after. Each file test works in its own temporary directory and reads back
 * through ReadProxySetting what WriteProxySetting or a hand-written file put there.
 */
#include "platform/core/ProxySettings.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "kxtest/TempDir.h"

namespace {

namespace fs = std::filesystem;

TEST(ProxyInputTest, HostNamesAndAddresses) {
    for (const char* good : {"proxy", "proxy.example.co.jp", "a-b.c1", "127.0.0.1", "10.0.0.254",
                             "::1", "[fe80::1]", "2001:db8::8a2e:370:7334", "xn--eckwd4c7c.jp"})
        EXPECT_TRUE(platform::IsValidProxyHost(good)) << good;
    // A DNS label may have at most 63 characters, so 64 is the shortest one that is too long.
    const std::string longLabel(64, 'a');
    for (const std::string& bad : std::vector<std::string>{
             "", " proxy", "proxy host", "proxy\nSERVER=evil", "http://proxy", "proxy:8080",
             "-proxy", "proxy-.com", "a..b", "proxy.", "1.2.3.999", "256.0.0.1", "[proxy]",
             longLabel + ".com", "prox;y", "ぷろきし"})
        EXPECT_FALSE(platform::IsValidProxyHost(bad)) << bad;
}

TEST(ProxyInputTest, Ports) {
    // Leading zeros are accepted within five digits: 00080 passes.
    for (const char* good : {"1", "80", "8080", "65535", "00080"})
        EXPECT_TRUE(platform::IsValidProxyPort(good)) << good;
    // 65536 is one more than 16 bits can hold.
    for (const char* bad : {"", "0", "65536", "99999", "-1", "+80", " 80", "80a", "123456", "8.0"})
        EXPECT_FALSE(platform::IsValidProxyPort(bad)) << bad;
}

TEST(ProxyInputTest, ProperSettingsAreWhatTheProgramTakesOver) {
    struct Case {
        platform::ProxySetting setting;
        bool proper;
    };
    // The type must be 0 or 1. Type 1 passes with server and port both empty, but once they are
    // filled in, a bad host or port makes the whole setting improper.
    const std::vector<Case> cases = {
        {{"0", "", ""}, true},
        {{"1", "proxy.example.jp", "8080"}, true},
        {{"0", "proxy.example.jp", "8080"}, true},  // an earlier server kept with no proxy
        {{"1", "", ""}, true},                      // saved with empty edits
        {{"2", "", ""}, false},
        {{"", "", ""}, false},
        {{"1", "evil host", "1"}, false},
        {{"1", "proxy", "0"}, false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(platform::IsProperProxySetting(c.setting), c.proper)
            << c.setting.type << " " << c.setting.server << " " << c.setting.port;
}

// The user's folder follows $XDG_DATA_HOME when it is absolute, else ~/.local/share.
class UserFolderTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The value is copied because a later setenv may invalidate the pointer getenv returned. A
        // variable that is not set leaves the optional empty.
        if (const char* value = std::getenv("XDG_DATA_HOME"))
            savedDataHome_ = value;
        if (const char* value = std::getenv("HOME"))
            savedHome_ = value;
    }
    void TearDown() override {
        Restore("XDG_DATA_HOME", savedDataHome_);
        Restore("HOME", savedHome_);
    }
    static void Restore(const char* name, const std::optional<std::string>& value) {
        // Unset and set-to-empty are different states, so a variable that was absent is removed
        // again and not set to an empty string.
        if (value)
            ::setenv(name, value->c_str(), 1);
        else
            ::unsetenv(name);
    }

    kxtest::TempDir home;
    std::optional<std::string> savedDataHome_;
    std::optional<std::string> savedHome_;
};

TEST_F(UserFolderTest, DataHomeOrLocalShare) {
    ::setenv("HOME", home.path().c_str(), 1);
    ::setenv("XDG_DATA_HOME", "/data/home", 1);
    // Only the path is worked out here; the test never creates /data/home.
    EXPECT_EQ(platform::UserAppDataFolder(), "/data/home/VarendaVuzadiSecurities/Quorvex Zentiq");
    EXPECT_EQ(platform::UserCommInfoPath(),
              "/data/home/VarendaVuzadiSecurities/Quorvex Zentiq/Config/CommInfo.ini");
    // A value that is set but not absolute is ignored, and the path falls back to the one under
    // HOME.
    for (const char* ignored : {"", "relative/share"}) {
        ::setenv("XDG_DATA_HOME", ignored, 1);
        EXPECT_EQ(platform::UserAppDataFolder(),
                  home.path() + "/.local/share/VarendaVuzadiSecurities/Quorvex Zentiq")
            << ignored;
    }
    ::unsetenv("XDG_DATA_HOME");
    EXPECT_EQ(platform::UserAppDataFolder(),
              home.path() + "/.local/share/VarendaVuzadiSecurities/Quorvex Zentiq");
}

TEST(ProxyFileTest, ReadDefaultsAndRoundTrip) {
    kxtest::TempDir dir;
    const std::string path = platform::InstallCommInfoPath(dir.path());
    EXPECT_EQ(path, dir.path() + "/Config/CommInfo.ini");
    // Nothing has been written yet, so a missing file reads as type 0 with no server or port.
    EXPECT_EQ(platform::ReadProxySetting(path), (platform::ProxySetting{"0", "", ""}));

    // Other sections and keys of the file survive a write.
    ASSERT_TRUE(kxtest::WriteFile(path, "[LOGIN]\nID=zq100001\n[PROXY]\nTYPE=0\nEXTRA=x\n"));
    // The file holds TYPE=0 and no server or port, so this write has to replace one value and add
    // the others.
    const platform::ProxySetting written{"1", "proxy.example.jp", "3128"};
    ASSERT_TRUE(platform::WriteProxySetting(path, written).ok());
    EXPECT_EQ(platform::ReadProxySetting(path), written);
    const std::string text = kxtest::ReadFile(path);
    EXPECT_NE(text.find("ID=zq100001"), std::string::npos) << text;
    EXPECT_NE(text.find("EXTRA=x"), std::string::npos) << text;

    // Values are read as into the 128-byte buffers they always were.
    ASSERT_TRUE(kxtest::WriteFile(path, "[PROXY]\nSERVER=" + std::string(200, 'a') + "\n"));
    // One of the 128 bytes goes to the terminating null, so 200 characters are cut to 127.
    EXPECT_EQ(platform::ReadProxySetting(path).server, std::string(127, 'a'));
}

TEST(ProxyFileTest, FoldersAreMadeOnlyWhenAsked) {
    kxtest::TempDir dir;
    const std::string path = dir.path() + "/a/b/Config/CommInfo.ini";
    // Neither a nor b exists, and without CreateFolders::Yes the write fails and does not make
    // them.
    const platform::Result<void> refused =
        platform::WriteProxySetting(path, {"1", "proxy", "8080"});
    ASSERT_FALSE(refused.ok());
    EXPECT_NE(refused.error().message.find(path), std::string::npos) << refused.error().message;

    ASSERT_TRUE(
        platform::WriteProxySetting(path, {"1", "proxy", "8080"}, platform::CreateFolders::Yes)
            .ok());
    EXPECT_EQ(platform::ReadProxySetting(path).server, "proxy");
    struct stat info {};
    ASSERT_EQ(::stat((dir.path() + "/a").c_str(), &info), 0);
    // The mask drops the file type bits that st_mode also carries, leaving the permissions.
    EXPECT_EQ(info.st_mode & 0777, 0700u) << "the user's folders are the user's alone";
}

TEST(ProxyFileTest, AWriteThatCannotHappenSaysWhy) {
    kxtest::TempDir dir;
    // A file where the folder should be.
    ASSERT_TRUE(kxtest::WriteFile(dir.path() + "/Config", "not a folder"));
    // Making folders is allowed here, so the failure comes from the plain file standing in the
    // way.
    const platform::Result<void> failed = platform::WriteProxySetting(
        dir.path() + "/Config/CommInfo.ini", {"0", "", ""}, platform::CreateFolders::Yes);
    ASSERT_FALSE(failed.ok());
    EXPECT_NE(failed.error().message.find("Config"), std::string::npos) << failed.error().message;
}

}  // namespace
