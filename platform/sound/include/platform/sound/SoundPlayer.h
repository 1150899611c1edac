#pragma once
// Notification sounds: a file played without waiting for it, or the desktop's beep.
//
// Rules
// - One sound at a time: starting a file stops the one still playing, as the system sound call
//   of the Windows design does.
// - A sound that cannot be played (no file, not a sound file) beeps instead, so the user still
//   hears that something happened.
// - Only files inside the folders the caller allows are played (PlayNotificationSound): a path
//   read from a settings file must not make the program open any file it names.
//
// The process has one current player (the Qt Multimedia one unless a test put a fake in place
// with ScopedSoundPlayer). UI thread only.

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace platform::sound {

class SoundPlayer {
public:
    virtual ~SoundPlayer() = default;
    // Starts the file and returns at once. A file that cannot be played beeps (now, or when the
    // player finds out it cannot decode it).
    virtual void playFile(const std::string& path) = 0;
    virtual void beep() = 0;
};

// The player over Qt Multimedia's sound effect; beep is what a sound that cannot play does
// (empty: the desktop's beep). The effect is made on the first file, with the application
// object as its owner.
std::unique_ptr<SoundPlayer> MakeEffectSoundPlayer(std::function<void()> beep = {});

// The process's current player: the one a ScopedSoundPlayer put in place, else a Qt Multimedia
// player made on first use.
SoundPlayer& CurrentSoundPlayer();

// Makes player the current one for the guard's life, then puts the one before back.
class ScopedSoundPlayer {
public:
    explicit ScopedSoundPlayer(SoundPlayer& player);
    ~ScopedSoundPlayer();
    ScopedSoundPlayer(const ScopedSoundPlayer&) = delete;
    ScopedSoundPlayer& operator=(const ScopedSoundPlayer&) = delete;

private:
    SoundPlayer* previous_;
};

// Whether path names a regular file inside one of the folders (after resolving "..", "." and
// symbolic links on both sides). An empty folder entry allows nothing.
bool IsInsideAllowedFolder(const std::string& path, const std::vector<std::string>& folders);

enum class SoundResult { Played, Beeped };

// Plays path on player when it is a file inside one of the allowed folders; anything else
// (missing file, a file elsewhere) beeps.
SoundResult PlayNotificationSound(SoundPlayer& player, const std::string& path,
                                  const std::vector<std::string>& allowedFolders);

}  // namespace platform::sound
