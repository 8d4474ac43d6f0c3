#include "model/settings/SystemConfig.h"

#include "model/FileSave.h"
#include "tests/model/FilePermissions.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <random>

using namespace Marevane;

namespace {

class SettingsTest : public ::testing::Test {
  protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        path = dir.filePath("Marevane.ini");
        CIniManager::GetInstance().SetFilePath(path);
        config = CSystemConfig();
    }

    void TearDown() override
    {
        CIniManager::GetInstance().SetFilePath(QString());
        config = CSystemConfig();
    }

    // Qt keeps parsed settings files per path in the process, so every
    // file a test reads gets a path of its own.
    void UseNewFile(const QByteArray& text)
    {
        path = dir.filePath(QString("Marevane-%1.ini").arg(++files));
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(text);
        file.close();
        CIniManager::GetInstance().SetFilePath(path);
    }

    // Values no load gives by itself.
    void Scramble()
    {
        config.Sound = config.BGM = config.SE = 42;
        config.MuteBGM = config.MuteSE = true;
        config.OpenGL = config.Animation = false;
        config.LogPath = L"/var/log/battles";
        config.Language = 9;
    }

    // As text, so that a difference reads as one.
    static std::string ReadFile(const QString& name)
    {
        QFile file(name);
        EXPECT_TRUE(file.open(QIODevice::ReadOnly)) << name.toStdString();
        return file.readAll().toStdString();
    }
    static struct stat Status(const QString& name)
    {
        struct stat info {};
        EXPECT_EQ(lstat(QFile::encodeName(name).constData(), &info), 0) << name.toStdString();
        return info;
    }
    // What a save writes for the values Scramble() sets, and nothing else.
    static std::string ScrambledFile()
    {
        return "[SystemConfig]\nAnimation=false\nBGM=42\nLanguage=9\nLogPath=/var/log/battles\nMuteBGM=true\n"
               "MuteSE=true\nOpenGL=false\nSE=42\nSound=42\n";
    }

    QTemporaryDir dir;
    QString path;
    int files = 0;
    CSystemConfig& config = CSystemConfig::GetInstance();
};

} // namespace

TEST_F(SettingsTest, DefaultFileIsInTheWorkingDirectory)
{
    CIniManager::GetInstance().SetFilePath(QString());
    EXPECT_EQ(CIniManager::GetInstance().GetFilePath(), QString("Marevane.ini"));
}

TEST_F(SettingsTest, MissingFileGivesDefaultsKeepsLogPathAndWritesNothing)
{
    Scramble();
    CIniManager::GetInstance().Load();
    EXPECT_EQ(config.Sound, 100);
    EXPECT_EQ(config.BGM, 80);
    EXPECT_EQ(config.SE, 100);
    EXPECT_FALSE(config.MuteBGM);
    EXPECT_FALSE(config.MuteSE);
    EXPECT_TRUE(config.OpenGL);
    EXPECT_TRUE(config.Animation);
    EXPECT_EQ(config.Language, 0);
    EXPECT_EQ(config.LogPath, L"/var/log/battles");
    EXPECT_FALSE(QFileInfo::exists(path));
}

TEST_F(SettingsTest, GroupWithoutKeysGivesZeros)
{
    Scramble();
    UseNewFile("[SystemConfig]\n");
    CIniManager::GetInstance().Load();
    EXPECT_EQ(config.Sound, 0);
    EXPECT_EQ(config.BGM, 0);
    EXPECT_EQ(config.SE, 0);
    EXPECT_FALSE(config.MuteBGM);
    EXPECT_FALSE(config.MuteSE);
    EXPECT_FALSE(config.OpenGL);
    EXPECT_FALSE(config.Animation);
    EXPECT_TRUE(config.LogPath.empty());
    EXPECT_EQ(config.Language, 0);
}

TEST_F(SettingsTest, VolumesAreClampedAndOtherValuesTakenAsRead)
{
    struct Case {
        const char* line;
        int CSystemConfig::*field;
        int expected;
    };
    const Case cases[] = {
        {"Sound=250", &CSystemConfig::Sound, 100}, {"BGM=-5", &CSystemConfig::BGM, 0},
        {"SE=55", &CSystemConfig::SE, 55},         {"SE=100", &CSystemConfig::SE, 100},
        {"Sound=0", &CSystemConfig::Sound, 0},     {"Language=7", &CSystemConfig::Language, 7},
        {"BGM=loud", &CSystemConfig::BGM, 0},
    };
    for (const Case& c : cases) {
        UseNewFile(QByteArray("[SystemConfig]\n") + c.line + "\n");
        CIniManager::GetInstance().Load();
        EXPECT_EQ(config.*c.field, c.expected) << c.line;
    }
}

