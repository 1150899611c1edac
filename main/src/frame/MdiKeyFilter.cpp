#include "frame/MdiKeyFilter.h"

#include <QApplication>
#include <QKeyEvent>
#include <QMetaObject>

#include "platform/ui/MdiChildFrame.h"
#include "platform/ui/MdiClient.h"

CMdiKeyFilter::CMdiKeyFilter(platform::ui::MdiClient* client, QObject* parent)
    : QObject(parent), m_client(client) {}

platform::ui::MdiChildFrame* CMdiKeyFilter::NextFrame(const platform::ui::MdiClient& client) {
    const std::vector<platform::ui::MdiChildFrame*>& frames = client.frames();
    if (frames.empty())
        return nullptr;
    std::size_t start = 0;
    for (std::size_t i = 0; i < frames.size(); ++i) {
        if (frames[i] == client.activeFrame()) {
            start = i + 1;
            break;
        }
    }
    for (std::size_t step = 0; step < frames.size(); ++step) {
        platform::ui::MdiChildFrame* frame = frames[(start + step) % frames.size()];
        if (frame->isVisible() && frame != client.activeFrame())
            return frame;
    }
    return nullptr;
}

void CMdiKeyFilter::ActivateNext(platform::ui::MdiClient& client) {
    platform::ui::MdiChildFrame* next = NextFrame(client);
    if (!next)
        return;
    platform::ui::MdiChildFrame* previous = client.activeFrame();
    // The new z-order: the next frame, the others as they were, the previous one at the bottom.
    // Raising puts a frame on top, so the frames are raised from the bottom up.
    std::vector<platform::ui::MdiChildFrame*> order;
    for (platform::ui::MdiChildFrame* frame : client.frames()) {
        if (frame != next && frame != previous)
            order.push_back(frame);
    }
    if (previous)
        client.raiseFrame(previous);
    for (auto it = order.rbegin(); it != order.rend(); ++it)
        client.raiseFrame(*it);
    client.activateFrame(next);
}

bool CMdiKeyFilter::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() != QEvent::KeyPress || !m_client || QApplication::activeModalWidget())
        return false;
    const auto* key = static_cast<QKeyEvent*>(event);
    if (key->isAutoRepeat() || (key->modifiers() & Qt::ControlModifier) == 0)
        return false;
    if (key->key() == Qt::Key_F4) {
        QPointer<platform::ui::MdiChildFrame> active = m_client->activeFrame();
        if (!active)
            return false;
        // Closed after the key event, as a posted close would be: the frame may own the
        // widget the event is being delivered to.
        QMetaObject::invokeMethod(
            m_client,
            [active] {
                if (active)
                    active->close();
            },
            Qt::QueuedConnection);
        return true;
    }
    if (key->key() == Qt::Key_F6) {
        ActivateNext(*m_client);
        return true;
    }
    return false;
}
