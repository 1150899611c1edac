#pragma once
// The look the settings dialog and its pages share: every push button of their templates is a
// themed button (pictures 100 and 101, no border, text colour 21, theme colour 23 under the
// pointer), and the dialog and its pages take the theme's form, label and input colours.
// UI thread only.

#include <QPalette>
#include <QWidget>
#include <cstdint>
#include <functional>

#include "platform/ui/TemplateDialog.h"

// A control factory whose push buttons are the themed buttons.
platform::ui::ControlFactory SetupControlFactory();

// The palette with the form, label and input colours of the current theme in place of its own.
QPalette SetupColors(QPalette colors);

// Gives the dialog the theme's colours of the current theme (SetupColors); its pages inherit
// them.
void ApplySetupColors(QWidget& widget);

// Gives the themed buttons among the widget's own controls the pictures and colours of the theme.
void ApplySetupButtonsTheme(QWidget& widget, int32_t theme);

// Calls onCommand with the id of every themed button and check box of the dialog when clicked.
void ConnectSetupCommands(platform::ui::TemplateDialog& dialog,
                          std::function<void(int32_t id)> onCommand);
