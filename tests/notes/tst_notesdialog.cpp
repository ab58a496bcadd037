#include "controls/CaptionLabel.h"
#include "controls/TextFitting.h"
#include "forms/Accessible.h"
#include "notes/NotesSetting.h"
#include "notes/frmTip.h"
#include "statistics/VelmoraForm.h"
#include "tests/support/MessageRecorder.h"
#include "tests/support/NotesDialogRun.h"
#include "tests/support/NotesFixture.h"
#include "tests/support/ScriptedSystemQueries.h"

#include <QAbstractEventDispatcher>
#include <QAccessible>
#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QFrame>
#include <QHelpEvent>
#include <QPushButton>
#include <QScreen>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QTextBlock>
#include <QTextDocument>
#include <qpa/qwindowsysteminterface.h>
#include <sys/stat.h>

using namespace velmora;

namespace {

// Compared with the caption letter by letter, so it has to change together with the dialog's own
// text.
const QString FailureText = QStringLiteral("Tips are either not ready or corrupted.");

// What stands at TIPOFDAY.TXT in the program's folder.
enum class Notes { Fixture, Missing, Folder, Fifo, Device };

// Counts how often a window titled "Read Me" is displayed.
class ShowWatcher : public QObject {
public:
    int shows = 0;
    // Filtering on the application sees the events of every widget, so a window created after the
    // watcher is counted too.
    ShowWatcher() { qApp->installEventFilter(this); }
    ~ShowWatcher() override { qApp->removeEventFilter(this); }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        auto* widget = qobject_cast<QWidget*>(watched);
        // Child widgets get Show events as well; isWindow and the title keep those and the main
        // form out of the count.
        if (event->type() == QEvent::Show && widget && widget->isWindow() &&
            widget->windowTitle() == QLatin1String("Read Me"))
            ++shows;
        // The filter merely watches: returning true would swallow the event.
        return false;
    }
};

// The text a rich-text label shows, and which of its characters are underlined.
struct Rendering {
    QString shown;
    // Positions are UTF-16 units of `shown`, so an underlined surrogate pair takes two entries.
    QList<int> underlined;
};

// Lets Qt's own rich-text engine read the markup and walks its blocks, fragments and characters.
// Tests can then compare what a reader sees and need not know how the markup is written.
Rendering render(const QString& richText) {
    QTextDocument document;
    document.setHtml(richText);
    Rendering r;
    for (QTextBlock block = document.begin(); block.isValid(); block = block.next()) {
        if (block != document.begin())
            r.shown += u'\n';
        // A fragment is a run of characters in one format, so its underline holds for each
        // character in it.
        for (auto it = block.begin(); !it.atEnd(); ++it) {
            const QTextFragment fragment = it.fragment();
            for (int i = 0; i < fragment.length(); ++i) {
                // The size before appending is the index that the character is about to get.
                if (fragment.charFormat().fontUnderline())
                    r.underlined.append(static_cast<int>(r.shown.size()));
                r.shown += fragment.text().at(i);
            }
        }
    }
    // The document's own line separator stands for a line feed of the note.
    r.shown.replace(QChar::LineSeparator, u'\n');
    // The replacement swaps one character for one, so the recorded positions still hold.
    return r;
}

// An access key presses its button for a moment before the click: runs that moment's timer.
void pressByAccessKey(QWidget* window, Qt::Key key) {
    // The access key starts a timer in the button, and the click comes when it fires. Sending the
    // timer event at once saves the wait and makes sure that the click has happened on return.
    // Buttons without a running timer are passed over. The list of buttons stays usable even if
    // the click unloads the dialog, as its window is deleted later, from the event loop.
    QTest::keyClick(window, key, Qt::AltModifier);
    for (QPushButton* button : window->findChildren<QPushButton*>()) {
        const auto timers = QAbstractEventDispatcher::instance()->registeredTimers(button);
        for (const auto& timer : timers) {
            QTimerEvent tick(timer.timerId);
            QCoreApplication::sendEvent(button, &tick);
        }
    }
}

// There are 1440 twips to the inch: at 96 dpi, 1215 twips are 81 pixels.
int px(int twips, double dpi) {
    return qRound(twips * dpi / 1440.0);
}

} // namespace

// Lets the enum travel in a test table column. It has to stand outside the unnamed namespace and
// before the first use in addColumn or QFETCH.
Q_DECLARE_METATYPE(Notes)

class NotesDialogTest : public QObject {
    Q_OBJECT
private:
    // Exists from init to cleanup, so the helpers below may be used only inside a test.
    std::unique_ptr<test::NotesDialogRun> r;

    QString notesPath() const { return r->notesPath(); }
    QString storeFile() const { return r->storeFile(); }

    // Must run before the dialog is shown. A failed check in here leaves this helper alone: the
    // failure is recorded, but the calling test goes on.
    void placeNotes(Notes kind, const QString& fixture) {
        switch (kind) {
        case Notes::Fixture:
            QVERIFY(test::put(notesPath(), test::readFixture(fixture)));
            break;
        case Notes::Missing:
            break;
        case Notes::Folder:
            QVERIFY(QDir().mkdir(notesPath()));
            break;
        case Notes::Fifo:
            // Opening a FIFO for reading waits for a writer, so a loader that opened it without
            // checking its kind would hang the test.
            QCOMPARE(::mkfifo(QFile::encodeName(notesPath()).constData(), 0600), 0);
            break;
        case Notes::Device:
            // The null device opens and reads as empty at once. Expecting the failure text, not
            // zero notes, shows that the kind of file is what counts.
            QVERIFY(QFile::link("/dev/null", notesPath()));
            break;
        }
    }