TEST_F(SettingsTest, SaveThenLoadGivesTheSameValues)
{
    Scramble();
    config.LogPath = L"/home/\u00e9l\u00e8ve/\u65e5\u672c\u8a9e/\U0001F6A2 logs";
    config.Language = 2;
    const CSystemConfig saved = config;
    ASSERT_TRUE(CIniManager::GetInstance().Save());

    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray text = file.readAll();
    EXPECT_TRUE(text.contains("[SystemConfig]"));
    EXPECT_TRUE(text.contains("MuteBGM=true"));
    EXPECT_TRUE(text.contains("OpenGL=false"));
    for (char c : text) EXPECT_GE(c, 0) << "escaped text keeps the file ASCII";

    config = CSystemConfig();
    UseNewFile(text);
    CIniManager::GetInstance().Load();
    EXPECT_EQ(config.Sound, saved.Sound);
    EXPECT_EQ(config.BGM, saved.BGM);
    EXPECT_EQ(config.SE, saved.SE);
    EXPECT_EQ(config.MuteBGM, saved.MuteBGM);
    EXPECT_EQ(config.MuteSE, saved.MuteSE);
    EXPECT_EQ(config.OpenGL, saved.OpenGL);
    EXPECT_EQ(config.Animation, saved.Animation);
    EXPECT_EQ(config.LogPath, saved.LogPath);
    EXPECT_EQ(config.Language, saved.Language);
}

TEST_F(SettingsTest, HandWrittenUtf8TextReads)
{
    const std::wstring logPath = L"/home/\u00e9l\u00e8ve/\u65e5\u672c/\U0001F6A2";
    UseNewFile("[SystemConfig]\nLogPath=" + QString::fromStdWString(logPath).toUtf8() + "\n");
    CIniManager::GetInstance().Load();
    EXPECT_EQ(config.LogPath, logPath);
}

TEST_F(SettingsTest, EscapedTextFromOlderFilesStillReads)
{
    UseNewFile("[SystemConfig]\nLogPath=C:\\\\Logs\\\\\\x65e5\\x672c\n");
    CIniManager::GetInstance().Load();
    EXPECT_EQ(config.LogPath, L"C:\\Logs\\\u65e5\u672c");
}

// What Sound > Mute and the configuration screen tell the player after a
// save, from the file as it was found and the disk as it is.
TEST_F(SettingsTest, ASaveSaysWhatBecameOfTheFile)
{
    config.Sound = 0;
    config.LogPath = L"/logs";

    // A whole ini file with a group of another program's: saved, kept.
    UseNewFile("[Other]\nKey=kept\n[SystemConfig]\nSound=100\n");
    SettingsSaveResult saved = CIniManager::GetInstance().Save();
    EXPECT_EQ(saved.What, SettingsSaveResult::Saved);
    EXPECT_TRUE(CIniManager::GetInstance().DescribeSave(saved).isEmpty());
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    QByteArray text = file.readAll();
    file.close();
    EXPECT_TRUE(text.contains("Key=kept"));
    EXPECT_TRUE(text.contains("Sound=0"));

    // A file that is no ini file at all (before, it was rewritten while the
    // screen said the settings could not be saved): saved, and told so.
    QByteArray binary("\x89PNG\r\n\x1a\n\0\0\0\rIHDR\0\0\x02\x80", 20);
    for (int i = 0; i < 64; ++i) binary += char(i * 37 % 256);
    UseNewFile(binary);
    saved = CIniManager::GetInstance().Save();
    EXPECT_EQ(saved.What, SettingsSaveResult::SavedDroppingUnreadable);
    EXPECT_TRUE(saved);
    EXPECT_EQ(CIniManager::GetInstance().DescribeSave(saved),
              QStringLiteral("The settings were saved to %1. What the file held before could not be read as "
                             "settings and is no longer in it.")
                  .arg(path));
    config = CSystemConfig();
    CIniManager::GetInstance().Load();
    EXPECT_EQ(config.Sound, 0);
    EXPECT_EQ(config.LogPath, L"/logs");

    // A full disk: not saved, the file as it was, and why.
    const QByteArray before("[SystemConfig]\nSound=100\n");
    UseNewFile(before);
    SetFileSaveFault([](FileSaveStep step, std::size_t) { return step == FileSaveStep::Write ? ENOSPC : 0; });
    saved = CIniManager::GetInstance().Save();
    SetFileSaveFault({});
    EXPECT_EQ(saved.What, SettingsSaveResult::NotSaved);
    EXPECT_FALSE(saved);
    EXPECT_EQ(saved.Reason, QStringLiteral("No space left on device"));
    EXPECT_EQ(
        CIniManager::GetInstance().DescribeSave(saved),
        QStringLiteral("The settings could not be saved to %1: No space left on device\nThe file was left as "
                       "it was; the new settings hold until the game ends.")
            .arg(path));
    QFile untouched(path);
    ASSERT_TRUE(untouched.open(QIODevice::ReadOnly));
    EXPECT_EQ(untouched.readAll(), before);
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Hidden | QDir::Files).filter(QStringLiteral(".tmp")).size(),
              0);
}

