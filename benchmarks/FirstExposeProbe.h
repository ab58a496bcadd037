#pragma once

#include <QObject>

// Watches for the first top-level window to be exposed (mapped on X11, shown on the offscreen
// platform), then writes the monotonic clock in nanoseconds to standard output and leaves the
// process at once, so that the parent measures start-up time and the peak memory used until
// then.
class FirstExposeProbe : public QObject {
protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
};