    // An empty name means that the caller has already placed the notes, or wants none. The
    // returned form outlives its window, so callers can still ask isLoaded after closing it.
    frmTip& open(const QString& fixture) {
        if (!fixture.isEmpty())
            placeNotes(Notes::Fixture, fixture);
        frmTip& tip = form<frmTip>();
        tip.Show();
        // Access keys reach the active window only.
        if (tip.isLoaded()) {
            // With a stored 0 Show leaves no dialog loaded, and then there is no window to
            // activate.
            tip.window()->activateWindow();
            QCoreApplication::processEvents();
        }
        return tip;
    }

    // Replaces the whole store with one section and one entry, and must come before Show to have
    // any effect.
    void storeSetting(const QByteArray& iniLine) {
        QVERIFY(test::put(storeFile(), "[Options]\n" + iniLine + "\n"));
    }

    // All three facts are needed: after an empty notes file Finish is the default button while
    // still disabled.
    static bool finishUsable(const frmTip& tip) {
        return tip.cmdOK->isEnabled() && tip.cmdOK->isDefault() && !tip.cmdNextTip->isDefault();
    }

private slots:
    // Redirects Qt's standard paths to test locations, away from the user's own files.
    void initTestCase() { QStandardPaths::setTestModeEnabled(true); }

    void init() {
        r = std::make_unique<test::NotesDialogRun>();
        QVERIFY(r->isValid());
        // A fixed name keeps the result independent of the account that runs the tests.
        r->queries.setUserName("alice");
    }
    // Taking the run down here, not in the next init, keeps two of them from existing at once:
    // make_unique builds the new one before the old one is released.
    void cleanup() { r.reset(); }

    // LoadTips inside the load step, for each kind of notes file.
    void loadStep_data() {
        QTest::addColumn<Notes>("kind");
        QTest::addColumn<QString>("fixture");
        QTest::addColumn<QStringList>("notes");
        // TipIndex counts from 1; 0 means that no file was read.
        QTest::addColumn<int>("index");
        QTest::addColumn<QString>("caption");
        QTest::addColumn<bool>("wrapped"); // inside LoadTips: Finish already the default

        const QString none;
        QTest::newRow("two notes")
            << Notes::Fixture << "crlf.txt" << QStringList{"First note", "Second note"} << 1
            << "First note" << false;
        // An empty file counts as read: the index still moves to 1, which is already past the end
        // of the list, so the wrap that makes Finish the default happens while loading.
        QTest::newRow("0 bytes") << Notes::Fixture << "empty.txt" << QStringList{} << 1 << ""
                                 << true;
        QTest::newRow("single note")
            << Notes::Fixture << "single.txt" << QStringList{"The only note"} << 1
            << "The only note" << false;
        QTest::newRow("blanks kept")
            << Notes::Fixture << "blanks.txt"
            << QStringList{"  Leading blanks", "Trailing blanks \t", "\t Both ends "} << 1
            << "  Leading blanks" << false;
        // The explicit length of 12 (6 + 1 + 5) carries the text past its NUL, where a plain
        // literal would end. A line of a single NUL is a note too.
        QTest::newRow("NUL bytes")
            << Notes::Fixture << "nul.txt"
            << QStringList{QString::fromUtf8("Before\0after", 12), QString(QChar(u'\0')), "last"}
            << 1 << QString::fromUtf8("Before\0after", 12) << false;
        // A failed load is no wrap: the index stays 0, the failure text is shown and Next Tip
        // remains the default.
        QTest::newRow("missing") << Notes::Missing << none << QStringList{} << 0 << FailureText
                                 << false;
        QTest::newRow("folder") << Notes::Folder << none << QStringList{} << 0 << FailureText
                                << false;
        QTest::newRow("FIFO") << Notes::Fifo << none << QStringList{} << 0 << FailureText << false;
        QTest::newRow("device") << Notes::Device << none << QStringList{} << 0 << FailureText
                                << false;
    }

    void loadStep() {
        QFETCH(Notes, kind);
        QFETCH(QString, fixture);
        QFETCH(QStringList, notes);
        QFETCH(int, index);
        QFETCH(QString, caption);
        QFETCH(bool, wrapped);
        placeNotes(kind, fixture);
        frmTip& tip = open(QString());
        QVERIFY(tip.isLoaded());
        QVERIFY(tip.window()->isVisible());
        QCOMPARE(tip.TipList.toStringList(), notes);
        QCOMPARE(tip.TipIndex, index);
        QCOMPARE(tip.lblTipText->caption(), caption);
        // Even where loading wrapped, Finish waits for a press of Next Tip.
        QVERIFY(!tip.cmdOK->isEnabled());
        QCOMPARE(tip.cmdOK->isDefault(), wrapped);
        QCOMPARE(tip.cmdNextTip->isDefault(), !wrapped);
        // With nothing stored the box counts as checked.
        QVERIFY(tip.chkLoadTipsAtStartup->isChecked());
        // The main form comes after the dialog, not beside it.
        QVERIFY(!form<VelmoraForm>().isLoaded());
    }

    void folderEndingInSeparatorGetsAnother() {
        placeNotes(Notes::Fixture, "three.txt");
        // The path to the notes may then hold two separators in a row, which the file system reads
        // as one. The folder has to be set before open, which starts the load.
        RunTime::setProgramFolder(QDir::toNativeSeparators(r->program.path()) + QDir::separator());
        frmTip& tip = open(QString());
        QCOMPARE(tip.TipList.count(), 3);
    }

    // Returns of LoadTips before reading leave everything as it was.
    void loadTipsFindsNothing_data() {
        QTest::addColumn<QString>("name"); // in the program's folder; empty for an empty path
        QTest::addColumn<Notes>("kind");
        QTest::newRow("empty path") << "" << Notes::Missing;
        QTest::newRow("missing") << "other.txt" << Notes::Missing;
        // The file exists and holds a note, but a name with a leading dot is treated as not found.
        QTest::newRow("hidden") << ".TIPOFDAY.TXT" << Notes::Fixture;
        QTest::newRow("folder") << "notes" << Notes::Folder;
        QTest::newRow("FIFO") << "fifo" << Notes::Fifo;
    }

