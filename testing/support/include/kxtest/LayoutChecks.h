#pragma once
// What a window must show at every font size and theme, for the layout tests of the settings
// pages and the screens: each shown control lies inside its window, no control overlaps a
// sibling (a group box, a grid or a form holding a control is its container, not an overlap),
// each text fits its control measured with that control's own font, and each grid shows all of
// its columns and rows or offers the scroll bar that reaches them, with its header row kept in
// view and its columns clear of its vertical scroll bar. The program's owner-drawn controls
// (labels, buttons, radio and check boxes, tab strips) are measured where and as they draw their
// texts. Also the geometry and the look of a window's
// controls, to compare a window that followed a change with one opened after it. Header only; GUI
// test programs that link the grid wrapper.

#include <QAbstractButton>
#include <QCheckBox>
#include <QComboBox>
#include <QDateTimeEdit>
#include <QFontMetrics>
#include <QGroupBox>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QRadioButton>
#include <QScrollBar>
#include <QStyleOptionComboBox>
#include <QStyleOptionSpinBox>
#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "KXCommonLib/controls/CKXBaseTabCtrl.h"
#include "KXCommonLib/controls/CKXButton.h"
#include "KXCommonLib/controls/CKXStatic.h"
#include "KXCommonLib/controls/CKXTabCtrl.h"
#include "KXCommonLib/forms/CKXFormView.h"
#include "KXGridEx/grid/CKXGrid.h"
#include "platform/grid/GridPainter.h"
#include "platform/ui/FontCache.h"
#include "platform/ui/RecordingContext.h"
#include "platform/ui/Window.h"
#include "platform/ui/WindowOps.h"

