// Run at several scale factors (QT_SCALE_FACTOR) on screens of several native sizes
// (VELMORA_NATIVE_SCREEN, the offscreen screen's size), set by ctest: windows keep their size
// in inches, so their device-pixel size follows twips x 96 x scale / 1440; the screen
// resolution counts the screen's native pixels; and a screen with less room than the
// statistics window's design scrolls it, so that every control stays reachable.
#include "controls/CaptionLabel.h"
#include "controls/FittingTextBox.h"
#include "forms/Pictures.h"
#include "forms/Twips.h"
#include "notes/frmTip.h"
#include "splash/frmSplash.h"
#include "startup/VelmoraModule.h"
#include "statistics/VelmoraForm.h"
#include "tests/support/MessageRecorder.h"
#include "tests/support/ScriptedSystemQueries.h"

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>

using namespace velmora;

namespace {

double scale() {
    return qEnvironmentVariableIsSet("QT_SCALE_FACTOR") ? qgetenv("QT_SCALE_FACTOR").toDouble()
                                                        : 1.0;
}

// The screen's size in device pixels, as the test set it up.
QSize nativeScreen() {
    const QList<QByteArray> sides = qgetenv("VELMORA_NATIVE_SCREEN").split('x');
    return sides.size() == 2 ? QSize(sides[0].toInt(), sides[1].toInt()) : QSize();
}

// Device pixels that a twips length covers at this scale, within one pixel of rounding.
void compareDevicePixels(int logical, int twipsLength, const char* what) {
    const double expected = twipsLength * 96.0 * scale() / 1440.0;
    const double actual = logical * QGuiApplication::primaryScreen()->devicePixelRatio();
    QVERIFY2(std::abs(actual - expected) <= 1.0 * scale(),
             qPrintable(
                 QString("%1: %2 device pixels, expected %3").arg(what).arg(actual).arg(expected)));
}

// The statistics window shown maximized, once the window system has given it its size.
VelmoraForm& maximizedStatisticsWindow() {
    VelmoraForm& window = form<VelmoraForm>();
    window.Show();
    // The size arrives from the window system; the scroll bars follow it.
    test::processQueued();
    test::processQueued();
    return window;
}

// Whether all of `control` shows in the scroll area's viewport.
bool inView(const VelmoraForm& window, const QWidget* control) {
    const QWidget* viewport = window.scroller->viewport();
    const QRect placed(control->mapTo(viewport, QPoint(0, 0)), control->size());
    return viewport->rect().contains(placed);
}

} // namespace

