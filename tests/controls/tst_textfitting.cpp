// The fitting rule on its own, against a box that takes a text of `kept` units at `points` pt
// when points x kept is within its budget: the designed size when the text fits, the largest
// half-point step down that fits, never below 7 pt, and then as much of the text as fits.
#include "controls/FittingLabel.h"
#include "controls/TextFitting.h"
#include "startup/Fonts.h"

#include <QFontMetricsF>
#include <QRegularExpression>
#include <QTest>
#include <QTextDocument>
#include <QTextLayout>
#include <memory>

using namespace velmora;

namespace {

// A box that takes `kept` units at `font`'s size when points x kept is within `budget`, as a
// fitting measures it: the factor by which the text would have to shrink to fit.
double within(double budget, const QFont& font, qsizetype kept) {
    const double taken = font.pointSizeF() * double(kept);
    return taken > 0 ? budget / taken : 1e9;
}

} // namespace

class TextFitting : public QObject {
    Q_OBJECT
private slots:
    void fit_data() {
        QTest::addColumn<double>("designed");
        QTest::addColumn<int>("units");
        QTest::addColumn<double>("budget");
        QTest::addColumn<double>("points");
        QTest::addColumn<int>("kept");
        QTest::newRow("fits as designed") << 12.0 << 10 << 120.0 << 12.0 << 10;
        QTest::newRow("one step down") << 12.0 << 10 << 115.0 << 11.5 << 10;
        QTest::newRow("several steps") << 12.0 << 10 << 80.0 << 8.0 << 10;
        QTest::newRow("at the floor") << 12.0 << 10 << 70.0 << 7.0 << 10;
        QTest::newRow("elided at the floor") << 12.0 << 10 << 69.0 << 7.0 << 9;
        QTest::newRow("the mark alone") << 12.0 << 10 << 5.0 << 7.0 << 0;
        QTest::newRow("steps from a quarter point") << 8.25 << 10 << 75.0 << 7.25 << 10;
        QTest::newRow("floor between the steps") << 8.25 << 10 << 71.0 << 7.0 << 10;
        QTest::newRow("designed below the floor") << 6.0 << 10 << 50.0 << 6.0 << 8;
        QTest::newRow("empty text") << 12.0 << 0 << 0.0 << 12.0 << 0;
    }
    void fit() {
        QFETCH(double, designed);
        QFETCH(int, units);
        QFETCH(double, budget);
        QFETCH(double, points);
        QFETCH(int, kept);
        QFont font("Liberation Sans");
        font.setPointSizeF(designed);
        font.setBold(true);
        const fitting::Fit fit = fitting::fit(
            font, units, [&](const QFont& f, qsizetype k) { return within(budget, f, k); });
        QCOMPARE(fit.font.pointSizeF(), points);
        QCOMPARE(fit.kept, qsizetype(kept));
        QCOMPARE(fit.font.family(), font.family());
        QVERIFY(fit.font.bold());
    }

    // A text far too long for its box costs a number of measures that grows with the
    // logarithm of its length, not with the length, and no measure lays out more than twice
    // what fits, except, for a text of a few thousand units or fewer, the whole text at the
    // designed size and at the floor. A long text that fits is still given whole.
    void longTextIsMeasuredFewTimes_data() {
        QTest::addColumn<qsizetype>("units");
        QTest::addColumn<double>("budget");
        QTest::addColumn<qsizetype>("kept");
        QTest::newRow("1000 units, 100 fit") << qsizetype(1000) << 700.0 << qsizetype(100);
        QTest::newRow("a million units, 100 fit") << qsizetype(1000000) << 700.0 << qsizetype(100);
        QTest::newRow("a million units, 3 fit") << qsizetype(1000000) << 21.0 << qsizetype(3);
        QTest::newRow("a million units, 5000 fit")
            << qsizetype(1000000) << 35000.0 << qsizetype(5000);
        QTest::newRow("17 units, 16 fit") << qsizetype(17) << 112.0 << qsizetype(16);
        QTest::newRow("a million units, all fit at the floor")
            << qsizetype(1000000) << 7e6 << qsizetype(1000000);
    }
    void longTextIsMeasuredFewTimes() {
        QFETCH(qsizetype, units);
        QFETCH(double, budget);
        QFETCH(qsizetype, kept);
        QFont font("Liberation Sans");
        font.setPointSizeF(9.75);
        QList<qsizetype> measured;
        const fitting::Fit fit = fitting::fit(font, units, [&](const QFont& f, qsizetype k) {
            measured.append(k);
            return within(budget, f, k);
        });
        QCOMPARE(fit.kept, kept);
        QCOMPARE(fit.font.pointSizeF(), 7.0);
        QVERIFY2(measured.size() <= 2 + 2 * 21, qPrintable(QString::number(measured.size())));
        for (qsizetype i = units > 10000 ? 0 : 2; i < measured.size(); ++i)
            QVERIFY2(measured[i] <= std::max<qsizetype>(16, 2 * kept),
                     qPrintable(QString::number(measured[i])));
    }

