/*
 * Decides whether a sound file may be played and which player is current. PlayNotificationSound
 * asks IsInsideAllowedFolder, which resolves the file and the folders and compares them element by
 * element, and then plays or beeps. The current player is a process-wide pointer that guards set
 * and put back, with a Qt Multimedia player as the fallback.
 */
#include "platform/sound/SoundPlayer.h"

#include <filesystem>
#include <system_error>

namespace platform::sound {

namespace {

SoundPlayer*& ScopedPlayer() {
    static SoundPlayer* player = nullptr;
    return player;
}

// The resolved form of a path, or empty when it cannot be resolved.
std::filesystem::path Resolved(const std::string& path) {
    std::error_code error;
    std::filesystem::path resolved = std::filesystem::weakly_canonical(path, error);
    if (error)
        return {};
    return resolved;
}

bool IsWithin(const std::filesystem::path& file, const std::filesystem::path& folder) {
    auto f = file.begin();
    // Whole elements are compared, so Sound2/x.wav is not taken to be inside Sound, as a plain
    // string prefix test would have it.
    for (auto d = folder.begin(); d != folder.end(); ++d, ++f) {
        // A trailing separator of the folder leaves an empty last element.
        if (d->empty() && std::next(d) == folder.end())
            break;
        if (f == file.end() || *f != *d)
            return false;
    }
    return f != file.end();
}

}  // namespace

SoundPlayer& CurrentSoundPlayer() {
    if (SoundPlayer* scoped = ScopedPlayer())
        return *scoped;
    static std::unique_ptr<SoundPlayer> effects = MakeEffectSoundPlayer();
    return *effects;
}

// Guards nest, so they must end in reverse order. Just the address is kept, so the player must
// outlive its guard.
ScopedSoundPlayer::ScopedSoundPlayer(SoundPlayer& player) : previous_(ScopedPlayer()) {
    ScopedPlayer() = &player;
}

ScopedSoundPlayer::~ScopedSoundPlayer() {
    ScopedPlayer() = previous_;
}

bool IsInsideAllowedFolder(const std::string& path, const std::vector<std::string>& folders) {
    if (path.empty())
        return false;
    const std::filesystem::path file = Resolved(path);
    std::error_code error;
    // weakly_canonical also accepts a path whose last parts do not exist, so a missing file is
    // turned away here.
    if (file.empty() || !std::filesystem::is_regular_file(file, error))
        return false;
    for (const std::string& folder : folders) {
        if (folder.empty())
            continue;
        const std::filesystem::path root = Resolved(folder);
        if (!root.empty() && IsWithin(file, root))
            return true;
    }
    return false;
}

SoundResult PlayNotificationSound(SoundPlayer& player, const std::string& path,
                                  const std::vector<std::string>& allowedFolders) {
    if (!IsInsideAllowedFolder(path, allowedFolders)) {
        player.beep();
        return SoundResult::Beeped;
    }
    player.playFile(path);
    return SoundResult::Played;
}

}  // namespace platform::sound
