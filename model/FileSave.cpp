#include "model/FileSave.h"

#include <QFile>
#include <QRandomGenerator>

#include <fcntl.h>
#include <stdio.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <mutex>

namespace Marevane {

namespace {

std::mutex g_saveFaultMutex;
FileSaveFault g_saveFault;

int InjectedSaveFault(FileSaveStep step, std::size_t offset)
{
    FileSaveFault fault;
    {
        std::lock_guard<std::mutex> lock(g_saveFaultMutex);
        fault = g_saveFault;
    }
    return fault ? fault(step, offset) : 0;
}

FileSaveResult SaveFailure(int error)
{
    FileSaveResult result;
    result.Error = error;
    result.Reason = qt_error_string(error);
    return result;
}

// Retries a call that a signal interrupted.
template <typename Call> auto Retried(Call call)
{
    for (;;) {
        const auto result = call();
        if (result >= 0 || errno != EINTR) return result;
    }
}

// A hidden name beside the target that no reader of "Marevane-*.log" or
// "Marevane.ini" picks up.
QByteArray TemporaryName(const QByteArray& folder, const QByteArray& name)
{
    static const char letters[] = "abcdefghijklmnopqrstuvwxyz0123456789";
    QByteArray suffix;
    for (int i = 0; i < 8; ++i) suffix += letters[QRandomGenerator::system()->bounded(36)];
    return folder + "/." + name + ".tmp-" + suffix;
}

// The final name without replacing a file that holds it: renameat2 where
// the file system has it, else a hard link, else a look first.
int RenameKeeping(const char* from, const char* to)
{
    if (renameat2(AT_FDCWD, from, AT_FDCWD, to, RENAME_NOREPLACE) == 0) return 0;
    if (errno != EINVAL && errno != ENOSYS && errno != ENOTSUP) return errno;
    if (link(from, to) == 0) {
        unlink(from);
        return 0;
    }
    if (errno == EEXIST) return EEXIST;
    struct stat info {};
    if (lstat(to, &info) == 0) return EEXIST;
    return rename(from, to) == 0 ? 0 : errno;
}

// The rename is on the disk only once the folder is: best effort, the file
// is already whole under its name.
void SyncFolder(const QByteArray& folder)
{
    const int fd = open(folder.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return;
    (void)fsync(fd);
    close(fd);
}

QByteArray FolderOf(const QByteArray& path)
{
    const int slash = path.lastIndexOf('/');
    if (slash < 0) return QByteArrayLiteral(".");
    return slash == 0 ? QByteArrayLiteral("/") : path.left(slash);
}

// The file a chain of symbolic links ends at (the path itself when it is
// none); the end need not exist yet. 0, or the errno that stopped it.
int FollowLinks(QByteArray& path)
{
    for (int hops = 0; hops < 40; ++hops) {
        struct stat info {};
        if (lstat(path.constData(), &info) != 0) return errno == ENOENT ? 0 : errno;
        if (!S_ISLNK(info.st_mode)) return 0;
        QByteArray target(static_cast<int>(info.st_size > 0 ? info.st_size : 255) + 1, '\0');
        const ssize_t length =
            readlink(path.constData(), target.data(), static_cast<std::size_t>(target.size()));
        if (length < 0) return errno;
        // Changed while read: look again.
        if (length >= target.size()) continue;
        target.truncate(static_cast<int>(length));
        path = target.startsWith('/') ? target : FolderOf(path) + '/' + target;
    }
    return ELOOP;
}

// Whether a file that is there may be written: not if it has no write bit
// at all (to root as well, who passes every other check), nor if this
// process may not open it for writing. 0, or EACCES or EROFS.
int ReadOnlyError(const QByteArray& path, const struct stat& info)
{
    if ((info.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) == 0) return EACCES;
    const int fd = Retried([&] { return open(path.constData(), O_WRONLY | O_NOCTTY | O_CLOEXEC); });
    if (fd >= 0) {
        close(fd);
        return 0;
    }
    return errno == EACCES || errno == EPERM ? EACCES : errno == EROFS ? EROFS : 0;
}

// Writes the bytes in chunks, at the file's start when `positioned`, else
// where it stands; asks the fault seam before each chunk when `askSeam`.
// 0, or the errno.
int WriteAll(int fd, const QByteArray& bytes, bool positioned, bool askSeam)
{
    std::size_t written = 0;
    const auto size = static_cast<std::size_t>(bytes.size());
    while (written < size) {
        if (askSeam) {
            if (const int fault = InjectedSaveFault(FileSaveStep::Write, written)) return fault;
        }
        const std::size_t chunk = std::min(FileSaveChunk, size - written);
        const char* data = bytes.constData() + written;
        const ssize_t done = Retried([&] {
            return positioned ? pwrite(fd, data, chunk, static_cast<off_t>(written)) : write(fd, data, chunk);
        });
        if (done < 0) return errno;
        // A write that takes nothing would loop for ever.
        if (done == 0) return ENOSPC;
        written += static_cast<std::size_t>(done);
    }
    return 0;
}

// The file rewritten where it is, for a folder that takes no temporary
// file. Room is taken first, so a full disk stops it before an old byte
// changes; a write that fails puts the old bytes back.
FileSaveResult SaveInPlace(const QByteArray& target, const QByteArray& bytes)
{
    bool canRestore = true;
    int fd = Retried([&] { return open(target.constData(), O_RDWR | O_NOCTTY | O_CLOEXEC); });
    if (fd < 0 && errno == EACCES) {
        // Writable but not readable: nothing to put back.
        canRestore = false;
        fd = Retried([&] { return open(target.constData(), O_WRONLY | O_NOCTTY | O_CLOEXEC); });
    }
    if (fd < 0) return SaveFailure(errno);
    QByteArray old;
    if (canRestore) {
        struct stat info {};
        if (fstat(fd, &info) != 0) {
            const int error = errno;
            close(fd);
            return SaveFailure(error);
        }
        old.resize(static_cast<int>(info.st_size));
        std::size_t read = 0;
        while (read < static_cast<std::size_t>(old.size())) {
            const ssize_t done = Retried([&] {
                return pread(fd, old.data() + read, static_cast<std::size_t>(old.size()) - read,
                             static_cast<off_t>(read));
            });
            if (done <= 0) break;
            read += static_cast<std::size_t>(done);
        }
        old.truncate(static_cast<int>(read));
    }

    int error = InjectedSaveFault(FileSaveStep::Reserve, 0);
    if (error == 0 && bytes.size() > old.size() &&
        fallocate(fd, FALLOC_FL_KEEP_SIZE, 0, static_cast<off_t>(bytes.size())) != 0 && errno != EOPNOTSUPP &&
        errno != ENOSYS) {
        error = errno;
    }
    if (error != 0) {
        // Nothing changed yet.
        close(fd);
        return SaveFailure(error);
    }
    error = WriteAll(fd, bytes, true, true);
    if (error == 0 && ftruncate(fd, static_cast<off_t>(bytes.size())) != 0) error = errno;
    if (error == 0) error = InjectedSaveFault(FileSaveStep::Sync, static_cast<std::size_t>(bytes.size()));
    if (error == 0 && fsync(fd) != 0) error = errno;
    if (error != 0 && canRestore) {
        // Best effort: the old bytes go back where they were.
        if (WriteAll(fd, old, true, false) == 0 && ftruncate(fd, static_cast<off_t>(old.size())) == 0)
            (void)fsync(fd);
    }
    if (close(fd) != 0 && error == 0 && errno != EINTR) error = errno;
    if (error != 0) return SaveFailure(error);
    FileSaveResult result;
    result.Saved = true;
    return result;
}

} // namespace

int WriteNewFile(const QString& path, const QByteArray& bytes)
{
    const QByteArray name = QFile::encodeName(path);
    const int fd =
        Retried([&] { return open(name.constData(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600); });
    if (fd < 0) return errno;
    int error = WriteAll(fd, bytes, false, false);
    if (close(fd) != 0 && error == 0 && errno != EINTR) error = errno;
    return error;
}

FileKeepResult KeepFileBeside(const QString& path)
{
    FileKeepResult kept;
    if (path.isEmpty() || path.contains(QChar(0))) {
        kept.Error = EINVAL;
    } else {
        QByteArray target = QFile::encodeName(path);
        kept.Error = FollowLinks(target);
        for (int number = 1; kept.Error == 0; ++number) {
            const QByteArray name =
                target + ".old" + (number > 1 ? "-" + QByteArray::number(number) : QByteArray());
            if (link(target.constData(), name.constData()) == 0) {
                kept.Path = QFile::decodeName(name);
                return kept;
            }
            if (errno != EEXIST || number == 100) kept.Error = errno;
        }
    }
    kept.Reason = qt_error_string(kept.Error);
    return kept;
}

void SetFileSaveFault(FileSaveFault fault)
{
    std::lock_guard<std::mutex> lock(g_saveFaultMutex);
    g_saveFault = std::move(fault);
}

FileSaveResult SaveWholeFile(const QString& path, const QByteArray& bytes, FileSaveMode mode)
{
    // The system would read the name only up to the NUL: another file.
    if (path.isEmpty() || path.contains(QChar(0))) return SaveFailure(EINVAL);
    QByteArray target = QFile::encodeName(path);

    struct stat old {};
    bool exists = false;
    if (mode == FileSaveMode::Replace) {
        if (const int error = FollowLinks(target)) return SaveFailure(error);
        exists = stat(target.constData(), &old) == 0;
        if (exists && S_ISDIR(old.st_mode)) return SaveFailure(EISDIR);
        if (exists && !S_ISREG(old.st_mode)) return SaveFailure(EINVAL);
        if (exists) {
            if (const int error = ReadOnlyError(target, old)) {
                FileSaveResult result = SaveFailure(error);
                result.IsReadOnly = true;
                return result;
            }
        }
    }
    const QByteArray folder = FolderOf(target);
    const QByteArray name = target.mid(target.lastIndexOf('/') + 1);

    QByteArray temporary;
    int fd = -1;
    for (int attempt = 0; attempt < 100 && fd < 0; ++attempt) {
        temporary = TemporaryName(folder, name);
        int error = InjectedSaveFault(FileSaveStep::Create, 0);
        if (error == 0) {
            fd = Retried(
                [&] { return open(temporary.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666); });
            if (fd < 0) error = errno;
        }
        if (fd >= 0 || error == EEXIST) continue;
        // A folder that takes no new file may still hold a file that can
        // be written.
        if (exists && (error == EACCES || error == EPERM)) return SaveInPlace(target, bytes);
        return SaveFailure(error);
    }
    if (fd < 0) return SaveFailure(EEXIST);

    const auto fail = [&](int error) {
        if (fd >= 0) close(fd);
        unlink(temporary.constData());
        return SaveFailure(error);
    };
    if (exists) {
        // The player's file keeps its owner where this process may give it,
        // and its permissions, whatever the umask (set last: a change of
        // owner may clear some).
        struct stat made {};
        if (fstat(fd, &made) == 0 && (made.st_uid != old.st_uid || made.st_gid != old.st_gid))
            (void)fchown(fd, old.st_uid, old.st_gid);
        if (fchmod(fd, old.st_mode & 0777) != 0) return fail(errno);
    }
    if (const int error = WriteAll(fd, bytes, false, true)) return fail(error);
    const auto written = static_cast<std::size_t>(bytes.size());
    if (const int fault = InjectedSaveFault(FileSaveStep::Sync, written)) return fail(fault);
    if (fsync(fd) != 0) return fail(errno);
    if (const int fault = InjectedSaveFault(FileSaveStep::Close, written)) return fail(fault);
    const int closed = close(fd);
    fd = -1;
    if (closed != 0 && errno != EINTR) return fail(errno);

    if (const int fault = InjectedSaveFault(FileSaveStep::Rename, written)) return fail(fault);
    if (mode == FileSaveMode::KeepExisting) {
        if (const int error = RenameKeeping(temporary.constData(), target.constData())) return fail(error);
    } else if (rename(temporary.constData(), target.constData()) != 0) {
        return fail(errno);
    }
    SyncFolder(folder);
    FileSaveResult result;
    result.Saved = true;
    return result;
}

} // namespace Marevane
