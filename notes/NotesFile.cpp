#include "NotesFile.h"

#include "CodePage.h"

#include <QFile>
#include <QFileInfo>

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

std::optional<QByteArray> read(const QString& path) {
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

    // One more byte than the size, so that a file of the size it had is read in one call; a
    // file that grows meanwhile is still read to its end.
    probeAllocation(static_cast<qsizetype>(status.st_size) + 1);
    QByteArray bytes(static_cast<qsizetype>(status.st_size) + 1, Qt::Uninitialized);
    qsizetype filled = 0;
    for (;;) {
        if (filled == bytes.size()) {
            probeAllocation(bytes.size() * 2);
            bytes.resize(bytes.size() * 2);
        }
        const ssize_t got =
            ::read(file.fd, bytes.data() + filled, static_cast<std::size_t>(bytes.size() - filled));
        if (got == 0)
            break;
        if (got < 0) {
            if (errno == EINTR)
                continue;
            return std::nullopt;
        }
        filled += got;
    }
    bytes.truncate(filled);
    return bytes;
}

#else

std::optional<QByteArray> read(const QString& path) {
    if (!isOrdinaryFile(path))
        return std::nullopt;
    probeAllocation(QFileInfo(path).size());
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    QByteArray bytes = file.readAll();
    if (file.error() != QFileDevice::NoError)
        return std::nullopt;
    return bytes;
}

#endif

QString decode(QByteArrayView bytes) {
    return CodePage::decode(bytes);
}

} // namespace velmora::NotesFile
