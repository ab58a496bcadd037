/*
 * Prints the monotonic time and ends the process when a widget that is a window receives its Show
 * event, before that widget handles it.
 */
#include "FirstShowProbe.h"

#include <QEvent>
#include <QWidget>
#include <cstdio>
#include <ctime>
#include <unistd.h>

bool FirstShowProbe::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::Show && watched->isWidgetType() &&
        static_cast<QWidget*>(watched)->isWindow()) {
        timespec now{};
        clock_gettime(CLOCK_MONOTONIC, &now);
        std::printf("%lld\n", static_cast<long long>(now.tv_sec) * 1000000000LL + now.tv_nsec);
        std::fflush(stdout);
        _exit(0);
    }
    return false;
}