    void loadTipsFindsNothing() {
        QFETCH(QString, name);
        QFETCH(Notes, kind);
        frmTip& tip = open("three.txt");
        // Moves to the second note first. Index 2 and "Two" differ from a freshly opened dialog,
        // so a call that reset anything would be noticed.
        tip.cmdNextTip->click();
        const QString path = name.isEmpty() ? QString() : r->program.filePath(name);
        if (kind == Notes::Fixture)
            QVERIFY(test::put(path, test::readFixture("single.txt")));
        else if (kind == Notes::Folder)
            QVERIFY(QDir().mkdir(path));
        else if (kind == Notes::Fifo)
            QCOMPARE(::mkfifo(QFile::encodeName(path).constData(), 0600), 0);

        // The result is a 16-bit truth value, 0 for false and -1 for true. The cast is there
        // because QCOMPARE wants equal types on both sides.
        QCOMPARE(tip.LoadTips(path), std::int16_t(0));
        QCOMPARE(tip.TipList.count(), 3);
        QCOMPARE(tip.TipIndex, 2);
        QCOMPARE(tip.lblTipText->caption(), QString("Two"));
        QVERIFY(!tip.cmdOK->isEnabled());
        QVERIFY(tip.cmdNextTip->isDefault());
    }

    void secondLoadAppendsAndAdvances() {
        frmTip& tip = open("crlf.txt");
        // A second load does not clear the list. It appends the two notes again and steps the
        // index from 1 to 2, just as the first load stepped it from 0 to 1.
        QCOMPARE(tip.LoadTips(r->program.filePath("TIPOFDAY.TXT")), std::int16_t(-1));
        QCOMPARE(tip.TipList.toStringList(),
                 (QStringList{"First note", "Second note", "First note", "Second note"}));
        QCOMPARE(tip.TipIndex, 2);
        QCOMPARE(tip.lblTipText->caption(), QString("Second note"));
    }

    // How the dialog opens, and at which press of Next Tip Finish becomes usable.
    void opening_data() {
        QTest::addColumn<Notes>("kind");
        QTest::addColumn<QString>("fixture");
        QTest::addColumn<QString>("first");          // the label on opening
        QTest::addColumn<bool>("finishDefault");     // on opening; Finish is disabled
        QTest::addColumn<QStringList>("afterPress"); // the label after each press
        // This is the press that wraps past the last note: the third of three notes' presses leads
        // back to "One", and Finish stays usable from then on.
        QTest::addColumn<int>("usableAt");           // the press that makes Finish usable

        QTest::newRow("three notes")
            << Notes::Fixture << "three.txt"
            << "One" << false << QStringList{"Two", "Three", "One", "Two", "Three", "One"} << 3;
        QTest::newRow("two notes") << Notes::Fixture << "crlf.txt"
                                   << "First note" << false
                                   << QStringList{"Second note", "First note", "Second note"} << 2;
        QTest::newRow("one note") << Notes::Fixture << "single.txt"
                                  << "The only note" << false
                                  << QStringList{"The only note", "The only note"} << 1;
        // An empty line is a note of its own and takes a press like the others.
        QTest::newRow("blank line, its turn shows blank")
            << Notes::Fixture << "blank-line.txt"
            << "First note" << false << QStringList{"", "Third note", "First note"} << 3;
        // With no notes the first press wraps at once, so the dialog can still be finished.
        QTest::newRow("0 notes") << Notes::Fixture << "empty.txt"
                                 << "" << true << QStringList{"", ""} << 1;
        // The failure text stays on each press, and the first one is enough to free Finish.
        QTest::newRow("no notes file") << Notes::Missing << "" << FailureText << false
                                       << QStringList{FailureText, FailureText} << 1;
    }

    void opening() {
        QFETCH(Notes, kind);
        QFETCH(QString, fixture);
        QFETCH(QString, first);
        QFETCH(bool, finishDefault);
        QFETCH(QStringList, afterPress);
        QFETCH(int, usableAt);
        placeNotes(kind, fixture);
        frmTip& tip = open(QString());
        QCOMPARE(tip.lblTipText->caption(), first);
        QVERIFY(!tip.cmdOK->isEnabled());
        QCOMPARE(tip.cmdOK->isDefault(), finishDefault);
        QCOMPARE(tip.cmdNextTip->isDefault(), !finishDefault);
        // The focus starts on the picture box, off the buttons, so Enter goes to the default
        // button.
        QCOMPARE(tip.window()->focusWidget(), static_cast<QWidget*>(tip.Picture1));

        for (int press = 1; press <= afterPress.size(); ++press) {
            tip.cmdNextTip->click();
            QCOMPARE(tip.lblTipText->caption(), afterPress.at(press - 1));
            // Compares in both directions: usable too early fails the test just as usable too late
            // does.
            QCOMPARE(finishUsable(tip), press >= usableAt);
            QVERIFY(tip.isLoaded());
        }
        QVERIFY(!form<VelmoraForm>().isLoaded());
    }

    void nextTipByItsAccessKey() {
        frmTip& tip = open("three.txt");
        pressByAccessKey(tip.window(), Qt::Key_N);
        QCOMPARE(tip.lblTipText->caption(), QString("Two"));
    }

    // Every way of closing, and whether it closes while Finish is not yet usable.
    void closing_data() {
        QTest::addColumn<QString>("how");
        // Clicks and keys go through Finish and fail while it is disabled. The close box, reject
        // and accept act on the window itself and get past it.
        QTest::addColumn<bool>("closesEarly");
        QTest::newRow("Finish clicked") << "click" << false;
        QTest::newRow("Finish by its access key") << "alt+f" << false;
        QTest::newRow("Esc") << "esc" << false;
        QTest::newRow("Esc on Next Tip") << "esc on next" << false;
        QTest::newRow("Enter, focus off the buttons") << "enter" << false;
        QTest::newRow("close box") << "close" << true;
        QTest::newRow("reject") << "reject" << true;
        QTest::newRow("accept") << "accept" << true;
    }

