#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <QStringView>

namespace velmora {

// Texts in the system's code page, as the notes file and the system queries hold them: the
// locale's codeset on Linux, the ANSI code page on Windows. UTF-8 where the code page is one
// this program cannot convert.
namespace CodePage {

// The text of the bytes, every byte converted (NULs included) and in one piece: an incomplete
// sequence at the end is converted too. A byte-order mark is not recognised: it stays as a
// character at the start.
QString decode(QByteArrayView bytes);

// The bytes of the text; characters that the code page lacks become "?".
QByteArray encode(QStringView text);

} // namespace CodePage
} // namespace velmora