class HighDpi : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() {
        QCOMPARE(QGuiApplication::primaryScreen()->devicePixelRatio(), scale());
        QCOMPARE(QGuiApplication::primaryScreen()->logicalDotsPerInchX(), 96.0);
        QVERIFY2(nativeScreen().isValid(), "VELMORA_NATIVE_SCREEN names the screen's size");
    }

    void splashFollowsTwips() {
        test::RunFixture run;
        ScopedScriptedQueries queries;
        RunTime::start(&VelmoraModule::Main);
        frmSplash& splash = form<frmSplash>();
        compareDevicePixels(splash.client->width(), 7380, "splash width");
        compareDevicePixels(splash.client->height(), 4245, "splash height");
        compareDevicePixels(splash.lblLicenseTo->x(), 120, "licensee left");
        compareDevicePixels(splash.lblLicenseTo->width(), 6855, "licensee width");
        compareDevicePixels(splash.lblWarning->y(), 3660, "warning top");
    }

    // The logo fills its box and the dialog's picture keeps its 32 x 32, each drawn at the
    // device pixels it covers: the same pixels as the drawing made at that size, no upscale.
    void picturesAreDrawnAtDevicePixels() {
        test::RunFixture run;
        ScopedScriptedQueries queries;
        RunTime::start(&VelmoraModule::Main);
        frmSplash& splash = form<frmSplash>();
        const qreal ratio = splash.window()->devicePixelRatioF();
        const QPixmap logo = splash.imgLogo->pixmap();
        QCOMPARE(logo.devicePixelRatio(), ratio);
        QCOMPARE(logo.size(), splash.imgLogo->size() * ratio);
        QImage logoPixels = logo.toImage().convertToFormat(QImage::Format_ARGB32);
        logoPixels.setDevicePixelRatio(1);
        QCOMPARE(logoPixels, pictureImage(splash.imgLogo->size() * ratio));

        splash.Timer1_Timer();
        frmTip& tip = form<frmTip>();
        QVERIFY(tip.isLoaded());
        QWidget* client = tip.lblTipText->parentWidget();
        const QImage shown = client->grab(QRect(0, 0, 32, 32)).toImage();
        QCOMPARE(shown.size(), QSize(32, 32) * ratio);
        // The labels start right of and below the picture, so it shows its own pixels.
        QVERIFY(tip.Label1->x() >= 32 && tip.lblTipText->y() >= 32);
        const QImage drawn = pictureImage(QSize(32, 32) * ratio);
        int compared = 0;
        for (int y = 0; y < drawn.height(); ++y)
            for (int x = 0; x < drawn.width(); ++x)
                if (qAlpha(drawn.pixel(x, y)) == 255) {
                    QCOMPARE(shown.pixel(x, y), drawn.pixel(x, y));
                    ++compared;
                }
        // Most of the picture is opaque: the comparison covered it.
        QVERIFY(compared > drawn.width() * drawn.height() / 2);
    }

    void statisticsWindowFollowsTwipsAndCountsNativePixels() {
        test::RunFixture run;
        ScopedScriptedQueries queries;
        VelmoraForm& window = form<VelmoraForm>();
        window.Show();
        compareDevicePixels(window.usrtxt->x(), 1560, "user name left");
        compareDevicePixels(window.usrtxt->width(), 5295, "user name width");
        compareDevicePixels(window.SysColtxt->y(), 6360, "system colour top");
        compareDevicePixels(window.showcommand->width(), 4455, "button width");
        compareDevicePixels(window.showcommand->y(), 7440, "button top");

        window.SystemInformation();
        const QSize native = nativeScreen();
        QCOMPARE(window.ScreenResolutiontxt->text(),
                 QString("%1 X %2").arg(native.width()).arg(native.height()));
    }

    // Where the screen has less room than the window's design (scale 2 on 1280 x 1024), the
    // content scrolls: every field and the button can be brought into view, and the button
    // pressed there. With room, nothing scrolls and nothing moves.
    void everyControlStaysReachable() {
        test::RunFixture run;
        ScopedScriptedQueries queries;
        VelmoraForm& window = maximizedStatisticsWindow();
        const QRect available = QGuiApplication::primaryScreen()->availableGeometry();
        // Within the pixel that rounding to logical pixels at a fractional scale can add.
        QVERIFY(window.window()->frameGeometry().width() <= available.width() + 1);
        QVERIFY(window.window()->frameGeometry().height() <= available.height() + 1);
        QCOMPARE(window.client->size(), twips::size(11880, 8295));
        QScrollBar* vertical = window.scroller->verticalScrollBar();
        QScrollBar* horizontal = window.scroller->horizontalScrollBar();

        const bool room = available.width() >= window.client->width() &&
                          available.height() >= window.client->height();
        if (scale() == 2 && nativeScreen() == QSize(1280, 1024))
            QVERIFY2(!room, "scale 2 on 1280 x 1024 has less room than the design");
        if (room) {
            QVERIFY(!vertical->isVisible() && !horizontal->isVisible());
            // The design stands centred in the window.
            const QPoint corner = window.client->mapTo(window.window(), QPoint(0, 0));
            QVERIFY(std::abs(2 * corner.x() + window.client->width() - window.window()->width()) <=
                    1);
            QVERIFY(std::abs(2 * corner.y() + window.client->height() -
                             window.window()->height()) <= 1);
            QVERIFY(inView(window, window.showcommand));
            return;
        }
        QVERIFY(vertical->isVisible());
        // The window opens on the focused control: the button, which the user can press at
        // once, at the foot of the design.
        QCOMPARE(window.window()->focusWidget(), window.showcommand);
        QVERIFY(inView(window, window.showcommand));

        // Every box can be scrolled into view, whole.
        for (QLineEdit* box : window.client->findChildren<FittingTextBox*>()) {
            const QPoint centre = box->mapTo(window.client, box->rect().center());
            window.scroller->ensureVisible(centre.x(), centre.y(), box->width() / 2 + 1,
                                           box->height() / 2 + 1);
            QVERIFY2(inView(window, box), qPrintable(box->objectName()));
        }
        // The user drags the view to the top; Tab, which has no other control to go to,
        // brings the focused button back into view, as does the focus coming back to it.
        vertical->setValue(0);
        horizontal->setValue(0);
        QVERIFY(!inView(window, window.showcommand));
        window.window()->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(window.window()));
        QTest::keyClick(window.showcommand, Qt::Key_Tab);
        test::processQueued();
        QCOMPARE(QApplication::focusWidget(), window.showcommand);
        QVERIFY(inView(window, window.showcommand));
        vertical->setValue(0);
        horizontal->setValue(0);
        window.showcommand->clearFocus();
        window.showcommand->setFocus(Qt::TabFocusReason);
        QVERIFY(inView(window, window.showcommand));
        const QPoint centre =
            window.showcommand->mapTo(window.window(), window.showcommand->rect().center());
        QCOMPARE(window.window()->childAt(centre), window.showcommand);
        QTest::mouseClick(window.showcommand, Qt::LeftButton);
        QCOMPARE(run.messages.boxes.size(), 2);
        QCOMPARE(window.showcommand->text(), QString("Refresh"));
    }
};

QTEST_MAIN(HighDpi)
#include "tst_hidpi.moc"
