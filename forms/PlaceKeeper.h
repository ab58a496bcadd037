#pragma once

#include <QObject>
#include <QPoint>
#include <QRect>
#include <QSize>
#include <optional>

class QWidget;

namespace velmora {

// Keeps a window that the user cannot move, maximise or minimise in its normal state at its
// place, without fighting the window manager. A window manager may still do any of these (its
// title bar, its buttons, a shortcut, a task list): once it has, the window goes back to its
// normal state and size at its place, wholly on the screen, and a minimised one comes back.
//
// The place is the window's centred place (by its frame, once the window manager has framed
// it), or where a resize by the user left it: dragging a left or top edge moves the window.
class PlaceKeeper : public QObject {
public:
    // Keeps `window` from its first show on; the keeper is a child of the window.
    static PlaceKeeper* keep(QWidget* window);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    explicit PlaceKeeper(QWidget* window);
    void takeFrame();
    void observe();
    void scheduleReturn();
    void returnToPlace();

    QWidget* window_;
    std::optional<QRect> place_;
    // The frame's size and the client area's offset in it, as last seen in the normal state:
    // a change of size means the window manager has framed the window.
    QSize frame_;
    QPoint frameOffset_;
    // Whether the place is still the centred one, to be centred again by the frame.
    bool centred_ = true;
    bool pending_ = false;
    // Between taking back a state and the window manager's giving back the normal geometry.
    bool restoring_ = false;
    // The last place the window was returned from: the window manager putting it there a
    // second time insists, and the place is its to choose.
    std::optional<QPoint> refused_;
};

} // namespace velmora
