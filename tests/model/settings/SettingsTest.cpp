#include "model/settings/SystemConfig.h"

#include "model/FileSave.h"
#include "tests/model/FilePermissions.h"
#include "tests/model/ScopedVariable.h"
#include "tests/model/SmallDisk.h"
#include "tests/model/settings/TypedIniValues.h"

#include <QDataStream>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QPoint>
#include <QRect>
#include <QRegularExpression>
#include <QSettings>
#include <QSize>
#include <QTemporaryDir>
#include <QVariantMap>

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <functional>
#include <future>
#include <limits>
#include <map>
#include <memory>
#include <optional>
#include <ostream>
#include <random>
#include <vector>

using namespace Marevane;
using namespace Marevane::Testing;

namespace Marevane {
// Keys as text in a test's messages.
void PrintTo(const IniKeyName& key, std::ostream* out)
{
    *out << '"' << key.Key.toStdString() << "\" in group \"" << key.Group.toStdString() << '"';
}
} // namespace Marevane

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
        hold.reset();
        if (!locked.isEmpty()) chmod(QFile::encodeName(locked).constData(), 0755);
    }

    // Makes the settings file, holding `text`, in a folder that takes no
    // new file until the test ends. Empty, or why this user's folders take
    // new files anyway (for a skip).
    QString UseFileInAFolderThatTakesNoNewFile(const QByteArray& text)
    {
        locked = dir.filePath(QStringLiteral("shared"));
        EXPECT_TRUE(QDir(dir.path()).mkpath(QStringLiteral("shared")));
        path = locked + QStringLiteral("/Marevane.ini");
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(text);
        file.close();
        CIniManager::GetInstance().SetFilePath(path);
        EXPECT_EQ(chmod(QFile::encodeName(locked).constData(), 0555), 0);
        hold = std::make_unique<Testing::CPermissionsHold>();
        return Testing::CPermissionsHold::WhyFolderTakesNewFiles(locked);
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
    static std::string ScrambledFile() { return "[SystemConfig]\n" + ScrambledKeysButSound() + "Sound=42\n"; }
    // The keys a save adds after a line "Sound=..." of the file.
    static std::string ScrambledKeysButSound()
    {
        return "Animation=false\nBGM=42\nLanguage=9\nLogPath=/var/log/battles\nMuteBGM=true\nMuteSE=true\n"
               "OpenGL=false\nSE=42\n";
    }

    // Every key but the nine as Qt's own reader (UTF-8) takes it from the
    // file, read from a copy of a path of its own: Qt keeps a parse per path.
    QVariantMap OtherKeysQtReads(const QString& file)
    {
        const QString copy = dir.filePath(QStringLiteral("qt-reads-%1.ini").arg(++files));
        EXPECT_EQ(WriteNewFile(copy, QByteArray::fromStdString(ReadFile(file))), 0);
        QSettings qt(copy, QSettings::IniFormat);
        qt.setIniCodec("UTF-8");
        QVariantMap keys;
        for (const QString& key : qt.allKeys()) {
            if (!OwnKeys().contains(key)) keys.insert(key, qt.value(key));
        }
        return keys;
    }
    // The nine keys in the order a load asks for them.
    static QStringList OwnKeysInLoadOrder()
    {
        return {"Sound", "BGM", "SE", "MuteBGM", "MuteSE", "OpenGL", "Animation", "LogPath", "Language"};
    }
    static QStringList OwnKeys()
    {
        QStringList keys;
        for (const char* key :
             {"Sound", "BGM", "SE", "MuteBGM", "MuteSE", "OpenGL", "Animation", "LogPath", "Language"})
            keys << QStringLiteral("SystemConfig/") + QLatin1String(key);
        return keys;
    }
    // Same keys, each of the same type and stored the same (a NaN is the
    // same as itself).
    static void ExpectSameKeys(const QVariantMap& after, const QVariantMap& before)
    {
        EXPECT_EQ(after.keys(), before.keys());
        const auto stored = [](const QVariant& value) {
            QByteArray bytes;
            QDataStream stream(&bytes, QIODevice::WriteOnly);
            stream << value;
            return bytes;
        };
        for (auto i = before.begin(); i != before.end(); ++i) {
            EXPECT_EQ(after.value(i.key()).userType(), i.value().userType()) << i.key().toStdString();
            EXPECT_EQ(stored(after.value(i.key())), stored(i.value())) << i.key().toStdString();
        }
    }
    // The next load of `text` reads the values Scramble() set.
    void ExpectScrambledLoad(const std::string& text)
    {
        const QString saved = path;
        UseNewFile(QByteArray::fromStdString(text));
        config = CSystemConfig();
        EXPECT_EQ(CIniManager::GetInstance().Load().What, SettingsLoadResult::Read);
        EXPECT_EQ(config.Sound, 42);
        EXPECT_EQ(config.BGM, 42);
        EXPECT_EQ(config.SE, 42);
        EXPECT_TRUE(config.MuteBGM);
        EXPECT_TRUE(config.MuteSE);
        EXPECT_FALSE(config.OpenGL);
        EXPECT_FALSE(config.Animation);
        EXPECT_EQ(config.LogPath, L"/var/log/battles");
        EXPECT_EQ(config.Language, 9);
        path = saved;
        CIniManager::GetInstance().SetFilePath(path);
    }

    QTemporaryDir dir;
    QString path;
    int files = 0;
    CSystemConfig& config = CSystemConfig::GetInstance();
    QString locked;
    std::unique_ptr<Testing::CPermissionsHold> hold;
};

// Points the temporary folder (TMPDIR) elsewhere while it lives.
class CTemporaryFolder : public Testing::CScopedVariable {
  public:
    explicit CTemporaryFolder(const QString& folder) : CScopedVariable("TMPDIR", QFile::encodeName(folder)) {}
};

// A temporary folder (under `base`) in which a folder can be made but no
// file: its name is so long that a file's name inside the made folder is
// longer than the system takes (ENAMETOOLONG), as a full disk refuses the
// bytes. Answers the folder.
QString TemporaryFolderThatTakesNoFile(const QString& base)
{
    // What a scratch folder's name adds to the temporary folder's.
    qsizetype added = 0;
    {
        const CTemporaryFolder here(base);
        QTemporaryDir probe;
        if (!probe.isValid()) return QString();
        added = probe.path().size() - QDir::tempPath().size();
    }
    // The scratch folder's own name just fits the system's limit (4,095
    // bytes); a name inside it does not.
    QString folder = base;
    const qsizetype wanted = 4090 - added;
    while (folder.size() < wanted)
        folder += QLatin1Char('/') +
                  QString(std::min<qsizetype>(200, wanted - folder.size() - 1), QLatin1Char('d'));
    return QDir().mkpath(folder) ? folder : QString();
}

// What a child process wrote to its parent, and how it ended.
struct ChildRun {
    QByteArray Output;
    int Status = 0; // as waitpid(2) gives it
};

// Runs `call` in a child process, for what holds for a whole process (a
// limit, a signal's handling), and hands back what it answered.
ChildRun RunInChild(const std::function<QByteArray()>& call)
{
    ChildRun run;
    int channel[2];
    if (pipe(channel) != 0) return run;
    const pid_t child = fork();
    if (child == 0) {
        close(channel[0]);
        // Nothing of the child goes back to the test's own code.
        QByteArray answer;
        try {
            answer = call();
        } catch (const std::exception& error) {
            answer = QByteArray("threw: ") + error.what();
        } catch (...) {
            answer = "threw";
        }
        _exit(write(channel[1], answer.constData(), std::size_t(answer.size())) == answer.size() ? 0 : 1);
    }
    close(channel[1]);
    char bytes[256];
    for (ssize_t got; child > 0 && (got = read(channel[0], bytes, sizeof bytes)) > 0;)
        run.Output.append(bytes, int(got));
    close(channel[0]);
    if (child < 0 || waitpid(child, &run.Status, 0) != child) run.Status = -1;
    return run;
}

