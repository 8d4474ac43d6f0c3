#include "model/settings/SystemConfig.h"

#include "model/FileSave.h"

#include <QFile>
#include <QFileInfo>
#include <QSettings>
#include <QTemporaryDir>
#include <QTextCodec>

#include <memory>

#include <algorithm>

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

void CIniManager::Load()
{
    CSystemConfig& config = CSystemConfig::GetInstance();
    const QString path = GetFilePath();
    // Opening settings on a missing file would not create it, but checking
    // first keeps the defaults apart from a file whose keys are missing.
    const QFileInfo file(path);
    if (!file.exists() || file.size() > MaxFileSize) {
        config.SetDefaults();
        return;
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
    config.LogPath = settings.value("LogPath").toString().toStdWString();
    config.Language = settings.value("Language").toInt();
    settings.endGroup();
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
    const QFileInfo file(path);
    bool dropped = false;
    bool oversized = false;
    QByteArray kept;
    if (file.exists()) {
        // Unread, the file would lose every key but the nine.
        oversized = file.size() > MaxFileSize;
        QFile old(path);
        if (!oversized) {
            if (!old.open(QIODevice::ReadOnly)) {
                result.Reason = old.errorString();
                return result;
            }
            // It may have grown since it was measured.
            const QByteArray bytes = old.read(MaxFileSize + 1);
            if (old.error() != QFileDevice::NoError) {
                result.Reason = old.errorString();
                return result;
            }
            oversized = bytes.size() > MaxFileSize;
            if (!oversized) kept = ReadableLines(bytes, dropped);
        }
    }

    // The scratch folder: the temporary folder, else the file's own.
    auto scratch = std::make_unique<QTemporaryDir>();
    if (!scratch->isValid())
        scratch = std::make_unique<QTemporaryDir>(file.absolutePath() + QStringLiteral("/.Marevane-XXXXXX"));
    if (!scratch->isValid()) {
        result.Reason = scratch->errorString();
        return result;
    }
    const QString draft = scratch->filePath(file.fileName());
    if (!kept.isEmpty()) {
        QFile copy(draft);
        if (!copy.open(QIODevice::WriteOnly) || copy.write(kept) != kept.size() || !copy.flush()) {
            result.Reason = copy.errorString();
            return result;
        }
    }

    {
        const CSystemConfig& config = CSystemConfig::GetInstance();
        QSettings settings(draft, QSettings::IniFormat);
        dropped = dropped || settings.status() == QSettings::FormatError;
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
            // Qt does not say why.
            result.Reason = QStringLiteral("the new settings could not be composed in ") + draft;
            return result;
        }
    }
    QFile composed(draft);
    if (!composed.open(QIODevice::ReadOnly)) {
        result.Reason = composed.errorString();
        return result;
    }
    const FileSaveResult saved = SaveWholeFile(path, composed.readAll(), FileSaveMode::Replace);
    if (!saved) {
        result.What = saved.IsReadOnly ? SettingsSaveResult::NotSavedReadOnly : SettingsSaveResult::NotSaved;
        result.Reason = saved.Reason;
        return result;
    }
    result.What = oversized ? SettingsSaveResult::SavedReplacingOversized
                  : dropped ? SettingsSaveResult::SavedDroppingUnreadable
                            : SettingsSaveResult::Saved;
    return result;
}

} // namespace Marevane

#include "moc_SystemConfig.cpp"
