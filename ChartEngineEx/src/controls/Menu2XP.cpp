/*
 * Draws popup menus in a two-column look, pictures left and texts right, in light or dark colours.
 * Menu2XP_TrackPopupMenu runs a menu with a Menu2XPPaintHook, whose methods forward to the free
 * functions here. Preparation has to come first: it stores texts and toolbar pictures in the
 * Menu2XPMaps tables and packs the common sizes into itemData, from which measuring reads them
 * back. The look flag and the ground colour travel as Qt properties on widgets, while toolbars are
 * kept in a static map keyed by frame. CurrentColours carries the chosen colours from the hook
 * down to the drawing code.
 */
#include "ChartEngineEx/controls/Menu2XP.h"

#include <algorithm>
#include <unordered_map>
#include <vector>

#include "ChartEngineEx/controls/CBufferDC.h"
#include "ChartEngineEx/controls/GdiHelpers.h"
#include "platform/ui/FontCache.h"
#include "platform/ui/ImageList.h"
#include "platform/ui/RecordingContext.h"

using namespace platform::ui;

namespace {

constexpr const char* kXPLookProperty = "XPWndProp_Menu2XP";
constexpr const char* kGroundProperty = "GroundProp_Menu2XP";
// The x where the picture column ends and where the texts start (menu client coordinates).
constexpr int32_t kImageColumnRight = 28;
constexpr int32_t kTextLeft = 36;

ColorRef Sys(SystemColor c) {
    return GetSystemColor(c);
}

// Light(c, l, s): a system colour through AdjustColorHLS.
ColorRef Light(SystemColor c, int32_t light, int32_t sat) {
    return AdjustColorHLS(Sys(c), light, sat);
}

constexpr SystemColor kMenuText = SystemColor::WindowText;

// The colours an item is drawn in: the system's light look, or a dark look for owners on a dark
// ground (a dark chart), so the menu does not glare inside a dark window.
struct MenuColours {
    // LightColours and DarkColours fill these fields by position, so a field added or moved here
    // must be added or moved in both lists. All are ColorRef, so the compiler would not notice two
    // swapped entries.
    ColorRef imageColumn, textColumn, highlightPen, selectedFill, selectedDisabledFill;
    ColorRef separator, text, disabledText, disabledPicture, checkedBox, selectedCheckedBox;
    ColorRef pictureShadow;
};

MenuColours LightColours() {
    // selectedFill and checkedBox share one colour in both looks; selectedCheckedBox differs, so
    // the box of a checked item still stands out on a selected row.
    return {Light(SystemColor::ButtonFace, 20, 0),
            Light(SystemColor::ButtonFace, 75, 0),
            Sys(SystemColor::Highlight),
            Light(SystemColor::Highlight, 70, -57),
            Light(SystemColor::ButtonFace, 73, 0),
            Light(SystemColor::ButtonFace, -18, 0),
            Sys(kMenuText),
            Light(SystemColor::ButtonFace, -18, 0),
            Light(SystemColor::ButtonFace, -27, 0),
            Light(SystemColor::Highlight, 70, -57),
            Light(SystemColor::Highlight, 50, -50),
            Light(SystemColor::Highlight, 50, -66)};
}

MenuColours DarkColours() {
    return {Rgb(52, 52, 58),    Rgb(36, 36, 40),  Rgb(96, 140, 210),  Rgb(44, 72, 118),
            Rgb(56, 56, 60),    Rgb(78, 78, 84),  Rgb(232, 232, 232), Rgb(128, 128, 132),
            Rgb(100, 100, 104), Rgb(44, 72, 118), Rgb(60, 96, 150),   Rgb(20, 20, 24)};
}

// The look being drawn: set by the paint hook from its owner's ground for each item.
const MenuColours*& CurrentColours() {
    // Null stands for the light look. The hook sets it back to null after each item, so a direct
    // call of Menu2XP_DrawItem draws in light colours.
    static const MenuColours* current = nullptr;
    return current;
}

bool IsDarkGround(ColorRef ground) {
    const uint32_t c = ground & 0x00FFFFFFu;
    // Weighted brightness from 0 to 255, with red in the lowest byte. Rgb(36, 36, 40) gives 36456
    // / 1000 = 36 and is dark; a grey of 99 is still dark, a grey of 100 is not.
    return (299 * (c & 0xFF) + 587 * (c >> 8 & 0xFF) + 114 * (c >> 16 & 0xFF)) / 1000 < 100;
}

std::unordered_map<const QWidget*, std::vector<const CMenuToolBar*>>& ToolBars() {
    // The bars are not owned. A bar must be detached before it is destroyed, because menu
    // preparation calls ButtonImage through these pointers.
    static std::unordered_map<const QWidget*, std::vector<const CMenuToolBar*>> bars;
    return bars;
}

const std::vector<const CMenuToolBar*>* ToolBarsOf(const QWidget* widget) {
    // The nearest widget with bars wins, starting at the widget itself; bars attached further up
    // are then not consulted.
    for (const QWidget* w = widget; w; w = w->parentWidget()) {
        auto it = ToolBars().find(w);
        if (it != ToolBars().end() && !it->second.empty())
            return &it->second;
    }
    return nullptr;
}

// The check mark: a 7 x 7 tick centred in the box of the column.
void DrawCheckMark(DrawingContext& dc, const Rect& area, ColorRef colour) {
    // For an item at R.left 0 the caller passes a box from x 6 to 27, so x0 is 6 + (21 - 7) / 2 =
    // 13. Each column is 3 pixels high and starts 0 to 4 rows down, which makes 7 rows.
    const int32_t x0 = area.left + (area.width() - 7) / 2;
    const int32_t y0 = area.top + (area.height() - 7) / 2;
    const int32_t tops[7] = {2, 3, 4, 3, 2, 1, 0};
    for (int32_t i = 0; i < 7; ++i)
        dc.fillRect({x0 + i, y0 + tops[i], x0 + i + 1, y0 + tops[i] + 3}, colour);
}

}  // namespace

