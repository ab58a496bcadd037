// The system's code page, the locale's codeset: the notes file and the texts of the system
// queries are read in it, and texts handed to a query are written in it. The cases in an
// ISO-8859-1, a GB18030, an EUC-JP and a KOI8-R locale run in a child of this program, in a locale
// that the test makes for itself.
#include "controls/CaptionLabel.h"
#include "notes/NoteList.h"
#include "notes/frmTip.h"
#include "system/linux/LinuxSystemQueries.h"
#include "tests/support/NotesFixture.h"
#include "tests/support/StatisticsFixture.h"
#include "text/CodePage.h"
#include "text/SystemCodePage.h"

#include <QApplication>
#include <QMap>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <algorithm>
#include <cstring>
#include <langinfo.h>

using namespace velmora;

namespace {

// Set in the child, which runs the cases of `InLocale` ("latin1") or `InGb18030` ("gb18030")
// instead.
constexpr const char* ChildVariable = "VELMORA_TEST_IN_LOCALE";

QString utf8(const char* text) {
    return QString::fromUtf8(text);
}

// A machine whose os-release is UTF-8, as os-release(5) has it, whatever the locale.
class Utf8OsRelease : public linux_backend::LinuxSources {
public:
    std::optional<std::string> readTextFile(const std::string& path) override {
        if (path == "/etc/os-release")
            return std::string("PRETTY_NAME=\"D\xc3\xa9"
                               "bian GNU/Linux 12 \xe2\x82\xac\"\n");
        return std::nullopt;
    }
    std::optional<std::string> kernelRelease() override { return "6.1.0-18-amd64"; }
};

} // namespace

// The cases in the locale the parent names (LC_ALL); each checks its own precondition.
class InLocale : public QObject {
    Q_OBJECT
private slots:
    void codeSetIsIsoLatin1() {
        // Qt set the locale from the environment and kept its codeset.
        QCOMPARE(QByteArray(::nl_langinfo(CODESET)), QByteArray("ISO-8859-1"));
        QCOMPARE(systemCodePageName(), std::string("ISO-8859-1"));
    }

    void notesFileInIsoLatin1() {
        test::RunFixture run;
        ScopedScriptedQueries queries;
        QTemporaryDir program;
        QVERIFY(test::put(program.filePath("TIPOFDAY.TXT"), test::readFixture("latin1.txt")));
        RunTime::setProgramFolder(program.path());
        frmTip& tip = form<frmTip>();
        tip.Show();
        QCOMPARE(tip.TipList.toStringList(),
                 QStringList({utf8("Caf\xc3\xa9 ouvert"), utf8("Cr\xc3\xa8me br\xc3\xbbl\xc3\xa9"
                                                               "e \xc3\xa0 la carte")}));
        QCOMPARE(tip.lblTipText->caption(), utf8("Caf\xc3\xa9 ouvert"));
    }

    // Notes, and the starts of a long one, read as the file's bytes decode whole.
    void notesInIsoLatin1DecodeAsTheWhole() {
        for (const QByteArray& unit :
             {QByteArray("Caf\xe9 ouvert\r\n"), QByteArray("cr\xe8me br\xfbl\xe9"
                                                           "e ")}) {
            const QByteArray bytes = unit.repeated(100);
            NoteList list;
            list.appendBytes(bytes);
            const QString whole = test::notesJoined(CodePage::decode(bytes));
            QVERIFY(list.toStringList().join(u'\r') == whole);
            QVERIFY(whole.contains(utf8("\xc3\xa9")));
            QCOMPARE(list.head(list.count(), 20), test::startOf(list.item(list.count()), 20));
        }
    }

    void byteOrderMarkStaysCharacters() {
        // The bytes of a UTF-8 mark are three characters of ISO-8859-1.
        QCOMPARE(CodePage::decode("\xef\xbb\xbfNote"), utf8("\xc3\xaf\xc2\xbb\xc2\xbfNote"));
    }

