#pragma once

// Readings of this Linux machine taken straight from the kernel's files, for the tests that
// compare the program's own readings with them.
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QString>
#include <QStringList>
#include <algorithm>

namespace velmora::test {

inline QString readAll(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
}

// A "Key: N kB" figure of a /proc file, in bytes.
inline qint64 procKilobytes(const QString& path, const QString& key) {
    const QRegularExpression line("^" + key + ":\\s+(\\d+) kB$",
                                  QRegularExpression::MultilineOption);
    const auto match = line.match(readAll(path));
    return match.hasMatch() ? match.captured(1).toLongLong() * 1024 : -1;
}

// The tightest memory limit of the control groups this process is in, read straight from
// the hierarchies, with the folder of the group that sets it; a limit of -1 without one.
struct GroupLimit {
    qint64 limit = -1;
    QString folder;
    bool v1 = false;
};
inline GroupLimit groupLimit() {
    GroupLimit tightest;
    for (const QString& line : readAll("/proc/self/cgroup").split('\n', Qt::SkipEmptyParts)) {
        const QStringList parts = line.split(':');
        if (parts.size() < 3)
            continue;
        QString base, file;
        const bool v1 = parts[1].split(',').contains("memory");
        if (parts[0] == "0" && parts[1].isEmpty()) {
            base = "/sys/fs/cgroup";
            file = "memory.max";
        } else if (v1) {
            base = "/sys/fs/cgroup/memory";
            file = "memory.limit_in_bytes";
        } else {
            continue;
        }
        for (QString group = parts.mid(2).join(':');; group = QFileInfo(group).path()) {
            bool ok = false;
            const QString folder = base + (group == "/" ? QString() : group);
            const qint64 limit = readAll(folder + "/" + file).trimmed().toLongLong(&ok);
            if (ok && (tightest.limit < 0 || limit < tightest.limit))
                tightest = {limit, folder, v1};
            if (group == "/" || group.isEmpty())
                break;
        }
    }
    return tightest;
}

// A group's use without its file cache, read straight from its files.
inline qint64 groupUseWithoutCache(const QString& folder, bool v1) {
    const qint64 use = readAll(folder + (v1 ? "/memory.usage_in_bytes" : "/memory.current"))
                           .trimmed()
                           .toLongLong();
    const QRegularExpression line(QString("^%1 (\\d+)$").arg(v1 ? "total_cache" : "file"),
                                  QRegularExpression::MultilineOption);
    const qint64 cache = line.match(readAll(folder + "/memory.stat")).captured(1).toLongLong();
    return std::max<qint64>(use - cache, 0);
}

// The mount point of the filesystem that holds the absolute `folder`, as findmnt -T finds it:
// the longest mount point of /proc/self/mountinfo that is the folder or one of its parents; the
// root where none is (a chroot whose root is not a mount point).
inline QString mountPointHolding(const QString& folder) {
    QString best;
    for (const QString& line : readAll("/proc/self/mountinfo").split('\n', Qt::SkipEmptyParts)) {
        QString mount = line.section(' ', 4, 4);
        // Blanks, tabs, line feeds and backslashes stand as octal escapes.
        mount.replace("\\040", " ").replace("\\011", "\t").replace("\\012", "\n");
        mount.replace("\\134", "\\");
        const bool holds = mount == "/" || folder == mount || folder.startsWith(mount + "/");
        if (holds && mount.size() >= best.size())
            best = mount;
    }
    return best.isEmpty() ? QStringLiteral("/") : best;
}

} // namespace velmora::test
