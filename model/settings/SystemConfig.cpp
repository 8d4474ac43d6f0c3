#include "model/settings/SystemConfig.h"

#include "model/FileSave.h"
#include "model/settings/IniText.h"

#include <QFile>
#include <QSettings>
#include <QTextCodec>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <utility>
#include <vector>

namespace Marevane {

namespace {
const char* const Group = "SystemConfig";

int Percent(const QVariant& value)
{
    return std::clamp(value.toInt(), 0, 100);
}

// Whether a line is one a settings reader takes: UTF-8 text without
// control characters (TAB aside), shaped as a section, a comment or a key
// with its value. Qt would read the rest as keys of odd names, or skip it
// without always saying so.
bool IsReadableLine(const QByteArray& line)
{
    QTextCodec::ConverterState state;
    const QString text = QTextCodec::codecForName("UTF-8")->toUnicode(line.constData(), line.size(), &state);
    if (state.invalidChars > 0 || state.remainingChars > 0) return false;
    for (const QChar c : text) {
        const ushort u = c.unicode();
        if ((u < 0x20 && u != '\t') || (u >= 0x7F && u < 0xA0)) return false;
    }
    const QString shape = text.trimmed();
    if (shape.isEmpty() || shape.startsWith(QLatin1Char(';')) || shape.startsWith(QLatin1Char('#')))
        return true;
    if (shape.startsWith(QLatin1Char('[')) && shape.endsWith(QLatin1Char(']'))) return true;
    return shape.indexOf(QLatin1Char('=')) > 0;
}

// The lines of an ini file that can be read, as they were (line ends as
// LF); `dropped` tells whether any other was there.
QByteArray ReadableLines(QByteArray bytes, bool& dropped)
{
    dropped = false;
    // An editor's byte order mark is no part of the first line; Qt skips it too.
    if (bytes.startsWith("\xEF\xBB\xBF")) bytes.remove(0, 3);
    // Qt ends a line at CR as at LF.
    bytes.replace("\r\n", "\n");
    bytes.replace('\r', '\n');
    QByteArray kept;
    for (int start = 0; start < bytes.size();) {
        int end = bytes.indexOf('\n', start);
        end = end < 0 ? bytes.size() : end + 1;
        const QByteArray line = bytes.mid(start, end - start);
        if (IsReadableLine(line.endsWith('\n') ? line.chopped(1) : line)) {
            kept += line;
        } else {
            dropped = true;
        }
        start = end;
    }
    return kept;
}

// Reading takes UTF-8 text as well as escaped characters. Writing keeps
// the escapes: Qt's ini writer drops characters outside the BMP when it
// encodes, and escaped text is plain ASCII, so valid UTF-8 either way.
void ReadUtf8(QSettings& settings)
{
    settings.setIniCodec("UTF-8");
}

// A string value as written: Qt reads one with an unquoted comma (a path
// written by hand) as a list.
QString StringValue(const QSettings& settings, const char* key, const QByteArray& text)
{
    const QVariant value = settings.value(QLatin1String(key));
    if (value.userType() != QMetaType::QStringList && value.userType() != QMetaType::QVariantList)
        return value.toString();
    return IniStringValue(text, settings.group() + QLatin1Char('/') + QLatin1String(key))
        .value_or(value.toStringList().join(QLatin1Char(',')));
}

// The file as a load finds it, with its bytes when it is read.
struct SettingsFile {
    SettingsLoadResult Found;
    QByteArray Bytes;
};

// Only a regular file is opened: opening a named pipe would wait for a
// writer, for ever at the start of the game.
SettingsFile ReadSettingsFile(const QString& path)
{
    SettingsFile file;
    SettingsLoadResult& found = file.Found;
    const auto failed = [&](int error) {
        found.What = error == ENOENT ? SettingsLoadResult::Missing : SettingsLoadResult::Unreadable;
        if (error != ENOENT) found.Reason = qt_error_string(error);
        return file;
    };
    // Whether what is looked at is to be read.
    const auto readable = [&](const struct stat& info) {
        if (S_ISDIR(info.st_mode)) {
            found.What = SettingsLoadResult::Folder;
        } else if (!S_ISREG(info.st_mode)) {
            found.What = SettingsLoadResult::NotRegularFile;
        } else if (info.st_size > CIniManager::MaxFileSize) {
            found.What = SettingsLoadResult::Oversized;
            found.Size = info.st_size;
        } else {
            return true;
        }
        return false;
    };
    const QByteArray name = QFile::encodeName(path);
    struct stat info {};
    if (stat(name.constData(), &info) != 0) return failed(errno);
    if (!readable(info)) return file;
    const int fd = open(name.constData(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) return failed(errno);
    // It may have been replaced, or have grown, since it was looked at.
    int error = fstat(fd, &info) != 0 ? errno : 0;
    if (error == 0 && readable(info)) {
        file.Bytes.resize(static_cast<int>(CIniManager::MaxFileSize) + 1);
        int got = 0;
        while (got < file.Bytes.size()) {
            const ssize_t done =
                read(fd, file.Bytes.data() + got, static_cast<std::size_t>(file.Bytes.size() - got));
            if (done < 0 && errno == EINTR) continue;
            if (done < 0) error = errno;
            if (done <= 0) break;
            got += static_cast<int>(done);
        }
        file.Bytes.truncate(got);
        if (error == 0 && got > CIniManager::MaxFileSize) {
            found.What = SettingsLoadResult::Oversized;
            found.Size = std::max<qint64>(info.st_size, got);
        } else if (error == 0) {
            found.What = SettingsLoadResult::Read;
        }
    }
    close(fd);
    if (error != 0) {
        file.Bytes.clear();
        return failed(error);
    }
    return file;
}

// The settings as a load reads them from Qt's reader over `text`: a key
// that is missing reads as 0, false or empty.
void ReadKeys(QSettings& settings, const QByteArray& text, CSystemConfig& config)
{
    ReadUtf8(settings);
    settings.beginGroup(Group);
    config.Sound = Percent(settings.value("Sound"));
    config.BGM = Percent(settings.value("BGM"));
    config.SE = Percent(settings.value("SE"));
    config.MuteBGM = settings.value("MuteBGM").toBool();
    config.MuteSE = settings.value("MuteSE").toBool();
    config.OpenGL = settings.value("OpenGL").toBool();
    config.Animation = settings.value("Animation").toBool();
    config.LogPath = StringValue(settings, "LogPath", text).toStdWString();
    config.Language = settings.value("Language").toInt();
    settings.endGroup();
}

// The nine keys as the file holds them, in the order Qt's writer gave
// them to files before.
std::vector<std::pair<QString, QByteArray>> OwnValues(const CSystemConfig& config)
{
    const auto flag = [](bool on) { return QByteArray(on ? "true" : "false"); };
    return {
        {QStringLiteral("Animation"), flag(config.Animation)},
        {QStringLiteral("BGM"), QByteArray::number(config.BGM)},
        {QStringLiteral("Language"), QByteArray::number(config.Language)},
        {QStringLiteral("LogPath"), IniEscapedString(QString::fromStdWString(config.LogPath))},
        {QStringLiteral("MuteBGM"), flag(config.MuteBGM)},
        {QStringLiteral("MuteSE"), flag(config.MuteSE)},
        {QStringLiteral("OpenGL"), flag(config.OpenGL)},
        {QStringLiteral("SE"), QByteArray::number(config.SE)},
        {QStringLiteral("Sound"), QByteArray::number(config.Sound)},
    };
}

// Every key of the file but the nine, with its value.
QVariantMap OtherKeys(const QSettings& settings)
{
    QVariantMap others;
    const std::vector<std::pair<QString, QByteArray>> own = OwnValues(CSystemConfig());
    for (const QString& key : settings.allKeys()) {
        const bool isOwn = std::any_of(own.begin(), own.end(), [&](const auto& value) {
            return key == QLatin1String(Group) + QLatin1Char('/') + value.first;
        });
        if (!isOwn) others.insert(key, settings.value(key));
    }
    return others;
}

// What the next load would make of a new text.
struct ReadBack {
    QString Error;         // Qt could not be given the text
    bool HoldsAll = false; // the settings as they are, and the other keys as `before` held them
};

ReadBack ReadBackOf(const QByteArray& text, const QByteArray& before)
{
    ReadBack check;
    CSystemConfig read;
    QVariantMap others;
    QVariantMap othersBefore;
    check.Error = ReadIniText(text, [&](QSettings& settings) {
        ReadKeys(settings, text, read);
        others = OtherKeys(settings);
    });
    if (check.Error.isEmpty() && !before.isEmpty())
        check.Error = ReadIniText(before, [&](QSettings& settings) { othersBefore = OtherKeys(settings); });
    if (!check.Error.isEmpty()) return check;
    const CSystemConfig& config = CSystemConfig::GetInstance();
    check.HoldsAll =
        read.Sound == std::clamp(config.Sound, 0, 100) && read.BGM == std::clamp(config.BGM, 0, 100) &&
        read.SE == std::clamp(config.SE, 0, 100) && read.MuteBGM == config.MuteBGM &&
        read.MuteSE == config.MuteSE && read.OpenGL == config.OpenGL && read.Animation == config.Animation &&
        read.LogPath == config.LogPath && read.Language == config.Language && others == othersBefore;
    return check;
}
} // namespace

const char* const CIniManager::DefaultFileName = "Marevane.ini";

CSystemConfig& CSystemConfig::GetInstance()
{
    static CSystemConfig config;
    return config;
}

void CSystemConfig::SetDefaults()
{
    Sound = 100;
    BGM = 80;
    SE = 100;
    MuteBGM = false;
    MuteSE = false;
    OpenGL = true;
    Animation = true;
    Language = 0;
}

CIniManager& CIniManager::GetInstance()
{
    static CIniManager manager;
    return manager;
}

void CIniManager::SetFilePath(const QString& path)
{
    m_filePath = path;
}

QString CIniManager::GetFilePath() const
{
    return m_filePath.isEmpty() ? QString::fromLatin1(DefaultFileName) : m_filePath;
}

SettingsLoadResult CIniManager::Load()
{
    CSystemConfig& config = CSystemConfig::GetInstance();
    const QString path = GetFilePath();
    const SettingsFile file = ReadSettingsFile(path);
    m_lastLoad = file.Found;
    // A file that is not read is as a missing one; a file read without its
    // keys gives zeros.
    if (file.Found.What != SettingsLoadResult::Read) {
        config.SetDefaults();
        return m_lastLoad;
    }
    // From the bytes read: the file is not opened again.
    CSystemConfig read = config;
    const QString error =
        ReadIniText(file.Bytes, [&](QSettings& settings) { ReadKeys(settings, file.Bytes, read); });
    if (!error.isEmpty()) {
        m_lastLoad.What = SettingsLoadResult::Unreadable;
        m_lastLoad.Reason = error;
        config.SetDefaults();
        return m_lastLoad;
    }
    config = read;
    return m_lastLoad;
}

QString CIniManager::DescribeLoad(const SettingsLoadResult& result) const
{
    const QString file = GetFilePath();
    switch (result.What) {
    case SettingsLoadResult::Read:
    case SettingsLoadResult::Missing:
        break;
    case SettingsLoadResult::Folder:
        return tr("%1 is a folder, not a settings file, so the game started on the default settings.")
            .arg(file);
    case SettingsLoadResult::NotRegularFile:
        return tr("%1 is not a regular file (a named pipe, a socket or a device), so the game did not read "
                  "it and started on the default settings.")
            .arg(file);
    case SettingsLoadResult::Unreadable:
        return tr("The settings could not be read from %1: %2\nThe game started on the default settings.")
            .arg(file, result.Reason);
    case SettingsLoadResult::Oversized:
        return tr("%1 was not read: at %2 bytes it is larger than any settings file (the game reads at most "
                  "%3 bytes), so the game started on the default settings. A change of a setting replaces "
                  "it with the settings alone.")
            .arg(file)
            .arg(result.Size)
            .arg(MaxFileSize);
    }
    return QString();
}

QString CIniManager::TakeLoadNotice()
{
    const QString notice = DescribeLoad(m_lastLoad);
    m_lastLoad = SettingsLoadResult();
    return notice;
}

QString CIniManager::DescribeSave(const SettingsSaveResult& result) const
{
    const QString file = GetFilePath();
    switch (result.What) {
    case SettingsSaveResult::Saved:
        break;
    case SettingsSaveResult::SavedDroppingUnreadable:
        return tr("The settings were saved to %1. What the file held before could not be read as "
                  "settings and is no longer in it.")
            .arg(file);
    case SettingsSaveResult::SavedReplacingOversized:
        return tr("The settings were saved to %1. The file was far larger than any settings file, so "
                  "the game did not read it and started on the default settings; what it held is no "
                  "longer in it.")
            .arg(file);
    case SettingsSaveResult::SavedDroppingForeign:
        return tr("The settings were saved to %1. With everything else the file held it would have been "
                  "larger than the game reads (%2 bytes), so it holds the game's settings alone now.")
            .arg(file)
            .arg(MaxFileSize);
    case SettingsSaveResult::NotSaved:
        return tr("The settings could not be saved to %1: %2\nThe file was left as it was; the new "
                  "settings hold until the game ends.")
            .arg(file, result.Reason);
    case SettingsSaveResult::NotSavedReadOnly:
        return tr("The settings were not saved: %1 is read-only, and the game leaves it as it is.\nThe "
                  "new settings hold until the game ends.")
            .arg(file);
    }
    return QString();
}

SettingsSaveResult CIniManager::Save()
{
    SettingsSaveResult result;
    const QString path = GetFilePath();
    bool dropped = false;
    bool oversized = false;
    QByteArray kept;
    // Unread, the file would lose every key but the nine.
    const SettingsFile old = ReadSettingsFile(path);
    switch (old.Found.What) {
    case SettingsLoadResult::Missing:
        break;
    case SettingsLoadResult::Read:
        kept = ReadableLines(old.Bytes, dropped);
        // Blank lines alone are nothing to keep.
        if (kept.trimmed().isEmpty()) kept.clear();
        break;
    case SettingsLoadResult::Oversized:
        oversized = true;
        break;
    case SettingsLoadResult::Folder:
        result.Reason = qt_error_string(EISDIR);
        return result;
    case SettingsLoadResult::NotRegularFile:
        result.Reason = tr("Not a regular file");
        return result;
    case SettingsLoadResult::Unreadable:
        result.Reason = old.Found.Reason;
        return result;
    }

    // The nine keys take their new values where they stand; all else the
    // file held stays as it was. The text is written here and checked by
    // Qt's reader before it goes anywhere near the file.
    const std::vector<std::pair<QString, QByteArray>> values = OwnValues(CSystemConfig::GetInstance());
    QByteArray text = IniWithValues(kept, QLatin1String(Group), values);
    // What is not the game's goes first when the whole would be more than
    // a load reads, or would hide the settings from it (a quote left open
    // runs on over the lines after it).
    const bool foreign = !kept.isEmpty() && text.size() > MaxFileSize;
    ReadBack check;
    if (!foreign && text.size() <= MaxFileSize) check = ReadBackOf(text, kept);
    if (check.Error.isEmpty() && !check.HoldsAll && !kept.isEmpty()) {
        if (!foreign) dropped = true;
        text = IniWithValues(QByteArray(), QLatin1String(Group), values);
        if (text.size() <= MaxFileSize) check = ReadBackOf(text, QByteArray());
    }
    if (!check.Error.isEmpty()) {
        result.Reason = check.Error;
        return result;
    }
    if (text.size() > MaxFileSize) {
        result.Reason = tr("the settings alone would take %1 bytes, more than the %2 the game reads")
                            .arg(text.size())
                            .arg(MaxFileSize);
        return result;
    }
    if (!check.HoldsAll) {
        result.Reason = tr("the new settings would not read back as they were set");
        return result;
    }
    const FileSaveResult saved = SaveWholeFile(path, text, FileSaveMode::Replace);
    if (!saved) {
        result.What = saved.IsReadOnly ? SettingsSaveResult::NotSavedReadOnly : SettingsSaveResult::NotSaved;
        result.Reason = saved.Reason;
        return result;
    }
    result.What = oversized ? SettingsSaveResult::SavedReplacingOversized
                  : foreign ? SettingsSaveResult::SavedDroppingForeign
                  : dropped ? SettingsSaveResult::SavedDroppingUnreadable
                            : SettingsSaveResult::Saved;
    return result;
}

} // namespace Marevane

#include "moc_SystemConfig.cpp"
