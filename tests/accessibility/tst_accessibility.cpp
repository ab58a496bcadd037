// What a screen reader finds in each window, read through QAccessible: every control has a
// name and a description, each field is named by the label beside it, and buttons and texts
// by their captions as shown.
#include "controls/CaptionLabel.h"
#include "controls/FittingTextBox.h"
#include "forms/Accessible.h"
#include "notes/frmTip.h"
#include "splash/frmSplash.h"
#include "startup/VelmoraModule.h"
#include "statistics/VelmoraForm.h"
#include "tests/support/MessageRecorder.h"
#include "tests/support/NotesDialogRun.h"
#include "tests/support/ScriptedSystemQueries.h"

#include <QAccessible>
#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QFrame>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QSettings>
#include <QTemporaryDir>
#include <QTest>

using namespace velmora;

namespace {

// A widget without an interface gives an empty string, so it fails the checks for a name or
// description instead of crashing the test.
QString accessible(QWidget* widget, QAccessible::Text kind) {
    QAccessibleInterface* iface = QAccessible::queryAccessibleInterface(widget);
    return iface != nullptr ? iface->text(kind) : QString();
}

// A failing QVERIFY2 returns from this helper only: the first control at fault ends the loop and
// marks the test as failed, but the calling test runs on.
void verifyNamedAndDescribed(const QList<QWidget*>& controls) {
    for (QWidget* control : controls) {
        const QString who = control->objectName().isEmpty() ? control->metaObject()->className()
                                                            : control->objectName();
        QVERIFY2(!accessible(control, QAccessible::Name).isEmpty(),
                 qPrintable(who + " has no name"));
        QVERIFY2(!accessible(control, QAccessible::Description).isEmpty(),
                 qPrintable(who + " has no description"));
    }
}

// Every interface under a root, the root included.
QList<QAccessibleInterface*> tree(QAccessibleInterface* root) {
    // The walk is depth first, each interface before its children, and null children are skipped.
    QList<QAccessibleInterface*> all{root};
    for (int i = 0; i < root->childCount(); ++i)
        if (QAccessibleInterface* child = root->child(i))
            all += tree(child);
    return all;
}

// The text events sent for a screen reader, as (object, removed, inserted).
struct TextEvent {
    // Kept only to tell which widget sent the event; the tests compare the pointer and do not
    // follow it.
    QObject* object;
    QString removed;
    QString inserted;
};
// Global because the observer is a plain function with no object to store into. A test clears the
// list before it starts listening.
QList<TextEvent> textEvents;

void recordTextEvents(QAccessibleEvent* event) {
    // The event type tells which class the event has, so it is tested before each cast. Other
    // event types are dropped, and the number of entries counts text changes alone.
    if (event->type() == QAccessible::TextUpdated) {
        const auto* update = static_cast<QAccessibleTextUpdateEvent*>(event);
        textEvents.append({event->object(), update->textRemoved(), update->textInserted()});
    } else if (event->type() == QAccessible::TextInserted) {
        // An insertion removes nothing, so its removed text is left empty.
        const auto* insert = static_cast<QAccessibleTextInsertEvent*>(event);
        textEvents.append({event->object(), QString(), insert->textInserted()});
    }
}

} // namespace

// Each slot builds its window through form<>(), then asks QAccessible about the widgets. Names are
// compared with literal texts, so a changed caption in a form must be changed here too.
class Accessibility : public QObject {
    Q_OBJECT
private:
    std::unique_ptr<test::NotesDialogRun> r;

private slots:
    // Qt Test calls init and cleanup around every data row as well as every plain test, so no row
    // sees the notes file or user name of another.
    void init() { r = std::make_unique<test::NotesDialogRun>(); }
    // Resetting here destroys the old run before the next is built; assignment in init alone would
    // build the new one first.
    void cleanup() { r.reset(); }

