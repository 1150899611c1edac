#pragma once
// The control factory of the chart's settings pages and dialogs: their templates name the chart's
// own controls by class ("CColourPicker", "CLineStyleCombo", "SpinButton") on custom items.
//
// UI thread only. Layer: view.

#include "platform/ui/TemplateDialog.h"

namespace chartpages {

// Makes a CLineStyleCombo or a SpinButton for custom items of those class names and a
// CColourPicker for every other custom item.
const platform::ui::ControlFactory& ChartPageControls();

}  // namespace chartpages