// Runs `call`; when it does not end in time, blocked in open(2) on the
// named pipe `pipe` for a writer, a writer comes and goes to free it.
// Answers whether it ended by itself.
bool EndsUnblocked(const std::function<void()>& call, const QString& pipe)
{
    auto done = std::async(std::launch::async, call);
    const bool ended = done.wait_for(std::chrono::seconds(20)) == std::future_status::ready;
    while (done.wait_for(std::chrono::milliseconds(100)) != std::future_status::ready) {
        const int writer = open(QFile::encodeName(pipe).constData(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
        if (writer >= 0) close(writer);
    }
    done.get();
    return ended;
}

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

    // A file that is no ini file at all: Qt's reader takes what it takes
    // from it, so it is kept, and the settings go after it.
    QByteArray binary("\x89PNG\r\n\x1a\n\0\0\0\rIHDR\0\0\x02\x80", 20);
    for (int i = 0; i < 64; ++i) binary += char(i * 37 % 256);
    UseNewFile(binary);
    saved = CIniManager::GetInstance().Save();
    EXPECT_EQ(saved.What, SettingsSaveResult::Saved);
    EXPECT_TRUE(CIniManager::GetInstance().DescribeSave(saved).isEmpty());
    EXPECT_EQ(ReadFile(path).rfind(binary.toStdString(), 0), 0u);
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

// What a player or another program wrote in the file besides the nine
// values is theirs: after a save every other key reads as Qt read it
// before, every other byte is where it was, the new lines take the file's
// own line end, and the next load reads what was set. Before, a value of
// another group in any script but ASCII, a comment after a section's name
// or a line carried on to the next one lost the file's other lines (or
// moved keys to other groups) with a message that blamed the file; CR and
// byte order marks went without a word.
TEST_F(SettingsTest, ASaveKeepsEverythingTheFileHeldButTheNineValues)
{
    const std::string all = ScrambledKeysButSound() + "Sound=42\n";
    const std::string allCr = QByteArray::fromStdString(all).replace('\n', '\r').toStdString();
    const std::string allCrLf = QByteArray::fromStdString(all).replace("\n", "\r\n").toStdString();
    const std::string ownBefore =
        "[SystemConfig]\nAnimation=true\nBGM=80\nLanguage=0\nLogPath=\nMuteBGM=false\n"
        "MuteSE=false\nOpenGL=true\nSE=100\nSound=100\n";
    const struct {
        const char* what;
        std::string before;
        std::string after;
    } cases[] = {
        {"a value of another group in another script", "[Other]\nname=\xc3\xa9\n",
         "[Other]\nname=\xc3\xa9\n\n" + ScrambledFile()},
        {"the window game's file: a comment, the settings, a name in another group",
         "; my settings\n" + ownBefore + "\n[Recent]\nplayer=Zo\xc3\xab\n",
         "; my settings\n" + ScrambledFile() + "\n[Recent]\nplayer=Zo\xc3\xab\n"},
        {"many scripts, keys and comments of them",
         "[Other]\nja=\xe6\x97\xa5\xe6\x9c\xac\xe8\xaa\x9e ; "
         "\xe3\x82\xb3\xe3\x83\xa1\nru=\xd0\x9f\xd1\x80\xd0\xb8\n"
         "emoji=\xf0\x9f\x9a\xa2\n\xc3\xa9t\xc3\xa9=summer\n",
         "[Other]\nja=\xe6\x97\xa5\xe6\x9c\xac\xe8\xaa\x9e ; "
         "\xe3\x82\xb3\xe3\x83\xa1\nru=\xd0\x9f\xd1\x80\xd0\xb8\n"
         "emoji=\xf0\x9f\x9a\xa2\n\xc3\xa9t\xc3\xa9=summer\n\n" +
             ScrambledFile()},
        {"a comment after the settings' section name", "[SystemConfig] ; game settings\nSound=5\n",
         "[SystemConfig] ; game settings\nSound=42\n" + ScrambledKeysButSound()},
        {"text after another section's name", "[Audio] # mixer\nSound=30\nK=v\n",
         "[Audio] # mixer\nSound=30\nK=v\n\n" + ScrambledFile()},
        {"other comment marks", "# hash\n; semicolon\n[SystemConfig]\nSound=1 ; loud\n// slashes\n",
         "# hash\n; semicolon\n[SystemConfig]\nSound=42 ; loud\n// slashes\n" + ScrambledKeysButSound()},
        {"a value carried on to the next line", "motd=hello \\\nworld\n[SystemConfig]\nSound=1\n",
         "motd=hello \\\nworld\n[SystemConfig]\nSound=42\n" + ScrambledKeysButSound()},
        {"a value quoted over two lines", "[Other]\nK=\"a\nb\"\nL=1\n",
         "[Other]\nK=\"a\nb\"\nL=1\n\n" + ScrambledFile()},
        {"the settings' last line carried on to the end", "[SystemConfig]\nSound=1\nFoo=bar\\\n",
         "[SystemConfig]\nSound=42\n" + ScrambledKeysButSound() + "Foo=bar\\\n"},
        {"a quote left open at the end", "[Other]\nKey=\"open\n",
         ScrambledFile() + "\n[Other]\nKey=\"open\n"},
        {"no section, a line carried on to the end", "motd=hello \\",
         ScrambledFile() + "\n[General]\nmotd=hello \\"},
        {"CR LF line ends", "[Other]\r\nK=v\r\n[SystemConfig]\r\nSound=1\r\n",
         "[Other]\r\nK=v\r\n[SystemConfig]\r\n" + allCrLf.substr(allCrLf.find("Sound")) +
             allCrLf.substr(0, allCrLf.find("Sound"))},
        {"CR line ends", "[Other]\rK=v\r", "[Other]\rK=v\r\r[SystemConfig]\r" + allCr},
        {"a byte order mark", "\xEF\xBB\xBF[Other]\nK=v\n", "\xEF\xBB\xBF[Other]\nK=v\n\n" + ScrambledFile()},
        {"a byte order mark before the settings", "\xEF\xBB\xBF[SystemConfig]\r\nSound=1\r\n",
         "\xEF\xBB\xBF[SystemConfig]\r\nSound=42\r\n" + allCrLf.substr(0, allCrLf.find("Sound"))},
        {"blanks and tabs around keys and values",
         "[SystemConfig]\n\t Sound \t=\t 1 \t\n\n\n[Other]\n K = v \n",
         "[SystemConfig]\n\t Sound \t=\t 42 \t\n" + ScrambledKeysButSound() + "\n\n[Other]\n K = v \n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        UseNewFile(QByteArray::fromStdString(c.before));
        const QVariantMap keysBefore = OtherKeysQtReads(path);
        Scramble();
        const SettingsSaveResult saved = CIniManager::GetInstance().Save();
        EXPECT_EQ(saved.What, SettingsSaveResult::Saved) << saved.Reason.toStdString();
        EXPECT_TRUE(CIniManager::GetInstance().DescribeSave(saved).isEmpty());
        const std::string after = ReadFile(path);
        EXPECT_EQ(after, c.after);
        ExpectSameKeys(OtherKeysQtReads(path), keysBefore);
        ExpectScrambledLoad(after);
    }
}

// A file Qt's own writer made, of settings of many types (a float NaN
// among them, which equals nothing, itself included): every key is kept.
// Before, the NaN made the file's other keys seem lost, and the save
// dropped all of them.
TEST_F(SettingsTest, AFileQtsWriterMadeOfManyTypesIsKept)
{
    const QString written = dir.filePath(QStringLiteral("qt-written.ini"));
    {
        QSettings qt(written, QSettings::IniFormat);
        qt.setIniCodec("UTF-8");
        qt.setValue(QStringLiteral("float"), QVariant(std::numeric_limits<float>::quiet_NaN()));
        qt.setValue(QStringLiteral("double"), std::numeric_limits<double>::quiet_NaN());
        qt.setValue(QStringLiteral("infinity"), -std::numeric_limits<double>::infinity());
        qt.setValue(QStringLiteral("Window/geometry"), QRect(10, 20, 640, 480));
        qt.setValue(QStringLiteral("Window/size"), QSize(800, 600));
        qt.setValue(QStringLiteral("Window/position"), QPoint(-5, 7));
        qt.setValue(QStringLiteral("Window/state"), QByteArray("\0\x01\xff raw", 7));
        qt.setValue(QStringLiteral("Recent/files"),
                    QStringList{QStringLiteral("a,b"), QStringLiteral("\u00e9t\u00e9")});
        qt.setValue(QStringLiteral("Recent/mixed"), QVariantList{1, QStringLiteral("two"), 3.5});
        qt.setValue(QStringLiteral("Recent/when"), QDateTime(QDate(2026, 12, 14), QTime(9, 36), Qt::UTC));
        qt.setValue(QStringLiteral("Recent/at"), QStringLiteral("@sign"));
        qt.setValue(QStringLiteral("Recent/empty"), QString());
        qt.setValue(QStringLiteral("Recent/none"), QVariant());
        qt.setValue(QStringLiteral("Recent/flag"), true);
        qt.setValue(QStringLiteral("Recent/count"), 42);
        qt.setValue(QStringLiteral("SystemConfig/Theme"), QStringLiteral("dark; with a semicolon"));
        qt.setValue(QStringLiteral("SystemConfig/Sound"), 3);
    }
    QFile file(written);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray before = file.readAll();
    ASSERT_TRUE(before.contains("@Variant(")) << before.toStdString();
    UseNewFile(before);
    const QVariantMap keysBefore = OtherKeysQtReads(path);
    ASSERT_EQ(keysBefore.size(), 16);
    Scramble();
    const SettingsSaveResult saved = CIniManager::GetInstance().Save();
    EXPECT_EQ(saved.What, SettingsSaveResult::Saved) << saved.Reason.toStdString();
    const std::string after = ReadFile(path);
    // The value where it stands; the keys the file lacks after the
    // section's last line.
    const int sound = before.indexOf("Sound=3\n");
    const int sectionEnd = before.indexOf("\n[Window]");
    ASSERT_GT(sound, 0);
    ASSERT_GT(sectionEnd, sound);
    EXPECT_EQ(after, before.left(sound).toStdString() + "Sound=42\n" +
                         before.mid(sound + 8, sectionEnd - sound - 8).toStdString() +
                         ScrambledKeysButSound() + before.mid(sectionEnd).toStdString());
    ExpectSameKeys(OtherKeysQtReads(path), keysBefore);
    ExpectScrambledLoad(after);
}

// A file far larger than any settings file (a sparse 100 MB here) is not
// read: the game starts on the defaults, and a save writes the settings
// alone, keeps the file whole under another name and says so.
TEST_F(SettingsTest, AFileFarLargerThanAnySettingsFileIsNotRead)
{
    UseNewFile("[SystemConfig]\nSound=7\n");
    ASSERT_TRUE(QFile::resize(path, 100 * 1024 * 1024));
    Scramble();
    const SettingsLoadResult loaded = CIniManager::GetInstance().Load();
    EXPECT_EQ(loaded.What, SettingsLoadResult::Oversized);
    EXPECT_EQ(
        CIniManager::GetInstance().TakeLoadNotice(),
        QStringLiteral("%1 was not read: at 104857600 bytes it is larger than any settings file (the game "
                       "reads at most 65536 bytes), so the game started on the default settings. A change "
                       "of a setting writes the settings alone and keeps this file whole beside it under "
                       "another name.")
            .arg(path));
    EXPECT_EQ(config.Sound, 100);
    EXPECT_EQ(config.BGM, 80);
    EXPECT_TRUE(config.OpenGL);
    EXPECT_EQ(config.LogPath, L"/var/log/battles");

    Scramble();
    const SettingsSaveResult saved = CIniManager::GetInstance().Save();
    EXPECT_EQ(saved.What, SettingsSaveResult::SavedAloneOversized);
    EXPECT_TRUE(saved);
    EXPECT_EQ(ReadFile(path), ScrambledFile());
    EXPECT_EQ(saved.KeptAs, path + QStringLiteral(".old"));
    EXPECT_EQ(CIniManager::GetInstance().DescribeSave(saved),
              QStringLiteral("The settings were saved to %1 alone: the file was far larger than any settings "
                             "file, so the game did not read it. What it held is kept whole in %2.")
                  .arg(path, saved.KeptAs));
    EXPECT_EQ(QFileInfo(saved.KeptAs).size(), 100 * 1024 * 1024);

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
    SettingsSaveResult saved = CIniManager::GetInstance().Save();
    EXPECT_EQ(saved.What, SettingsSaveResult::Saved);
    EXPECT_TRUE(S_ISLNK(Status(path).st_mode));
    EXPECT_EQ(ReadFile(real), "[SystemConfig]\nSound=42\n" + ScrambledKeysButSound());
    config = CSystemConfig();
    CIniManager::GetInstance().Load();
    EXPECT_EQ(config.Sound, 42);

    // What the file held, kept whole, goes beside the file the link names,
    // under its name, and the message gives that path.
    const QByteArray hiding("[SystemConfig]\nSound=5\n[SystemConfig\\Advanced]\nK=v\n");
    ASSERT_EQ(WriteNewFile(real, hiding), 0);
    Scramble();
    saved = CIniManager::GetInstance().Save();
    EXPECT_EQ(saved.What, SettingsSaveResult::SavedAloneHiding);
    EXPECT_EQ(saved.KeptAs, real + QStringLiteral(".old"));
    EXPECT_EQ(ReadFile(saved.KeptAs), hiding.toStdString());
    EXPECT_TRUE(CIniManager::GetInstance().DescribeSave(saved).endsWith(real + QStringLiteral(".old.")));
    EXPECT_TRUE(S_ISLNK(Status(path).st_mode));
    EXPECT_EQ(ReadFile(real), ScrambledFile());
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
    EXPECT_EQ(ReadFile(path), "[SystemConfig]\nSound=42\n" + ScrambledKeysButSound());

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
    const QString why = UseFileInAFolderThatTakesNoNewFile("[Other]\nKey=kept\n[SystemConfig]\nSound=100\n");
    if (!why.isEmpty()) GTEST_SKIP() << why.toStdString();

    const ino_t inode = Status(path).st_ino;
    Scramble();
    const SettingsSaveResult saved = CIniManager::GetInstance().Save();
    EXPECT_EQ(saved.What, SettingsSaveResult::Saved) << saved.Reason.toStdString();
    EXPECT_EQ(ReadFile(path), "[Other]\nKey=kept\n[SystemConfig]\nSound=42\n" + ScrambledKeysButSound());
    EXPECT_EQ(Status(path).st_ino, inode);
    EXPECT_EQ(QDir(locked).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
              QStringList{QStringLiteral("Marevane.ini")});
}

// The temporary folder plays no part in a save: a full one (here one whose
// files' names are too long, which refuses them as a full disk does), or
// one that is not there, stops no save, whether the file is replaced or,
// in a folder that takes no new file, rewritten where it is. Before, the
// new text was composed there, and a read-only folder's save failed with
// a reason that named the temporary folder, or none when it was missing.
TEST_F(SettingsTest, TheTemporaryFolderPlaysNoPartInASave)
{
    const QString temporary = TemporaryFolderThatTakesNoFile(dir.filePath(QStringLiteral("tmp")));
    ASSERT_FALSE(temporary.isEmpty());
    const CTemporaryFolder full(temporary);

    UseNewFile("[Other]\nKey=kept\n[SystemConfig]\nSound=100\n");
    Scramble();
    const SettingsSaveResult saved = CIniManager::GetInstance().Save();
    EXPECT_EQ(saved.What, SettingsSaveResult::Saved) << saved.Reason.toStdString();
    EXPECT_EQ(ReadFile(path), "[Other]\nKey=kept\n[SystemConfig]\nSound=42\n" + ScrambledKeysButSound());
    // Nothing of the draft is left beside the file.
    EXPECT_EQ(
        QDir(dir.path()).entryList(QDir::Hidden | QDir::AllEntries | QDir::NoDotAndDotDot).filter("Marevane"),
        QStringList{QFileInfo(path).fileName()});

    // A full disk where the file is (a limit on the size of files here,
    // which refuses bytes as a full disk does): its own reason, not one
    // that Qt could not write. In a child, as the limit is the process's.
    UseNewFile("");
    const ChildRun run = RunInChild([] {
        signal(SIGXFSZ, SIG_IGN);
        const rlimit limit{16, 16};
        return setrlimit(RLIMIT_FSIZE, &limit) == 0 ? CIniManager::GetInstance().Save().Reason.toUtf8()
                                                    : QByteArray("no limit");
    });
    EXPECT_TRUE(WIFEXITED(run.Status) && WEXITSTATUS(run.Status) == 0);
    const QByteArray reason = run.Output;
    EXPECT_EQ(reason.toStdString(), "File too large");

    // The file's folder takes no new file, and the temporary folder is full
    // or missing: the file is saved where it is.
    const QString missing = dir.filePath(QStringLiteral("no-such-folder"));
    for (const QString& temporaryFolder : {temporary, missing}) {
        SCOPED_TRACE(temporaryFolder.toStdString());
        const CTemporaryFolder unusable(temporaryFolder);
        const QString why = UseFileInAFolderThatTakesNoNewFile("[SystemConfig]\nSound=100\n");
        if (!why.isEmpty()) GTEST_SKIP() << why.toStdString();
        const SettingsSaveResult inPlace = CIniManager::GetInstance().Save();
        EXPECT_EQ(inPlace.What, SettingsSaveResult::Saved) << inPlace.Reason.toStdString();
        EXPECT_EQ(ReadFile(path), "[SystemConfig]\nSound=42\n" + ScrambledKeysButSound());
        hold.reset();
        ASSERT_EQ(chmod(QFile::encodeName(locked).constData(), 0755), 0);
        ASSERT_TRUE(QDir(locked).removeRecursively());
    }
}

// A named pipe of the name would hold the start for ever, waiting in
// open(2) for a writer; a folder of the name was read as a file without
// keys. Neither is read: the game starts on the defaults and says why, and
// a save refuses them.
TEST_F(SettingsTest, OnlyARegularFileIsRead)
{
    const QString pipe = dir.filePath(QStringLiteral("pipe.ini"));
    ASSERT_EQ(mkfifo(QFile::encodeName(pipe).constData(), 0600), 0);
    const QString folder = dir.filePath(QStringLiteral("folder.ini"));
    ASSERT_TRUE(QDir(dir.path()).mkdir(QStringLiteral("folder.ini")));
    // Read as a file without keys before: volumes 0, OpenGL off.
    const QString secret = dir.filePath(QStringLiteral("secret.ini"));
    {
        QFile file(secret);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("[SystemConfig]\nSound=7\n");
    }
    ASSERT_EQ(chmod(QFile::encodeName(secret).constData(), 0200), 0);
    const Testing::CPermissionsHold hold;
    const int probe = open(QFile::encodeName(secret).constData(), O_RDONLY | O_CLOEXEC);
    if (probe >= 0) close(probe);
    struct Case {
        QString path;
        SettingsLoadResult::Outcome found;
        QString notice;
        QString reason; // of the save
    };
    std::vector<Case> cases = {
        {pipe, SettingsLoadResult::NotRegularFile,
         QStringLiteral(
             "%1 is not a regular file (a named pipe, a socket or a device), so the game did not read "
             "it and started on the default settings.")
             .arg(pipe),
         QStringLiteral("Not a regular file")},
        {folder, SettingsLoadResult::Folder,
         QStringLiteral("%1 is a folder, not a settings file, so the game started on the default settings.")
             .arg(folder),
         QStringLiteral("Is a directory")},
    };
    // Root reads it unless its capabilities could be lowered.
    if (probe < 0) {
        cases.push_back({secret, SettingsLoadResult::Unreadable,
                         QStringLiteral("The settings could not be read from %1: Permission denied\nThe game "
                                        "started on the default settings.")
                             .arg(secret),
                         QStringLiteral("Permission denied")});
    }
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path.toStdString());
        CIniManager::GetInstance().SetFilePath(c.path);
        Scramble();
        SettingsLoadResult loaded;
        EXPECT_TRUE(EndsUnblocked([&] { loaded = CIniManager::GetInstance().Load(); }, pipe));
        EXPECT_EQ(loaded.What, c.found);
        EXPECT_EQ(config.Sound, 100);
        EXPECT_TRUE(config.OpenGL);
        EXPECT_TRUE(config.Animation);
        EXPECT_EQ(config.LogPath, L"/var/log/battles");
        EXPECT_EQ(CIniManager::GetInstance().TakeLoadNotice(), c.notice);
        EXPECT_TRUE(CIniManager::GetInstance().TakeLoadNotice().isEmpty()) << "told once";

        SettingsSaveResult saved;
        EXPECT_TRUE(EndsUnblocked([&] { saved = CIniManager::GetInstance().Save(); }, pipe));
        EXPECT_EQ(saved.What, SettingsSaveResult::NotSaved);
        EXPECT_EQ(saved.Reason, c.reason);
    }
    EXPECT_TRUE(S_ISFIFO(Status(pipe).st_mode));
    EXPECT_TRUE(S_ISDIR(Status(folder).st_mode));
    EXPECT_EQ(Status(secret).st_size, 23);
    if (probe >= 0) GTEST_SKIP() << "this user reads a file without read permission";
}

// The game reads what it writes: a file at the limit that a change would
// take past it (before: 65,544 bytes, skipped at the next start for the
// defaults) keeps the game's settings alone, the file as it was kept whole
// beside it, and says so; a change that fits keeps everything.
TEST_F(SettingsTest, WhatASaveWritesTheNextStartReads)
{
    const QByteArray head("[Other]\nKey=");
    const QByteArray keys("\n[SystemConfig]\nAnimation=false\nBGM=42\nLanguage=9\nLogPath=/var/log/battles\n"
                          "MuteBGM=true\nMuteSE=true\nOpenGL=false\nSE=42\nSound=");
    const auto atLimit = [&](const QByteArray& sound) {
        const QByteArray tail = keys + sound + "\n";
        return head + QByteArray(int(CIniManager::MaxFileSize) - head.size() - tail.size() - 1, 'x') + "\n" +
               tail;
    };
    const struct {
        const char* what;
        QByteArray before;
        SettingsSaveResult::Outcome outcome;
        bool keepsOther;
    } cases[] = {
        {"the keys would take it past the limit",
         head + QByteArray(int(CIniManager::MaxFileSize) - head.size() - 1, 'x') + "\n",
         SettingsSaveResult::SavedAloneTooLarge, false},
        {"a change that keeps its size", atLimit("55"), SettingsSaveResult::Saved, true},
        {"a change that grows it by a byte", atLimit("7"), SettingsSaveResult::SavedAloneTooLarge, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        UseNewFile(c.before);
        ASSERT_EQ(QFileInfo(path).size(), CIniManager::MaxFileSize);
        EXPECT_EQ(CIniManager::GetInstance().Load().What, SettingsLoadResult::Read);
        Scramble();
        const SettingsSaveResult saved = CIniManager::GetInstance().Save();
        EXPECT_EQ(saved.What, c.outcome);
        EXPECT_LE(QFileInfo(path).size(), CIniManager::MaxFileSize);
        const std::string after = ReadFile(path);
        EXPECT_EQ(after.find("[Other]") != std::string::npos, c.keepsOther);
        if (!c.keepsOther) {
            EXPECT_EQ(after, ScrambledFile());
            EXPECT_EQ(saved.KeptAs, path + QStringLiteral(".old"));
            EXPECT_EQ(ReadFile(saved.KeptAs), c.before.toStdString());
            EXPECT_EQ(
                CIniManager::GetInstance().DescribeSave(saved),
                QStringLiteral("The settings were saved to %1 alone: with everything else the file held "
                               "it would have been larger than the game reads (65536 bytes). What the "
                               "file held before is kept whole in %2.")
                    .arg(path, saved.KeptAs));
        }
        config = CSystemConfig();
        UseNewFile(QByteArray::fromStdString(after));
        EXPECT_EQ(CIniManager::GetInstance().Load().What, SettingsLoadResult::Read);
        EXPECT_EQ(config.Sound, 42);
        EXPECT_FALSE(config.OpenGL);
        EXPECT_EQ(config.Language, 9);
    }

    // Settings that would not fit alone (a log folder's name no folder can
    // have) are not written where the game would not read them.
    const QByteArray before("[SystemConfig]\nSound=100\n");
    UseNewFile(before);
    config.LogPath = std::wstring(70000, L'l');
    const SettingsSaveResult saved = CIniManager::GetInstance().Save();
    EXPECT_EQ(saved.What, SettingsSaveResult::NotSaved);
    EXPECT_TRUE(saved.Reason.startsWith(QStringLiteral("the settings alone would take 70")));
    EXPECT_TRUE(saved.Reason.endsWith(QStringLiteral(" bytes, more than the 65536 the game reads")));
    EXPECT_EQ(ReadFile(path), before.toStdString());
}

// A log folder with a comma in its name, written by hand, is the folder
// as written; Qt alone reads it as a list, which gave no folder at all.
TEST_F(SettingsTest, ALogFolderWithACommaIsReadAsWritten)
{
    const struct {
        QByteArray line;
        std::wstring logPath;
    } cases[] = {
        {"LogPath=logs,old", L"logs,old"},
        {"LogPath = /srv/logs, 2024 ,old  ", L"/srv/logs, 2024 ,old"},
        {"LogPath=C:\\\\Logs\\\\\\x65e5,old ; a note", L"C:\\Logs\\\u65e5,old"},
        {"LogPath=logs,\nLogPath=later,one", L"later,one"},
        {"LogPath=,", L","},
        {"LogPath=\"quoted, as the game writes it\"", L"quoted, as the game writes it"},
        {"LogPath=no comma", L"no comma"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.line.toStdString());
        UseNewFile("[SystemConfig]\nSound=7\n" + c.line + "\n[Other]\nLogPath=elsewhere,too\n");
        CIniManager::GetInstance().Load();
        EXPECT_EQ(config.LogPath, c.logPath);
        EXPECT_EQ(config.Sound, 7);
    }

    // What the game writes reads back the same.
    config.LogPath = L" /srv/logs, 2024 ,\"old\"\\ ";
    const std::wstring written = config.LogPath;
    UseNewFile("");
    ASSERT_TRUE(CIniManager::GetInstance().Save());
    UseNewFile(QByteArray::fromStdString(ReadFile(path)));
    config = CSystemConfig();
    CIniManager::GetInstance().Load();
    EXPECT_EQ(config.LogPath, written);
}

// Comments, blank lines and the way the player wrote a line are the
// player's: a save changes the values of the nine keys and nothing else,
// and says nothing was dropped. Before, Qt rewrote the whole file from
// what it had parsed, and every comment was gone without a word.
TEST_F(SettingsTest, ASaveKeepsCommentsAndTheFilesOwnShape)
{
    const QByteArray before("; written by hand\n[SystemConfig]\n# volumes\nSound = 100 ; loud\nBGM=80\n\n"
                            "[Other]\nKey=kept ; a note\n");
    UseNewFile(before);
    Scramble();
    const SettingsSaveResult saved = CIniManager::GetInstance().Save();
    EXPECT_EQ(saved.What, SettingsSaveResult::Saved);
    const std::string after = ReadFile(path);
    EXPECT_EQ(after,
              "; written by hand\n[SystemConfig]\n# volumes\nSound = 42 ; loud\nBGM=42\nAnimation=false\n"
              "Language=9\nLogPath=/var/log/battles\nMuteBGM=true\nMuteSE=true\nOpenGL=false\nSE=42\n\n"
              "[Other]\nKey=kept ; a note\n");
    // A second save of the same settings writes the same bytes.
    ASSERT_TRUE(CIniManager::GetInstance().Save());
    EXPECT_EQ(ReadFile(path), after);
    config = CSystemConfig();
    CIniManager::GetInstance().Load();
    EXPECT_EQ(config.Sound, 42);
    EXPECT_EQ(config.BGM, 42);
    EXPECT_EQ(config.LogPath, L"/var/log/battles");
}

// Where Qt's reading of the file hides the settings whatever the game
// writes (a section "SystemConfig\Advanced": Qt then looks for the settings'
// keys in it alone), the file holds the settings alone, and what it held is
// kept whole beside it, under the name the message gives; a name taken is
// not overwritten. Where no second name can be made, nothing is saved.
TEST_F(SettingsTest, ASaveThatWouldHideTheSettingsKeepsTheFileBesideThem)
{
    const QByteArray before("; mine\n[SystemConfig]\nSound=5\n[SystemConfig\\Advanced]\nK=v\n");
    UseNewFile(before);
    EXPECT_EQ(CIniManager::GetInstance().Load().What, SettingsLoadResult::Read);
    EXPECT_EQ(config.Sound, 0) << "hidden from Qt's reader";
    const QString older = path + QStringLiteral(".old");
    ASSERT_EQ(WriteNewFile(older, "an older one"), 0);
    Scramble();
    SettingsSaveResult saved = CIniManager::GetInstance().Save();
    EXPECT_EQ(saved.What, SettingsSaveResult::SavedAloneHiding);
    EXPECT_EQ(saved.KeptAs, path + QStringLiteral(".old-2"));
    EXPECT_EQ(
        CIniManager::GetInstance().DescribeSave(saved),
        QStringLiteral("The settings were saved to %1 alone: with the other lines the file held, the game "
                       "would not have read them back as they were set. What the file held before is kept "
                       "whole in %2.")
            .arg(path, saved.KeptAs));
    EXPECT_EQ(ReadFile(path), ScrambledFile());
    EXPECT_EQ(ReadFile(saved.KeptAs), before.toStdString());
    EXPECT_EQ(ReadFile(older), "an older one");
    ExpectScrambledLoad(ReadFile(path));

    // The file now reads: the next save keeps it as it is.
    config.Sound = 43;
    saved = CIniManager::GetInstance().Save();
    EXPECT_EQ(saved.What, SettingsSaveResult::Saved);
    EXPECT_TRUE(saved.KeptAs.isEmpty());
    EXPECT_EQ(ReadFile(path), "[SystemConfig]\n" + ScrambledKeysButSound() + "Sound=43\n");

    // No second name in a folder that takes no new one.
    hold.reset();
    const QString why = UseFileInAFolderThatTakesNoNewFile(before);
    if (!why.isEmpty()) GTEST_SKIP() << why.toStdString();
    saved = CIniManager::GetInstance().Save();
    EXPECT_EQ(saved.What, SettingsSaveResult::NotSaved);
    EXPECT_EQ(saved.Reason,
              QStringLiteral("what the file held could not be kept beside it: Permission denied"));
    EXPECT_EQ(ReadFile(path), before.toStdString());
}

// A load reads the bytes it found, not whatever Qt parsed before under the
// same path: a file replaced by one of the same size and time read as the
// old one.
TEST_F(SettingsTest, ALoadReadsTheFileAsItIsNow)
{
    UseNewFile("[SystemConfig]\nSound=11\n");
    CIniManager::GetInstance().Load();
    EXPECT_EQ(config.Sound, 11);
    const struct stat first = Status(path);
    {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write("[SystemConfig]\nSound=22\n");
    }
    const timespec times[2] = {first.st_atim, first.st_mtim};
    ASSERT_EQ(utimensat(AT_FDCWD, QFile::encodeName(path).constData(), times, 0), 0);
    CIniManager::GetInstance().Load();
    EXPECT_EQ(config.Sound, 22);
}

// Without /proc (a container or a chroot that has none; here the test's
// thread sees an empty file system over it) the settings read and save as
// anywhere. Before, Qt was handed a path under /proc: the load found no
// file there, said it had read it and gave zeros (volumes 0, OpenGL off),
// and every save failed.
TEST_F(SettingsTest, TheSettingsReadAndSaveWithoutProc)
{
    UseNewFile("[Other]\nK=v\n[SystemConfig]\nSound=7\nOpenGL=true\n");
    const Testing::CSmallDisk noProc(QStringLiteral("/proc"), Testing::CSmallDisk::Page);
    if (!noProc.WhyNot().isEmpty()) GTEST_SKIP() << noProc.WhyNot().toStdString();
    ASSERT_FALSE(QFileInfo::exists(QStringLiteral("/proc/self")));

    Scramble();
    EXPECT_EQ(CIniManager::GetInstance().Load().What, SettingsLoadResult::Read);
    EXPECT_EQ(config.Sound, 7);
    EXPECT_TRUE(config.OpenGL);
    EXPECT_FALSE(config.MuteBGM);
    EXPECT_TRUE(CIniManager::GetInstance().TakeLoadNotice().isEmpty());

    Scramble();
    const SettingsSaveResult saved = CIniManager::GetInstance().Save();
    EXPECT_EQ(saved.What, SettingsSaveResult::Saved) << saved.Reason.toStdString();
    EXPECT_EQ(ReadFile(path),
              "[Other]\nK=v\n[SystemConfig]\nSound=42\nOpenGL=false\nAnimation=false\nBGM=42\n"
              "Language=9\nLogPath=/var/log/battles\nMuteBGM=true\nMuteSE=true\nSE=42\n");
}

// Under a limit on file sizes smaller than the file (ulimit -f 1), the
// load reads it and writes nothing; a save, in a program that takes the
// limit's signal as an error, fails with the system's reason and leaves
// the file as it was. Before, the load handed the text to Qt through a
// file in memory, which the limit counts: its signal killed the game at
// its start. In a child, as the limit is the process's.
TEST_F(SettingsTest, UnderALimitOnFileSizesTheLoadReadsAndTheSaveSaysWhy)
{
    QByteArray before("; Written by hand, padded past the limit.\n");
    while (before.size() < 1800) before += "; " + QByteArray(60, '-') + "\n";
    before += "[SystemConfig]\nSound=7\nBGM=8\nLanguage=2\n";
    UseNewFile(before);
    const ChildRun run = RunInChild([] {
        const rlimit limit{1024, 1024};
        if (setrlimit(RLIMIT_FSIZE, &limit) != 0) return QByteArray("no limit");
        CSystemConfig& read = CSystemConfig::GetInstance();
        const SettingsLoadResult loaded = CIniManager::GetInstance().Load();
        QByteArray answer = QByteArray::number(loaded.What) + ' ' + QByteArray::number(read.Sound) + ' ' +
                            QByteArray::number(read.BGM) + ' ' + QByteArray::number(read.Language);
        signal(SIGXFSZ, SIG_IGN);
        read.Sound = 42;
        const SettingsSaveResult saved = CIniManager::GetInstance().Save();
        return answer + ' ' + QByteArray::number(saved.What) + ' ' + saved.Reason.toUtf8();
    });
    ASSERT_TRUE(WIFEXITED(run.Status)) << "killed by signal " << WTERMSIG(run.Status);
    EXPECT_EQ(run.Output.toStdString(), QStringLiteral("%1 7 8 2 %2 File too large")
                                            .arg(SettingsLoadResult::Read)
                                            .arg(SettingsSaveResult::NotSaved)
                                            .toStdString());
    EXPECT_EQ(ReadFile(path), before.toStdString());
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Hidden | QDir::Files).filter(QStringLiteral(".tmp")),
              QStringList());
}

