#pragma once
// Our UTF-8 texts as the QStrings that Qt's widgets take.

#include <QString>
#include <string_view>

namespace platform::ui {

inline QString Q(std::string_view utf8) {
    return QString::fromUtf8(utf8.data(), static_cast<qsizetype>(utf8.size()));
}

}  // namespace platform::ui
