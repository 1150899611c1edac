#pragma once
// The program's two themes as palettes, for tests that draw pages and dialogs in both: the
// window, text, field and button colours the settings pictures give each theme. Header only;
// GUI test programs.

#include <QColor>
#include <QPalette>

namespace kxtest {

struct TestTheme {
    const char* name;
    QColor window, text, base, button;
};

inline const TestTheme kLightTheme{"light", QColor(215, 216, 218), QColor(0, 0, 0),
                                   QColor(255, 255, 255), QColor(230, 230, 230)};
inline const TestTheme kDarkTheme{"dark", QColor(40, 42, 46), QColor(230, 230, 230),
                                  QColor(20, 20, 24), QColor(60, 62, 66)};

// The theme's colours in every group.
inline QPalette ThemePalette(const TestTheme& theme) {
    QPalette palette;
    palette.setColor(QPalette::Window, theme.window);
    palette.setColor(QPalette::WindowText, theme.text);
    palette.setColor(QPalette::Base, theme.base);
    palette.setColor(QPalette::Text, theme.text);
    palette.setColor(QPalette::Button, theme.button);
    palette.setColor(QPalette::ButtonText, theme.text);
    return palette;
}

// The enabled look only: the active and inactive groups take the theme's colours, and disabled
// controls keep the style's greyed look on the theme's window and button grounds.
inline QPalette EnabledThemePalette(const TestTheme& theme) {
    QPalette palette;
    for (const QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive}) {
        palette.setColor(group, QPalette::Window, theme.window);
        palette.setColor(group, QPalette::WindowText, theme.text);
        palette.setColor(group, QPalette::Base, theme.base);
        palette.setColor(group, QPalette::Text, theme.text);
        palette.setColor(group, QPalette::Button, theme.button);
        palette.setColor(group, QPalette::ButtonText, theme.text);
    }
    palette.setColor(QPalette::Disabled, QPalette::Window, theme.window);
    palette.setColor(QPalette::Disabled, QPalette::Button, theme.button);
    return palette;
}

}  // namespace kxtest
