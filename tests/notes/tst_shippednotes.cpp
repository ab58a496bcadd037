// The notes file as the build ships it beside the program, on each platform.
#include "notes/NoteList.h"
#include "notes/NotesFile.h"
#include "tests/support/NotesFixture.h"

#include <QTest>
#include <algorithm>

using namespace velmora;

namespace {

// Where each platform keeps the setting that skips the notes; the last note names this one's.
#ifdef _WIN32
const QString SettingHere = QStringLiteral(R"(HKEY_CURRENT_USER\Software\Velmora\Velmora\Options)");
const QString SettingElsewhere = QStringLiteral("~/.config/Velmora/Velmora.conf");
#else
const QString SettingHere = QStringLiteral("~/.config/Velmora/Velmora.conf");
const QString SettingElsewhere =
    QStringLiteral(R"(HKEY_CURRENT_USER\Software\Velmora\Velmora\Options)");
#endif

} // namespace

class ShippedNotes : public QObject {
    Q_OBJECT
private slots:
    void notesBesideTheProgram() {
        QVERIFY(test::contents(VELMORA_SHIPPED_NOTES).endsWith("\r\n"));
        NoteList list;
        QVERIFY(NotesFile::appendTo(list, VELMORA_SHIPPED_NOTES));
        QVERIFY(list.count() >= 3);
        for (const QString& note : list.toStringList()) {
            QVERIFY(!note.trimmed().isEmpty());
            QVERIFY2(!note.contains(u'\n'), qPrintable(note));
            // An ampersand would show as an access-key mark.
            QVERIFY2(!note.contains(u'&'), qPrintable(note));
        }
    }

    // Every code page reads ASCII alike, so the notes read the same under any of them.
    void plainAscii() {
        const QByteArray bytes = test::contents(VELMORA_SHIPPED_NOTES);
        QVERIFY(!bytes.isEmpty());
        const auto beyond = std::find_if(bytes.begin(), bytes.end(), [](char c) {
            return static_cast<unsigned char>(c) >= 0x80 || (c < 0x20 && c != '\r' && c != '\n');
        });
        QVERIFY2(beyond == bytes.end(), qPrintable(QString::number(beyond - bytes.begin())));
    }

    // The last note tells how to skip the notes: it names where this platform keeps the setting,
    // and nothing of the other platform's.
    void lastNoteNamesThisPlatformsSetting() {
        NoteList list;
        QVERIFY(NotesFile::appendTo(list, VELMORA_SHIPPED_NOTES));
        const QStringList notes = list.toStringList();
        QVERIFY(!notes.isEmpty());
        QVERIFY2(notes.last().contains(QStringLiteral("Show Tips at Startup")),
                 qPrintable(notes.last()));
        QVERIFY2(notes.last().contains(SettingHere), qPrintable(notes.last()));
        for (const QString& note : notes) {
            QVERIFY2(!note.contains(SettingElsewhere), qPrintable(note));
            QVERIFY2(!note.contains(u'@'), qPrintable(note)); // no mark of the source left
        }
    }
};

QTEST_GUILESS_MAIN(ShippedNotes)
#include "tst_shippednotes.moc"
