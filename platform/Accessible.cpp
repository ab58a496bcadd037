/*
 * Sets what a screen reader says of a control and turns captions with access-key marks into plain
 * text.
 */
#include "Accessible.h"

#include <QWidget>

namespace velmora {

void describe(QWidget* control, const QString& description, const QString& name) {
    if (!name.isEmpty())
        control->setAccessibleName(name);
    control->setAccessibleDescription(description);
}

QString spokenCaption(const QString& caption) {
    QString spoken;
    spoken.reserve(caption.size());
    for (qsizetype i = 0; i < caption.size(); ++i) {
        if (caption[i] == u'&') {
            if (i + 1 < caption.size() && caption[i + 1] == u'&')
                spoken += u'&';
            // Steps past the character after the mark, so "A && &B" gives "A & B"; a lone "&" at
            // the end is dropped.
            ++i;
            if (i < caption.size() && caption[i] != u'&')
                spoken += caption[i];
            continue;
        }
        spoken += caption[i];
    }
    return spoken;
}

} // namespace velmora