    void splash() {
        // The name is set before Main runs, so the splash window cannot read an earlier one.
        r->queries.setUserName("alice");
        RunTime::start(&VelmoraModule::Main);
        frmSplash& s = form<frmSplash>();
        verifyNamedAndDescribed({s.window(), s.Frame1, s.imgLogo, s.lblLicenseTo,
                                 s.lblCompanyProduct, s.lblProductName, s.lblPlatform, s.lblVersion,
                                 s.lblCopyright, s.lblCompany, s.lblWarning});
        QCOMPARE(accessible(s.lblLicenseTo, QAccessible::Name), QString("LicenseTo : alice"));
        QCOMPARE(accessible(s.lblProductName, QAccessible::Name), QString("Velmora"));
    }

    void notesDialog_data() {
        QTest::addColumn<QByteArray>("notes");
        QTest::addColumn<QString>("spoken");
        // The line ending belongs to the file and not to the note, so it is absent from the spoken
        // text.
        QTest::newRow("a note") << QByteArray("Press Refresh again\r\n") << "Press Refresh again";
        // A single "&" marks an access key and is not spoken, while "&&" stands for one "&" that
        // is.
        QTest::newRow("access keys")
            << QByteArray("Salt &pepper && more\r\n") << "Salt pepper & more";
        // Empty bytes tell the test to write no file at all, so this row covers a missing file and
        // not an empty one.
        QTest::newRow("no notes file") << QByteArray() << "Tips are either not ready or corrupted.";
    }

    void notesDialog() {
        QFETCH(QByteArray, notes);
        QFETCH(QString, spoken);
        if (!notes.isEmpty()) {
            // The file object ends with this block, which closes it and puts the note on disk
            // before the form is made.
            QFile file(r->notesPath());
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write(notes);
        }
        frmTip& tip = form<frmTip>();
        tip.Show();
        // The check box is asked directly through its widget, so it needs a name and description
        // even though it is hidden and absent from the dialog's tree.
        verifyNamedAndDescribed({tip.window(), tip.cmdNextTip, tip.cmdOK, tip.Picture1, tip.Label1,
                                 tip.lblTipText, tip.chkLoadTipsAtStartup});
        QCOMPARE(accessible(tip.window(), QAccessible::Name), QString("Read Me"));
        QCOMPARE(accessible(tip.cmdNextTip, QAccessible::Name), QString("Next Tip"));
        QCOMPARE(accessible(tip.cmdOK, QAccessible::Name), QString("Finish"));
        QCOMPARE(accessible(tip.Label1, QAccessible::Name), QString("Please note..."));
        QCOMPARE(accessible(tip.lblTipText, QAccessible::Name), spoken);
    }

    // After Next Tip the note's label sends the text change that a reader speaks, carrying
    // the new note as it reads aloud, and reads as that text itself.
    void nextTipAnnouncesTheNewNote_data() {
        QTest::addColumn<QByteArray>("notes");
        // Counts all clicks on Next Tip; only the last is observed, and "before" is the note shown
        // just ahead of it.
        QTest::addColumn<int>("presses");
        QTest::addColumn<QString>("before");
        QTest::addColumn<QString>("after");
        QTest::newRow("to the second note")
            << QByteArray("First note\r\nSecond note\r\n") << 1 << "First note"
            << "Second note";
        // With two notes the first click shows the second note and the second click wraps round to
        // the first, so the observed change goes from "Second note" to "First note".
        QTest::newRow("round to the first")
            << QByteArray("First note\r\nSecond note\r\n") << 2 << "Second note"
            << "First note";
        // The only note follows itself. The event is still expected, with the same text removed
        // and inserted, so that a press is never silent.
        QTest::newRow("one note shows itself again")
            << QByteArray("Only note\r\n") << 1 << "Only note"
            << "Only note";
        QTest::newRow("access keys read aloud")
            << QByteArray("Plain\r\nSalt &pepper && more\r\n") << 1 << "Plain"
            << "Salt pepper & more";
    }

