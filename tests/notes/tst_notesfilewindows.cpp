// The notes file's lookup on Windows: an ordinary file is one that a listing of the folder's
// files shows, so hidden and system files do not match, whatever else their attributes say.
#include "notes/NoteList.h"
#include "notes/NotesFile.h"

#include <QDir>
#include <QFile>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QTest>
#include <windows.h>

using namespace velmora;

class NotesFileWindows : public QObject {
    Q_OBJECT
private slots:
    void attributes_data() {
        QTest::addColumn<DWORD>("attributes");
        QTest::addColumn<bool>("ordinary");
        QTest::newRow("normal") << DWORD(FILE_ATTRIBUTE_NORMAL) << true;
        QTest::newRow("archive") << DWORD(FILE_ATTRIBUTE_ARCHIVE) << true;
        QTest::newRow("read-only") << DWORD(FILE_ATTRIBUTE_READONLY) << true;
        QTest::newRow("hidden") << DWORD(FILE_ATTRIBUTE_HIDDEN) << false;
        QTest::newRow("system") << DWORD(FILE_ATTRIBUTE_SYSTEM) << false;
        QTest::newRow("system and archive")
            << DWORD(FILE_ATTRIBUTE_SYSTEM | FILE_ATTRIBUTE_ARCHIVE) << false;
        QTest::newRow("hidden and system")
            << DWORD(FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM) << false;
    }
    void attributes() {
        QFETCH(DWORD, attributes);
        QFETCH(bool, ordinary);
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        const QString path = dir.filePath(QStringLiteral("TIPOFDAY.TXT"));
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        QCOMPARE(file.write("One\r\n"), qint64(5));
        file.close();
        const std::wstring native = QDir::toNativeSeparators(path).toStdWString();
        // The temporary folder goes only with what is in it writable.
        const auto writable =
            qScopeGuard([&] { ::SetFileAttributesW(native.c_str(), FILE_ATTRIBUTE_NORMAL); });
        QVERIFY(::SetFileAttributesW(native.c_str(), attributes));
        // Wine keeps the Hidden and System attributes in the file system's extended attributes:
        // on one that has none, the rows cannot be made, and fail here. Normal stands for none
        // of the others, and reads back as whatever the system then adds (Archive).
        const DWORD asked = attributes & ~DWORD(FILE_ATTRIBUTE_NORMAL);
        const DWORD kept = ::GetFileAttributesW(native.c_str());
        QVERIFY2(kept != INVALID_FILE_ATTRIBUTES && (kept & asked) == asked,
                 qPrintable(QString::number(kept, 16)));

        QCOMPARE(NotesFile::isOrdinaryFile(path), ordinary);
        NoteList list;
        QCOMPARE(NotesFile::appendTo(list, path), ordinary);
        QCOMPARE(list.toStringList(), ordinary ? QStringList{"One"} : QStringList{});
    }

    void foldersAndMissingFilesDoNotMatch_data() {
        QTest::addColumn<QString>("name");
        QTest::newRow("folder") << "folder";
        QTest::newRow("missing") << "missing.txt";
        QTest::newRow("in a missing folder") << "nowhere/TIPOFDAY.TXT";
    }
    void foldersAndMissingFilesDoNotMatch() {
        QFETCH(QString, name);
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        QVERIFY(QDir(dir.path()).mkdir(QStringLiteral("folder")));
        const QString path = dir.filePath(name);
        QVERIFY(!NotesFile::isOrdinaryFile(path));
        NoteList list;
        QVERIFY(!NotesFile::appendTo(list, path));
        QCOMPARE(list.count(), qsizetype(0));
    }
};

QTEST_GUILESS_MAIN(NotesFileWindows)
#include "tst_notesfilewindows.moc"
