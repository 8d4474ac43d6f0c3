#include "model/FileSave.h"
#include "tests/model/FilePermissions.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <vector>

using namespace Marevane;
using Marevane::Testing::CPermissionsHold;

namespace {

class FileSave : public ::testing::Test {
  protected:
    void SetUp() override { ASSERT_TRUE(m_dir.isValid()); }
    void TearDown() override { SetFileSaveFault({}); }

    QString Path(const char* name) const { return m_dir.filePath(QString::fromLatin1(name)); }

    // Every entry of the folder, hidden ones (a temporary file) included.
    QStringList Entries() const
    {
        return QDir(m_dir.path())
            .entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot, QDir::Name);
    }

    static QByteArray Read(const QString& path)
    {
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::ReadOnly)) << path.toStdString();
        return file.readAll();
    }

    static void Write(const QString& path, const QByteArray& bytes)
    {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        ASSERT_EQ(file.write(bytes), bytes.size());
    }

    // A log of several chunks, with characters of three bytes that a cut
    // at 4096 bytes would split.
    static QByteArray LongText()
    {
        QByteArray text;
        while (text.size() < 3 * static_cast<int>(FileSaveChunk))
            text += QStringLiteral("◆Round 1 提督\n").toUtf8();
        return text;
    }

    // The mode bits, inode and whether it is a link, as the system has them.
    static struct stat Status(const QString& path)
    {
        struct stat info {};
        EXPECT_EQ(lstat(QFile::encodeName(path).constData(), &info), 0) << path.toStdString();
        return info;
    }
    static mode_t Mode(const QString& path) { return Status(path).st_mode & 07777; }
    static void SetMode(const QString& path, mode_t mode)
    {
        ASSERT_EQ(chmod(QFile::encodeName(path).constData(), mode), 0) << path.toStdString();
    }

    QTemporaryDir m_dir;
};

} // namespace

TEST_F(FileSave, TheWholeFileAppearsUnderItsNameAndNothingElse)
{
    const QByteArray text = LongText();
    const FileSaveResult saved = SaveWholeFile(Path("Marevane-1.log"), text, FileSaveMode::KeepExisting);
    ASSERT_TRUE(saved) << saved.Reason.toStdString();
    EXPECT_EQ(saved.Error, 0);
    EXPECT_EQ(Read(Path("Marevane-1.log")), text);
    EXPECT_EQ(Entries(), QStringList{QStringLiteral("Marevane-1.log")});
}

TEST_F(FileSave, KeepExistingNeverReplacesAndReplaceDoes)
{
    Write(Path("taken.log"), "first");
    const FileSaveResult kept = SaveWholeFile(Path("taken.log"), "second", FileSaveMode::KeepExisting);
    EXPECT_FALSE(kept);
    EXPECT_EQ(kept.Error, EEXIST);
    EXPECT_EQ(kept.Reason, QStringLiteral("File exists"));
    EXPECT_EQ(Read(Path("taken.log")), QByteArray("first"));
    EXPECT_EQ(Entries(), QStringList{QStringLiteral("taken.log")});

    ASSERT_TRUE(SaveWholeFile(Path("taken.log"), "second", FileSaveMode::Replace));
    EXPECT_EQ(Read(Path("taken.log")), QByteArray("second"));
    EXPECT_EQ(Entries(), QStringList{QStringLiteral("taken.log")});
}

TEST_F(FileSave, AFolderThatIsMissingOrAPathWithANulSaysWhyAndCreatesNothing)
{
    const FileSaveResult missing = SaveWholeFile(Path("gone/a.log"), "text", FileSaveMode::KeepExisting);
    EXPECT_FALSE(missing);
    EXPECT_EQ(missing.Reason, QStringLiteral("No such file or directory"));

    // The system would take the name up to the NUL only: "cut".
    const QString withNul = Path("cut") + QChar(0) + QStringLiteral("tail.log");
    const FileSaveResult nul = SaveWholeFile(withNul, "text", FileSaveMode::KeepExisting);
    EXPECT_FALSE(nul);
    EXPECT_EQ(nul.Error, EINVAL);
    EXPECT_EQ(nul.Reason, QStringLiteral("Invalid argument"));
    EXPECT_TRUE(Entries().isEmpty()) << Entries().join(' ').toStdString();
}

