// Every caption and every reading of the three windows is legible, run at several scale
// factors (QT_SCALE_FACTOR, set by ctest) on an offscreen screen of a fixed logical DPI: each
// label's caption, wrapped at word boundaries, fits the part of its box that shows, each text
// box's reading fits or is elided with the whole reading in its tooltip and description, and
// no font is smaller than 7 pt. Qt's own layout of each label is the measure.
#include "controls/CaptionLabel.h"
#include "controls/FittingLabel.h"
#include "controls/FittingTextBox.h"
#include "forms/Accessible.h"
#include "notes/frmTip.h"
#include "splash/frmSplash.h"
#include "startup/VelmoraModule.h"
#include "statistics/VelmoraForm.h"
#include "tests/support/MessageRecorder.h"
#include "tests/support/NotesFixture.h"
#include "tests/support/ScriptedSystemQueries.h"
#include "tests/support/StatisticsFixture.h"

#include <QFontInfo>
#include <QGroupBox>
#include <QScreen>
#include <QTemporaryDir>
#include <QTest>
#include <QTextDocument>
#include <memory>

using namespace velmora;

namespace {

// Each data row names its window with this, and `open` switches on it to choose the set-up.
enum class Window { Statistics, Splash, Notes };

// In points. It is both the smallest size a text may shrink to and the only size at which one may
// be elided.
constexpr double Floor = 7.0;
// The checks take this character anywhere in a shown text as proof of elision, so no sample text
// may contain it.
const QChar Mark(0x2026);

// The long readings a real machine gives: a user name at the length the user database allows,
// a removable drive's mount point, a distribution's full name, a 47-bit address space.
const QString LongUserName = QString(198, u'n');
const QString MountPoint = QStringLiteral("/media/alice/STICK");
// Plain ASCII, so `toLatin1` loses nothing. Its 37 characters and the closing null have to fit in
// `szCSDVersion`, as `strcpy` checks no length.
const QString DistributionName = QStringLiteral("Fedora Linux 40 (Workstation Edition)");
// This is 2^47 - 4096, the 47-bit range less one 4 KiB page; with its separators it reads 19
// characters wide.
constexpr std::uint64_t AddressSpace = 140737488351232ull; // "140,737,488,351,232"

// Parses the tooltip as HTML and takes its text back, so that escaped characters and line markup
// compare equal to the plain reading. Non-breaking spaces count as ordinary ones.
QString plainOf(const QString& toolTip) {
    QTextDocument document;
    document.setHtml(toolTip);
    return document.toPlainText().replace(QChar::Nbsp, u' ');
}

// A note of `length` characters or so, of ordinary words, with access-key marks when asked.
QString longNote(int length, bool marks) {
    const QStringList words = {"Press",   "Refresh", "to",   "read",    "every", "field",
                               "again;",  "a",       "long", "reading", "is",    "shown",
                               "smaller", "and",     "then", "cut,",    "whole", "in its tip."};
    QString note;
    // The length is tested before a round, so the last round may overshoot it, by 26 characters at
    // most once the final space is trimmed. A note that reaches it exactly loses that space and
    // ends one short.
    for (int i = 0; note.size() < length; ++i) {
        note += words[i % words.size()] + u' ';
        if (marks && i % 7 == 3)
            note += QStringLiteral("&Salt && pepper ");
    }
    return note.trimmed();
}

} // namespace

// Lets a test data column hold the enum. It stands outside the namespace because the macro
// specializes a Qt template.
Q_DECLARE_METATYPE(Window)

class Legibility : public QObject {
    Q_OBJECT
private:
    // These outlive `open`, so that the window and its scripted data still stand while the row is
    // checked. A statistics row fills only this one; the other windows use `run` and `queries`,
    // and the notes also `program`.
    std::unique_ptr<test::StatisticsRun> statistics;
    std::unique_ptr<test::RunFixture> run;
    std::unique_ptr<ScopedScriptedQueries> queries;
    std::unique_ptr<QTemporaryDir> program;

