// velmora --readings and --json, the real program as a script or a terminal runs it: the text
// is the window's copy, the JSON the machine's own figures, with a display, without one, and
// in a code page other than UTF-8.
#include "tests/support/DrivenProgram.h"
#include "tests/support/MachineReadings.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QStandardPaths>
#include <QStringDecoder>
#include <QTemporaryDir>
#include <QTest>
#include <algorithm>
#include <optional>
#include <pwd.h>
#include <sys/resource.h>
#include <sys/statvfs.h>
#include <unistd.h>

using velmora::test::placeOn;
using velmora::test::Session;
using velmora::test::XServer;

namespace {

struct Output {
    int code = -1;
    QByteArray out;
    QByteArray err;
};

// The readings that move from one moment to the next, and how far two readings of them taken
// a moment apart by two processes may differ: other programs take and give back memory and
// disk meanwhile, and each process has its own address space.
struct Moving {
    QString caption;
    qint64 room;
};
const QList<Moving> MovingReadings = {{"Total Available Memory (Bytes)", 2LL << 30},
                                      {"Total Available Virtual Memory (Bytes)", 1LL << 30},
                                      {"Total Free Disk Space (Bytes)", 2LL << 30}};

// The digits of a grouped amount, read as a number.
qint64 amountOf(const QString& text) {
    QString digits;
    for (const QChar c : text)
        if (c.isDigit())
            digits += c;
    return digits.toLongLong();
}

// The lines of two outputs compared one by one, the moving readings within their room.
void compareLines(const QString& copied, const QString& printed) {
    const QStringList expected = copied.split(u'\n');
    const QStringList got = printed.split(u'\n');
    QCOMPARE(got.size(), expected.size());
    QCOMPARE(got.size(), 17 + 2 + 1);
    for (int i = 0; i < expected.size(); ++i) {
        const QString caption = expected[i].section(QStringLiteral(": "), 0, 0);
        QCOMPARE(got[i].section(QStringLiteral(": "), 0, 0), caption);
        const auto moving = std::find_if(MovingReadings.begin(), MovingReadings.end(),
                                         [&](const Moving& m) { return m.caption == caption; });
        if (moving == MovingReadings.end()) {
            QCOMPARE(got[i], expected[i]);
            continue;
        }
        const qint64 a = amountOf(expected[i].section(QStringLiteral(": "), 1));
        const qint64 b = amountOf(got[i].section(QStringLiteral(": "), 1));
        QVERIFY2(a > 0 && std::abs(a - b) <= moving->room,
                 qPrintable(expected[i] + " against " + got[i]));
    }
}

// The statvfs figures of the filesystem that holds the program file.
struct statvfs programDisk() {
    struct statvfs stats {};
    const QString folder = QFileInfo(VELMORA_BINARY).canonicalPath();
    ::statvfs(velmora::test::mountPointHolding(folder).toLocal8Bit().constData(), &stats);
    return stats;
}

} // namespace

class ReadingsCommand : public QObject {
    Q_OBJECT
private:
    std::optional<QTemporaryDir> home;
    QProcessEnvironment env;
    std::optional<XServer> server;

    // The program run as a terminal runs it, with the test's environment.
    Output run(const QStringList& arguments, const QProcessEnvironment& environment) {
        QProcess program;
        program.setProcessEnvironment(environment);
        program.start(VELMORA_BINARY, arguments);
        Output output;
        if (!program.waitForFinished(20000)) {
            program.kill();
            program.waitForFinished(5000);
            return output;
        }
        if (program.exitStatus() == QProcess::NormalExit)
            output.code = program.exitCode();
        output.out = program.readAllStandardOutput();
        output.err = program.readAllStandardError();
        return output;
    }
    Output run(const QStringList& arguments) { return run(arguments, env); }

    // The statistics window's own copy after its first press: the real program taken there by
    // the preloaded driver, which presses, answers the boxes and prints what Ctrl+C copies.
    QByteArray windowsCopy() {
        QDir(home->path()).mkpath("config/Velmora");
        QFile store(home->filePath("config/Velmora/Velmora.conf"));
        if (!store.open(QIODevice::WriteOnly))
            return {};
        store.write("[Options]\nShow Tips at Startup=0\n");
        store.close();
        QProcessEnvironment driven = env;
        velmora::test::preloadDriver(driven, VELMORA_DRIVER, "statistics", "copy");
        const Output copied = run({}, driven);
        QFile::remove(store.fileName());
        if (copied.code != 0)
            qWarning("the window's run: %d, %s", copied.code, copied.err.constData());
        return copied.out;
    }

