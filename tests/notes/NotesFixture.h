#pragma once

#include "TestData.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QString>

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

} // namespace velmora::test
