#pragma once
// The MDI client: the area of the main window that holds the child frames (MdiChildFrame.h).
//
// Rules
// - The client keeps its frames in z-order (the top one first) and one active frame. A frame
//   joins on top when it is made inside the client or docked into it, and leaves when it floats
//   or is destroyed.
// - Activating a frame raises it to the top, draws it active and the previous one inactive, and
//   tells onActiveFrameChanged. When the active frame leaves or is hidden (closed), the next
//   visible frame in z-order becomes active.
// - Own-maximised frames keep filling the client when it is resized; minimised frames line up
//   along its bottom edge.
//
// UI thread only.

#include <QWidget>
#include <functional>
#include <vector>

#include "platform/ui/Color.h"
#include "platform/ui/Geometry.h"

namespace platform::ui {

class DrawingContext;
class MdiChildFrame;

class MdiClient : public QWidget {
public:
    explicit MdiClient(QWidget* parent = nullptr);
    ~MdiClient() override;

    // The frames in z-order, top first.
    const std::vector<MdiChildFrame*>& frames() const { return frames_; }
    MdiChildFrame* activeFrame() const { return active_; }
    // Raises and activates frame (one of this client's); null deactivates the active one.
    void activateFrame(MdiChildFrame* frame);
    // Raises a frame to the top without activating it.
    void raiseFrame(MdiChildFrame* frame);
    // The client's own area: (0, 0, width, height).
    Rect area() const { return {0, 0, width(), height()}; }
    // The background shown where no frame is.
    void setBackgroundColor(ColorRef color);
    ColorRef backgroundColor() const { return background_; }
    // Draws the background instead of the plain colour (a picture, for example); the drawing
    // context covers area(). Null: the plain colour.
    void setBackgroundPainter(std::function<void(DrawingContext&)> painter);

    // Told the new active frame (null when none) after every change.
    std::function<void(MdiChildFrame*)> onActiveFrameChanged;

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    friend class MdiChildFrame;
    void attach(MdiChildFrame* frame);
    void detach(MdiChildFrame* frame);
    // The active frame was hidden (or left): the next visible frame in z-order takes over.
    void activateNextAfter(MdiChildFrame* frame);
    // Lines the minimised frames up along the bottom edge.
    void arrangeMinimized();

    std::vector<MdiChildFrame*> frames_;
    MdiChildFrame* active_ = nullptr;
    ColorRef background_ = Rgb(128, 128, 128);
    std::function<void(DrawingContext&)> backgroundPainter_;
};

}  // namespace platform::ui
