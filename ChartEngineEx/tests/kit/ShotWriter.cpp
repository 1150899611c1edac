/*
 * Saves test pictures as PNG files, reading the environment again on each call, so a test can
 * change the folder between shots.
 */
#include "kit/ShotWriter.h"

#include <QDir>
#include <QPixmap>
#include <cstdlib>

namespace charttest {

std::string ShotFolder() {
    const char* folder = std::getenv("KX_CHART_SHOTS");
    return folder != nullptr ? std::string(folder) : std::string();
}

std::string SaveShot(const QImage& image, const std::string& name) {
    const std::string folder = ShotFolder();
    if (folder.empty() || image.isNull()) {
        return {};
    }
    // mkpath also succeeds when the folder already exists, so later shots pass.
    if (!QDir().mkpath(QString::fromStdString(folder))) {
        return {};
    }
    const std::string path = folder + "/" + name + ".png";
    return image.save(QString::fromStdString(path), "PNG") ? path : std::string();
}

std::string SaveShot(QWidget& widget, const std::string& name) {
    // Checked before grab, which would otherwise render the widget for nothing.
    if (ShotFolder().empty()) {
        return {};
    }
    return SaveShot(widget.grab().toImage(), name);
}

}  // namespace charttest
