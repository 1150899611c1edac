#include "KXCommonLib/frames/ProductWindowIcon.h"

#include <QFile>
#include <QString>
#include <string>

#include "platform/core/AppPath.h"

QIcon ProductWindowIcon() {
    static std::string loadedPath;
    static QIcon icon;
    const std::string path =
        platform::JoinPath(platform::GetAppPath(), platform::kImageFolder, "varenda.ico");
    if (path != loadedPath) {
        // Tests move the install folder between cases: the icon follows it.
        loadedPath = path;
        const QString file = QString::fromStdString(path);
        icon = QFile::exists(file) ? QIcon(file) : QIcon();
    }
    return icon;
}
