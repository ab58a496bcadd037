#include "NotesFile.h"

#include "CodePage.h"
#include "LargePages.h"

#include <QFile>
#include <QFileInfo>
#include <algorithm>
#include <cstring>

#ifdef Q_OS_UNIX
#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace velmora::NotesFile {

namespace {

std::function<void(qsizetype)>& allocationProbe() {
    static std::function<void(qsizetype)> probe;
    return probe;
}

void probeAllocation(qsizetype bytes) {
    if (allocationProbe())
        allocationProbe()(bytes);
}

} // namespace

void setAllocationProbe(std::function<void(qsizetype bytes)> probe) {
    allocationProbe() = std::move(probe);
}

bool isOrdinaryFile(const QString& path) {
    if (path.isEmpty())
        return false;
    const QFileInfo info(path);
    return info.isFile() && !info.isHidden();
}

namespace {

// Decodes the pieces a reader gives into one text, each piece up to the last place it may be
// cut, the rest held for the next; `readSome` fills the room it is given and tells how much
// it filled, 0 at the end and -1 on a failure.
template <class Reader>
std::optional<QString> decodePieces(qsizetype expectedBytes, Reader readSome) {
    CodePage::PieceDecoder decoder;
    // Room for the whole text of a file of the size it has; pages never written take no memory.
    const qsizetype room = decoder.maxLength(expectedBytes);
    probeAllocation(room * qsizetype(sizeof(QChar)));
    QString text(room, Qt::Uninitialized);
    adviseLargePages(text.data(), room * qsizetype(sizeof(QChar)));
    qsizetype length = 0;
    const auto append = [&](QByteArrayView piece) {
        const qsizetype needed = length + decoder.maxLength(piece.size());
        if (needed > text.size()) {
            // The file grew after its size was taken: the text so far moves to more room.
            const qsizetype more = std::max(needed, 2 * text.size());
            probeAllocation(more * qsizetype(sizeof(QChar)));
            text.truncate(length);
            text.resize(more);
            adviseLargePages(text.data() + length, (more - length) * qsizetype(sizeof(QChar)));
        }
        length = decoder.decode(piece, text.data() + length) - text.constData();
    };

    probeAllocation(PieceBytes);
    QByteArray piece(PieceBytes, Qt::Uninitialized);
    qsizetype held = 0;
    for (;;) {
        // A run with no place to cut it (a long line in a multi-byte code page) is held whole.
        if (held == piece.size()) {
            probeAllocation(2 * piece.size());
            piece.resize(2 * piece.size());
        }
        const qsizetype got = readSome(piece.data() + held, piece.size() - held);
        if (got < 0)
            return std::nullopt;
        if (got == 0)
            break;
        held += got;
        const qsizetype cut = decoder.cut(QByteArrayView(piece.constData(), held));
        if (cut > 0) {
            append(QByteArrayView(piece.constData(), cut));
            held -= cut;
            std::memmove(piece.data(), piece.constData() + cut, static_cast<std::size_t>(held));
        }
    }
    append(QByteArrayView(piece.constData(), held));
    text.truncate(length);
    return text;
}

} // namespace

#ifdef Q_OS_UNIX

namespace {

struct Descriptor {
    int fd;
    ~Descriptor() {
        if (fd >= 0)
            ::close(fd);
    }
};

} // namespace

std::optional<QString> readText(const QString& path) {
    if (!isOrdinaryFile(path))
        return std::nullopt;
    // Something else may take the file's place after the lookup: a FIFO opened without
    // O_NONBLOCK would wait for a writer, so the open does not wait and the kind is checked
    // again on what was opened.
    const Descriptor file{
        ::open(QFile::encodeName(path).constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY)};
    if (file.fd < 0)
        return std::nullopt;
    struct stat status {};
    if (::fstat(file.fd, &status) != 0 || !S_ISREG(status.st_mode))
        return std::nullopt;
    return decodePieces(static_cast<qsizetype>(status.st_size), [&](char* into, qsizetype room) {
        for (;;) {
            const ssize_t got = ::read(file.fd, into, static_cast<std::size_t>(room));
            if (got < 0 && errno == EINTR)
                continue;
            return got < 0 ? qsizetype(-1) : static_cast<qsizetype>(got);
        }
    });
}

#else

std::optional<QString> readText(const QString& path) {
    if (!isOrdinaryFile(path))
        return std::nullopt;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    return decodePieces(file.size(), [&](char* into, qsizetype room) {
        return static_cast<qsizetype>(file.read(into, room));
    });
}

#endif

} // namespace velmora::NotesFile
