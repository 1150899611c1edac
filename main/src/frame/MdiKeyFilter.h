#pragma once
// Ctrl+F4 and Ctrl+F6 for the screens of the main window, wherever the focus is.
//
// An application event filter: Ctrl+F4 (first press, not a repeat) closes the active screen
// frame, later, once the key event is done; without an active frame the key goes on to the
// focused window. Ctrl+F6 activates the visible screen frame below the active one and sends the
// active one to the bottom, so repeated presses visit every screen; it is swallowed. Nothing
// happens while a modal dialog runs.

#include <QObject>
#include <QPointer>

namespace platform::ui {
class MdiClient;
class MdiChildFrame;
}  // namespace platform::ui

class CMdiKeyFilter : public QObject {
public:
    explicit CMdiKeyFilter(platform::ui::MdiClient* client, QObject* parent = nullptr);

    // The visible frame below the active one in z-order (the top one when the active is the
    // lowest); null when there is none other than the active one.
    static platform::ui::MdiChildFrame* NextFrame(const platform::ui::MdiClient& client);
    // Activates the next frame and puts the one that was active at the bottom.
    static void ActivateNext(platform::ui::MdiClient& client);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QPointer<platform::ui::MdiClient> m_client;
};
