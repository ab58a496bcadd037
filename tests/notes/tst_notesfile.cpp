#include "CodePage.h"
#include "NoteList.h"
#include "NotesFile.h"
#include "NotesFixture.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>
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
        list.appendText(CodePage::decode(test::readFixture(fixture)));
        QCOMPARE(list.toStringList(), notes);
        QCOMPARE(list.count(), notes.size());
    }

    void invalidBytesBecomeReplacementCharacters() {
        // The decoder's answer for the invalid fixture, spelled out.
        NoteList list;
        list.appendText(CodePage::decode(test::readFixture("invalid.txt")));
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
        list.appendText("a\r\nb");
        list.appendText("c\rd\r");
        list.append(u"e");
        QCOMPARE(list.toStringList(), (QStringList{"a", "b", "c", "d", "e"}));
        list.appendText(QString());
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
        const std::optional<QString> read = NotesFile::readText(path);
        QCOMPARE(read.has_value(), ordinary);
        if (ordinary)
            QCOMPARE(*read, QString("One\r\n"));
    }

    void emptyPathIsNoFile() {
        QVERIFY(!NotesFile::isOrdinaryFile(QString()));
        QVERIFY(!NotesFile::readText(QString()));
    }

    void readFailureAfterLookup() {
        // A regular file whose reads fail: the first page of the address space is never mapped.
        const QString path = QStringLiteral("/proc/self/mem");
        if (!NotesFile::isOrdinaryFile(path))
            QSKIP("no /proc/self/mem here");
        QVERIFY(!NotesFile::readText(path));
    }

    void openFailureAfterLookup() {
        if (::geteuid() == 0)
            QSKIP("file permissions do not bind root");
        QTemporaryDir dir;
        const QString path = make(dir, Kind::Regular);
        QVERIFY(QFile::setPermissions(path, QFileDevice::WriteOwner));
        QVERIFY(NotesFile::isOrdinaryFile(path));
        QVERIFY(!NotesFile::readText(path));
    }

    void shippedNotesBesideTheProgram() {
        std::optional<QString> text = NotesFile::readText(VELMORA_SHIPPED_NOTES);
        QVERIFY(text);
        QVERIFY(text->endsWith("\r\n"));
        NoteList list;
        list.appendText(std::move(*text));
        QVERIFY(list.count() >= 3);
        for (const QString& note : list.toStringList()) {
            QVERIFY(!note.trimmed().isEmpty());
            QVERIFY2(!note.contains(u'\n'), qPrintable(note));
            // An ampersand would show as an access-key mark.
            QVERIFY2(!note.contains(u'&'), qPrintable(note));
        }
    }

    // A file of many pieces reads as its bytes decode whole: characters of two, three and four
    // bytes, invalid and cut-short sequences and end marks fall on every side of the pieces'
    // edges, and a line longer than a piece is cut between its characters.
    void readsInPiecesAsWhole_data() {
        QTest::addColumn<QByteArray>("unit");
        QTest::newRow("short lines") << QByteArray("Note 1234: \xc3\xa9t\xc3\xa9 \xe2\x82\xac\r\n");
        QTest::newRow("one long line") << QByteArray("words \xf0\x9f\x98\x80\xe2\x82\xac\xc3\xa9 ");
        QTest::newRow("invalid and cut short")
            << QByteArray("x\xe2\x82\rA\xf0\x9f\x98\n\xff\xc0\x80\xed\xa0\x80\xe2");
        QTest::newRow("no ASCII at all") << QByteArray("\xe4\xb8\xad\xe6\x96\x87\xf0\x9f\x98\x80");
        QTest::newRow("lead bytes only") << QByteArray("\xf0\xe2\xc3");
    }
    void readsInPiecesAsWhole() {
        QFETCH(QByteArray, unit);
        QTemporaryDir dir;
        const QString path = dir.filePath("big.txt");
        // Each size puts the pieces' edges at another place in the unit.
        for (const qsizetype size : {3 * NotesFile::PieceBytes + 1, 2 * NotesFile::PieceBytes - 1,
                                     NotesFile::PieceBytes + 2}) {
            const QByteArray bytes = unit.repeated(size / unit.size() + 1).left(size);
            QVERIFY(test::put(path, bytes));
            const std::optional<QString> read = NotesFile::readText(path);
            QVERIFY(read);
            QVERIFY2(*read == CodePage::decode(bytes), qPrintable(QString::number(size)));
        }
    }

    // A file that holds more than its size said when it was opened (a /proc file says 0) is
    // read to its end.
    void fileLargerThanItsSizeReadWhole() {
        const QString path = QStringLiteral("/proc/self/cmdline");
        QFile file(path);
        if (!NotesFile::isOrdinaryFile(path) || !file.open(QIODevice::ReadOnly))
            QSKIP("no /proc/self/cmdline here");
        QCOMPARE(QFileInfo(path).size(), qint64(0));
        const QByteArray bytes = file.readAll();
        QVERIFY(!bytes.isEmpty());
        const std::optional<QString> read = NotesFile::readText(path);
        QVERIFY(read);
        QCOMPARE(*read, CodePage::decode(bytes));
    }

    // Reading takes the text's room and one piece: a file's bytes are never all in memory
    // beside its text, however long its one line.
    void longLineNeedsNoCopyOfTheFile() {
        QTemporaryDir dir;
        const QString path = dir.filePath("long.txt");
        const qsizetype size = 3 * NotesFile::PieceBytes + 5;
        const QByteArray unit("Velmora \xe2\x82\xac ");
        QVERIFY(test::put(path, unit.repeated(size / unit.size() + 1).left(size)));
        QList<qsizetype> taken;
        NotesFile::setAllocationProbe([&](qsizetype bytes) { taken.append(bytes); });
        const std::optional<QString> read = NotesFile::readText(path);
        NotesFile::setAllocationProbe(nullptr);
        QVERIFY(read);
        QCOMPARE(taken.size(), qsizetype(2));
        QVERIFY(taken[0] >= qsizetype(sizeof(QChar)) * read->size());
        QCOMPARE(taken[1], NotesFile::PieceBytes);
    }
};

QTEST_GUILESS_MAIN(NotesFileTest)
#include "tst_notesfile.moc"