    void closing() {
        QFETCH(QString, how);
        QFETCH(bool, closesEarly);
        frmTip& tip = open("crlf.txt");
        // The run time deletes an unloaded window once the event loop runs.
        QPointer<QWidget> window = tip.window();
        // The same action runs twice, once before Finish is usable and again after, if the first
        // did not close the dialog.
        auto act = [&] {
            if (how == "click")
                tip.cmdOK->click();
            else if (how == "alt+f")
                pressByAccessKey(window, Qt::Key_F);
            else if (how == "esc")
                QTest::keyClick(tip.Picture1, Qt::Key_Escape);
            else if (how == "esc on next")
                QTest::keyClick(tip.cmdNextTip, Qt::Key_Escape);
            else if (how == "enter")
                QTest::keyClick(tip.Picture1, Qt::Key_Return);
            else if (how == "close")
                window->close();
            else if (how == "reject")
                QMetaObject::invokeMethod(window, "reject");
            else if (how == "accept")
                QMetaObject::invokeMethod(window, "accept");
        };

        act();
        test::processQueued();
        QCOMPARE(!tip.isLoaded(), closesEarly);
        // Closing the dialog is what loads the main form, by whichever way it closes.
        QCOMPARE(form<VelmoraForm>().isLoaded(), closesEarly);
        if (closesEarly) {
            // Running the queue may already have deleted the window; otherwise it must at least be
            // hidden.
            QVERIFY(window.isNull() || !window->isVisible());
            return;
        }
        QVERIFY(window->isVisible());

        // Two notes need two presses: the first shows the second note, the second wraps and makes
        // Finish usable.
        tip.cmdNextTip->click();
        tip.cmdNextTip->click();
        QVERIFY(finishUsable(tip));
        act();
        // Checked without running the queue first: unloading takes effect at once, and only the
        // window's deletion waits.
        QVERIFY(!tip.isLoaded());
        QVERIFY(form<VelmoraForm>().isLoaded());
        QVERIFY(!window || !window->isVisible());
        test::processQueued();
        QVERIFY(window.isNull());
        // Closing the dialog leads on to the main form and must not end the program.
        QCOMPARE(r->run.quitCalls, 0);
    }

    void enterPressesFocusedButton() {
        // Once Finish is the default, Enter on a focused Next Tip still pages on.
        frmTip& tip = open("three.txt");
        // Three presses bring back "One", so one more page shows "Two".
        for (int press = 0; press < 3; ++press)
            tip.cmdNextTip->click();
        QVERIFY(finishUsable(tip));
        tip.cmdNextTip->setFocus();
        // Both buttons have autoDefault off, so a Qt dialog would by itself pass this Enter on to
        // Finish, the default, and close. The focused button has to win.
        QTest::keyClick(tip.cmdNextTip, Qt::Key_Return);
        QVERIFY(tip.isLoaded());
        QCOMPARE(tip.lblTipText->caption(), QString("Two"));
        QVERIFY(finishUsable(tip));
    }

    void emptyFileFinishDefaultButEnterWaitsForNextTip() {
        frmTip& tip = open("empty.txt");
        QVERIFY(tip.cmdOK->isDefault());
        // Finish is the default here but disabled, so Enter must do nothing. Return and the
        // keypad's Enter are two different keys, and both are tried.
        QTest::keyClick(tip.Picture1, Qt::Key_Return);
        QTest::keyClick(tip.Picture1, Qt::Key_Enter, Qt::KeypadModifier);
        QVERIFY(tip.isLoaded());
        // The first press on an empty list wraps and enables Finish, after which the same key
        // closes the dialog.
        tip.cmdNextTip->click();
        QTest::keyClick(tip.Picture1, Qt::Key_Return);
        QVERIFY(!tip.isLoaded());
        QVERIFY(form<VelmoraForm>().isLoaded());
    }

    // The stored setting, and whether the dialog is displayed.
    void setting_data() {
        QTest::addColumn<QByteArray>("line"); // in [Options]; empty for nothing stored
        QTest::addColumn<bool>("displayed");
        QTest::newRow("nothing stored") << QByteArray() << true;
        QTest::newRow("0") << QByteArray("Show Tips at Startup=0") << false;
        // The quotes keep the blanks in the stored value, so reading the number has to tolerate
        // them.
        QTest::newRow("quoted 0 with blanks")
            << QByteArray("Show Tips at Startup=\" 0 \"") << false;
        QTest::newRow("1") << QByteArray("Show Tips at Startup=1") << true;
        QTest::newRow("2") << QByteArray("Show Tips at Startup=2") << true;
        QTest::newRow("-1") << QByteArray("Show Tips at Startup=-1") << true;
        QTest::newRow("letters") << QByteArray("Show Tips at Startup=never") << true;
        QTest::newRow("empty") << QByteArray("Show Tips at Startup=") << true;
        // 2^32 cut down to 32 bits would be 0 and hide the dialog. It has to count as unreadable
        // instead.
        QTest::newRow("out of range") << QByteArray("Show Tips at Startup=4294967296") << true;
    }

