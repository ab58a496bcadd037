// The three windows as drawn on screens of several sizes and scales (set by ctest) in a light
// and in dark looks: every text is measured from the pixels of the window's picture, the
// most distinct pixel of a control against its commonest colour, and the pictures are kept
// in the build tree (VELMORA_SCREENSHOTS) to be looked at. Readings stand out by 7:1, other
// texts by 4.5:1, the design's fixed colour pairs (the red maker line, the magenta heading)
// by 3:1, as do the separators; the focus is visible and unlike the default button; a window
// larger than the screen keeps its top-left on it, and the statistics window opens on its
// focused button.
#include "controls/CaptionLabel.h"
#include "controls/FittingTextBox.h"
#include "notes/frmTip.h"
#include "splash/frmSplash.h"
#include "startup/VelmoraModule.h"
#include "statistics/VelmoraForm.h"
#include "tests/support/Contrast.h"
#include "tests/support/MessageRecorder.h"
#include "tests/support/NotesFixture.h"
#include "tests/support/ScriptedSystemQueries.h"
#include "tests/support/StatisticsFixture.h"

#include <QApplication>
#include <QDir>
#include <QGroupBox>
#include <QHash>
#include <QPushButton>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QStyle>
#include <QStyleFactory>
#include <QTemporaryDir>
#include <QTest>
#include <cmath>
#include <memory>

using namespace velmora;

namespace {

using velmora::test::contrast;

// A look as the desktop gives it: a palette, and a style sheet on top of it.
struct Look {
    QPalette palette;
    QString styleSheet;
    QString style = QStringLiteral("Fusion");
};

QPalette darkPalette(QColor window, QColor text, QColor base, QColor greyed, QColor highlight) {
    QPalette p(window);
    for (const QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive}) {
        p.setColor(group, QPalette::Window, window);
        p.setColor(group, QPalette::WindowText, text);
        p.setColor(group, QPalette::Base, base);
        p.setColor(group, QPalette::Text, text);
        p.setColor(group, QPalette::Button, window);
        p.setColor(group, QPalette::ButtonText, text);
        p.setColor(group, QPalette::Highlight, highlight);
    }
    p.setColor(QPalette::Disabled, QPalette::Window, window);
    p.setColor(QPalette::Disabled, QPalette::Base, window);
    p.setColor(QPalette::Disabled, QPalette::Button, window);
    p.setColor(QPalette::Disabled, QPalette::Text, greyed);
    p.setColor(QPalette::Disabled, QPalette::WindowText, greyed);
    p.setColor(QPalette::Disabled, QPalette::ButtonText, greyed);
    return p;
}

// The looks the windows were tried in: Fusion's own, two dark desktop palettes after
// Adwaita-Dark and qt6ct's "darker", a high-contrast inverse one, and a dark style sheet.
QHash<QString, Look> looks() {
    // The style is Fusion from the start of the test.
    const QPalette fusion = QApplication::style()->standardPalette();
    return {
        {"light", {fusion, {}}},
        {"windows-style", {QPalette(), {}, QStringLiteral("Windows")}},
        {"adwaita-dark",
         {darkPalette(QColor(0x35, 0x35, 0x35), QColor(0xEE, 0xEE, 0xEC), QColor(0x2D, 0x2D, 0x2D),
                      QColor(0x91, 0x91, 0x90), QColor(0x21, 0x5D, 0x9C)),
          {}}},
        {"darker",
         {darkPalette(QColor(0x42, 0x42, 0x42), QColor(0xFF, 0xFF, 0xFF), QColor(0x2E, 0x2E, 0x2E),
                      QColor(0x80, 0x80, 0x80), QColor(0x12, 0x60, 0x8A)),
          {}}},
        {"high-contrast-inverse",
         {darkPalette(QColor(0, 0, 0), QColor(255, 255, 255), QColor(0, 0, 0),
                      QColor(0x80, 0x80, 0x80), QColor(0xFF, 0xFF, 0x00)),
          {}}},
        {"dark-style-sheet",
         {fusion, QStringLiteral("QWidget { background-color: #262626; color: #DCDCDC; }")}},
    };
}

