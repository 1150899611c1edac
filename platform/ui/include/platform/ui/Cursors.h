#pragma once
// Mouse cursors: the shapes the framework shows over its windows, and the counted wait cursor.
//
// A WaitCursorCount belongs to one object that sends requests with the wait cursor (each
// client-agent bridge object keeps its own): the first begin() shows the wait cursor for the
// whole application, the end() that brings the count back to 0 takes it away again, and an end()
// at 0 changes nothing. Counts of several objects nest, because each shows and takes away its
// own override. UI thread only.

#include <QCursor>
#include <cstdint>
#include <optional>
#include <string>

#include "platform/ui/Geometry.h"

class QWidget;

namespace platform::ui {

enum class CursorShape : uint8_t {
    Arrow,
    Wait,
    Hand,    // over clickable prices, links and sortable headers
    SizeWE,  // over a column border that can be dragged
};

// The cursor shown while the pointer is over the widget.
void SetWidgetCursor(QWidget* widget, CursorShape shape);
CursorShape WidgetCursor(const QWidget* widget);

class WaitCursorCount {
public:
    WaitCursorCount() = default;
    ~WaitCursorCount();  // takes its wait cursor away when the count is still above 0
    WaitCursorCount(const WaitCursorCount&) = delete;
    WaitCursorCount& operator=(const WaitCursorCount&) = delete;

    // Count up; shows the wait cursor when the count becomes 1.
    void begin();
    // Count down unless already 0; takes the wait cursor away when the count goes from 1 to 0.
    // Returns true when it did so.
    bool end();
    int32_t count() const { return count_; }

private:
    int32_t count_ = 0;
};

// True while any object shows the wait cursor.
bool IsWaitCursorShown();

// A cursor drawn from a picture file: a PNG with an alpha channel whose text "HotSpot" holds the
// hot spot as "x,y" (the top-left pixel when it has none, or one outside the picture). A fully
// transparent picture makes a blank cursor. nullopt when the file is missing or not a picture;
// *error (when given) then names the file and the reason. What a path gave is kept, so every
// later load of the same path is the same cursor (or the same failure).
std::optional<QCursor> LoadPictureCursor(const std::string& path, std::string* error = nullptr);
// The hot spot a picture cursor file names, as LoadPictureCursor reads it.
std::optional<Point> PictureCursorHotSpot(const std::string& path);

}  // namespace platform::ui
