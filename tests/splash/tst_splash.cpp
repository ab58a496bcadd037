#include "controls/FittingLabel.h"
#include "forms/IdleWork.h"
#include "forms/Twips.h"
#include "notes/frmTip.h"
#include "splash/frmSplash.h"
#include "startup/VelmoraModule.h"
#include "tests/support/MessageRecorder.h"
#include "tests/support/ScriptedSystemQueries.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QGroupBox>
#include <QLabel>
#include <QPointer>
#include <QScreen>
#include <QTest>
#include <QTextDocument>
#include <QTimer>

using namespace velmora;

// The splash names the platform of the build.
#ifdef _WIN32
static const char* const PlatformLine = "Platform : Windows 9x / NT";
#else
static const char* const PlatformLine = "Platform : Linux";
#endif

namespace {

// A label's text as read: the no-break space that keeps a colon with the word before it is a
// blank.
QString shownText(const QLabel* label) {
    // The replacement works on a copy, so the label keeps its no-break spaces and the expected
    // strings can be written with ordinary ones.
    return QString(label->text()).replace(QChar::Nbsp, u' ');
}

// Notes the product label's text when the splash window is first displayed.
class FirstShowWatcher : public QObject {
public:
    // Stays null if the splash window is never shown, which then fails the comparison with the
    // product name.
    QString seen;
    int shows = 0;

protected:
    // Installed on the application, this sees the events of every object, so it asks for the form
    // anew each time and returns false to let each event go on to its receiver.
    bool eventFilter(QObject* watched, QEvent* event) override {
        frmSplash& splash = form<frmSplash>();
        // The order of the conditions matters: the counter moves only for a Show event of the
        // splash window itself. A second show would raise it to 2 but leave the noted text as it
        // was at the first.
        if (event->type() == QEvent::Show && watched == splash.window() && shows++ == 0)
            seen = splash.lblProductName->text();
        return false;
    }
};

} // namespace

class Splash : public QObject {
    Q_OBJECT
private:
    // Both objects are made in init() and deleted in cleanup(), which QtTest calls even after a
    // failed check, so nothing scripted or recorded carries over to the next test or data row.
    test::RunFixture* run = nullptr;
    ScopedScriptedQueries* queries = nullptr;

    frmSplash& startSplash() {
        RunTime::start(&VelmoraModule::Main);
        return form<frmSplash>();
    }

private slots:
    void init() {
        run = new test::RunFixture;
        queries = new ScopedScriptedQueries;
        queries->setUserName("alice");
    }
    void cleanup() {
        // Deleted in the reverse order of their creation, so the scripted queries go while the run
        // fixture still exists.
        delete queries;
        delete run;
    }

    void productNameBeforeFirstVisible() {
        FirstShowWatcher watcher;
        // The filter has to be in place before the start, because the window is already visible
        // when startSplash() returns.
        qApp->installEventFilter(&watcher);
        frmSplash& splash = startSplash();
        qApp->removeEventFilter(&watcher);
        QVERIFY(splash.window()->isVisible());
        QCOMPARE(watcher.shows, 1);
        QCOMPARE(watcher.seen, QString("Velmora"));
    }

    void timerTicksOnceAfter9000msAndOpensNotes() {
        frmSplash& splash = startSplash();
        QVERIFY(splash.Timer1->isActive());
        QCOMPARE(splash.Timer1->interval(), 9000);
        // A coarse timer may fire 5 % early; the splash's must not.
        QCOMPARE(splash.Timer1->timerType(), Qt::PreciseTimer);
        // The timer is a repeating one, so a single tick is not given by its kind; it depends on
        // the timer being stopped or destroyed by the first tick.
        QVERIFY(!splash.Timer1->isSingleShot());
        // A guarded pointer, since the timer may be destroyed during the test; it turns null then,
        // where a plain pointer would dangle.
        QPointer<QTimer> timer = splash.Timer1;

        // Emits the signal by name. Timer and test share a thread, so the call is direct and the
        // tick's handler has finished when it returns, without a wait of 9 s.
        QVERIFY(QMetaObject::invokeMethod(timer, "timeout"));
        QVERIFY(!splash.isLoaded());
        QVERIFY(form<frmTip>().isLoaded());
        // Right after the tick the timer may be gone or merely stopped, as its deletion can be
        // deferred; only after the queued events have run must it be gone.
        QVERIFY(!timer || !timer->isActive());
        test::processQueued();
        QVERIFY(timer.isNull()); // the timer went with its window: no second tick
        QCOMPARE(run->quitCalls, 0);
    }