QString screenName() {
    const QString scale = qEnvironmentVariableIsSet("QT_SCALE_FACTOR")
                              ? QString::fromLocal8Bit(qgetenv("QT_SCALE_FACTOR"))
                              : QStringLiteral("1");
    return QString::fromLocal8Bit(qgetenv("VELMORA_NATIVE_SCREEN")) + u'@' + scale;
}

// The picture of a top-level window as drawn, kept for the eye.
QImage picture(QWidget* window, const QString& name) {
    QImage image = window->grab().toImage().convertToFormat(QImage::Format_RGB32);
    const QString folder = QString::fromLocal8Bit(qgetenv("VELMORA_SCREENSHOTS"));
    if (!folder.isEmpty()) {
        QDir().mkpath(folder);
        image.save(folder + u'/' + name + QStringLiteral(".png"));
    }
    return image;
}

// The part of the window's picture that `control` covers, in device pixels, inset by `inset`
// logical pixels; empty unless its containers show all of it.
QRect region(const QImage& image, QWidget* window, QWidget* control, int inset = 0,
             bool whole = true) {
    QRect shown(control->mapTo(window, QPoint(0, 0)), control->size());
    const QRect all = shown;
    for (QWidget* w = control->parentWidget(); w != nullptr && w != window; w = w->parentWidget())
        shown &= QRect(w->mapTo(window, QPoint(0, 0)), w->size());
    // The note's label reaches below its panel, which cuts it off: only its panel counts.
    if (whole && shown != all && dynamic_cast<CaptionLabel*>(control) == nullptr)
        return {};
    shown.adjust(inset, inset, -inset, -inset);
    const double ratio = image.devicePixelRatio();
    const QRect device(
        QPoint(int(std::ceil(shown.left() * ratio)), int(std::ceil(shown.top() * ratio))),
        QPoint(int(std::floor((shown.right() + 1) * ratio)) - 1,
               int(std::floor((shown.bottom() + 1) * ratio)) - 1));
    return device & QRect(QPoint(0, 0), image.size());
}

// The commonest colour of a region.
QRgb commonest(const QImage& image, const QRect& area) {
    QHash<QRgb, int> counts;
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x)
            ++counts[image.pixel(x, y)];
    QRgb ground = counts.isEmpty() ? 0 : counts.constBegin().key();
    for (auto it = counts.constBegin(); it != counts.constEnd(); ++it)
        if (it.value() > counts.value(ground))
            ground = it.key();
    return ground;
}

// The rows of device pixels, from the top of `area`, that hold a pixel standing out from
// `ground` by `least`; and the most any pixel of the area stands out.
struct Mark {
    int rows = 0;
    double most = 1;
};
Mark markIn(const QImage& image, const QRect& area, QRgb ground, double least) {
    Mark mark;
    for (int y = area.top(); y <= area.bottom(); ++y) {
        bool marked = false;
        for (int x = area.left(); x <= area.right(); ++x) {
            const double c = contrast(QColor(image.pixel(x, y)), QColor(ground));
            mark.most = std::max(mark.most, c);
            marked = marked || c >= least;
        }
        mark.rows += marked ? 1 : 0;
    }
    return mark;
}

// The most distinct pixel of a region against its commonest colour, as a contrast ratio.
double drawnContrast(const QImage& image, const QRect& area) {
    QHash<QRgb, int> counts;
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x)
            ++counts[image.pixel(x, y)];
    if (counts.isEmpty())
        return 0;
    QRgb ground = counts.constBegin().key();
    for (auto it = counts.constBegin(); it != counts.constEnd(); ++it)
        if (it.value() > counts.value(ground))
            ground = it.key();
    double most = 1;
    for (auto it = counts.constBegin(); it != counts.constEnd(); ++it)
        most = std::max(most, contrast(QColor(it.key()), QColor(ground)));
    return most;
}

} // namespace

