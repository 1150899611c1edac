#pragma once
// A player for tests: it plays nothing and keeps what it was asked to play, in order ("beep"
// for a beep).

#include <string>
#include <vector>

#include "platform/sound/SoundPlayer.h"

namespace platform::sound {

class RecordingSoundPlayer final : public SoundPlayer {
public:
    static constexpr const char* kBeep = "beep";

    void playFile(const std::string& path) override { played.push_back(path); }
    void beep() override { played.emplace_back(kBeep); }

    std::vector<std::string> played;
};

}  // namespace platform::sound