    void aSecondLoadStartsItsOwnTimer() {
        frmSplash& splash = startSplash();
        QVERIFY(QMetaObject::invokeMethod(splash.Timer1, "timeout"));
        QVERIFY(!splash.isLoaded());
        // Lets the deferred deletion of the first window finish before the form is loaded again.
        // The form object itself outlives its window, so the same reference serves for the second
        // load.
        test::processQueued();
        splash.Show();
        QVERIFY(splash.isLoaded());
        QVERIFY(splash.Timer1->isActive());
    }

    void keysAndClicksChangeNothing() {
        frmSplash& splash = startSplash();
        QWidget* window = splash.window();
        for (int key : {Qt::Key_Escape, Qt::Key_Return, Qt::Key_Space, Qt::Key_A})
            QTest::keyClick(window, Qt::Key(key));
        QTest::mouseClick(splash.client, Qt::LeftButton);
        QTest::mouseDClick(splash.lblProductName, Qt::LeftButton);
        QTest::mouseClick(splash.imgLogo, Qt::RightButton);
        // A reaction that was only queued by the input, such as a deferred close, gets its chance
        // to run before the checks.
        test::processQueued();
        QVERIFY(splash.isLoaded());
        QVERIFY(window->isVisible());
        QVERIFY(splash.Timer1->isActive());
        QCOMPARE(shownText(splash.lblLicenseTo), QString("LicenseTo : alice"));
    }

    void windowHasNoTitleBarAndStaysOutOfTaskBar() {
        frmSplash& splash = startSplash();
        const Qt::WindowFlags flags = splash.window()->windowFlags();
        QVERIFY(flags.testFlag(Qt::FramelessWindowHint));
        // The window type is a value spread over several bits, not one flag, so the masked part is
        // compared as a whole.
        QCOMPARE(flags & Qt::WindowType_Mask, Qt::SplashScreen);
        QVERIFY(splash.window()->windowTitle().isEmpty());
    }

    // The pointers are read from the cursor theme once the splash is first on screen; what
    // the splash leaves to idle time reads nothing of the machine and shows no other window.
    void oncePaintedTheHourglass() {
        frmSplash& splash = startSplash();
        QVERIFY(QTest::qWaitForWindowExposed(splash.window()));
        // Waits for two things, an empty idle queue and the wait cursor. The cap of 1000 turns
        // makes a state that never comes fail in the checks below instead of hanging the test.
        for (int turn = 0; turn < 1000 && (IdleWork::pending() ||
                                           splash.window()->cursor().shape() != Qt::WaitCursor);
             ++turn)
            test::processQueued();
        QVERIFY(!IdleWork::pending());
        QCOMPARE(splash.window()->cursor().shape(), Qt::WaitCursor);
        // A child without a cursor of its own would inherit the window's hourglass, so an arrow
        // here shows that these two have theirs set.
        QCOMPARE(splash.lblLicenseTo->cursor().shape(), Qt::ArrowCursor);
        QCOMPARE(splash.Frame1->cursor().shape(), Qt::ArrowCursor);
        QCOMPARE(queries->calls, std::vector<std::string>{"GetUserNameA"});
        QVERIFY(run->messages.boxes.isEmpty());
        for (QWidget* window : QApplication::topLevelWidgets())
            QVERIFY2(window == splash.window() || !window->isVisible(),
                     qPrintable(window->metaObject()->className()));
        QVERIFY(splash.Timer1->isActive());
        QVERIFY(splash.isLoaded());
    }

#ifdef Q_OS_LINUX
    // The splash and the work done while it waits are painted and done on the program's own
    // thread, with no image plugin: its frame and pictures are drawn, not read from files.
    void paintedAndPreparedWithoutThreadsOrImagePlugins() {
        // That folder has one entry per thread. The count also takes in the "." and ".." entries,
        // which does no harm because only two counts are compared.
        const auto threads = [] { return QDir(QStringLiteral("/proc/self/task")).count(); };
        const auto imagePluginsMapped = [] {
            QFile maps(QStringLiteral("/proc/self/maps"));
            return maps.open(QIODevice::ReadOnly) && maps.readAll().contains("/imageformats/");
        };
        // Checked before the start too, so that a plugin found afterwards can only have come in
        // with the splash.
        QVERIFY(!imagePluginsMapped());
        const auto before = threads();
        frmSplash& splash = startSplash();
        QVERIFY(QTest::qWaitForWindowExposed(splash.window()));
        // Renders the window and its children into a pixmap, so anything that painting would load
        // is loaded before the checks.
        splash.window()->grab();
        for (int turn = 0; turn < 1000 && IdleWork::pending(); ++turn)
            test::processQueued();
        QVERIFY(!IdleWork::pending());
        QCOMPARE(threads(), before);
        QVERIFY(!imagePluginsMapped());
    }
#endif

