#include "forms/Form.h"
#include "forms/IdleWork.h"
#include "forms/RunTime.h"
#include "system/core/Checked.h"
#include "tests/support/MessageRecorder.h"

#include <QAccessible>
#include <QApplication>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QTest>
#include <QTimer>
#include <QVBoxLayout>
#include <QWidget>
#include <QWindow>
#include <functional>

using namespace velmora;
using velmora::test::processQueued;

namespace {

// A window that counts how often it was displayed and painted.
class CountingWindow : public QWidget {
public:
    int shown = 0;
    int paints = 0;

protected:
    void showEvent(QShowEvent* event) override {
        ++shown;
        QWidget::showEvent(event);
    }
    void paintEvent(QPaintEvent*) override { ++paints; }
};

// Forms whose handlers the test sets. Two types, so that two forms can be loaded at once.
template <int N> class ScriptedForm : public Form {
public:
    std::function<void(ScriptedForm&)> onLoad;
    std::function<void(ScriptedForm&)> onUnload;
    std::function<void(ScriptedForm&)> onFirstPaint;
    inline static int loads = 0;
    inline static int unloads = 0;
    inline static int terminates = 0;
    inline static int everShown = 0;
    inline static int firstPaints = 0;
    std::function<void(ScriptedForm&)> onEvent;
    CountingWindow* counting = nullptr;
    // Whether a scroll area covers the whole window, as the statistics window's does.
    bool covered = false;

    ~ScriptedForm() override = default;
    // An event handler of the form's own, run through RunTime::handler.
    void Event() {
        if (onEvent)
            onEvent(*this);
    }

protected:
    QWidget* createWindow() override {
        counting = new CountingWindow;
        QObject::connect(counting, &QObject::destroyed, [] {});
        if (covered) {
            auto* layout = new QVBoxLayout(counting);
            layout->setContentsMargins(0, 0, 0, 0);
            auto* scroller = new QScrollArea;
            scroller->setFrameShape(QFrame::NoFrame);
            layout->addWidget(scroller);
        }
        return counting;
    }
    void Form_Load() override {
        ++loads;
        if (onLoad)
            onLoad(*this);
    }
    void Form_Unload() override {
        ++unloads;
        if (counting)
            everShown += counting->shown;
        if (onUnload)
            onUnload(*this);
    }
    void Form_Terminate() override { ++terminates; }
    void afterFirstPaint() override {
        ++firstPaints;
        if (onFirstPaint)
            onFirstPaint(*this);
    }
};

using FormA = ScriptedForm<1>;
using FormB = ScriptedForm<2>;

template <class F> void resetCounts() {
    F::loads = F::unloads = F::terminates = F::everShown = F::firstPaints = 0;
}

} // namespace

class WindowRunTime : public QObject {
    Q_OBJECT
private slots:
    void init() {
        resetCounts<FormA>();
        resetCounts<FormB>();
    }

    void formUnloadedInItsLoadIsNeverDisplayed() {
        test::RunFixture run;
        FormA& a = form<FormA>();
        a.onLoad = [](FormA& self) { self.Unload(); };
        RunTime::start([&] { a.Show(); });
        QCOMPARE(FormA::loads, 1);
        QCOMPARE(FormA::unloads, 1);
        QCOMPARE(FormA::everShown, 0);
        QVERIFY(!a.isLoaded());
        processQueued();
        QCOMPARE(run.quitCalls, 1); // nothing loaded: the program ends
        QCOMPARE(run.quitCode, 0);
    }

    void handlerMayUnloadLastWindowAndShowAnother() {
        test::RunFixture run;
        RunTime::start([] { form<FormA>().Show(); });
        processQueued();
        QCOMPARE(run.quitCalls, 0);

        RunTime::guard([] {
            form<FormA>().Unload();
            QCOMPARE(RunTime::loadedForms(), 0);
            form<FormB>().Show();
        });
        processQueued();
        QCOMPARE(run.quitCalls, 0);
        QVERIFY(form<FormB>().window()->isVisible());

        RunTime::guard([] { form<FormB>().Unload(); });
        processQueued();
        QCOMPARE(run.quitCalls, 1);
    }

    void lifetimeWaitsForTheHandlerBehindAMessageBox() {
        test::RunFixture run;
        RunTime::start([] { form<FormA>().Show(); });
        // The box's own event loop runs while the handler has no window loaded.
        run.messages.onShow = [](const test::MessageRecorder::Box&) { processQueued(); };
        RunTime::guard([] {
            form<FormA>().Unload();
            RunTime::MsgBox("between", vbInformation);
            form<FormB>().Show();
        });
        QCOMPARE(run.quitCalls, 0);
        processQueued();
        QCOMPARE(run.quitCalls, 0);
    }