// Whatever step of the write fails, the file is as it was and the message
// gives the system's reason; nothing is left beside it. In a folder that
// takes no new file the file is rewritten where it is, and the same holds.
TEST_F(SettingsTest, ASaveThatFailsAtAnyStepLeavesTheFileAsItWas)
{
    // Larger than one write, so that a write can fail half done.
    const QByteArray before = "[Other]\nKey=" + QByteArray(6000, 'x') + "\n[SystemConfig]\nSound=100\n";
    const struct {
        const char* what;
        FileSaveStep step;
        std::size_t offset;
        bool inPlace;
    } cases[] = {
        {"the temporary file is not made", FileSaveStep::Create, 0, false},
        {"the first write", FileSaveStep::Write, 0, false},
        {"the second write", FileSaveStep::Write, FileSaveChunk, false},
        {"the sync", FileSaveStep::Sync, 0, false},
        {"the close", FileSaveStep::Close, 0, false},
        {"the rename", FileSaveStep::Rename, 0, false},
        {"in place: the room for it", FileSaveStep::Reserve, 0, true},
        {"in place: the second write", FileSaveStep::Write, FileSaveChunk, true},
        {"in place: the sync", FileSaveStep::Sync, 0, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        if (c.inPlace) {
            hold.reset();
            const QString why = UseFileInAFolderThatTakesNoNewFile(before);
            if (!why.isEmpty()) GTEST_SKIP() << why.toStdString();
        } else {
            UseNewFile(before);
        }
        Scramble();
        SetFileSaveFault([&c](FileSaveStep step, std::size_t offset) {
            return step == c.step && (step != FileSaveStep::Write || offset == c.offset) ? ENOSPC : 0;
        });
        const SettingsSaveResult saved = CIniManager::GetInstance().Save();
        SetFileSaveFault({});
        EXPECT_EQ(saved.What, SettingsSaveResult::NotSaved);
        EXPECT_EQ(saved.Reason, QStringLiteral("No space left on device"));
        EXPECT_EQ(ReadFile(path), before.toStdString());
        EXPECT_EQ(QDir(QFileInfo(path).absolutePath())
                      .entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot)
                      .filter(QStringLiteral(".tmp")),
                  QStringList());
    }
}

