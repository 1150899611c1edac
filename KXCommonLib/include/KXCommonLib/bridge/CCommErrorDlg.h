#pragma once
// The communication-recovery notice: a plain dialog on template 340 that only says the
// connection is being restored. The frame shows it modeless while the real-time service is
// down and ends it (end code 1) when the session is given up. No handlers of its own. UI thread
// only.
//
// Layer: Qt. Built into KXCommonLib over Qt Widgets; model code never includes it.

#include <cstdint>

#include "platform/ui/TemplateDialog.h"

#pragma GCC visibility push(default)

inline constexpr int32_t kCommErrorDlgTemplateId = 340;
inline constexpr int32_t kCommErrorDlgTextId = 1000;

// Template 340 (dialog units, 9-point MS UI Gothic).
const platform::ui::DialogTemplate& CommErrorDlgTemplate();

class CCommErrorDlg final : public platform::ui::TemplateDialog {
public:
    explicit CCommErrorDlg(QWidget* parent = nullptr);

    // Shows the dialog modeless over parent (when given). False, showing nothing, for a
    // template id other than 340.
    bool Create(int32_t templateId, QWidget* parent);
};

#pragma GCC visibility pop
