/*
 * Keeps a form's controls placed, colored and sized by font from tables of control ids.
 * SetControlInfo comes first: it checks the rules, binds the form and fills the border, color and
 * font lists, recording each control's rectangle as the basis for later layout. RecalcLayout then
 * places controls for the form's current client area, ChangeFont rescales them from their design
 * rectangles, and ChangeTheme refreshes colors. The computed rectangles are matched to the border
 * entries by index, so whatever adds or removes a border entry must keep both lists in step.
 */
#include "KXCommonLib/controls/CCtrlManager.h"

#include <QComboBox>
#include <algorithm>
#include <memory>

#include "KXCommonLib/controls/CKXButton.h"
#include "KXCommonLib/controls/ControlMessages.h"
#include "KXCommonLib/theme/CThemeManager.h"
#include "platform/ui/FontCache.h"
#include "platform/ui/TemplateDialog.h"
#include "platform/ui/WindowOps.h"

using namespace platform::ui;

namespace {

// Also true for classes derived from QComboBox, and false for a null control.
bool IsComboBox(const QWidget* control) {
    return qobject_cast<const QComboBox*>(control) != nullptr;
}

// Moves and sizes a control to a layout rectangle. A combo box is laid out by its dropped-down
// rectangle: on screen it has the closed height of its font and the rectangle's height becomes
// its list's (when it has a list height at all), as the window system sizes one.
void PlaceControl(QWidget* control, const Rect& rect) {
    if (!control)
        return;
    if (!IsComboBox(control)) {
        MoveWindowTo(control, rect);
        return;
    }
    MoveWindowTo(control,
                 {rect.left, rect.top, rect.right, rect.top + control->sizeHint().height()});
    if (DroppedHeightOf(control) > 0)
        SetDroppedHeight(control, rect.height());
}

}  // namespace

// The table is only a shortcut: an entry counts while the widget is still a child of the form and
// still has this id. Otherwise the form's children are searched afresh, which also finds controls
// created after SetControlInfo.
QWidget* CCtrlManager::ChildById(int32_t ctrlId) const {
    if (const auto found = children_.find(ctrlId); found != children_.end()) {
        QWidget* child = found->second;
        if (child && child->parentWidget() == form_ && ControlIdOf(child) == ctrlId)
            return child;
    }
    return ChildWindowById(form_, ctrlId);
}

QWidget* CCtrlManager::FindControl(int32_t ctrlId) const {
    if (QWidget* child = ChildById(ctrlId))
        return child;
    // A control that is no longer found under the form by its id, for instance after moving to
    // another parent, can still be reached through the pointer stored when it was registered.
    for (const BorderEntry& b : borders_) {
        if (b.layout.rule.nCtrlID == ctrlId && b.control)
            return b.control;
    }
    for (const ColorEntry& c : colors_) {
        if (c.info->nCtrlID == ctrlId && c.control)
            return c.control;
    }
    return nullptr;
}

// Gives the rectangle in form coordinates, whatever the control's parent is. A null control stands
// for the form itself and gives the whole client area, which is what a rule with id 0 is
// registered with. A combo box 24 high with a dropped height of 200 is recorded as 200 high.
Rect CCtrlManager::RegisteredRect(QWidget* control) const {
    if (!control)
        return ClientRectOf(form_);
    Rect rect = MapRect(ParentWindow(control), form_, WindowRectInParent(control));
    // A combo box counts with its dropped-down list, so scaling and layout size the list too.
    if (IsComboBox(control))
        rect.bottom = rect.top + std::max(rect.height(), DroppedHeightOf(control));
    return rect;
}

std::vector<BorderRule> CCtrlManager::Rules() const {
    std::vector<BorderRule> rules;
    rules.reserve(borders_.size());
    for (const BorderEntry& b : borders_)
        rules.push_back(b.layout.rule);
    return rules;
}

// Starts from the registered rectangles and not from the previous result, so repeated resizing
// does not build up error. It moves nothing; RecalcLayout does that.
void CCtrlManager::ComputeAll() {
    std::vector<LayoutEntry> entries;
    entries.reserve(borders_.size());
    for (const BorderEntry& b : borders_)
        entries.push_back(b.layout);
    computed_ = ComputeLayout(entries, reference_, ClientRectOf(form_));
}