    // Qt's default ends the event loop when the last window closes. Here a window unloads and
    // shows another whose load handler lets an error escape, as the splash hands over to the
    // notes dialog: the error's box is the last window up, and closing it must not end the
    // program, which lives while a form is loaded.
    void closingAMessageBoxNeverEndsTheProgram() {
        RunTime::reset(); // real message boxes; the lifetime rule ends the event loop
        QObject context;
        int boxes = 0;
        bool stillRunning = false;
        FormA& a = form<FormA>();
        a.onLoad = [](FormA&) { throw std::runtime_error("failed while loading"); };
        RunTime::start([] { form<FormB>().Show(); });
        QTimer::singleShot(0, &context, [&] {
            // Runs inside the box's own event loop.
            QTimer::singleShot(0, &context, [&] {
                if (QWidget* box = QApplication::activeModalWidget()) {
                    ++boxes;
                    box->close();
                }
            });
            RunTime::guard([&] {
                form<FormB>().Unload();
                a.Show();
            });
            // Two turns of the event loop later, after anything the closing box queued, a quit
            // included, has been handled.
            QMetaObject::invokeMethod(
                &context,
                [&] {
                    QMetaObject::invokeMethod(
                        &context,
                        [&] {
                            stillRunning = true;
                            RunTime::guard([&] { a.Unload(); });
                        },
                        Qt::QueuedConnection);
                },
                Qt::QueuedConnection);
        });
        // Only reached when the test fails: the loop would otherwise run for ever.
        QTimer::singleShot(10000, &context, [] { QCoreApplication::exit(2); });
        QCOMPARE(QApplication::exec(), 0);
        QCOMPARE(boxes, 1);
        QVERIFY(stillRunning);
        QVERIFY(!a.isLoaded());
        RunTime::reset();
    }

    void showingAShownFormChangesNothing() {
        test::RunFixture run;
        FormA& a = form<FormA>();
        a.Show();
        QWidget* window = a.window();
        window->move(40, 50);
        const QRect before = window->geometry();
        a.Show();
        QCOMPARE(a.window(), window);
        QCOMPARE(window->geometry(), before);
        QCOMPARE(FormA::loads, 1);
        QCOMPARE(a.counting->shown, 1);
    }

    void unloadDestroysWindowAndCloseBoxUnloads() {
        test::RunFixture run;
        FormA& a = form<FormA>();
        a.Show();
        QPointer<QWidget> window = a.window();
        window->close();
        QCOMPARE(FormA::unloads, 1);
        QVERIFY(!a.isLoaded());
        processQueued();
        QVERIFY(window.isNull());
        // Loading again builds a new window.
        a.Show();
        QCOMPARE(FormA::loads, 2);
        QVERIFY(a.window() != nullptr);
    }

    // The window's work that can wait runs once per load, after the window's first paint
    // and not inside it, and lets the idle work start.
    void afterFirstPaintRunsOnceAfterThePaint() {
        test::RunFixture run;
        FormA& a = form<FormA>();
        int paintsSeen = -1;
        a.onFirstPaint = [&](FormA& self) { paintsSeen = self.counting->paints; };
        bool idleRan = false;
        QObject context;
        IdleWork::add(&context, [&] { idleRan = true; });
        a.Show();
        processQueued();
        QCOMPARE(FormA::firstPaints, 0);
        QVERIFY(!idleRan);
        QVERIFY(QTest::qWaitForWindowExposed(a.window()));
        for (int turn = 0; turn < 100 && !idleRan; ++turn)
            processQueued();
        QCOMPARE(FormA::firstPaints, 1);
        QVERIFY(paintsSeen >= 1);
        QVERIFY(idleRan);
        a.window()->repaint();
        processQueued();
        QCOMPARE(FormA::firstPaints, 1);

        // A new load is a new window, painted for the first time again.
        RunTime::guard([&] { a.Unload(); });
        a.Show();
        QVERIFY(QTest::qWaitForWindowExposed(a.window()));
        for (int turn = 0; turn < 100 && FormA::firstPaints < 2; ++turn)
            processQueued();
        QCOMPARE(FormA::firstPaints, 2);
    }

    // A window whose controls cover it gets no paint of its own; its first paint is still
    // told, once it is on screen.
    void afterFirstPaintOfACoveredWindow() {
        test::RunFixture run;
        FormB& b = form<FormB>();
        b.covered = true;
        b.Show();
        QVERIFY(QTest::qWaitForWindowExposed(b.window()));
        for (int turn = 0; turn < 100 && FormB::firstPaints == 0; ++turn)
            processQueued();
        QCOMPARE(b.counting->paints, 0);
        QCOMPARE(FormB::firstPaints, 1);
        RunTime::guard([&] { b.Unload(); });
        b.covered = false;
    }

    // Idle work runs a piece at a time, in order, from its start: what falls due while a piece
    // runs comes before the next piece. A piece whose object is gone is skipped; one that
    // fails leaves the others to run; a reset drops them.
    void idleWorkRunsAPieceAtATime() {
        test::RunFixture run;
        QStringList order;
        QObject context;
        auto* gone = new QObject;
        IdleWork::add(&context, [&] {
            order << "first";
            QTimer::singleShot(0, &context, [&] { order << "due meanwhile"; });
        });
        IdleWork::add(gone, [&] { order << "of a gone object"; });
        IdleWork::add(&context, [&] {
            order << "failing";
            throw std::bad_alloc();
        });
        IdleWork::add(&context, [&] { order << "last"; });
        delete gone;
        processQueued();
        QVERIFY(order.isEmpty());
        QVERIFY(IdleWork::pending());

        IdleWork::start();
        IdleWork::start();
        for (int turn = 0; turn < 100 && IdleWork::pending(); ++turn)
            processQueued();
        processQueued();
        QCOMPARE(order, QStringList({"first", "due meanwhile", "failing", "last"}));
        QVERIFY(run.messages.boxes.isEmpty());

        IdleWork::add(&context, [&] { order << "dropped"; });
        IdleWork::reset();
        QVERIFY(!IdleWork::pending());
        IdleWork::start();
        processQueued();
        QCOMPARE(order.size(), 4);
    }

