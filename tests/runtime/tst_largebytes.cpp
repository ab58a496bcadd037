// The buffer a notes file is read into: it grows keeping its bytes, whether it is small or
// mapped on its own, moves without a copy, and a large one starts on a huge page's boundary.
#include "runtime/LargeBytes.h"

#include <QTest>
#include <cstdint>

using namespace velmora;

class LargeBytesTest : public QObject {
    Q_OBJECT
private slots:
    void growsKeepingItsBytes_data() {
        QTest::addColumn<qsizetype>("first");
        QTest::addColumn<qsizetype>("second");
        QTest::newRow("small") << qsizetype(10) << qsizetype(100);
        QTest::newRow("small to large") << qsizetype(1000) << qsizetype(5 << 20);
        QTest::newRow("large to larger") << qsizetype(5 << 20) << qsizetype(3 << 20);
    }
    void growsKeepingItsBytes() {
        QFETCH(qsizetype, first);
        QFETCH(qsizetype, second);
        QByteArray expected;
        for (qsizetype i = 0; i < first + second; ++i)
            expected.append(char('a' + i % 26));
        LargeBytes bytes;
        bytes.append(QByteArrayView(expected).first(first));
        bytes.append(QByteArrayView(expected).sliced(first));
        QCOMPARE(bytes.size(), first + second);
        QVERIFY(bytes.capacity() >= bytes.size());
        QVERIFY(bytes.view() == expected);
        bytes.resize(first);
        QVERIFY(bytes.view() == QByteArrayView(expected).first(first));
    }

    void movesWithoutACopy() {
        LargeBytes bytes;
        bytes.append("notes");
        const char* data = bytes.constData();
        LargeBytes moved(std::move(bytes));
        QVERIFY(moved.constData() == data);
        QVERIFY(bytes.isEmpty());
        LargeBytes assigned;
        assigned.append("more");
        assigned = std::move(moved);
        QVERIFY(assigned.constData() == data);
        QVERIFY(assigned.view() == "notes");
    }

    // Its first and last pages would otherwise be small ones, each written at a fault of its own.
    void largeBufferStartsOnAHugePage() {
        LargeBytes bytes;
        bytes.reserve(30 << 20);
        QCOMPARE(reinterpret_cast<std::uintptr_t>(bytes.constData()) % (std::uintptr_t(2) << 20),
                 std::uintptr_t(0));
    }
};

QTEST_GUILESS_MAIN(LargeBytesTest)
#include "tst_largebytes.moc"
