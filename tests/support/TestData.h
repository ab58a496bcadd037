#pragma once

#include <QByteArray>
#include <QFile>
#include <QString>

namespace velmora::test {

// The bytes of a fixture in tests/data, by its folder there ("linux", "notes") and its name;
// a missing one ends the test. VELMORA_TEST_DATA is set for every test program.
inline QByteArray fixtureBytes(const QString& folder, const QString& name) {
    QFile file(QStringLiteral(VELMORA_TEST_DATA "/") + folder + u'/' + name);
    if (!file.open(QIODevice::ReadOnly))
        qFatal("missing fixture %s/%s", qPrintable(folder), qPrintable(name));
    return file.readAll();
}

} // namespace velmora::test
