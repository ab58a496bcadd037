#include "forms/IdleWork.h"
#include "tests/support/Contrast.h"
#include "tests/support/StatisticsFixture.h"

#include <QApplication>
#include <QClipboard>
#include <QFrame>
#include <QLabel>
#include <QMenu>
#include <QScopeGuard>
#include <QScrollArea>
#include <QScrollBar>
#include <QSet>
#include <QTest>
#include <QTextDocument>
#include <cmath>
#include <cstring>
#include <limits>
#include <map>

using namespace velmora;

namespace {

using velmora::test::contrast;

// Returns the text boxes in the order in which a press fills them, so lists built from it can be
// compared with that order. A name without a matching child would put a null pointer in the list,
// and the callers use the entries unchecked.
QList<FittingTextBox*> boxes(VelmoraForm& f) {
    QList<FittingTextBox*> all;
    for (const QString& name : test::WriteOrder)
        all.append(f.window()->findChild<FittingTextBox*>(name));
    return all;
}

// Counts the tooltip changes of the object it watches.
class ToolTipChanges : public QObject {
public:
    int count = 0;

protected:
    // Returning false lets the event go on to the box, so watching does not alter what is watched.
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() == QEvent::ToolTipChange)
            ++count;
        return false;
    }
};

// Notes the state of the window when it is first displayed.
class FirstShowWatcher : public QObject {
public:
    // Set by the first Show and tested before each later one, so a second display cannot overwrite
    // what was noted.
    bool seen = false;
    QString caption;
    QStringList texts;

protected:
    // The filter sits on the application, so it sees the events of all objects and has to pick the
    // window out. It runs before the window handles its Show, which makes the noted texts those of
    // the very first display.
    bool eventFilter(QObject* watched, QEvent* event) override {
        VelmoraForm& f = form<VelmoraForm>();
        if (!seen && event->type() == QEvent::Show && watched == f.window()) {
            seen = true;
            caption = f.showcommand->text();
            for (FittingTextBox* box : boxes(f))
                texts.append(box->text());
        }
        return false;
    }
};

} // namespace

class StatisticsWindow : public test::StatisticsTest {
    Q_OBJECT
private slots:
    void firstDisplayIsEmptyAndReadsShowStatistics() {
        // The watcher must be in place before the window is asked for, as that call already shows
        // it; installed later, it would miss the event.
        FirstShowWatcher watcher;
        qApp->installEventFilter(&watcher);
        VelmoraForm& f = r->window();
        qApp->removeEventFilter(&watcher);
        QVERIFY(watcher.seen);
        QCOMPARE(watcher.caption, QString("Show Statistics"));
        QCOMPARE(watcher.texts, QStringList(QList<QString>(17, QString())));
        // Opening asks the system nothing by itself. The rehearsal comes with idle time, which
        // this test does not wait for.
        QVERIFY(r->queries.calls.empty());
        QVERIFY(f.window()->isVisible());
    }

    void window() {
        VelmoraForm& f = r->window();
        QWidget* w = f.window();
        QCOMPARE(w->windowTitle(), QString("Velmora"));
        // The window fills the screen although it lacks a maximize button, so the state and the
        // button hint are checked apart.
        QVERIFY(w->windowState() & Qt::WindowMaximized);
        QVERIFY(!(w->windowFlags() & Qt::WindowMaximizeButtonHint));
        QVERIFY(w->windowFlags() & Qt::WindowMinimizeButtonHint);
        QVERIFY(w->windowFlags() & Qt::WindowCloseButtonHint);
        QVERIFY(!w->windowIcon().isNull());
        // While the window is maximized its current size is the screen's; the designed size
        // survives as the normal geometry, which a restore would use.
        QCOMPARE(w->normalGeometry().size(), twips::size(4680, 3195));
    }

