#include "model/FileSave.h"

#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>

#include <fcntl.h>
#include <stdio.h>
#include <sys/stat.h>
#include <unistd.h>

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
QByteArray TemporaryName(const QString& folder, const QString& name)
{
    static const char letters[] = "abcdefghijklmnopqrstuvwxyz0123456789";
    QByteArray suffix;
    for (int i = 0; i < 8; ++i) suffix += letters[QRandomGenerator::system()->bounded(36)];
    return QFile::encodeName(folder + QStringLiteral("/.") + name) + ".tmp-" + suffix;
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
void SyncFolder(const QString& folder)
{
    const int fd = open(QFile::encodeName(folder).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return;
    (void)fsync(fd);
    close(fd);
}

} // namespace

void SetFileSaveFault(FileSaveFault fault)
{
    std::lock_guard<std::mutex> lock(g_saveFaultMutex);
    g_saveFault = std::move(fault);
}

FileSaveResult SaveWholeFile(const QString& path, const QByteArray& bytes, FileSaveMode mode)
{
    // The system would read the name only up to the NUL: another file.
    if (path.isEmpty() || path.contains(QChar(0))) return SaveFailure(EINVAL);
    const QFileInfo info(path);
    const QString folder = info.path();
    const QByteArray target = QFile::encodeName(path);

    QByteArray temporary;
    int fd = -1;
    for (int attempt = 0; attempt < 100 && fd < 0; ++attempt) {
        temporary = TemporaryName(folder, info.fileName());
        if (const int fault = InjectedSaveFault(FileSaveStep::Create, 0)) return SaveFailure(fault);
        fd = Retried(
            [&] { return open(temporary.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666); });
        if (fd < 0 && errno != EEXIST) return SaveFailure(errno);
    }
    if (fd < 0) return SaveFailure(EEXIST);

    const auto fail = [&](int error) {
        if (fd >= 0) close(fd);
        unlink(temporary.constData());
        return SaveFailure(error);
    };
    std::size_t written = 0;
    const auto size = static_cast<std::size_t>(bytes.size());
    while (written < size) {
        if (const int fault = InjectedSaveFault(FileSaveStep::Write, written)) return fail(fault);
        const std::size_t chunk = std::min(FileSaveChunk, size - written);
        const ssize_t done = Retried([&] { return write(fd, bytes.constData() + written, chunk); });
        if (done < 0) return fail(errno);
        // A write that takes nothing would loop for ever.
        if (done == 0) return fail(ENOSPC);
        written += static_cast<std::size_t>(done);
    }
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