// A full disk at each step, as the system would report it: the save fails
// with the system's words, and no file is left, under the final name or a
// temporary one; a file that was there stays as it was.
TEST_F(FileSave, AFailureAtAnyStepLeavesNoFileAndTheOldOneAsItWas)
{
    const struct {
        const char* what;
        FileSaveStep step;
        std::size_t offset;
        int error;
        const char* reason;
    } cases[] = {
        {"no room for the file", FileSaveStep::Create, 0, ENOSPC, "No space left on device"},
        {"the first write", FileSaveStep::Write, 0, ENOSPC, "No space left on device"},
        {"4 KB free: cut mid-character", FileSaveStep::Write, FileSaveChunk, ENOSPC,
         "No space left on device"},
        {"the disk's flush", FileSaveStep::Sync, 0, EIO, "Input/output error"},
        {"the close (a network disk)", FileSaveStep::Close, 0, EDQUOT, "Disk quota exceeded"},
        {"the rename", FileSaveStep::Rename, 0, EACCES, "Permission denied"},
    };
    const QByteArray text = LongText();
    for (const auto& c : cases) {
        for (FileSaveMode mode : {FileSaveMode::KeepExisting, FileSaveMode::Replace}) {
            const bool replacing = mode == FileSaveMode::Replace;
            if (replacing) Write(Path("old.ini"), "[SystemConfig]\nSound=100\n");
            std::vector<std::size_t> offsets;
            SetFileSaveFault([&](FileSaveStep step, std::size_t offset) {
                if (step != c.step) return 0;
                offsets.push_back(offset);
                return offset >= c.offset ? c.error : 0;
            });
            const FileSaveResult saved = SaveWholeFile(Path(replacing ? "old.ini" : "new.log"), text, mode);
            SetFileSaveFault({});
            EXPECT_FALSE(saved) << c.what;
            EXPECT_EQ(saved.Error, c.error) << c.what;
            EXPECT_EQ(saved.Reason, QString::fromLatin1(c.reason)) << c.what;
            EXPECT_FALSE(offsets.empty()) << c.what << ": the step was reached";
            if (replacing) {
                EXPECT_EQ(Entries(), QStringList{QStringLiteral("old.ini")}) << c.what;
                EXPECT_EQ(Read(Path("old.ini")), QByteArray("[SystemConfig]\nSound=100\n")) << c.what;
                QFile::remove(Path("old.ini"));
            } else {
                EXPECT_TRUE(Entries().isEmpty()) << c.what << ": " << Entries().join(' ').toStdString();
            }
        }
    }
}

// The same on a real full file system: a small tmpfs, where the test may
// mount one (as root outside a container that forbids it).
TEST_F(FileSave, ARealFullDiskLeavesNoFile)
{
    if (geteuid() != 0) GTEST_SKIP() << "mounting a small file system needs root";
    const QByteArray mountPoint = QFile::encodeName(m_dir.path());
    if (mount("tmpfs", mountPoint.constData(), "tmpfs", MS_NOSUID | MS_NODEV, "size=16k") != 0)
        GTEST_SKIP() << "no tmpfs can be mounted here: " << std::strerror(errno);
    struct Unmount {
        QByteArray point;
        ~Unmount() { umount2(point.constData(), MNT_DETACH); }
    } unmount{mountPoint};

    // Fill it, then free 4 KB: a log of 12 KB finds room for its first 4 KB
    // only.
    {
        QFile filler(Path("filler"));
        ASSERT_TRUE(filler.open(QIODevice::WriteOnly));
        const QByteArray block(1024, 'x');
        while (filler.write(block) == block.size() && filler.flush()) {
        }
    }
    ASSERT_TRUE(QFile::resize(Path("filler"), QFile(Path("filler")).size() - 4096));
    const FileSaveResult saved =
        SaveWholeFile(Path("Marevane-2.log"), LongText(), FileSaveMode::KeepExisting);
    EXPECT_FALSE(saved);
    EXPECT_EQ(saved.Error, ENOSPC);
    EXPECT_EQ(saved.Reason, QStringLiteral("No space left on device"));
    EXPECT_EQ(Entries(), QStringList{QStringLiteral("filler")});
}

