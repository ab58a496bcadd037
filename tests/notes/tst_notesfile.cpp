#include "notes/NoteList.h"
#include "notes/NotesFile.h"
#include "tests/support/NotesFixture.h"
#include "tests/support/ScriptedSystemQueries.h"
#include "text/CodePage.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>
#include <algorithm>
#include <cstring>
#include <limits>
#include <new>
#include <sys/stat.h>
#include <unistd.h>

using namespace velmora;

namespace {

QString text(const char* bytes) {
    return QString::fromUtf8(bytes);
}

// What the decoder makes of one line's bytes on their own.
QString decoded(QByteArrayView bytes) {
    return CodePage::decode(bytes);
}

enum class Kind {
    Regular,
    Missing,
    Hidden,
    Folder,
    Fifo,
    Device,
    LinkToFile,
    LinkToFolder,
    Dangling
};

// Puts something of the kind at dir/name and gives its path.
QString make(const QTemporaryDir& dir, Kind kind) {
    const QString regular = dir.filePath(QStringLiteral("regular.txt"));
    QFile file(regular);
    file.open(QIODevice::WriteOnly);
    file.write("One\r\n");
    file.close();
    const QString path = dir.filePath(kind == Kind::Hidden ? QStringLiteral(".TIPOFDAY.TXT")
                                                           : QStringLiteral("TIPOFDAY.TXT"));
    switch (kind) {
    case Kind::Regular:
        QFile::copy(regular, path);
        break;
    case Kind::Missing:
        break;
    case Kind::Hidden:
        QFile::copy(regular, path);
        break;
    case Kind::Folder:
        QDir().mkdir(path);
        break;
    case Kind::Fifo:
        ::mkfifo(QFile::encodeName(path).constData(), 0600);
        break;
    case Kind::Device:
        QFile::link(QStringLiteral("/dev/null"), path);
        break;
    case Kind::LinkToFile:
        QFile::link(regular, path);
        break;
    case Kind::LinkToFolder:
        QFile::link(dir.path(), path);
        break;
    case Kind::Dangling:
        QFile::link(dir.filePath(QStringLiteral("nowhere")), path);
        break;
    }
    return path;
}

} // namespace

Q_DECLARE_METATYPE(Kind)

class NotesFileTest : public QObject {
    Q_OBJECT
private slots:
    void parse_data() {
        QTest::addColumn<QString>("fixture");
        QTest::addColumn<QStringList>("notes");
        const QStringList two{"First note", "Second note"};
        QTest::newRow("CR LF") << "crlf.txt" << two;
        QTest::newRow("no final mark") << "no-final-mark.txt" << two;
        QTest::newRow("CR alone") << "cr-alone.txt" << two;
        QTest::newRow("LF alone is part of the note")
            << "lf-alone.txt" << QStringList{"First note\nSecond note\n"};
        QTest::newRow("blank line")
            << "blank-line.txt" << QStringList{"First note", "", "Third note"};
        QTest::newRow("two final marks") << "two-final-marks.txt" << QStringList{"Only note", ""};
        QTest::newRow("0 bytes") << "empty.txt" << QStringList{};
        QTest::newRow("single note") << "single.txt" << QStringList{"The only note"};
        QTest::newRow("three notes") << "three.txt" << QStringList{"One", "Two", "Three"};
        QTest::newRow("blanks kept")
            << "blanks.txt"
            << QStringList{"  Leading blanks", "Trailing blanks \t", "\t Both ends "};
        QTest::newRow("CR CR LF and LF CR")
            << "mixed-marks.txt" << QStringList{"a", "", "b\n", "c"};
        QTest::newRow("NUL bytes")
            << "nul.txt"
            << QStringList{QString::fromUtf8("Before\0after", 12), QString(QChar(u'\0')), "last"};
        QTest::newRow("not valid in the encoding")
            << "invalid.txt"
            << QStringList{decoded("caf\xe9"), decoded("\xff\xfe"), decoded("\xe2\x82"),
                           decoded("end \xf0\x9f")};
        QTest::newRow("byte-order mark kept")
            << "bom.txt" << QStringList{QChar(0xFEFF) + text("First note"), "Second note"};
        QTest::newRow("ampersands as they stand")
            << "ampersands.txt" << QStringList{"&File and &&more", "Save && quit&"};
    }