    void terminateRunsWhenFormIsReleased() {
        test::RunFixture run;
        form<FormA>().Show();
        RunTime::releaseForms();
        QCOMPARE(FormA::terminates, 1);
    }

    void endStopsWithNoFurtherHandler() {
        test::RunFixture run;
        bool afterEnd = false;
        bool laterHandler = false;
        form<FormA>().Show();
        RunTime::guard([&] {
            RunTime::End();
            afterEnd = true;
        });
        RunTime::guard([&] { laterHandler = true; });
        RunTime::MsgBox("too late", vbInformation);
        QVERIFY(!afterEnd);
        QVERIFY(!laterHandler);
        QVERIFY(run.messages.boxes.isEmpty());
        QCOMPARE(run.quitCalls, 1);
        QVERIFY(RunTime::hasEnded());
    }

    void untrappedErrorIsReportedAndProgramCarriesOn() {
        test::RunFixture run;
        form<FormA>().Show();
        bool next = false;
        RunTime::guard([] { checked::mul32(65536, 65536); });
        RunTime::guard([] { throw std::runtime_error("unexpected failure"); });
        RunTime::guard([&] { next = true; });
        QCOMPARE(run.messages.boxes.size(), 2);
        QCOMPARE(run.messages.boxes[0].style, vbCritical);
        QVERIFY(run.messages.boxes[0].text.contains("Overflow"));
        QCOMPARE(run.messages.boxes[1].text, QString("unexpected failure"));
        QVERIFY(next);
        processQueued();
        QCOMPARE(run.quitCalls, 0);
        QVERIFY(form<FormA>().isLoaded());
    }

    // The real message box: transient for the window whose handler raised it, else for the
    // active window, and read by a screen reader as an alert carrying its text.
    void messageBoxBelongsToTheWindowThatRaisedIt_data() {
        QTest::addColumn<QString>("raisedBy");
        QTest::addColumn<QString>("owner");
        QTest::newRow("a handler of a window that is not the active one") << "A"
                                                                          << "A";
        QTest::newRow("a handler whose window has gone") << "A unloaded"
                                                         << "B";
        QTest::newRow("no handler") << ""
                                    << "B";
    }

    void messageBoxBelongsToTheWindowThatRaisedIt() {
        QFETCH(QString, raisedBy);
        QFETCH(QString, owner);
        test::RunFixture run;
        RunTime::setMessageBoxes(nullptr);
        form<FormA>().Show();
        form<FormB>().Show();
        QWidget* windowB = form<FormB>().window();
        windowB->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(windowB));
        QWidget* expected = owner == "A" ? form<FormA>().window() : windowB;

        struct Seen {
            QWidget* parent = nullptr;
            QWindow* transientParent = nullptr;
            QAccessible::Role role = QAccessible::NoRole;
            QString description;
            QString text;
            QStringList buttons;
            bool marked = false;
        } seen;
        QTimer::singleShot(0, [&] {
            auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            QVERIFY(box);
            seen.parent = box->parentWidget();
            seen.transientParent = box->windowHandle()->transientParent();
            QAccessibleInterface* iface = QAccessible::queryAccessibleInterface(box);
            seen.role = iface->role();
            seen.description = iface->text(QAccessible::Description);
            seen.text = box->text();
            for (QAbstractButton* button : box->buttons())
                seen.buttons.append(button->text());
            seen.marked = !box->iconPixmap().isNull();
            box->defaultButton()->click();
        });
        const QString text = QStringLiteral("The name of this computer is --> host");
        form<FormA>().onEvent = [&](FormA& a) {
            if (raisedBy == "A unloaded")
                a.Unload();
            RunTime::MsgBox(text, vbInformation);
        };
        if (raisedBy.isEmpty())
            RunTime::guard([&] { RunTime::MsgBox(text, vbInformation); });
        else
            RunTime::handler(&form<FormA>(), &FormA::Event)();

        QCOMPARE(seen.text, text);
        QCOMPARE(seen.parent, expected);
        QCOMPARE(seen.transientParent, expected->windowHandle());
        QCOMPARE(seen.role, QAccessible::AlertMessage);
        QCOMPARE(seen.description, text);
        // One OK button, and the information mark beside the text.
        QCOMPARE(seen.buttons, QStringList{"OK"});
        QVERIFY(seen.marked);
    }
};

QTEST_MAIN(WindowRunTime)
#include "tst_runtime.moc"
