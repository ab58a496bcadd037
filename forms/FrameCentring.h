#pragma once

#include <QObject>
#include <QSize>

class QWidget;

namespace velmora {

// Centres a window that opens maximized by its whole frame once it is first restored. The
// window manager reckons the frame only once it has framed the window, so the first time the
// window is seen framed in its normal state at its restored size (the size it had when this
// was made) the user has not moved it yet: it moves to the centred place. Owned by the window.
class FrameCentring : public QObject {
public:
    explicit FrameCentring(QWidget* window);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void look();

    QWidget* window_;
    QSize restored_;
    bool done_ = false;
    int tries_ = 0;
};

} // namespace velmora
