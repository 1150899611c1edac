/*
 * Supplies the chart pages' shared control factory, built on the first call, which picks a custom
 * control by its class name.
 */
#include "ChartEngineEx/dialogs/ChartPageControls.h"

#include "ChartEngineEx/controls/CColourPicker.h"
#include "ChartEngineEx/controls/CLineStyle.h"
#include "platform/ui/SpinButton.h"

namespace chartpages {

using namespace platform::ui;

const ControlFactory& ChartPageControls() {
    static const ControlFactory factory = [] {
        ControlFactory f;
        f.setKindCreator(ControlKind::Custom, [](QWidget* parent, const DialogItem& item) {
            if (item.className == "CLineStyleCombo")
                return static_cast<QWidget*>(new CLineStyleCombo(parent));
            if (item.className == "SpinButton")
                return static_cast<QWidget*>(new SpinButton(parent));
            // Every other class name ends here, so a new custom control needs its own test above.
            return static_cast<QWidget*>(new CColourPicker(parent));
        });
        return f;
    }();
    return factory;
}

}  // namespace chartpages