// A save on a nearly full disk either saves every key with its new value,
// the file's other groups kept, or leaves the file byte for byte as it was
// and gives the system's reason. Before, with two pages free, Qt renamed a
// cut draft into place and the save said it had saved: the file was empty,
// or cut mid-line without its settings. Both with the file on the small
// disk, and with it in a folder that takes no new file on a disk with room
// while the temporary folder's disk is the nearly full one.
TEST_F(SettingsTest, ASaveOnANearlyFullDiskSavesAllOrNothing)
{
    constexpr qint64 Page = Testing::CSmallDisk::Page;
    QByteArray foreignGroup("[Other]\n");
    for (int i = 0; i < 300; ++i)
        foreignGroup += "Key" + QByteArray::number(i) + "=value " + QByteArray(14, 'v') + "\n";
    const QByteArray own("[SystemConfig]\nAnimation=true\nBGM=80\nLanguage=0\nLogPath=\nMuteBGM=false\n"
                         "MuteSE=false\nOpenGL=true\nSE=100\nSound=100\n");
    const QByteArray files[] = {own, foreignGroup + "\n" + own};
    ASSERT_LT(files[0].size(), 200);
    ASSERT_GT(files[1].size(), 2 * Page);

    int disks = 0;
    for (const QByteArray& before : files) {
        for (const bool inPlace : {false, true}) {
            for (int pages = 0; pages <= 8; ++pages) {
                SCOPED_TRACE(
                    QStringLiteral("%1 bytes, %2 pages free%3")
                        .arg(before.size())
                        .arg(pages)
                        .arg(inPlace ? QStringLiteral(", a folder that takes no new file") : QString())
                        .toStdString());
                ++disks;
                const Testing::CSmallDisk disk(dir.filePath(QStringLiteral("disk%1").arg(disks)),
                                               inPlace ? 64 * Page : 16 * Page);
                if (!disk.WhyNot().isEmpty()) GTEST_SKIP() << disk.WhyNot().toStdString();
                const Testing::CSmallDisk temporary(dir.filePath(QStringLiteral("temporary%1").arg(disks)),
                                                    16 * Page);
                ASSERT_TRUE(temporary.WhyNot().isEmpty()) << temporary.WhyNot().toStdString();
                const QString folder = dir.filePath(QStringLiteral("disk%1").arg(disks));
                path = folder + QStringLiteral("/Marevane.ini");
                ASSERT_EQ(WriteNewFile(path, before), 0);
                ASSERT_EQ(chmod(QFile::encodeName(path).constData(), 0644), 0);
                const QString free = (inPlace ? temporary : disk).LeavePagesFree(pages);
                ASSERT_TRUE(free.isEmpty()) << free.toStdString();
                const Testing::CScopedVariable tmpdir(
                    "TMPDIR", QFile::encodeName(dir.filePath(QStringLiteral("temporary%1").arg(disks))));
                if (inPlace) {
                    ASSERT_EQ(chmod(QFile::encodeName(folder).constData(), 0555), 0);
                    hold = std::make_unique<Testing::CPermissionsHold>();
                    // A user whose capabilities cannot be lowered writes in any folder.
                    if (!Testing::CPermissionsHold::WhyFolderTakesNewFiles(folder).isEmpty()) {
                        hold.reset();
                        continue;
                    }
                }
                CIniManager::GetInstance().SetFilePath(path);
                config = CSystemConfig();
                CIniManager::GetInstance().Load();
                config.BGM = 35 + pages;
                config.LogPath = L"/home/player/battle logs, " + std::to_wstring(pages);
                const CSystemConfig wanted = config;
                const SettingsSaveResult saved = CIniManager::GetInstance().Save();
                hold.reset();
                const std::string after = ReadFile(path);
                if (saved) {
                    EXPECT_EQ(saved.What, SettingsSaveResult::Saved);
                    config = CSystemConfig();
                    CIniManager::GetInstance().Load();
                    EXPECT_EQ(config.BGM, wanted.BGM) << after;
                    EXPECT_EQ(config.LogPath, wanted.LogPath) << after;
                    EXPECT_EQ(config.Sound, 100) << after;
                    EXPECT_TRUE(config.OpenGL) << after;
                    EXPECT_EQ(after.rfind(foreignGroup.toStdString(), 0) == 0, before.size() > own.size());
                } else {
                    EXPECT_EQ(saved.What, SettingsSaveResult::NotSaved);
                    EXPECT_EQ(saved.Reason.toStdString(), "No space left on device");
                    EXPECT_EQ(after, before.toStdString());
                    // Not saved only where the new file does not fit beside the old one.
                    EXPECT_FALSE(inPlace);
                    EXPECT_LT(pages * Page, before.size() + 100);
                }
                if (inPlace) {
                    ASSERT_EQ(chmod(QFile::encodeName(folder).constData(), 0755), 0);
                }
            }
        }
    }
}

