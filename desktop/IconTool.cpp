// Writes the program's icon for the icon theme: a PNG drawn at the given size, or the SVG of
// the same drawing.
#include "runtime/Pictures.h"

#include <QFile>
#include <cstdio>
#include <cstdlib>
#include <cstring>

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: %s SIZE FILE.png | %s svg FILE.svg\n", argv[0], argv[0]);
        return 2;
    }
    const QString file = QString::fromLocal8Bit(argv[2]);
    bool written = false;
    if (std::strcmp(argv[1], "svg") == 0) {
        QFile out(file);
        const QByteArray svg = velmora::pictureSvg().toUtf8();
        written = out.open(QIODevice::WriteOnly | QIODevice::Truncate) &&
                  out.write(svg) == svg.size() && out.flush();
    } else {
        const int side = std::atoi(argv[1]);
        written = side > 0 && velmora::iconImage(side).save(file, "PNG");
    }
    if (!written) {
        std::fprintf(stderr, "%s: cannot write %s\n", argv[0], argv[2]);
        return 1;
    }
    return 0;
}