    void parse() {
        QFETCH(QString, fixture);
        QFETCH(QStringList, notes);
        NoteList list;
        list.appendBytes(test::readFixture(fixture));
        QCOMPARE(list.toStringList(), notes);
        QCOMPARE(list.count(), notes.size());
    }

    void invalidBytesBecomeReplacementCharacters() {
        // The decoder's answer for the invalid fixture, spelled out.
        NoteList list;
        list.appendBytes(test::readFixture("invalid.txt"));
        QCOMPARE(list.count(), 4);
        QCOMPARE(list.item(1), text("caf\xef\xbf\xbd"));
        QVERIFY(list.item(2).size() >= 1);
        for (QChar c : list.item(2) + list.item(3))
            QCOMPARE(c, QChar(QChar::ReplacementCharacter));
        QVERIFY(list.item(4).startsWith("end "));
        QVERIFY(list.item(4).size() > 4); // the cut-off sequence at the end is not dropped
    }

    void appendingKeepsEarlierNotes() {
        NoteList list;
        list.appendBytes("a\r\nb");
        list.appendBytes("c\rd\r");
        // A line feed after a carriage return that ended the bytes before is part of a note.
        list.appendBytes("\ne");
        QCOMPARE(list.toStringList(), (QStringList{"a", "b", "c", "d", "\ne"}));
        list.appendBytes(QByteArray());
        QCOMPARE(list.count(), 5);
    }

    void lookup_data() {
        QTest::addColumn<Kind>("kind");
        QTest::addColumn<bool>("ordinary");
        QTest::newRow("regular file") << Kind::Regular << true;
        QTest::newRow("link to a regular file") << Kind::LinkToFile << true;
        QTest::newRow("missing") << Kind::Missing << false;
        QTest::newRow("hidden") << Kind::Hidden << false;
        QTest::newRow("folder") << Kind::Folder << false;
        QTest::newRow("FIFO") << Kind::Fifo << false;
        QTest::newRow("device") << Kind::Device << false;
        QTest::newRow("link to a folder") << Kind::LinkToFolder << false;
        QTest::newRow("dangling link") << Kind::Dangling << false;
    }

    void lookup() {
        QFETCH(Kind, kind);
        QFETCH(bool, ordinary);
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        const QString path = make(dir, kind);
        QCOMPARE(NotesFile::isOrdinaryFile(path), ordinary);
        // A FIFO opened for reading would wait here for a writer.
        NoteList list;
        QCOMPARE(NotesFile::appendTo(list, path), ordinary);
        QCOMPARE(list.toStringList(), ordinary ? QStringList{"One"} : QStringList{});
    }

    void emptyPathIsNoFile() {
        QVERIFY(!NotesFile::isOrdinaryFile(QString()));
        NoteList list;
        QVERIFY(!NotesFile::appendTo(list, QString()));
    }

    // A read that fails part-way takes back all it added: the list holds the notes it had,
    // and the next bytes start a note of their own as they would have.
    void readFailureLeavesTheListAsItWas() {
        NoteList list;
        list.appendBytes("a\r\nb\r");
        const QByteArray bytes = QByteArray("x\r\ny\r").repeated(100000);
        qsizetype at = 0;
        const auto failsPartWay = [&](char* into, qsizetype room) -> qsizetype {
            if (at > bytes.size() / 2)
                return -1;
            const qsizetype n = std::min(room, bytes.size() - at);
            std::memcpy(into, bytes.constData() + at, static_cast<std::size_t>(n));
            at += n;
            return n;
        };
        QVERIFY(!list.appendRead(bytes.size(), failsPartWay));
        QVERIFY(at > 0);
        QCOMPARE(list.toStringList(), (QStringList{"a", "b"}));
        list.appendBytes("\nc");
        QCOMPARE(list.toStringList(), (QStringList{"a", "b", "\nc"}));
    }