void Menu2XP_AttachToolBar(QWidget* frame, const CMenuToolBar* bar) {
    if (frame && bar)
        ToolBars()[frame].push_back(bar);
}

void Menu2XP_DetachToolBar(QWidget* frame, const CMenuToolBar* bar) {
    auto it = ToolBars().find(frame);
    if (it == ToolBars().end())
        return;
    // Removes every entry equal to bar, so one detach also undoes repeated attaches of the same
    // bar.
    std::erase(it->second, bar);
    if (it->second.empty())
        ToolBars().erase(it);
}

void Menu2XP_SetXPLook(QWidget* pWnd, bool bSet) {
    if (!pWnd)
        return;
    // An invalid QVariant removes a dynamic property in Qt; reading it afterwards converts to 0,
    // which Menu2XP_IsXPLook takes as off.
    pWnd->setProperty(kXPLookProperty, bSet ? QVariant(1) : QVariant());
}

bool Menu2XP_IsXPLook(const QWidget* pWnd) {
    return pWnd && pWnd->property(kXPLookProperty).toInt() == 1;
}

void Menu2XP_SetGround(QWidget* pWnd, ColorRef ground) {
    if (pWnd)
        pWnd->setProperty(kGroundProperty, QVariant(static_cast<uint32_t>(ground & 0x00FFFFFFu)));
}

bool Menu2XP_IsDarkLook(const QWidget* pWnd) {
    for (const QWidget* w = pWnd; w != nullptr; w = w->parentWidget()) {
        const QVariant ground = w->property(kGroundProperty);
        // Validity is tested, not the value, because a black ground is stored as 0 and must still
        // count. The first ground found decides, so a light child inside a dark window gets the
        // light look.
        if (ground.isValid())
            return IsDarkGround(ground.toUInt());
    }
    return false;
}

