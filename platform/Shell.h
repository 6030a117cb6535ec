#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

namespace platform {

// An icon's bitmap as 32-bit premultiplied ARGB pixels, rows top to bottom (what an HICON's color
// and mask bitmaps give).
struct ShellIcon
{
    int width = 0;
    int height = 0;
    QByteArray argb; // width × height × 4 bytes
};

// What the program asks of the Windows shell.
class Shell
{
public:
    virtual ~Shell() = default;

    // Starts a program through the elevation prompt, as ShellExecuteEx with the verb "runas"
    // does. `program` is the local path of the executable. Answers 0 once the elevated process
    // has started, win32::Cancelled (1223) when the user declined the prompt, and another Win32
    // error code when the program could not be started.
    virtual long runElevated(const QString &program, const QStringList &arguments) = 0;

    // Moves one file or folder (a local path) to the Recycle Bin of its volume. 0 with the
    // item's place inside the Recycle Bin; otherwise a Win32 error code, and the item stays
    // where it was.
    virtual long moveToRecycleBin(const QString &path, QString *placeInBin) = 0;
    // SHDefExtractIconW(path, 0, 0, &large, nullptr, MAKELONG(edge, 16)) for a local path, with COM
    // initialised on the calling thread (single-threaded apartment, OLE1 DDE off) for the call and
    // released after when this call initialised it. 0 (S_OK) with the icon; 1 (S_FALSE) when the
    // file holds no icon; a negative HRESULT when the call fails.
    virtual long extractIcon(const QString &path, int edge, ShellIcon *icon) = 0;
    // SHGetFileInfoW(path, 0, SHGFI_ICON): the shell's large icon of the file, its own or that of
    // its type. False when the call gives none.
    virtual bool fileIcon(const QString &path, ShellIcon *icon) = 0;
};

} // namespace platform