std::string CCtrlManager::SetControlInfo(QWidget* form, const CColorInfo* colors,
                                         int32_t colorCount, const int32_t* fontIds,
                                         int32_t fontIdCount, const CBorderInfo* rules,
                                         int32_t ruleCount) {
    // With a null rules pointer the count is ignored and the table is empty.
    std::vector<BorderRule> table(rules, rules + (rules ? ruleCount : 0));
    // Checked before any member changes, so a rejected table leaves the earlier registration as it
    // was.
    if (std::string error = CheckLayoutRules(table); !error.empty())
        return error;
    form_ = form;
    // A form registers most of its children: each looked up in one table instead of a walk of
    // the children (reading every child's id) per control.
    children_.clear();
    for (QWidget* child : ChildWindows(form))
        children_.emplace(ControlIdOf(child), child);  // the first with an id wins, as the walk
    // Moves come before the rectangles are recorded below, so the new positions become the basis
    // of the layout. A coordinate of -1 in either x or y leaves the control where it is.
    for (int32_t i = 0; colors && i < colorCount; ++i) {
        if (colors[i].x != -1 && colors[i].y != -1) {
            if (QWidget* control = ChildById(colors[i].nCtrlID))
                MoveWindowPosition(control, {colors[i].x, colors[i].y});
        }
    }
    borders_.clear();
    colors_.clear();
    fonts_.clear();
    computed_.clear();
    for (const BorderRule& rule : table) {
        QWidget* control = rule.nCtrlID == 0 ? nullptr : ChildById(rule.nCtrlID);
        borders_.push_back({control, {rule, RegisteredRect(control)}});
    }
    for (int32_t i = 0; colors && i < colorCount; ++i)
        AddControlInfo(&colors[i], nullptr);
    // AddControlInfo has just added a font entry for each color; an explicit id list replaces
    // those entries instead of adding to them.
    if (fontIds) {
        fonts_.clear();
        for (int32_t i = 0; i < fontIdCount; ++i) {
            QWidget* control = FindControl(fontIds[i]);
            fonts_.push_back({fontIds[i], control ? RegisteredRect(control) : Rect{}});
        }
    }
    ComputeAll();
    return {};
}

std::string CCtrlManager::AddControlInfo(const CColorInfo* color, const CBorderInfo* rule) {
    if (color) {
        // The entry owns a copy of the caller's data on the heap, so its address stays the same
        // when colors_ grows. That address is sent with the theme message and returned by
        // GetColorInfo.
        ColorEntry entry{FindControl(color->nCtrlID), std::nullopt,
                         std::make_unique<CColorInfo>(*color)};
        // A nonzero kind leaves the coloring to the control, which is sent its color data; kind 0
        // keeps a brush here for GetCtrlColor to hand out. A second color of -1 means no brush.
        if (entry.info->nKind != 0) {
            SendToWidget(entry.control, kThemeChangeMessage,
                         reinterpret_cast<platform::WParam>(entry.info.get()), -1);
        } else if (entry.info->nColor2 != -1) {
            entry.brush = ThemeManager()->GetColor(entry.info->nColor2);
        }
        fonts_.push_back({color->nCtrlID, entry.control ? RegisteredRect(entry.control) : Rect{}});
        colors_.push_back(std::move(entry));
    }
    if (rule) {
        std::vector<BorderRule> table = Rules();
        table.push_back(*rule);
        // The new rule is checked together with those already held, and is not added if the check
        // fails. A color passed in the same call is registered by then.
        if (std::string error = CheckLayoutRules(table); !error.empty())
            return error;
        QWidget* control = rule->nCtrlID == 0 ? nullptr : FindControl(rule->nCtrlID);
        borders_.push_back({control, {*rule, RegisteredRect(control)}});
        // Keeps the indexes matched; the new slot holds an empty rectangle until the next
        // ComputeAll.
        computed_.resize(borders_.size());
    }
    return {};
}

// Removes the first entry with this id from each list, so an id registered twice keeps its second
// entry. The control itself is not touched.
void CCtrlManager::DeleteControlInfo(int32_t ctrlId) {
    for (std::size_t i = 0; i < borders_.size(); ++i) {
        if (borders_[i].layout.rule.nCtrlID == ctrlId) {
            borders_.erase(borders_.begin() + static_cast<std::ptrdiff_t>(i));
            if (i < computed_.size())
                computed_.erase(computed_.begin() + static_cast<std::ptrdiff_t>(i));
            break;
        }
    }
    for (auto it = colors_.begin(); it != colors_.end(); ++it) {
        if (it->info->nCtrlID == ctrlId) {
            colors_.erase(it);
            break;
        }
    }
    for (auto it = fonts_.begin(); it != fonts_.end(); ++it) {
        if (it->ctrlId == ctrlId) {
            fonts_.erase(it);
            break;
        }
    }
}

