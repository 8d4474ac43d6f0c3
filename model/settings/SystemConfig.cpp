#include "model/settings/SystemConfig.h"

#include "model/FileSave.h"
#include "model/settings/IniText.h"

#include <QFile>
#include <QSettings>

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
IniValues OwnValues(const CSystemConfig& config)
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

// Whether a load of a text (Qt's reader over it, fresh) gives the settings
// as they are: volumes as a load clamps them.
bool ReadsAsSet(QSettings& settings, const QByteArray& text)
{
    CSystemConfig read;
    ReadKeys(settings, text, read);
    const CSystemConfig& config = CSystemConfig::GetInstance();
    return read.Sound == std::clamp(config.Sound, 0, 100) && read.BGM == std::clamp(config.BGM, 0, 100) &&
           read.SE == std::clamp(config.SE, 0, 100) && read.MuteBGM == config.MuteBGM &&
           read.MuteSE == config.MuteSE && read.OpenGL == config.OpenGL &&
           read.Animation == config.Animation && read.LogPath == config.LogPath &&
           read.Language == config.Language;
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
                  "%3 bytes), so the game started on the default settings. A change of a setting writes "
                  "the settings alone and keeps this file whole beside it under another name.")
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
    case SettingsSaveResult::SavedAloneHiding:
        return tr("The settings were saved to %1 alone: with the other lines the file held, the game would "
                  "not have read them back as they were set. What the file held before is kept whole in %2.")
            .arg(file, result.KeptAs);
    case SettingsSaveResult::SavedAloneTooLarge:
        return tr("The settings were saved to %1 alone: with everything else the file held it would "
                  "have been larger than the game reads (%2 bytes). What the file held before is kept "
                  "whole in %3.")
            .arg(file)
            .arg(MaxFileSize)
            .arg(result.KeptAs);
    case SettingsSaveResult::SavedAloneOversized:
        return tr("The settings were saved to %1 alone: the file was far larger than any settings file, so "
                  "the game did not read it. What it held is kept whole in %2.")
            .arg(file, result.KeptAs);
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
    // Unread, the file would lose every key but the nine.
    const SettingsFile old = ReadSettingsFile(path);
    switch (old.Found.What) {
    case SettingsLoadResult::Missing:
    case SettingsLoadResult::Read:
    case SettingsLoadResult::Oversized:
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
    // file held stays as it was. The text is checked by Qt's reader before
    // it goes anywhere near the file.
    const IniValues values = OwnValues(CSystemConfig::GetInstance());
    const bool oversized = old.Found.What == SettingsLoadResult::Oversized;
    const IniSaveText save = oversized ? IniSaveText{}
                                       : IniTextToSave(old.Bytes, QLatin1String(Group), values,
                                                       static_cast<int>(MaxFileSize), ReadsAsSet);
    if (!save.Error.isEmpty()) {
        result.Reason = save.Error;
        return result;
    }
    QByteArray text = save.Text;
    const bool alone = oversized || save.What != IniSaveText::KeepsAll;
    if (alone) {
        text = IniWithValues(QByteArray(), QLatin1String(Group), values);
        if (text.size() > MaxFileSize) {
            result.Reason = tr("the settings alone would take %1 bytes, more than the %2 the game reads")
                                .arg(text.size())
                                .arg(MaxFileSize);
            return result;
        }
        bool readsBack = false;
        result.Reason =
            ReadIniText(text, [&](QSettings& settings) { readsBack = ReadsAsSet(settings, text); });
        if (!result.Reason.isEmpty()) return result;
        if (!readsBack) {
            result.Reason = tr("the new settings would not read back as they were set");
            return result;
        }
    }
    // What the file held goes nowhere: it keeps a name of its own first.
    FileKeepResult kept;
    // Blank lines alone are nothing to keep.
    const bool keepOld = alone && old.Found.What != SettingsLoadResult::Missing &&
                         (oversized || !old.Bytes.trimmed().isEmpty());
    if (keepOld) {
        kept = KeepFileBeside(path);
        if (!kept) {
            result.Reason = tr("what the file held could not be kept beside it: %1").arg(kept.Reason);
            return result;
        }
    }
    const FileSaveResult saved = SaveWholeFile(path, text, FileSaveMode::Replace);
    if (!saved) {
        if (!kept.Path.isEmpty()) unlink(QFile::encodeName(kept.Path).constData());
        result.What = saved.IsReadOnly ? SettingsSaveResult::NotSavedReadOnly : SettingsSaveResult::NotSaved;
        result.Reason = saved.Reason;
        return result;
    }
    result.KeptAs = kept.Path;
    result.What = oversized                            ? SettingsSaveResult::SavedAloneOversized
                  : !alone || kept.Path.isEmpty()      ? SettingsSaveResult::Saved
                  : save.What == IniSaveText::TooLarge ? SettingsSaveResult::SavedAloneTooLarge
                                                       : SettingsSaveResult::SavedAloneHiding;
    return result;
}

} // namespace Marevane

#include "moc_SystemConfig.cpp"
