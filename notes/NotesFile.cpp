#include "notes/NotesFile.h"

#include <QFile>
#include <QFileInfo>
#include <algorithm>

#ifdef Q_OS_UNIX
#include <cerrno>
#include <exception>
#include <fcntl.h>
#include <sys/stat.h>
#include <system_error>
#include <thread>
#include <unistd.h>
#include <vector>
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

// A buffer with room for a file of the size it has, and a byte more, so that its end is
// seen without more room.
LargeBytes roomFor(qsizetype expectedBytes) {
    const qsizetype room = std::max<qsizetype>(expectedBytes, 0) + 1;
    probeAllocation(room);
    LargeBytes bytes;
    bytes.reserve(room);
    return bytes;
}

// The bytes a reader gives, up to its end, after those already held, each piece scanned for
// end marks as it comes; `readSome` fills the room it is given and tells how much it filled,
// 0 at the end and -1 on a failure.
template <class Reader>
std::optional<LargeBytes> readOn(LargeBytes bytes, NoteList::Marks* marks, Reader readSome) {
    for (;;) {
        if (bytes.size() == bytes.capacity()) {
            // The file grew after its size was taken, or a /proc file said 0: more room.
            const qsizetype room = std::max<qsizetype>(2 * bytes.capacity(), 64 * 1024);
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
        if (marks)
            marks->scan(bytes.view().sliced(length));
    }
    return bytes;
}

qsizetype& testPartBytes() {
    static qsizetype bytes = 0;
    return bytes;
}

} // namespace

void setPartBytes(qsizetype bytes) {
    testPartBytes() = bytes;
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

// Copying a large file out of the system's cache, and the first writes to the memory it goes
// to, are bound by one processor's pace: a few parts at once take a fraction of the time.
// Parts start at huge-page boundaries, so that no two threads fault in the same page.
constexpr qsizetype SmallestPart = qsizetype(4) << 20;
constexpr qsizetype PartAlignment = qsizetype(2) << 20;
constexpr unsigned MostParts = 4;

struct Part {
    qsizetype from = 0;
    qsizetype to = 0;
    // Where its reading stopped: `to` unless the file ended first.
    qsizetype end = 0;
    bool failed = false;
    std::exception_ptr error;
    NoteList::Marks marks = NoteList::Marks::partWay();
};

std::vector<Part> partsOf(qsizetype size) {
    qsizetype partBytes = testPartBytes();
    if (partBytes <= 0) {
        const qsizetype parts = std::min<qsizetype>(
            {MostParts, std::max(1u, std::thread::hardware_concurrency()), size / SmallestPart});
        if (parts < 2)
            return {};
        partBytes =
            ((size + parts - 1) / parts + PartAlignment - 1) / PartAlignment * PartAlignment;
    } else if (size <= partBytes) {
        return {};
    }
    std::vector<Part> parts;
    parts.reserve(static_cast<std::size_t>((size + partBytes - 1) / partBytes));
    for (qsizetype from = 0; from < size; from += partBytes) {
        Part part;
        part.from = from;
        part.to = std::min(size, from + partBytes);
        parts.push_back(std::move(part));
    }
    return parts;
}

void readPart(int fd, char* data, Part& part, NoteList::Marks* marks) noexcept {
    try {
        qsizetype at = part.from;
        while (at < part.to) {
            const ssize_t got =
                ::pread(fd, data + at, static_cast<std::size_t>(std::min(PieceBytes, part.to - at)),
                        static_cast<off_t>(at));
            if (got < 0 && errno == EINTR)
                continue;
            if (got < 0) {
                part.failed = true;
                return;
            }
            if (got == 0)
                break;
            if (marks)
                marks->scan(QByteArrayView(data + at, got));
            at += got;
        }
        part.end = at;
    } catch (...) {
        part.error = std::current_exception();
    }
}

// Reads the parts into `bytes`, which has room for them all: the first on this thread, with
// `marks`, each other with marks of its own, on a thread of its own where one can be had.
// Gives false when a read failed.
bool readParts(int fd, LargeBytes& bytes, std::vector<Part>& parts, NoteList::Marks* marks) {
    char* const data = bytes.data();
    {
        constexpr std::size_t MostThreads = 8;
        std::vector<std::jthread> threads;
        std::size_t next = 1;
        try {
            threads.reserve(std::min(parts.size(), MostThreads));
            for (; next < parts.size() && threads.size() < MostThreads; ++next) {
                Part& part = parts[next];
                threads.emplace_back(
                    [=, &part] { readPart(fd, data, part, marks ? &part.marks : nullptr); });
            }
        } catch (const std::system_error&) {
            // No more threads to be had: the parts left are read here.
        }
        readPart(fd, data, parts[0], marks);
        for (; next < parts.size(); ++next)
            readPart(fd, data, parts[next], marks ? &parts[next].marks : nullptr);
    }
    for (const Part& part : parts) {
        if (part.error)
            std::rethrow_exception(part.error);
        if (part.failed)
            return false;
    }
    // The bytes run to the end of the first part that came up short.
    qsizetype size = 0;
    for (std::size_t k = 0; k < parts.size(); ++k) {
        if (marks && k > 0)
            marks->join(std::move(parts[k].marks));
        size = parts[k].end;
        if (parts[k].end < parts[k].to)
            break;
    }
    bytes.resize(size);
    return true;
}

} // namespace

std::optional<LargeBytes> readBytes(const QString& path, NoteList::Marks* marks) {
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
    const auto size = static_cast<qsizetype>(status.st_size);
    LargeBytes bytes = roomFor(size);
    if (std::vector<Part> parts = partsOf(size); !parts.empty()) {
        if (!readParts(file.fd, bytes, parts, marks))
            return std::nullopt;
        if (bytes.size() < size)
            return bytes;
        // Then on to the end, for a file that grew after its size was taken.
        if (::lseek(file.fd, static_cast<off_t>(size), SEEK_SET) != static_cast<off_t>(size))
            return std::nullopt;
    }
    return readOn(std::move(bytes), marks, [&](char* into, qsizetype room) {
        for (;;) {
            const ssize_t got = ::read(file.fd, into, static_cast<std::size_t>(room));
            if (got < 0 && errno == EINTR)
                continue;
            return got < 0 ? qsizetype(-1) : static_cast<qsizetype>(got);
        }
    });
}

#else

std::optional<LargeBytes> readBytes(const QString& path, NoteList::Marks* marks) {
    if (!isOrdinaryFile(path))
        return std::nullopt;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    return readOn(roomFor(file.size()), marks, [&](char* into, qsizetype room) {
        return static_cast<qsizetype>(file.read(into, room));
    });
}

#endif

} // namespace velmora::NotesFile