    // The window of the row, shown with the row's text where it goes; its top-level widget.
    QWidget* open(Window window, const QString& control, const QString& text) {
        switch (window) {
        case Window::Statistics: {
            statistics = std::make_unique<test::StatisticsRun>();
            // Any text at all turns on every long reading at once; the text itself is shown
            // nowhere.
            if (!text.isEmpty()) {
                statistics->queries.setUserName(LongUserName.toStdString());
                statistics->memory.dwTotalPhys = AddressSpace;
                // One less than the total, so that a box showing the total in place of the
                // available amount fails: it must end in 231, not 232.
                statistics->memory.dwAvailPhys = AddressSpace - 1;
                statistics->memory.dwTotalVirtual = AddressSpace;
                statistics->memory.dwAvailVirtual = AddressSpace - 1;
                // At 512 bytes a sector a cluster is 64 x 512 = 32,768 bytes, and 2,147,483,647 of
                // them make the expected 70,368,744,144,896. One cluster fewer is free:
                // 70,368,744,112,128.
                statistics->sectorsPerCluster = 64;
                statistics->totalClusters = std::numeric_limits<std::int32_t>::max();
                statistics->freeClusters = std::numeric_limits<std::int32_t>::max() - 1;
                std::strcpy(statistics->version.szCSDVersion, DistributionName.toLatin1());
                statistics->queries.driveOf = [](const std::string&) {
                    return Drive{MountPoint.toStdString() + "/", MountPoint.toStdString()};
                };
            }
            // The press fills the boxes, so everything scripted above has to be in place before
            // it.
            statistics->press();
            return statistics->window().window();
        }
        case Window::Splash:
            run = std::make_unique<test::RunFixture>();
            queries = std::make_unique<ScopedScriptedQueries>();
            // The name goes in before `Main` runs, so that the splash finds it for its licensee
            // line.
            queries->setUserName((text.isEmpty() ? QString("alice") : text).toStdString());
            RunTime::start(&VelmoraModule::Main);
            return form<frmSplash>().window();
        case Window::Notes: {
            run = std::make_unique<test::RunFixture>();
            queries = std::make_unique<ScopedScriptedQueries>();
            program = std::make_unique<QTemporaryDir>();
            // A fresh, empty folder for each row: unless a note is written below, there is no
            // notes file, which is what the failure row needs.
            RunTime::setProgramFolder(program->path());
            // The failure text stands when there is no notes file.
            if (!(control == "lblTipText" && text.isEmpty())) {
                const QString note = text.isEmpty() ? QString("Welcome to Velmora.") : text;
                // A note that can't be written gives a null window, which the test reports as a
                // failure.
                if (!test::put(program->filePath("TIPOFDAY.TXT"), note.toUtf8() + "\r\n"))
                    return nullptr;
            }
            form<frmTip>().Show();
            return form<frmTip>().window();
        }
        }
        return nullptr;
    }

    // A failed check returns from this helper only, not from the test that called it, so the
    // caller must do nothing after it that relies on success. The same holds for `checkBox`.
    void checkLabel(FittingLabel* label, const QString& spoken) {
        const QFont designed = label->designedFont();
        QCOMPARE(label->font().family(), designed.family());
        QCOMPARE(label->font().bold(), designed.bold());
        QCOMPARE(label->font().italic(), designed.italic());
        // A design already below the floor keeps its own size: designed at 6 pt the limit is 6,
        // designed at 12 pt it is 7.
        QVERIFY2(label->font().pointSizeF() >= std::min(Floor, designed.pointSizeF()),
                 qPrintable(QString::number(label->font().pointSizeF())));
        QVERIFY(label->font().pointSizeF() <= designed.pointSizeF());

        // A fixed label keeps the design's box and its text has to fit in; any other sizing lets
        // the label grow to its text.
        if (label->sizing() == FittingLabel::Sizing::Fixed) {
            // The part of the box its container shows.
            const int shownHeight =
                std::min(label->height(), label->parentWidget()->height() - label->y());
            QVERIFY(label->wordWrap());
            // With wrapping on, the minimum width is that of the widest piece that can't be
            // broken. A word wider than the box would be cut at the side, which the height check
            // below would not notice.
            QVERIFY2(label->minimumSizeHint().width() <= label->width(),
                     qPrintable(QString("a word is %1 wide in %2")
                                    .arg(label->minimumSizeHint().width())
                                    .arg(label->width())));
            // A box 300 high that starts at 20 in a parent 200 high shows only 180, so the wrapped
            // text has to fit in 180.
            QVERIFY2(label->heightForWidth(label->width()) <= shownHeight,
                     qPrintable(QString("%1 high in %2 at %3 pt")
                                    .arg(label->heightForWidth(label->width()))
                                    .arg(shownHeight)
                                    .arg(label->font().pointSizeF())));
        } else {
            // It takes its text's size, inside the frame.
            QCOMPARE(label->size(), label->sizeHint());
            QVERIFY(label->parentWidget()->contentsRect().contains(label->geometry()));
        }

        // Assistive tools get the whole caption, whether or not the drawn text is cut.
        QCOMPARE(label->accessibleName(), spoken);
        if (label->isElided()) {
            // Eliding is the last resort: a text may be cut only once its font has shrunk as far
            // as it may.
            QCOMPARE(label->font().pointSizeF(), std::min(Floor, designed.pointSizeF()));
            QVERIFY2(label->text().contains(Mark), qPrintable(label->text()));
            QCOMPARE(plainOf(label->toolTip()), spoken);
            QCOMPARE(label->accessibleDescription(), spoken);
        } else {
            QVERIFY(!label->text().contains(Mark));
            QVERIFY(label->toolTip().isEmpty());
        }
    }

