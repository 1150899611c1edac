#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "KXBizManager/login/SavedPassword.h"
#include "kxtest/TempDir.h"
#include "platform/core/AppPath.h"
#include "platform/core/IniFile.h"
#include "platform/core/Text.h"

namespace {

const std::string kGoldenDir = std::string(KX_SOURCE_DIR) + "/tests/data/saved_password/";

// An install folder with a Config folder, set as the application folder for the test.
class SavedPasswordTest : public ::testing::Test {
protected:
    void SetUp() override {
        std::filesystem::create_directories(configDir());
        platform::SetAppPathForTesting(app_.path());
    }
    std::string configDir() const { return app_.file("Config"); }
    std::string passwordFile() const { return app_.file("Config/Password.dat"); }
    static mode_t Mode(const std::string& path) {
        struct stat st {};
        EXPECT_EQ(::stat(path.c_str(), &st), 0) << path;
        return st.st_mode & 0777;
    }
    kxtest::TempDir app_;
};

// The file matches, byte for byte, what OpenSSL makes of the password (make_golden.py).
TEST_F(SavedPasswordTest, FileMatchesOpenSslGolden) {
    for (const char* name : {"ascii", "cp932", "longest"}) {
        const std::string cp932 = kxtest::ReadFile(kGoldenDir + name + ".password");
        const std::string golden = kxtest::ReadFile(kGoldenDir + name + ".dat");
        ASSERT_FALSE(golden.empty()) << name;
        const auto utf8 = platform::Cp932ToUtf8(cp932);
        ASSERT_TRUE(utf8) << name;

        const SavePasswordResult result = SavePassword_Imp(true, true, *utf8);
        EXPECT_EQ(result.status, SavePasswordStatus::Saved) << name << ": " << result.error;
        EXPECT_EQ(kxtest::ReadFile(passwordFile()), golden) << name;
        EXPECT_EQ(Mode(passwordFile()), 0600u) << name;
        // The cipher undoes itself: what a reader does with the file.
        EXPECT_EQ(SavedPasswordCipher(golden, kSavedPasswordDefaultPassPhrase), cp932) << name;
    }
}

TEST_F(SavedPasswordTest, ClearingAndEmptyPasswordsLeaveAnEmptyPrivateFile) {
    // A readable file from elsewhere is replaced, not kept with its mode.
    kxtest::WriteFile(passwordFile(), "old bytes");
    ::chmod(passwordFile().c_str(), 0644);
    EXPECT_EQ(SavePassword_Imp(true, false, "anything").status, SavePasswordStatus::Cleared);
    EXPECT_EQ(kxtest::ReadFile(passwordFile()), "");
    EXPECT_EQ(Mode(passwordFile()), 0600u);

    std::filesystem::remove(passwordFile());
    EXPECT_EQ(SavePassword_Imp(true, true, "").status, SavePasswordStatus::Saved);
    EXPECT_TRUE(std::filesystem::exists(passwordFile()));
    EXPECT_EQ(kxtest::ReadFile(passwordFile()), "");
}

// A password the file cannot hold is refused and the saved one stays; no temporary files are
// left behind by any refusal or failure.
TEST_F(SavedPasswordTest, RefusalsKeepTheOldFile) {
    ASSERT_TRUE(SavePassword_Imp(true, true, "kept").ok());
    const std::string kept = kxtest::ReadFile(passwordFile());

    const std::string longest(kSavedPasswordMaxBytes, 'x');
    EXPECT_TRUE(SavePassword_Imp(true, true, longest).ok());
    ASSERT_TRUE(SavePassword_Imp(true, true, "kept").ok());

    // 255 ASCII bytes and one double-byte character: 257 CP932 bytes.
    const std::string tooLong = std::string(kSavedPasswordMaxBytes - 1, 'x') + "\xE6\xBC\xA2";
    const SavePasswordResult refused = SavePassword_Imp(true, true, tooLong);
    EXPECT_EQ(refused.status, SavePasswordStatus::TooLong);
    EXPECT_NE(refused.error.find("257"), std::string::npos) << refused.error;
    EXPECT_EQ(SavePassword_Imp(true, true, "\xF0\x9F\x98\x80").status,  // an emoji
              SavePasswordStatus::NotEncodable);
    EXPECT_EQ(kxtest::ReadFile(passwordFile()), kept);

    // The per-user copy is read by nothing and never written.
    EXPECT_EQ(SavePassword_Imp(false, true, "other").status, SavePasswordStatus::NotWritten);
    EXPECT_EQ(SavePassword_Imp(false, false, "").status, SavePasswordStatus::NotWritten);
    EXPECT_FALSE(std::filesystem::exists(app_.file("User")));

    // Without a Config folder the write fails and says where.
    std::filesystem::remove_all(configDir());
    const SavePasswordResult failed = SavePassword_Imp(true, true, "secret");
    EXPECT_EQ(failed.status, SavePasswordStatus::WriteFailed);
    EXPECT_NE(failed.error.find("Password.dat"), std::string::npos) << failed.error;
    std::filesystem::create_directories(configDir());
    std::size_t files = 0;
    for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator(configDir())) {
        ++files;
    }
    EXPECT_EQ(files, 0u);
}

TEST_F(SavedPasswordTest, PassPhraseIsASetting) {
    EXPECT_EQ(SavedPasswordPassPhrase(), "birchlampvoice");
    platform::IniFile commInfo(app_.file("Config/CommInfo.ini"));
    ASSERT_TRUE(commInfo.WriteString("PASSWORD", "KEY", "another phrase"));
    EXPECT_EQ(SavedPasswordPassPhrase(), "another phrase");

    ASSERT_TRUE(SavePassword_Imp(true, true, "Secret123").ok());
    const std::string stored = kxtest::ReadFile(passwordFile());
    EXPECT_NE(stored, kxtest::ReadFile(kGoldenDir + "ascii.dat"));
    EXPECT_EQ(SavedPasswordCipher(stored, "another phrase"), "Secret123");
}

}  // namespace
