// Writes a whole file or none. The bytes go to a temporary file in the
// target's own folder, which is synced to the disk and only then renamed to
// the final name: a reader never finds a cut or empty file under that name,
// whatever fails or stops the program on the way. A failure removes the
// temporary file and says why in the system's words. The battle log (the
// console game and the game window's Save Log), the settings file and the
// build's pictures are written through it.
//
// Replacing a file the player keeps (FileSaveMode::Replace) treats it as
// theirs: a symbolic link is followed to the file it names, which is
// replaced while the link stays; the new file keeps the old one's
// permissions (and owner, where the system allows); a read-only file is
// left alone; and a file whose folder takes no temporary file (its
// permissions) is rewritten in place: room for the new bytes is reserved
// first, and a write that fails puts the old bytes back, so only a crash
// in the middle can leave it cut.
#pragma once

#include <QByteArray>
#include <QString>

#include <cstddef>
#include <functional>

namespace Marevane {

enum class FileSaveMode {
    Replace,      // an existing file of the name is replaced whole (above)
    KeepExisting, // anything of the name, a link too, is left alone and the save fails with EEXIST
};

struct FileSaveResult {
    bool Saved = false;
    int Error = 0;  // errno of the step that failed
    QString Reason; // the system's text for Error ("No space left on device")
    // Not saved because the file is read-only (Error EACCES, or EROFS for
    // a read-only file system): no write bit at all, or none for this
    // process. A file with no write bit is read-only even to root.
    bool IsReadOnly = false;
    explicit operator bool() const { return Saved; }
};

// `path` may be relative to the working directory. A path holding a NUL
// character is refused with EINVAL before anything is created; so is, in
// Replace mode, a name that is no regular file (a folder: EISDIR).
FileSaveResult SaveWholeFile(const QString& path, const QByteArray& bytes, FileSaveMode mode);

// Gives the file at `path` a second name beside it, the first free of
// "<name>.old", "<name>.old-2", ... "<name>.old-100": a save that replaces
// the file afterwards leaves what it held there, whole, with its
// permissions. A symbolic link is followed first: the name goes beside the
// file it names, after that file's name, spelled from the link's folder (a
// link "Marevane.ini" to "dotfiles/game.ini" gives
// "./dotfiles/game.ini.old", the name the player is told). Fails (the
// system's reason) where the file system takes no second name for a file,
// the folder no new name, or all hundred names are taken (EEXIST).
struct FileKeepResult {
    QString Path;   // the new name, as `path` is given (relative or not)
    int Error = 0;  // errno of the step that failed
    QString Reason; // the system's text for Error
    explicit operator bool() const { return Error == 0; }
};
FileKeepResult KeepFileBeside(const QString& path);

// A plain write of a new file (made, or emptied, with mode 0600): no
// temporary file, no sync, no fault seam. For scratch files whose failure
// must name the system's reason (QFile calls a write cut short by a full
// disk an unknown error). 0, or the errno.
int WriteNewFile(const QString& path, const QByteArray& bytes);

// The steps of a save, for the fault seam below.
enum class FileSaveStep {
    Create, // the temporary file is made
    Write,  // one write of at most FileSaveChunk bytes, `offset` bytes already written
    Sync,   // its contents are flushed to the disk
    Close,
    Rename, // it takes the final name
    // In place (no Create, Close or Rename): Reserve, then Write and Sync.
    Reserve, // room for the new bytes is taken before any old byte is overwritten
};
constexpr std::size_t FileSaveChunk = 4096;

// Answers 0 to let a step run, or an errno to fail it with as if the
// system had (ENOSPC at a Write with offset 4096: a disk that had 4 KB
// free). For tests; an empty function removes the seam. Process-wide.
using FileSaveFault = std::function<int(FileSaveStep step, std::size_t offset)>;
void SetFileSaveFault(FileSaveFault fault);

} // namespace Marevane