    void queryTextsInIsoLatin1() {
        test::StatisticsRun r;
        r.queries.setUserName("Jos\xe9");
        r.computerName = "CAF\xc9";
        r.systemDirectory = "/opt/caf\xe9/lib";
        std::strcpy(r.version.szCSDVersion, "D\xe9"
                                            "bian 12");
        r.queries.driveOf = [](const std::string&) {
            return Drive{"/mnt/caf\xe9/", "/mnt/caf\xe9"};
        };
        r.press();
        VelmoraForm& f = r.window();
        QCOMPARE(f.usrtxt->text(), utf8("Jos\xc3\xa9"));
        QCOMPARE(r.run.messages.boxes.size(), 2);
        QCOMPARE(r.run.messages.boxes[0].text,
                 "The name of this computer is --> " + utf8("CAF\xc3\x89"));
        QCOMPARE(r.run.messages.boxes[1].text,
                 "Your temporary windows directory is --->" + utf8("/opt/caf\xc3\xa9/lib"));
        QCOMPARE(f.ServicePacktxt->text(), utf8("D\xc3\xa9"
                                                "bian 12"));
        QCOMPARE(VelmoraModule::ReadUserName().name, utf8("Jos\xc3\xa9"));
        QCOMPARE(f.CurrentDrivetxt->text(), utf8("/mnt/caf\xc3\xa9"));
        QVERIFY(std::find(r.queries.calls.begin(), r.queries.calls.end(),
                          "GetDiskFreeSpaceExA /mnt/caf\xe9/") != r.queries.calls.end());
    }

    void textsHandedToAQuery() {
        QCOMPARE(CodePage::encode(utf8("Caf\xc3\xa9")), QByteArray("Caf\xe9"));
        QCOMPARE(CodePage::encode(utf8("5 \xe2\x82\xac")), QByteArray("5 ?"));
    }

    void prettyNameOfTheLinuxBackend() {
        // os-release's UTF-8 goes into the code page; the euro sign is not in it.
        Utf8OsRelease sources;
        linux_backend::LinuxSystemQueries queries(sources);
        OSVERSIONINFOA info{};
        info.dwOSVersionInfoSize = 148;
        QVERIFY(queries.GetVersionExA(&info));
        QCOMPARE(QByteArray(info.szCSDVersion), QByteArray("D\xe9"
                                                           "bian GNU/Linux 12 ?"));

        test::StatisticsWindowRun run(QStringLiteral("/opt/velmora"));
        setSystemQueries(&queries);
        run.window().VersionInformation();
        setSystemQueries(nullptr);
        QCOMPARE(run.window().ServicePacktxt->text(), utf8("D\xc3\xa9"
                                                           "bian GNU/Linux 12 ?"));
    }
};

// The cases in a GB18030 locale, a code page of characters of one, two and four bytes whose
// trail bytes may be figures (0x30 to 0x39).
class InGb18030 : public QObject {
    Q_OBJECT
private slots:
    void codeSetIsGb18030() { QCOMPARE(systemCodePageName(), std::string("GB18030")); }

    // Two- and four-byte characters, a pair of surrogates, a lead byte left alone and end
    // marks on every side: the notes, their starts and a text cut in two where the decoder
    // allows read as the whole text does.
    void notesDecodeAsTheWhole() {
        const QByteArray unit("\xb0\xa1\x81\x30\x81\x30 12\x95\x32\x82\x36\x81\r\n"
                              "\xb0 x\x81\x30\x81,\xb0\xa1\xb0\xa1\r");
        QVERIFY(CodePage::decode("\xb0\xa1\x81\x30\x81\x30") == utf8("\xe5\x95\x8a\xc2\x80"));
        for (const qsizetype size : {qsizetype(401), qsizetype(255), qsizetype(64)}) {
            const QByteArray bytes = unit.repeated(size / unit.size() + 1).left(size);
            const QString text = CodePage::decode(bytes);
            NoteList list;
            list.appendBytes(bytes);
            const QStringList notes = list.toStringList();
            QVERIFY2(notes.join(u'\r') == test::notesJoined(text),
                     qPrintable(QString::number(size)));
            for (qsizetype position = 1; position <= list.count(); ++position) {
                const QString& note = notes[position - 1];
                for (const qsizetype most : {qsizetype(1), qsizetype(5), qsizetype(30)}) {
                    QVERIFY(list.head(position, most) == test::startOf(note, most));
                }
            }
            CodePage::PieceDecoder decoder;
            for (qsizetype at = 0; at <= bytes.size(); ++at) {
                const qsizetype cut = decoder.cut(QByteArrayView(bytes).first(at));
                QVERIFY2(CodePage::decode(QByteArrayView(bytes).first(cut)) +
                                 CodePage::decode(QByteArrayView(bytes).sliced(cut)) ==
                             text,
                         qPrintable(QStringLiteral("%1 bytes, cut at %2").arg(size).arg(cut)));
            }
        }
    }

