// What the statistics window's first press meets for the first time, made ready in idle time.
#include "runtime/FittingTextBox.h"
#include "runtime/IdleWork.h"
#include "runtime/TextFitting.h"
#include "runtime/Twips.h"
#include "statistics/VelmoraForm.h"

#include <QApplication>
#include <QFontMetricsF>
#include <QImage>
#include <QPainter>

namespace velmora {

namespace {

// The characters of the readings: figures, grouping, names of systems and processors, paths.
QString readingCharacters() {
    QString characters;
    for (char16_t c = 0x20; c < 0x7F; ++c)
        characters += QChar(c);
    return characters + fitting::Ellipsis;
}

// Loads the font's engine and the advances of the readings' glyphs, as a fitting measures.
void measure(const QFont& font) {
    QFontMetricsF(font).horizontalAdvance(readingCharacters());
}

// Fills a text box of the readings' design, never shown, with readings that fit, that step
// down and that are elided, so that the text boxes' layout and fitting have run once.
void fillTextBox(double points) {
    FittingTextBox box(VelmoraForm::BoxFont(points), nullptr);
    twips::place(&box, 0, 0, 2055, 615);
    for (const QString& reading :
         {QStringLiteral("25,272,987,648"), QStringLiteral("Debian GNU/Linux 12 (bookworm)"),
          readingCharacters().repeated(4)})
        box.setFittedText(reading);
    // The glyphs drawn once, at the size the readings mostly keep.
    QImage image(1, 1, QImage::Format_RGB32);
    QPainter painter(&image);
    painter.setFont(box.designedFont());
    painter.drawText(0, 0, readingCharacters());
}

} // namespace

void VelmoraForm::PrepareFirstPress() {
    if (qApp == nullptr)
        return;
    // Each size is one piece: a font engine is the largest unit of this work.
    QList<QFont> fonts;
    for (const double points : {UserNamePoints, ReadingPoints})
        for (const QFont& font : fitting::sizesOf(BoxFont(points)))
            if (!fonts.contains(font))
                fonts.append(font);
    for (const QFont& font : fonts)
        IdleWork::add(qApp, [font] { measure(font); });
    for (const double points : {UserNamePoints, ReadingPoints})
        IdleWork::add(qApp, [points] { fillTextBox(points); });
}

} // namespace velmora
