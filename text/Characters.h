#pragma once

#include <QStringView>

namespace velmora {

// Whether a cut of the text at `at` falls between the two halves of a pair of surrogates.
inline bool splitsPair(QStringView text, qsizetype at) {
    return at > 0 && at < text.size() && text[at - 1].isHighSurrogate() &&
           text[at].isLowSurrogate();
}

// The UTF-16 units of the character at `at`: 2 for a pair of surrogates, else 1.
inline qsizetype characterLength(QStringView text, qsizetype at) {
    return splitsPair(text, at + 1) ? 2 : 1;
}

} // namespace velmora
