// Run at several scale factors (QT_SCALE_FACTOR, set by ctest): windows keep their size in
// inches, so their device-pixel size follows twips x 96 x scale / 1440, and the screen
// resolution counts device pixels.
#include "CaptionLabel.h"
#include "FittingTextBox.h"
#include "MessageRecorder.h"
#include "Pictures.h"
#include "ScriptedSystemQueries.h"
#include "VelmoraForm.h"
#include "VelmoraModule.h"
#include "frmSplash.h"
#include "frmTip.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <QTest>

using namespace velmora;

namespace {

double scale() {
    return qEnvironmentVariableIsSet("QT_SCALE_FACTOR") ? qgetenv("QT_SCALE_FACTOR").toDouble()
                                                        : 1.0;
}

// Device pixels that a twips length covers at this scale, within one pixel of rounding.
void compareDevicePixels(int logical, int twipsLength, const char* what) {
    const double expected = twipsLength * 96.0 * scale() / 1440.0;
    const double actual = logical * QGuiApplication::primaryScreen()->devicePixelRatio();
    QVERIFY2(std::abs(actual - expected) <= 1.0 * scale(),
             qPrintable(
                 QString("%1: %2 device pixels, expected %3").arg(what).arg(actual).arg(expected)));
}

} // namespace

class HighDpi : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { QCOMPARE(QGuiApplication::primaryScreen()->devicePixelRatio(), scale()); }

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
        for (int y = 0; y < drawn.height(); ++y)
            for (int x = 0; x < drawn.width(); ++x)
                if (qAlpha(drawn.pixel(x, y)) == 255)
                    QCOMPARE(shown.pixel(x, y), drawn.pixel(x, y));
    }

    void statisticsWindowFollowsTwipsAndCountsDevicePixels() {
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
        const QScreen* screen = QGuiApplication::primaryScreen();
        const QSize device = screen->geometry().size() * screen->devicePixelRatio();
        QCOMPARE(window.ScreenResolutiontxt->text(),
                 QString("%1 X %2").arg(device.width()).arg(device.height()));
    }
};

QTEST_MAIN(HighDpi)
#include "tst_hidpi.moc"