    void checkBox(FittingTextBox* box, const QString& reading) {
        const QFont designed = box->designedFont();
        QCOMPARE(box->text(), reading);
        QCOMPARE(box->font().family(), designed.family());
        QCOMPARE(box->font().bold(), designed.bold());
        QVERIFY(box->font().pointSizeF() >= Floor);
        QVERIFY(box->font().pointSizeF() <= designed.pointSizeF());
        const int room = box->roomForText();
        QVERIFY(room > 0 && room < box->contentsRect().width());
        // At the window's one size when it fits its box on one line there; a longer reading
        // on two lines, or smaller, and cut only at the floor.
        const QFont shared = box->sharedFont();
        QVERIFY(box->font().pointSizeF() <= shared.pointSizeF());
        if (QFontMetricsF(shared, box).horizontalAdvance(reading) <= room) {
            QCOMPARE(box->font(), shared);
            QVERIFY(!box->isWrapped() && !box->isElided());
        }
        const QString shown = box->shownText();
        if (box->isWrapped()) {
            QCOMPARE(shown, reading);
            const QFontMetricsF metrics(box->font(), box);
            const QRectF used = metrics.boundingRect(QRectF(0, 0, room, 1e6),
                                                     Qt::AlignLeft | Qt::TextWordWrap, shown);
            QVERIFY2(used.width() <= room + 0.01, qPrintable(shown));
            QVERIFY(used.height() <= 2 * metrics.lineSpacing() + 0.01);
            QVERIFY(used.height() <= box->contentsRect().height());
            QVERIFY(box->toolTip().isEmpty());
            return;
        }
        QVERIFY2(QFontMetricsF(box->font(), box).horizontalAdvance(shown) <= room,
                 qPrintable(shown));
        if (!box->isElided()) {
            QCOMPARE(shown, reading);
            QVERIFY(box->toolTip().isEmpty());
            return;
        }
        // Cut at the smallest size a reading takes beside the others.
        QVERIFY(box->font().pointSizeF() >= std::max(Floor, 0.75 * shared.pointSizeF() - 0.5));
        const qsizetype mark = shown.indexOf(Mark);
        QVERIFY2(mark >= 0, qPrintable(shown));
        QVERIFY(reading.startsWith(shown.first(mark)));
        QVERIFY(reading.endsWith(shown.sliced(mark + 1)));
        QCOMPARE(plainOf(box->toolTip()), reading);
        QCOMPARE(box->accessibleDescription(), reading);
    }

private slots:
    // These are preconditions of all the measurements; if one fails, Qt Test runs none of the
    // rows.
    void initTestCase() {
        const QScreen* screen = QGuiApplication::primaryScreen();
        // Point sizes turn into pixels through this, so 7 pt is about 9.3 logical pixels at each
        // scale factor.
        QCOMPARE(screen->logicalDotsPerInchX(), 96.0);
        if (qEnvironmentVariableIsSet("QT_SCALE_FACTOR"))
            QCOMPARE(screen->devicePixelRatio(), qgetenv("QT_SCALE_FACTOR").toDouble());
        useProgramFonts();
        // `QFontInfo` tells the font really matched, not the one asked for. Another substitute
        // would have other widths, and the fits measured here would mean something else.
        for (const char* family : {"Arial", "MS Sans Serif"})
            QCOMPARE(QFontInfo(QFont(family)).family(), QString("Liberation Sans"));
        QCOMPARE(QFontInfo(QApplication::font()).family(), QString("Liberation Sans"));
        QCOMPARE(QApplication::font().pointSizeF(), 8.0);
    }
    // Runs after each row, failed ones too. The notes' objects go in the reverse of the order
    // `open` made them, and resetting an empty pointer does nothing.
    void cleanup() {
        statistics.reset();
        program.reset();
        queries.reset();
        run.reset();
    }

