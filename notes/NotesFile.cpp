#include "NotesFile.h"

#include <QFile>
#include <QFileInfo>
#include <algorithm>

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

// The bytes a reader gives, up to its end, in one buffer with room for a file of the size it
// has (and a byte more, so that its end is seen without more room), each piece shown to
// `seen` as it comes; `readSome` fills the room it is given and tells how much it filled, 0 at
// the end and -1 on a failure.
template <class Reader>
std::optional<LargeBytes> readAll(qsizetype expectedBytes, const PieceSeen& seen, Reader readSome) {
    LargeBytes bytes;
    qsizetype room = std::max<qsizetype>(expectedBytes, 0) + 1;
    probeAllocation(room);
    bytes.reserve(room);
    for (;;) {
        if (bytes.size() == bytes.capacity()) {
            // The file grew after its size was taken, or a /proc file said 0: more room.
            room = std::max<qsizetype>(2 * room, 64 * 1024);
            probeAllocation(room);
            bytes.reserve(room);
        }
        const qsizetype length = bytes.size();
        const qsizetype got =
            readSome(bytes.data() + length, std::min(PieceBytes, bytes.capacity() - length));
        if (got < 0)
            return std::nullopt;
        if (got == 0)
            break;
        bytes.resize(length + got);
        if (seen)
            seen(bytes.view().sliced(length));
    }
    return bytes;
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

std::optional<LargeBytes> readBytes(const QString& path, const PieceSeen& seen) {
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
    return readAll(static_cast<qsizetype>(status.st_size), seen, [&](char* into, qsizetype room) {
        for (;;) {
            const ssize_t got = ::read(file.fd, into, static_cast<std::size_t>(room));
            if (got < 0 && errno == EINTR)
                continue;
            return got < 0 ? qsizetype(-1) : static_cast<qsizetype>(got);
        }
    });
}

#else

std::optional<LargeBytes> readBytes(const QString& path, const PieceSeen& seen) {
    if (!isOrdinaryFile(path))
        return std::nullopt;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    return readAll(file.size(), seen, [&](char* into, qsizetype room) {
        return static_cast<qsizetype>(file.read(into, room));
    });
}

#endif

} // namespace velmora::NotesFile