// A settings file the player keeps elsewhere, named by a link (or a chain
// of them, relative or absolute): the file it names takes the new bytes and
// the link stays. A log is never written through a link.
TEST_F(FileSave, ReplaceWritesThroughALinkToTheFileItNames)
{
    ASSERT_TRUE(QDir(m_dir.path()).mkpath(QStringLiteral("kept")));
    const QString real = Path("kept/real.ini");
    const struct {
        const char* what;
        QString link;
        QString to;
        bool realExists;
    } cases[] = {
        {"a relative link", Path("relative.ini"), QStringLiteral("kept/real.ini"), true},
        {"an absolute link", Path("absolute.ini"), real, true},
        {"a link to a link", Path("chain.ini"), QStringLiteral("relative.ini"), true},
        {"a link to no file yet", Path("dangling.ini"), QStringLiteral("kept/real.ini"), false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        if (c.realExists) {
            Write(real, "[SystemConfig]\nSound=100\n");
        } else {
            QFile::remove(real);
        }
        if (!QFileInfo(c.link).isSymLink()) {
            ASSERT_EQ(symlink(QFile::encodeName(c.to).constData(), QFile::encodeName(c.link).constData()), 0);
        }
        const FileSaveResult saved =
            SaveWholeFile(c.link, "[SystemConfig]\nSound=0\n", FileSaveMode::Replace);
        ASSERT_TRUE(saved) << saved.Reason.toStdString();
        EXPECT_TRUE(S_ISLNK(Status(c.link).st_mode));
        EXPECT_EQ(Read(real), QByteArray("[SystemConfig]\nSound=0\n"));
        EXPECT_EQ(QDir(Path("kept")).entryList(QDir::Files | QDir::Hidden),
                  QStringList{QStringLiteral("real.ini")});
    }

    // The log's mode: a name that is a link is taken, whatever it names.
    Write(real, "kept");
    const FileSaveResult log = SaveWholeFile(Path("relative.ini"), "log", FileSaveMode::KeepExisting);
    EXPECT_FALSE(log);
    EXPECT_EQ(log.Error, EEXIST);
    EXPECT_EQ(Read(real), QByteArray("kept"));
}

// The new file has the old one's permissions, whatever the umask says.
TEST_F(FileSave, ReplaceKeepsTheFilesPermissions)
{
    const mode_t umaskBefore = umask(022);
    for (const mode_t mode : {mode_t(0600), mode_t(0640), mode_t(0666), mode_t(0604), mode_t(0755)}) {
        SCOPED_TRACE(mode);
        Write(Path("Marevane.ini"), "old");
        SetMode(Path("Marevane.ini"), mode);
        ASSERT_TRUE(SaveWholeFile(Path("Marevane.ini"), "new", FileSaveMode::Replace));
        EXPECT_EQ(Read(Path("Marevane.ini")), QByteArray("new"));
        EXPECT_EQ(Mode(Path("Marevane.ini")), mode);
    }
    // A new file gets what the umask leaves.
    ASSERT_TRUE(SaveWholeFile(Path("new.ini"), "new", FileSaveMode::Replace));
    EXPECT_EQ(Mode(Path("new.ini")), mode_t(0644));
    umask(umaskBefore);
}

// A file without a write bit is the player's "keep this": it is neither
// replaced nor made writable, for root as for anyone.
TEST_F(FileSave, AReadOnlyFileIsLeftAsItWas)
{
    for (const mode_t mode : {mode_t(0444), mode_t(0400), mode_t(0555)}) {
        SCOPED_TRACE(mode);
        Write(Path("Marevane.ini"), "old");
        SetMode(Path("Marevane.ini"), mode);
        const ino_t inode = Status(Path("Marevane.ini")).st_ino;
        const FileSaveResult saved = SaveWholeFile(Path("Marevane.ini"), "new", FileSaveMode::Replace);
        EXPECT_FALSE(saved);
        EXPECT_TRUE(saved.IsReadOnly);
        EXPECT_EQ(saved.Error, EACCES);
        EXPECT_EQ(Read(Path("Marevane.ini")), QByteArray("old"));
        EXPECT_EQ(Mode(Path("Marevane.ini")), mode);
        EXPECT_EQ(Status(Path("Marevane.ini")).st_ino, inode);
        EXPECT_EQ(Entries(), QStringList{QStringLiteral("Marevane.ini")});
        SetMode(Path("Marevane.ini"), 0644);
        QFile::remove(Path("Marevane.ini"));
    }
}

// A writable file in a folder that takes no new file (no temporary file
// can be made beside it) is rewritten where it is: the same file, its
// permissions, its new bytes whole, shorter or longer than the old ones.
TEST_F(FileSave, AWritableFileInAFolderThatTakesNoNewFileIsRewrittenInPlace)
{
    ASSERT_TRUE(QDir(m_dir.path()).mkpath(QStringLiteral("locked")));
    const QString folder = Path("locked");
    const QString file = Path("locked/Marevane.ini");
    const QByteArray old = "[SystemConfig]\nSound=100\nBGM=80\n";
    Write(file, old);
    SetMode(file, 0640);
    SetMode(folder, 0555);
    struct Unlock {
        QString folder;
        ~Unlock() { chmod(QFile::encodeName(folder).constData(), 0755); }
    } unlock{folder};
    const CPermissionsHold hold;
    const QString why = CPermissionsHold::WhyFolderTakesNewFiles(folder);
    if (!why.isEmpty()) GTEST_SKIP() << why.toStdString();

    const ino_t inode = Status(file).st_ino;
    for (const QByteArray& bytes : {QByteArray("[SystemConfig]\nSound=0\n"), LongText(), QByteArray("x")}) {
        const FileSaveResult saved = SaveWholeFile(file, bytes, FileSaveMode::Replace);
        ASSERT_TRUE(saved) << saved.Reason.toStdString();
        EXPECT_EQ(Read(file), bytes);
        EXPECT_EQ(Status(file).st_ino, inode);
        EXPECT_EQ(Mode(file), mode_t(0640));
        EXPECT_EQ(QDir(folder).entryList(QDir::Files | QDir::Hidden),
                  QStringList{QStringLiteral("Marevane.ini")});
    }

    // A file that is not there cannot be made in such a folder.
    const FileSaveResult created = SaveWholeFile(Path("locked/other.ini"), "new", FileSaveMode::Replace);
    EXPECT_FALSE(created);
    EXPECT_EQ(created.Error, EACCES);
    // Nor can a log, which never replaces a file.
    EXPECT_EQ(SaveWholeFile(Path("locked/Marevane-1.log"), "log", FileSaveMode::KeepExisting).Error, EACCES);
}

// In place, a full disk or a failed write leaves the old bytes: the room is
// taken before an old byte changes, and a write that fails midway puts them
// back. The folder's refusal comes from the seam here, so this holds for
// every user.
TEST_F(FileSave, InPlaceAFailureLeavesTheOldBytes)
{
    const QByteArray old = LongText().left(static_cast<int>(FileSaveChunk) + 100);
    const QByteArray longer = LongText();
    const struct {
        const char* what;
        FileSaveStep step;
        std::size_t offset;
        int error;
    } cases[] = {
        {"no room for the longer file", FileSaveStep::Reserve, 0, ENOSPC},
        {"the second chunk", FileSaveStep::Write, FileSaveChunk, EIO},
        {"the flush", FileSaveStep::Sync, 0, EIO},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Write(Path("Marevane.ini"), old);
        const ino_t inode = Status(Path("Marevane.ini")).st_ino;
        std::vector<FileSaveStep> steps;
        SetFileSaveFault([&](FileSaveStep step, std::size_t offset) {
            steps.push_back(step);
            if (step == FileSaveStep::Create) return EACCES;
            return step == c.step && offset >= c.offset ? c.error : 0;
        });
        const FileSaveResult saved = SaveWholeFile(Path("Marevane.ini"), longer, FileSaveMode::Replace);
        SetFileSaveFault({});
        EXPECT_FALSE(saved);
        EXPECT_EQ(saved.Error, c.error);
        EXPECT_FALSE(saved.IsReadOnly);
        EXPECT_NE(std::find(steps.begin(), steps.end(), c.step), steps.end()) << "the step was reached";
        EXPECT_EQ(Read(Path("Marevane.ini")), old);
        EXPECT_EQ(Status(Path("Marevane.ini")).st_ino, inode);
        EXPECT_EQ(Entries(), QStringList{QStringLiteral("Marevane.ini")});
    }
    // Without a fault the same path saves.
    SetFileSaveFault(
        [](FileSaveStep step, std::size_t) { return step == FileSaveStep::Create ? EACCES : 0; });
    EXPECT_TRUE(SaveWholeFile(Path("Marevane.ini"), longer, FileSaveMode::Replace));
    SetFileSaveFault({});
    EXPECT_EQ(Read(Path("Marevane.ini")), longer);
}

// A file root saves for a player (a game started with sudo) stays the
// player's.
TEST_F(FileSave, ReplaceKeepsTheFilesOwner)
{
    if (geteuid() != 0) GTEST_SKIP() << "giving a file to another owner needs root";
    Write(Path("Marevane.ini"), "old");
    ASSERT_EQ(chown(QFile::encodeName(Path("Marevane.ini")).constData(), 65534, 65534), 0);
    ASSERT_TRUE(SaveWholeFile(Path("Marevane.ini"), "new", FileSaveMode::Replace));
    EXPECT_EQ(Status(Path("Marevane.ini")).st_uid, 65534u);
    EXPECT_EQ(Status(Path("Marevane.ini")).st_gid, 65534u);
    EXPECT_EQ(Read(Path("Marevane.ini")), QByteArray("new"));
}

// The copy beside a file takes the first free name of ".old", ".old-2" up
// to ".old-100", then no more; through a relative link it is spelled from
// the link's folder, as the player is told it.
TEST_F(FileSave, AKeptCopyTakesTheFirstFreeOfAHundredNames)
{
    const QString file = Path("game.ini");
    Write(file, "kept");
    Write(file + QStringLiteral(".old"), "older");
    for (int number = 2; number < 100; ++number) Write(file + QStringLiteral(".old-%1").arg(number), "older");
    FileKeepResult kept = KeepFileBeside(file);
    ASSERT_TRUE(kept) << kept.Reason.toStdString();
    EXPECT_EQ(kept.Path, file + QStringLiteral(".old-100"));
    EXPECT_EQ(Read(kept.Path), "kept");
    kept = KeepFileBeside(file);
    EXPECT_FALSE(kept);
    EXPECT_EQ(kept.Error, EEXIST);
    EXPECT_FALSE(QFileInfo::exists(file + QStringLiteral(".old-101")));

    ASSERT_TRUE(QDir(m_dir.path()).mkpath(QStringLiteral("dotfiles")));
    Write(Path("dotfiles/game.ini"), "linked");
    ASSERT_EQ(symlink("dotfiles/game.ini", QFile::encodeName(Path("Marevane.ini")).constData()), 0);
    const QString here = QDir::currentPath();
    ASSERT_TRUE(QDir::setCurrent(m_dir.path()));
    kept = KeepFileBeside(QStringLiteral("Marevane.ini"));
    ASSERT_TRUE(QDir::setCurrent(here));
    ASSERT_TRUE(kept) << kept.Reason.toStdString();
    EXPECT_EQ(kept.Path, QStringLiteral("./dotfiles/game.ini.old"));
    EXPECT_EQ(Read(Path("dotfiles/game.ini.old")), "linked");
}
