/*
 * Maps the program's cursor shapes to Qt's and back, counts nested wait periods, and loads cursors
 * from picture files. A WaitCursorCount puts one override cursor on Qt's application-wide stack at
 * its first begin() and removes it at the matching last end(), while a shared counter tells
 * whether any override is up. Picture cursors are read once per path, and the cursor and its hot
 * spot are both served from that cache.
 */
#include "platform/ui/Cursors.h"

#include <QApplication>
#include <QCursor>
#include <QImage>
#include <QImageReader>
#include <QPixmap>
#include <QWidget>
#include <map>

namespace platform::ui {

namespace {

// Counts the WaitCursorCount objects that have an override up, not the begin() calls: two objects
// begun twice each make 2.
int g_waitOverrides = 0;

Qt::CursorShape QtShape(CursorShape shape) {
    switch (shape) {
        case CursorShape::Wait:
            return Qt::WaitCursor;
        case CursorShape::Hand:
            return Qt::PointingHandCursor;
        case CursorShape::SizeWE:
            return Qt::SizeHorCursor;
        case CursorShape::Arrow:
            break;
    }
    return Qt::ArrowCursor;
}

}  // namespace

void SetWidgetCursor(QWidget* widget, CursorShape shape) {
    if (widget)
        widget->setCursor(QCursor(QtShape(shape)));
}

// The reverse of QtShape. A null widget, a picture cursor or any shape without a counterpart reads
// as Arrow, and a widget without a cursor of its own reports the one it inherits from its parent.
CursorShape WidgetCursor(const QWidget* widget) {
    if (!widget)
        return CursorShape::Arrow;
    switch (widget->cursor().shape()) {
        case Qt::WaitCursor:
            return CursorShape::Wait;
        case Qt::PointingHandCursor:
            return CursorShape::Hand;
        case Qt::SizeHorCursor:
            return CursorShape::SizeWE;
        default:
            return CursorShape::Arrow;
    }
}

WaitCursorCount::~WaitCursorCount() {
    if (count_ > 0) {
        // However many begin() calls are unmatched, one override was pushed. Dropping the count
        // from, say, 3 to 1 lets end() reach zero and remove it exactly once.
        count_ = 1;
        end();
    }
}

void WaitCursorCount::begin() {
    if (++count_ == 1) {
        QApplication::setOverrideCursor(QCursor(Qt::WaitCursor));
        ++g_waitOverrides;
    }
}

// True just for the call that takes the cursor down: begin, begin, end, end returns false, then
// true. A surplus end() does nothing, so it cannot remove an override that belongs to another
// object.
bool WaitCursorCount::end() {
    if (count_ == 0)
        return false;
    if (--count_ > 0)
        return false;
    QApplication::restoreOverrideCursor();
    --g_waitOverrides;
    return true;
}

bool IsWaitCursorShown() {
    return g_waitOverrides > 0;
}

namespace {

struct PictureCursor {
    QCursor cursor;
    Point hotSpot;
};

std::optional<PictureCursor> ReadPictureCursor(const std::string& path, std::string* error) {
    QImageReader reader(QString::fromStdString(path));
    QImage image = reader.read();
    if (image.isNull()) {
        if (error != nullptr) {
            *error = path + ": " + reader.errorString().toStdString();
        }
        return std::nullopt;
    }
    Point hot;
    // The hot spot comes from a text entry in the picture, "x,y". In a 32 by 32 picture "3, 5"
    // gives (3, 5), while "32,0" lies outside and leaves the default point, as does missing or
    // malformed text.
    const QString text = image.text(QStringLiteral("HotSpot"));
    const auto parts = text.split(QLatin1Char(','));
    if (parts.size() == 2) {
        bool okX = false;
        bool okY = false;
        const int x = parts[0].trimmed().toInt(&okX);
        const int y = parts[1].trimmed().toInt(&okY);
        if (okX && okY && x >= 0 && y >= 0 && x < image.width() && y < image.height()) {
            hot = {x, y};
        }
    }
    const QPixmap pixmap =
        QPixmap::fromImage(image.convertToFormat(QImage::Format_ARGB32_Premultiplied));
    return PictureCursor{QCursor(pixmap, hot.x, hot.y), hot};
}

// The returned pointer stays valid for later calls, since map entries do not move and none is
// erased. A file changed or created after its first lookup is therefore not noticed.
const PictureCursor* CachedPictureCursor(const std::string& path, std::string* error) {
    // A file that could not be read is kept as such with its reason, so a window that asks for
    // its cursor on every pointer move does not read the disk each time.
    struct Entry {
        std::optional<PictureCursor> cursor;
        std::string error;
    };
    static std::map<std::string, Entry> cache;
    auto found = cache.find(path);
    if (found == cache.end()) {
        Entry entry;
        // The reason is stored even if this caller did not ask for it: a hot spot query may come
        // first, and a later LoadPictureCursor still gets the message.
        entry.cursor = ReadPictureCursor(path, &entry.error);
        found = cache.emplace(path, std::move(entry)).first;
    }
    if (!found->second.cursor) {
        if (error != nullptr) {
            *error = found->second.error;
        }
        return nullptr;
    }
    return &*found->second.cursor;
}

}  // namespace

std::optional<QCursor> LoadPictureCursor(const std::string& path, std::string* error) {
    const PictureCursor* cursor = CachedPictureCursor(path, error);
    if (cursor == nullptr) {
        return std::nullopt;
    }
    return cursor->cursor;
}

std::optional<Point> PictureCursorHotSpot(const std::string& path) {
    const PictureCursor* cursor = CachedPictureCursor(path, nullptr);
    if (cursor == nullptr) {
        return std::nullopt;
    }
    return cursor->hotSpot;
}

}  // namespace platform::ui