class Looks : public QObject {
    Q_OBJECT
private:
    QString look;
    // The lowest contrast measured among the texts checked since it was last reported.
    double lowest = 100;

    void report(const char* what) {
        qInfo("%s in %s: lowest contrast %.2f:1", what, qPrintable(look), lowest);
        lowest = 100;
    }

    void apply(const QString& name) {
        look = name;
        const Look l = looks().value(name);
        qApp->setStyleSheet(QString());
        if (QApplication::style()->name().compare(l.style, Qt::CaseInsensitive) != 0)
            QApplication::setStyle(QStyleFactory::create(l.style));
        // A look without a palette of its own takes its style's.
        QApplication::setPalette(l.palette == QPalette() ? QApplication::style()->standardPalette()
                                                         : l.palette);
        qApp->setStyleSheet(l.styleSheet);
    }

    void checkText(const QImage& image, QWidget* window, QWidget* control, double least,
                   int inset = 0, bool whole = true) {
        const QRect area = region(image, window, control, inset, whole);
        if (area.isEmpty())
            return; // not wholly in view
        const double drawn = drawnContrast(image, area);
        lowest = std::min(lowest, drawn);
        QVERIFY2(drawn >= least, qPrintable(QString("%1 in %2 drawn at %3:1, %4:1 wanted")
                                                .arg(control->objectName(), look)
                                                .arg(drawn, 0, 'f', 2)
                                                .arg(least)));
    }

    void checkOnScreen(QWidget* window) {
        const QRect available = QGuiApplication::primaryScreen()->availableGeometry();
        const QPoint corner = window->frameGeometry().topLeft();
        QVERIFY2(available.contains(corner),
                 qPrintable(QString("%1,%2 off the screen").arg(corner.x()).arg(corner.y())));
    }

private slots:
    void initTestCase() {
        QApplication::setStyle(QStyleFactory::create(QStringLiteral("Fusion")));
        QVERIFY(!qgetenv("VELMORA_NATIVE_SCREEN").isEmpty());
    }
    void init() { lowest = 100; }
    void cleanup() {
        qApp->setStyleSheet(QString());
        if (QApplication::style()->name().compare(QStringLiteral("Fusion"), Qt::CaseInsensitive))
            QApplication::setStyle(QStyleFactory::create(QStringLiteral("Fusion")));
        QApplication::setPalette(QApplication::style()->standardPalette());
    }

