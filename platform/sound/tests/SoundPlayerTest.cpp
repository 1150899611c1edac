/*
 * Checks the folder rule, the choice between playing and beeping, the nesting of scoped players
 * and the beeps of the Qt Multimedia player. The folder tests work on a small tree of real files,
 * since paths are resolved on disk. A recording player stands in where just the requests matter;
 * the last test runs the real effect and pumps events until its beep arrives.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "kxtest/TempDir.h"
#include "kxtest/TestApp.h"
#include "platform/sound/RecordingSoundPlayer.h"
#include "platform/sound/SoundPlayer.h"

namespace fs = std::filesystem;
using platform::sound::IsInsideAllowedFolder;
using platform::sound::PlayNotificationSound;
using platform::sound::RecordingSoundPlayer;
using platform::sound::SoundResult;

namespace {

// Builds a fresh tree for each test: two allowed folders, a lookalike neighbour (Sound2), a
// forbidden folder (other), and a link in Sound that leads to other/x.wav. The files hold just
// "RIFF", which is enough for tests that look at paths and never decode.
class SoundFolders : public ::testing::Test {
protected:
    void SetUp() override {
        root = dir.path();
        fs::create_directories(root / "Sound");
        fs::create_directories(root / "Sound2");
        fs::create_directories(root / "User" / "tester");
        fs::create_directories(root / "other");
        for (const char* file :
             {"Sound/NewOrder.wav", "Sound2/x.wav", "User/tester/mine.wav", "other/x.wav"})
            std::ofstream(root / file) << "RIFF";
        fs::create_symlink(root / "other" / "x.wav", root / "Sound" / "link.wav");
    }

    // One folder ends in a separator and the other does not, so both forms go through IsWithin.
    std::vector<std::string> Allowed() const {
        return {(root / "Sound").string() + "/", (root / "User" / "tester").string()};
    }

    kxtest::TempDir dir;
    fs::path root;
};

}  // namespace

// Only files inside the sound folder or the user's folder play: a path from a settings file must
// not reach any other file, by "..", a symbolic link or a folder whose name only starts alike.
TEST_F(SoundFolders, OnlyFilesInsideTheAllowedFoldersPass) {
    struct Case {
        std::string path;
        bool inside;
    };
    // The refused paths each fail for their own reason: ".." and the link resolve into other,
    // Sound2 differs as a whole element, Sound is a folder, and missing.wav does not exist.
    const Case cases[] = {
        {(root / "Sound/NewOrder.wav").string(), true},
        {(root / "User/tester/mine.wav").string(), true},
        {(root / "Sound/../other/x.wav").string(), false},
        {(root / "Sound/link.wav").string(), false},
        {(root / "Sound2/x.wav").string(), false},
        {(root / "Sound").string(), false},
        {(root / "Sound/missing.wav").string(), false},
        {"", false},
        {"NewOrder.wav", false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.inside, IsInsideAllowedFolder(c.path, Allowed())) << c.path;
    // An empty folder entry is skipped, so even a file that passed above is refused.
    EXPECT_FALSE(IsInsideAllowedFolder((root / "Sound/NewOrder.wav").string(), {""}));
}

TEST_F(SoundFolders, AllowedFilesPlayAndEverythingElseBeeps) {
    RecordingSoundPlayer player;
    const std::string good = (root / "Sound/NewOrder.wav").string();
    EXPECT_EQ(SoundResult::Played, PlayNotificationSound(player, good, Allowed()));
    EXPECT_EQ(SoundResult::Beeped,
              PlayNotificationSound(player, (root / "Sound/missing.wav").string(), Allowed()));
    EXPECT_EQ(SoundResult::Beeped,
              PlayNotificationSound(player, (root / "other/x.wav").string(), Allowed()));
    // One list holds files and beeps together, so this also proves the order and that a refused
    // path never reached playFile.
    EXPECT_EQ((std::vector<std::string>{good, "beep", "beep"}), player.played);
}

TEST(SoundPlayerTest, ScopedPlayerIsCurrentForItsLife) {
    RecordingSoundPlayer outer, inner;
    {
        platform::sound::ScopedSoundPlayer useOuter(outer);
        {
            platform::sound::ScopedSoundPlayer useInner(inner);
            EXPECT_EQ(&inner, &platform::sound::CurrentSoundPlayer());
        }
        // The inner guard has ended and put back the outer player, not the default one.
        EXPECT_EQ(&outer, &platform::sound::CurrentSoundPlayer());
    }
}

// The Qt Multimedia player beeps for a file that is not there and for one that is not a sound.
TEST_F(SoundFolders, EffectPlayerBeepsForWhatCannotPlay) {
    // Without an application object no effect is made and playFile beeps at once, so the decoding
    // failure below would go untested.
    kxtest::TestApp();
    int beeps = 0;
    auto player = platform::sound::MakeEffectSoundPlayer([&] { ++beeps; });
    player->playFile((root / "Sound/missing.wav").string());
    EXPECT_EQ(1, beeps);
    const fs::path text = root / "Sound" / "text.wav";
    std::ofstream(text) << "not a sound file but a line of text, longer than a wave header";
    player->playFile(text.string());
    // The failure is reported through statusChanged, which may come after playFile has returned,
    // so events are pumped until the second beep.
    EXPECT_TRUE(kxtest::PumpUntil([&] { return beeps == 2; }, 10000));
}