    // No title bar and no state but the normal one: whatever a window manager does to the
    // splash, it comes back centred, at its size.
    void windowManagerChangesAreUndone_data() {
        QTest::addColumn<int>("states");
        QTest::addColumn<QPoint>("movedBy");
        QTest::newRow("maximised") << int(Qt::WindowMaximized) << QPoint();
        QTest::newRow("minimised") << int(Qt::WindowMinimized) << QPoint();
        QTest::newRow("full screen") << int(Qt::WindowFullScreen) << QPoint();
        // The null point in the other rows marks them as state changes; this row alone has an
        // offset and so takes the move branch.
        QTest::newRow("moved") << int(Qt::WindowNoState) << QPoint(-60, 45);
    }

    void windowManagerChangesAreUndone() {
        QFETCH(int, states);
        QFETCH(QPoint, movedBy);
        frmSplash& splash = startSplash();
        QWidget* window = splash.window();
        test::processQueued();
        const QRect placed = window->frameGeometry();
        const QRect area = QGuiApplication::primaryScreen()->availableGeometry();
        // QRect::center() works in whole pixels: a span from 0 to 3 has its centre at 1, not 1.5.
        // Two centred rectangles can therefore differ by one pixel.
        const QPoint off = placed.center() - area.center();
        QVERIFY(qAbs(off.x()) <= 1 && qAbs(off.y()) <= 1);

        if (movedBy.isNull())
            window->setWindowState(Qt::WindowStates(states));
        else
            window->move(window->pos() + movedBy);
        test::processQueued();
        // A correction that is itself queued while the first round handles the change needs a
        // second round to run.
        test::processQueued();
        QVERIFY(window->isVisible());
        QCOMPARE(window->windowState(), Qt::WindowNoState);
        QCOMPARE(window->frameGeometry(), placed);
        QVERIFY(splash.Timer1->isActive());
    }

    void geometryFollowsTwips_data() {
        QTest::addColumn<QString>("control");
        QTest::addColumn<QRect>("designed"); // twips
        QTest::addColumn<bool>("sizesToText");
        QTest::newRow("Frame1") << "Frame1" << QRect(150, 60, 7080, 4050) << false;
        QTest::newRow("imgLogo") << "imgLogo" << QRect(360, 795, 1815, 2385) << false;
        QTest::newRow("lblLicenseTo") << "lblLicenseTo" << QRect(120, 240, 6855, 255) << false;
        QTest::newRow("lblCompanyProduct")
            << "lblCompanyProduct" << QRect(2475, 705, 3030, 240) << true;
        QTest::newRow("lblProductName") << "lblProductName" << QRect(2520, 1140, 1950, 615) << true;
        QTest::newRow("lblPlatform") << "lblPlatform" << QRect(2790, 2340, 4065, 360) << true;
        QTest::newRow("lblVersion") << "lblVersion" << QRect(2775, 2700, 2040, 285) << true;
        QTest::newRow("lblCopyright") << "lblCopyright" << QRect(3600, 3060, 3255, 255) << false;
        QTest::newRow("lblCompany") << "lblCompany" << QRect(3600, 3390, 3135, 255) << false;
        QTest::newRow("lblWarning") << "lblWarning" << QRect(150, 3660, 6495, 315) << false;
    }

    void geometryFollowsTwips() {
        QFETCH(QString, control);
        QFETCH(QRect, designed);
        QFETCH(bool, sizesToText);
        frmSplash& splash = startSplash();
        const double dpiX = QGuiApplication::primaryScreen()->logicalDotsPerInchX();
        const double dpiY = QGuiApplication::primaryScreen()->logicalDotsPerInchY();
        // There are 1440 twips to an inch. At 96 dpi a pixel is 15 twips, so 150 gives 10; at 120
        // dpi it is 12 twips, so 150 gives 12.5 and is rounded to 13.
        auto px = [](int t, double dpi) { return qRound(t * dpi / 1440.0); };

        QCOMPARE(splash.client->size(), QSize(px(7380, dpiX), px(4245, dpiY)));
        // The data rows can carry only names, so this maps them to the live widgets; a name that
        // is not listed yields null and fails the check below.
        const QMap<QString, QWidget*> controls{{"Frame1", splash.Frame1},
                                               {"imgLogo", splash.imgLogo},
                                               {"lblLicenseTo", splash.lblLicenseTo},
                                               {"lblCompanyProduct", splash.lblCompanyProduct},
                                               {"lblProductName", splash.lblProductName},
                                               {"lblPlatform", splash.lblPlatform},
                                               {"lblVersion", splash.lblVersion},
                                               {"lblCopyright", splash.lblCopyright},
                                               {"lblCompany", splash.lblCompany},
                                               {"lblWarning", splash.lblWarning}};
        QWidget* widget = controls.value(control);
        QVERIFY(widget);
        const QRect g = widget->geometry();
        // Position and size are each rounded on their own, so the right edge follows from the
        // rounded left and width, not from a rounded sum of twips.
        const QRect placed(px(designed.x(), dpiX), px(designed.y(), dpiY),
                           px(designed.width(), dpiX), px(designed.height(), dpiY));
        QCOMPARE(g.top(), placed.top());
        if (!sizesToText) {
            QCOMPARE(g, placed);
            return;
        }
        // A label that sizes itself keeps the edge it is aligned to, and stays in the frame.
        QCOMPARE(g.size(), widget->sizeHint());
        // At 96 dpi lblPlatform's design box starts at 186 and is 271 wide, so its right edge is
        // 456. If right-aligned, it must end there however wide its text is; otherwise its left
        // edge stays at 186.
        if (static_cast<QLabel*>(widget)->alignment() & Qt::AlignRight)
            QCOMPARE(g.right(), placed.right());
        else
            QCOMPARE(g.left(), placed.left());
        QVERIFY(splash.Frame1->contentsRect().contains(g));
    }

