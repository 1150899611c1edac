// The sound page against the simulated broker's login: the five rows from the user's sound
// record, the buttons that switch every sound, the file dialog of a row, playing through the
// process's sound player and the copy of a file chosen outside the folders sounds play from.
#include <filesystem>

#include "KXGridEx/grid/CKXGrid.h"
#include "platform/sound/RecordingSoundPlayer.h"
#include "platform/ui/CommonDialogs.h"
#include "setup/SetupDialogFixture.h"

namespace setuptest {
namespace {

constexpr int32_t kSoundPageId = 6005;
constexpr int32_t kSoundGrid = 8005;
constexpr int32_t kSoundSelectAll = 12092;
constexpr int32_t kSoundClearAll = 12081;
constexpr int32_t kSoundDefaults = 12082;
constexpr uint32_t kSoundChange = 2;
constexpr uint32_t kSoundPlay = 3;

class SoundPageTest : public SetupDialogTest {
protected:
    void SetUp() override {
        SetupDialogTest::SetUp();
        if (HasFatalFailure())
            return;
        std::filesystem::create_directories(app_.path() + "/Sound");
        for (const char* name : {"NewOrder.wav", "ChangeOrder.wav", "CancelOrder.wav",
                                 "Execution.wav", "Rejected.wav"})
            kxtest::WriteFile(app_.path() + "/Sound/" + name, std::string("RIFF-") + name);
        std::filesystem::create_directories(outside_.path());
    }

    static CKXGrid* Grid(QDialog& dialog) { return PageControl<CKXGrid>(dialog, kSoundGrid); }
    static std::vector<std::string> Column(QDialog& dialog, uint32_t col) {
        std::vector<std::string> cells;
        for (uint32_t r = 1; r <= 5; ++r)
            cells.push_back(Grid(dialog)->GetCellValue(r, col));
        return cells;
    }
    // A click on a button cell of the row as the pointer gives it; the grid posts the click.
    static void ClickCell(QDialog& dialog, uint32_t row, uint32_t col) {
        CKXGrid* grid = Grid(dialog);
        const int32_t header = grid->GetHeaderRows();
        const platform::ui::Rect cell =
            grid->cellRect(static_cast<int32_t>(row) + header, static_cast<int32_t>(col) + 1);
        kxtest::MouseClick(grid->viewport(),
                           QPoint((cell.left + cell.right) / 2, (cell.top + cell.bottom) / 2));
        Settle(100);
    }
    std::string Outside(const std::string& name, const std::string& bytes) {
        const std::string path = outside_.path() + "/" + name;
        kxtest::WriteFile(path, bytes);
        return path;
    }
    std::string UserSound(const std::string& name) const {
        return app_.path() + "/User/" + LoginId() + "/Sound/" + name;
    }