    void nextTipAnnouncesTheNewNote() {
        QFETCH(QByteArray, notes);
        QFETCH(int, presses);
        QFETCH(QString, before);
        QFETCH(QString, after);
        QFile file(r->notesPath());
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(notes);
        // Closed by hand because the object lives to the end of the test; unwritten bytes could
        // otherwise be missing when the form reads the notes.
        file.close();
        frmTip& tip = form<frmTip>();
        tip.Show();
        // Makes all clicks but the last: none for 1 press, one for 2.
        for (int i = 1; i < presses; ++i)
            tip.cmdNextTip->click();

        textEvents.clear();
        // Listening starts only now, so texts set while showing the form or during the earlier
        // clicks are not recorded.
        setAnnouncementObserver(recordTextEvents);
        tip.cmdNextTip->click();
        // Removed before the checks, because a failing check leaves the test at once and would
        // leave the observer installed for later tests.
        setAnnouncementObserver(nullptr);

        // Exactly one event is wanted: none would leave the reader silent, and two would have it
        // speak twice. This check also guards the indexing below.
        QCOMPARE(textEvents.size(), 1);
        QCOMPARE(textEvents[0].object, static_cast<QObject*>(tip.lblTipText));
        QCOMPARE(textEvents[0].removed, before);
        QCOMPARE(textEvents[0].inserted, after);
        QAccessibleTextInterface* text =
            QAccessible::queryAccessibleInterface(tip.lblTipText)->textInterface();
        QVERIFY(text != nullptr);
        // Reads the whole text through the text interface, which must agree with what the event
        // announced.
        QCOMPARE(text->text(0, text->characterCount()), after);
        QCOMPARE(QAccessible::queryAccessibleInterface(tip.lblTipText)->role(),
                 QAccessible::StaticText);
    }

    // The hidden check box can never be seen or reached, so it is not in the dialog's tree;
    // every shown control is.
    void hiddenCheckBoxIsNotInTheTree() {
        frmTip& tip = form<frmTip>();
        tip.Show();
        // Confirms that the box really is hidden; otherwise its absence from the tree would be the
        // wrong thing to expect.
        QVERIFY(tip.chkLoadTipsAtStartup->isHidden());
        QAccessibleInterface* window = QAccessible::queryAccessibleInterface(tip.window());
        QCOMPARE(window->role(), QAccessible::Dialog);
        QList<QObject*> objects;
        // The whole tree is walked, so a check box nested at some depth is found too. It is looked
        // for by role here and by object further down.
        for (QAccessibleInterface* iface : tree(window)) {
            QVERIFY2(iface->role() != QAccessible::CheckBox,
                     qPrintable(iface->text(QAccessible::Name)));
            objects.append(iface->object());
        }
        // The casts give the list one element type, which a braced list of different widget
        // pointers would not have.
        for (QWidget* shown :
             {static_cast<QWidget*>(tip.cmdNextTip), static_cast<QWidget*>(tip.cmdOK),
              static_cast<QWidget*>(tip.Picture1), static_cast<QWidget*>(tip.Label1),
              static_cast<QWidget*>(tip.lblTipText)})
            QVERIFY(objects.contains(shown));
        QVERIFY(!objects.contains(tip.chkLoadTipsAtStartup));
        // Leaving a child out must not shift the numbering: child(i) and indexOfChild have to
        // agree for each remaining position.
        for (int i = 0; i < window->childCount(); ++i)
            QCOMPARE(window->indexOfChild(window->child(i)), i);
    }