    // Where the test's own environment has no display, no settings and no home of the user's.
    void clean() {
        home.emplace();
        env = QProcessEnvironment::systemEnvironment();
        for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY", "WAYLAND_SOCKET", "QT_QPA_PLATFORM",
                                 "XDG_SESSION_TYPE", "LD_PRELOAD"})
            env.remove(name);
        env.insert("HOME", home->path());
        env.insert("XDG_CONFIG_HOME", home->filePath("config"));
        QDir(home->path()).mkdir("runtime");
        QFile::setPermissions(home->filePath("runtime"),
                              QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        env.insert("XDG_RUNTIME_DIR", home->filePath("runtime"));
    }

private slots:
    void init() { clean(); }
    void cleanup() {
        server.reset();
        home.reset();
    }

    // After a press the window's copy and the printed readings are the same, line by line, on
    // the same display: the moving figures within a small room, the others to the letter.
    void textIsTheWindowsCopy_data() {
        QTest::addColumn<Session>("session");
        QTest::newRow("offscreen") << Session::Offscreen;
        QTest::newRow("X11") << Session::X11;
    }
    void textIsTheWindowsCopy() {
        QFETCH(Session, session);
        if (session == Session::X11 && QStandardPaths::findExecutable("Xvfb").isEmpty())
            QSKIP("no Xvfb");
        QVERIFY2(placeOn(session, env, server), "Xvfb did not start");
        const QString copied = QString::fromLocal8Bit(windowsCopy());
        QVERIFY2(copied.startsWith("User Name: "), qPrintable(copied));
        const Output printed = run({"--readings"});
        QVERIFY2(printed.code == 0, qPrintable(QString::number(printed.code) + u' ' +
                                               QString::fromLocal8Bit(printed.err)));
        QVERIFY2(printed.err.isEmpty(), printed.err.constData());
        compareLines(copied, QString::fromLocal8Bit(printed.out));
        // The display's readings are there, read from it: the test's X server is 1024 x 768.
        const QStringList lines = QString::fromLocal8Bit(printed.out).split(u'\n');
        if (session == Session::X11)
            QVERIFY(lines.contains("Screen Resolution: 1024 X 768"));
        QVERIFY(lines.contains("Number of Colors: 16777216"));
        QVERIFY(!lines.contains("Screen Resolution: "));
        QVERIFY(!lines.contains("Number of System Colors: "));
    }

    // The JSON parses, each reading under its key with its text beside its value, and its
    // amounts are the machine's own, in bytes.
    void jsonAgreesWithTheMachine() {
        env.insert("QT_QPA_PLATFORM", "offscreen");
        const Output printed = run({"--json"});
        QCOMPARE(printed.code, 0);
        QVERIFY2(printed.err.isEmpty(), printed.err.constData());
        QJsonParseError error{};
        const QJsonDocument document = QJsonDocument::fromJson(printed.out, &error);
        QCOMPARE(error.error, QJsonParseError::NoError);
        QVERIFY(document.isObject());
        const QJsonObject all = document.object();
        const QStringList keys = {"user_name",
                                  "total_physical_memory",
                                  "available_physical_memory",
                                  "total_disk_space",
                                  "free_disk_space",
                                  "current_drive",
                                  "screen_resolution",
                                  "number_of_colors",
                                  "total_virtual_memory",
                                  "available_virtual_memory",
                                  "operating_system",
                                  "version",
                                  "build_number",
                                  "service_pack",
                                  "processor",
                                  "function_keys",
                                  "system_color",
                                  "computer_name",
                                  "system_folder"};
        QCOMPARE(QStringList(all.keys()).size(), keys.size());
        for (const QString& key : keys) {
            QVERIFY2(all.value(key).isObject(), qPrintable(key));
            QVERIFY2(all.value(key)["text"].isString(), qPrintable(key));
        }
        const auto value = [&](const char* key) { return all.value(key)["value"]; };
        const auto amount = [&](const char* key) {
            const QJsonValue v = value(key);
            // An amount is a whole number of bytes, and its text is that number grouped.
            if (!v.isDouble() || v.toInteger(-1) < 0 ||
                amountOf(all.value(key)["text"].toString()) != v.toInteger())
                return qint64(-1);
            return v.toInteger();
        };

        const qint64 memTotal = velmora::test::procKilobytes("/proc/meminfo", "MemTotal");
        const velmora::test::GroupLimit group = velmora::test::groupLimit();
        const bool limited = group.limit >= 0 && group.limit < memTotal;
        QCOMPARE(amount("total_physical_memory"), limited ? group.limit : memTotal);
        const qint64 memAvailable = velmora::test::procKilobytes("/proc/meminfo", "MemAvailable");
        const qint64 available = amount("available_physical_memory");
        QVERIFY(available >= 0 && available <= amount("total_physical_memory"));
        const qint64 expected =
            limited ? std::min(memAvailable,
                               std::max<qint64>(group.limit - velmora::test::groupUseWithoutCache(
                                                                  group.folder, group.v1),
                                                0))
                    : memAvailable;
        QVERIFY2(std::abs(available - expected) < memTotal / 20,
                 qPrintable(QString("%1 against %2").arg(available).arg(expected)));

        const struct statvfs disk = programDisk();
        QVERIFY(disk.f_blocks > 0);
        QCOMPARE(amount("total_disk_space"), qint64(disk.f_blocks * disk.f_frsize));
        const qint64 free = qint64(disk.f_bavail * disk.f_frsize);
        QVERIFY2(std::abs(amount("free_disk_space") - free) <= (2LL << 30),
                 qPrintable(QString("%1 against %2").arg(amount("free_disk_space")).arg(free)));
        QCOMPARE(value("current_drive").toString(),
                 velmora::test::mountPointHolding(QFileInfo(VELMORA_BINARY).canonicalPath()));

        rlimit space{};
        QCOMPARE(::getrlimit(RLIMIT_AS, &space), 0);
#if defined(__x86_64__)
        if (space.rlim_cur == RLIM_INFINITY)
            QCOMPARE(amount("total_virtual_memory"), qint64(0x7FFFFFFFF000LL));
#endif
        QVERIFY(amount("available_virtual_memory") > 0);
        QVERIFY(amount("available_virtual_memory") < amount("total_virtual_memory"));

        const passwd* user = ::getpwuid(::geteuid());
        QVERIFY(user != nullptr);
        QCOMPARE(value("user_name").toString(), QString::fromLocal8Bit(user->pw_name));
        char host[256] = {};
        QCOMPARE(::gethostname(host, sizeof host - 1), 0);
        QCOMPARE(value("computer_name").toString(),
                 QString::fromLocal8Bit(host).section(u'.', 0, 0).left(15));
        QVERIFY(QFileInfo(value("system_folder").toString()).isDir());
        // The parts of the readings made of parts, and the counts.
        const QJsonObject resolution = value("screen_resolution").toObject();
        QCOMPARE(all.value("screen_resolution")["text"].toString(),
                 QString("%1 X %2")
                     .arg(resolution["width"].toInteger())
                     .arg(resolution["height"].toInteger()));
        const QJsonObject version = value("version").toObject();
        QCOMPARE(
            all.value("version")["text"].toString(),
            QString("%1.%2").arg(version["major"].toInteger()).arg(version["minor"].toInteger()));
        for (const char* count :
             {"number_of_colors", "build_number", "function_keys", "system_color"})
            QCOMPARE(all.value(count)["text"].toString(),
                     QString::number(value(count).toInteger()));
        for (const char* text : {"user_name", "current_drive", "operating_system", "service_pack",
                                 "processor", "computer_name", "system_folder"})
            QCOMPARE(all.value(text)["text"], value(text));
    }

    // Where no display answers, everything but the screen, colour and system-colour readings
    // is read, and the program leaves with 0 all the same.
    void withoutADisplay_data() {
        QTest::addColumn<QStringList>("environment"); // NAME=value, over the clean one
        QTest::newRow("no display") << QStringList();
        QTest::newRow("an X11 display that does not answer") << QStringList{"DISPLAY=:9876"};
        QTest::newRow("X11 asked for, not answering")
            << QStringList{"DISPLAY=:9876", "QT_QPA_PLATFORM=xcb"};
        QTest::newRow("a Wayland display that does not answer")
            << QStringList{"WAYLAND_DISPLAY=velmora-none"};
        QTest::newRow("Wayland asked for, not answering")
            << QStringList{"WAYLAND_DISPLAY=velmora-none", "QT_QPA_PLATFORM=wayland"};
    }
    void withoutADisplay() {
        QFETCH(QStringList, environment);
        for (const QString& setting : environment)
            env.insert(setting.section('=', 0, 0), setting.section('=', 1));
        const QStringList display = {"Screen Resolution", "Number of Colors",
                                     "Number of System Colors"};

        const Output text = run({"--readings"});
        QCOMPARE(text.code, 0);
        QVERIFY2(text.err.isEmpty(), text.err.constData());
        QStringList lines = QString::fromLocal8Bit(text.out).split(u'\n');
        QCOMPARE(lines.size(), 17 + 2 + 1);
        QCOMPARE(lines.takeLast(), QString());
        for (const QString& line : lines) {
            const QString caption = line.section(QStringLiteral(": "), 0, 0);
            QVERIFY2(line.contains(": "), qPrintable(line));
            if (display.contains(caption))
                QCOMPARE(line, caption + ": ");
            else
                QVERIFY2(!line.endsWith(": "), qPrintable(line));
        }

        const Output json = run({"--json"});
        QCOMPARE(json.code, 0);
        QVERIFY2(json.err.isEmpty(), json.err.constData());
        const QJsonObject all = QJsonDocument::fromJson(json.out).object();
        QCOMPARE(all.size(), 17 + 2 - 3);
        for (const char* key : {"screen_resolution", "number_of_colors", "system_color"})
            QVERIFY2(!all.contains(key), key);
        QVERIFY(all.value("total_physical_memory")["value"].toInteger() > 0);
    }

    // --help and --version print and leave with 0; what the program does not take is said in
    // one line on standard error, with 2, before it looks for a display; nothing is printed.
    void options_data() {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<int>("code");
        QTest::addColumn<QString>("out"); // its start
        QTest::addColumn<QString>("err"); // the whole of it
        const QString usage = "Usage: velmora [--readings | --json]\n";
        QTest::newRow("--help") << QStringList{"--help"} << 0 << usage << "";
        QTest::newRow("-h") << QStringList{"-h"} << 0 << usage << "";
        QTest::newRow("--help wins") << QStringList{"--readings", "--help"} << 0 << usage << "";
        QTest::newRow("--version") << QStringList{"--version"} << 0 << "velmora 1.0.0\n"
                                   << "";
        QTest::newRow("an unknown option")
            << QStringList{"--bogus"} << 2 << ""
            << "velmora: unknown option '--bogus'; 'velmora --help' lists the options\n";
        QTest::newRow("an unknown option after a known one")
            << QStringList{"--readings", "-x"} << 2 << ""
            << "velmora: unknown option '-x'; 'velmora --help' lists the options\n";
        QTest::newRow("an argument") << QStringList{"report.txt"} << 2 << ""
                                     << "velmora: no argument is taken: 'report.txt'\n";
        QTest::newRow("both at once") << QStringList{"--readings", "--json"} << 2 << ""
                                      << "velmora: --readings and --json are given one at a "
                                         "time\n";
        QTest::newRow("Qt's option without its value")
            << QStringList{"--json", "-platform"} << 2 << ""
            << "velmora: the option '-platform' needs a value\n";
        QTest::newRow("Qt's own option goes to Qt")
            << QStringList{"-platform", "offscreen", "--readings"} << 0 << "User Name: "
            << "";
    }
    void options() {
        QFETCH(QStringList, arguments);
        QFETCH(int, code);
        QFETCH(QString, out);
        QFETCH(QString, err);
        const Output output = run(arguments);
        QCOMPARE(output.code, code);
        if (out.isEmpty())
            QCOMPARE(output.out, QByteArray());
        else
            QVERIFY2(QString::fromLocal8Bit(output.out).startsWith(out), output.out.constData());
        QCOMPARE(QString::fromLocal8Bit(output.err), err);
    }

    // The readings opens no window, shows no splash and writes no setting: the settings and
    // the home folder stay as they were, and the run takes no splash's nine seconds.
    void writesNothingButTheReadings() {
        env.insert("QT_QPA_PLATFORM", "offscreen");
        QElapsedTimer took;
        took.start();
        const Output text = run({"--readings"});
        QCOMPARE(text.code, 0);
        QVERIFY(took.elapsed() < 8000);
        QVERIFY(!QFileInfo::exists(home->filePath("config/Velmora")));
        QStringList left = QDir(home->path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot);
        left.removeAll("runtime");
        QCOMPARE(left, QStringList());
    }

    // A full disk or a closed pipe takes the readings: said in one line, with 1.
    void outputThatCannotBeWritten_data() {
        QTest::addColumn<QString>("option");
        QTest::newRow("--readings") << "--readings";
        QTest::newRow("--json") << "--json";
    }
    void outputThatCannotBeWritten() {
        QFETCH(QString, option);
        if (!QFileInfo::exists("/dev/full"))
            QSKIP("no /dev/full");
        QProcess program;
        program.setProcessEnvironment(env);
        program.setStandardOutputFile("/dev/full");
        program.start(VELMORA_BINARY, {option});
        QVERIFY(program.waitForFinished(20000));
        QCOMPARE(program.exitStatus(), QProcess::NormalExit);
        QCOMPARE(program.exitCode(), 1);
        QCOMPARE(program.readAllStandardError(),
                 QByteArray("velmora: the readings could not be written\n"));
    }

    // In a locale of another code page the text is in that code page and the JSON in UTF-8:
    // the group separator of the amounts, a character beyond ASCII, shows which.
    void codePageOtherThanUtf8_data() {
        QTest::addColumn<QString>("locale");
        QTest::addColumn<QByteArray>("separator"); // in the code page; "?" where it has none
        QTest::addColumn<QString>("character");    // the locale's own
        QTest::newRow("Swedish in ISO-8859-1")
            << "sv_SE.ISO-8859-1" << QByteArray("\xa0") << QString(QChar(0xA0));
        QTest::newRow("French in ISO-8859-1: a separator it lacks")
            << "fr_FR.ISO-8859-1" << QByteArray("?") << QString(QChar(0x202F));
    }
    void codePageOtherThanUtf8() {
        QFETCH(QString, locale);
        QFETCH(QByteArray, separator);
        QFETCH(QString, character);
        const QString localedef = QStandardPaths::findExecutable("localedef");
        if (localedef.isEmpty())
            QSKIP("localedef is not installed");
        QVERIFY(QDir(home->path()).mkdir("locales"));
        QProcess make;
        make.start(localedef, {"-i", locale.section('.', 0, 0), "-f", locale.section('.', 1),
                               home->filePath("locales/" + locale)});
        make.waitForFinished(30000);
        if (!QFile::exists(home->filePath("locales/" + locale + "/LC_CTYPE")))
            QSKIP(qPrintable("localedef cannot make " + locale + " here"));
        env.insert("LOCPATH", home->filePath("locales"));
        env.insert("LC_ALL", locale);

        const Output text = run({"--readings"});
        QCOMPARE(text.code, 0);
        const QByteArray memory = "Total Physical Memory (Bytes): ";
        const qsizetype at = text.out.indexOf(memory);
        QVERIFY(at >= 0);
        QByteArray amount = text.out.mid(at + memory.size());
        amount.truncate(amount.indexOf('\n'));
        QVERIFY2(amount.size() > 4 && amount.contains(separator), amount.constData());
        QVERIFY2(!amount.contains("\xc2") && !amount.contains("\xe2"), amount.constData());
        QStringDecoder latin1("ISO-8859-1");
        QCOMPARE(latin1(text.out).data.count(u'\n'), 17 + 2);

        const Output json = run({"--json"});
        QCOMPARE(json.code, 0);
        QStringDecoder utf8(QStringDecoder::Utf8);
        const QString decoded = utf8(json.out);
        QVERIFY(!utf8.hasError());
        const QJsonObject all = QJsonDocument::fromJson(json.out).object();
        const QString shown = all.value("total_physical_memory")["text"].toString();
        QVERIFY2(shown.contains(character), qPrintable(shown));
        QCOMPARE(amountOf(shown), all.value("total_physical_memory")["value"].toInteger());
        QVERIFY(decoded.contains(shown));
    }
};

QTEST_GUILESS_MAIN(ReadingsCommand)
#include "tst_readingscommand.moc"
