/*
 * Removes horizontal bands from a form: children wholly inside a band are hidden, the others move
 * up or shrink, and color entries and the design height follow.
 */
#include "KXCommonLib/kit/FormBandCollapse.h"

#include <QWidget>
#include <algorithm>

#include "platform/ui/WindowOps.h"

void CollapseFormBands(CKXFormView& form, std::vector<FormBand> bands,
                       std::vector<CColorInfo>* entries) {
    // Lowest band first, because a cut shifts only what lies below its top. With bands of height
    // 50 at 100 and 300, cutting 100 first would leave the second one really at 250.
    std::sort(bands.begin(), bands.end(),
              [](const FormBand& a, const FormBand& b) { return a.top > b.top; });
    for (const FormBand& band : bands) {
        if (band.height <= 0)
            continue;
        for (QWidget* child : form.findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
            const QRect now = child->geometry();
            const std::optional<platform::ui::Rect> cut = CutFormBand(
                {now.left(), now.top(), now.left() + now.width(), now.top() + now.height()}, band);
            if (!cut) {
                child->hide();
                continue;
            }
            child->setGeometry(cut->left, cut->top, cut->width(), cut->height());
        }
        if (entries) {
            for (CColorInfo& entry : *entries) {
                // An entry with -1 in either coordinate is left as it is.
                if (entry.x != -1 && entry.y != -1)
                    entry.y = CutFormBandY(entry.y, band);
            }
        }
        form.ShrinkDesignHeight(band.height);
    }
}
