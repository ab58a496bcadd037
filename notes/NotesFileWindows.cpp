// The notes file on Windows: hidden and system files are not ordinary files, as a listing of a
// folder's files leaves them out, and it is read with the Win32 calls, which tell the kind and
// the attributes of what was opened.
#include "notes/NotesFile.h"

#include <QDir>
#include <QFileInfo>
#include <algorithm>
#include <windows.h>

namespace velmora::NotesFile {

namespace {

constexpr DWORD NotOrdinary =
    FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM;

std::wstring nativePath(const QString& path) {
    return QDir::toNativeSeparators(path).toStdWString();
}

struct Handle {
    HANDLE handle;
    ~Handle() {
        if (handle != INVALID_HANDLE_VALUE)
            ::CloseHandle(handle);
    }
};

} // namespace

bool isOrdinaryFile(const QString& path) {
    if (path.isEmpty())
        return false;
    const QFileInfo info(path);
    if (!info.isFile() || info.isHidden())
        return false;
    // Qt tells nothing of the System attribute; the entry of the path itself has it.
    const DWORD attributes = ::GetFileAttributesW(nativePath(path).c_str());
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & NotOrdinary) == 0;
}

bool appendTo(NoteList& list, const QString& path, qsizetype budget) {
    if (!isOrdinaryFile(path))
        return false;
    // Something else may take the file's place after the lookup: the kind and the attributes
    // are checked again on what was opened. Others may go on writing, renaming or deleting it.
    const Handle file{::CreateFileW(nativePath(path).c_str(), GENERIC_READ,
                                    FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                    OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr)};
    if (file.handle == INVALID_HANDLE_VALUE || ::GetFileType(file.handle) != FILE_TYPE_DISK)
        return false;
    BY_HANDLE_FILE_INFORMATION information{};
    if (!::GetFileInformationByHandle(file.handle, &information) ||
        (information.dwFileAttributes & NotOrdinary) != 0)
        return false;
    const auto size = static_cast<qsizetype>(
        (static_cast<ULONGLONG>(information.nFileSizeHigh) << 32) | information.nFileSizeLow);
    return list.appendRead(
        size,
        [&](char* into, qsizetype room) {
            // One read asks for at most what a DWORD counts.
            const auto asked = static_cast<DWORD>(std::min<qsizetype>(room, qsizetype(1) << 30));
            DWORD got = 0;
            if (!::ReadFile(file.handle, into, asked, &got, nullptr))
                return qsizetype(-1);
            return static_cast<qsizetype>(got);
        },
        budget);
}

} // namespace velmora::NotesFile
