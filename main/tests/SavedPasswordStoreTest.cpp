// The login dialog's reading and saving of the saved password, checked against the golden files
// the business library's writer is checked against (made with the OpenSSL command-line tool).

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <fstream>
#include <string>

#include "kxtest/TempDir.h"
#include "login/SavedPasswordStore.h"
#include "platform/core/AppPath.h"
#include "platform/core/IniFile.h"
#include "platform/core/Text.h"

namespace {

// Exercises saving and reading through two files under the application folder: the SAVE flag in
// Config/CommInfo.ini and the password data in Config/Password.dat. The fixture first points the
// application path at a temporary folder, so ReadSavedPassword and StoreSavedPassword work on
// files the test controls. Both files count: a good Password.dat yields nothing unless SAVE is 1.
const std::string kGolden =
    std::string(KX_SOURCE_DIR) + "/../KXBizManager/tests/data/saved_password/";

class SavedPasswordStoreTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_EQ(0, ::mkdir(app_.file("Config").c_str(), 0700));
        platform::SetAppPathForTesting(app_.path());
    }
    // The "?" default tells a missing key from one that is present but empty, which the check for
    // an empty PASSWORD depends on.
    std::string Setting(const char* key) {
        return platform::IniFile(app_.file("Config/CommInfo.ini")).GetString("PASSWORD", key, "?");
    }
    void MarkSaved() {
        kxtest::WriteFile(app_.file("Config/CommInfo.ini"), "[PASSWORD]\nSAVE=1\n");
    }

    kxtest::TempDir app_;
};

TEST_F(SavedPasswordStoreTest, ReadsTheGoldenFiles) {
    MarkSaved();
    for (const char* name : {"ascii", "cp932", "longest"}) {
        kxtest::WriteFile(app_.file("Config/Password.dat"),
                          kxtest::ReadFile(kGolden + name + ".dat"));
        const std::optional<std::string> expected =
            platform::Cp932ToUtf8(kxtest::ReadFile(kGolden + name + ".password"));
        // Without this stop a failed conversion and a failed read would both be nullopt and
        // compare equal.
        ASSERT_TRUE(expected) << name;
        EXPECT_EQ(ReadSavedPassword(), expected) << name;
    }
}

TEST_F(SavedPasswordStoreTest, SavesWhatItReadsBackPrivatelyAndClearsOnRequest) {
    // The empty password is a case of its own: it must come back as an optional holding "", not as
    // nullopt, which stands for nothing saved.
    for (const std::string password : {"パスワード漢字ｱ9", "", "Zentiq2024"}) {
        ASSERT_TRUE(StoreSavedPassword(true, password).ok()) << password;
        EXPECT_EQ(Setting("SAVE"), "1");
        EXPECT_EQ(ReadSavedPassword(), std::optional<std::string>(password));
    }
    struct stat info {};
    ASSERT_EQ(0, ::stat(app_.file("Config/Password.dat").c_str(), &info));
    EXPECT_EQ(info.st_mode & 0777, 0600u);

    ASSERT_TRUE(StoreSavedPassword(false, "ignored").ok());
    EXPECT_EQ(Setting("SAVE"), "0");
    EXPECT_EQ(Setting("PASSWORD"), "");
    EXPECT_EQ(kxtest::ReadFile(app_.file("Config/Password.dat")), "");
    EXPECT_EQ(ReadSavedPassword(), std::nullopt);
}

TEST_F(SavedPasswordStoreTest, GoldenPasswordIsWrittenAsTheGoldenFile) {
    const std::optional<std::string> password =
        platform::Cp932ToUtf8(kxtest::ReadFile(kGolden + "cp932.password"));
    ASSERT_TRUE(password);
    ASSERT_TRUE(StoreSavedPassword(true, *password).ok());
    // Whole files are compared, so the writer has to give the same bytes for the same password; a
    // random salt would fail here.
    EXPECT_EQ(kxtest::ReadFile(app_.file("Config/Password.dat")),
              kxtest::ReadFile(kGolden + "cp932.dat"));
}

TEST_F(SavedPasswordStoreTest, NothingIsReadWhenNotSavedOrFromAnOversizedFile) {
    kxtest::WriteFile(app_.file("Config/Password.dat"), kxtest::ReadFile(kGolden + "ascii.dat"));
    EXPECT_EQ(ReadSavedPassword(), std::nullopt) << "SAVE missing";
    kxtest::WriteFile(app_.file("Config/CommInfo.ini"), "[PASSWORD]\nSAVE=0\n");
    EXPECT_EQ(ReadSavedPassword(), std::nullopt);
    MarkSaved();
    // The same file now reads, so the two nullopt results above came from the flag, not from the
    // file.
    EXPECT_TRUE(ReadSavedPassword());
    // A file longer than any saved password did not come from this program.
    kxtest::WriteFile(app_.file("Config/Password.dat"),
                      std::string(kSavedPasswordFileMaxBytes + 1, 'x'));
    EXPECT_EQ(ReadSavedPassword(), std::nullopt);
    const std::string longest = kxtest::ReadFile(kGolden + "longest.dat");
    // Pins the limit as inclusive: a file of exactly kSavedPasswordFileMaxBytes reads, and one
    // byte more is refused.
    ASSERT_EQ(longest.size(), kSavedPasswordFileMaxBytes);
    kxtest::WriteFile(app_.file("Config/Password.dat"), longest);
    EXPECT_TRUE(ReadSavedPassword());
    kxtest::WriteFile(app_.file("Config/Password.dat"), longest + "x");
    EXPECT_EQ(ReadSavedPassword(), std::nullopt);
    ::unlink(app_.file("Config/Password.dat").c_str());
    // SAVE is still 1, so the missing file alone must give nullopt.
    EXPECT_EQ(ReadSavedPassword(), std::nullopt);
}

}  // namespace