namespace {

// The nine keys as a file holds them, Sound's value given.
QByteArray OwnLines(const QByteArray& sound)
{
    return "Animation=true\nBGM=80\nLanguage=0\nLogPath=\nMuteBGM=false\nMuteSE=false\nOpenGL=true\nSE="
           "100\nSound=" +
           sound + "\n";
}

// A list nested deeper than any setting: Qt's reader would recurse once a
// level.
QByteArray NestedList(int levels)
{
    QByteArray value("@Variant(");
    for (int i = 0; i < levels; ++i) value += "\\0\\0\\0\\t\\0\\0\\0\\x1";
    return value + "\\0\\0\\0\\x2\\0\\0\\0\\x5)";
}

} // namespace

// A value of any key the game does not use is never decoded: whatever it
// holds (a date and time in a zone the system does not know, or whose id
// names a named pipe or the standard input; a type named by a template
// nested thousands deep; counts of billions; junk) it is not named, a save
// keeps it byte for byte, and no reading of it can hang, crash or swell
// the game. As one of the nine values, the same value is named where the
// game reads it, and reads as missing; where an earlier line of the same
// key holds it, Qt reads the later one and nothing is named. Before, a
// date and time in an unknown zone ended the game at the first save, a
// zone id naming a pipe hung it at its start and a nested type name cost
// seconds and hundreds of megabytes at every load and save.
TEST_F(SettingsTest, AValueTheGameDoesNotUseIsNeverDecodedAndOneItCannotReadIsNamed)
{
    const QString pipe = dir.filePath(QStringLiteral("zone-pipe"));
    ASSERT_EQ(mkfifo(QFile::encodeName(pipe).constData(), 0600), 0);
    // From the system's zone folder up to the root, then down to the pipe.
    const QByteArray pipeZone = ZoneIdOfFile(QFile::encodeName(pipe));
    const QByteArray unknownZone = DateTimeInZone("xy");
    const struct {
        const char* what;
        QByteArray value;
    } values[] = {
        {"a list of date-times in an unknown zone", "a, " + unknownZone},
        {"a list of date-times in a known and an unknown zone",
         DateTimeInZone("Europe/Paris") + ", " + unknownZone},
        {"a date and time in an unknown zone", unknownZone},
        {"a zone id naming a named pipe", DateTimeInZone(pipeZone)},
        {"a zone id naming a named pipe, in a list", "a, " + DateTimeInZone(pipeZone)},
        {"a zone id naming the standard input", DateTimeInZone("../../../dev/stdin")},
        {"a type name nested thousands deep", TypeByName(127, NestedTypeName(5000))},
        {"type number 1024, a list of two billion by name",
         TypeByName(1024, "QVariantList", "\x7f\xff\xff\xff")},
        {"a list of two billion items", "@Variant(\\0\\0\\0\\t\\x7f\\xff\\xff\\xff)"},
        {"a list of a quarter billion strings", "@Variant(\\0\\0\\0\\v\\x10\\0\\0\\0)"},
        {"a list of byte arrays", "@Variant(\\0\\0\\0\\x92\\xff\\xff\\xff\\xfe)"},
        {"a map of 5,000 entries in no bytes", "@Variant(\\0\\0\\0\\b\\0\\0\\x13\\x88)"},
        {"a list in a list", "@Variant(\\0\\0\\0\\t\\0\\0\\0\\x1\\0\\0\\0\\v\\x7f\\xff\\xff\\xff)"},
        {"a string of a billion characters", "@Variant(\\0\\0\\0\\n\\x7f\\xff\\xff\\xfe)"},
        {"a list nested 300 deep", NestedList(300)},
        {"a cut number", "@Variant(\\0\\0\\0\\x2\\0\\0)"},
        {"a cut type", "@Variant(\\0\\0)"},
        {"junk", "@Variant(garbage)"},
        {"nothing", "@Variant()"},
        {"a type no program has", "@Variant(\\0\\0\\0\\x7f\\0\\0\\0\\x5QFoo\\0)"},
        {"a date of junk", "@DateTime(junk)"},
        {"quoted", "\"@Variant(\\0\\0\\0\\t\\x7f\\xff\\xff\\xff)\""},
        {"its mark escaped", "\\x40Variant(\\0\\0\\0\\t\\x7f\\xff\\xff\\xff)"},
        {"an item of a list", "a, @Variant(\\0\\0\\0\\t\\x7f\\xff\\xff\\xff), b"},
        {"raw bytes", QByteArray("@Variant(\0\0\0\t\x7f\xff\xff\xff)", 18)},
        {"a picture, before the application", "@Variant(\\0\\0\\0\\x41\\0\\0\\0\\0)"},
        {"a polygon of two billion points", "@Variant(\\0\\0\\0G\\x7f\\xff\\xff\\xff)"},
        {"a type no program has, then a list",
         "@Variant(\\0\\0\\0\\t\\0\\0\\0\\x2\\0\\0\\0<\\0\\0\\0\\0\\0\\0\\0\\t\\x7f\\xff\\xff\\xff)"},
        {"a date and time told no known way",
         "@DateTime(\\0\\0\\0\\x10\\0\\0\\0\\0\\0\\0%\\x8a\\xd2\\x5&T7\\xff)"},
        {"a list where a date and time stands", "@DateTime(\\0\\0\\0\\t\\0\\x7f\\xff\\xff\\xff)"},
    };
    enum Place { InAnotherGroup, InTheGroup, AsAnEarlierSound, AsLogPath };
    const IniKeyName logPath{QStringLiteral("SystemConfig"), QStringLiteral("LogPath")};
    for (const auto& v : values) {
        for (const Place place : {InAnotherGroup, InTheGroup, AsAnEarlierSound, AsLogPath}) {
            SCOPED_TRACE(std::string(v.what) + (place == InAnotherGroup     ? ", in another group"
                                                : place == InTheGroup       ? ", in the settings' group"
                                                : place == AsAnEarlierSound ? ", as a Sound Qt does not read"
                                                                            : ", as LogPath"));
            const QByteArray line = (place == AsAnEarlierSound ? "Sound=" : "x=") + v.value + "\n";
            const QByteArray before =
                "; mine\n[SystemConfig]\n" + (place == InTheGroup || place == AsAnEarlierSound ? line : "") +
                OwnLines("7").replace("LogPath=\n",
                                      place == AsLogPath ? "LogPath=" + v.value + "\n" : "LogPath=/logs\n") +
                "\n[Zo\xc3\xab \xe6\x97\xa5\xe6\x9c\xac]\nplayer=Zo\xc3\xab\n" +
                (place == InAnotherGroup ? line : QByteArray());
            const std::vector<IniKeyName> named =
                place == AsLogPath ? std::vector<IniKeyName>{logPath} : std::vector<IniKeyName>{};
            UseNewFile(before);
            Scramble();
            const bool ended = EndsUnblocked(
                [&] {
                    const SettingsLoadResult loaded = CIniManager::GetInstance().Load();
                    EXPECT_EQ(loaded.What, SettingsLoadResult::Read);
                    EXPECT_EQ(loaded.UnreadableKeys, named);
                    const QString notice = CIniManager::GetInstance().TakeLoadNotice();
                    if (named.empty()) {
                        EXPECT_TRUE(notice.isEmpty()) << notice.toStdString();
                    } else {
                        EXPECT_EQ(notice, QStringLiteral(
                                              "%1 holds values the game could not read: \"LogPath\" in group "
                                              "\"SystemConfig\". Each reads as if it were missing; the rest "
                                              "of the file was read.")
                                              .arg(path));
                    }
                    EXPECT_EQ(config.Sound, 7);
                    EXPECT_EQ(config.BGM, 80);
                    EXPECT_EQ(config.LogPath, place == AsLogPath ? L"" : L"/logs");

                    config.BGM = 35;
                    const SettingsSaveResult saved = CIniManager::GetInstance().Save();
                    EXPECT_EQ(saved.What, SettingsSaveResult::Saved) << saved.Reason.toStdString();
                    EXPECT_TRUE(CIniManager::GetInstance().DescribeSave(saved).isEmpty())
                        << "told at the start";
                    QByteArray after = before;
                    after.replace("BGM=80", "BGM=35");
                    EXPECT_EQ(ReadFile(path), after.toStdString());

                    config = CSystemConfig();
                    EXPECT_EQ(CIniManager::GetInstance().Load().UnreadableKeys, named);
                    EXPECT_EQ(config.BGM, 35);
                    EXPECT_EQ(config.Sound, 7);
                },
                pipe);
            EXPECT_TRUE(ended) << "the load or the save waited on the pipe";
        }
    }
}