    void openFailureAfterLookup() {
        if (::geteuid() == 0)
            QSKIP("file permissions do not bind root");
        QTemporaryDir dir;
        const QString path = make(dir, Kind::Regular);
        QVERIFY(QFile::setPermissions(path, QFileDevice::WriteOwner));
        QVERIFY(NotesFile::isOrdinaryFile(path));
        NoteList list;
        QVERIFY(!NotesFile::appendTo(list, path));
    }

    // Each note, and each start of one, reads as it does in the text of the whole file:
    // characters of two, three and four bytes, invalid and cut-short sequences and end marks
    // fall on every side of the notes' edges and of the starts' ends, and a long line is cut
    // between its characters.
    void notesDecodeAsTheWhole_data() {
        QTest::addColumn<QByteArray>("unit");
        QTest::newRow("short lines") << QByteArray("Note 1234: \xc3\xa9t\xc3\xa9 \xe2\x82\xac\r\n");
        QTest::newRow("one long line") << QByteArray("words \xf0\x9f\x98\x80\xe2\x82\xac\xc3\xa9 ");
        QTest::newRow("invalid and cut short")
            << QByteArray("x\xe2\x82\rA\xf0\x9f\x98\n\xff\xc0\x80\xed\xa0\x80\xe2");
        QTest::newRow("no ASCII at all") << QByteArray("\xe4\xb8\xad\xe6\x96\x87\xf0\x9f\x98\x80");
        QTest::newRow("lead bytes only") << QByteArray("\xf0\xe2\xc3");
        QTest::newRow("surrogate pairs only") << QByteArray("\xf0\x9f\x98\x80");
    }
    void notesDecodeAsTheWhole() {
        QFETCH(QByteArray, unit);
        // Each size puts the notes' ends at another place in the unit.
        for (const qsizetype size : {qsizetype(3001), qsizetype(2048), qsizetype(1027)}) {
            const QByteArray bytes = unit.repeated(size / unit.size() + 1).left(size);
            NoteList list;
            list.appendBytes(bytes);
            const QStringList notes = list.toStringList();
            QVERIFY2(notes.join(u'\r') == test::notesJoined(CodePage::decode(bytes)),
                     qPrintable(QString::number(size)));
            for (qsizetype position = 1; position <= list.count(); ++position) {
                const QString note = notes[position - 1];
                for (const qsizetype most : {qsizetype(0), qsizetype(1), qsizetype(7),
                                             qsizetype(500), note.size(), note.size() + 1}) {
                    QVERIFY2(list.head(position, most) == test::startOf(note, most),
                             qPrintable(QStringLiteral("size %1, note %2, at most %3")
                                            .arg(size)
                                            .arg(position)
                                            .arg(most)));
                }
            }
        }
    }

    // Bytes taken in piece by piece, as a file is read, give the notes the whole bytes give:
    // a CR LF, a CR and a LF alone fall on every side of the pieces' edges, and a list that
    // already holds notes, one ending in a CR, gets them after its own.
    void bytesTakenInPieces_data() {
        QTest::addColumn<qsizetype>("piece");
        QTest::newRow("1 byte") << qsizetype(1);
        QTest::newRow("2 bytes") << qsizetype(2);
        QTest::newRow("3 bytes") << qsizetype(3);
        QTest::newRow("7 bytes") << qsizetype(7);
        QTest::newRow("whole") << qsizetype(1000);
    }
    void bytesTakenInPieces() {
        QFETCH(qsizetype, piece);
        const QByteArray bytes("\nab\r\ncd\r\r\nef\n\rg\r\n\r\nh\r\r");
        for (const QByteArray& before : {QByteArray(), QByteArray("x\r")}) {
            NoteList whole;
            whole.appendBytes(before);
            whole.appendBytes(bytes);
            whole.appendBytes("next");
            NoteList pieces;
            pieces.appendBytes(before);
            qsizetype at = 0;
            QVERIFY(pieces.appendRead(bytes.size(), [&](char* into, qsizetype room) {
                const qsizetype n = std::min({piece, room, bytes.size() - at});
                std::memcpy(into, bytes.constData() + at, static_cast<std::size_t>(n));
                at += n;
                return n;
            }));
            pieces.appendBytes("next");
            QVERIFY2(pieces.toStringList() == whole.toStringList(), before.constData());
        }
    }

