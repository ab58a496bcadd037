#include "notes/NotesFile.h"

#include "system/core/SystemQueries.h"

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

qsizetype memoryBudget() {
    MEMORYSTATUS memory{};
    memory.dwLength = 32;
    sys().GlobalMemoryStatus(&memory);
    std::uint64_t room = std::numeric_limits<qsizetype>::max();
    // A reading the system could not give (a total of 0) bounds nothing.
    if (memory.dwTotalPhys > 0)
        room = std::min(room, memory.dwAvailPhys);
    if (memory.dwTotalVirtual > 0)
        room = std::min(room, memory.dwAvailVirtual);
    // What the dialog and the statistics window take after the notes are in.
    constexpr std::uint64_t Kept = 64 << 20;
    return static_cast<qsizetype>(room > Kept ? room - Kept : 0);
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

bool appendTo(NoteList& list, const QString& path, qsizetype budget) {
    if (!isOrdinaryFile(path))
        return false;
    // Something else may take the file's place after the lookup: a FIFO opened without
    // O_NONBLOCK would wait for a writer, so the open does not wait and the kind is checked
    // again on what was opened.
    const Descriptor file{
        ::open(QFile::encodeName(path).constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY)};
    if (file.fd < 0)
        return false;
    struct stat status {};
    if (::fstat(file.fd, &status) != 0 || !S_ISREG(status.st_mode))
        return false;
    return list.appendRead(
        static_cast<qsizetype>(status.st_size),
        [&](char* into, qsizetype room) {
            for (;;) {
                const ssize_t got = ::read(file.fd, into, static_cast<std::size_t>(room));
                if (got < 0 && errno == EINTR)
                    continue;
                return got < 0 ? qsizetype(-1) : static_cast<qsizetype>(got);
            }
        },
        budget);
}

#else

bool appendTo(NoteList& list, const QString& path, qsizetype budget) {
    if (!isOrdinaryFile(path))
        return false;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    return list.appendRead(
        file.size(),
        [&](char* into, qsizetype room) { return static_cast<qsizetype>(file.read(into, room)); },
        budget);
}

#endif

} // namespace velmora::NotesFile
