#include "model/settings/SystemConfig.h"

#include "model/FileSave.h"
#include "model/settings/IniValue.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSettings>
#include <QTemporaryDir>
#include <QTextCodec>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <memory>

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

// The lines of an ini file that can be read; `dropped` tells whether any
// other was there.
QByteArray ReadableLines(QByteArray bytes, bool& dropped)
{
    dropped = false;
    // An editor's byte order mark is no part of the first line; Qt skips it too.
    if (bytes.startsWith("\xEF\xBB\xBF")) bytes.remove(0, 3);
    // Qt ends a line at CR as at LF.
    bytes.replace('\r', '\n');
    QByteArray kept;
    for (const QByteArray& line : bytes.split('\n')) {
        if (IsReadableLine(line)) {
            kept += line;
            kept += '\n';
        } else {
            dropped = true;
        }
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

// Qt does not say why it could not write a file; one of the size it
// wanted, written beside it, does (a full disk, mostly).
QString WhyNotWritten(const QString& path, int size)
{
    const QString probe = path + QStringLiteral(".probe");
    const int error = WriteNewFile(probe, QByteArray(size + 4096, '\n'));
    QFile::remove(probe);
    return error != 0 ? qt_error_string(error)
                      : QStringLiteral("the new settings could not be written to ") + path;
}

// What a save writes.
struct Draft {
    bool Composed = false;
    QByteArray Text;
    QString Reason;
    bool FormatError = false; // Qt found lines it could not read in `kept`
};

// The file's new text, composed by Qt in `path`: the lines `kept` with the
// nine keys set.
Draft Compose(const QString& path, const QByteArray& kept)
{
    Draft draft;
    // Written here first, the bytes fail with the system's reason.
    if (const int error = WriteNewFile(path, kept)) {
        draft.Reason = qt_error_string(error);
        return draft;
    }
    {
        const CSystemConfig& config = CSystemConfig::GetInstance();
        QSettings settings(path, QSettings::IniFormat);
        draft.FormatError = settings.status() == QSettings::FormatError;
        settings.beginGroup(Group);
        settings.setValue("Sound", config.Sound);
        settings.setValue("BGM", config.BGM);
        settings.setValue("SE", config.SE);
        settings.setValue("MuteBGM", config.MuteBGM);
        settings.setValue("MuteSE", config.MuteSE);
        settings.setValue("OpenGL", config.OpenGL);
        settings.setValue("Animation", config.Animation);
        settings.setValue("LogPath", QString::fromStdWString(config.LogPath));
        settings.setValue("Language", config.Language);
        settings.endGroup();
        settings.sync();
        if (settings.status() == QSettings::AccessError) {
            draft.Reason = WhyNotWritten(path, kept.size());
            return draft;
        }
    }
    QFile composed(path);
    if (!composed.open(QIODevice::ReadOnly)) {
        draft.Reason = composed.errorString();
        return draft;
    }
    draft.Text = composed.readAll();
    if (composed.error() != QFileDevice::NoError) {
        draft.Reason = composed.errorString();
        return draft;
    }
    draft.Composed = true;
    return draft;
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
    QSettings settings(path, QSettings::IniFormat);
    ReadUtf8(settings);
    settings.beginGroup(Group);
    config.Sound = Percent(settings.value("Sound"));
    config.BGM = Percent(settings.value("BGM"));
    config.SE = Percent(settings.value("SE"));
    config.MuteBGM = settings.value("MuteBGM").toBool();
    config.MuteSE = settings.value("MuteSE").toBool();
    config.OpenGL = settings.value("OpenGL").toBool();
    config.Animation = settings.value("Animation").toBool();
    config.LogPath = StringValue(settings, "LogPath", file.Bytes).toStdWString();
    config.Language = settings.value("Language").toInt();
    settings.endGroup();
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

    // Composed beside the file, on the disk that takes it in a moment: a
    // full temporary folder elsewhere does not stop a save, and a full disk
    // here is the reason given. Only a folder that takes no new file (the
    // file is then rewritten in place) has it composed in the temporary
    // folder, which a reason then names.
    const QString canonical = QFileInfo(path).canonicalFilePath();
    const QFileInfo target(canonical.isEmpty() ? path : canonical);
    auto scratch =
        std::make_unique<QTemporaryDir>(target.absolutePath() + QStringLiteral("/.Marevane-XXXXXX"));
    QString where;
    if (!scratch->isValid()) {
        scratch = std::make_unique<QTemporaryDir>();
        where = tr(" (in the temporary folder %1)").arg(QDir::tempPath());
    }
    if (!scratch->isValid()) {
        result.Reason = scratch->errorString() + where;
        return result;
    }
    Draft draft = Compose(scratch->filePath(target.fileName()), kept);
    dropped = dropped || draft.FormatError;
    // Read back, the file must be within the limit: what is not the game's
    // goes first.
    const bool foreign = draft.Composed && draft.Text.size() > MaxFileSize && !kept.isEmpty();
    if (foreign) draft = Compose(scratch->filePath(QStringLiteral("own-") + target.fileName()), QByteArray());
    if (!draft.Composed) {
        result.Reason = draft.Reason + where;
        return result;
    }
    if (draft.Text.size() > MaxFileSize) {
        result.Reason = tr("the settings alone would take %1 bytes, more than the %2 the game reads")
                            .arg(draft.Text.size())
                            .arg(MaxFileSize);
        return result;
    }
    const FileSaveResult saved = SaveWholeFile(path, draft.Text, FileSaveMode::Replace);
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
