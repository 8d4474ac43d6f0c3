#include "model/settings/SystemConfig.h"

#include "model/FileSave.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cerrno>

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