    void everyCaptionAndReadingFits_data() {
        QTest::addColumn<Window>("window");
        QTest::addColumn<QString>("control");
        QTest::addColumn<QString>("text"); // what goes in beyond the design; empty: nothing

        for (const design::Field& field : design::Fields)
            QTest::addRow("statistics %s", field.label.name)
                << Window::Statistics << field.label.name << QString();
        for (const QString& box : test::WriteOrder) {
            QTest::addRow("statistics %s", qPrintable(box))
                << Window::Statistics << box << QString();
            QTest::addRow("statistics %s, long readings", qPrintable(box))
                << Window::Statistics << box << QString("long");
        }

        for (const char* label :
             {"lblLicenseTo", "lblCompanyProduct", "lblProductName", "lblPlatform", "lblVersion",
              "lblCopyright", "lblCompany", "lblWarning"})
            QTest::addRow("splash %s", label) << Window::Splash << label << QString();
        QTest::newRow("splash lblLicenseTo, 198-character name")
            << Window::Splash << "lblLicenseTo" << LongUserName;

        QTest::newRow("notes Label1") << Window::Notes << "Label1" << QString();
        QTest::newRow("notes lblTipText, a note") << Window::Notes << "lblTipText"
                                                  << "Welcome to Velmora. Press Next Tip.";
        QTest::newRow("notes lblTipText, failure text") << Window::Notes << "lblTipText"
                                                        << "";
        QTest::newRow("notes lblTipText, note of 4000 characters")
            << Window::Notes << "lblTipText" << longNote(4000, false);
        QTest::newRow("notes lblTipText, long note with access keys")
            << Window::Notes << "lblTipText" << longNote(1500, true);
        QTest::newRow("notes lblTipText, one word wider than the box")
            << Window::Notes << "lblTipText" << QString(300, u'w');
    }

    void everyCaptionAndReadingFits() {
        QFETCH(Window, window);
        QFETCH(QString, control);
        QFETCH(QString, text);
        QWidget* top = open(window, control, text);
        QVERIFY(top != nullptr);
        QWidget* widget = top->findChild<QWidget*>(control);
        // The notes labels are taken from the form's own pointers, whatever the search by object
        // name found.
        if (window == Window::Notes)
            widget = control == "Label1" ? form<frmTip>().Label1 : form<frmTip>().lblTipText;
        QVERIFY2(widget != nullptr, qPrintable(control));

        if (auto* box = dynamic_cast<FittingTextBox*>(widget)) {
            // Without a listed long reading the box's own text is the expected one, so `checkBox`
            // then judges only how it is shown.
            QString reading = box->text();
            if (!text.isEmpty()) {
                const QMap<QString, QString> longReadings = {
                    {"usrtxt", LongUserName},
                    {"TotalPhysicalMemorytxt", "140,737,488,351,232"},
                    {"TVMtxt", "140,737,488,351,232"},
                    {"TotalAvailableMemorytxt", "140,737,488,351,231"},
                    {"TAVMtxt", "140,737,488,351,231"},
                    {"CurrentDrivetxt", MountPoint},
                    {"TotalDiskSpacetxt", "70,368,744,144,896"},
                    {"TotalFreeDiskSpacetxt", "70,368,744,112,128"},
                    {"ServicePacktxt", DistributionName}};
                if (longReadings.contains(control))
                    reading = longReadings.value(control);
            }
            QVERIFY2(!reading.isEmpty(), "the press filled the box");
            checkBox(box, reading);
            return;
        }
        auto* label = dynamic_cast<FittingLabel*>(widget);
        QVERIFY(label != nullptr);
        QString caption = label->caption();
        // The licensee line puts a fixed prefix before the name, so the whole 198-character name
        // must still be in the caption, however little of it is drawn.
        if (window == Window::Splash && !text.isEmpty())
            QCOMPARE(caption, "LicenseTo : " + text);
        if (window == Window::Notes && control == "lblTipText")
            QCOMPARE(caption,
                     text.isEmpty() ? QString("Tips are either not ready or corrupted.") : text);
        QVERIFY(!caption.isEmpty());
        checkLabel(label, spokenCaption(caption));
    }
};

QTEST_MAIN(Legibility)
#include "tst_legibility.moc"
