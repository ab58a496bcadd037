// The program's one drawing at every size it is used at: crisp (its 16 colours only, no
// blended edge), drawn for each size rather than scaled, and the same boxes in its SVG.
#include "forms/Pictures.h"

#include <QRegularExpression>
#include <QSet>
#include <QTest>
#include <QXmlStreamReader>

using namespace velmora;

namespace {

const QSet<QRgb> Colours = {0xFF000000, 0xFF800000, 0xFF008000, 0xFF808000, 0xFF000080, 0xFF800080,
                            0xFF008080, 0xFFC0C0C0, 0xFF808080, 0xFFFF0000, 0xFF00FF00, 0xFFFFFF00,
                            0xFF0000FF, 0xFFFF00FF, 0xFF00FFFF, 0xFFFFFFFF, 0x00000000};

// The first pixel whose colour is neither one of the palette's nor transparent.
QString firstBlended(const QImage& picture) {
    const QImage image = picture.convertToFormat(QImage::Format_ARGB32);
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (!Colours.contains(image.pixel(x, y)))
                return QString("(%1, %2) is #%3").arg(x).arg(y).arg(image.pixel(x, y), 8, 16);
    return {};
}

// The pixels alone, whatever the format and the device pixel ratio.
QImage pixels(const QImage& image) {
    QImage plain = image.convertToFormat(QImage::Format_ARGB32);
    plain.setDevicePixelRatio(1.0);
    return plain;
}

} // namespace

class Pictures : public QObject {
    Q_OBJECT
private slots:
    void crispAtEverySize_data() {
        QTest::addColumn<QSize>("size");
        for (const int side : IconSizes)
            QTest::addRow("%dx%d", side, side) << QSize(side, side);
        // The splash's logo box at 96 dpi, and at 1.5 and 2 device pixels to the pixel.
        QTest::newRow("logo box") << QSize(121, 159);
        QTest::newRow("logo box x1.5") << QSize(182, 239);
        QTest::newRow("logo box x2") << QSize(242, 318);
    }

    void crispAtEverySize() {
        QFETCH(QSize, size);
        const QImage picture = pictureImage(size);
        QCOMPARE(picture.size(), size);
        const QString blended = firstBlended(picture);
        QVERIFY2(blended.isEmpty(), qPrintable(blended));
        // The monitor's screen is there at every size: its middle is one of the bars or blue.
        QVERIFY(picture.pixel(size.width() / 2, size.height() / 2) != 0);
    }

    void smallSizesAreDrawnNotScaled_data() {
        QTest::addColumn<int>("side");
        QTest::newRow("16 from 32") << 16;
        QTest::newRow("24 from 48") << 24;
    }

    void smallSizesAreDrawnNotScaled() {
        QFETCH(int, side);
        const QImage drawn = iconImage(side);
        const QImage scaled =
            iconImage(2 * side).scaled(side, side, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
        QVERIFY(drawn != scaled.convertToFormat(drawn.format()));
    }

    void everyUseFindsItsSizeDrawn_data() {
        QTest::addColumn<int>("side");
        QTest::addColumn<qreal>("ratio");
        for (const int side : {16, 32})
            for (const qreal ratio : {1.0, 1.5, 2.0})
                QTest::addRow("%d at %g", side, ratio) << side << ratio;
    }

    void everyUseFindsItsSizeDrawn() {
        QFETCH(int, side);
        QFETCH(qreal, ratio);
        const QIcon icon = appIcon();
        QList<QSize> sizes;
        for (const int size : WindowIconSizes)
            sizes.append(QSize(size, size));
        QCOMPARE(icon.availableSizes(), sizes);
        const int device = qRound(side * ratio);
        const QPixmap pixmap = icon.pixmap(QSize(side, side), ratio);
        if (std::find(WindowIconSizes.begin(), WindowIconSizes.end(), device) !=
            WindowIconSizes.end()) {
            QCOMPARE(pixmap.size(), QSize(device, device));
            QCOMPARE(pixels(pixmap.toImage()), iconImage(device));
        }
        // The dialog's picture and the splash's logo are drawn at their device pixels.
        const QPixmap picture = iconPicture(ratio);
        QCOMPARE(picture.devicePixelRatio(), ratio);
        QCOMPARE(picture.size(), QSize(32, 32) * ratio);
        QCOMPARE(pixels(picture.toImage()), pictureImage(QSize(32, 32) * ratio));
        const QPixmap logo = logoPicture(QSize(121, 159), ratio);
        QCOMPARE(logo.size(), QSize(121, 159) * ratio);
        QCOMPARE(logo.devicePixelRatio(), ratio);
    }

    // At 256 px every box of the 16-unit grid lies on whole pixels, so filling the SVG's
    // rectangles gives the drawn icon exactly.
    void svgHoldsTheSameDrawing() {
        QXmlStreamReader svg(pictureSvg());
        QImage filled(256, 256, QImage::Format_ARGB32);
        filled.fill(Qt::transparent);
        int rects = 0;
        while (!svg.atEnd()) {
            if (svg.readNext() != QXmlStreamReader::StartElement)
                continue;
            const QXmlStreamAttributes a = svg.attributes();
            if (svg.name() == QLatin1String("svg")) {
                QCOMPARE(a.value("viewBox").toString(), QString("0 0 16 16"));
                continue;
            }
            QCOMPARE(svg.name().toString(), QString("rect"));
            ++rects;
            const QRectF box(a.value("x").toDouble() * 16, a.value("y").toDouble() * 16,
                             a.value("width").toDouble() * 16, a.value("height").toDouble() * 16);
            QVERIFY(Colours.contains(QColor(a.value("fill").toString()).rgba()));
            for (int y = qRound(box.top()); y < qRound(box.bottom()); ++y)
                for (int x = qRound(box.left()); x < qRound(box.right()); ++x)
                    filled.setPixel(x, y, QColor(a.value("fill").toString()).rgba());
        }
        QVERIFY2(!svg.hasError(), qPrintable(svg.errorString()));
        QVERIFY(rects > 0);
        QCOMPARE(filled, iconImage(256));
    }
};

QTEST_MAIN(Pictures)
#include "tst_pictures.moc"