void CCtrlManager::SetCtrlColorInfo(int32_t ctrlId, int16_t color1, int16_t color2,
                                    int16_t color3) {
    for (ColorEntry& entry : colors_) {
        if (entry.info->nCtrlID != ctrlId)
            continue;
        // Dropped first, so that a second color of -1 leaves no old brush behind.
        entry.brush.reset();
        entry.info->nColor1 = color1;
        entry.info->nColor2 = color2;
        entry.info->nColor3 = color3;
        if (color2 != -1)
            entry.brush = ThemeManager()->GetColor(color2);
        // Casting a null control gives null, so an entry without a control gets no message and no
        // repaint.
        const bool themedBox = dynamic_cast<CKXRadioButton*>(entry.control.data()) ||
                               dynamic_cast<CKXCheckButton*>(entry.control.data());
        if (themedBox && entry.info->nKind == 1) {
            SendToWidget(entry.control, kThemeChangeMessage,
                         reinterpret_cast<platform::WParam>(entry.info.get()), -1);
            entry.control->update();
        }
        return;
    }
}

void CCtrlManager::ChangeTheme(int32_t theme) {
    for (ColorEntry& entry : colors_) {
        if (entry.info->nKind != 0) {
            SendToWidget(entry.control, kThemeChangeMessage,
                         reinterpret_cast<platform::WParam>(entry.info.get()), theme);
        } else if (entry.info->nColor2 != -1) {
            entry.brush = ThemeManager()->GetColor(entry.info->nColor2, theme);
        }
        // The repaint is requested after the new color is in place, and also for entries that have
        // no brush.
        if (entry.control)
            entry.control->update();
    }
}

void CCtrlManager::ChangeFont(double ratio, const Font* font, int32_t entry) {
    // A standard control (a combo box, an edit, a date field) has no message handle: it takes
    // the font as its own Qt font before it is placed, so its text grows and shrinks with the
    // control and a combo box's closed height follows the font.
    if (font != nullptr) {
        for (const FontEntry& f : fonts_) {
            QWidget* control = FindControl(f.ctrlId);
            if (control != nullptr && HandleOfWidget(control) == 0)
                control->setFont(ResolveFont(font->logical()).font);
        }
    }
    for (const FontEntry& f : fonts_) {
        // Scaling starts from the design rectangle each time: a ratio of 1.2 after 1.5 gives 1.2
        // times the design, not 1.8 times.
        const Rect scaled = ScaleDesignRect(f.design, ratio);
        for (std::size_t i = 0; i < borders_.size(); ++i) {
            if (borders_[i].layout.rule.nCtrlID == f.ctrlId && i < computed_.size()) {
                computed_[i] = scaled;
                // The scaled rectangle also becomes the registered one; otherwise the next
                // RecalcLayout would bring back the size from before the font change.
                borders_[i].layout.registered = scaled;
                break;
            }
        }
        PlaceControl(FindControl(f.ctrlId), scaled);
    }
    // The font message goes out after all controls have been placed. A null font still rescales
    // them and sends handle 0.
    const FontHandle handle = font ? font->handle() : 0;
    for (const FontEntry& f : fonts_)
        SendToWidget(FindControl(f.ctrlId), kSetFontMessage, handle, SetFontLParam(true, entry));
}

// Entries without a control, such as a rule with id 0, take part in the computation but are
// skipped when placing.
void CCtrlManager::RecalcLayout() {
    ComputeAll();
    for (std::size_t i = 0; i < borders_.size() && i < computed_.size(); ++i) {
        PlaceControl(borders_[i].control, computed_[i]);
    }
}

// Answers only for kind 0; controls that color themselves give nullopt, as unknown ids do.
std::optional<CCtrlManager::CtrlColor> CCtrlManager::GetCtrlColor(int32_t ctrlId) const {
    for (const ColorEntry& entry : colors_) {
        if (entry.info->nCtrlID == ctrlId && entry.info->nKind == 0)
            return CtrlColor{entry.info->nColor1, entry.info->nColor2, entry.brush};
    }
    return std::nullopt;
}

// The manager keeps ownership: the pointer is valid until DeleteControlInfo or a new
// SetControlInfo drops the entry, and changes made by SetCtrlColorInfo show through it.
const CColorInfo* CCtrlManager::GetColorInfo(int32_t ctrlId) const {
    for (const ColorEntry& entry : colors_) {
        if (entry.info->nCtrlID == ctrlId)
            return entry.info.get();
    }
    return nullptr;
}
