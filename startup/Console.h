#pragma once

#include <QString>

namespace velmora {

// The program's standard output and standard error, for what it prints on a command line.
// On Windows, where the program has no console of its own, they are the console it was started
// from, or what its output was redirected to.
namespace Console {

enum class Encoding {
    CodePage, // the system's code page, as the program's texts are
    Utf8,     // UTF-8, whatever the code page (JSON)
};

// Writes the text to standard output: to a console of Windows as its characters, elsewhere as
// its bytes in the encoding. False when it could not all be written.
bool out(const QString& text, Encoding encoding);
// Writes one line, its end of line added, to standard error in the code page.
void error(const QString& line);

} // namespace Console
} // namespace velmora