    void setting() {
        QFETCH(QByteArray, line);
        QFETCH(bool, displayed);
        if (!line.isEmpty())
            storeSetting(line);
        QFile store(storeFile());
        // Keeps the exact bytes to compare at the end; a rewrite with the same meaning would also
        // be noticed.
        const QByteArray stored = store.open(QIODevice::ReadOnly) ? store.readAll() : QByteArray();
        store.close();

        placeNotes(Notes::Fixture, "three.txt");
        // Has to exist before Show, or the first display would go uncounted.
        ShowWatcher watcher;
        frmTip& tip = form<frmTip>();
        tip.Show();
        // Counts displays and not the final state, so a window that flashed up and closed again
        // would fail the hidden rows.
        QCOMPARE(watcher.shows, displayed ? 1 : 0);
        QCOMPARE(tip.isLoaded(), displayed);
        // With the dialog switched off, Show goes straight on to the main form.
        QCOMPARE(form<VelmoraForm>().isLoaded(), !displayed);
        if (displayed) {
            QCOMPARE(tip.lblTipText->caption(), QString("One"));
            // Pages and closes like a normal visit, so that the store is checked after the steps
            // that might have written to it.
            tip.cmdNextTip->click();
            tip.window()->close();
            QVERIFY(form<VelmoraForm>().isLoaded());
        }
        // A display still waiting in the queue would raise the count now.
        test::processQueued();
        QCOMPARE(watcher.shows, displayed ? 1 : 0);
        QCOMPARE(r->run.quitCalls, 0);
        // The dialog stored nothing.
        if (line.isEmpty()) {
            // Reading the setting must not create the store either.
            QVERIFY(!QFileInfo::exists(storeFile()));
        } else {
            QVERIFY(store.open(QIODevice::ReadOnly));
            QCOMPARE(store.readAll(), stored);
        }
    }

    void storeStepWritesTheBoxValue() {
        frmTip& tip = open("three.txt");
        // The box starts checked because nothing is stored, so each of these calls is a real
        // change and fires its signal. The value is stored at once, without closing the dialog.
        tip.chkLoadTipsAtStartup->setChecked(false);
        QCOMPARE(NotesSetting::read(), QString("0"));
        tip.chkLoadTipsAtStartup->setChecked(true);
        QCOMPARE(NotesSetting::read(), QString("1"));
    }

    // The table names the controls, as the widgets themselves do not exist yet when it is filled.
    void layout_data() {
        QTest::addColumn<QString>("control");
        QTest::addColumn<QRect>("designed"); // twips, from the container's client area
        QTest::newRow("chkLoadTipsAtStartup")
            << "chkLoadTipsAtStartup" << QRect(120, 3900, 2055, 315);
        QTest::newRow("cmdNextTip") << "cmdNextTip" << QRect(4080, 600, 1215, 375);
        QTest::newRow("Picture1") << "Picture1" << QRect(120, 120, 3855, 3675);
        QTest::newRow("Label1") << "Label1" << QRect(540, 180, 2655, 255);
        // 840 + 4395 twips reach past the picture box's 3675, so the label is cut off by design;
        // labelsLook checks that.
        QTest::newRow("lblTipText") << "lblTipText" << QRect(180, 840, 3495, 4395);
        QTest::newRow("cmdOK") << "cmdOK" << QRect(4080, 120, 1215, 375);
    }

    void layout() {
        QFETCH(QString, control);
        QFETCH(QRect, designed);
        frmTip& tip = open("three.txt");
        const double dx = QGuiApplication::primaryScreen()->logicalDotsPerInchX();
        const double dy = QGuiApplication::primaryScreen()->logicalDotsPerInchY();
        const QMap<QString, QWidget*> controls{{"chkLoadTipsAtStartup", tip.chkLoadTipsAtStartup},
                                               {"cmdNextTip", tip.cmdNextTip},
                                               {"Picture1", tip.Picture1},
                                               {"Label1", tip.Label1},
                                               {"lblTipText", tip.lblTipText},
                                               {"cmdOK", tip.cmdOK}};
        // An unknown name gives a null pointer, which the next line catches before it is used.
        QWidget* widget = controls.value(control);
        QVERIFY(widget);
        // Position and size are rounded one by one. At 96 dpi cmdOK comes to x 272, y 8, width 81
        // and height 25.
        const QRect expected(px(designed.x(), dx), px(designed.y(), dy), px(designed.width(), dx),
                             px(designed.height(), dy));
        QCOMPARE(widget->geometry(), expected);
        if (widget->parentWidget() != tip.window()) {
            // Inside the picture box, measured from its client area, inside the border.
            QVERIFY(tip.Picture1->isAncestorOf(widget));
            QCOMPARE(widget->parentWidget()->geometry(), tip.Picture1->contentsRect());
        }
    }

    void window() {
        frmTip& tip = open("three.txt");
        QWidget* window = tip.window();
        const double dx = QGuiApplication::primaryScreen()->logicalDotsPerInchX();
        const double dy = QGuiApplication::primaryScreen()->logicalDotsPerInchY();
        QCOMPARE(window->windowTitle(), QString("Read Me"));
        QVERIFY(!window->windowIcon().isNull());
        // At 96 dpi this is 361 by 286 pixels, without the frame.
        QCOMPARE(window->size(), QSize(px(5415, dx), px(4290, dy)));
        const Qt::WindowFlags flags = window->windowFlags();
        QVERIFY(flags.testFlag(Qt::WindowCloseButtonHint));
        QVERIFY(!flags.testFlag(Qt::WindowMinimizeButtonHint));
        QVERIFY(!flags.testFlag(Qt::WindowMaximizeButtonHint));
        QVERIFY(window->minimumSize() != window->maximumSize()); // resizable
        const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
        // Centred by its frame, the whole window, once the frame is known.
        test::processQueued();
        // Unequal sizes prove that the frame is known; without it the centring below would be
        // measured on the bare client area.
        QVERIFY(window->frameGeometry().size() != window->size());
        // The centre of a rectangle is rounded to whole pixels, so one pixel of difference is
        // allowed each way.
        const QPoint off = window->frameGeometry().center() - screen.center();
        QVERIFY2(qAbs(off.x()) <= 1 && qAbs(off.y()) <= 1,
                 qPrintable(QString("%1,%2").arg(off.x()).arg(off.y())));

        // The box is hidden and disabled but keeps its caption, its state and its place in the tab
        // order.
        QVERIFY(!tip.chkLoadTipsAtStartup->isVisible());
        QVERIFY(!tip.chkLoadTipsAtStartup->isEnabled());
        QCOMPARE(tip.chkLoadTipsAtStartup->text(), QString("&Show Tips at Startup"));
        QCOMPARE(tip.cmdOK->text(), QString("&Finish"));
        QCOMPARE(tip.cmdNextTip->text(), QString("&Next Tip"));
        // With autoDefault on, Qt would make a button the default as soon as it got the focus and
        // upset the handover from Next Tip to Finish.
        QVERIFY(!tip.cmdOK->autoDefault() && !tip.cmdNextTip->autoDefault());
        QCOMPARE(tip.Label1->caption(), QString("Please note..."));

        // The tab order, round from cmdOK, over the controls that take the focus by tab.
        QList<QWidget*> order;
        QWidget* w = tip.cmdOK;
        // The focus chain is a ring that also holds labels and hidden widgets. The walk keeps
        // those whose policy accepts tab and ends on returning to cmdOK; the limit of ten stops it
        // if the ring holds more than expected.
        do {
            if (w->focusPolicy() & Qt::TabFocus)
                order.append(w);
            w = w->nextInFocusChain();
        } while (w != tip.cmdOK && order.size() < 10);
        QCOMPARE(order, (QList<QWidget*>{tip.cmdOK, tip.Picture1, tip.cmdNextTip,
                                         tip.chkLoadTipsAtStartup}));
    }