// What cannot be read is not kept: a binary file, or the lines of one that
// are no ini text, are gone after a save, as the message says; what can be
// read stays.
TEST_F(SettingsTest, ASaveKeepsWhatCanBeReadAndNothingElse)
{
    QByteArray random;
    std::mt19937 bytes(49);
    for (int i = 0; i < 4096; ++i) random += static_cast<char>(bytes() & 0xFF);
    const struct {
        const char* what;
        QByteArray before;
        std::string after;
        SettingsSaveResult::Outcome outcome;
    } cases[] = {
        {"4 KB of random bytes", random, ScrambledFile(), SettingsSaveResult::SavedDroppingUnreadable},
        {"a PNG's head", QByteArray("\x89PNG\r\n\x1a\n\0\0\0\rIHDR\0\0\x02\x80", 20), ScrambledFile(),
         SettingsSaveResult::SavedDroppingUnreadable},
        {"lines of no ini shape and bytes of no text among readable ones",
         "[Other]\nKey=kept\nno shape "
         "here\n\x01\x02=bytes\nbad\xff=utf8\n[SystemConfig\n[SystemConfig]\nSound=1\n",
         "[Other]\nKey=kept\n\n" + ScrambledFile(), SettingsSaveResult::SavedDroppingUnreadable},
        {"CR line ends and a byte order mark", "\xEF\xBB\xBF[Other]\r\nKey=kept\r\n",
         "[Other]\nKey=kept\n\n" + ScrambledFile(), SettingsSaveResult::Saved},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Scramble();
        UseNewFile(c.before);
        const SettingsSaveResult saved = CIniManager::GetInstance().Save();
        EXPECT_EQ(saved.What, c.outcome);
        EXPECT_EQ(ReadFile(path), c.after);
    }
}

// A file far larger than any settings file (a sparse 100 MB here) is not
// read: the game starts on the defaults, and a save replaces it with the
// settings alone and says so.
TEST_F(SettingsTest, AFileFarLargerThanAnySettingsFileIsNotRead)
{
    UseNewFile("[SystemConfig]\nSound=7\n");
    ASSERT_TRUE(QFile::resize(path, 100 * 1024 * 1024));
    Scramble();
    CIniManager::GetInstance().Load();
    EXPECT_EQ(config.Sound, 100);
    EXPECT_EQ(config.BGM, 80);
    EXPECT_TRUE(config.OpenGL);
    EXPECT_EQ(config.LogPath, L"/var/log/battles");

    Scramble();
    const SettingsSaveResult saved = CIniManager::GetInstance().Save();
    EXPECT_EQ(saved.What, SettingsSaveResult::SavedReplacingOversized);
    EXPECT_TRUE(saved);
    EXPECT_EQ(ReadFile(path), ScrambledFile());
    EXPECT_EQ(CIniManager::GetInstance().DescribeSave(saved),
              QStringLiteral("The settings were saved to %1. The file was far larger than any settings file, "
                             "so the game did not read it and started on the default settings; what it held "
                             "is no longer in it.")
                  .arg(path));

    // Up to the limit a file is read.
    UseNewFile("[SystemConfig]\nSound=7\n;" + QByteArray(CIniManager::MaxFileSize - 25, 'x') + "\n");
    ASSERT_EQ(QFileInfo(path).size(), CIniManager::MaxFileSize);
    CIniManager::GetInstance().Load();
    EXPECT_EQ(config.Sound, 7);
}

