// Writes the program's icon: for the icon theme a PNG drawn at the given size or the SVG of the
// same drawing; for Windows an .ico holding the drawing at each size the shell asks for.
#include "forms/Pictures.h"

#include <QBuffer>
#include <QFile>
#include <QtEndian>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iterator>

namespace {

// The icon file format: a 6-byte header, a 16-byte entry per image, then the images, each a
// PNG (which Windows reads in icons since Vista), drawn at its own size.
QByteArray iconFile() {
    const int sides[] = {16, 24, 32, 48, 64, 256};
    constexpr int count = int(std::size(sides));
    QByteArray head;
    QByteArray images;
    auto put16 = [&head](quint16 value) { head.append(reinterpret_cast<const char*>(&value), 2); };
    auto put32 = [&head](quint32 value) { head.append(reinterpret_cast<const char*>(&value), 4); };
    put16(qToLittleEndian<quint16>(0));
    put16(qToLittleEndian<quint16>(1)); // an icon, not a cursor
    put16(qToLittleEndian<quint16>(count));
    const int dataStart = 6 + 16 * count;
    for (const int side : sides) {
        QByteArray png;
        QBuffer buffer(&png);
        buffer.open(QIODevice::WriteOnly);
        if (!velmora::iconImage(side).save(&buffer, "PNG"))
            return {};
        head.append(char(side >= 256 ? 0 : side)); // 0 stands for 256
        head.append(char(side >= 256 ? 0 : side));
        head.append(char(0)); // no palette
        head.append(char(0));
        put16(qToLittleEndian<quint16>(1));  // planes
        put16(qToLittleEndian<quint16>(32)); // bits per pixel
        put32(qToLittleEndian<quint32>(quint32(png.size())));
        put32(qToLittleEndian<quint32>(quint32(dataStart + images.size())));
        images += png;
    }
    return head + images;
}

bool writeFile(const QString& file, const QByteArray& bytes) {
    QFile out(file);
    return !bytes.isEmpty() && out.open(QIODevice::WriteOnly | QIODevice::Truncate) &&
           out.write(bytes) == bytes.size() && out.flush();
}

} // namespace

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: %s SIZE FILE.png | %s svg FILE.svg | %s ico FILE.ico\n",
                     argv[0], argv[0], argv[0]);
        return 2;
    }
    const QString file = QString::fromLocal8Bit(argv[2]);
    bool written = false;
    if (std::strcmp(argv[1], "svg") == 0) {
        written = writeFile(file, velmora::pictureSvg().toUtf8());
    } else if (std::strcmp(argv[1], "ico") == 0) {
        written = writeFile(file, iconFile());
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