namespace kxtest {

// With KX_SCREEN_PICTURES naming a folder, the picture is kept there as name.png.
inline void KeepPicture(const QImage& image, const std::string& name) {
    if (const char* folder = std::getenv("KX_SCREEN_PICTURES"))
        image.save(QString::fromStdString(std::string(folder) + "/" + name + ".png"));
}

// "kind id" of a control, as the faults name it (the program's own controls, which have no
// meta-object of their own, by their class).
inline std::string ControlName(const QWidget* widget) {
    const int32_t id = platform::ui::ControlIdOf(widget);
    const char* kind = widget->metaObject()->className();
    if (dynamic_cast<const CKXGrid*>(widget))
        kind = "grid";
    else if (dynamic_cast<const CKXStatic*>(widget))
        kind = "CKXStatic";
    else if (dynamic_cast<const CKXButton*>(widget))
        kind = "CKXButton";
    else if (dynamic_cast<const CKXRadioButton*>(widget))
        kind = "CKXRadioButton";
    else if (dynamic_cast<const CKXCheckButton*>(widget))
        kind = "CKXCheckButton";
    else if (dynamic_cast<const CKXTabCtrl*>(widget))
        kind = "CKXTabCtrl";
    return std::string(kind) + " " + std::to_string(id);
}

// The texts an owner-drawn control of the program draws (its caption, a tab's label) that do not
// fit where it draws them: the control draws itself into a recorder with the real fonts, and each
// text, laid out again in the same rectangle, font and format but without the ellipsis that would
// cut it, must keep every line inside that rectangle and inside the control. A text that wraps by
// design fits when its lines fit the height. False for a control that is not owner-drawn.
inline bool CheckDrawnTextFits(QWidget& widget, std::vector<std::string>& faults) {
    using namespace platform::ui;
    const Rect client = ClientRectOf(&widget);
    RecordingContext dc(client, QtMeasurerSource());
    if (auto* label = dynamic_cast<CKXStatic*>(&widget))
        label->Draw(dc, client);
    else if (auto* button = dynamic_cast<CKXButton*>(&widget))
        button->Draw(dc);
    else if (auto* box = dynamic_cast<CKXCheckBoxBase*>(&widget))
        box->Draw(dc);
    else if (auto* tabs = dynamic_cast<CKXTabCtrl*>(&widget))
        tabs->Draw(dc);
    else
        return false;
    for (const RecordedCall& recorded : dc.calls()) {
        Rect room = client;
        if (recorded.clip)
            room = room.intersectedWith(*recorded.clip);
        if (const auto* text = std::get_if<TextCall>(&recorded.call)) {
            if (text->text.find_first_not_of(" \r\n") == std::string::npos)
                continue;
            const TextFormat whole =
                static_cast<TextFormat>(static_cast<uint32_t>(text->format) &
                                        ~static_cast<uint32_t>(TextFormat::EndEllipsis));
            const TextMeasurer& measurer = ResolveFont(text->font).measurer;
            const TextLayout layout = LayoutText(
                QString::fromStdString(text->text).toStdU16String(), text->rect, whole, measurer);
            const int32_t lineHeight = measurer.metrics().height;
            for (const TextLine& line : layout.lines) {
                const Rect box{line.origin.x, line.origin.y, line.origin.x + line.width,
                               line.origin.y + lineHeight};
                if (text->rect.containsRect(box) && room.containsRect(box))
                    continue;
                const Rect space = text->rect.intersectedWith(room);
                faults.push_back(ControlName(&widget) + " \"" +
                                 QString::fromStdU16String(line.text).toStdString() + "\" needs " +
                                 std::to_string(box.width()) + "x" + std::to_string(box.height()) +
                                 " px in " + std::to_string(space.width()) + "x" +
                                 std::to_string(space.height()));
                break;
            }
        } else if (const auto* out = std::get_if<TextOutCall>(&recorded.call)) {
            const TextMeasurer& measurer = ResolveFont(out->font).measurer;
            const Rect box{
                out->origin.x, out->origin.y,
                out->origin.x + measurer.width(QString::fromStdString(out->text).toStdU16String()),
                out->origin.y + measurer.metrics().height};
            if (!room.containsRect(box))
                faults.push_back(ControlName(&widget) + " \"" + out->text +
                                 "\" leaves the control");
        }
    }
    return true;
}

// What of the grid cannot be seen: cells whose text is wider than the cell, columns or rows past
// the grid's edge without a scroll bar (or, where the grid may not scroll sideways, columns past
// its edge at all), a header row that scrolls away.
inline void CheckGridFits(CKXGrid& grid, int32_t headerRows, std::vector<std::string>& faults,
                          bool sidewaysScroll = true) {
    const platform::grid::GridCore& core = grid.core();
    const std::string name = ControlName(&grid);
    int32_t width = 0;
    for (int32_t c = 1; c <= core.colCount(); ++c)
        width += core.shownColWidth(c);
    // The rows' height takes in the header row (row 0) above the body, which shares the room.
    int32_t height = 0;
    for (int32_t r = 0; r <= core.rowCount(); ++r)
        height += core.shownRowHeight(r);
    const QSize room = grid.viewport()->size();
    if (!sidewaysScroll && (width > room.width() || grid.horizontalScrollBar()->isVisible()))
        faults.push_back(name + ": columns " + std::to_string(width) + " px wide in " +
                         std::to_string(room.width()) + " px need a horizontal scroll bar");
    else if (width > room.width() && !grid.horizontalScrollBar()->isVisible())
        faults.push_back(name + ": columns " + std::to_string(width) + " px wide in " +
                         std::to_string(room.width()) + " px without a scroll bar");
    // Columns that would fit but for the vertical scroll bar run under it: the last column's
    // figures read cut, whatever a sideways scroll bar offers.
    if (grid.verticalScrollBar()->isVisible() && width > room.width() &&
        width <= room.width() + grid.verticalScrollBar()->width())
        faults.push_back(name + ": columns " + std::to_string(width) + " px wide run under the " +
                         "vertical scroll bar in " + std::to_string(room.width()) + " px");
    if (height > room.height() && !grid.verticalScrollBar()->isVisible())
        faults.push_back(name + ": rows " + std::to_string(height) + " px high in " +
                         std::to_string(room.height()) + " px without a scroll bar");
    if (grid.verticalScrollBar()->isVisible() && core.frozenRows() < headerRows)
        faults.push_back(name + ": the header rows scroll away");
    if (grid.horizontalScrollBar()->isVisible() && grid.verticalScrollBar()->isVisible() &&
        height <= room.height())
        faults.push_back(name + ": a scroll bar for rows that fit");
    for (int32_t r = 1; r <= core.rowCount(); ++r) {
        if (core.shownRowHeight(r) == 0)
            continue;
        for (int32_t c = 1; c <= core.colCount(); ++c) {
            if (core.shownColWidth(c) == 0)
                continue;
            int32_t cellWidth = core.shownColWidth(c);
            int32_t cellHeight = core.shownRowHeight(r);
            if (const auto covered = core.coveredCells(r, c)) {
                if (covered->top != r || covered->left != c)
                    continue;
                cellWidth = 0;
                cellHeight = 0;
                for (int32_t cc = covered->left; cc <= covered->right; ++cc)
                    cellWidth += core.shownColWidth(cc);
                for (int32_t rr = covered->top; rr <= covered->bottom; ++rr)
                    cellHeight += core.shownRowHeight(rr);
            }
            const platform::grid::CellStyle style = core.composedStyle(r, c);
            const std::string& text = style.valueOr();
            if (text.empty())
                continue;
            const QFontMetrics metrics(
                platform::ui::ResolveFont(platform::grid::FontOfStyle(style)).font);
            const QString shown = QString::fromStdString(text);
            // The painter's text rectangle: two pixels in from each side, one from top and bottom.
            const QRect textRoom(0, 0, cellWidth - 4, cellHeight - 2);
            if (style.wrapText.value_or(false)) {
                // Wrapped lines are measured as the grid's painter breaks and stacks them.
                const platform::ui::TextMeasurer& measurer =
                    platform::ui::ResolveFont(platform::grid::FontOfStyle(style)).measurer;
                const platform::ui::Rect room{0, 0, textRoom.width(), textRoom.height()};
                const platform::ui::TextLayout layout = platform::ui::LayoutText(
                    shown.toStdU16String(), room,
                    platform::ui::TextFormat::NoPrefix | platform::ui::TextFormat::WordBreak,
                    measurer);
                const int32_t usedWidth = layout.bounds.width();
                const int32_t usedHeight =
                    static_cast<int32_t>(layout.lines.size()) * measurer.metrics().height;
                if (usedHeight > textRoom.height() || usedWidth > textRoom.width())
                    faults.push_back(name + " cell " + std::to_string(r) + "," + std::to_string(c) +
                                     " \"" + text + "\" needs " + std::to_string(usedWidth) + "x" +
                                     std::to_string(usedHeight) + " in " +
                                     std::to_string(textRoom.width()) + "x" +
                                     std::to_string(textRoom.height()));
            } else {
                const int needed = metrics.horizontalAdvance(shown);
                if (needed > textRoom.width() || metrics.height() > cellHeight)
                    faults.push_back(name + " cell " + std::to_string(r) + "," + std::to_string(c) +
                                     " \"" + text + "\" needs " + std::to_string(needed) +
                                     " px in " + std::to_string(textRoom.width()));
            }
        }
    }
}

// Whether the text of the control fits it, measured with the control's own font.
inline void CheckTextFits(QWidget& widget, std::vector<std::string>& faults) {
    if (CheckDrawnTextFits(widget, faults))
        return;
    const QFontMetrics metrics(widget.font());
    const auto tooNarrow = [&](const QString& text, int needed, int room) {
        faults.push_back(ControlName(&widget) + " \"" + text.toStdString() + "\" needs " +
                         std::to_string(needed) + " px in " + std::to_string(room));
    };
    if (auto* label = qobject_cast<QLabel*>(&widget)) {
        const QString text = label->text();
        if (text.isEmpty() || label->textFormat() == Qt::RichText)
            return;
        const QRect room = label->contentsRect();
        if (label->wordWrap()) {
            const QRect used =
                metrics.boundingRect(QRect(0, 0, room.width(), 100000), Qt::TextWordWrap, text);
            if (used.height() > room.height())
                faults.push_back(ControlName(label) + " \"" + text.toStdString() + "\" needs " +
                                 std::to_string(used.height()) + " px of height in " +
                                 std::to_string(room.height()));
            return;
        }
        const QStringList lines = text.split('\n');
        for (const QString& line : lines)
            if (metrics.horizontalAdvance(line) > room.width())
                tooNarrow(line, metrics.horizontalAdvance(line), room.width());
        if (static_cast<int>(lines.size()) * metrics.height() > room.height() + 2)
            faults.push_back(ControlName(label) + " \"" + text.toStdString() +
                             "\": " + std::to_string(lines.size()) + " lines in " +
                             std::to_string(room.height()) + " px");
    } else if (auto* button = qobject_cast<QAbstractButton*>(&widget)) {
        const QString text = button->text();
        if (text.isEmpty())
            return;
        int room = button->width();
        if (qobject_cast<QRadioButton*>(button) || qobject_cast<QCheckBox*>(button)) {
            const QStyle* style = button->style();
            room -= style->pixelMetric(QStyle::PM_IndicatorWidth, nullptr, button) +
                    style->pixelMetric(QStyle::PM_CheckBoxLabelSpacing, nullptr, button);
        }
        // A caption of several lines is drawn line under line: each line must fit, and all of
        // them the button's height.
        const QStringList lines = text.split('\n');
        for (const QString& line : lines)
            if (metrics.horizontalAdvance(line) > room)
                tooNarrow(line, metrics.horizontalAdvance(line), room);
        if (lines.size() > 1 &&
            static_cast<int>(lines.size()) * metrics.height() > button->height())
            faults.push_back(ControlName(button) + " \"" + text.toStdString() +
                             "\": " + std::to_string(lines.size()) + " lines in " +
                             std::to_string(button->height()) + " px");
    } else if (auto* combo = qobject_cast<QComboBox*>(&widget)) {
        QStyleOptionComboBox option;
        option.initFrom(combo);
        option.editable = combo->isEditable();
        const int room =
            combo->style()
                ->subControlRect(QStyle::CC_ComboBox, &option, QStyle::SC_ComboBoxEditField, combo)
                .width();
        for (int i = 0; i < combo->count(); ++i) {
            const QString text = combo->itemText(i);
            if (metrics.horizontalAdvance(text) > room)
                tooNarrow(text, metrics.horizontalAdvance(text), room);
        }
    } else if (auto* list = qobject_cast<QListWidget*>(&widget)) {
        const int room = list->viewport()->width() - 4;
        for (int i = 0; i < list->count(); ++i) {
            const QString text = list->item(i)->text();
            if (metrics.horizontalAdvance(text) > room)
                tooNarrow(text, metrics.horizontalAdvance(text), room);
        }
    } else if (auto* date = qobject_cast<QDateTimeEdit*>(&widget)) {
        // A date field with a drop-down calendar draws its text in a combo box's edit field.
        int room = 0;
        if (date->calendarPopup()) {
            QStyleOptionComboBox option;
            option.initFrom(date);
            option.editable = true;
            room = date->style()
                       ->subControlRect(QStyle::CC_ComboBox, &option, QStyle::SC_ComboBoxEditField,
                                        date)
                       .width();
        } else {
            QStyleOptionSpinBox option;
            option.initFrom(date);
            room =
                date->style()
                    ->subControlRect(QStyle::CC_SpinBox, &option, QStyle::SC_SpinBoxEditField, date)
                    .width();
        }
        // The field's own line edit keeps two pixels on each side.
        room -= 4;
        const QString text = date->text();
        if (!text.isEmpty() && metrics.horizontalAdvance(text) > room)
            tooNarrow(text, metrics.horizontalAdvance(text), room);
    } else if (auto* edit = qobject_cast<QLineEdit*>(&widget)) {
        const QString text = edit->text();
        const int room = edit->contentsRect().width() - 4;
        if (!text.isEmpty() && edit->echoMode() == QLineEdit::Normal &&
            metrics.horizontalAdvance(text) > room)
            tooNarrow(text, metrics.horizontalAdvance(text), room);
    }
}

// A control that holds others in its area by design: a group box, a grid (buttons laid over its
// cells), a tab control (its pages' forms), a form, a frame without text of its own or a plain
// panel.
inline bool IsContainer(const QWidget& widget) {
    if (qobject_cast<const QGroupBox*>(&widget) || dynamic_cast<const CKXGrid*>(&widget) ||
        dynamic_cast<const CKXBaseTabCtrl*>(&widget) || dynamic_cast<const CKXFormView*>(&widget))
        return true;
    if (auto* label = qobject_cast<const QLabel*>(&widget))
        return label->text().isEmpty();
    // A panel drawn behind the controls it holds (CKXStatic stacks itself under them), or a plain
    // panel behind a row of controls.
    if (dynamic_cast<const CKXStatic*>(&widget))
        return true;
    return widget.metaObject() == &QWidget::staticMetaObject;
}

// A themed label that controls were put on (the strip a list's filters sit on).
inline bool IsPanel(const QWidget& widget) {
    if (dynamic_cast<const CKXStatic*>(&widget) == nullptr)
        return false;
    for (const QWidget* child : widget.findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
        if (!child->isWindow())
            return true;
    return false;
}

// Sibling controls whose areas cross within the window's area (a nested form reaching past its
// window holds nothing there); one inside a container sibling is held, not crossed, and a pair of
// ids laid over each other by design (a badge between two buttons) is left alone.
inline void CheckOverlaps(const std::vector<QWidget*>& shown, std::vector<std::string>& faults,
                          const std::vector<std::pair<int32_t, int32_t>>& byDesign = {},
                          const QRect& area = QRect()) {
    const auto designed = [&](const QWidget* a, const QWidget* b) {
        const int32_t x = platform::ui::ControlIdOf(a);
        const int32_t y = platform::ui::ControlIdOf(b);
        return std::find_if(byDesign.begin(), byDesign.end(), [&](const auto& pair) {
                   return (pair.first == x && pair.second == y) ||
                          (pair.first == y && pair.second == x);
               }) != byDesign.end();
    };
    for (std::size_t i = 0; i < shown.size(); ++i) {
        for (std::size_t j = i + 1; j < shown.size(); ++j) {
            const QRect a =
                area.isNull() ? shown[i]->geometry() : shown[i]->geometry().intersected(area);
            const QRect b =
                area.isNull() ? shown[j]->geometry() : shown[j]->geometry().intersected(area);
            if (!a.intersects(b) || designed(shown[i], shown[j]))
                continue;
            if ((IsContainer(*shown[i]) && a.contains(b)) ||
                (IsContainer(*shown[j]) && b.contains(a)))
                continue;
            const QRect both = a.intersected(b);
            faults.push_back(ControlName(shown[i]) + " and " + ControlName(shown[j]) +
                             " overlap by " + std::to_string(both.width()) + "x" +
                             std::to_string(both.height()) + " px");
        }
    }
}

struct LayoutRules {
    // The header rows a grid keeps in view (0: none).
    std::function<int32_t(const CKXGrid&)> headerRows;
    // Whether sibling controls may not overlap.
    bool overlaps = true;
    // Whether a form nested in the window is checked as a window of its own.
    bool nestedForms = true;
    // Whether a grid may show its columns through a horizontal scroll bar.
    bool sidewaysScroll = true;
    // Sibling control ids that lie over each other by design.
    std::vector<std::pair<int32_t, int32_t>> overlapsByDesign;
};

// Every fault of the shown controls of the window: outside the area, overlapping a sibling, or
// text that does not fit; a nested form's controls against the form's own area.
inline std::vector<std::string> LayoutFaults(QWidget& window, const QRect& area,
                                             const LayoutRules& rules = {}) {
    std::vector<std::string> faults;
    std::vector<QWidget*> shown;
    for (QWidget* child : window.findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
        if (!child->isVisibleTo(&window) || child->isWindow())
            continue;
        shown.push_back(child);
        auto* nested = rules.nestedForms ? dynamic_cast<CKXFormView*>(child) : nullptr;
        // A nested form may reach past its window where it holds nothing: its controls are
        // checked against the part of it that shows.
        if (nested == nullptr && !area.contains(child->geometry()))
            faults.push_back(ControlName(child) + " at " + std::to_string(child->x()) + "," +
                             std::to_string(child->y()) + " " + std::to_string(child->width()) +
                             "x" + std::to_string(child->height()) + " leaves the " +
                             std::to_string(area.width()) + "x" + std::to_string(area.height()) +
                             " area");
        if (auto* grid = dynamic_cast<CKXGrid*>(child)) {
            CheckGridFits(*grid, rules.headerRows ? rules.headerRows(*grid) : 0, faults,
                          rules.sidewaysScroll);
        } else if (nested != nullptr) {
            const QRect seen = area.intersected(child->geometry()).translated(-child->pos());
            for (const std::string& fault : LayoutFaults(*child, seen, rules))
                faults.push_back(ControlName(child) + ": " + fault);
        } else {
            CheckTextFits(*child, faults);
            // A panel holding controls of its own (a strip the filters sit on): its controls
            // against the panel.
            if (IsPanel(*child))
                for (const std::string& fault : LayoutFaults(*child, child->rect(), rules))
                    faults.push_back(ControlName(child) + ": " + fault);
        }
    }
    if (rules.overlaps)
        CheckOverlaps(shown, faults, rules.overlapsByDesign, area);
    return faults;
}

// The shown controls of the window (those of nested forms and panels included) that cannot be
// seen whole inside `top`, an ancestor of the window (the main window's screen area, which has
// no scroll bars): a control is seen where each window between it and `top`, and `top` itself,
// shows it.
inline std::vector<std::string> OutOfSight(QWidget& window, QWidget& top) {
    std::vector<std::string> faults;
    // The part of `top` the window shows, in top's coordinates.
    QRect seen = top.rect();
    for (QWidget* w = &window; w != nullptr && w != &top; w = w->parentWidget())
        seen = seen.intersected(QRect(w->mapTo(&top, QPoint(0, 0)), w->size()));
    for (QWidget* child : window.findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
        if (!child->isVisibleTo(&window) || child->isWindow())
            continue;
        const QRect area(child->mapTo(&top, QPoint(0, 0)), child->size());
        if (dynamic_cast<CKXFormView*>(child) != nullptr || IsPanel(*child)) {
            for (const std::string& fault : OutOfSight(*child, top))
                faults.push_back(ControlName(child) + ": " + fault);
        } else if (!seen.contains(area)) {
            const QRect part = seen.intersected(area);
            faults.push_back(ControlName(child) + " at " + std::to_string(area.x()) + "," +
                             std::to_string(area.y()) + " " + std::to_string(area.width()) + "x" +
                             std::to_string(area.height()) + " shows " +
                             std::to_string(part.width()) + "x" + std::to_string(part.height()));
        }
    }
    return faults;
}

inline std::string JoinedFaults(const std::vector<std::string>& faults) {
    std::string text;
    for (const std::string& fault : faults)
        text += "\n  " + fault;
    return text;
}

// One control of a window as a comparison sees it: its path of ids and kinds from the window,
// its geometry, its font (a grid's: its cells'), and for a button its picture (its theme
// colours and images drawn).
struct ControlLook {
    std::string path;
    QRect geometry;
    std::string font;
    QImage picture;
};

inline std::string FontOf(QWidget& control) {
    if (auto* grid = dynamic_cast<CKXGrid*>(&control)) {
        const platform::grid::CellStyle& style = grid->core().standardStyle();
        return style.fontFace.value_or("") + " " + std::to_string(style.fontHeight.value_or(0));
    }
    return control.font().toString().toStdString();
}

inline void CollectLooks(QWidget& window, const std::string& prefix,
                         std::vector<ControlLook>& looks) {
    for (QWidget* child : window.findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
        if (!child->isVisibleTo(&window) || child->isWindow())
            continue;
        ControlLook look{prefix + "/" + ControlName(child), child->geometry(), FontOf(*child), {}};
        if (auto* button = qobject_cast<QAbstractButton*>(child))
            look.picture = button->grab().toImage();
        looks.push_back(look);
        if (dynamic_cast<CKXFormView*>(child) != nullptr)
            CollectLooks(*child, look.path, looks);
    }
}

// How the controls of a window (the looks collected from it before) differ from another's: a
// control only one has, another geometry, or a button drawn otherwise.
inline std::vector<std::string> LookDifferences(const std::vector<ControlLook>& a, QWidget& fresh) {
    std::vector<ControlLook> b;
    CollectLooks(fresh, "", b);
    std::vector<std::string> faults;
    const auto text = [](const QRect& r) {
        return std::to_string(r.x()) + "," + std::to_string(r.y()) + " " +
               std::to_string(r.width()) + "x" + std::to_string(r.height());
    };
    if (a.size() != b.size())
        faults.push_back(std::to_string(a.size()) + " controls shown against " +
                         std::to_string(b.size()));
    for (std::size_t i = 0; i < a.size() && i < b.size(); ++i) {
        if (a[i].path != b[i].path) {
            faults.push_back(a[i].path + " in place of " + b[i].path);
            break;
        }
        if (a[i].geometry != b[i].geometry)
            faults.push_back(a[i].path + " at " + text(a[i].geometry) + " against " +
                             text(b[i].geometry));
        else if (a[i].font != b[i].font)
            faults.push_back(a[i].path + " in font " + a[i].font + " against " + b[i].font);
        else if (a[i].picture != b[i].picture)
            faults.push_back(a[i].path + " drawn otherwise");
    }
    return faults;
}

}  // namespace kxtest