    // A licensee line too long for its box is shown smaller, then cut with a mark, and read
    // whole by a screen reader and in the tooltip; a short one is shown as it stands.
    void longLicenseeLine_data() {
        QTest::addColumn<int>("length");
        QTest::addColumn<bool>("elided");
        QTest::addColumn<QString>("name");
        QTest::newRow("short name") << 5 << false << QString();
        QTest::newRow("name of 198 characters") << 198 << true << QString();
        QTest::newRow("name with markup") << 0 << false << QString("<b>eve</b>");
    }
    void longLicenseeLine() {
        QFETCH(int, length);
        QFETCH(bool, elided);
        QFETCH(QString, name);
        // The length counts only when no name is given, so the markup row's 0 is never used.
        if (name.isEmpty())
            name = QString(length, u'w');
        // Replaces the name set by init(), and must come before the start, when the line is
        // filled.
        queries->setUserName(name.toStdString());
        frmSplash& splash = startSplash();
        FittingLabel* line = splash.lblLicenseTo;
        const QString whole = "LicenseTo : " + name;
        QCOMPARE(line->caption(), whole);
        QCOMPARE(line->isElided(), elided);
        // Holds for short and long names alike: the font and the text give way, never the box.
        QCOMPARE(line->geometry().size(), twips::size(6855, 255));
        QCOMPARE(line->accessibleName(), whole);
        if (!elided) {
            // Shown as it stands: a name is never read as markup.
            QCOMPARE(line->textFormat(), Qt::PlainText);
            QCOMPARE(shownText(line), whole);
            QCOMPARE(line->font().pointSizeF(), 8.25);
            QVERIFY(line->toolTip().isEmpty());
            return;
        }
        QCOMPARE(line->font().pointSizeF(), 7.0);
        QVERIFY(shownText(line).startsWith("LicenseTo : www"));
        QVERIFY(line->text().endsWith(QChar(0x2026)));
        QCOMPARE(line->accessibleDescription(), whole);
        // The tooltip is rich text, so it is turned back into plain text before the comparison;
        // escaped characters and markup then do not count as differences.
        QTextDocument tip;
        tip.setHtml(line->toolTip());
        QCOMPARE(tip.toPlainText(), whole);
        // The line that is shown still fits its box.
        QVERIFY(line->minimumSizeHint().width() <= line->width());
        // Were the text to wrap at this width, the height needed would grow past the box.
        QVERIFY(line->heightForWidth(line->width()) <= line->height());
    }

    void texts() {
        frmSplash& splash = startSplash();
        QCOMPARE(splash.lblPlatform->text(), QString(PlatformLine));
        QCOMPARE(splash.lblVersion->text(), QString("Version        : 1.0.0"));
        QCOMPARE(splash.lblLicenseTo->alignment() & Qt::AlignHorizontal_Mask, Qt::AlignRight);
        QCOMPARE(splash.lblProductName->palette().color(QPalette::WindowText), QColor(0, 0, 255));
        QCOMPARE(splash.lblCompanyProduct->palette().color(QPalette::WindowText),
                 QColor(255, 0, 0));
        QCOMPARE(splash.lblProductName->font().pointSizeF(), 26.25);
        QVERIFY(splash.lblProductName->font().bold());
        QVERIFY(splash.lblCompanyProduct->font().italic());
        QCOMPARE(splash.lblProductName->font().family(), QString("Arial"));
        // Each line must be one word, a colon between blanks and then some text, so a label with
        // nothing after its colon fails.
        for (QLabel* line : {splash.lblCopyright, splash.lblCompany, splash.lblWarning})
            QVERIFY2(shownText(line).contains(QRegularExpression("^\\w+ : \\S")),
                     qPrintable(line->text()));
    }
};

// Widgets need a QApplication, which this main function creates before it runs the tests.
QTEST_MAIN(Splash)
#include "tst_splash.moc"