    kxtest::TempDir outside_;
    platform::ui::ScriptedCommonDialogs dialogs_;
    platform::ui::ScopedCommonDialogs useDialogs_{dialogs_};
    platform::sound::RecordingSoundPlayer player_;
    platform::sound::ScopedSoundPlayer usePlayer_{player_};
};

using SoundTexts = std::vector<std::string>;

TEST_F(SoundPageTest, RowsFromTheRecordAndTheButtonsThatSwitchEverySound) {
    CSoundInfo& record = *LoginInfoManager()->GetUserSoundInfo();
    record.newOrderSoundUse = true;
    record.changeSoundUse = false;
    record.fillSoundFile = "";
    const SoundTexts files{record.newOrderSoundFile, record.changeSoundFile, record.cancelSoundFile,
                           "", record.rejectedSoundFile};
    const CSoundInfo& defaults = *MasterManager()->GetSoundInfo();
    EXPECT_EQ(2, Open(kSoundPageId, [&](QDialog& dialog) {
                  ASSERT_NE(nullptr, Grid(dialog));
                  EXPECT_EQ(files, Column(dialog, 1));
                  EXPECT_EQ("1", Column(dialog, 0)[0]);
                  EXPECT_NE("1", Column(dialog, 0)[1]);
                  EXPECT_EQ("ファイル名", Grid(dialog)->GetCellValue(0, 1));
                  Click(PageControl(dialog, kSoundClearAll));
                  EXPECT_EQ(SoundTexts(5, "0"), Column(dialog, 0));
                  Click(PageControl(dialog, kSoundSelectAll));
                  EXPECT_EQ(SoundTexts(5, "1"), Column(dialog, 0));
                  // 初期状態に戻す switches every sound on with the default files.
                  Click(PageControl(dialog, kSoundClearAll));
                  Click(PageControl(dialog, kSoundDefaults));
                  EXPECT_EQ(SoundTexts(5, "1"), Column(dialog, 0));
                  EXPECT_EQ((SoundTexts{defaults.soundFolder + defaults.newOrderSoundFile,
                                        defaults.soundFolder + defaults.changeSoundFile,
                                        defaults.soundFolder + defaults.cancelSoundFile,
                                        defaults.soundFolder + defaults.fillSoundFile,
                                        defaults.soundFolder + defaults.rejectedSoundFile}),
                            Column(dialog, 1));
                  ClickButton(dialog, 2);
              }));
    EXPECT_FALSE(record.changeSoundUse);  // Cancel keeps the record
}

// 変更 asks for a wave file; a cancelled dialog leaves the row. 再生 plays the row's file from the
// install's Sound/ folder, and a row without a file plays nothing and says nothing.
TEST_F(SoundPageTest, ChangeAndPlay) {
    LoginInfoManager()->GetUserSoundInfo()->cancelSoundFile = "";
    const std::string chosen = app_.path() + "/Sound/Execution.wav";
    dialogs_.files = {std::nullopt, chosen};
    EXPECT_EQ(1, Open(kSoundPageId, [&](QDialog& dialog) {
                  const std::string before = Column(dialog, 1)[1];
                  ClickCell(dialog, 2, kSoundChange);
                  ASSERT_EQ(1u, dialogs_.fileRequests.size());
                  EXPECT_EQ("wav", dialogs_.fileRequests[0].defaultExtension);
                  EXPECT_NE(std::string::npos, dialogs_.fileRequests[0].filter.find("*.wav"));
                  EXPECT_EQ(before, Column(dialog, 1)[1]);
                  ClickCell(dialog, 2, kSoundChange);
                  EXPECT_EQ(chosen, Column(dialog, 1)[1]);
                  ClickCell(dialog, 2, kSoundPlay);
                  ClickCell(dialog, 3, kSoundPlay);  // the empty row
                  EXPECT_EQ(SoundTexts{chosen}, player_.played);
                  ClickButton(dialog, 1);
              }));
    EXPECT_TRUE(Boxes().empty());
    EXPECT_EQ(chosen, LoginInfoManager()->GetUserSoundInfo()->changeSoundFile);
    // What the next login reads is what was saved.
    LoginInfoManager()->LoadSoundInfo();
    EXPECT_EQ(chosen, LoginInfoManager()->GetUserSoundInfo()->changeSoundFile);
}

// A file chosen outside Sound/ and User/<login id>/ plays while it is on the page and is copied
// into User/<login id>/Sound/ on save, where the program can play it; a different file of the same
// name there gives the copy a numbered name. A path from elsewhere that was not chosen on the page
// is never opened. (Guards sounds the program would refuse to play after the save.)
TEST_F(SoundPageTest, FilesFromElsewhereAreCopiedIntoTheUsersSoundFolder) {
    std::filesystem::create_directories(UserSound(""));
    kxtest::WriteFile(UserSound("Bell.wav"), "RIFF-older-bell");
    const std::string bell = Outside("Bell.wav", "RIFF-new-bell");
    const std::string stranger = Outside("Stranger.wav", "RIFF-stranger");
    LoginInfoManager()->GetUserSoundInfo()->fillSoundFile = stranger;
    dialogs_.files = {bell};
    EXPECT_EQ(1, Open(kSoundPageId, [&](QDialog& dialog) {
                  ClickCell(dialog, 4, kSoundPlay);  // not chosen here: refused (a beep)
                  EXPECT_EQ(SoundTexts{platform::sound::RecordingSoundPlayer::kBeep},
                            player_.played);
                  ClickCell(dialog, 1, kSoundChange);
                  ClickCell(dialog, 1, kSoundPlay);
                  EXPECT_EQ(bell, player_.played.back());
                  ClickButton(dialog, 1);
              }));
    const CSoundInfo& saved = *LoginInfoManager()->GetUserSoundInfo();
    EXPECT_EQ(UserSound("Bell(1).wav"), saved.newOrderSoundFile);
    EXPECT_EQ("RIFF-new-bell", kxtest::ReadFile(saved.newOrderSoundFile));
    EXPECT_EQ("RIFF-older-bell", kxtest::ReadFile(UserSound("Bell.wav")));
    EXPECT_EQ(UserSound("Stranger.wav"), saved.fillSoundFile);
    // Saving again finds the copies there and makes no more.
    dialogs_.files = {bell};
    EXPECT_EQ(1, Open(kSoundPageId, [&](QDialog& dialog) {
                  ClickCell(dialog, 1, kSoundChange);
                  ClickButton(dialog, 1);
              }));
    EXPECT_EQ(UserSound("Bell(1).wav"), saved.newOrderSoundFile);
    EXPECT_FALSE(std::filesystem::exists(UserSound("Bell(2).wav")));
}

}  // namespace
}  // namespace setuptest