// A typed value of one of the nine is read where reading it takes nothing
// beyond its own text: a number, a truth value or text as Qt's writer
// gives them, and the marks read from the text itself. Any other type is
// named, and reads as missing.
TEST_F(SettingsTest, ATypedSettingIsReadOnlyWhereItTakesNothingButItsText)
{
    const struct {
        QByteArray line;
        bool named;
        int sound; // as read
    } cases[] = {
        {"Sound=@Variant(\\0\\0\\0\\x2\\0\\0\\0\\x7)", false, 7},
        {"Sound=@Variant(\\0\\0\\0\\x6@\\x1c\\0\\0\\0\\0\\0\\0)", false, 7},
        {"Sound=@Variant(\\0\\0\\0\\n\\0\\0\\0\\x2\\0\\x37)", false, 7},
        {"Sound=@ByteArray(7)", false, 7},
        {"Sound=@String(7)", false, 7},
        {"Sound=@Invalid()", false, 0},
        {"Sound=@Rect(1 2 3 4)", false, 0},
        {"Sound=@Variant(\\0\\0\\0\\x2\\0\\0\\0\\x7\\0)", false, 7},
        {"Sound=@Variant(\\0\\0\\0\\x2\\0\\0\\0)", true, 0},
        {"Sound=@Variant(\\0\\0\\0\\n\\0\\0\\0\\x4\\0\\x37)", true, 0},
        {"Sound=@Variant(\\0\\0\\0\\n\\0\\0\\0\\x3\\0\\x37\\0)", true, 0},
        {"Sound=@Variant(\\0\\0\\0\\x10\\0\\0\\0\\0\\0\\0\\0\\0\\0)", true, 0},
        {"Sound=@Variant(\\0\\0\\0\\t\\0\\0\\0\\0)", true, 0},
        {"Sound=@DateTime(\\0\\0\\0\\x10\\0\\0\\0\\0\\0\\0%\\x8a\\xd2\\x5&T7\\x1)", true, 0},
        {"Sound=7, @Variant(\\0\\0\\0\\x2\\0\\0\\0\\x7)", false, 0},
        {"Sound=7, @DateTime(junk)", true, 0},
        // A mark anywhere but at the start of the value, or of a list's
        // item, is text to Qt's reader: what it reads is not a number.
        {"Sound=\"7, x@DateTime(junk)\"", false, 0},
        {"Sound=7 @Variant(\\0\\0\\0\\x2\\0\\0\\0\\x7)", false, 0},
        {"Sound=@Variant(\\0\\0\\0\\x2\\0\\0\\0\\x7)  ", false, 7},
        {"Sound=\"@Variant(\\0\\0\\0\\x2\\0\\0\\0\\x7) \"", false, 0},
        {"Sound=@DateTime(junk", false, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.line.toStdString());
        UseNewFile("[SystemConfig]\n" + c.line + "\n");
        const SettingsLoadResult loaded = CIniManager::GetInstance().Load();
        EXPECT_EQ(loaded.UnreadableKeys.size(), c.named ? 1u : 0u);
        EXPECT_EQ(config.Sound, c.sound);
    }
}

// A value the game could not read that the load did not meet (the file
// changed since) is named by the save that meets it, once; a changed
// setting whose value could not be read takes its new value; a value of a
// key the game does not use is never named.
TEST_F(SettingsTest, ASaveNamesAValueItCouldNotReadThatTheLoadDidNotMeet)
{
    UseNewFile("[SystemConfig]\n" + OwnLines("7"));
    CIniManager::GetInstance().Load();
    const QByteArray corrupt = "[SystemConfig]\n" +
                               OwnLines("@Variant(\\0\\0\\0\\t\\x7f\\xff\\xff\\xff)")
                                   .replace("MuteSE=false", "MuteSE=@DateTime(junk)") +
                               "[Recent]\nlist=@Variant(\\0\\0\\0\\v\\x10\\0\\0\\0)\n";
    ASSERT_EQ(WriteNewFile(path, corrupt), 0);
    config.Animation = false;
    SettingsSaveResult saved = CIniManager::GetInstance().Save();
    EXPECT_EQ(saved.What, SettingsSaveResult::Saved);
    // Sound's line took the value it had for the game; MuteSE's, read as
    // missing, is what the game has, and is kept.
    const std::vector<IniKeyName> muteSE = {{QStringLiteral("SystemConfig"), QStringLiteral("MuteSE")}};
    EXPECT_EQ(saved.UnreadableKeys, muteSE);
    EXPECT_EQ(
        CIniManager::GetInstance().DescribeSave(saved),
        QStringLiteral("%1 holds values the game could not read: \"MuteSE\" in group \"SystemConfig\". Each "
                       "reads as if it were missing; their lines were kept as they were.")
            .arg(path));
    QByteArray after = corrupt;
    after.replace("Animation=true", "Animation=false")
        .replace("Sound=@Variant(\\0\\0\\0\\t\\x7f\\xff\\xff\\xff)", "Sound=7");
    EXPECT_EQ(ReadFile(path), after.toStdString());
    saved = CIniManager::GetInstance().Save();
    EXPECT_EQ(saved.What, SettingsSaveResult::Saved);
    EXPECT_TRUE(CIniManager::GetInstance().DescribeSave(saved).isEmpty()) << "told once";
}