    void statisticsWindow_data() {
        QTest::addColumn<QString>("name");
        for (const char* name : {"light", "windows-style", "adwaita-dark", "darker",
                                 "high-contrast-inverse", "dark-style-sheet"})
            QTest::newRow(name) << QString::fromLatin1(name);
    }
    void statisticsWindow() {
        QFETCH(QString, name);
        apply(name);
        test::StatisticsRun run;
        VelmoraForm& f = run.window();
        test::processQueued();
        test::processQueued();
        QWidget* window = f.window();

        // It opens on its one focusable control, in view and marked.
        QCOMPARE(window->focusWidget(), f.showcommand);
        const QRect viewport(f.scroller->viewport()->mapTo(window, QPoint(0, 0)),
                             f.scroller->viewport()->size());
        QVERIFY(viewport.contains(
            QRect(f.showcommand->mapTo(window, QPoint(0, 0)), f.showcommand->size())));
        const QImage focused = f.showcommand->grab().toImage();
        f.showcommand->clearFocus();
        QVERIFY(f.showcommand->grab().toImage() != focused);
        f.showcommand->setFocus(Qt::TabFocusReason);

        run.press();
        test::processQueued();
        const QImage image = picture(window, screenName() + u'-' + name + "-statistics");
        const int inset = 4;
        // Every reading: in the window's picture, or where the screen is too small for all of
        // them, in the picture of its box.
        for (FittingTextBox* box : f.client->findChildren<FittingTextBox*>()) {
            QVERIFY(!box->isEnabled());
            if (!region(image, window, box).isEmpty()) {
                checkText(image, window, box, 7.0, inset);
                continue;
            }
            // Out of view on a small screen: the box as it draws itself.
            const QImage drawn = box->grab().toImage().convertToFormat(QImage::Format_RGB32);
            const int margin = int(inset * drawn.devicePixelRatio());
            const double measured =
                drawnContrast(drawn, drawn.rect().adjusted(margin, margin, -margin, -margin));
            lowest = std::min(lowest, measured);
            QVERIFY2(
                measured >= 7.0,
                qPrintable(
                    QString("%1 in %2 drawn at %3:1").arg(box->objectName(), look).arg(measured)));
        }
        report("readings");
        // Each box keeps an outline that shows against the window, by 3:1 on a black one.
        for (FittingTextBox* box : f.client->findChildren<FittingTextBox*>()) {
            const QImage drawn = box->grab().toImage().convertToFormat(QImage::Format_RGB32);
            const QRgb ground = commonest(image, region(image, window, f.client, 0, false));
            // Its left edge, a logical pixel wide, half way down.
            const Mark outline = markIn(
                drawn, QRect(0, drawn.height() / 2, int(std::ceil(drawn.devicePixelRatio())), 1),
                ground, 1.5);
            const bool black = test::luminance(QColor(ground)) < 0.01;
            QVERIFY2(outline.most >= (black ? 3.0 : 1.5),
                     qPrintable(QString("%1 in %2: outline at %3:1")
                                    .arg(box->objectName(), look)
                                    .arg(outline.most)));
        }
        for (FittingLabel* label : f.client->findChildren<FittingLabel*>())
            checkText(image, window, label, 4.5);
        checkText(image, window, f.showcommand, 4.5, inset);
        // The separators stand out from the window's ground across its whole width.
        for (QWidget* line : {f.Line1, f.Line3}) {
            QVERIFY(line->width() >=
                    window->width() - 1 - f.scroller->verticalScrollBar()->width());
            QRect band = region(image, window, line);
            if (band.isEmpty())
                continue; // scrolled out of view
            band.adjust(0, -4, 0, 4);
            const double drawn = drawnContrast(image, band & image.rect());
            QVERIFY2(drawn >= 3.0,
                     qPrintable(QString("%1 drawn at %2:1").arg(line->objectName()).arg(drawn)));
        }
    }

    void splash_data() {
        QTest::addColumn<QString>("name");
        for (const char* name : {"light", "windows-style", "adwaita-dark", "darker",
                                 "high-contrast-inverse", "dark-style-sheet"})
            QTest::newRow(name) << QString::fromLatin1(name);
    }
    void splash() {
        QFETCH(QString, name);
        apply(name);
        test::RunFixture run;
        ScopedScriptedQueries queries;
        queries.setUserName("alice");
        RunTime::start(&VelmoraModule::Main);
        frmSplash& s = form<frmSplash>();
        test::processQueued();
        QWidget* window = s.window();
        checkOnScreen(window);
        const QImage image = picture(window, screenName() + u'-' + name + "-splash");
        checkText(image, window, s.lblProductName, 4.5);
        report("the splash's blue title");
        for (FittingLabel* label : {s.lblLicenseTo, s.lblPlatform, s.lblVersion, s.lblCopyright,
                                    s.lblCompany, s.lblWarning})
            checkText(image, window, label, 4.5);
        // The design's red on the design's light face.
        lowest = 100;
        checkText(image, window, s.lblCompanyProduct, 3.0);
        report("the splash's red maker line");
        // The labels are drawn on the frame's face, not on patches of their own.
        const QRgb face = commonest(image, region(image, window, s.Frame1));
        for (FittingLabel* label : s.Frame1->findChildren<FittingLabel*>())
            QCOMPARE(QColor(commonest(image, region(image, window, label))), QColor(face));
    }