    void controls_data() {
        // The name serves both as row name and as the object name by which the control is found.
        // Places are given in twips, twentieths of a point, and turned into pixels as the row is
        // added.
        QTest::addColumn<QString>("name");
        QTest::addColumn<QRect>("place");
        QTest::addColumn<QString>("caption"); // labels only
        QTest::addColumn<double>("points");   // text boxes only

        // The 0.0 only fills the points column, which is not compared for a label.
        const auto label = [](const char* name, int l, int t, int w, int h, const char* text) {
            QTest::newRow(name) << name << twips::rect(l, t, w, h) << text << 0.0;
        };
        // The caption column stays empty for a box. Its size is 12 points unless a row says
        // otherwise, as the user name's does with 13.5.
        const auto box = [](const char* name, int l, int t, int w, int h, double points = 12) {
            QTest::newRow(name) << name << twips::rect(l, t, w, h) << QString() << points;
        };
        label("Label1", 120, 360, 1215, 375, "User Name :");
        box("usrtxt", 1560, 240, 5295, 615, 13.5);
        label("Label2", 120, 1200, 1215, 495, "Total Physical Memory (Bytes)");
        box("TotalPhysicalMemorytxt", 1560, 1080, 2055, 615);
        label("Label4", 120, 2040, 1215, 495, "Total Available Memory (Bytes)");
        box("TotalAvailableMemorytxt", 1560, 1920, 2055, 615);
        label("Label6", 120, 2880, 1215, 495, "Total Disk Space (Bytes)");
        box("TotalDiskSpacetxt", 1560, 2760, 2055, 615);
        label("Label8", 120, 3720, 1215, 375, "Total Free Disk Space (Bytes)");
        box("TotalFreeDiskSpacetxt", 1560, 3600, 2055, 615);
        label("Label10", 120, 4560, 1215, 375, "Current Drive");
        box("CurrentDrivetxt", 1560, 4440, 735, 615);
        label("Label12", 120, 5640, 1215, 375, "Screen Resolution");
        box("ScreenResolutiontxt", 1560, 5520, 2175, 615);
        label("Label13", 120, 6480, 1335, 375, "Number of Colors :");
        box("Colorstxt", 1560, 6360, 2175, 615);
        label("Label17", 3840, 1200, 1215, 495, "Total Virtual Memory (Bytes)");
        box("TVMtxt", 5280, 1080, 2055, 615);
        label("Label16", 3840, 1920, 1215, 615, "Total Available Virtual Memory (Bytes)");
        box("TAVMtxt", 5280, 1920, 2055, 615);
        label("Label3", 7800, 1200, 1215, 375, "Operating System");
        box("OperatingSystemtxt", 9360, 1080, 2295, 615);
        label("Label5", 7800, 2040, 1215, 375, "Version");
        box("Versiontxt", 9360, 1920, 2295, 615);
        label("Label7", 7800, 2880, 1215, 375, "Build Number");
        box("BuildNumbertxt", 9360, 2760, 2295, 615);
        label("Label9", 7800, 3720, 1215, 375, "Service Pack");
        box("ServicePacktxt", 9360, 3600, 2295, 615);
        label("Label11", 7800, 4560, 1215, 375, "Processor");
        box("Processortxt", 9360, 4440, 2295, 615);
        label("Label15", 7800, 5520, 1215, 615, "No. of Function Keys in your Keyboard :");
        box("KTtxt", 9360, 5520, 2295, 615);
        label("Label14", 7800, 6480, 1335, 375, "Number of System Colors :");
        box("SysColtxt", 9360, 6360, 2295, 615);
        // The button's empty caption and zero size are fillers; the test compares just its place
        // and its focus policy.
        QTest::newRow("showcommand")
            << "showcommand" << twips::rect(3360, 7440, 4455, 735) << QString() << 0.0;
    }
    void controls() {
        QFETCH(QString, name);
        QFETCH(QRect, place);
        QFETCH(QString, caption);
        QFETCH(double, points);
        QWidget* control = r->window().window()->findChild<QWidget*>(name);
        QVERIFY(control != nullptr);
        QCOMPARE(control->geometry(), place);
        // The control's type selects the checks: label, text box, or else the button. A box of the
        // wrong class would land in the last branch and fail there for not taking Tab.
        if (auto* label = qobject_cast<QLabel*>(control)) {
            // A colon after a blank stays with its word: the blank shows as a no-break space.
            QCOMPARE(QString(label->text()).replace(QChar::Nbsp, u' '), caption);
            QVERIFY(label->wordWrap());
            QVERIFY(label->alignment() & Qt::AlignLeft);
        } else if (auto* box = dynamic_cast<FittingTextBox*>(control)) {
            QVERIFY(!box->isEnabled());
            QVERIFY(box->isReadOnly());
            QCOMPARE(box->focusPolicy(), Qt::NoFocus);
            // QFont reports the family that was asked for, not the one found on the machine, so
            // this holds where the font is not installed.
            QCOMPARE(box->font().family(), QString("MS Sans Serif"));
            QCOMPARE(box->font().pointSizeF(), points);
            QVERIFY(box->font().bold());
            QVERIFY(box->text().isEmpty());
        } else {
            QCOMPARE(control->focusPolicy() & Qt::TabFocus, Qt::TabFocus);
        }
    }

    // The seventeen captions share one size, the largest at which each fits whole.
    void captionsShareOneSize() {
        VelmoraForm& f = r->window();
        const QList<FittingLabel*> labels = f.client->findChildren<FittingLabel*>();
        QCOMPARE(labels.size(), 17);
        const double shared = labels.constFirst()->font().pointSizeF();
        // The shared size lies between the smallest allowed, 7 points, and the designed 8.
        QVERIFY(shared >= 7.0 && shared <= 8.0);
        qInfo("the captions share %.2f pt", shared);
        // To show that no larger size would do, the captions are tried half a point up. At a
        // shared 7.5, for instance, at least one of them must fail to fit at 8.
        bool oneWouldNotFit = false;
        QFont larger = labels.constFirst()->font();
        larger.setPointSizeF(shared + 0.5);
        for (FittingLabel* label : labels) {
            QCOMPARE(label->font().pointSizeF(), shared);
            QVERIFY2(!label->isElided(), qPrintable(label->objectName()));
            QVERIFY(label->fitsWhole(label->font()));
            oneWouldNotFit = oneWouldNotFit || !label->fitsWhole(larger);
        }
        // At 8 points the designed size is reached and there is nothing larger to rule out, so the
        // second condition is needed only below it.
        QVERIFY(shared == 8.0 || oneWouldNotFit);
    }

