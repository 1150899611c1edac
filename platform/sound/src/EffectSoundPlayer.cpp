// The Qt Multimedia player: one sound effect object, loaded again for every file.
#include <QApplication>
#include <QSoundEffect>
#include <QUrl>
#include <filesystem>

#include "platform/sound/SoundPlayer.h"

namespace platform::sound {

namespace {

class EffectSoundPlayer final : public SoundPlayer {
public:
    EffectSoundPlayer() {
        // A file the effect cannot decode is only found out after loading: beep then.
        QObject::connect(&effect_, &QSoundEffect::statusChanged, &effect_, [this] {
            if (effect_.status() == QSoundEffect::Error && pending_) {
                pending_ = false;
                beep();
            }
        });
    }

    void playFile(const std::string& path) override {
        std::error_code error;
        if (!std::filesystem::is_regular_file(path, error)) {
            beep();
            return;
        }
        effect_.stop();
        pending_ = true;
        effect_.setSource(QUrl::fromLocalFile(QString::fromStdString(path)));
        effect_.play();
    }

    void beep() override { QApplication::beep(); }

private:
    QSoundEffect effect_;
    bool pending_ = false;
};

}  // namespace

std::unique_ptr<SoundPlayer> MakeEffectSoundPlayer() {
    return std::make_unique<EffectSoundPlayer>();
}

}  // namespace platform::sound