void Menu2XP_InitMenuPopup(QWidget* pWnd, MenuModel& menu, bool bXPLook, bool) {
    // Without the look the items stay as they are: not owner drawn, and with their itemData
    // unchanged.
    if (!bXPLook)
        return;
    Menu2XPTables& maps = Menu2XPMaps();
    maps.pruneSubMenus();
    RecordingContext dc({0, 0, 1, 1}, QtMeasurerSource());
    // Drawing selects the same stock font, so the widths measured here fit the texts drawn later.
    // The recording context serves only for measuring.
    dc.selectFont(StockFont(DEFAULT_GUI_FONT));
    const int32_t fontHeight = dc.textMetrics().height;
    const int32_t itemHeight = Menu2XPItemHeight(fontHeight);
    const int32_t separatorHeight = Menu2XPSeparatorHeight(fontHeight);
    const std::vector<const CMenuToolBar*>* bars = ToolBarsOf(pWnd);

    int32_t maxText = 0;
    int32_t maxShortcut = 0;
    for (std::size_t i = 0; i < menu.count(); ++i) {
        MenuItem& item = menu.itemAt(i);
        // Texts and pictures are stored only the first time an item is seen. The widths below are
        // measured again at each call, so items added since the last opening are included.
        if (!item.ownerDrawn) {
            item.ownerDrawn = true;
            if (item.kind != MenuItem::Kind::Separator) {
                maps.storeText(item);
                if (bars && item.kind == MenuItem::Kind::Command) {
                    // The first bar in order of attachment that has a picture for this command
                    // supplies it.
                    for (const CMenuToolBar* bar : *bars) {
                        const CImgDesc2 image = bar->ButtonImage(item.id);
                        if (!image.isNone()) {
                            maps.storePicture(item, image);
                            break;
                        }
                    }
                }
            }
        }
        const CMenuItem2XP record(menu, i);
        maxText = std::max(maxText, record.GetTextWidth(dc));
        maxShortcut = std::max(maxShortcut, record.GetShortcutWidth(dc));
    }
    // This needs a second pass, because the widest text and shortcut are known only after all
    // items were measured. Every item except a separator gets the same packed value, which gives
    // the menu one common width.
    for (std::size_t i = 0; i < menu.count(); ++i) {
        MenuItem& item = menu.itemAt(i);
        item.itemData = item.kind == MenuItem::Kind::Separator
                            ? static_cast<uint32_t>(separatorHeight)
                            : Menu2XPItemData(maxText, maxShortcut, itemHeight);
    }
}

Size Menu2XP_MeasureItem(const MenuItem& item) {
    return Menu2XPMeasure(item.itemData);
}

void Menu2XP_DrawItemUnbuffered(DrawingContext& dc, const MenuModel& menu, std::size_t position,
                                const Rect& R, uint32_t state) {
    CTextSelector stockFont(dc, DEFAULT_GUI_FONT);
    const CMenuItem2XP item(menu, position);
    const bool selected = (state & kMenuItemSelected) != 0;
    const bool disabled = item.IsDisabled();
    static const MenuColours kLight = LightColours();
    const MenuColours& k = CurrentColours() != nullptr ? *CurrentColours() : kLight;

    // Background.
    if (!selected) {
        dc.fillRect({R.left, R.top, kImageColumnRight, R.bottom}, k.imageColumn);
        dc.fillRect({kImageColumnRight, R.top, R.right, R.bottom}, k.textColumn);
    } else {
        CPenSelector pen(dc, k.highlightPen);
        CBrushSelector brush(dc, disabled ? k.selectedDisabledFill : k.selectedFill);
        dc.rectangle(R);
    }

    // Foreground.
    const int32_t mid = (R.top + R.bottom) / 2;
    // The line starts at the text column, so the picture column runs on unbroken past separators.
    if (item.IsSeparator()) {
        CPenSelector pen(dc, k.separator);
        dc.moveTo({R.left + kTextLeft, mid});
        dc.lineTo({R.right - 1, mid});
        return;
    }
    std::string label;
    // An item without text ends here with its background only; the check box and picture below are
    // skipped.
    if (item.GetText(label) == 0)
        return;
    const ColorRef textColour = disabled ? k.disabledText : k.text;
    const ColorRef oldColour = dc.setTextColor(textColour);
    const BackgroundMode oldMode = dc.setBackgroundMode(BackgroundMode::Transparent);
    {
        // The block limits the normal weight to the label and the shortcut. Both are drawn in the
        // same row, the label from the left and the shortcut against a right edge 12 pixels inside
        // the item.
        CFontWeightSelector normal(dc, false);
        dc.drawText(label, {kTextLeft, R.top, R.right, R.bottom},
                    TextFormat::SingleLine | TextFormat::VCenter | TextFormat::Left);
        std::string shortcut;
        if (item.GetShortcut(shortcut) > 0)
            dc.drawText(shortcut, {kTextLeft, R.top, R.right - 12, R.bottom},
                        TextFormat::SingleLine | TextFormat::VCenter | TextFormat::Right);
    }
    dc.setBackgroundMode(oldMode);
    dc.setTextColor(oldColour);

    // Disabled takes precedence over selected. The colour is needed again below to blend a pixel
    // of the radio dot into the box.
    const ColorRef boxColour = disabled   ? k.selectedDisabledFill
                               : selected ? k.selectedCheckedBox
                                          : k.checkedBox;
    if (item.IsChecked()) {
        CPenSelector pen(dc, k.highlightPen);
        CBrushSelector brush(dc, boxColour);
        dc.rectangle({R.left + 1, R.top + 1, R.left + 26, R.bottom - 1});
    }
    const CImgDesc2& image = item.m_img();
    const Bitmap* picture =
        image.isNone() ? nullptr : image.m_picture.images->image(image.m_picture.index);
    // A picture takes the place of the check mark or dot, so a checked item with a picture shows
    // its state by the box alone.
    if (picture) {
        if (disabled) {
            dc.drawSilhouette(picture, {R.left + 3, R.top + 3}, k.disabledPicture);
        } else if (selected && !item.IsChecked()) {
            // The picture appears lifted: it moves from offset 3 to 2 and its shadow falls at 4. A
            // checked item stays flat at 3 inside its box.
            dc.drawSilhouette(picture, {R.left + 4, R.top + 4}, k.pictureShadow);
            dc.drawBitmapAt(picture, {R.left + 2, R.top + 2});
        } else {
            dc.drawBitmapAt(picture, {R.left + 3, R.top + 3});
        }
        return;
    }
    if (!item.IsChecked())
        return;
    if (item.IsRadioCheck()) {
        // Centre of the same 21 pixel box the tick uses: for R.left 0 this is (12 + 21) / 2 = 16,
        // so the ellipse runs from x 12 to 19.
        const int32_t cx = (2 * (R.left + 6) + 21) / 2;
        const ColorRef dot = disabled ? k.disabledPicture : k.text;
        CPenSelector pen(dc, dot);
        CBrushSelector brush(dc, dot);
        dc.ellipse({cx - 4, mid - 3, cx + 3, mid + 4});
        dc.setPixel({cx + 1, mid + 2}, boxColour);
    } else {
        DrawCheckMark(dc, {R.left + 6, R.top + 3, R.left + 6 + 21, R.bottom}, textColour);
    }
}

