// The notes file on Unix: a name that starts with "." hides it, and it is read with the POSIX
// calls, which tell a FIFO or a device from a file on what was opened.
#include "notes/NotesFile.h"

#include <QFile>
#include <QFileInfo>
#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace velmora::NotesFile {

bool isOrdinaryFile(const QString& path) {
    if (path.isEmpty())
        return false;
    const QFileInfo info(path);
    return info.isFile() && !info.isHidden();
}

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

} // namespace velmora::NotesFile
