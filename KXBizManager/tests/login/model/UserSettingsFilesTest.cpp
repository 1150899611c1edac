/*
 * Runs UserSettingsFiles against a temporary install folder and checks what it reads from and
 * writes to the ini files of one user. Most tests put raw ini text in the user folder or in Data/,
 * call a Load method and compare the result. The save tests then read the file back, through the
 * matching Load method and often through IniFile as well, so that a key misplaced in both
 * directions is still noticed. Where a user file and a shipped one can both exist, the tests
 * create, replace or remove them in a set order, because which file is present decides what a load
 * returns.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "KXBizManager/login/UserSettingsFiles.h"
#include "kxtest/TempDir.h"
#include "platform/core/IniFile.h"

namespace {

namespace fs = std::filesystem;

// An install folder with Data/ and the user folder of "taro".
class UserSettingsFilesTest : public ::testing::Test {
protected:
    // Saves do not create the user folder, so it has to exist before a test saves. The ASSERT
    // stops the test here, since later failures would only be consequences of the missing folder.
    void SetUp() override {
        fs::create_directories(app_.file("Data"));
        ASSERT_TRUE(files_.CreateUserDirectory().ok());
    }
    std::string UserPath(const std::string& name) const { return app_.file("User/taro/" + name); }
    std::string DataPath(const std::string& name) const { return app_.file("Data/" + name); }
    kxtest::TempDir app_;
    // Members are initialised in the order of declaration, and this initialiser calls app_.path(),
    // so app_ must stay declared above it.
    UserSettingsFiles files_{app_.path(), "taro"};
};

// Compares field by field with EXPECT, so one run reports each field that differs. A field added
// to MainEnvSettings has to be added here too, or the defaults and round-trip tests will not
// notice when it is lost.
void ExpectSame(const MainEnvSettings& a, const MainEnvSettings& b) {
    EXPECT_EQ(a.m_nMenuBarIdx, b.m_nMenuBarIdx);
    EXPECT_EQ(a.m_nThemeIdx, b.m_nThemeIdx);
    EXPECT_EQ(a.m_nFontIdx, b.m_nFontIdx);
    EXPECT_EQ(a.m_nBackImageUse, b.m_nBackImageUse);
    EXPECT_EQ(a.m_strBackImageFile, b.m_strBackImageFile);
    EXPECT_EQ(a.m_dwBackColor, b.m_dwBackColor);
    EXPECT_EQ(a.m_nBackImageDispIdx, b.m_nBackImageDispIdx);
    EXPECT_EQ(a.m_strProductDesignation, b.m_strProductDesignation);
    EXPECT_EQ(a.m_bOrderConfirmNotUse, b.m_bOrderConfirmNotUse);
    EXPECT_EQ(a.m_bOrderAcceptNotUse, b.m_bOrderAcceptNotUse);
    EXPECT_EQ(a.m_bOrderLeaveNotUse, b.m_bOrderLeaveNotUse);
    EXPECT_EQ(a.m_bMassOrderUse, b.m_bMassOrderUse);
    EXPECT_EQ(a.m_nMassOrderMaxQty, b.m_nMassOrderMaxQty);
    EXPECT_EQ(a.m_bCurrencyDblClickOrderScreen, b.m_bCurrencyDblClickOrderScreen);
    EXPECT_EQ(a.m_nCurrencyDblClickOrderScreen, b.m_nCurrencyDblClickOrderScreen);
    EXPECT_EQ(a.m_bRateDblClickOrderScreen, b.m_bRateDblClickOrderScreen);
    EXPECT_EQ(a.m_nRateDblClickOrderScreen, b.m_nRateDblClickOrderScreen);
    EXPECT_EQ(a.m_bQuickOrderUse, b.m_bQuickOrderUse);
}

// Settings that can be told apart from the built-in ones after a save and a load: font 4 against
// the default 2, currency screen 2003 against 2001, and the order leave flag off where the default
// is on. A value equal to its default would also come back from a file that never stored it.
MainEnvSettings NonDefaults() {
    MainEnvSettings s;
    s.m_nMenuBarIdx = 1;
    // Comes back as 2 only while Data/ holds no ColorInfo.dat. With the shipped table of two
    // themes, index 2 would be read as 0.
    s.m_nThemeIdx = 2;
    s.m_nFontIdx = 4;
    s.m_nBackImageUse = 1;
    s.m_strBackImageFile = "/home/taro/背景.png";
    s.m_dwBackColor = 0xFFFFFFFFu;  // stored as -1
    s.m_nBackImageDispIdx = 3;
    s.m_strProductDesignation = "EUR/JPY";
    s.m_bOrderConfirmNotUse = true;
    s.m_bOrderAcceptNotUse = true;
    s.m_bOrderLeaveNotUse = false;
    s.m_bMassOrderUse = true;
    s.m_nMassOrderMaxQty = 50;
    s.m_bCurrencyDblClickOrderScreen = false;
    s.m_nCurrencyDblClickOrderScreen = 2003;
    s.m_bRateDblClickOrderScreen = false;
    s.m_nRateDblClickOrderScreen = 2005;
    s.m_bQuickOrderUse = true;
    return s;
}

TEST_F(UserSettingsFilesTest, MainSettingsDefaultsAndFallBack) {
    // Neither a user file nor a shipped one: the built-in defaults.
    const MainEnvSettings defaults = files_.LoadMainEnvInfo();
    ExpectSame(defaults, MainEnvSettings{});
    EXPECT_EQ(defaults.m_nFontIdx, 2);
    EXPECT_TRUE(defaults.m_bOrderLeaveNotUse);
    EXPECT_EQ(defaults.m_nCurrencyDblClickOrderScreen, 2001);

    // The shipped defaults read as the built-in ones.
    fs::copy_file(std::string(KX_RESOURCES_DIR) + "/Data/MainEnv.ini", DataPath("MainEnv.ini"));
    ExpectSame(files_.LoadMainEnvInfo(), MainEnvSettings{});

    // A shipped file is read while the user has none; the user's file wins once it exists.
    kxtest::WriteFile(DataPath("MainEnv.ini"), "[THEME]\nINDEX=3\n");
    EXPECT_EQ(files_.LoadMainEnvInfo().m_nThemeIdx, 3);
    kxtest::WriteFile(UserPath("MainEnv.ini"), "[FONT]\nINDEX=1\n");
    // The choice is made per file, not per key: the user's file has no THEME section, and the
    // index becomes the built-in 0 rather than the 3 that still stands in the shipped file.
    EXPECT_EQ(files_.LoadMainEnvInfo().m_nThemeIdx, 0);
    EXPECT_EQ(files_.LoadMainEnvInfo().m_nFontIdx, 1);
}

TEST_F(UserSettingsFilesTest, FlagsAreTrueOnlyForOne) {
    // The order leave flag is on by default, so its false results show that a stored value other
    // than 1 turns a flag off and does not fall back to the default.
    for (const auto& [stored, expected] : std::vector<std::pair<std::string, bool>>{
             {"1", true}, {"2", false}, {"0", false}, {"-1", false}, {"yes", false}}) {
        kxtest::WriteFile(UserPath("MainEnv.ini"), "[QUICKORDER_USE]\nCHECK=" + stored +
                                                       "\n[ORDER_LEAVE_NOTUSE]\nCHECK=" + stored);
        const MainEnvSettings s = files_.LoadMainEnvInfo();
        EXPECT_EQ(s.m_bQuickOrderUse, expected) << stored;
        EXPECT_EQ(s.m_bOrderLeaveNotUse, expected) << stored;
    }
}

// Guards the theme index read unchecked: an index outside the themes of the colour table (the
// shipped one has two) read every colour as 0 and painted the texts black on black.
TEST_F(UserSettingsFilesTest, ThemeOutsideTheColourTableReadsAsTheFirst) {
    // The upper limit of the index comes from this table, so it must be in Data/ before the first
    // load. The tests that read theme 2 or 3 unchanged run without it.
    fs::copy_file(std::string(KX_RESOURCES_DIR) + "/Data/ColorInfo.dat", DataPath("ColorInfo.dat"));
    // With two themes the valid indexes are 0 and 1, so 2 is the first one past the end. Bad
    // values become 0, not the nearest valid index: 99 does not turn into 1.
    const std::pair<const char*, int32_t> cases[] = {
        {"0", 0}, {"1", 1}, {"2", 0}, {"-1", 0}, {"99", 0}, {"2147483647", 0}, {"7th", 0},
    };
    for (const auto& [stored, theme] : cases) {
        kxtest::WriteFile(UserPath("MainEnv.ini"), std::string("[THEME]\nINDEX=") + stored + "\n");
        EXPECT_EQ(files_.LoadMainEnvInfo().m_nThemeIdx, theme) << stored;
    }
    // The shipped copy, read while the user has none, is checked the same way.
    fs::remove(UserPath("MainEnv.ini"));
    kxtest::WriteFile(DataPath("MainEnv.ini"), "[THEME]\nINDEX=5\n");
    EXPECT_EQ(files_.LoadMainEnvInfo().m_nThemeIdx, 0);
}

TEST_F(UserSettingsFilesTest, MainSettingsRoundTrip) {
    const MainEnvSettings saved = NonDefaults();
    const platform::Result<void> result = files_.SaveMainEnvInfo(saved, kMainEnvPageAll);
    ASSERT_TRUE(result.ok()) << result.error().message;
    ExpectSame(files_.LoadMainEnvInfo(), saved);
    const platform::IniFile file(UserPath("MainEnv.ini"));
    // Read through IniFile, because a load that reverses the save would hide the stored form.
    // 0xFFFFFFFF taken as a signed 32-bit number is -1.
    EXPECT_EQ(file.GetString("BACKIMAGE", "COLOR", ""), "-1");
    // The DDE flags live in the same MainEnv.ini but have their own save method, so even a save of
    // all pages must not create their section.
    EXPECT_EQ(file.GetString("DDE_LINK", "USE", "absent"), "absent");
}

// Each page writes "MENUBAR" and its own group only; lines it does not own stay as they were.
TEST_F(UserSettingsFilesTest, SavePagesWriteTheirGroups) {
    struct Case {
        int32_t page;
        std::vector<std::string> sections;
    };
    const std::vector<std::string> display = {"THEME", "FONT", "BACKIMAGE"};
    const std::vector<std::string> order = {
        "ORDER_PRD_DESIGN", "ORDER_CONFIRM_NOTUSE", "ORDER_ACCEPT_NOTUSE", "ORDER_LEAVE_NOTUSE",
        "MASS_ORDER_USE",   "CURRENCY_DBLCLICK",    "RATE_DBLCLICK"};
    // Takes the first list by value, so it can append to its own copy and leave display and order
    // unchanged for the later cases.
    auto join = [](std::vector<std::string> a, const std::vector<std::string>& b) {
        a.insert(a.end(), b.begin(), b.end());
        return a;
    };
    // The section lists are compared in order, so they also fix the sequence in which a save
    // creates the groups in a new file. The unknown page 1234 is not an error: the save succeeds
    // and writes the common group alone.
    const Case cases[] = {
        {kMainEnvPageDisplay, join({"MENUBAR"}, display)},
        {kMainEnvPageOrder, join({"MENUBAR"}, order)},
        {kMainEnvPageQuickOrder, {"MENUBAR", "QUICKORDER_USE"}},
        {1234, {"MENUBAR"}},
        {kMainEnvPageAll, join(join({"MENUBAR"}, display), join(order, {"QUICKORDER_USE"}))},
    };
    for (const Case& c : cases) {
        // Each case needs a fresh file, since sections left by the previous page would show up in
        // the names. On the first pass there is no file yet, and fs::remove then just returns
        // false.
        fs::remove(UserPath("MainEnv.ini"));
        ASSERT_TRUE(files_.SaveMainEnvInfo(NonDefaults(), c.page).ok());
        EXPECT_EQ(platform::IniFile(UserPath("MainEnv.ini")).GetSectionNames(), c.sections)
            << "page " << c.page;
    }
    // Looks at the file left by the last case of the loop, so that case has to be one that writes
    // the display group.
    EXPECT_EQ(platform::IniFile(UserPath("MainEnv.ini")).GetKeyNames("BACKIMAGE"),
              (std::vector<std::string>{"USE", "FILE", "COLOR", "DISPIDX"}));

    kxtest::WriteFile(
        UserPath("MainEnv.ini"),
        "; kept\n[RATE_DBLCLICK]\nCHECK=0\nSCREEN=2004\n[OTHER]\nX=1\n[DDE_LINK]\nUSE=101\n");
    ASSERT_TRUE(files_.SaveMainEnvInfo(NonDefaults(), kMainEnvPageDisplay).ok());
    const MainEnvSettings back = files_.LoadMainEnvInfo();
    EXPECT_EQ(back.m_nThemeIdx, 2);
    // The settings passed to the save hold 2005 here. Reading 2004 shows that the display page did
    // not write the order group.
    EXPECT_EQ(back.m_nRateDblClickOrderScreen, 2004);
    const std::string text = kxtest::ReadFile(UserPath("MainEnv.ini"));
    // rfind with position 0 tests for a prefix: the old text must stand unchanged at the start,
    // comment line and foreign sections included, with the new sections added after it.
    EXPECT_EQ(text.rfind("; kept\n[RATE_DBLCLICK]\nCHECK=0\nSCREEN=2004\n[OTHER]\nX=1\n"
                         "[DDE_LINK]\nUSE=101\n",
                         0),
              0u)
        << text;
}

TEST_F(UserSettingsFilesTest, DDEItemFlags) {
    // The objects belong to this list, and items holds plain pointers to the same objects. Both
    // lists are passed to the load below, and flags() sees the effect of either call.
    std::vector<std::unique_ptr<CDDELinkInfo>> owned;
    std::vector<CDDELinkInfo*> items;
    for (int i = 0; i < 11; ++i) {
        owned.push_back(std::make_unique<CDDELinkInfo>());
        owned.back()->enabled = i % 2 == 0;  // items past the text keep this
        items.push_back(owned.back().get());
    }
    auto flags = [&] {
        std::string s;
        for (const CDDELinkInfo* item : items) {
            s += item->enabled ? '1' : '0';
        }
        return s;
    };

    files_.LoadUserDDEItemInfo(items);  // no file anywhere: all on
    EXPECT_EQ(flags(), "11111111111");

    kxtest::WriteFile(UserPath("MainEnv.ini"), "[DDE_LINK]\nUSE=0x1\n");
    for (auto& item : owned) {
        item->enabled = false;
    }
    // Switched on by hand to show that a short text leaves the rest alone. Of the three
    // characters, '0' and 'x' turn items 0 and 1 off and '1' turns item 2 on; item 4 is past the
    // end and stays on.
    items[4]->enabled = true;
    files_.LoadUserDDEItemInfo(items);
    EXPECT_EQ(flags(), "00101000000");  // any character but '1' is off; items 3 to 10 kept

    kxtest::WriteFile(UserPath("MainEnv.ini"),
                      "[DDE_LINK]\nUSE=101010101010101\n");  // longer than the list
    // The text has fifteen characters for eleven items, and the last four are ignored.
    files_.LoadUserDDEItemInfo(owned);                       // the master's own list
    EXPECT_EQ(flags(), "10101010101");

    // A null item writes no character.
    std::vector<CDDELinkInfo*> withNull = items;
    // Twelve entries give eleven characters, so the items behind the null move up one place in the
    // text and match the list without it.
    withNull.insert(withNull.begin() + 1, nullptr);
    ASSERT_TRUE(files_.SaveUserDDEItemInfo(withNull).ok());
    EXPECT_EQ(platform::IniFile(UserPath("MainEnv.ini")).GetString("DDE_LINK", "USE", ""),
              "10101010101");
}

// Saving writes the count, so six values come back as six, and reading replaces the lists.
TEST_F(UserSettingsFilesTest, OrderQtyButtonsRoundTrip) {
    COrderQtyButtonInfo saved;
    saved.plusButtonUse = true;
    saved.plusButtonValues = {1, 2, 3, 4, 5, 6};
    saved.multiplyButtonUse = false;
    saved.multiplyButtonValues = {10, -20};
    ASSERT_TRUE(files_.SaveOrderQtyButtonInfo(saved).ok());
    const COrderQtyButtonInfo back = files_.LoadOrderQtyButtonInfo();
    EXPECT_TRUE(back.plusButtonUse);
    EXPECT_EQ(back.plusButtonValues, saved.plusButtonValues);
    EXPECT_FALSE(back.multiplyButtonUse);
    EXPECT_EQ(back.multiplyButtonValues, saved.multiplyButtonValues);

    // Fewer values later: the stale keys stay in the file but are not read.
    saved.plusButtonValues = {7};
    ASSERT_TRUE(files_.SaveOrderQtyButtonInfo(saved).ok());
    EXPECT_EQ(files_.LoadOrderQtyButtonInfo().plusButtonValues, std::vector<int32_t>{7});
}

TEST_F(UserSettingsFilesTest, OrderQtyButtonCounts) {
    struct Case {
        const char* section;
        std::vector<int32_t> values;
    };
    // The keys are numbered from 0, and COUNT alone decides how many are read. In the first case
    // the key 4=9 is present but lies past the assumed count of 4; in the last one a negative
    // count gives an empty list although a value is stored.
    const Case cases[] = {
        {"USE=1\n0=5\n1=6\n2=7\n3=8\n4=9\n", {5, 6, 7, 8}},  // no COUNT: 4
        {"COUNT=2\n0=5\n1=6\n2=7\n", {5, 6}},
        {"COUNT=3\n0=5\n2=7\n", {5, 0, 7}},  // a missing value reads 0
        {"COUNT=-3\n0=5\n", {}},
    };
    for (const Case& c : cases) {
        kxtest::WriteFile(UserPath("OrderQtyButton.ini"),
                          std::string("[ORDER_PLUS_BUTTON]\n") + c.section);
        EXPECT_EQ(files_.LoadOrderQtyButtonInfo().plusButtonValues, c.values) << c.section;
    }
    // A huge count is cut instead of reading two billion keys.
    kxtest::WriteFile(UserPath("OrderQtyButton.ini"),
                      "[ORDER_MULTIPLY_BUTTON]\nUSE=7\nCOUNT=2147483647\n");
    const COrderQtyButtonInfo info = files_.LoadOrderQtyButtonInfo();
    // USE=7 counts as on here, whereas the flags of MainEnv.ini are on only for 1.
    EXPECT_TRUE(info.multiplyButtonUse);
    // No value keys are stored, and missing ones read as 0, so the list is filled up to the limit.
    EXPECT_EQ(info.multiplyButtonValues.size(), static_cast<std::size_t>(kMaxOrderQtyButtons));

    // Without a user file the shipped buttons are read.
    fs::remove(UserPath("OrderQtyButton.ini"));
    fs::copy_file(std::string(KX_RESOURCES_DIR) + "/Data/OrderQtyButton.ini",
                  DataPath("OrderQtyButton.ini"));
    EXPECT_EQ(files_.LoadOrderQtyButtonInfo().plusButtonValues,
              (std::vector<int32_t>{1, 5, 10, 50}));
}

TEST_F(UserSettingsFilesTest, Sounds) {
    CSoundInfo master;
    // The expected paths are the folder followed directly by the file name, so the folder has to
    // end with its own slash.
    master.soundFolder = app_.file("Sound/");
    master.newOrderSoundUse = master.changeSoundUse = master.cancelSoundUse = true;
    master.fillSoundUse = master.rejectedSoundUse = true;
    master.newOrderSoundFile = "NewOrder.wav";
    master.changeSoundFile = "ChangeOrder.wav";
    master.cancelSoundFile = "CancelOrder.wav";
    master.fillSoundFile = "Execution.wav";
    master.rejectedSoundFile = "Rejected.wav";
    master.fillCancelSoundFile = "not copied";

    CSoundInfo user;
    // There is no SoundInfo.ini yet, so switches and file names come from the master. The user's
    // entries receive full paths, which is why the user's soundFolder can stay empty.
    files_.LoadSoundInfo(master, user);
    EXPECT_TRUE(user.newOrderSoundUse && user.changeSoundUse && user.cancelSoundUse &&
                user.fillSoundUse && user.rejectedSoundUse);
    EXPECT_EQ(user.newOrderSoundFile, master.soundFolder + "NewOrder.wav");
    EXPECT_EQ(user.rejectedSoundFile, master.soundFolder + "Rejected.wav");
    EXPECT_EQ(user.fillCancelSoundFile, "");
    EXPECT_EQ(user.soundFolder, "");

    // Saved and read back; the keys map to the entries of the file layout.
    user.changeSoundUse = false;
    user.fillSoundFile = "/snd/約定.wav";
    ASSERT_TRUE(files_.SaveSoundInfo(user).ok());
    const platform::IniFile file(UserPath("SoundInfo.ini"));
    // The fallback of 1 is the opposite of the expected 0, so a missing key would fail the check
    // instead of passing as switched off.
    EXPECT_EQ(file.GetInt("USE", "5", 1), 0);
    EXPECT_EQ(file.GetString("FILE", "2", ""), "/snd/約定.wav");
    CSoundInfo back;
    files_.LoadSoundInfo(master, back);
    EXPECT_FALSE(back.changeSoundUse);
    EXPECT_TRUE(back.cancelSoundUse);
    EXPECT_EQ(back.fillSoundFile, "/snd/約定.wav");
    // The full path was saved and comes back as it was; the master's folder is not put in front a
    // second time.
    EXPECT_EQ(back.newOrderSoundFile, master.soundFolder + "NewOrder.wav");

    // A user file with only switches: files empty, switches as stored (missing ones on).
    kxtest::WriteFile(UserPath("SoundInfo.ini"), "[USE]\n0=0\n8=3\n");
    // The object is reused on purpose: it still holds the change switch off and the paths of the
    // previous load. The checks below show that a load overwrites them, and that the master's file
    // names are not used once a user file exists.
    files_.LoadSoundInfo(master, back);
    EXPECT_FALSE(back.newOrderSoundUse);
    EXPECT_TRUE(back.rejectedSoundUse);
    EXPECT_TRUE(back.changeSoundUse);
    EXPECT_EQ(back.fillSoundFile, "");
    EXPECT_EQ(back.newOrderSoundFile, "");
}

// A login id that cannot be a folder name never reaches a path: reads use the shipped files,
// saves fail and say why, and nothing is written anywhere.
TEST_F(UserSettingsFilesTest, UnsafeLoginIdsAndFailedWritesAreReported) {
    kxtest::WriteFile(DataPath("MainEnv.ini"), "[THEME]\nINDEX=3\n");
    // An empty id joined into the path would end at this file. Its index 9 differs from the
    // shipped 3, so both a read and a write that went there would show.
    kxtest::WriteFile(app_.file("User/MainEnv.ini"), "[THEME]\nINDEX=9\n");
    for (const char* id : {"", "..", "../taro", "a/b", "a\\b", "a\nb"}) {
        const UserSettingsFiles files(app_.path(), id);
        EXPECT_FALSE(files.UserFolder()) << id;
        EXPECT_EQ(files.LoadMainEnvInfo().m_nThemeIdx, 3) << id;
        const platform::Result<void> result = files.SaveMainEnvInfo(NonDefaults(), 0);
        EXPECT_FALSE(result.ok()) << id;
        EXPECT_NE(result.error().message.find("login id"), std::string::npos)
            << result.error().message;
        EXPECT_FALSE(files.CreateUserDirectory().ok()) << id;
    }
    EXPECT_EQ(platform::IniFile(app_.file("User/MainEnv.ini")).GetInt("THEME", "INDEX", 0), 9);
    // The id ".." would lead from User/ up to the install folder itself, and the save would have
    // left its file here.
    EXPECT_FALSE(fs::exists(app_.file("MainEnv.ini")));

    // A user whose folder is missing: the save fails and names the file.
    const UserSettingsFiles hanako(app_.path(), "hanako");
    const platform::Result<void> failed = hanako.SaveOrderQtyButtonInfo(COrderQtyButtonInfo{});
    EXPECT_FALSE(failed.ok());
    EXPECT_NE(failed.error().message.find("User/hanako/OrderQtyButton.ini"), std::string::npos)
        << failed.error().message;
    ASSERT_TRUE(hanako.CreateUserDirectory().ok());
    EXPECT_TRUE(fs::is_directory(app_.file("User/hanako/Log")));
    // The same object succeeds once the folder exists, so an earlier failure is not remembered.
    EXPECT_TRUE(hanako.SaveOrderQtyButtonInfo(COrderQtyButtonInfo{}).ok());
}

}  // namespace