    // The notes of bytes appended read as those bytes alone, whatever is appended after them:
    // a lead byte cut short at their end is no character with the next bytes' mark.
    void appendedBytesReadAlone() {
        NoteList both;
        both.appendBytes("a\x81");
        both.appendBytes("\rb");
        NoteList first;
        first.appendBytes("a\x81");
        NoteList second;
        second.appendBytes("\rb");
        QCOMPARE(both.toStringList(), first.toStringList() + second.toStringList());
    }
};

// The cases in an EUC-JP and in a KOI8-R locale, whose converters are ICU's: a character the
// code page lacks becomes one "?", and the characters after it keep their bytes.
class InIcuCodePage : public QObject {
    Q_OBJECT
private:
    // The text, with a character neither code page has (and, in KOI8-R, the accented letter,
    // the ideographs and the Greek letter), as each code page holds it.
    static constexpr const char* Text = "D\xc3\xa9"
                                        "bian \xe2\x94\x80 \xe6\x97\xa5\xe6\x9c\xac\xe8\xaa\x9e "
                                        "\xce\xa9mega \xf0\x9f\x98\x80 end";
    struct Expected {
        QByteArray bytes;
        QString shown; // the bytes read back
    };
    static Expected expected() {
        if (systemCodePageName() == "EUC-JP")
            return {
                QByteArray("D\x8f\xab\xb1"
                           "bian \xa8\xa1 \xc6\xfc\xcb\xdc\xb8\xec \xa6\xb8mega ? end"),
                utf8("D\xc3\xa9"
                     "bian \xe2\x94\x80 \xe6\x97\xa5\xe6\x9c\xac\xe8\xaa\x9e \xce\xa9mega ? end")};
        return {QByteArray("D?bian \x80 ??? ?mega ? end"),
                utf8("D?bian \xe2\x94\x80 ??? ?mega ? end")};
    }

private slots:
    void codeSetIsEucJpOrKoi8r() {
        const std::string name = systemCodePageName();
        QVERIFY2(name == "EUC-JP" || name == "KOI8-R", name.c_str());
    }

    void textsHandedToAQuery() {
        QCOMPARE(CodePage::encode(utf8(Text)), expected().bytes);
        QCOMPARE(CodePage::decode(expected().bytes), expected().shown);
    }

    void servicePackOfTheLinuxBackend() {
        class Sources : public linux_backend::LinuxSources {
        public:
            std::optional<std::string> readTextFile(const std::string& path) override {
                if (path == "/etc/os-release")
                    return "PRETTY_NAME=\"" + std::string(Text) + "\"\n";
                return std::nullopt;
            }
            std::optional<std::string> kernelRelease() override { return "6.1.0-18-amd64"; }
        } sources;
        linux_backend::LinuxSystemQueries queries(sources);
        OSVERSIONINFOA info{};
        info.dwOSVersionInfoSize = 148;
        QVERIFY(queries.GetVersionExA(&info));
        QCOMPARE(QByteArray(info.szCSDVersion), expected().bytes);

        test::StatisticsWindowRun run(QStringLiteral("/opt/velmora"));
        setSystemQueries(&queries);
        run.window().VersionInformation();
        setSystemQueries(nullptr);
        QCOMPARE(run.window().ServicePacktxt->text(), expected().shown);
    }

    // Fifteen bytes at most, cut between characters: the Cyrillic letter takes one byte in
    // KOI8-R and two in EUC-JP.
    void computerNameCutBetweenCharacters() {
        class Sources : public linux_backend::LinuxSources {
        public:
            std::optional<std::string> hostName() override {
                return QByteArray("\xd0\x96").repeated(16).toStdString() + ".example";
            }
        } sources;
        linux_backend::LinuxSystemQueries queries(sources);
        char buffer[20] = {};
        std::int32_t size = 20;
        QVERIFY(queries.GetComputerNameA(buffer, &size));
        const int letters = systemCodePageName() == "EUC-JP" ? 7 : 15;
        QCOMPARE(size, systemCodePageName() == "EUC-JP" ? 14 : 15);
        QCOMPARE(CodePage::decode(buffer), utf8("\xd0\x96").repeated(letters));
    }
};

class CodePageTest : public QObject {
    Q_OBJECT
private:
    QTemporaryDir locales;
    // Why a locale cannot be made here, by its name.
    QMap<QString, QString> unavailable;