    void labelsLook() {
        frmTip& tip = open("three.txt");
        const QColor white(255, 255, 255);
        for (QWidget* w : {static_cast<QWidget*>(tip.Picture1), static_cast<QWidget*>(tip.Label1),
                           static_cast<QWidget*>(tip.lblTipText)}) {
            QCOMPARE(w->palette().color(QPalette::Window), white);
            // Without this flag a child widget does not paint its background colour, whatever its
            // palette says.
            QVERIFY(w->autoFillBackground());
        }
        QCOMPARE(tip.Label1->palette().color(QPalette::WindowText), QColor(255, 0, 255));
        // Black on the white panel, whatever the palette's text colour.
        QCOMPARE(tip.lblTipText->palette().color(QPalette::WindowText), QColor(0, 0, 0));
        // family() returns the font asked for, not the one found, so this holds on systems that
        // lack the font.
        QCOMPARE(tip.Label1->font().family(), QString("MS Sans Serif"));
        QCOMPARE(tip.Label1->font().pointSizeF(), 9.75);
        QVERIFY(tip.Label1->font().bold());
        QCOMPARE(tip.lblTipText->font().family(), QString("MS Sans Serif"));
        QCOMPARE(tip.lblTipText->font().pointSizeF(), 9.75);
        QVERIFY(!tip.lblTipText->font().bold());
        QVERIFY(tip.lblTipText->wordWrap());
        // The picture box cuts the label off at its lower edge.
        QWidget* client = tip.lblTipText->parentWidget();
        // The label must really reach below the picture box, or the next check would prove
        // nothing.
        QVERIFY(tip.lblTipText->geometry().bottom() > client->rect().bottom());
        // visibleRegion is measured from the label's own corner, so the box's lower edge is
        // shifted by the label's y.
        QCOMPARE(tip.lblTipText->visibleRegion().boundingRect().bottom(),
                 client->rect().bottom() - tip.lblTipText->y());
    }

    void cannotBeMovedButResized() {
        frmTip& tip = open("three.txt");
        QWidget* window = tip.window();
        // Lets the initial centring finish, so that the noted position is the one the dialog
        // defends.
        test::processQueued();
        const QPoint placed = window->pos();
        window->move(placed + QPoint(40, 30));
        test::processQueued();
        QCOMPARE(window->pos(), placed);

        // Dragging the left edge changes position and size together. Such a change counts as a
        // resize and not as a move.
        window->setGeometry(
            QRect(window->geometry().topLeft() - QPoint(20, 0), window->size() + QSize(20, 10)));
        test::processQueued();
        const QPoint resized = window->pos();
        QCOMPARE(window->size(), tip.window()->size());
        // The controls stay where they were designed; resizing does not stretch or shift them.
        QCOMPARE(tip.cmdOK->pos(),
                 QPoint(px(4080, QGuiApplication::primaryScreen()->logicalDotsPerInchX()),
                        px(120, QGuiApplication::primaryScreen()->logicalDotsPerInchY())));
        // After the resize the dialog holds on to its new place and returns there.
        window->move(resized + QPoint(5, 5));
        test::processQueued();
        QCOMPARE(window->pos(), resized);
    }

    // What a window manager may do to the dialog anyway, from its title bar, its buttons or a
    // shortcut: the dialog comes back to its normal state and size at its place, wholly on the
    // screen, and still closes by its close box.
    void windowManagerChangesAreUndone_data() {
        QTest::addColumn<int>("states");
        QTest::addColumn<QRect>("geometry"); // a frame the manager sets with no state change
        QTest::addColumn<QRect>("resizedFirst");
        const QRect none;
        QTest::newRow("maximised") << int(Qt::WindowMaximized) << none << none;
        QTest::newRow("minimised") << int(Qt::WindowMinimized) << none << none;
        QTest::newRow("full screen") << int(Qt::WindowFullScreen) << none << none;
        QTest::newRow("maximised and minimised")
            << int(Qt::WindowMaximized | Qt::WindowMinimized) << none << none;
        // The rectangle is just a mark: with a size of -1 by -1 it is not null, which picks the
        // setGeometry branch. The screen's area is looked up when the row runs.
        QTest::newRow("the whole screen before the state is told")
            << int(Qt::WindowNoState) << QRect(QPoint(0, 0), QSize(-1, -1)) << none;
        // Starts 150 pixels left of the screen's corner, so the place to come back to is itself
        // partly outside.
        QTest::newRow("maximised after a resize past the screen's edge")
            << int(Qt::WindowMaximized) << none << QRect(-150, 20, 500, 300);
    }

