#pragma once

#include <QObject>
#include <QPointer>

class QScrollArea;
class QWidget;

namespace velmora {

// Keeps the focused control of a scrolled view in sight: whenever the focus moves, and with
// every new size of the view (the window opening, the screen changing), when the view shows as
// much of its contents from their top-left corner as the focused control leaves in sight.
// Owned by the view.
class FocusFollower : public QObject {
public:
    FocusFollower(QScrollArea* view, QWidget* contents);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void follow(QWidget* focused, bool fromCorner);

    QPointer<QScrollArea> view_;
    QObject* viewport_;
    QPointer<QWidget> contents_;
};

} // namespace velmora