    // Stepping down finds the largest step that fits, whatever the budget. Every size measured
    // is a font set up and its glyphs loaded: where the measure says how far the text is off,
    // the search takes the step it points to and the neighbour that settles it; where it
    // points wrong (a measure that says only whether the text fits, or one that overstates
    // or understates by a quarter), the search still ends in a number of measures that grows
    // with the logarithm of the number of steps.
    void stepsDownToTheLargestThatFits_data() {
        QTest::addColumn<double>("misjudged");
        QTest::addColumn<int>("most");
        QTest::newRow("the measure points true") << 1.0 << 3;
        QTest::newRow("it says only fits or not") << 0.0 << 2 + 3 + 4;
        QTest::newRow("it overstates the room") << 1.25 << 2 + 3 + 4;
        QTest::newRow("it understates the room") << 0.75 << 2 + 3 + 4;
    }
    void stepsDownToTheLargestThatFits() {
        QFETCH(double, misjudged);
        QFETCH(int, most);
        for (const double designed : {12.0, 13.5, 9.75}) {
            QFont font("Liberation Sans");
            font.setPointSizeF(designed);
            for (double budget = 70; budget <= designed * 10; budget += 0.1) {
                int measures = 0;
                const fitting::Fit fit = fitting::fit(font, 10, [&](const QFont& f, qsizetype k) {
                    ++measures;
                    const double factor = within(budget, f, k);
                    return factor >= 1 ? factor : std::min(factor * misjudged, 0.999);
                });
                double largest = 7.0;
                for (double size = designed; size > 7.0; size -= 0.5)
                    if (size * 10 <= budget) {
                        largest = size;
                        break;
                    }
                QCOMPARE(fit.font.pointSizeF(), largest);
                QCOMPARE(fit.kept, qsizetype(10));
                QVERIFY2(measures <= most, qPrintable(QString("%1 measures at %2 for %3 pt")
                                                          .arg(measures)
                                                          .arg(budget)
                                                          .arg(designed)));
            }
        }
    }

    // The fonts prepared ahead of a fitting are exactly those it can give, as the same
    // requests, so that a prepared fitting meets no font for the first time.
    void sizesOfAreTheFontsFitGives_data() {
        QTest::addColumn<double>("designed");
        QTest::addColumn<int>("count");
        QTest::newRow("12 pt") << 12.0 << 11;
        QTest::newRow("13.5 pt") << 13.5 << 14;
        QTest::newRow("a quarter point") << 8.25 << 4;
        QTest::newRow("at the floor") << 7.0 << 1;
        QTest::newRow("below the floor") << 6.0 << 1;
    }
    void sizesOfAreTheFontsFitGives() {
        QFETCH(double, designed);
        QFETCH(int, count);
        QFont font("MS Sans Serif");
        font.setPointSizeF(designed);
        font.setBold(true);
        const QList<QFont> sizes = fitting::sizesOf(font);
        QCOMPARE(sizes.size(), qsizetype(count));
        QCOMPARE(sizes.first(), font);
        for (qsizetype i = 1; i < sizes.size(); ++i)
            QVERIFY(sizes[i].pointSizeF() < sizes[i - 1].pointSizeF());
        for (double budget = 0; budget <= designed * 10 + 1; budget += 0.25) {
            const fitting::Fit fit = fitting::fit(
                font, 10, [&](const QFont& f, qsizetype k) { return within(budget, f, k); });
            QVERIFY2(sizes.contains(fit.font), qPrintable(QString::number(budget)));
        }
    }

