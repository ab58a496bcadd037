#pragma once

#include "tests/support/TestData.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QString>
#include <algorithm>

namespace velmora::test {

// The bytes of a notes or settings fixture in tests/data/notes; a missing one ends the test.
inline QByteArray readFixture(const QString& name) {
    return fixtureBytes("notes", name);
}

// Writes `bytes` to `path`, making its folders; false when any of it fails.
inline bool put(const QString& path, const QByteArray& bytes) {
    QDir().mkpath(QFileInfo(path).path());
    QFile file(path);
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) &&
           file.write(bytes) == bytes.size();
}

// What `path` holds, or nothing when it cannot be read.
inline QByteArray contents(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// The notes of a file's whole decoded text joined with carriage returns, as the list's notes
// joined give them: each CR LF one mark, and a mark at the very end adds no note.
inline QString notesJoined(QString decoded) {
    decoded.replace(QStringLiteral("\r\n"), QStringLiteral("\r"));
    if (decoded.endsWith(u'\r'))
        decoded.chop(1);
    return decoded;
}

// The start of a note that the list gives for at most `most` characters: a pair of surrogates
// is never split.
inline QString startOf(const QString& note, qsizetype most) {
    qsizetype kept = std::min(most, note.size());
    if (kept > 0 && kept < note.size() && note[kept - 1].isHighSurrogate())
        --kept;
    return note.first(kept);
}

} // namespace velmora::test
