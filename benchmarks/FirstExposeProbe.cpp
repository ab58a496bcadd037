/*
 * Once installed on the application object, this filter sees events before their receivers do and
 * passes them on until the one that ends the process.
 */
#include "benchmarks/FirstExposeProbe.h"

#include <QEvent>
#include <QWindow>
#include <cstdio>
#include <ctime>
#include <unistd.h>

bool FirstExposeProbe::eventFilter(QObject* watched, QEvent* event) {
    // The window's exposed state is set before its expose event is delivered.
    if (event->type() == QEvent::Expose && watched->isWindowType()) {
        const auto* window = static_cast<QWindow*>(watched);
        if (window->isTopLevel() && window->isExposed()) {
            timespec now{};
            clock_gettime(CLOCK_MONOTONIC, &now);
            std::printf("%lld\n", static_cast<long long>(now.tv_sec) * 1000000000LL + now.tv_nsec);
            std::fflush(stdout);
            // Stops without destructors or stdio's closing flush, hence the explicit flush above.
            _exit(0);
        }
    }
    return false;
}