    void statisticsWindow() {
        VelmoraForm& w = form<VelmoraForm>();
        w.Show();
        // Pairs each field with the caption of the label beside it, spelled as on the form,
        // including the colon where the label has one.
        const QList<std::pair<FittingTextBox*, QString>> fields = {
            {w.usrtxt, "User Name :"},
            {w.TotalPhysicalMemorytxt, "Total Physical Memory (Bytes)"},
            {w.TotalAvailableMemorytxt, "Total Available Memory (Bytes)"},
            {w.TotalDiskSpacetxt, "Total Disk Space (Bytes)"},
            {w.TotalFreeDiskSpacetxt, "Total Free Disk Space (Bytes)"},
            {w.CurrentDrivetxt, "Current Drive"},
            {w.ScreenResolutiontxt, "Screen Resolution"},
            {w.Colorstxt, "Number of Colors :"},
            {w.TVMtxt, "Total Virtual Memory (Bytes)"},
            {w.TAVMtxt, "Total Available Virtual Memory (Bytes)"},
            {w.OperatingSystemtxt, "Operating System"},
            {w.Versiontxt, "Version"},
            {w.BuildNumbertxt, "Build Number"},
            {w.ServicePacktxt, "Service Pack"},
            {w.Processortxt, "Processor"},
            {w.KTtxt, "No. of Function Keys in your Keyboard :"},
            {w.SysColtxt, "Number of System Colors :"}};
        // Starts with the four controls that are neither fields nor labels; the loops below add
        // the rest.
        QList<QWidget*> controls{w.window(), w.showcommand, w.Line1, w.Line3};
        for (const auto& [field, caption] : fields) {
            QCOMPARE(accessible(field, QAccessible::Name), caption);
            controls << field;
        }
        for (QLabel* label : w.window()->findChildren<QLabel*>())
            controls << label;
        // 4 other controls, 17 fields and 17 labels make 38. A control added to or dropped from
        // the window's labels changes the sum, so the lists here must be kept in step with the
        // form.
        QCOMPARE(controls.size(), 4 + 17 + 17);
        QCOMPARE(QAccessible::queryAccessibleInterface(w.window())->role(), QAccessible::Window);
        for (QWidget* line : {w.Line1, w.Line3})
            QCOMPARE(QAccessible::queryAccessibleInterface(line)->role(), QAccessible::Separator);
        QCOMPARE(accessible(w.window(), QAccessible::Name), QString("Velmora"));
        // Runs before the button is pressed, so the fields must have a description even before
        // statistics are asked for.
        verifyNamedAndDescribed(controls);
        QCOMPARE(accessible(w.showcommand, QAccessible::Name), QString("Show Statistics"));
        w.showcommand->click();
        // The click changes the button's caption, and its name has to follow.
        QCOMPARE(accessible(w.showcommand, QAccessible::Name), QString("Refresh"));
        // A field reads its value as its text.
        QAccessibleInterface* user = QAccessible::queryAccessibleInterface(w.usrtxt);
        QVERIFY(user->textInterface() != nullptr);
        QCOMPARE(user->textInterface()->text(0, user->textInterface()->characterCount()),
                 QString("tester"));
        // The area that scrolls the readings is named too.
        verifyNamedAndDescribed({static_cast<QWidget*>(w.scroller), w.client});
    }

    // A reading or caption too long for its box is cut on the screen, never for a screen
    // reader: the field's text and description and the label's name are whole.
    void longTextsReadWhole() {
        // 198 characters are meant to overflow both the field and the splash label; the isElided
        // checks confirm that they do.
        const QString name(198, u'q');
        r->queries.setUserName(name.toStdString());
        VelmoraForm& w = form<VelmoraForm>();
        w.Show();
        w.showcommand->click();
        // Without a cut on the screen, the comparisons below would prove nothing about texts that
        // are too long.
        QVERIFY(w.usrtxt->isElided());
        QAccessibleInterface* user = QAccessible::queryAccessibleInterface(w.usrtxt);
        // The name still comes from the label, while the long value appears in the text and the
        // description.
        QCOMPARE(user->text(QAccessible::Name), QString("User Name :"));
        QCOMPARE(user->textInterface()->text(0, user->textInterface()->characterCount()), name);
        QCOMPARE(user->text(QAccessible::Description), name);

        RunTime::start(&VelmoraModule::Main);
        frmSplash& s = form<frmSplash>();
        QVERIFY(s.lblLicenseTo->isElided());
        // A label has no caption beside it, so its own full text serves as both name and
        // description.
        QCOMPARE(accessible(s.lblLicenseTo, QAccessible::Name), "LicenseTo : " + name);
        QCOMPARE(accessible(s.lblLicenseTo, QAccessible::Description), "LicenseTo : " + name);
    }
};

// The test class has Q_OBJECT and is defined in a .cpp, so its generated moc code has to be
// included after it.
QTEST_MAIN(Accessibility)
#include "tst_accessibility.moc"