    // The bytes are asked for no further than the size given, however much more the reader
    // has: a file that grows while it is read is read to the size it had.
    void readNoFurtherThanTheSize() {
        qsizetype asked = 0;
        NoteList list;
        QVERIFY(list.appendRead(6, [&](char* into, qsizetype room) {
            asked += room;
            std::memset(into, 'y', static_cast<std::size_t>(room));
            into[0] = '\r';
            return room;
        }));
        QCOMPARE(asked, qsizetype(6));
        QCOMPARE(list.toStringList(), (QStringList{"", "yyyyy"}));
    }

    // A file that holds less than its size said (a /sys file says a page) gives what it
    // holds; one that holds more (a /proc file says 0) is read to the size it said.
    void fileOtherThanItsSize_data() {
        QTest::addColumn<QString>("path");
        QTest::newRow("shorter") << "/sys/kernel/mm/transparent_hugepage/enabled";
        QTest::newRow("longer") << "/proc/self/cmdline";
    }
    void fileOtherThanItsSize() {
        QFETCH(QString, path);
        QFile file(path);
        if (!NotesFile::isOrdinaryFile(path) || !file.open(QIODevice::ReadOnly))
            QSKIP("no such file here");
        const QByteArray bytes = file.readAll();
        QVERIFY(!bytes.isEmpty());
        const qint64 size = QFileInfo(path).size();
        QVERIFY(size != bytes.size());
        NoteList expected;
        expected.appendBytes(bytes.left(size));
        NoteList list;
        QVERIFY(NotesFile::appendTo(list, path));
        QCOMPARE(list.toStringList(), expected.toStringList());
    }

    // The notes may take no more than their budget in all, their bytes and their starts: a
    // file that cannot fit is not read, and one of many short lines stops when its starts
    // would pass it. The list then holds what it had.
    void budgetBoundsTheList_data() {
        QTest::addColumn<qint64>("size");      // of a sparse file: every byte a NUL
        QTest::addColumn<QByteArray>("bytes"); // else the file's bytes
        QTest::addColumn<qint64>("budget");
        QTest::addColumn<bool>("read");
        const qint64 MiB = 1 << 20;
        QTest::newRow("2 GiB, 300 MB")
            << (qint64(2) << 30) << QByteArray() << qint64(300000000) << false;
        QTest::newRow("one byte beyond")
            << qint64(0) << QByteArray(1000, 'x') << qint64(999) << false;
        QTest::newRow("well within") << qint64(0) << QByteArray(1000, 'x') << qint64(4096) << true;
        // A note a byte: eight bytes of start each.
        QTest::newRow("1 MiB of empty lines, 8 MiB")
            << qint64(0) << QByteArray(MiB, '\r') << 8 * MiB << false;
        QTest::newRow("1 MiB of empty lines, 32 MiB")
            << qint64(0) << QByteArray(MiB, '\r') << 32 * MiB << true;
    }
    void budgetBoundsTheList() {
        QFETCH(qint64, size);
        QFETCH(QByteArray, bytes);
        QFETCH(qint64, budget);
        QFETCH(bool, read);
        QTemporaryDir dir;
        const QString path = dir.filePath("TIPOFDAY.TXT");
        QVERIFY(test::put(path, bytes));
        if (size > 0) {
            QFile sparse(path);
            QVERIFY(sparse.resize(size));
        }
        qsizetype largest = 0;
        NoteList::setAllocationProbe([&](qsizetype room) { largest = std::max(largest, room); });
        NoteList list;
        list.appendBytes("a\r\nb");
        bool thrown = false;
        try {
            QCOMPARE(NotesFile::appendTo(list, path, budget), true);
        } catch (const std::bad_alloc&) {
            thrown = true;
        }
        NoteList::setAllocationProbe(nullptr);
        QCOMPARE(!thrown, read);
        QVERIFY(largest <= budget);
        if (read) {
            QCOMPARE(list.count(), 2 + std::max<qsizetype>(1, bytes.count('\r')));
        } else {
            QCOMPARE(list.toStringList(), (QStringList{"a", "b"}));
            list.appendBytes("\r\nc");
            QCOMPARE(list.toStringList(), (QStringList{"a", "b", "", "c"}));
        }
    }

