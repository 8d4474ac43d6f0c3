/*
 * Loads and saves nine settings kept in group SystemConfig of an ini file, and turns each outcome
 * into a notice for the player. Load and Save both begin with ReadSettingsFile, which reads at
 * most one byte past MaxFileSize of a regular file. The bytes go to CIniText, and ReadSettings
 * takes its values by position in Keys onto the CSystemConfig singleton. Save builds its lines
 * with SettingsAsWritten and has IniTextToSave or IniAloneText check them through ReadsBackAs.
 * When the old file is not carried over whole, it is kept beside the new one before the file is
 * replaced. Load and SetFilePath clear m_toldUnreadable, and Save adds to it.
 */
#include "model/settings/SystemConfig.h"

#include "model/FileSave.h"
#include "model/TextUtil.h"
#include "model/settings/IniText.h"

#include <QFile>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <utility>
#include <vector>

namespace Marevane {

namespace {
int Percent(const QVariant& value)
{
    // Volumes are pulled into 0..100: 150 gives 100 and -5 gives 0.
    return std::clamp(value.toInt(), 0, 100);
}

// The file as a load finds it, with its bytes when it is read.
struct SettingsFile {
    SettingsLoadResult Found;
    // Holds the bytes read; it is left empty when the file was not opened, failed a check before
    // reading, or hit a read error.
    QByteArray Bytes;
};

// Only a regular file is opened: opening a named pipe would wait for a
// writer, for ever at the start of the game.
SettingsFile ReadSettingsFile(const QString& path)
{
    SettingsFile file;
    SettingsLoadResult& found = file.Found;
    const auto failed = [&](int error) {
        // A missing file gives Missing with no reason; any other errno gives Unreadable with the
        // system's message for it.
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
    // O_NONBLOCK keeps open from waiting should the path have become a pipe after the stat;
    // O_NOCTTY keeps a terminal from becoming the controlling one.
    const int fd = open(name.constData(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) return failed(errno);
    // It may have been replaced, or have grown, since it was looked at.
    int error = fstat(fd, &info) != 0 ? errno : 0;
    // The checks are made again on the open descriptor, so what gets read is what passed them.
    if (error == 0 && readable(info)) {
        // One byte past the limit is asked for, so a file that grew past MaxFileSize shows up as
        // oversized rather than being read cut off.
        file.Bytes.resize(static_cast<int>(CIniManager::MaxFileSize) + 1);
        int got = 0;
        while (got < file.Bytes.size()) {
            const ssize_t done =
                read(fd, file.Bytes.data() + got, static_cast<std::size_t>(file.Bytes.size() - got));
            // A read interrupted by a signal is retried; any other error, or the end of the file,
            // stops the loop.
            if (done < 0 && errno == EINTR) continue;
            if (done < 0) error = errno;
            if (done <= 0) break;
            got += static_cast<int>(done);
        }
        file.Bytes.truncate(got);
        if (error == 0 && got > CIniManager::MaxFileSize) {
            found.What = SettingsLoadResult::Oversized;
            // got can pass MaxFileSize only by the spare byte, so Size takes the larger of the
            // size stat saw and the count read.
            found.Size = std::max<qint64>(info.st_size, got);
        } else if (error == 0) {
            found.What = SettingsLoadResult::Read;
        }
    }
    close(fd);
    // On any error the bytes read so far are dropped, and the result carries the error's message.
    if (error != 0) {
        file.Bytes.clear();
        return failed(error);
    }
    return file;
}

// The nine keys, in the order a load asks Qt's reader for them.
const char* const Keys[] = {"Sound",  "BGM",       "SE",      "MuteBGM", "MuteSE",
                            "OpenGL", "Animation", "LogPath", "Language"};
// Position of LogPath in Keys, and so in the values and lines CIniText returns.
constexpr int LogPathKey = 7;
} // namespace

QString LogPathText(const std::wstring& path)
{
    // The wide path becomes UTF-16 units, which the QString takes as they are.
    const std::u16string units = ToU16String(path);
    return QString(reinterpret_cast<const QChar*>(units.data()), int(units.size()));
}

namespace {
bool IsFolder(const QString& path)
{
    struct stat info {};
    return stat(QFile::encodeName(path).constData(), &info) == 0 && S_ISDIR(info.st_mode);
}
} // namespace

// A name written with backslashes is taken with slashes only when it names no folder as written
// and the slashed form does. So "logs\old" becomes "logs/old" in that case; in every other case
// the name comes back unchanged.
QString MeantLogFolder(const QString& name)
{
    // A name holding a NUL is no folder's (the system would stop at the
    // NUL): it stays as written, for the check to refuse.
    if (!name.contains(QLatin1Char('\\')) || name.contains(QChar(0)) || IsFolder(name)) return name;
    QString separated = name;
    separated.replace(QLatin1Char('\\'), QLatin1Char('/'));
    return IsFolder(separated) ? separated : name;
}

const char* const CIniManager::SettingsGroup = "SystemConfig";

QStringList CIniManager::SettingsKeys()
{
    QStringList keys;
    // Gives "SystemConfig/Sound" and so on, in the order of Keys; ReadSettings reads its values by
    // that order.
    for (const char* key : Keys) keys << QLatin1String(SettingsGroup) + QLatin1Char('/') + QLatin1String(key);
    return keys;
}

QString CIniManager::ReadSettings(const CIniText& text, CSystemConfig& config)
{
    // Values are taken by position, so the text must have been read for exactly these keys, in
    // this order.
    if (text.Used() != SettingsKeys())
        return QStringLiteral("the text was not read for the settings' keys"); // never shown: a caller's slip
    // A text error returns before config is touched.
    if (!text.Error().isEmpty()) return text.Error();
    const std::vector<QVariant>& values = text.UsedValues();
    config.Sound = Percent(values[0]);
    config.BGM = Percent(values[1]);
    config.SE = Percent(values[2]);
    config.MuteBGM = values[3].toBool();
    config.MuteSE = values[4].toBool();
    config.OpenGL = values[5].toBool();
    config.Animation = values[6].toBool();
    config.Language = values[8].toInt();
    // Qt reads a string with an unquoted comma (a path written by hand) as
    // a list: the string is taken as written, from the line Qt took it from.
    const QVariant& logPath = values[LogPathKey];
    QString path = logPath.toString();
    // UsedLines gives the line each value came from, or a negative number when there is none; only
    // with a line can the written string be taken back.
    const int line = text.UsedLines()[LogPathKey];
    if ((logPath.userType() == QMetaType::QStringList || logPath.userType() == QMetaType::QVariantList) &&
        line >= 0)
        path = text.StringValue(line);
    config.LogPath = path.toStdWString();
    return QString();
}

std::vector<IniSetting> CIniManager::SettingsAsWritten(const CSystemConfig& config,
                                                       const std::optional<CSystemConfig>& was)
{
    const auto flag = [](bool on) { return QByteArray(on ? "true" : "false"); };
    // changed takes a pointer to a member of CSystemConfig, so one lambda serves fields of every
    // type. With no earlier values, every entry counts as changed.
    const auto changed = [&](auto field, auto value) { return !was || (*was).*field != value; };
    // Volumes are compared against earlier values after clamping to 0..100, as a load reads them.
    const int sound = std::clamp(config.Sound, 0, 100);
    const int bgm = std::clamp(config.BGM, 0, 100);
    const int se = std::clamp(config.SE, 0, 100);
    return {
        {QLatin1String(Keys[0]), QByteArray::number(config.Sound), changed(&CSystemConfig::Sound, sound)},
        {QLatin1String(Keys[1]), QByteArray::number(config.BGM), changed(&CSystemConfig::BGM, bgm)},
        {QLatin1String(Keys[2]), QByteArray::number(config.SE), changed(&CSystemConfig::SE, se)},
        {QLatin1String(Keys[3]), flag(config.MuteBGM), changed(&CSystemConfig::MuteBGM, config.MuteBGM)},
        {QLatin1String(Keys[4]), flag(config.MuteSE), changed(&CSystemConfig::MuteSE, config.MuteSE)},
        {QLatin1String(Keys[5]), flag(config.OpenGL), changed(&CSystemConfig::OpenGL, config.OpenGL)},
        {QLatin1String(Keys[6]), flag(config.Animation),
         changed(&CSystemConfig::Animation, config.Animation)},
        {QLatin1String(Keys[LogPathKey]), IniEscapedString(LogPathText(config.LogPath)),
         changed(&CSystemConfig::LogPath, config.LogPath)},
        {QLatin1String(Keys[8]), QByteArray::number(config.Language),
         changed(&CSystemConfig::Language, config.Language)},
    };
}

IniReadsBack CIniManager::ReadsBackAs(const CSystemConfig& config)
{
    // The lambda captures config by value, so the check stays valid after the caller's object is
    // gone. It passes only when the text reads back through ReadSettings to the same values, with
    // volumes clamped as Percent does.
    return [config](const CIniText& text) {
        CSystemConfig read;
        if (!ReadSettings(text, read).isEmpty()) return false;
        return read.Sound == std::clamp(config.Sound, 0, 100) && read.BGM == std::clamp(config.BGM, 0, 100) &&
               read.SE == std::clamp(config.SE, 0, 100) && read.MuteBGM == config.MuteBGM &&
               read.MuteSE == config.MuteSE && read.OpenGL == config.OpenGL &&
               read.Animation == config.Animation && read.LogPath == config.LogPath &&
               read.Language == config.Language;
    };
}

namespace {

// Keys as the player is told of them: at most a few, each name shown
// with its control characters escaped and cut to a readable length.
QString ShownKeys(const std::vector<IniKeyName>& keys)
{
    constexpr std::size_t Shown = 5;
    constexpr int LongestName = 60;
    const auto shown = [](const QString& name) {
        const QString escaped = QString::fromStdWString(EscapeControlCharacters(name.toStdWString()));
        // Names longer than 60 characters are cut to 60 and end in an ellipsis.
        return escaped.size() > LongestName ? escaped.left(LongestName) + QChar(0x2026) : escaped;
    };
    QStringList names;
    for (std::size_t i = 0; i < keys.size() && i < Shown; ++i)
        names << CIniManager::tr("\"%1\" in group \"%2\"").arg(shown(keys[i].Key), shown(keys[i].Group));
    QString list = names.join(CIniManager::tr(", "));
    // With eight keys, five names are shown, followed by "and 3 more".
    if (keys.size() > Shown)
        list = CIniManager::tr("%1 and %2 more").arg(list, QString::number(keys.size() - Shown));
    return list;
}
} // namespace

// A relative name, so open and stat resolve it against the process's working directory.
const char* const CIniManager::DefaultFileName = "Marevane.ini";

CSystemConfig& CSystemConfig::GetInstance()
{
    // Made on first call and shared by every load and save.
    static CSystemConfig config;
    return config;
}

// LogPath is left as it was; only the other eight settings are reset.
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
    // Keys already reported belong to the old file, so a new path forgets them.
    m_toldUnreadable.clear();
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
    // m_lastLoad is kept for TakeLoadNotice; a fresh load also forgets which keys were already
    // reported.
    m_lastLoad = file.Found;
    m_toldUnreadable.clear();
    // A file that is not read is as a missing one; a file read without its
    // keys gives zeros.
    if (file.Found.What != SettingsLoadResult::Read) {
        config.SetDefaults();
        return m_lastLoad;
    }
    // From the bytes read: the file is not opened again.
    const CIniText text(file.Bytes, SettingsKeys());
    // Values go into a copy first, so an error leaves config as it was until SetDefaults runs.
    CSystemConfig read = config;
    const QString error = ReadSettings(text, read);
    if (!error.isEmpty()) {
        m_lastLoad.What = SettingsLoadResult::Unreadable;
        m_lastLoad.Reason = error;
        config.SetDefaults();
        return m_lastLoad;
    }
    config = read;
    // Keys reported with this load are marked as told, so the next Save does not report them
    // again.
    m_lastLoad.UnreadableKeys = text.Unreadable();
    m_toldUnreadable = m_lastLoad.UnreadableKeys;
    return m_lastLoad;
}

QString CIniManager::DescribeLoad(const SettingsLoadResult& result) const
{
    const QString file = GetFilePath();
    switch (result.What) {
    case SettingsLoadResult::Read:
        // A clean read, like a missing file, gives no notice.
        if (result.UnreadableKeys.empty()) break;
        return tr("%1 holds values the game could not read: %2. Each reads as if it were missing; the rest "
                  "of the file was read.")
            .arg(file, ShownKeys(result.UnreadableKeys));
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
    // An empty string means there is nothing to tell the player.
    return QString();
}

QString CIniManager::TakeLoadNotice()
{
    const QString notice = DescribeLoad(m_lastLoad);
    // The stored result is reset after it is described, so one load's notice is taken only once.
    m_lastLoad = SettingsLoadResult();
    return notice;
}

QString CIniManager::DescribeSave(const SettingsSaveResult& result) const
{
    const QString file = GetFilePath();
    QString outcome;
    switch (result.What) {
    // Saved has no outcome text of its own, though the note on unreadable keys below can still be
    // added.
    case SettingsSaveResult::Saved:
        break;
    case SettingsSaveResult::SavedDroppingLines:
        outcome = tr("The settings were saved to %1. The old value of %2 ran over more than one line, and "
                     "those lines went with it. What the file held before is kept whole in %3.")
                      .arg(file, ShownKeys(result.Dropped), result.KeptAs);
        break;
    case SettingsSaveResult::SavedAloneHiding:
        outcome =
            tr("The settings were saved to %1 alone: with the other lines the file held, the game would "
               "not have read them back as they were set. What the file held before is kept whole in %2.")
                .arg(file, result.KeptAs);
        break;
    case SettingsSaveResult::SavedAloneChangingOthers:
        outcome =
            (result.Changed.empty()
                 ? tr("The settings were saved to %1 alone: set among the other lines the file held, they "
                      "would have changed what other keys of the file read.")
                       .arg(file)
                 : tr("The settings were saved to %1 alone: set among the other lines the file held, they "
                      "would have changed what %2 read.")
                       .arg(file, ShownKeys(result.Changed))) +
            QLatin1Char(' ') + tr("What the file held before is kept whole in %1.").arg(result.KeptAs);
        break;
    case SettingsSaveResult::SavedAloneTooLarge:
        outcome = tr("The settings were saved to %1 alone: with everything else the file held it would "
                     "have been larger than the game reads (%2 bytes). What the file held before is kept "
                     "whole in %3.")
                      .arg(file)
                      .arg(MaxFileSize)
                      .arg(result.KeptAs);
        break;
    case SettingsSaveResult::SavedAloneOversized:
        outcome =
            tr("The settings were saved to %1 alone: the file was far larger than any settings file, so "
               "the game did not read it. What it held is kept whole in %2.")
                .arg(file, result.KeptAs);
        break;
    case SettingsSaveResult::SavedAloneUnread:
        outcome = tr("The settings were saved to %1 alone: the game could not read the file as it was (%2). "
                     "What it held is kept whole in %3.")
                      .arg(file, result.Reason, result.KeptAs);
        break;
    case SettingsSaveResult::SavedAloneTooCostly:
        // The file was read; only the check of every other key was not made.
        outcome = tr("The settings were saved to %1 alone: the file holds too many keys under names too "
                     "long for the game to make sure, key by key, that setting them among its other lines "
                     "would change nothing else. What the file held before is kept whole in %2.")
                      .arg(file, result.KeptAs);
        break;
    case SettingsSaveResult::NotSaved:
        // Only the two failures return at once, with no note on unreadable keys.
        return tr("The settings could not be saved to %1: %2\nThe file was left as it was; the new "
                  "settings hold until the game ends.")
            .arg(file, result.Reason);
    case SettingsSaveResult::NotSavedReadOnly:
        return tr("The settings were not saved: %1 is read-only, and the game leaves it as it is.\nThe "
                  "new settings hold until the game ends.")
            .arg(file);
    }
    if (!result.UnreadableKeys.empty()) {
        const QString unreadable =
            tr("%1 holds values the game could not read: %2. Each reads as if it were missing; their lines "
               "were kept as they were.")
                .arg(file, ShownKeys(result.UnreadableKeys));
        // The note joins any outcome on a line of its own.
        outcome = outcome.isEmpty() ? unreadable : outcome + QLatin1Char('\n') + unreadable;
    }
    return outcome;
}

SettingsSaveResult CIniManager::Save()
{
    SettingsSaveResult result;
    const QString path = GetFilePath();
    // Unread, the file would lose every key but the nine.
    const SettingsFile old = ReadSettingsFile(path);
    // Missing, Read and Oversized go on to a save; the other outcomes stop here with only a reason
    // set.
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

    // The values that changed take their new values where Qt's reader
    // takes them from; all else the file held stays as it was. The text is
    // checked by Qt's reader before it goes anywhere near the file.
    const CSystemConfig& config = CSystemConfig::GetInstance();
    const bool oversized = old.Found.What == SettingsLoadResult::Oversized;
    IniSaveText save;
    if (oversized) {
        // An oversized file is not parsed: the nine settings are written alone and all count as
        // changed, as nothing was read to compare with.
        save = IniAloneText(QLatin1String(SettingsGroup), SettingsAsWritten(config, std::nullopt),
                            int(MaxFileSize), ReadsBackAs(config));
    } else {
        const CIniText text(old.Bytes, SettingsKeys());
        CSystemConfig was;
        std::optional<CSystemConfig> wasRead;
        // When the old values read cleanly, only keys whose values differ take new lines;
        // otherwise every key counts as changed.
        if (ReadSettings(text, was).isEmpty()) wasRead = was;
        save = IniTextToSave(text, QLatin1String(SettingsGroup), SettingsAsWritten(config, wasRead),
                             int(MaxFileSize), ReadsBackAs(config));
    }
    if (save.What == IniSaveText::Refused) {
        result.Reason = save.Error;
        return result;
    }
    // What the file held goes nowhere: it keeps a name of its own first.
    // Blank lines alone are nothing to keep.
    FileKeepResult kept;
    // The old file is kept only when the new text does not carry it over whole, the file existed
    // and it held more than blanks. An oversized file, whose bytes were never read, is always
    // kept.
    const bool keepOld = (save.Alone() || save.What == IniSaveText::DropsLines) &&
                         old.Found.What != SettingsLoadResult::Missing &&
                         (oversized || !old.Bytes.trimmed().isEmpty());
    if (keepOld) {
        kept = KeepFileBeside(path);
        // If keeping fails, nothing is written, so the file stays as it was.
        if (!kept) {
            result.Reason = tr("what the file held could not be kept beside it: %1").arg(kept.Reason);
            return result;
        }
    }
    const FileSaveResult saved = SaveWholeFile(path, save.Text, FileSaveMode::Replace);
    if (!saved) {
        // A failed write removes the file kept beside it, and the result reports either read-only
        // or the write's reason.
        if (!kept.Path.isEmpty()) unlink(QFile::encodeName(kept.Path).constData());
        result.What = saved.IsReadOnly ? SettingsSaveResult::NotSavedReadOnly : SettingsSaveResult::NotSaved;
        result.Reason = saved.Reason;
        return result;
    }
    result.KeptAs = kept.Path;
    result.Dropped = save.Dropped;
    result.Changed = save.Changed;
    // Reason takes save.Error as it comes, even for a successful save.
    result.Reason = save.Error;
    // With nothing kept, the save counts as a plain Saved, whatever save.What says.
    if (kept.Path.isEmpty()) {
        result.What = SettingsSaveResult::Saved;
    } else {
        switch (save.What) {
        case IniSaveText::DropsLines:
            result.What = SettingsSaveResult::SavedDroppingLines;
            break;
        case IniSaveText::AloneTooLarge:
            result.What = SettingsSaveResult::SavedAloneTooLarge;
            break;
        case IniSaveText::AloneHides:
            result.What = SettingsSaveResult::SavedAloneHiding;
            break;
        case IniSaveText::AloneChangesOthers:
            result.What = SettingsSaveResult::SavedAloneChangingOthers;
            break;
        case IniSaveText::AloneUnread:
            result.What = SettingsSaveResult::SavedAloneUnread;
            break;
        case IniSaveText::AloneTooCostly:
            result.What = SettingsSaveResult::SavedAloneTooCostly;
            break;
        default:
            // Any other outcome with a kept file is reported as SavedAloneOversized.
            result.What = SettingsSaveResult::SavedAloneOversized;
        }
    }
    // The values the game could not read are told once.
    for (const IniKeyName& key : save.Unreadable) {
        // Keys reported since the last load or change of path are skipped, so each unreadable key
        // is told once.
        if (std::find(m_toldUnreadable.begin(), m_toldUnreadable.end(), key) != m_toldUnreadable.end())
            continue;
        result.UnreadableKeys.push_back(key);
        m_toldUnreadable.push_back(key);
    }
    return result;
}

} // namespace Marevane

#include "moc_SystemConfig.cpp"
