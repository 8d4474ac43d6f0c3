#include "model/settings/SystemConfig.h"

#include "model/FileSave.h"

#include <QFile>
#include <QFileInfo>
#include <QSettings>
#include <QTemporaryDir>

#include <memory>

#include <algorithm>

namespace Marevane {

namespace {
const char* const Group = "SystemConfig";

int Percent(const QVariant& value)
{
    return std::clamp(value.toInt(), 0, 100);
}

// Whether an ini file holds something no settings reader takes: bytes of
// no text (NUL, controls), or a line that is no section, comment or key.
// Qt skips such lines without always saying so, and its rewrite drops them.
bool HasUnreadableLines(const QByteArray& bytes)
{
    for (const char c : bytes) {
        const auto u = static_cast<unsigned char>(c);
        if ((u < 0x20 && u != '\t' && u != '\r' && u != '\n') || u == 0x7F) return true;
    }
    for (QByteArray line : bytes.split('\n')) {
        line = line.trimmed();
        if (line.isEmpty() || line.startsWith(';') || line.startsWith('#')) continue;
        if (line.startsWith('[') && line.endsWith(']')) continue;
        if (!line.contains('=')) return true;
    }
    return false;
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
    if (!QFileInfo::exists(path)) {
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
    case SettingsSaveResult::NotSaved:
        return tr("The settings could not be saved to %1: %2\nThe file was left as it was; the new "
                  "settings hold until the game ends.")
            .arg(file, result.Reason);
    }
    return QString();
}

SettingsSaveResult CIniManager::Save()
{
    SettingsSaveResult result;
    const QString path = GetFilePath();
    // The scratch folder: the temporary folder, else the file's own.
    auto scratch = std::make_unique<QTemporaryDir>();
    if (!scratch->isValid())
        scratch = std::make_unique<QTemporaryDir>(QFileInfo(path).absolutePath() +
                                                  QStringLiteral("/.Marevane-XXXXXX"));
    if (!scratch->isValid()) {
        result.Reason = scratch->errorString();
        return result;
    }
    const QString draft = scratch->filePath(QFileInfo(path).fileName());
    bool unreadable = false;
    if (QFileInfo::exists(path)) {
        // Unread, the file would lose every key but the nine.
        QFile old(path);
        if (!old.open(QIODevice::ReadOnly)) {
            result.Reason = old.errorString();
            return result;
        }
        const QByteArray bytes = old.readAll();
        unreadable = HasUnreadableLines(bytes);
        QFile copy(draft);
        if (old.error() != QFileDevice::NoError) {
            result.Reason = old.errorString();
            return result;
        }
        if (!copy.open(QIODevice::WriteOnly) || copy.write(bytes) != bytes.size() || !copy.flush()) {
            result.Reason = copy.errorString();
            return result;
        }
    }

    {
        const CSystemConfig& config = CSystemConfig::GetInstance();
        QSettings settings(draft, QSettings::IniFormat);
        unreadable = unreadable || settings.status() == QSettings::FormatError;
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
        result.Reason = saved.Reason;
        return result;
    }
    result.What = unreadable ? SettingsSaveResult::SavedDroppingUnreadable : SettingsSaveResult::Saved;
    return result;
}

} // namespace Marevane

#include "moc_SystemConfig.cpp"
