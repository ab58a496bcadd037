// The windows' fonts under a font configuration without metric aliases, where "Arial" and
// "MS Sans Serif" would fall back to a face of other metrics: the program's substitutions
// make both Liberation Sans, and the windows' default font is Liberation Sans at 8 pt. The
// configuration is read ahead, as the program reads it.
#include "controls/FittingLabel.h"
#include "splash/frmSplash.h"
#include "startup/FontConfiguration.h"
#include "startup/Fonts.h"
#include "startup/VelmoraModule.h"
#include "tests/support/MessageRecorder.h"
#include "tests/support/ScriptedSystemQueries.h"

#include <QApplication>
#include <QFontInfo>
#include <QPushButton>
#include <QTest>

using namespace velmora;

// The splash names the platform of the build.
#ifdef _WIN32
static const char* const PlatformLine = "Platform : Windows 9x / NT";
#else
static const char* const PlatformLine = "Platform : Linux";
#endif

class Fonts : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() {
        // Without the program's substitutions the fallback is another face.
        QVERIFY(QFontInfo(QFont("MS Sans Serif")).family() != QString("Liberation Sans"));
        useProgramFonts();
    }

    void namedFamiliesResolveToTheMetricSans_data() {
        QTest::addColumn<QString>("family");
        QTest::addColumn<bool>("bold");
        QTest::newRow("Arial") << "Arial" << false;
        QTest::newRow("Arial bold") << "Arial" << true;
        QTest::newRow("MS Sans Serif") << "MS Sans Serif" << false;
        QTest::newRow("MS Sans Serif bold") << "MS Sans Serif" << true;
    }
    void namedFamiliesResolveToTheMetricSans() {
        QFETCH(QString, family);
        QFETCH(bool, bold);
        QFont font(family);
        font.setPointSizeF(12);
        font.setBold(bold);
        const QFontInfo resolved(font);
        QCOMPARE(resolved.family(), QString("Liberation Sans"));
        QCOMPARE(resolved.bold(), bold);
    }

    void defaultFontIsTheSansAt8Points() {
        QPushButton button("Refresh");
        QCOMPARE(QFontInfo(button.font()).family(), QString("Liberation Sans"));
        QCOMPARE(button.font().pointSizeF(), 8.0);
        // Calling again changes nothing.
        useProgramFonts();
        QCOMPARE(QFont::substitutes("Arial").size(), 1);
        QCOMPARE(QFont::substitutes("MS Sans Serif").size(), 1);
        QCOMPARE(QApplication::font().pointSizeF(), 8.0);
    }

    // Every label of the splash, which asks for Arial, is drawn in the metric sans, and its
    // platform line is shown whole at its designed size.
    void splashLabelsUseTheMetricSans() {
        test::RunFixture run;
        ScopedScriptedQueries queries;
        queries.setUserName("alice");
        RunTime::start(&VelmoraModule::Main);
        frmSplash& splash = form<frmSplash>();
        for (FittingLabel* label : splash.window()->findChildren<FittingLabel*>())
            QCOMPARE(QFontInfo(label->font()).family(), QString("Liberation Sans"));
        QCOMPARE(splash.lblPlatform->text(), QString(PlatformLine));
        QCOMPARE(splash.lblPlatform->font().pointSizeF(), 15.75);
    }
};

// As the program starts: the font configuration is read ahead while the application object is
// made, and must be the one the environment names (FONTCONFIG_FILE), as Qt would read it.
int main(int argc, char** argv) {
    FontConfigurationLoad configuration;
    QApplication app(argc, argv);
    configuration.wait();
    Fonts fonts;
    return QTest::qExec(&fonts, argc, argv);
}
#include "tst_fonts.moc"