    // The budget is the memory the program may still use as the system queries tell it, less
    // 64 MiB for the rest of the run; a reading the system could not give bounds nothing.
    void memoryBudgetOfTheMachine_data() {
        QTest::addColumn<qint64>("totalPhys"); // 0: not known
        QTest::addColumn<qint64>("availPhys");
        QTest::addColumn<qint64>("totalVirtual");
        QTest::addColumn<qint64>("availVirtual");
        QTest::addColumn<qint64>("budget"); // -1: unbounded
        const qint64 MiB = 1 << 20;
        QTest::newRow("nothing known")
            << qint64(0) << qint64(0) << qint64(0) << qint64(0) << qint64(-1);
        QTest::newRow("memory available")
            << 1024 * MiB << 300 * MiB << qint64(0) << qint64(0) << 236 * MiB;
        QTest::newRow("none available")
            << 1024 * MiB << qint64(0) << qint64(0) << qint64(0) << qint64(0);
        QTest::newRow("address space left")
            << qint64(0) << qint64(0) << 400 * MiB << 100 * MiB << 36 * MiB;
        QTest::newRow("the smaller of both")
            << 1024 * MiB << 300 * MiB << 8192 * MiB << 200 * MiB << 136 * MiB;
        QTest::newRow("less than is kept")
            << 1024 * MiB << 10 * MiB << qint64(0) << qint64(0) << qint64(0);
    }
    void memoryBudgetOfTheMachine() {
        QFETCH(qint64, totalPhys);
        QFETCH(qint64, availPhys);
        QFETCH(qint64, totalVirtual);
        QFETCH(qint64, availVirtual);
        QFETCH(qint64, budget);
        ScopedScriptedQueries queries;
        queries.globalMemoryStatus = [&](MEMORYSTATUS* status) {
            status->dwTotalPhys = std::uint64_t(totalPhys);
            status->dwAvailPhys = std::uint64_t(availPhys);
            status->dwTotalVirtual = std::uint64_t(totalVirtual);
            status->dwAvailVirtual = std::uint64_t(availVirtual);
        };
        QCOMPARE(qint64(NotesFile::memoryBudget()),
                 budget < 0 ? qint64(std::numeric_limits<qsizetype>::max()) - 64 * (1 << 20)
                            : budget);
        QCOMPARE(queries.calls, std::vector<std::string>{"GlobalMemoryStatus"});
    }

    // Reading takes one buffer, of the file's size, however long its one line; the
    // list keeps that buffer and decodes only what is asked of it.
    void longLineTakesOneBuffer() {
        QTemporaryDir dir;
        const QString path = dir.filePath("long.txt");
        const qsizetype size = 3 << 20;
        const QByteArray unit("Velmora \xe2\x82\xac ");
        const QByteArray bytes = unit.repeated(size / unit.size() + 1).left(size);
        QVERIFY(test::put(path, bytes));
        QList<qsizetype> taken;
        NoteList::setAllocationProbe([&](qsizetype room) { taken.append(room); });
        NoteList list;
        const bool read = NotesFile::appendTo(list, path);
        NoteList::setAllocationProbe(nullptr);
        QVERIFY(read);
        QCOMPARE(taken, QList<qsizetype>{size});
        QCOMPARE(list.count(), qsizetype(1));
        QVERIFY(list.item(1).toUtf8() == bytes);
        QCOMPARE(list.head(1, 10), QString::fromUtf8("Velmora \xe2\x82\xac "));
    }
};

QTEST_GUILESS_MAIN(NotesFileTest)
#include "tst_notesfile.moc"