    void windowManagerChangesAreUndone() {
        QFETCH(int, states);
        QFETCH(QRect, geometry);
        QFETCH(QRect, resizedFirst);
        frmTip& tip = open("three.txt");
        QWidget* window = tip.window();
        test::processQueued();
        const QRect area = QGuiApplication::primaryScreen()->availableGeometry();
        if (resizedFirst.isValid()) {
            window->setGeometry(resizedFirst);
            test::processQueued();
            // A resize by the user stands, even one that leaves the window partly off-screen.
            QCOMPARE(window->size(), resizedFirst.size());
            // Confirms the starting point of this row: the window really does hang over the edge.
            QVERIFY(window->frameGeometry().left() < area.left());
        }
        const QRect placed = window->frameGeometry();
        const QSize size = window->size();

        if (geometry.isNull())
            window->setWindowState(Qt::WindowStates(states));
        else
            window->setGeometry(area); // the manager's maximise, its state still to come
        // One reaction may queue the next, such as a change of state followed by a move, so the
        // queue is run several times.
        for (int i = 0; i < 3; ++i)
            test::processQueued();

        QVERIFY(window->isVisible());
        QCOMPARE(window->windowState(), Qt::WindowNoState);
        // The size from before the change has to come back, including one that the user chose.
        QCOMPARE(window->size(), size);
        QVERIFY2(area.contains(window->frameGeometry()),
                 qPrintable(QString("%1,%2").arg(window->x()).arg(window->y())));
        // Where the earlier place was wholly on the screen, the frame must return to exactly that
        // place.
        if (area.contains(placed)) {
            QCOMPARE(window->frameGeometry(), placed);
        } else {
            // A place that no longer fits on the screen is centred again.
            const QPoint off = window->frameGeometry().center() - area.center();
            QVERIFY(qAbs(off.x()) <= 1 && qAbs(off.y()) <= 1);
        }
        window->close(); // the close box
        QVERIFY(!tip.isLoaded());
        QVERIFY(form<VelmoraForm>().isLoaded());
    }

    // A maximise as openbox reports it on a busy machine: its new size comes before its new
    // position, and the state and the size come in either order, the size even after the
    // dialog has asked for its normal state back. None of it is a resize by the user.
    void maximiseReportedLateOrOutOfOrder_data() {
        QTest::addColumn<bool>("stateFirst");
        QTest::newRow("size, then state") << false;
        QTest::newRow("state, then size after the return") << true;
    }

    void maximiseReportedLateOrOutOfOrder() {
        QFETCH(bool, stateFirst);
        frmTip& tip = open("three.txt");
        QWidget* window = tip.window();
        test::processQueued();
        const QRect placed = window->geometry();
        const QRect area = QGuiApplication::primaryScreen()->availableGeometry();
        // What the platform reports, as the X11 one does from the manager's events.
        using Reports = QWindowSystemInterface;
        QWindow* handle = window->windowHandle();
        const QSize margins = window->frameGeometry().size() - placed.size();
        const auto maximised = [&] {
            Reports::handleGeometryChange<Reports::SynchronousDelivery>(
                handle, QRect(placed.topLeft(), area.size() - margins));
        };
        if (!stateFirst)
            maximised();
        Reports::handleWindowStateChanged<Reports::SynchronousDelivery>(handle,
                                                                        Qt::WindowMaximized);
        test::processQueued();
        if (stateFirst)
            maximised();
        for (int i = 0; i < 4; ++i)
            test::processQueued();
        QCOMPARE(window->windowState(), Qt::WindowNoState);
        QCOMPARE(window->geometry(), placed);
    }

    // A window manager that puts the dialog back at its own place after a return has the
    // last word: the dialog does not fight it.
    void windowManagerThatInsistsIsFollowed() {
        frmTip& tip = open("three.txt");
        QWidget* window = tip.window();
        test::processQueued();
        const QPoint placed = window->pos();
        const QPoint chosen = placed + QPoint(25, -10);
        // The first move is undone, as in cannotBeMovedButResized.
        window->move(chosen);
        test::processQueued();
        QCOMPARE(window->pos(), placed);
        // The same position requested again right after the return is taken as insistence and
        // accepted. Undoing it as well could go on without end.
        window->move(chosen);
        test::processQueued();
        QCOMPARE(window->pos(), chosen);
        // And there it stays through a maximise.
        window->setWindowState(Qt::WindowMaximized);
        test::processQueued();
        test::processQueued();
        QCOMPARE(window->windowState(), Qt::WindowNoState);
        // The accepted position has become the dialog's place, so undoing the maximise leads here
        // and not to the first one.
        QCOMPARE(window->pos(), chosen);
    }

    // Ampersands in a caption mark access keys.
    void accessKeys_data() {
        QTest::addColumn<QString>("caption");
        QTest::addColumn<QString>("shown");
        QTest::addColumn<QList<int>>("underlined");
        QTest::newRow("single marks the next") << "&File"
                                               << "File" << QList<int>{0};
        QTest::newRow("inside a word") << "E&xit now"
                                       << "Exit now" << QList<int>{1};
        QTest::newRow("double shows one") << "Save && quit"
                                          << "Save & quit" << QList<int>{};
        // The first two ampersands make one visible ampersand; the third marks the b, at index 2.
        QTest::newRow("three in a row") << "a&&&b"
                                        << "a&b" << QList<int>{2};
        // A mark with no character after it is dropped without a trace.
        QTest::newRow("mark at the end") << "end&"
                                         << "end" << QList<int>{};
        QTest::newRow("marked blank") << "a& b"
                                      << "a b" << QList<int>{1};
        // The caption is plain text: tags must come out as typed, and the & of "&amp;" marks the
        // a. The twelve characters of "<b>bold</b> " put it at index 12.
        QTest::newRow("markup stays text") << "<b>bold</b> &amp; \"q\""
                                           << "<b>bold</b> amp; \"q\"" << QList<int>{12};
        // HTML folds runs of blanks into one, so the markup has to protect them.
        QTest::newRow("blanks kept") << "  two  blanks  "
                                     << "  two  blanks  " << QList<int>{};
        QTest::newRow("line feed") << "one\ntwo"
                                   << "one\ntwo" << QList<int>{};
        QTest::newRow("no marks") << "Please note..."
                                  << "Please note..." << QList<int>{};
        QTest::newRow("marked pair of surrogates")
            << QString::fromUtf8("&\xF0\x9F\x98\x80!") << QString::fromUtf8("\xF0\x9F\x98\x80!")
            << QList<int>{0, 1};
    }

