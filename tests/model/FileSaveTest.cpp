#include "model/FileSave.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <sys/mount.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <vector>

using namespace Marevane;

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
