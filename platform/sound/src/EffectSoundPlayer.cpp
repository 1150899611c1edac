// The Qt Multimedia player: one sound effect object, loaded again for every file. The effect is
// made on the first file and owned by the application object, so it never outlives Qt.
#include <QApplication>
#include <QPointer>
#include <QSoundEffect>
#include <QUrl>
#include <filesystem>

#include "platform/sound/SoundPlayer.h"

namespace platform::sound {

namespace {

class EffectSoundPlayer final : public SoundPlayer {
public:
    explicit EffectSoundPlayer(std::function<void()> beep) : beep_(std::move(beep)) {}
    ~EffectSoundPlayer() override { delete effect_.data(); }

    void playFile(const std::string& path) override {
        std::error_code error;
        if (!std::filesystem::is_regular_file(path, error) || !ensureEffect()) {
            beep();
            return;
        }
        effect_->stop();
        pending_ = true;
        effect_->setSource(QUrl::fromLocalFile(QString::fromStdString(path)));
        effect_->play();
    }

    void beep() override {
        if (beep_)
            beep_();
        else
            QApplication::beep();
    }

private:
    bool ensureEffect() {
        if (effect_)
            return true;
        if (QCoreApplication::instance() == nullptr)
            return false;
        effect_ = new QSoundEffect(QCoreApplication::instance());
        // A file the effect cannot decode is only found out after loading: beep then.
        QObject::connect(effect_.data(), &QSoundEffect::statusChanged, effect_.data(), [this] {
            if (effect_ && effect_->status() == QSoundEffect::Error && pending_) {
                pending_ = false;
                beep();
            } else if (effect_ && effect_->status() == QSoundEffect::Ready) {
                pending_ = false;
            }
        });
        return true;
    }

    std::function<void()> beep_;
    QPointer<QSoundEffect> effect_;
    bool pending_ = false;
};

}  // namespace

std::unique_ptr<SoundPlayer> MakeEffectSoundPlayer(std::function<void()> beep) {
    return std::make_unique<EffectSoundPlayer>(std::move(beep));
}

}  // namespace platform::sound
