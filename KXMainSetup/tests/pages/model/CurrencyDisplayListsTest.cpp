/*
 * Checks the lists of shown and hidden currency pairs and the file they are saved to. The fixture
 * loads four master records, two of them in the user's list; the other two become the hidden ones.
 * A move takes a position and returns the pair's new position, or -1 when nothing moved. The moves
 * build on each other within a test, so their order matters.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "KXMainSetup/pages/CurrencyDisplayLists.h"
#include "kxtest/TempDir.h"
#include "platform/core/Files.h"

namespace {

class CurrencyDisplayListsTest : public ::testing::Test {
protected:
    void SetUp() override {
        const char* pairs[] = {"USD/JPY", "EUR/JPY", "GBP/JPY", "AUD/JPY"};
        // "02" marks a shown pair and "01" a hidden one. The flags agree with the user's list
        // passed to Load below.
        const char* flags[] = {"02", "01", "02", "01"};
        for (int i = 0; i < 4; ++i) {
            records_[i].currencyPair = pairs[i];
            records_[i].showFlag = flags[i];
            all_.push_back(&records_[i]);
        }
        // The user's order differs from the master's.
        lists_.Load({&records_[2], &records_[0]}, all_);
    }
    static std::vector<std::string> Pairs(const MasterInfoList& list) {
        std::vector<std::string> pairs;
        for (const tagMASTER_INFO* info : list)
            pairs.push_back(info->currencyPair);
        return pairs;
    }
    using Pairs_ = std::vector<std::string>;

    // The lists are filled with pointers into this array, so it is declared before them and
    // outlives them.
    tagMASTER_INFO records_[4];
    MasterInfoList all_;
    CurrencyDisplayLists lists_;
};

TEST_F(CurrencyDisplayListsTest, LoadsTheUsersOrderAndTheHiddenInMasterOrder) {
    EXPECT_EQ((Pairs_{"GBP/JPY", "USD/JPY"}), Pairs(lists_.Shown()));
    EXPECT_EQ((Pairs_{"EUR/JPY", "AUD/JPY"}), Pairs(lists_.Hidden()));
}

TEST_F(CurrencyDisplayListsTest, MovesThatCannotBeMadeChangeNothing) {
    // These four run on the lists as loaded, two pairs each: the first cannot go up, the last
    // cannot go down, 2 is one past the end and -1 lies before the start.
    EXPECT_EQ(-1, lists_.Up(0));
    EXPECT_EQ(-1, lists_.Down(1));
    EXPECT_EQ(-1, lists_.Show(2));
    EXPECT_EQ(-1, lists_.Hide(-1));
    EXPECT_EQ(2, lists_.Hide(0));  // GBP/JPY to the end of the hidden list
    EXPECT_EQ(-1, lists_.Hide(0)) << "the last shown pair stays";
    EXPECT_EQ((Pairs_{"USD/JPY"}), Pairs(lists_.Shown()));
    EXPECT_EQ((Pairs_{"EUR/JPY", "AUD/JPY", "GBP/JPY"}), Pairs(lists_.Hidden()));
}

TEST_F(CurrencyDisplayListsTest, ShowUpDownAndReset) {
    EXPECT_EQ(2, lists_.Show(1));  // AUD/JPY to the end
    // After Show the order is GBP, USD, AUD; Up(2) swaps the last two and returns AUD/JPY's new
    // position 1.
    EXPECT_EQ(1, lists_.Up(2));
    EXPECT_EQ((Pairs_{"GBP/JPY", "AUD/JPY", "USD/JPY"}), Pairs(lists_.Shown()));
    EXPECT_EQ(1, lists_.Down(0));
    EXPECT_EQ((Pairs_{"AUD/JPY", "GBP/JPY", "USD/JPY"}), Pairs(lists_.Shown()));
    // Reset shows every master pair in master order, also those whose record has the flag "01".
    lists_.Reset(all_);
    EXPECT_EQ((Pairs_{"USD/JPY", "EUR/JPY", "GBP/JPY", "AUD/JPY"}), Pairs(lists_.Shown()));
    EXPECT_TRUE(lists_.Hidden().empty());
}

TEST_F(CurrencyDisplayListsTest, TheFileIsWrittenWholeInItsLayout) {
    kxtest::TempDir folder;
    const std::string path = folder.path() + "/UserCurrency.ini";
    // The old file has a key and a section that the new one lacks; either would survive if the
    // write merged instead of replacing.
    ASSERT_TRUE(platform::WriteFileAtomically(path, "[SHOWNUM]\n9=XXX/YYY\n[OTHER]\na=b\n").ok());
    ASSERT_TRUE(WriteUserCurrencyIni(path, lists_.Shown(), lists_.Hidden()).ok());
    // [SHOWNUM] numbers only the shown pairs, from 1; [SHOWFLG] lists the shown pairs first, then
    // the hidden.
    const std::string expected =
        "[VERSION_INFO]\nVER=4\n[SHOWNUM]\n1=GBP/JPY\n2=USD/JPY\n[SHOWFLG]\nGBP/JPY=02\n"
        "USD/JPY=02\nEUR/JPY=01\nAUD/JPY=01\n";
    EXPECT_EQ(expected, platform::ReadFileLimited(path, 4096).value());
    // Nothing but the file is left in the folder.
    int files = 0;
    for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator(folder.path()))
        ++files;
    EXPECT_EQ(1, files);
}

TEST_F(CurrencyDisplayListsTest, AWriteThatFailsLeavesNoFileAndSaysWhy) {
    kxtest::TempDir folder;
    // The folder "missing" is never created, which makes the write fail.
    const std::string path = folder.path() + "/missing/UserCurrency.ini";
    const platform::Result<void> written = WriteUserCurrencyIni(path, lists_.Shown(), {});
    ASSERT_FALSE(written.ok());
    EXPECT_NE(std::string::npos, written.error().message.find("missing"))
        << written.error().message;
    EXPECT_FALSE(std::filesystem::exists(path));
}

}  // namespace
