// Writes a whole file or none. The bytes go to a temporary file in the
// target's own folder, which is synced to the disk and only then renamed to
// the final name: a reader never finds a cut or empty file under that name,
// whatever fails or stops the program on the way. A failure removes the
// temporary file and says why in the system's words. The battle log (the
// console game and the game window's Save Log) and the settings file are
// written through it.
#pragma once

#include <QByteArray>
#include <QString>

#include <cstddef>
#include <functional>

namespace Marevane {

enum class FileSaveMode {
    Replace,      // an existing file of the name is replaced whole
    KeepExisting, // an existing file is left alone and the save fails with EEXIST
};

struct FileSaveResult {
    bool Saved = false;
    int Error = 0;  // errno of the step that failed
    QString Reason; // the system's text for Error ("No space left on device")
    explicit operator bool() const { return Saved; }
};

// `path` may be relative to the working directory. A path holding a NUL
// character is refused with EINVAL before anything is created.
FileSaveResult SaveWholeFile(const QString& path, const QByteArray& bytes, FileSaveMode mode);

// The steps of a save, for the fault seam below.
enum class FileSaveStep {
    Create, // the temporary file is made
    Write,  // one write of at most FileSaveChunk bytes, `offset` bytes already written
    Sync,   // its contents are flushed to the disk
    Close,
    Rename, // it takes the final name
};
constexpr std::size_t FileSaveChunk = 4096;

// Answers 0 to let a step run, or an errno to fail it with as if the
// system had (ENOSPC at a Write with offset 4096: a disk that had 4 KB
// free). For tests; an empty function removes the seam. Process-wide.
using FileSaveFault = std::function<int(FileSaveStep step, std::size_t offset)>;
void SetFileSaveFault(FileSaveFault fault);

} // namespace Marevane
