#include "startup/Console.h"
#include "text/CodePage.h"

#include <algorithm>
#include <windows.h>

namespace velmora::Console {

namespace {

// A program of the windows subsystem is started without a console. Its standard handles are
// what its output was redirected to, if anything; else it writes to the console of the
// program that started it, when that has one.
HANDLE handleOf(DWORD which) {
    const HANDLE given = ::GetStdHandle(which);
    if (given != nullptr && given != INVALID_HANDLE_VALUE &&
        ::GetFileType(given) != FILE_TYPE_UNKNOWN)
        return given;
    static const HANDLE console = [] {
        if (!::AttachConsole(ATTACH_PARENT_PROCESS))
            return INVALID_HANDLE_VALUE;
        return ::CreateFileW(L"CONOUT$", GENERIC_READ | GENERIC_WRITE,
                             FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING, 0,
                             nullptr);
    }();
    return console;
}

bool write(HANDLE handle, const QString& text, Encoding encoding) {
    if (handle == nullptr || handle == INVALID_HANDLE_VALUE)
        return false;
    // Lines end as Windows ends them, as a text stream of its C library writes them.
    QString lines = text;
    lines.replace(QStringLiteral("\n"), QStringLiteral("\r\n"));
    DWORD mode = 0;
    if (::GetConsoleMode(handle, &mode)) {
        // A console shows characters: given as such, none is lost to its own code page.
        const auto* at = reinterpret_cast<const wchar_t*>(lines.utf16());
        qsizetype left = lines.size();
        while (left > 0) {
            DWORD done = 0;
            const auto piece = static_cast<DWORD>(std::min<qsizetype>(left, 8192));
            if (!::WriteConsoleW(handle, at, piece, &done, nullptr) || done == 0)
                return false;
            at += done;
            left -= done;
        }
        return true;
    }
    const QByteArray bytes = encoding == Encoding::Utf8 ? lines.toUtf8() : CodePage::encode(lines);
    const char* at = bytes.constData();
    qsizetype left = bytes.size();
    while (left > 0) {
        DWORD done = 0;
        const auto piece = static_cast<DWORD>(std::min<qsizetype>(left, 1 << 20));
        if (!::WriteFile(handle, at, piece, &done, nullptr) || done == 0)
            return false;
        at += done;
        left -= done;
    }
    return true;
}

} // namespace

bool out(const QString& text, Encoding encoding) {
    return write(handleOf(STD_OUTPUT_HANDLE), text, encoding);
}

void error(const QString& line) {
    write(handleOf(STD_ERROR_HANDLE), line + u'\n', Encoding::CodePage);
}

} // namespace velmora::Console