    // localedef reads the source of the locale and its character map from the locales package
    // and writes the compiled locale into a folder of the test's own.
    void makeLocale(const QString& source, const QString& charmap) {
        const QString name = source + u'.' + charmap;
        const QString localedef = QStandardPaths::findExecutable("localedef");
        if (localedef.isEmpty()) {
            unavailable[name] = "localedef is not installed";
            return;
        }
        QProcess make;
        make.start(localedef, {"-i", source, "-f", charmap, locales.filePath(name)});
        if (!make.waitForFinished(20000) || make.exitStatus() != QProcess::NormalExit ||
            !QFile::exists(locales.filePath(name + "/LC_CTYPE")))
            unavailable[name] = "localedef cannot make " + name + " here: " +
                                QString::fromLocal8Bit(make.readAllStandardError()).trimmed();
    }

    static void addCases(const QMetaObject& cases) {
        QTest::addColumn<QString>("function");
        for (int i = cases.methodOffset(); i < cases.methodCount(); ++i)
            if (cases.method(i).methodType() == QMetaMethod::Slot)
                QTest::newRow(cases.method(i).name().constData())
                    << QString(cases.method(i).name());
    }

    // Runs one case of the child's class `which` in the locale.
    void runInLocale(const char* which, const QString& locale) {
        QFETCH(QString, function);
        if (unavailable.contains(locale))
            QSKIP(qPrintable(unavailable[locale]));
        QProcess child;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(ChildVariable, which);
        environment.insert("LOCPATH", locales.path());
        environment.insert("LC_ALL", locale);
        child.setProcessEnvironment(environment);
        child.setProcessChannelMode(QProcess::MergedChannels);
        child.start(QCoreApplication::applicationFilePath(), {function});
        QVERIFY(child.waitForFinished(8000));
        const QByteArray output = child.readAll();
        QVERIFY2(child.exitStatus() == QProcess::NormalExit && child.exitCode() == 0,
                 output.constData());
    }

private slots:
    void initTestCase() {
        makeLocale("fr_FR", "ISO-8859-1");
        makeLocale("zh_CN", "GB18030");
        makeLocale("ja_JP", "EUC-JP");
        makeLocale("ru_RU", "KOI8-R");
    }

    void inIsoLatin1Locale_data() { addCases(InLocale::staticMetaObject); }
    void inIsoLatin1Locale() { runInLocale("latin1", "fr_FR.ISO-8859-1"); }

    void inGb18030Locale_data() { addCases(InGb18030::staticMetaObject); }
    void inGb18030Locale() { runInLocale("gb18030", "zh_CN.GB18030"); }

    void inEucJpLocale_data() { addCases(InIcuCodePage::staticMetaObject); }
    void inEucJpLocale() { runInLocale("icu", "ja_JP.EUC-JP"); }

    void inKoi8rLocale_data() { addCases(InIcuCodePage::staticMetaObject); }
    void inKoi8rLocale() { runInLocale("icu", "ru_RU.KOI8-R"); }

    void utf8IsTheCommonCase() {
        // The tests' own locale is C.UTF-8.
        QCOMPARE(systemCodePageName(), std::string("UTF-8"));
        QCOMPARE(CodePage::decode("Caf\xc3\xa9"), utf8("Caf\xc3\xa9"));
        QCOMPARE(CodePage::encode(utf8("Caf\xc3\xa9")), QByteArray("Caf\xc3\xa9"));
        // A byte-order mark stays a character; bytes that are no UTF-8 are marked as such.
        QCOMPARE(CodePage::decode("\xef\xbb\xbfNote"), QChar(0xFEFF) + QString("Note"));
        QCOMPARE(CodePage::decode("Caf\xe9"), QString("Caf") + QChar(QChar::ReplacementCharacter));
        QCOMPARE(CodePage::decode(QByteArrayView("a\0b", 3)), QString::fromUtf8("a\0b", 3));
    }
};

int main(int argc, char* argv[]) {
    QApplication app(argc, argv);
    if (qEnvironmentVariable(ChildVariable) == QLatin1String("latin1")) {
        InLocale cases;
        return QTest::qExec(&cases, argc, argv);
    }
    if (qEnvironmentVariable(ChildVariable) == QLatin1String("gb18030")) {
        InGb18030 cases;
        return QTest::qExec(&cases, argc, argv);
    }
    if (qEnvironmentVariable(ChildVariable) == QLatin1String("icu")) {
        InIcuCodePage cases;
        return QTest::qExec(&cases, argc, argv);
    }
    CodePageTest test;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}

#include "tst_codepage.moc"