    void accessKeys() {
        QFETCH(QString, caption);
        QFETCH(QString, shown);
        QFETCH(QList<int>, underlined);
        const Rendering rendered = render(CaptionLabel::richText(caption));
        QCOMPARE(rendered.shown, shown);
        QCOMPARE(rendered.underlined, underlined);
    }

    // A long note: shown whole where it fits (500 letters of 40 accents each fit at a smaller
    // size); otherwise the label shows its start with a mark, laid out from no more of it than
    // its fitting asked for, and the whole note, as it reads aloud, is its tooltip and its
    // accessible description.
    void longNoteIsShownWholeOrElided_data() {
        QTest::addColumn<QString>("note");
        // Repeats the piece as often as it fits whole into the given number of UTF-8 bytes. An
        // emoji of 4 bytes goes 786432 times into 3 MiB, and no surrogate pair is cut.
        const auto upTo = [](const QString& piece, qsizetype bytes) {
            return piece.repeated(bytes / piece.toUtf8().size());
        };
        QTest::newRow("words, 3 MiB")
            << upTo("Velmora shows how the machine is configured. ", 3 << 20);
        QTest::newRow("one endless word, 3 MiB") << upTo("x", 3 << 20);
        // A line feed by itself does not end a note, so the file still loads as a single one.
        QTest::newRow("line feeds, 3 MiB") << upTo("a\n", 3 << 20);
        QTest::newRow("surrogate pairs, 3 MiB")
            << upTo(QString::fromUtf8("\xF0\x9F\x98\x80"), 3 << 20);
        QTest::newRow("ampersands, 3 MiB") << upTo("&&", 3 << 20);
        // 600 sentences of 45 characters are 27000, cut to 26799 in the middle of the last.
        QTest::newRow("words, 26,799 characters")
            << QString("Velmora shows how the machine is configured. ").repeated(600).left(26799);
        // 500 letters, each with 40 combining accents, a blank after every seventh.
        QString accented;
        // 500 letters with 40 accents each make 20500 characters, and a blank after each seventh
        // letter adds 71.
        for (int letter = 0; letter < 500; ++letter) {
            accented += QChar(u'a' + letter % 26);
            accented += QString(40, QChar(0x0301));
            if (letter % 7 == 6)
                accented += u' ';
        }
        QTest::newRow("combining accents, 20,571 characters") << accented;
    }

    void longNoteIsShownWholeOrElided() {
        QFETCH(QString, note);
        QVERIFY(test::put(notesPath(), note.toUtf8()));
        frmTip& tip = open(QString());
        QVERIFY(tip.window()->isVisible());
        QCOMPARE(tip.TipList.count(), 1);
        // TipList counts from 1, like TipIndex.
        QCOMPARE(tip.TipList.item(1), note);

        CaptionLabel* label = tip.lblTipText;
        const QString spoken = spokenCaption(note);
        // The label holds either markup or plain text. Rich text is rendered first, so that both
        // kinds compare as what the reader sees.
        const QString shown =
            label->textFormat() == Qt::RichText ? render(label->text()).shown : label->text();
        if (!label->isElided()) {
            QCOMPARE(shown, spoken);
            QVERIFY(label->toolTip().isEmpty());
            return;
        }
        // When elided, the label keeps the start of the note as its caption; the full text remains
        // in TipList.
        QVERIFY(note.startsWith(label->caption()));
        // Of a note of 3 MiB only a small part may reach the label, as laying out the whole would
        // hold up the window.
        QVERIFY(label->caption().size() < 100000);
        QVERIFY(shown.endsWith(QChar(0x2026)));
        // Takes off the ellipsis and any blank left before it; the rest must be the true beginning
        // of the note.
        QVERIFY(spoken.startsWith(shown.chopped(1).trimmed()));
        QVERIFY(shown.size() < spoken.size());

        QCOMPARE(QAccessible::queryAccessibleInterface(label)->text(QAccessible::Description),
                 spoken);
        // Qt takes minutes to lay out a tooltip of megabytes: it is asked for of the shorter.
        if (note.size() < 100000) {
            // The tooltip is filled in when it is asked for, so the test sends the event that a
            // resting mouse pointer would cause.
            QHelpEvent ask(QEvent::ToolTip, QPoint(1, 1), label->mapToGlobal(QPoint(1, 1)));
            QCoreApplication::sendEvent(label, &ask);
            QCOMPARE(label->toolTip(), fitting::wholeTextTip(spoken));
        }

        // The dialog pages on as with any note.
        tip.cmdNextTip->click();
        // With a single note the first press wraps to the same note, which enables Finish and has
        // to elide the text again.
        QVERIFY(tip.cmdOK->isEnabled());
        QVERIFY(label->isElided());
        QVERIFY(note.startsWith(label->caption()));
    }

    void noteWithAmpersandsShowsAccessKeys() {
        frmTip& tip = open("ampersands.txt");
        // The caption keeps the marks as written in the file; only the markup made from it
        // resolves them.
        QCOMPARE(tip.lblTipText->caption(), QString("&File and &&more"));
        QCOMPARE(tip.lblTipText->textFormat(), Qt::RichText);
        const Rendering rendered = render(tip.lblTipText->text());
        QCOMPARE(rendered.shown, QString("File and &more"));
        QCOMPARE(rendered.underlined, QList<int>{0});
    }
};

// Widgets need a QApplication, which this macro creates before it runs the tests.
QTEST_MAIN(NotesDialogTest)
#include "tst_notesdialog.moc"