// The settings the player keeps elsewhere, named by a link from the
// working directory: the save goes to the file the link names, and the
// link stays.
TEST_F(SettingsTest, ASaveWritesThroughALinkToTheFileItNames)
{
    ASSERT_TRUE(QDir(dir.path()).mkpath(QStringLiteral("dotfiles")));
    const QString real = dir.filePath(QStringLiteral("dotfiles/Marevane.ini"));
    {
        QFile file(real);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("[SystemConfig]\nSound=100\n");
    }
    ASSERT_EQ(symlink("dotfiles/Marevane.ini", QFile::encodeName(path).constData()), 0);
    Scramble();
    const SettingsSaveResult saved = CIniManager::GetInstance().Save();
    EXPECT_EQ(saved.What, SettingsSaveResult::Saved);
    EXPECT_TRUE(S_ISLNK(Status(path).st_mode));
    EXPECT_EQ(ReadFile(real), ScrambledFile());
    config = CSystemConfig();
    CIniManager::GetInstance().Load();
    EXPECT_EQ(config.Sound, 42);
}

// The file's permissions are the player's: a private file stays private,
// a read-only one is not saved (the message says why) and stays as it was,
// for root as for anyone.
TEST_F(SettingsTest, ASaveKeepsThePermissionsAndLeavesAReadOnlyFileAlone)
{
    const QByteArray before("[SystemConfig]\nSound=100\n");
    UseNewFile(before);
    ASSERT_EQ(chmod(QFile::encodeName(path).constData(), 0600), 0);
    Scramble();
    ASSERT_EQ(CIniManager::GetInstance().Save().What, SettingsSaveResult::Saved);
    EXPECT_EQ(Status(path).st_mode & 0777, 0600u);
    EXPECT_EQ(ReadFile(path), ScrambledFile());

    UseNewFile(before);
    ASSERT_EQ(chmod(QFile::encodeName(path).constData(), 0444), 0);
    const SettingsSaveResult saved = CIniManager::GetInstance().Save();
    EXPECT_EQ(saved.What, SettingsSaveResult::NotSavedReadOnly);
    EXPECT_FALSE(saved);
    EXPECT_EQ(
        CIniManager::GetInstance().DescribeSave(saved),
        QStringLiteral("The settings were not saved: %1 is read-only, and the game leaves it as it is.\n"
                       "The new settings hold until the game ends.")
            .arg(path));
    EXPECT_EQ(ReadFile(path), before.toStdString());
    EXPECT_EQ(Status(path).st_mode & 0777, 0444u);
}

// A writable settings file in a folder the player may not add files to:
// saved where it is.
TEST_F(SettingsTest, AWritableFileInAFolderThatTakesNoNewFileIsSaved)
{
    ASSERT_TRUE(QDir(dir.path()).mkpath(QStringLiteral("shared")));
    const QString folder = dir.filePath(QStringLiteral("shared"));
    path = folder + QStringLiteral("/Marevane.ini");
    {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("[Other]\nKey=kept\n[SystemConfig]\nSound=100\n");
    }
    CIniManager::GetInstance().SetFilePath(path);
    ASSERT_EQ(chmod(QFile::encodeName(folder).constData(), 0555), 0);
    struct Unlock {
        QString folder;
        ~Unlock() { chmod(QFile::encodeName(folder).constData(), 0755); }
    } unlock{folder};
    const Testing::CPermissionsHold hold;
    const QString why = Testing::CPermissionsHold::WhyFolderTakesNewFiles(folder);
    if (!why.isEmpty()) GTEST_SKIP() << why.toStdString();

    const ino_t inode = Status(path).st_ino;
    Scramble();
    const SettingsSaveResult saved = CIniManager::GetInstance().Save();
    EXPECT_EQ(saved.What, SettingsSaveResult::Saved) << saved.Reason.toStdString();
    EXPECT_EQ(ReadFile(path), "[Other]\nKey=kept\n\n" + ScrambledFile());
    EXPECT_EQ(Status(path).st_ino, inode);
    EXPECT_EQ(QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
              QStringList{QStringLiteral("Marevane.ini")});
}
