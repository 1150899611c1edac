#pragma once
// What the control tests share: the shipped theme tables as the process's theme manager, a
// recorder that measures with fixed-pitch text, and a helper that renders a widget to a PNG for
// looking at (only when KX_CONTROL_SHOTS names a folder).

#include <QImage>
#include <QWidget>
#include <cstdlib>
#include <string>

#include "KXCommonLib/theme/CThemeManager.h"
#include "kxtest/TestApp.h"
#include "platform/core/AppPath.h"
#include "platform/ui/RecordingContext.h"

inline CThemeManager* ShippedThemes(int32_t theme = 0) {
    kxtest::TestApp();
    platform::SetAppPathForTesting(KX_RESOURCES_DIR);
    CThemeManager* themes = ThemeManager();
    themes->ChangeTheme(theme);
    themes->ChangeThemeImage(theme);
    return themes;
}

inline const platform::ui::FixedPitchMeasurer& FixedMeasure() {
    static const platform::ui::FixedPitchMeasurer measure(6, 12);
    return measure;
}

inline void SaveShot(QWidget& widget, const std::string& name) {
    const char* folder = std::getenv("KX_CONTROL_SHOTS");
    if (!folder)
        return;
    widget.grab().toImage().save(QString::fromStdString(std::string(folder) + "/" + name + ".png"));
}