    void linesCrossTheWindow_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<int>("y");
        QTest::newRow("Line1") << "Line1" << 5280;
        QTest::newRow("Line3") << "Line3" << 7320;
    }
    void linesCrossTheWindow() {
        QFETCH(QString, name);
        QFETCH(int, y);
        VelmoraForm& f = r->window();
        // The lines take their width from the window, whose final size arrives with queued events,
        // so those are handled before measuring.
        test::processQueued();
        auto* line = f.window()->findChild<QFrame*>(name);
        QVERIFY(line != nullptr);
        QCOMPARE(line->height(), 3);
        // From the window's left edge to its right, whatever the window's width.
        QCOMPARE(line->x(), 0);
        // The lines lie on the canvas and not in the centred client area, so they are compared
        // with the canvas's width.
        QCOMPARE(line->width(), f.canvas->width());
        QVERIFY(line->width() >= twips::toPixelsX(11880));
        // The line's y counts from the canvas; taking off the client's y gives its height within
        // the design, where the expected value is stated.
        const int top = line->y() - f.client->y();
        // The three pixels must cover the designed row. If y came to pixel 352, the top could be
        // 350, 351 or 352, and 349 or 353 would fail.
        QVERIFY(top <= twips::toPixelsY(y) && top + 3 > twips::toPixelsY(y));
    }

    void tabOrderFollowsTabIndexes() {
        VelmoraForm& f = r->window();
        // Tab indexes 0 to 34 in order; 0 is Label1.
        const QStringList expected = {"Label1",
                                      "usrtxt",
                                      "showcommand",
                                      "Label2",
                                      "Label3",
                                      "Label4",
                                      "Label5",
                                      "Label6",
                                      "Label7",
                                      "Label8",
                                      "Label9",
                                      "Label10",
                                      "Label11",
                                      "Label12",
                                      "Label13",
                                      "TotalPhysicalMemorytxt",
                                      "TotalAvailableMemorytxt",
                                      "TotalDiskSpacetxt",
                                      "TotalFreeDiskSpacetxt",
                                      "CurrentDrivetxt",
                                      "ScreenResolutiontxt",
                                      "Colorstxt",
                                      "OperatingSystemtxt",
                                      "Versiontxt",
                                      "BuildNumbertxt",
                                      "ServicePacktxt",
                                      "Processortxt",
                                      "SysColtxt",
                                      "KTtxt",
                                      "Label14",
                                      "Label15",
                                      "TAVMtxt",
                                      "TVMtxt",
                                      "Label16",
                                      "Label17"};
        // Qt's focus chain links all widgets, also those that take no focus, so labels and
        // disabled boxes can be walked in it. The 35 steps must meet exactly these names in a row:
        // a stray widget in between shifts the rest and fails.
        QWidget* w = f.Label1;
        QStringList walked;
        for (int i = 0; i < expected.size(); ++i, w = w->nextInFocusChain())
            walked.append(w->objectName());
        QCOMPARE(walked, expected);
    }

    void firstPressShowsBothBoxesBeforeFilling() {
        VelmoraForm& f = r->window();
        QList<QStringList> textsWhileBoxUp;
        // The hook runs while a box is up, so it catches what the window shows behind it. One list
        // of texts is added for each box.
        r->run.messages.onShow = [&](const test::MessageRecorder::Box&) {
            QStringList texts;
            for (FittingTextBox* box : boxes(f))
                texts.append(box->text());
            textsWhileBoxUp.append(texts);
        };
        QStringList written;
        // The signal comes when a text really changes. Starting from empty boxes, the list
        // therefore shows the order of filling and would also show a box that changed twice.
        for (FittingTextBox* box : boxes(f))
            connect(box, &QLineEdit::textChanged, this,
                    [&written, box] { written.append(box->objectName()); });
        QString captionAtLastQuery;
        // The system colour is the last thing asked for, so the caption noted here belongs to the
        // end of the gathering.
        r->queries.getSysColor = [&](std::int32_t) {
            captionAtLastQuery = f.showcommand->text();
            return 255u;
        };

        r->press();

        QCOMPARE(r->run.messages.boxes.size(), 2);
        QCOMPARE(r->run.messages.boxes[0].text, QString("The name of this computer is --> MYPC"));
        QCOMPARE(r->run.messages.boxes[0].style, vbInformation);
        QCOMPARE(r->run.messages.boxes[1].text,
                 QString("Your temporary windows directory is --->C:\\WINDOWS\\system32"));
        QCOMPARE(r->run.messages.boxes[1].style, vbInformation);
        const QStringList empty(QList<QString>(17, QString()));
        // Two entries, both all empty: neither box came up after a reading had been written.
        QCOMPARE(textsWhileBoxUp, QList<QStringList>({empty, empty}));
        QCOMPARE(written, test::WriteOrder);
        // The caption still has its first value at the last query, so it changes after the
        // gathering and not at the click.
        QCOMPARE(captionAtLastQuery, QString("Show Statistics"));
        QCOMPARE(f.showcommand->text(), QString("Refresh"));
        // The first two calls supply the texts of the two boxes; the rest are the gatherers'. The
        // disk calls use C:\, the drive derived from the program's own path. Both disk calls
        // appear, the one for byte counts ahead of the one for clusters.
        const std::vector<std::string> calls = {"GetComputerNameA",
                                                "GetSystemDirectoryA",
                                                "GetUserNameA",
                                                "GlobalMemoryStatus",
                                                "GetDeviceCaps",
                                                "DriveOf C:\\TOOLS\\VELMORA",
                                                "GetDiskFreeSpaceExA C:\\",
                                                "GetDiskFreeSpaceA C:\\",
                                                "GetVersionExA",
                                                "GetSystemInfo",
                                                "GetKeyboardType",
                                                "GetSysColor"};
        QCOMPARE(r->queries.calls, calls);
    }

    // Once the window is first on screen, the first press is rehearsed in idle time: the
    // readings are fitted against this machine, and nothing of it is seen. The boxes stay
    // empty, no box or error is shown, the gatherers' fields stay as they were; the press
    // then shows and reports everything itself. Once a press has begun, nothing is rehearsed.
    void firstPressIsRehearsedUnseen_data() {
        QTest::addColumn<bool>("overflow");
        QTest::addColumn<bool>("pressedFirst");
        QTest::newRow("every reading answers") << false << false;
        QTest::newRow("a reading fails") << true << false;
        QTest::newRow("pressed before idle time") << false << true;
    }
    void firstPressIsRehearsedUnseen() {
        QFETCH(bool, overflow);
        QFETCH(bool, pressedFirst);
        r->diskBytes = test::StatisticsRun::DiskBytes{4096, 8192, 4096};
        // Names of Windows' own length: the two that step down and the one that is elided.
        r->version.dwMajorVersion = 123456789;
        std::strcpy(r->version.szCSDVersion, "Service Pack 4 with a long name for its box");
        if (overflow)
            r->memory.dwTotalPhys = std::numeric_limits<std::uint64_t>::max();
        VelmoraForm& f = r->window();
        QVERIFY(QTest::qWaitForWindowExposed(f.window()));
        if (pressedFirst)
            r->press();
        const std::vector<std::string> callsBefore = r->queries.calls;
        const int boxesBefore = int(r->run.messages.boxes.size());
        for (int turn = 0;
             turn < 1000 && (r->queries.calls.size() == callsBefore.size() || IdleWork::pending());
             ++turn)
            test::processQueued();
        QVERIFY(!IdleWork::pending());
        QCOMPARE(int(r->run.messages.boxes.size()), boxesBefore);
        if (pressedFirst) {
            QCOMPARE(r->queries.calls, callsBefore);
            return;
        }
        const std::vector<std::string> rehearsed = {"GetUserNameA",
                                                    "GlobalMemoryStatus",
                                                    "GetDeviceCaps",
                                                    "DriveOf C:\\TOOLS\\VELMORA",
                                                    "GetDiskFreeSpaceExA C:\\",
                                                    "GetVersionExA",
                                                    "GetSystemInfo",
                                                    "GetKeyboardType",
                                                    "GetSysColor"};
        const std::vector<std::string> expected =
            overflow
                ? std::vector<std::string>{"GetUserNameA",  "GlobalMemoryStatus", "GetVersionExA",
                                           "GetSystemInfo", "GetKeyboardType",    "GetSysColor"}
                : rehearsed;
        QCOMPARE(r->queries.calls, expected);
        for (FittingTextBox* box : boxes(f)) {
            QVERIFY2(box->text().isEmpty(), qPrintable(box->objectName()));
            QCOMPARE(box->font(), box->designedFont());
            QVERIFY(box->toolTip().isEmpty());
        }
        for (std::size_t i = 0; i < design::FieldCount; ++i)
            QVERIFY2(!f.reading(i), design::Fields[i].box.name);
        QCOMPARE(f.showcommand->text(), QString("Show Statistics"));
        QVERIFY(!f.copyReadings->isEnabled());
        QVERIFY(!VelmoraModule::DiskReadInBytes);
        QCOMPARE(VelmoraModule::TotalNumberOfBytes, std::uint64_t(0));
        QCOMPARE(VelmoraModule::SysInfo.dwProcessorType, std::uint32_t(0));
        QCOMPARE(f.SysColorValue, 0);
        QCOMPARE(f.FunctionKeyCount, std::int16_t(0));

        r->press();
        QCOMPARE(r->run.messages.boxes.size(), overflow ? 3 : 2);
        if (overflow)
            QCOMPARE(r->run.messages.boxes[2].style, vbCritical);
        QCOMPARE(f.usrtxt->text(), QString("alice"));
        QCOMPARE(f.Versiontxt->text(), QString("123456789.0"));
        QVERIFY(f.ServicePacktxt->isElided() ||
                f.ServicePacktxt->font() != f.ServicePacktxt->designedFont());
        QCOMPARE(f.KTtxt->text(), QString("12"));
        QCOMPARE(f.FunctionKeyCount, std::int16_t(12));
    }

    void laterPressesRewriteWithoutBoxes() {
        VelmoraForm& f = r->window();
        r->press();
        // The first press has logged its own calls, so the log is emptied to leave those of the
        // later presses.
        r->queries.calls.clear();
        r->queries.setUserName("bob");
        // The answers change after the first press, so a box that kept its old text would be
        // noticed.
        r->memory.dwTotalPhys = 1000;
        r->colours = 16;
        r->totalClusters = 2000;
        r->version.dwBuildNumber = 2222;
        r->processorType = 486;
        r->functionKeys = 24;
        r->sysColor = 255;

        // The second round checks that "Refresh" leads to another press of the same kind, with the
        // box count still at the first press's two.
        for (int press = 0; press < 2; ++press) {
            r->press();
            QCOMPARE(r->run.messages.boxes.size(), 2);
            QCOMPARE(f.showcommand->text(), QString("Refresh"));
            QCOMPARE(f.usrtxt->text(), QString("bob"));
            QCOMPARE(f.TotalPhysicalMemorytxt->text(), QString("1,000"));
            QCOMPARE(f.Colorstxt->text(), QString("16"));
            // 2000 clusters give 8,192,000 bytes, hence 4096 bytes for each cluster in the
            // fixture's answers.
            QCOMPARE(f.TotalDiskSpacetxt->text(), QString("8,192,000"));
            QCOMPARE(f.BuildNumbertxt->text(), QString("2222"));
            // The build of 2222 names nothing on platform 1; here the platform is NT, for which
            // the build is not looked at.
            QCOMPARE(f.OperatingSystemtxt->text(), QString("Windows NT"));
            QCOMPARE(f.Processortxt->text(), QString("Intel 486"));
            QCOMPARE(f.KTtxt->text(), QString("24"));
            QCOMPARE(f.SysColtxt->text(), QString("255"));
        }
        // Compared with a first press, the calls for the computer name and the system folder are
        // gone, as their boxes are not shown again.
        const std::vector<std::string> onePress = {"GetUserNameA",
                                                   "GlobalMemoryStatus",
                                                   "GetDeviceCaps",
                                                   "DriveOf C:\\TOOLS\\VELMORA",
                                                   "GetDiskFreeSpaceExA C:\\",
                                                   "GetDiskFreeSpaceA C:\\",
                                                   "GetVersionExA",
                                                   "GetSystemInfo",
                                                   "GetKeyboardType",
                                                   "GetSysColor"};
        // The exact list for two presses shows that each one asks everything anew and keeps no
        // answer from the one before.
        std::vector<std::string> twoPresses = onePress;
        twoPresses.insert(twoPresses.end(), onePress.begin(), onePress.end());
        QCOMPARE(r->queries.calls, twoPresses);
    }

    // The caption is the state that chooses between a first and a later press, and it is compared
    // exactly. A difference in case, a trailing blank or an access key mark is enough to make the
    // press do nothing.
    void foreignCaptionDoesNothing_data() {
        QTest::addColumn<QString>("caption");
        QTest::newRow("access key") << "&Show Statistics";
        QTest::newRow("lower case") << "show statistics";
        QTest::newRow("trailing blank") << "Refresh ";
        QTest::newRow("lower refresh") << "refresh";
        QTest::newRow("empty") << "";
        QTest::newRow("other") << "Go";
    }
    void foreignCaptionDoesNothing() {
        QFETCH(QString, caption);
        VelmoraForm& f = r->window();
        f.showcommand->setText(caption);
        r->press();
        QVERIFY(r->queries.calls.empty());
        // No error is reported either: an unknown caption is passed over in silence and left as it
        // is.
        QVERIFY(r->run.messages.boxes.isEmpty());
        QCOMPARE(f.showcommand->text(), caption);
        for (FittingTextBox* box : boxes(f))
            QVERIFY(box->text().isEmpty());
    }

    // Each gatherer writes the boxes the design says it fills, and no other.
    void eachGathererFillsItsBoxes_data() {
        QTest::addColumn<int>("gatherer");
        QTest::newRow("UserName") << int(design::Gatherer::UserName);
        QTest::newRow("SystemInformation") << int(design::Gatherer::SystemInformation);
        QTest::newRow("VersionInformation") << int(design::Gatherer::VersionInformation);
        QTest::newRow("KeyboardType") << int(design::Gatherer::KeyboardType);
        QTest::newRow("SystemColors") << int(design::Gatherer::SystemColors);
    }
    void eachGathererFillsItsBoxes() {
        QFETCH(int, gatherer);
        VelmoraForm& f = r->window();
        QSet<QString> written;
        for (FittingTextBox* box : boxes(f))
            connect(box, &QLineEdit::textChanged, this,
                    [&written, box] { written.insert(box->objectName()); });
        const std::map<design::Gatherer, void (VelmoraForm::*)()> gatherers = {
            {design::Gatherer::UserName, &VelmoraForm::UserName},
            {design::Gatherer::SystemInformation, &VelmoraForm::SystemInformation},
            {design::Gatherer::VersionInformation, &VelmoraForm::VersionInformation},
            {design::Gatherer::KeyboardType, &VelmoraForm::KeyboardType},
            {design::Gatherer::SystemColors, &VelmoraForm::SystemColors}};
        (f.*gatherers.at(design::Gatherer(gatherer)))();
        QSet<QString> designed;
        for (const design::Field& field : design::Fields)
            if (field.filledBy == design::Gatherer(gatherer))
                designed.insert(field.box.name);
        QCOMPARE(written, designed);
        QVERIFY(r->run.messages.boxes.isEmpty());
    }

    // What the copy and the readings printed on a command line read is what the boxes show,
    // also for a box a failing press left as it was.
    void theReadingsAreWhatTheBoxesShow_data() {
        QTest::addColumn<bool>("keysOverflow");
        QTest::newRow("every gatherer answers") << false;
        QTest::newRow("the keyboard's count overflows") << true;
    }
    void theReadingsAreWhatTheBoxesShow() {
        QFETCH(bool, keysOverflow);
        VelmoraForm& f = r->window();
        for (std::size_t i = 0; i < design::FieldCount; ++i)
            QVERIFY(!f.reading(i));
        if (keysOverflow)
            r->functionKeys = 32768;
        r->press();
        QStringList lines = f.Readings().split(u'\n');
        QCOMPARE(lines.size(), int(design::FieldCount) + 3);
        QCOMPARE(lines.takeLast(), QString());
        for (std::size_t i = 0; i < design::FieldCount; ++i) {
            const QString box = f.boxes[i]->text();
            // The rest of that press did not run: its boxes stay empty, and none is kept.
            const bool reached =
                !keysOverflow || (design::Fields[i].filledBy != design::Gatherer::KeyboardType &&
                                  design::Fields[i].filledBy != design::Gatherer::SystemColors);
            QCOMPARE(bool(f.reading(i)), reached);
            QCOMPARE(f.reading(i) ? f.reading(i)->text : QString(), box);
            QVERIFY2(lines[int(i)].endsWith(": " + box), qPrintable(lines[int(i)]));
        }
        QCOMPARE(f.KTtxt->text(), keysOverflow ? QString() : QString("12"));
    }

    // The gatherers of a first press read the same without the window, which stays unloaded:
    // the readings printed on a command line are the ones a press shows.
    void aPressWithoutTheWindowReadsTheSame() {
        VelmoraForm& f = form<VelmoraForm>();
        f.gather(VelmoraForm::Press::First);
        QVERIFY(!f.isLoaded());
        QVERIFY(QApplication::topLevelWidgets().isEmpty());
        QCOMPARE(r->run.messages.boxes.size(), 2);
        const QString unseen = f.Readings();
        const std::vector<std::string> calls = r->queries.calls;

        // The same machine, read again by the window's first press.
        r.reset();
        r = std::make_unique<test::StatisticsRun>();
        r->press();
        QCOMPARE(form<VelmoraForm>().Readings(), unseen);
        QCOMPARE(r->queries.calls, calls);
        QVERIFY(unseen.startsWith("User Name: alice\n"));
    }

    void closingEndsTheProgram_data() {
        QTest::addColumn<int>("presses");
        QTest::newRow("never pressed") << 0;
        QTest::newRow("pressed once") << 1;
        QTest::newRow("pressed twice") << 2;
    }
    void closingEndsTheProgram() {
        QFETCH(int, presses);
        VelmoraForm& f = r->window();
        for (int i = 0; i < presses; ++i)
            r->press();
        // Checked before closing, so that the end can be put down to the close and not to a press.
        QVERIFY(!RunTime::hasEnded());
        f.window()->close();
        QVERIFY(RunTime::hasEnded());
        // Quit is asked for once, however many presses came before.
        QCOMPARE(r->run.quitCalls, 1);
    }

    void textThatDoesNotFitStepsTheFontDown() {
        VelmoraForm& f = r->window();
        FittingTextBox* box = f.TotalDiskSpacetxt;
        // Nineteen characters, too wide for this box at its designed 12 points.
        box->setFittedText("140,737,488,351,232");
        QVERIFY(box->font().pointSizeF() < 12);
        QVERIFY(box->font().pointSizeF() >= 7);
        QCOMPARE(box->font().family(), QString("MS Sans Serif"));
        QVERIFY(box->font().bold());
        QVERIFY(!box->isElided());
        QCOMPARE(box->shownText(), box->text());
        // The width is measured in the font finally chosen, so this shows that the text fits and
        // not merely that the font shrank.
        QVERIFY(QFontMetricsF(box->font()).horizontalAdvance(box->text()) <= box->roomForText());
        // One step larger would not have fitted.
        QFont larger = box->font();
        // Half a point is the step of the search. Had it settled on 9, the text would have to
        // overflow at 9.5; otherwise the font was reduced further than needed.
        larger.setPointSizeF(larger.pointSizeF() + 0.5);
        QVERIFY(QFontMetricsF(larger).horizontalAdvance(box->text()) > box->roomForText());

        box->setFittedText("1,000");
        // A short reading brings the full 12 points back, so fitting starts from the designed size
        // and not from the one last used.
        QCOMPARE(box->font().pointSizeF(), 12.0);

        // A reading that fits, after one that fitted too, leaves the tooltip alone (and the
        // description with it): each change of them is an event a screen reader hears.
        const QString described = box->accessibleDescription();
        // The filter goes in after "1,000" was set and comes out right after "2,000", so it counts
        // the changes of that one reading.
        ToolTipChanges changes;
        box->installEventFilter(&changes);
        box->setFittedText("2,000");
        box->removeEventFilter(&changes);
        QCOMPARE(changes.count, 0);
        QCOMPARE(box->accessibleDescription(), described);
    }

    // The readings of a press share one size, the largest at which the short ones fit their
    // boxes on one line; a longer reading takes two lines before it takes a smaller size.
    void readingsShareOneSize_data() {
        QTest::addColumn<std::uint64_t>("totalVirtual");
        QTest::addColumn<QString>("servicePack");
        QTest::addColumn<bool>("stepsDown");
        QTest::addColumn<bool>("wraps");
        QTest::newRow("all fit at the designed size")
            << std::uint64_t(2147352576) << "SP3" << false << false;
        QTest::newRow("a 47-bit address space steps them all down")
            << std::uint64_t(140737488351232) << "SP3" << true << false;
        QTest::newRow("a distribution's name takes two lines")
            << std::uint64_t(2147352576) << "Debian GNU/Linux 12 (bookworm)" << false << true;
        QTest::newRow("both") << std::uint64_t(140737488351232) << "Debian GNU/Linux 12 (bookworm)"
                              << true << true;
    }
    void readingsShareOneSize() {
        QFETCH(std::uint64_t, totalVirtual);
        QFETCH(QString, servicePack);
        QFETCH(bool, stepsDown);
        QFETCH(bool, wraps);
        r->memory.dwTotalVirtual = totalVirtual;
        r->memory.dwAvailVirtual = totalVirtual / 2;
        std::strcpy(r->version.szCSDVersion, servicePack.toLatin1().constData());
        VelmoraForm& f = r->window();
        r->press();
        const QFont shared = f.TVMtxt->sharedFont();
        QCOMPARE(shared.pointSizeF() < 12, stepsDown);
        double lowest = 1e9, highest = 0;
        for (FittingTextBox* box : boxes(f)) {
            QVERIFY2(!box->isElided(), qPrintable(box->objectName()));
            // What is shown on one line fits its box as drawn, whatever the sizes were
            // reckoned from: hinting makes widths grow unevenly with the size.
            if (!box->isWrapped())
                QVERIFY2(QFontMetricsF(box->font(), box).horizontalAdvance(box->text()) <=
                             box->roomForText() + 0.01,
                         qPrintable(box->objectName() + u' ' + box->text()));
            // The user name's larger design included: one size for all.
            if (box != f.ServicePacktxt || !wraps)
                QCOMPARE(box->font().pointSizeF(), shared.pointSizeF());
            lowest = std::min(lowest, QFontMetricsF(box->font()).height());
            highest = std::max(highest, QFontMetricsF(box->font()).height());
        }
        QCOMPARE(f.ServicePacktxt->isWrapped(), wraps);
        QCOMPARE(f.ServicePacktxt->shownText(), servicePack);
        // One size to the eye: no reading's lines much lower than another's.
        QVERIFY2(lowest / highest >= 0.75, qPrintable(QString::number(lowest / highest)));

        // A later press whose readings all fit again gives the designed size back.
        r->memory.dwTotalVirtual = r->memory.dwAvailVirtual = 2147352576;
        std::strcpy(r->version.szCSDVersion, "SP3");
        r->press();
        for (FittingTextBox* box : boxes(f)) {
            QCOMPARE(box->font().pointSizeF(), 12.0);
            QVERIFY(!box->isWrapped());
        }
    }

    // Below three quarters of the other readings' size a reading no longer looks of one size
    // with them: what does not fit then is elided in the middle, and the whole reading stays
    // the box's text, tooltip and description.
    void textThatStillDoesNotFitIsElidedInTheMiddle() {
        VelmoraForm& f = r->window();
        FittingTextBox* box = f.CurrentDrivetxt;
        const QString described = box->accessibleDescription();
        const QString reading = "/media/alice/STICK";
        box->setFittedText(reading);
        QCOMPARE(box->text(), reading);
        // At the smallest size a reading takes beside the others, 9 pt beside 12 pt.
        QCOMPARE(box->font().pointSizeF(), 9.0);
        QVERIFY(box->isElided());
        const QString shown = box->shownText();
        const qsizetype mark = shown.indexOf(QChar(0x2026));
        QVERIFY2(mark > 0 && mark < shown.size() - 1, qPrintable(shown));
        QVERIFY(reading.startsWith(shown.first(mark)));
        QVERIFY(reading.endsWith(shown.sliced(mark + 1)));
        QVERIFY(QFontMetricsF(box->font()).horizontalAdvance(shown) <= box->roomForText());
        QTextDocument tip;
        tip.setHtml(box->toolTip());
        QCOMPARE(tip.toPlainText(), reading);
        QCOMPARE(box->accessibleDescription(), reading);

        // A reading that fits again takes back the designed look.
        box->setFittedText("C:");
        QVERIFY(!box->isElided());
        QCOMPARE(box->shownText(), QString("C:"));
        QCOMPARE(box->font().pointSizeF(), 12.0);
        QVERIFY(box->toolTip().isEmpty());
        QCOMPARE(box->accessibleDescription(), described);
    }

    // The boxes stay disabled, yet their text, the palette's own text colour, stands out from
    // their background by 7:1 at least (WCAG AAA) in the window's palette, light or dark, as
    // set and as drawn.
    void readingsAreLegible_data() {
        QTest::addColumn<QPalette>("palette");
        QTest::newRow("default palette") << QApplication::palette();
        QPalette dark;
        // Setting a role without a group sets it for all groups, so the disabled colours further
        // down must come after these or they would be overwritten.
        dark.setColor(QPalette::Window, QColor(53, 53, 53));
        dark.setColor(QPalette::WindowText, QColor(240, 240, 240));
        dark.setColor(QPalette::Base, QColor(35, 35, 35));
        dark.setColor(QPalette::Text, QColor(240, 240, 240));
        dark.setColor(QPalette::Button, QColor(53, 53, 53));
        dark.setColor(QPalette::ButtonText, QColor(240, 240, 240));
        dark.setColor(QPalette::Disabled, QPalette::Base, QColor(53, 53, 53));
        // By the WCAG formula this grey on the disabled base of 53 has a contrast of about 2:1,
        // while 240 on the same base has nearly 11:1. A box that took the disabled text colour
        // would therefore fail the limit of 7.
        dark.setColor(QPalette::Disabled, QPalette::Text, QColor(100, 100, 100));
        dark.setColor(QPalette::Disabled, QPalette::WindowText, QColor(100, 100, 100));
        QTest::newRow("dark palette") << dark;
    }
    void readingsAreLegible() {
        QFETCH(QPalette, palette);
        const QPalette before = QApplication::palette();
        QApplication::setPalette(palette);
        // The palette belongs to the whole application. The guard puts it back even when a failing
        // check leaves the function early, so later tests are not affected.
        const auto restore = qScopeGuard([&] { QApplication::setPalette(before); });
        VelmoraForm& f = r->window();
        r->press();
        for (FittingTextBox* box : boxes(f)) {
            const QString who = box->objectName();
            const QPalette& p = box->palette();
            // The boxes are disabled, so the disabled group is the one they are drawn with.
            const QColor text = p.color(QPalette::Disabled, QPalette::Text);
            const QColor background = p.color(QPalette::Disabled, QPalette::Base);
            // The background has to stay the palette's own: legibility comes from the text colour
            // and not from a changed base.
            QCOMPARE(background, palette.color(QPalette::Disabled, QPalette::Base));
            const double set = contrast(text, background);
            QVERIFY2(set >= 7, qPrintable(QString("%1: %2:1").arg(who).arg(set)));
            QVERIFY(!box->isEnabled());
            // As drawn: the most distinct pixel of the text against the box's inside.
            const QImage drawn = box->grab().toImage();
            // Four pixels are taken off each side to leave the frame out, whose colours would
            // otherwise count as text.
            const QRect inside = box->rect().adjusted(4, 4, -4, -4);
            // The right edge at mid-height is taken as bare background. The comparison that
            // follows confirms it, and fails if text reaches that far.
            const QColor ground = drawn.pixelColor(inside.right(), inside.center().y());
            QCOMPARE(ground.rgb(), background.rgb());
            // Smoothing blends the edges of letters with the background, so the strongest pixel is
            // what counts. The search starts from 1, the ratio of two equal colours.
            double most = 1;
            for (int y = inside.top(); y <= inside.bottom(); ++y)
                for (int x = inside.left(); x <= inside.right(); ++x)
                    most = std::max(most, contrast(drawn.pixelColor(x, y), ground));
            QVERIFY2(most >= 7, qPrintable(QString("%1 drawn at %2:1").arg(who).arg(most)));
        }
    }

    // After the first press, Ctrl+C and the background's context menu put the seventeen
    // readings on the clipboard, with the computer name and the system folder the press
    // showed; before it there is nothing to copy, and the clipboard keeps what it had.
    void copyPutsTheReadingsOnTheClipboard_data() {
        QTest::addColumn<bool>("pressed");
        QTest::newRow("after a press") << true;
        QTest::newRow("before any press") << false;
    }
    void copyPutsTheReadingsOnTheClipboard() {
        QFETCH(bool, pressed);
        VelmoraForm& f = r->window();
        if (pressed)
            r->press();
        // The captions as they are copied, without the " :" that some labels show on screen. Index
        // i belongs to entry i of the list of fields, so the two lists must be changed together.
        const QStringList captions = {"User Name",
                                      "Total Physical Memory (Bytes)",
                                      "Total Available Memory (Bytes)",
                                      "Total Disk Space (Bytes)",
                                      "Total Free Disk Space (Bytes)",
                                      "Current Drive",
                                      "Screen Resolution",
                                      "Number of Colors",
                                      "Total Virtual Memory (Bytes)",
                                      "Total Available Virtual Memory (Bytes)",
                                      "Operating System",
                                      "Version",
                                      "Build Number",
                                      "Service Pack",
                                      "Processor",
                                      "No. of Function Keys in your Keyboard",
                                      "Number of System Colors"};
        const QList<FittingTextBox*> fields = {f.usrtxt,
                                               f.TotalPhysicalMemorytxt,
                                               f.TotalAvailableMemorytxt,
                                               f.TotalDiskSpacetxt,
                                               f.TotalFreeDiskSpacetxt,
                                               f.CurrentDrivetxt,
                                               f.ScreenResolutiontxt,
                                               f.Colorstxt,
                                               f.TVMtxt,
                                               f.TAVMtxt,
                                               f.OperatingSystemtxt,
                                               f.Versiontxt,
                                               f.BuildNumbertxt,
                                               f.ServicePacktxt,
                                               f.Processortxt,
                                               f.KTtxt,
                                               f.SysColtxt};
        // Stays empty when nothing was pressed, and the window's own text must then be empty as
        // well.
        QString expected;
        if (pressed) {
            for (int i = 0; i < captions.size(); ++i)
                expected += captions[i] + ": " + fields[i]->text() + "\n";
            expected += "Computer Name: MYPC\nSystem Folder: C:\\WINDOWS\\system32\n";
            // The expected text is built from the boxes themselves, so the literal start and end
            // make sure that those hold the scripted values: 5 bytes of available memory, for
            // instance, appear as "005".
            QVERIFY(expected.startsWith("User Name: alice\nTotal Physical Memory (Bytes): "
                                        "134,217,728\nTotal Available Memory (Bytes): 005\n"));
            QVERIFY(expected.endsWith("No. of Function Keys in your Keyboard: 12\n"
                                      "Number of System Colors: 13158600\n"
                                      "Computer Name: MYPC\n"
                                      "System Folder: C:\\WINDOWS\\system32\n"));
        }
        QCOMPARE(f.Readings(), expected);
        QCOMPARE(f.copyReadings->isEnabled(), pressed);
        // What the clipboard holds after a copy: the readings, or what it had before.
        const QString after = pressed ? expected : QString("before");

        QClipboard* clipboard = QApplication::clipboard();
        // A known text goes in first, so a copy that did nothing can be told from one that put
        // empty text there.
        clipboard->setText("before");
        // A shortcut works in the active window, so the window is activated and waited for before
        // the keys are sent.
        f.window()->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(f.window()));
        QTest::keyClick(f.window(), Qt::Key_C, Qt::ControlModifier);
        QCOMPARE(clipboard->text(), after);

        // The context menu comes up wherever the window's background is clicked: on a label,
        // on a box (disabled) and on the area around the controls.
        const QList<QWidget*> places = {f.Label5, f.TotalDiskSpacetxt, f.client};
        for (QWidget* place : places) {
            // Put back for each place, or the text copied from the place before would hide a menu
            // that copies nothing.
            clipboard->setText("before");
            // The centre of the client area may lie on a control, so a point near its corner is
            // used for the bare background.
            const QPoint at = place == f.client ? QPoint(2, 2) : place->rect().center();
            QContextMenuEvent click(QContextMenuEvent::Mouse, at, place->mapToGlobal(at));
            QApplication::sendEvent(place, &click);
            // The menu is found as the open popup right after the event returns, so it must be
            // shown without waiting for a choice.
            auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
            QVERIFY2(menu != nullptr, qPrintable(place->objectName()));
            QCOMPARE(menu->actions().size(), 1);
            QAction* copy = menu->actions().constFirst();
            QCOMPARE(copy->text(), QString("Copy Readings"));
            QCOMPARE(copy->isEnabled(), pressed);
            // A disabled action does nothing when triggered, which leaves "before" on the
            // clipboard where no press was made.
            copy->trigger();
            // Closed before the next round, so that the popup found there belongs to the next
            // place.
            menu->close();
            QCOMPARE(clipboard->text(), after);
        }
    }

    // The button is the only control that takes the focus; the boxes stay disabled.
    void onlyTheButtonTakesTheFocus() {
        VelmoraForm& f = r->window();
        r->press();
        QStringList focusable;
        // The search covers every descendant, including the scroll area and its bars, so none of
        // these may take the focus either. A widget without a name is listed by its class, to make
        // a failure readable.
        for (QWidget* w : f.window()->findChildren<QWidget*>())
            if (w->focusPolicy() != Qt::NoFocus)
                focusable << (w->objectName().isEmpty() ? w->metaObject()->className()
                                                        : w->objectName());
        QCOMPARE(focusable, QStringList{"showcommand"});
        for (FittingTextBox* box : boxes(f))
            QVERIFY(!box->isEnabled());
    }

    // With room on the screen the designed client area stands centred in the window, the
    // controls where the design puts them in it, the lines across the whole window, and
    // nothing scrolls.
    void withRoomTheDesignStandsCentred() {
        VelmoraForm& f = r->window();
        QWidget* w = f.window();
        // The maximized size arrives from the window system, and the scroll bars follow it.
        test::processQueued();
        // A second turn handles what the first one queued in its wake, so the bars have settled
        // before anything is measured.
        test::processQueued();
        QVERIFY(w->width() >= f.client->width() && w->height() >= f.client->height());
        // The spare room is halved in whole pixels: with 9 to spare, 4 go to the left and 5 to the
        // right.
        const QPoint corner((w->width() - f.client->width()) / 2,
                            (w->height() - f.client->height()) / 2);
        // Without spare room in at least one direction, the corner would be (0, 0) and the
        // comparison would say nothing about centring.
        QVERIFY2(corner.x() > 0 || corner.y() > 0, "the window has more room than the design");
        QCOMPARE(f.client->mapTo(w, QPoint(0, 0)), corner);
        // Geometry is relative to the parent, so the controls keep their designed places while the
        // client area as a whole is moved.
        QCOMPARE(f.usrtxt->geometry(), twips::rect(1560, 240, 5295, 615));
        QCOMPARE(f.showcommand->geometry(), twips::rect(3360, 7440, 4455, 735));
        // Each line is checked against the window's edges across and against the design's y down,
        // as it belongs to both.
        for (const auto& [line, y] : {std::pair{f.Line1, 5280}, std::pair{f.Line3, 7320}}) {
            QCOMPARE(line->mapTo(w, QPoint(0, 0)).x(), 0);
            QCOMPARE(line->width(), w->width());
            const int top = line->y() - f.client->y();
            QVERIFY(top <= twips::toPixelsY(y) && top + 3 > twips::toPixelsY(y));
        }
        QVERIFY(!f.scroller->horizontalScrollBar()->isVisible());
        QVERIFY(!f.scroller->verticalScrollBar()->isVisible());
    }

    // Enter and the keypad's Enter press the focused button, as Space does; the button has
    // the focus when the window opens.
    void enterPressesTheFocusedButton_data() {
        QTest::addColumn<int>("key");
        QTest::addColumn<bool>("keypad");
        QTest::newRow("Enter") << int(Qt::Key_Return) << false;
        // The keypad's key carries the keypad modifier, as a real keyboard sends it, so a test for
        // no modifiers at all would wrongly refuse it.
        QTest::newRow("keypad Enter") << int(Qt::Key_Enter) << true;
        QTest::newRow("Space") << int(Qt::Key_Space) << false;
    }
    void enterPressesTheFocusedButton() {
        QFETCH(int, key);
        QFETCH(bool, keypad);
        VelmoraForm& f = r->window();
        f.window()->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(f.window()));
        // Checked before any key is sent and without a click, so the focus comes from opening the
        // window.
        QCOMPARE(QApplication::focusWidget(), f.showcommand);
        QTest::keyClick(f.showcommand, Qt::Key(key), keypad ? Qt::KeypadModifier : Qt::NoModifier);
        // Two boxes are what one first press shows, so the key was taken once.
        QCOMPARE(r->run.messages.boxes.size(), 2);
        QCOMPARE(f.showcommand->text(), QString("Refresh"));
        QVERIFY(!f.usrtxt->text().isEmpty());
        // A modified Enter is not a press.
        QTest::keyClick(f.showcommand, Qt::Key(key), Qt::ControlModifier);
        QCOMPARE(r->run.messages.boxes.size(), 2);
    }
};

// Widgets, fonts and the clipboard are in use, so the tests run under a full QApplication.
QTEST_MAIN(StatisticsWindow)
#include "tst_statisticswindow.moc"