    void elided_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("kept");
        QTest::addColumn<int>("mode");
        QTest::addColumn<QString>("shown");
        const QString pair = QString::fromUtf8("\xF0\x9F\x98\x80"); // two UTF-16 units
        QTest::newRow("middle") << "/media/alice/STICK" << 6 << int(Qt::ElideMiddle)
                                << QString("/me\u2026ICK");
        QTest::newRow("middle, odd")
            << "/media/alice/STICK" << 5 << int(Qt::ElideMiddle) << QString("/me\u2026CK");
        QTest::newRow("end") << "Total Free Disk" << 9 << int(Qt::ElideRight)
                             << QString("Total Fre\u2026");
        QTest::newRow("end, no blank before the mark")
            << "Warning : This program" << 10 << int(Qt::ElideRight) << QString("Warning :\u2026");
        QTest::newRow("whole") << "C:" << 2 << int(Qt::ElideMiddle) << "C:";
        QTest::newRow("nothing kept") << "C:\\" << 0 << int(Qt::ElideRight) << QString("\u2026");
        QTest::newRow("end, pair not split")
            << pair + pair << 3 << int(Qt::ElideRight) << pair + QString("\u2026");
        QTest::newRow("middle, pair not split")
            << "a" + pair + "b" << 3 << int(Qt::ElideMiddle) << QString("a\u2026b");
    }
    void elided() {
        QFETCH(QString, text);
        QFETCH(int, kept);
        QFETCH(int, mode);
        QFETCH(QString, shown);
        QCOMPARE(fitting::elided(text, kept, Qt::TextElideMode(mode)), shown);
    }

    void toolTipShowsTheWholeTextWrapped() {
        const QString text = "a <b>long</b> & \"quoted\" reading";
        const QString tip = fitting::wholeTextTip(text);
        QVERIFY(Qt::mightBeRichText(tip)); // a rich tooltip wraps
        QVERIFY(tip.contains("&lt;b&gt;"));
        QTextDocument shown;
        shown.setHtml(tip);
        QCOMPARE(shown.toPlainText(), text);
    }

    // The captions of one window share one size: the largest step at which every one fits
    // whole, not below the floor; one that does not fit even there is elided on its own.
    void captionsShareOneSize_data() {
        QTest::addColumn<QStringList>("captions");
        QTest::addColumn<int>("tightWidth"); // the last caption's box: its width at this size
        QTest::addColumn<double>("shared");
        QTest::addColumn<bool>("lastElided");
        const QStringList three = {"Version", "Build Number", "Processor"};
        QTest::newRow("all fit as designed") << three << 80 << 8.0 << false;
        QTest::newRow("one tight caption takes all down") << three << 75 << 7.5 << false;
        QTest::newRow("one too long for the floor") << three << 60 << 7.0 << true;
    }
    void captionsShareOneSize() {
        QFETCH(QStringList, captions);
        QFETCH(int, tightWidth);
        QFETCH(double, shared);
        QFETCH(bool, lastElided);
        useProgramFonts();
        QWidget window;
        window.resize(400, 400);
        QFont designed("Arial");
        designed.setPointSizeF(8);
        QList<FittingLabel*> labels;
        for (int i = 0; i < captions.size(); ++i) {
            auto* label = new FittingLabel(designed, FittingLabel::Sizing::Fixed, &window);
            int width = 200;
            if (i == captions.size() - 1) {
                // One line as wide as the caption at tightWidth / 10 pt.
                QFont at = designed;
                at.setPointSizeF(tightWidth / 10.0);
                width = int(std::ceil(QFontMetricsF(at, label).horizontalAdvance(captions[i]))) + 1;
            }
            label->setGeometry(0, 30 * i, width, 20);
            label->setCaption(captions[i]);
            labels << label;
        }
        FittingLabel::shareSize(labels);
        for (FittingLabel* label : labels) {
            QCOMPARE(label->designedFont().pointSizeF(), shared);
            QCOMPARE(label->font().pointSizeF(), shared);
        }
        QCOMPARE(labels.constLast()->isElided(), lastElided);
        // The largest such size: the next step up leaves a caption cut or wrapped.
        if (shared < 8.0) {
            QFont larger = designed;
            larger.setPointSizeF(shared + fitting::StepPoints);
            QVERIFY(!labels.constLast()->fitsWhole(larger));
        }
    }

    // The blanks before a word of marks alone become one no-break space; every other blank
    // stays as it is. A wrapping label shows its caption so.
    void blanksBeforeMarksBecomeNoBreak_data() {
        QTest::addColumn<QString>("caption");
        QTest::addColumn<QString>("shown");
        const QString nbsp(QChar::Nbsp);
        QTest::newRow("no marks") << "Total Disk Space"
                                  << "Total Disk Space";
        QTest::newRow("colon at the end") << "Colors :"
                                          << "Colors" + nbsp + ":";
        QTest::newRow("a run of blanks") << "Colors \t  :"
                                         << "Colors" + nbsp + ":";
        QTest::newRow("marks then a word") << "a ?! b ;"
                                           << "a" + nbsp + "?! b" + nbsp + ";";
        QTest::newRow("mark joined to a letter") << "a :b c"
                                                 << "a :b c";
        QTest::newRow("letter after marks") << "a :x:"
                                            << "a :x:";
        QTest::newRow("symbols") << "1 + 2 \u20AC"
                                 << "1" + nbsp + "+ 2" + nbsp + "\u20AC";
        QTest::newRow("mark beyond the BMP")
            << QString::fromUtf8("smile \xF0\x9F\x98\x80")
            << "smile" + nbsp + QString::fromUtf8("\xF0\x9F\x98\x80");
        QTest::newRow("letter beyond the BMP")
            << QString::fromUtf8("a \xF0\x9D\x90\x80") << QString::fromUtf8("a \xF0\x9D\x90\x80");
        QTest::newRow("blanks at the start") << "  : a" << nbsp + ": a";
        QTest::newRow("blank at the end") << "a : "
                                          << "a" + nbsp + ": ";
        QTest::newRow("no-break space is no blank") << "a" + nbsp + ":"
                                                    << "a" + nbsp + ":";
    }
    void blanksBeforeMarksBecomeNoBreak() {
        QFETCH(QString, caption);
        QFETCH(QString, shown);
        useProgramFonts();
        QWidget window;
        window.resize(800, 400);
        auto* label = new FittingLabel(QFont("Arial"), FittingLabel::Sizing::Fixed, &window);
        label->setGeometry(0, 0, 700, 300);
        label->setCaption(caption);
        QCOMPARE(label->text(), shown);
        QCOMPARE(label->caption(), caption);
    }

    // A mark of punctuation after a blank is never left alone at the start of a line: the
    // label's box is just too narrow for the caption on one line.
    void loneMarkStaysWithItsWord_data() {
        QTest::addColumn<QString>("caption");
        QTest::newRow("colon") << "Number of Colors :";
        QTest::newRow("colon after a long word") << "No. of Function Keys in your Keyboard :";
        QTest::newRow("two marks") << "Total Free Disk Space ?!";
    }
    void loneMarkStaysWithItsWord() {
        QFETCH(QString, caption);
        useProgramFonts();
        QWidget window;
        window.resize(400, 400);
        QFont designed("Arial");
        designed.setPointSizeF(8);
        auto* label = new FittingLabel(designed, FittingLabel::Sizing::Fixed, &window);
        const qsizetype lastWord = caption.lastIndexOf(u' ');
        const QFontMetricsF metrics(designed, label);
        // Room for all but the mark on the first line, and for two lines.
        const int width = int(std::ceil(metrics.horizontalAdvance(caption.first(lastWord)))) + 1;
        label->setGeometry(0, 0, width, int(std::ceil(3 * metrics.lineSpacing())));
        label->setCaption(caption);
        QCOMPARE(label->font().pointSizeF(), 8.0);
        QVERIFY(!label->isElided());
        QCOMPARE(QString(label->text()).replace(QChar::Nbsp, u' '), caption);
        // Laid out as the label lays it out, no line is punctuation alone.
        QTextLayout layout(label->text(), label->font(), label);
        QTextOption option;
        option.setWrapMode(QTextOption::WordWrap);
        layout.setTextOption(option);
        layout.beginLayout();
        QStringList lines;
        for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
            line.setLineWidth(label->width());
            lines << label->text().mid(line.textStart(), line.textLength()).trimmed();
        }
        layout.endLayout();
        QVERIFY2(lines.size() >= 2, qPrintable(lines.join(u'|')));
        for (const QString& line : lines)
            QVERIFY2(line.contains(QRegularExpression(QStringLiteral("\\w"))),
                     qPrintable(lines.join(u'|')));
    }
};

QTEST_MAIN(TextFitting)
#include "tst_textfitting.moc"
