#pragma once

#include <QProcessEnvironment>
#include <QString>
#include <QStringList>

#include <memory>

class QProcess;

// A disk that really fills up: a tmpfs of a given size mounted over a folder (the program's
// application-data folder, say), in a user and mount namespace of the test's own (unshare -Urm),
// so that nothing of the host changes and the mount goes with the process. The test runs a child
// of itself in such a namespace (runIsolated); the child mounts the disk, fills it, frees it, and
// its own children (the stand-in for Windows programs) see the same disk. Where user namespaces
// are not allowed, unavailable() says why, and the test skips.
//
// A tmpfs makes a folder or an empty file whatever its room (they take no data blocks there), so
// a full tmpfs fails only writes of data. A disk whose folders and files take blocks of their own,
// as NTFS's do, is an ext4 image in the test's temporary folder, mounted by fuse2fs (a child of
// the isolated process, no privilege needed); on it a full disk refuses a new folder or file too.
class FullDisk
{
public:
    enum class FileSystem { Tmpfs, Ext4 };

    // Why a full disk cannot be made on this machine; empty when it can.
    static QString unavailable();
    // Runs program with arguments in a user and mount namespace of its own, in environment, and
    // gives its exit code (-1 when it did not finish within timeoutMs) and what it wrote.
    static int runIsolated(const QString &program, const QStringList &arguments, const QProcessEnvironment &environment, QString *output,
                           int timeoutMs);
    // Runs one function of this test program ("function" or "function:tag", as QTest takes it)
    // in an isolated child with this process's environment: its exit code, what it wrote.
    static int runTestFunction(const QString &function, QString *output, int timeoutMs);
    // Whether this process runs in such a namespace, started by runIsolated.
    static bool isolated();

    // In an isolated process: a disk of sizeBytes over folder (made when missing), whose earlier
    // content is out of sight while it is mounted. Unmounted when the object goes. A missing
    // program an ext4 disk needs leaves it invalid, and problem() names the package to install.
    FullDisk(const QString &folder, qint64 sizeBytes, FileSystem fileSystem = FileSystem::Tmpfs);
    ~FullDisk();
    FullDisk(const FullDisk &) = delete;
    FullDisk &operator=(const FullDisk &) = delete;

    bool isValid() const { return m_mounted; }
    // Why the disk is not valid; empty when it is.
    QString problem() const { return m_problem; }
    QString folder() const { return m_folder; }
    // Bytes still free on the disk.
    qint64 available() const;
    // Fills the disk with a file of its own up to its last byte, then leaves about leaveBytes free
    // (rounded to the disk's blocks); false when it could not.
    bool fill(qint64 leaveBytes = 0);
    // Gives back what fill() took: the room is free when it returns.
    void free();
    // Makes a tmpfs read-only, as a disk mounted so: every write on it fails (EROFS).
    bool makeReadOnly();

private:
    bool mountTmpfs(qint64 sizeBytes);
    bool mountExt4(qint64 sizeBytes);

    QString m_folder;
    FileSystem m_fileSystem;
    bool m_mounted = false;
    QString m_problem;
    int m_fillers = 0;
    // The ext4 disk's image and the fuse2fs that serves it.
    QString m_image;
    std::unique_ptr<QProcess> m_server;
};
