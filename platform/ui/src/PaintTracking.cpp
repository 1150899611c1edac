#include "platform/ui/PaintTracking.h"

#include <QCoreApplication>
#include <QEvent>
#include <QMetaObject>
#include <QPointer>
#include <algorithm>
#include <vector>

namespace platform::ui {

namespace {

int g_paintDepth = 0;

// Delivers each widget paint event itself, inside a PaintScope: the event is sent again to the
// same widget (this filter lets the second delivery through) and the first delivery is stopped.
class PaintTracker final : public QObject {
public:
    using QObject::QObject;

    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() != QEvent::Paint || !watched->isWidgetType())
            return false;
        if (std::find(forwarding_.begin(), forwarding_.end(), event) != forwarding_.end())
            return false;
        forwarding_.push_back(event);
        {
            PaintScope scope;
            QCoreApplication::sendEvent(watched, event);
        }
        forwarding_.erase(std::find(forwarding_.begin(), forwarding_.end(), event));
        return true;
    }

private:
    std::vector<QEvent*> forwarding_;
};

QPointer<PaintTracker>& Tracker() {
    static QPointer<PaintTracker> tracker;
    return tracker;
}

void InstallOnStartUp() {
    InstallPaintTracking();
}

}  // namespace

Q_COREAPP_STARTUP_FUNCTION(InstallOnStartUp)

PaintScope::PaintScope() {
    ++g_paintDepth;
}

PaintScope::~PaintScope() {
    --g_paintDepth;
}

bool IsPainting() {
    return g_paintDepth > 0;
}

void RunWhenPaintEnds(std::function<void()> work) {
    if (!IsPainting() || !QCoreApplication::instance()) {
        work();
        return;
    }
    QMetaObject::invokeMethod(QCoreApplication::instance(), std::move(work), Qt::QueuedConnection);
}

void InstallPaintTracking() {
    QCoreApplication* app = QCoreApplication::instance();
    if (!app || Tracker())
        return;
    Tracker() = new PaintTracker(app);  // owned by the application
    app->installEventFilter(Tracker());
}

}  // namespace platform::ui