// A save changes the text of a key only where its value changes: a line the
// player wrote whose text already reads as the value saved keeps every
// byte, comment and line it runs over. Before, a value carried on by a
// backslash at the end of a folder's name, a quote left open or a '#' after
// a value was rewritten, and the lines it had swallowed were gone.
TEST_F(SettingsTest, ALineWhoseValueDoesNotChangeKeepsEveryByte)
{
    const QByteArray missing =
        "BGM=0\nLanguage=0\nLogPath=\nMuteBGM=false\nMuteSE=false\nOpenGL=false\nSE=0\n";
    const struct {
        const char* what;
        QByteArray before;
        QByteArray after; // with Animation saved as false
    } cases[] = {
        {"a folder's backslash at the end carries the line on",
         "[SystemConfig]\nAnimation=true\nBGM=80\nLogPath=D:\\Games\\Logs\\\nLanguage=1\nMuteBGM=false\n"
         "MuteSE=false\nOpenGL=true\nSE=100\nSound=100\n",
         "[SystemConfig]\nAnimation=false\nBGM=80\nLogPath=D:\\Games\\Logs\\\nLanguage=1\nMuteBGM=false\n"
         "MuteSE=false\nOpenGL=true\nSE=100\nSound=100\nLanguage=0\n"},
        {"a quote left open, then a comment and another group",
         "; top\n[SystemConfig]\nAnimation=true\nSound=\"5\n; volume\n[Recent]\nplayer=Zo\xc3\xab\n",
         "; top\n[SystemConfig]\nAnimation=false\n" + missing +
             "Sound=\"5\n; volume\n[Recent]\nplayer=Zo\xc3\xab\n"},
        {"a backslash at the end of a value, then a group",
         "[SystemConfig]\nAnimation=true\nSound=5\\\n[Recent]\nplayer=x\n",
         "[SystemConfig]\nAnimation=false\nSound=5\\\n[Recent]\nplayer=x\n" + missing},
        {"a '#' after a value, part of it to Qt",
         "[SystemConfig]\n" + OwnLines("100").replace("BGM=80", "BGM=60 # music volume"),
         "[SystemConfig]\n" + OwnLines("100")
                                  .replace("BGM=80", "BGM=60 # music volume")
                                  .replace("Animation=true", "Animation=false")},
        {"a volume past the top, read as the top", "[SystemConfig]\n" + OwnLines("250"),
         "[SystemConfig]\n" + OwnLines("250").replace("Animation=true", "Animation=false")},
        {"a key twice", "[SystemConfig]\n" + OwnLines("1") + "Sound=100\n",
         "[SystemConfig]\n" + OwnLines("1").replace("Animation=true", "Animation=false") + "Sound=100\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        UseNewFile(c.before);
        ASSERT_EQ(CIniManager::GetInstance().Load().What, SettingsLoadResult::Read);
        const CSystemConfig read = config;
        config.Animation = false;
        const SettingsSaveResult saved = CIniManager::GetInstance().Save();
        EXPECT_EQ(saved.What, SettingsSaveResult::Saved) << saved.Reason.toStdString();
        EXPECT_TRUE(saved.KeptAs.isEmpty());
        EXPECT_EQ(ReadFile(path), c.after.toStdString());
        config = CSystemConfig();
        CIniManager::GetInstance().Load();
        EXPECT_FALSE(config.Animation);
        EXPECT_EQ(config.Sound, read.Sound);
        EXPECT_EQ(config.BGM, read.BGM);
        EXPECT_EQ(config.LogPath, read.LogPath);
        EXPECT_EQ(config.Language, read.Language);
    }
}

// Where a changed value's old text ran over more than one line, the lines
// that go with it are not lost without a word: the file as it was is kept
// beside it, and the message names the key and the copy.
TEST_F(SettingsTest, AChangedValueThatRanOverLinesKeepsTheFileBesideIt)
{
    const struct {
        const char* what;
        QByteArray before;
        std::function<void()> change;
        QByteArray after;
        IniKeyName key;
    } cases[] = {
        {"a folder's backslash at the end carries the line on",
         "[SystemConfig]\nLogPath=D:\\Games\\Logs\\\nLanguage=1\nSound=5\n",
         [this] { config.LogPath = L"/logs"; },
         "[SystemConfig]\nLogPath=/logs\nSound=5\nAnimation=false\nBGM=0\nLanguage=0\nMuteBGM=false\n"
         "MuteSE=false\nOpenGL=false\nSE=0\n",
         {QStringLiteral("SystemConfig"), QStringLiteral("LogPath")}},
        {"a quote left open",
         "; top\n[SystemConfig]\nSound=\"5\n; volume\n[Recent]\nplayer=x\n",
         [this] { config.Sound = 40; },
         "; top\n[SystemConfig]\nAnimation=false\nBGM=0\nLanguage=0\nLogPath=\nMuteBGM=false\nMuteSE=false\n"
         "OpenGL=false\nSE=0\nSound=40\n",
         {QStringLiteral("SystemConfig"), QStringLiteral("Sound")}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        UseNewFile(c.before);
        CIniManager::GetInstance().Load();
        c.change();
        const SettingsSaveResult saved = CIniManager::GetInstance().Save();
        EXPECT_EQ(saved.What, SettingsSaveResult::SavedDroppingLines);
        EXPECT_EQ(saved.Dropped, std::vector<IniKeyName>{c.key});
        EXPECT_EQ(saved.KeptAs, path + QStringLiteral(".old"));
        EXPECT_EQ(ReadFile(saved.KeptAs), c.before.toStdString());
        EXPECT_EQ(ReadFile(path), c.after.toStdString());
        EXPECT_EQ(
            CIniManager::GetInstance().DescribeSave(saved),
            QStringLiteral("The settings were saved to %1. The old value of \"%2\" in group \"%3\" ran over "
                           "more than one line, and those lines went with it. What the file held before is "
                           "kept whole in %4.")
                .arg(path, c.key.Key, c.key.Group, saved.KeptAs));
        const CSystemConfig wanted = config;
        config = CSystemConfig();
        CIniManager::GetInstance().Load();
        EXPECT_EQ(config.Sound, wanted.Sound);
        EXPECT_EQ(config.LogPath, wanted.LogPath);
    }

    // A backslash at the end of the file's last line carried nothing on:
    // only its line end goes with the old value, so nothing is kept beside
    // and nothing is said.
    for (const QByteArray& end : {QByteArray("\n"), QByteArray("\r\n")}) {
        SCOPED_TRACE(end == "\n" ? "LF" : "CR LF");
        UseNewFile("[SystemConfig]" + end + "Sound=5\\" + end);
        CIniManager::GetInstance().Load();
        config.Sound = 40;
        const SettingsSaveResult saved = CIniManager::GetInstance().Save();
        EXPECT_EQ(saved.What, SettingsSaveResult::Saved);
        EXPECT_TRUE(saved.Dropped.empty());
        EXPECT_TRUE(saved.KeptAs.isEmpty());
        EXPECT_TRUE(CIniManager::GetInstance().DescribeSave(saved).isEmpty());
        EXPECT_EQ(ReadFile(path), QByteArray("[SystemConfig]\nAnimation=false\nBGM=0\nLanguage=0\nLogPath=\n"
                                             "MuteBGM=false\nMuteSE=false\nOpenGL=false\nSE=0\nSound=40\n")
                                      .replace("\n", end)
                                      .toStdString());
        EXPECT_FALSE(QFileInfo::exists(path + QStringLiteral(".old")));
    }
}

// Which line holds a key is Qt's to say: a spelling Qt's reader never reads
// as one of the nine is never edited as one, the load takes no value from
// a line Qt does not read it from, and where two spellings meet Qt's
// reading of the same bytes decides. Before, the game took "/Sound",
// "Sound/", "\Sound", a section "[/SystemConfig]" and "SystemConfig\\Sound"
// in the general section for Sound: it edited them, the read-back failed,
// and the file lost its other lines with a message that was not true; and
// a log folder spelled twice read as the one Qt does not read.
TEST_F(SettingsTest, TheLineAKeyIsReadFromIsTheOneQtReads)
{
    const QByteArray own =
        "Animation=true\nBGM=80\nLanguage=0\nMuteBGM=false\nMuteSE=false\nOpenGL=true\nSE=100\n";
    const struct {
        const char* what;
        QByteArray before;
        QByteArray after; // with Sound saved as 42
    } cases[] = {
        {"a slash before the key", "[SystemConfig]\n/Sound=5\nLogPath=\n" + own,
         "[SystemConfig]\n/Sound=5\nLogPath=\n" + own + "Sound=42\n"},
        {"a slash after the key", "[SystemConfig]\nSound/=5\nLogPath=\n" + own,
         "[SystemConfig]\nSound/=5\nLogPath=\n" + own + "Sound=42\n"},
        {"a backslash before the key", "[SystemConfig]\n\\Sound=5\nLogPath=\n" + own,
         "[SystemConfig]\n\\Sound=5\nLogPath=\n" + own + "Sound=42\n"},
        {"a slash before the section's name", "[/SystemConfig]\nSound=5\n[SystemConfig]\nLogPath=\n" + own,
         "[/SystemConfig]\nSound=5\n[SystemConfig]\nLogPath=\n" + own + "Sound=42\n"},
        {"two backslashes in the general section",
         "SystemConfig\\\\Sound=5\n[SystemConfig]\nLogPath=\n" + own,
         "SystemConfig\\\\Sound=5\n[SystemConfig]\nLogPath=\n" + own + "Sound=42\n"},
        {"the key in the general section, which Qt does not parse for it",
         "[General]\nSystemConfig\\Sound=5\n[SystemConfig]\nLogPath=\n" + own,
         "[General]\nSystemConfig\\Sound=5\n[SystemConfig]\nLogPath=\n" + own + "Sound=42\n"},
        {"the log folder in the group and in the general section",
         "[SystemConfig]\nLogPath=/a,b\nSound=5\n" + own + "[General]\nSystemConfig\\LogPath=/c,d\n",
         "[SystemConfig]\nLogPath=/a,b\nSound=42\n" + own + "[General]\nSystemConfig\\LogPath=/c,d\n"},
        {"the log folder in the general section first",
         "[General]\nSystemConfig\\LogPath=/c,d\n[SystemConfig]\nLogPath=/a,b\nSound=5\n" + own,
         "[General]\nSystemConfig\\LogPath=/c,d\n[SystemConfig]\nLogPath=/a,b\nSound=42\n" + own},
    };
    // What Qt's own reader takes from a file, asked as a load asks.
    const auto qtReads = [this](const QByteArray& text) {
        const QString copy = dir.filePath(QStringLiteral("qt-reads-%1.ini").arg(++files));
        EXPECT_EQ(WriteNewFile(copy, text), 0);
        QSettings qt(copy, QSettings::IniFormat);
        qt.setIniCodec("UTF-8");
        qt.beginGroup(QStringLiteral("SystemConfig"));
        std::pair<int, QString> read;
        for (const QString& key : OwnKeysInLoadOrder()) {
            const QVariant value = qt.value(key);
            if (key == QLatin1String("Sound")) read.first = value.toInt();
            if (key == QLatin1String("LogPath")) read.second = value.toStringList().join(QLatin1Char(','));
        }
        return read;
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        UseNewFile(c.before);
        CIniManager::GetInstance().Load();
        const std::pair<int, QString> qt = qtReads(c.before);
        EXPECT_EQ(config.Sound, qt.first);
        EXPECT_EQ(QString::fromStdWString(config.LogPath), qt.second);

        config.Sound = 42;
        const SettingsSaveResult saved = CIniManager::GetInstance().Save();
        EXPECT_EQ(saved.What, SettingsSaveResult::Saved);
        EXPECT_TRUE(CIniManager::GetInstance().DescribeSave(saved).isEmpty());
        EXPECT_EQ(ReadFile(path), c.after.toStdString());
        EXPECT_EQ(qtReads(c.after).first, 42);
        EXPECT_EQ(qtReads(c.after).second, qt.second);
    }

    // A change of the log folder goes to the line Qt reads it from.
    UseNewFile("[SystemConfig]\nLogPath=/a,b\n[General]\nSystemConfig\\LogPath=/c,d\n");
    CIniManager::GetInstance().Load();
    EXPECT_EQ(config.LogPath, L"/a,b");
    config.LogPath = L"/e";
    EXPECT_EQ(CIniManager::GetInstance().Save().What, SettingsSaveResult::Saved);
    EXPECT_EQ(ReadFile(path).rfind("[SystemConfig]\nLogPath=/e\n", 0), 0u);
    EXPECT_NE(ReadFile(path).find("SystemConfig\\LogPath=/c,d\n"), std::string::npos);
}

namespace {

// The nine as Qt's own reader takes them from a file, asked as a load asks,
// the volumes clamped as a load clamps them; a log folder Qt reads as a
// list is left empty (the game takes such a line as written).
CSystemConfig NineQtReads(const QString& file)
{
    QSettings qt(file, QSettings::IniFormat);
    qt.setIniCodec("UTF-8");
    qt.beginGroup(QStringLiteral("SystemConfig"));
    std::map<QString, QVariant> read;
    for (const char* key :
         {"Sound", "BGM", "SE", "MuteBGM", "MuteSE", "OpenGL", "Animation", "LogPath", "Language"})
        read[QLatin1String(key)] = qt.value(QLatin1String(key));
    CSystemConfig nine;
    nine.Sound = std::clamp(read["Sound"].toInt(), 0, 100);
    nine.BGM = std::clamp(read["BGM"].toInt(), 0, 100);
    nine.SE = std::clamp(read["SE"].toInt(), 0, 100);
    nine.MuteBGM = read["MuteBGM"].toBool();
    nine.MuteSE = read["MuteSE"].toBool();
    nine.OpenGL = read["OpenGL"].toBool();
    nine.Animation = read["Animation"].toBool();
    if (read["LogPath"].userType() == QMetaType::QString)
        nine.LogPath = read["LogPath"].toString().toStdWString();
    nine.Language = read["Language"].toInt();
    return nine;
}

void ExpectSameNine(const CSystemConfig& game, const CSystemConfig& qt, bool logPathIsAList = false)
{
    EXPECT_EQ(game.Sound, qt.Sound);
    EXPECT_EQ(game.BGM, qt.BGM);
    EXPECT_EQ(game.SE, qt.SE);
    EXPECT_EQ(game.MuteBGM, qt.MuteBGM);
    EXPECT_EQ(game.MuteSE, qt.MuteSE);
    EXPECT_EQ(game.OpenGL, qt.OpenGL);
    EXPECT_EQ(game.Animation, qt.Animation);
    if (!logPathIsAList) {
        EXPECT_EQ(QString::fromStdWString(game.LogPath), QString::fromStdWString(qt.LogPath));
    }
    EXPECT_EQ(game.Language, qt.Language);
}

// A text's lines, each with its end.
std::vector<QByteArray> LinesOf(const QByteArray& text)
{
    std::vector<QByteArray> lines;
    int from = 0;
    for (int i = 0; i < text.size(); ++i) {
        if (text.at(i) != '\n' && text.at(i) != '\r') continue;
        if (text.at(i) == '\r' && i + 1 < text.size() && text.at(i + 1) == '\n') ++i;
        lines.push_back(text.mid(from, i + 1 - from));
        from = i + 1;
    }
    if (from < text.size()) lines.push_back(text.mid(from));
    return lines;
}

// `after` holds every line of `before`, in order and byte for byte, but
// those of keys in `changed`; what it adds are lines of the nine and the
// sections' headers a save writes.
void ExpectOnlySettingsLinesAdded(const QByteArray& before, const QByteArray& after,
                                  const QStringList& changed)
{
    static const QRegularExpression added(
        QStringLiteral("^(\\[SystemConfig\\]|\\[General\\]|(Sound|BGM|SE|MuteBGM|MuteSE|OpenGL|Animation|"
                       "LogPath|Language)=[^\\r\\n]*|)\\r?\\n?$"));
    const std::vector<QByteArray> old = LinesOf(before);
    const std::vector<QByteArray> now = LinesOf(after);
    std::size_t kept = 0;
    for (const QByteArray& line : now) {
        if (kept < old.size() && line == old[kept]) {
            ++kept;
            continue;
        }
        while (kept < old.size() && std::any_of(changed.begin(), changed.end(), [&](const QString& key) {
                   return old[kept].startsWith(key.toUtf8() + '=');
               }))
            ++kept;
        EXPECT_TRUE(added.match(QString::fromUtf8(line)).hasMatch())
            << "a line not the game's: " << line.toStdString();
    }
    EXPECT_EQ(kept, old.size()) << "a line of the file is gone: "
                                << (kept < old.size() ? old[kept].toStdString() : "");
}

} // namespace

// Each of the nine reads as Qt's reader reads it in the whole file,
// however its text is delimited and wherever it stands, and a change of
// one setting saves in place: every other line kept byte for byte, and Qt's
// reader then reads the new setting and every other key as before. Before,
// each value was handed to Qt with its trailing blanks cut (`""false  `
// read false, Qt's reader true), a mark inside a log folder's name read as
// a value the game could not read, and a byte order mark glued to the first
// key of a file without sections left the settings saved alone, the
// player's lines moved to a copy, with the reason that they would not have
// read back.
TEST_F(SettingsTest, EverySettingReadsAsQtsReaderReadsTheWholeFile)
{
    const QByteArray bom = "\xEF\xBB\xBF";
    const struct {
        const char* what;
        QByteArray text;
    } cases[] = {
        {"a quote, then a word and blanks", "[SystemConfig]\nMuteBGM=\"\"false  \nSound=40\n"},
        {"a word, a quoted blank, blanks", "[SystemConfig]\nMuteSE=false\" \"  \nOpenGL=true \t\n"},
        {"a number after an empty quote", "[SystemConfig]\nBGM=\"\"50\t\nLanguage= \"\" 2 \nSE=7 ; seven\n"},
        {"a quoted folder, then more after blanks", "[SystemConfig]\nLogPath=\"/logs\"  x  \n"},
        {"a folder ending in an escaped blank", "[SystemConfig]\nLogPath=/logs\\x20  \n"},
        {"a folder's blanks before a backslash at the text's end", "[SystemConfig]\nLogPath=/logs  \\"},
        {"a mark inside a folder's name", "[SystemConfig]\nLogPath=/home/ann/logs @Variant(2)\n"},
        {"a date's mark inside a folder's name", "[SystemConfig]\nLogPath=/home/ann/x @DateTime(1)\n"},
        {"a mark doubled at the start", "[SystemConfig]\nLogPath=@@Variant(2)\n"},
        {"a mark without its end", "[SystemConfig]\nLogPath=@Variant(\\0\\0\\0\\t\n"},
        {"a mark quoted with a blank at its end", "[SystemConfig]\nLogPath=\"@DateTime(1) \"\n"},
        {"a mark inside a list's item", "[SystemConfig]\nLogPath=a, b @DateTime(1)\n"},
        {"a byte order mark, a backslash at the end, LF", bom + "Sound=40\nLogPath=C:\\Games\\Logs\\\n"},
        {"a byte order mark, a backslash at the end, CR LF",
         bom + "Sound=40\r\nLogPath=C:\\Games\\Logs\\\r\n"},
        {"a byte order mark, a quote left open, LF", bom + "Sound=40\nLogPath=\"C:\\Games\n"},
        {"a byte order mark, a quote left open, CR LF", bom + "Sound=40\r\nLogPath=\"C:\\Games\r\n"},
        {"a byte order mark and blanks before the first key", bom + " \tK=v\nx=\"open\n"},
        {"a byte order mark before a line end", bom + "\nK=v\nx=\"open\n"},
        {"a byte order mark before a comment", bom + ";c\r\nK=v\r\nx=\"open\r\n"},
        {"a byte order mark before a section, a quote left open",
         bom + "[SystemConfig]\nSound=40\nx=\"open\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        UseNewFile(c.text);
        ASSERT_EQ(CIniManager::GetInstance().Load().What, SettingsLoadResult::Read);
        EXPECT_TRUE(CIniManager::GetInstance().TakeLoadNotice().isEmpty());
        const bool list = c.text.contains("LogPath=a, b");
        ExpectSameNine(config, NineQtReads(path), list);
        if (list) {
            EXPECT_EQ(config.LogPath, L"a, b @DateTime(1)");
        }
        const QVariantMap others = OtherKeysQtReads(path);

        config.Animation = !config.Animation;
        const SettingsSaveResult saved = CIniManager::GetInstance().Save();
        EXPECT_EQ(saved.What, SettingsSaveResult::Saved)
            << CIniManager::GetInstance().DescribeSave(saved).toStdString();
        EXPECT_TRUE(CIniManager::GetInstance().DescribeSave(saved).isEmpty());
        const QByteArray after = QByteArray::fromStdString(ReadFile(path));
        ExpectOnlySettingsLinesAdded(c.text, after, {QStringLiteral("Animation")});
        ExpectSameNine(config, NineQtReads(path), list);
        ExpectSameKeys(OtherKeysQtReads(path), others);
        EXPECT_TRUE(saved.KeptAs.isEmpty());
        EXPECT_FALSE(QFileInfo::exists(path + QStringLiteral(".old")));
    }
}

// Any log folder a player can name is saved in place and read back the
// same, by the game and by Qt's reader, and is named nowhere: marks
// anywhere in it, commas, quotes, backslashes, a leading '@', a NUL, any
// script, a U+FEFF at its start. Before, a folder holding "@DateTime(" or
// starting with "@Variant(" or U+FEFF could never be saved: "the new
// settings would not read back as they were set", every time.
TEST_F(SettingsTest, ALogFolderOfAnyNameIsSavedInPlaceAndReadBack)
{
    const QString pieces[] = {
        QStringLiteral("@Variant("),
        QStringLiteral("@DateTime("),
        QStringLiteral("@String("),
        QStringLiteral("@ByteArray("),
        QStringLiteral("@@"),
        QStringLiteral("@"),
        QStringLiteral(")"),
        QStringLiteral("("),
        QStringLiteral(","),
        QStringLiteral("\""),
        QStringLiteral("\\"),
        QStringLiteral("\\x40"),
        QStringLiteral(";"),
        QStringLiteral("="),
        QStringLiteral("#"),
        QStringLiteral("["),
        QStringLiteral("]"),
        QStringLiteral("%U0040"),
        QStringLiteral(" "),
        QStringLiteral("\t"),
        QString(QChar(0)),
        QStringLiteral("\n"),
        QString::fromUtf8("\xc3\xa9"),
        QString::fromUtf8("\xe6\x97\xa5\xe6\x9c\xac"),
        QString::fromUtf8("\xf0\x9f\x9a\xa2"),
        QStringLiteral("/"),
        QStringLiteral("logs"),
        QStringLiteral("7"),
        QStringLiteral("a"),
        QString(QChar(0xFEFF)),
    };
    const QByteArray before = "; mine\n[SystemConfig]\n" + OwnLines("40") + "\n[Other]\nk=v\n";
    std::mt19937 random(20261215);
    const auto pick = [&](int count) { return int(random() % unsigned(count)); };
    std::vector<QString> folders = {QStringLiteral("x @DateTime(1)"),
                                    QStringLiteral("@Variant(2)"),
                                    QStringLiteral("@DateTime(\\0\\0\\0\\x10)"),
                                    QStringLiteral("a, @Variant(2)"),
                                    QString(QChar(0xFEFF)),
                                    QChar(0xFEFF) + QStringLiteral("logs")};
    while (folders.size() < 300) {
        QString folder;
        for (int n = 1 + pick(8); n > 0; --n) folder += pieces[pick(int(std::size(pieces)))];
        folders.push_back(folder);
    }
    for (const QString& folder : folders) {
        SCOPED_TRACE(folder.toStdString());
        UseNewFile(before);
        CIniManager::GetInstance().Load();
        config.LogPath = folder.toStdWString();
        const SettingsSaveResult saved = CIniManager::GetInstance().Save();
        ASSERT_EQ(saved.What, SettingsSaveResult::Saved)
            << CIniManager::GetInstance().DescribeSave(saved).toStdString();
        EXPECT_TRUE(CIniManager::GetInstance().DescribeSave(saved).isEmpty());
        const QByteArray after = QByteArray::fromStdString(ReadFile(path));
        ExpectOnlySettingsLinesAdded(before, after, {QStringLiteral("LogPath")});
        EXPECT_EQ(NineQtReads(path).LogPath, folder.toStdWString());

        config = CSystemConfig();
        const SettingsLoadResult loaded = CIniManager::GetInstance().Load();
        EXPECT_TRUE(loaded.UnreadableKeys.empty());
        EXPECT_EQ(LogPathText(config.LogPath), folder);
    }
}

// A file at the size a load reads, of long names or of many lines, is read,
// and a change of a setting saves it in place: a section named by 32,000
// letters over thousands of lines "=", the same over thousands of keys,
// 32,000 lines "[", and a byte order mark glued to a key of a long name.
// Before, every line of the first held its own copy of the section's name:
// a gigabyte at the start, another at the save.
TEST_F(SettingsTest, AFileOfLongNamesOrManyLinesIsReadAndSavedInPlace)
{
    const QByteArray nine = "[SystemConfig]\nSound=40\nBGM=30\nSE=20\nMuteBGM=false\nMuteSE=false\n"
                            "OpenGL=false\nAnimation=false\nLogPath=\nLanguage=1\n\n";
    const QByteArray name(32000, 'A');
    const auto filled = [](QByteArray text, const std::function<QByteArray(int)>& line) {
        for (int i = 0;; ++i) {
            const QByteArray next = line(i) + '\n';
            if (text.size() + next.size() > 65400) return text;
            text += next;
        }
    };
    const struct {
        const char* what;
        QByteArray text;
    } cases[] = {
        {"a long section, lines '='", filled(nine + '[' + name + "]\n", [](int) { return QByteArray("="); })},
        {"a long section, thousands of keys",
         filled(nine + '[' + name + "]\n", [](int i) { return 'k' + QByteArray::number(i) + '='; })},
        {"lines '['", filled(nine, [](int) { return QByteArray("["); })},
        {"a long name of a key glued to a byte order mark, many keys under a long section",
         filled("\xEF\xBB\xBF" + QByteArray(20000, 'B') + "=1\n" + nine + '[' + QByteArray(20000, 'C') + "/" +
                    QByteArray(100, 'D') + "]\n",
                [](int i) { return 'k' + QByteArray::number(i) + "=v"; })},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        UseNewFile(c.text);
        // The load and the save in a process bound to less than a gigabyte,
        // where the sanitizers' reservations leave room for such a bound.
        const ChildRun run = RunInChild([] {
#ifndef MAREVANE_SANITIZED
            const rlimit limit{800u << 20, 800u << 20};
            if (setrlimit(RLIMIT_AS, &limit) != 0) return QByteArray("no limit");
#endif
            CSystemConfig& read = CSystemConfig::GetInstance();
            const SettingsLoadResult loaded = CIniManager::GetInstance().Load();
            const QByteArray answer = QByteArray::number(loaded.What) + ' ' + QByteArray::number(read.Sound) +
                                      ' ' + QByteArray::number(read.Language);
            read.Animation = true;
            const SettingsSaveResult saved = CIniManager::GetInstance().Save();
            return answer + ' ' + QByteArray::number(saved.What);
        });
        ASSERT_TRUE(WIFEXITED(run.Status)) << "killed by signal " << WTERMSIG(run.Status);
        EXPECT_EQ(run.Output.toStdString(), QStringLiteral("%1 40 1 %2")
                                                .arg(SettingsLoadResult::Read)
                                                .arg(SettingsSaveResult::Saved)
                                                .toStdString());
        QByteArray after = c.text;
        after.replace("Animation=false", "Animation=true");
        EXPECT_TRUE(ReadFile(path) == after.toStdString());
    }
}

// Where every key of a file cannot be told apart within what a settings
// file may cost (thousands of keys under a section named by thousands of
// short parts), the file is not given to Qt's reader whole: the settings
// are saved alone and the file is kept whole beside them, and the message
// says why. The load read the file without a word: the message must not
// say the game could not read it.
TEST_F(SettingsTest, AFileTooCostlyToTellApartKeyByKeyIsKeptBesideTheSettings)
{
    QByteArray text = "[SystemConfig]\nSound=40\n\n[";
    for (int i = 0; i < 10000; ++i) text += "a/";
    text += "]\n";
    for (int i = 0; i < 1000; ++i) text += 'k' + QByteArray::number(i) + "=\n";
    // Lines of one key are one key to Qt's reader, whatever their number.
    for (int i = 0; text.size() < 60000; ++i) text += "k1=\n";
    UseNewFile(text);
    ASSERT_EQ(CIniManager::GetInstance().Load().What, SettingsLoadResult::Read);
    EXPECT_EQ(config.Sound, 40);
    config.Sound = 50;
    const SettingsSaveResult saved = CIniManager::GetInstance().Save();
    EXPECT_EQ(saved.What, SettingsSaveResult::SavedAloneTooCostly);
    EXPECT_EQ(ReadFile(saved.KeptAs), text.toStdString());
    const QString told = CIniManager::GetInstance().DescribeSave(saved);
    EXPECT_EQ(told, QStringLiteral("The settings were saved to %1 alone: the file holds too many keys under "
                                   "names too long for the game to make sure, key by key, that setting them "
                                   "among its other lines would change nothing else. What the file held "
                                   "before is kept whole in %2.")
                        .arg(path, saved.KeptAs));
    EXPECT_FALSE(told.contains(QLatin1String("could not read")));
    config = CSystemConfig();
    CIniManager::GetInstance().Load();
    EXPECT_EQ(config.Sound, 50);
}

// A save that would have changed what another key reads says so, and names
// the keys where it knows their lines.
TEST_F(SettingsTest, ASaveThatWouldChangeOtherKeysSaysWhich)
{
    SettingsSaveResult result;
    result.What = SettingsSaveResult::SavedAloneChangingOthers;
    result.KeptAs = path + QStringLiteral(".old");
    result.Changed = {{QStringLiteral("General"), QString(QChar(0xFEFF)) + QStringLiteral("Sound")}};
    EXPECT_EQ(
        CIniManager::GetInstance().DescribeSave(result),
        QStringLiteral("The settings were saved to %1 alone: set among the other lines the file held, they "
                       "would have changed what \"\\uFEFFSound\" in group \"General\" read. What the file "
                       "held before is kept whole in %2.")
            .arg(path, result.KeptAs));
    result.Changed.clear();
    EXPECT_EQ(
        CIniManager::GetInstance().DescribeSave(result),
        QStringLiteral("The settings were saved to %1 alone: set among the other lines the file held, they "
                       "would have changed what other keys of the file read. What the file held before is "
                       "kept whole in %2.")
            .arg(path, result.KeptAs));
}