    void notesDialog_data() {
        QTest::addColumn<QString>("name");
        for (const char* name : {"light", "windows-style", "adwaita-dark", "darker",
                                 "high-contrast-inverse", "dark-style-sheet"})
            QTest::newRow(name) << QString::fromLatin1(name);
    }
    void notesDialog() {
        QFETCH(QString, name);
        apply(name);
        test::RunFixture run;
        ScopedScriptedQueries queries;
        QTemporaryDir program;
        RunTime::setProgramFolder(program.path());
        QVERIFY(test::put(program.filePath("TIPOFDAY.TXT"),
                          "Press Next Tip to read the next note.\r\nThe last note.\r\n"));
        frmTip& tip = form<frmTip>();
        tip.Show();
        test::processQueued();
        QWidget* window = tip.window();
        checkOnScreen(window);
        QCOMPARE(window->focusWidget(), tip.Picture1);
        const QImage image = picture(window, screenName() + u'-' + name + "-read-me");
        checkText(image, window, tip.lblTipText, 4.5);
        report("the note");
        // The design's magenta on the design's white.
        checkText(image, window, tip.Label1, 3.0);
        checkText(image, window, tip.cmdNextTip, 4.5, 4);

        // The focus shows, on the panel and on the default button alike, and Tab to the
        // default button and back changes what is drawn.
        const QImage panelFocused = tip.Picture1->grab().toImage();
        const QImage defaultUnfocused = tip.cmdNextTip->grab().toImage();
        tip.cmdNextTip->setFocus(Qt::TabFocusReason);
        QVERIFY(tip.cmdNextTip->isDefault());
        QVERIFY(tip.Picture1->grab().toImage() != panelFocused);
        QVERIFY(tip.cmdNextTip->grab().toImage() != defaultUnfocused);
        const QImage moved =
            picture(window, screenName() + u'-' + name + "-read-me-next-tip-focused");

        // The panel's focus ring stands out by 3:1 from the panel inside it and from the
        // dialog around it; on a dark dialog it is lighter than the edge it marks, as focus is
        // lit, not dimmed.
        const double ratio = image.devicePixelRatio();
        const QRect panel = region(image, window, tip.Picture1, 0, false);
        const QPoint onRing(panel.center().x(), panel.top());
        const QRgb ring = image.pixel(onRing);
        const QRgb inside = commonest(image, panel.adjusted(int(40 * ratio), int(60 * ratio),
                                                            -int(4 * ratio), -int(4 * ratio)));
        const QRgb around = image.pixel(onRing - QPoint(0, int(2 * ratio)));
        const double ringContrast = std::min(contrast(QColor(ring), QColor(inside)),
                                             contrast(QColor(ring), QColor(around)));
        qInfo("the panel's focus ring in %s: %.2f:1", qPrintable(look), ringContrast);
        QVERIFY2(ringContrast >= 3.0, qPrintable(QString::number(ringContrast)));
        if (test::luminance(QColor(around)) < 0.2)
            QVERIFY(test::luminance(QColor(ring)) > test::luminance(QColor(moved.pixel(onRing))));

        // The dotted mark of the focused button, 4 logical pixels in from its edge: 3:1 against
        // the face, and at least a logical pixel thick.
        const QImage button =
            tip.cmdNextTip->grab().toImage().convertToFormat(QImage::Format_RGB32);
        const double scale = button.devicePixelRatio();
        const QRgb face =
            commonest(button, button.rect().adjusted(int(8 * scale), int(8 * scale),
                                                     -int(8 * scale), -int(8 * scale)));
        const QRect topLine(int(20 * scale), int(std::floor(3 * scale)),
                            button.width() - int(40 * scale), int(std::ceil(3 * scale)));
        const Mark dotted = markIn(button, topLine, face, 3.0);
        qInfo("the dotted focus mark in %s: %.2f:1, %d device rows", qPrintable(look), dotted.most,
              dotted.rows);
        QVERIFY2(dotted.most >= 3.0, qPrintable(QString::number(dotted.most)));
        QVERIFY2(dotted.rows >= int(scale), qPrintable(QString::number(dotted.rows)));
    }
};

QTEST_MAIN(Looks)
#include "tst_looks.moc"