bool Menu2XP_DrawItem(DrawingContext& dc, const MenuModel& menu, std::size_t position,
                      const Rect& rcItem, uint32_t state) {
    if (position >= menu.count())
        return false;
    CBufferDC buffer(dc, rcItem);
    // The rectangle is passed on unchanged, so buffered and direct drawing work in the same menu
    // coordinates.
    Menu2XP_DrawItemUnbuffered(buffer.dc(), menu, position, rcItem, state);
    return true;
}

int32_t Menu2XP_TrackPopupMenu(MenuModel& menu, int32_t x, int32_t y, QWidget* pOwner, int32_t) {
    if (!pOwner)
        return 0;
    // The hook lives on the stack, so it is valid only until TrackPopupMenu returns.
    Menu2XPPaintHook hook(pOwner);
    return TrackPopupMenu(menu, {x, y}, pOwner, hook);
}

Menu2XPPaintHook::Menu2XPPaintHook(QWidget* owner) : owner_(owner) {}

void Menu2XPPaintHook::initMenu(MenuModel& menu) {
    // The look flag is read from the owner itself, whereas the ground colour may also come from
    // one of its parents.
    Menu2XP_InitMenuPopup(owner_, menu, Menu2XP_IsXPLook(owner_), false);
}

Size Menu2XPPaintHook::measureItem(const MenuItem& item) {
    return Menu2XP_MeasureItem(item);
}

void Menu2XPPaintHook::drawItem(DrawingContext& dc, const MenuModel& menu, std::size_t position,
                                const Rect& rect, uint32_t state) {
    static const MenuColours kDark = DarkColours();
    // Chosen anew for each item, so a changed ground takes effect at the next item drawn. The
    // reset after drawing keeps the dark colours from leaking into other callers.
    CurrentColours() = Menu2XP_IsDarkLook(owner_) ? &kDark : nullptr;
    Menu2XP_DrawItem(dc, menu, position, rect, state);
    CurrentColours() = nullptr;
}
