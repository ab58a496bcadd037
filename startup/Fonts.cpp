#include "startup/Fonts.h"

#include <QApplication>
#include <QFont>

namespace velmora {

void useProgramFonts() {
    const QString metricSans = QStringLiteral("Liberation Sans");
    // Substitutes are tried only for a family the system lacks (Windows has both).
    for (const QString& family : {QStringLiteral("MS Sans Serif"), QStringLiteral("Arial")}) {
        if (!QFont::substitutes(family).contains(metricSans, Qt::CaseInsensitive))
            QFont::insertSubstitution(family, metricSans);
    }
    QFont standard;
    standard.setFamilies({metricSans, QStringLiteral("Arial")});
    standard.setPointSizeF(8);
    QApplication::setFont(standard);
}

} // namespace velmora
