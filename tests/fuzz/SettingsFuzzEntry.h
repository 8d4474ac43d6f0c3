// What the settings fuzzer and its corpus replay feed every input to: the
// bytes as the whole of Marevane.ini, run through what a load and a save
// of the game run over them (model/settings/SystemConfig.cpp), in memory.
// Besides ending cleanly, a run checks what a save promises whatever the
// file held: it always gives a text the next load reads the settings back
// from, and a save that changes nothing changes no byte.
#pragma once

#include "model/settings/IniText.h"
#include "model/settings/SystemConfig.h"

#include <QSettings>
#include <QStringList>
#include <QVariant>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace Marevane::Fuzzing {

// The nine settings as a load reads them.
struct NineSettings {
    int Sound = 0;
    int BGM = 0;
    int SE = 0;
    bool MuteBGM = false;
    bool MuteSE = false;
    bool OpenGL = false;
    bool Animation = false;
    QString LogPath;
    int Language = 0;

    bool operator==(const NineSettings& o) const
    {
        return Sound == o.Sound && BGM == o.BGM && SE == o.SE && MuteBGM == o.MuteBGM && MuteSE == o.MuteSE &&
               OpenGL == o.OpenGL && Animation == o.Animation && LogPath == o.LogPath &&
               Language == o.Language;
    }
};

inline const QString SettingsGroup = QStringLiteral("SystemConfig");
inline const char* const SettingsKeys[] = {"Sound",  "BGM",       "SE",      "MuteBGM", "MuteSE",
                                           "OpenGL", "Animation", "LogPath", "Language"};
constexpr int LogPathKey = 7;

inline QStringList OwnSettingsKeys()
{
    QStringList keys;
    for (const char* key : SettingsKeys) keys << SettingsGroup + QLatin1Char('/') + QLatin1String(key);
    return keys;
}

// As a load reads them: volumes clamped, a log path with an unquoted comma
// taken from its line as written, and through the std::wstring the game
// keeps it in. Empty, or why the text could not be read.
inline QString ReadNineSettings(const CIniText& text, NineSettings& read)
{
    const auto percent = [](const QVariant& value) { return std::clamp(value.toInt(), 0, 100); };
    QVariant logPath;
    QString error = text.Read([&](QSettings& settings) {
        settings.beginGroup(SettingsGroup);
        read.Sound = percent(settings.value(SettingsKeys[0]));
        read.BGM = percent(settings.value(SettingsKeys[1]));
        read.SE = percent(settings.value(SettingsKeys[2]));
        read.MuteBGM = settings.value(SettingsKeys[3]).toBool();
        read.MuteSE = settings.value(SettingsKeys[4]).toBool();
        read.OpenGL = settings.value(SettingsKeys[5]).toBool();
        read.Animation = settings.value(SettingsKeys[6]).toBool();
        logPath = settings.value(SettingsKeys[LogPathKey]);
        read.Language = settings.value(SettingsKeys[8]).toInt();
        settings.endGroup();
    });
    if (!error.isEmpty()) return error;
    QString path = logPath.toString();
    if (logPath.userType() == QMetaType::QStringList || logPath.userType() == QMetaType::QVariantList) {
        const std::optional<std::vector<int>> lines = text.LinesRead(OwnSettingsKeys(), &error);
        if (!lines) return error;
        const int line = (*lines)[LogPathKey];
        path = line >= 0 ? text.StringValue(line) : logPath.toStringList().join(QLatin1Char(','));
    }
    read.LogPath = QString::fromStdWString(path.toStdWString());
    return QString();
}

// The nine keys as a save writes them; `was`: the text's reading, where a
// setting equal to it is unchanged.
inline std::vector<IniSetting> NineAsWritten(const NineSettings& set, const NineSettings* was)
{
    const auto flag = [](bool on) { return QByteArray(on ? "true" : "false"); };
    const auto changed = [&](auto field) { return was == nullptr || was->*field != set.*field; };
    return {
        {QLatin1String(SettingsKeys[0]), QByteArray::number(set.Sound), changed(&NineSettings::Sound)},
        {QLatin1String(SettingsKeys[1]), QByteArray::number(set.BGM), changed(&NineSettings::BGM)},
        {QLatin1String(SettingsKeys[2]), QByteArray::number(set.SE), changed(&NineSettings::SE)},
        {QLatin1String(SettingsKeys[3]), flag(set.MuteBGM), changed(&NineSettings::MuteBGM)},
        {QLatin1String(SettingsKeys[4]), flag(set.MuteSE), changed(&NineSettings::MuteSE)},
        {QLatin1String(SettingsKeys[5]), flag(set.OpenGL), changed(&NineSettings::OpenGL)},
        {QLatin1String(SettingsKeys[6]), flag(set.Animation), changed(&NineSettings::Animation)},
        {QLatin1String(SettingsKeys[LogPathKey]), IniEscapedString(set.LogPath),
         changed(&NineSettings::LogPath)},
        {QLatin1String(SettingsKeys[8]), QByteArray::number(set.Language), changed(&NineSettings::Language)},
    };
}

// Settings a player may set over the text's: each differs from what was
// read, the log path one of a few that need escapes or quotes.
inline NineSettings ChangedSettings(const NineSettings& was, std::size_t pick)
{
    const QString paths[] = {
        QStringLiteral("logs,old"),
        QStringLiteral(" C:\\Logs\\\"x\";y=z "),
        QStringLiteral("@at the start"),
        QString::fromUtf8("\xe6\x97\xa5\xe6\x9c\xac/\xf0\x9f\x9a\xa2\tlogs"),
        QString(QChar(0)) + QStringLiteral("1 after a NUL"),
    };
    NineSettings set;
    set.Sound = (was.Sound + 37) % 101;
    set.BGM = (was.BGM + 1) % 101;
    set.SE = (was.SE + 50) % 101;
    set.MuteBGM = !was.MuteBGM;
    set.MuteSE = !was.MuteSE;
    set.OpenGL = !was.OpenGL;
    set.Animation = !was.Animation;
    set.LogPath = paths[pick % (sizeof(paths) / sizeof(paths[0]))];
    if (set.LogPath == was.LogPath) set.LogPath += QLatin1Char('2');
    set.Language = (was.Language + 1) % 3;
    return set;
}

inline IniReadsBack ReadsBackAs(const NineSettings& set)
{
    return [set](const CIniText& text) {
        NineSettings read;
        return ReadNineSettings(text, read).isEmpty() && read == set;
    };
}

// A save over `text` of the settings as it reads them changes no byte
// where the text holds all nine keys.
inline std::string CheckUnchangedSave(const CIniText& text, const char* what)
{
    NineSettings was;
    if (!ReadNineSettings(text, was).isEmpty()) return std::string();
    const std::optional<std::vector<int>> lines = text.LinesRead(OwnSettingsKeys());
    if (!lines) return std::string();
    const std::vector<IniSetting> settings = NineAsWritten(was, &was);
    const IniSaveText save =
        IniTextToSave(text, SettingsGroup, settings, int(CIniManager::MaxFileSize), ReadsBackAs(was));
    // A key the text lacks is added; one it holds is kept as it was.
    if (std::find(lines->begin(), lines->end(), -1) == lines->end() &&
        (save.What != IniSaveText::KeepsAll || save.Text != text.Text()))
        return std::string("a save that changed nothing changed ") + what + " (outcome " +
               std::to_string(save.What) + ")";
    return std::string();
}

// Runs the input through a load and two saves. Empty, or the promise of a
// save that the run broke.
inline std::string FeedSettingsText(const std::uint8_t* data, std::size_t size)
{
    // A larger file is not read: a save writes the settings alone.
    if (size > std::size_t(CIniManager::MaxFileSize)) {
        const NineSettings set = ChangedSettings(NineSettings(), size);
        const IniSaveText alone = IniAloneText(SettingsGroup, NineAsWritten(set, nullptr),
                                               int(CIniManager::MaxFileSize), ReadsBackAs(set));
        return alone.What == IniSaveText::Refused ? "the settings alone were refused" : std::string();
    }
    const CIniText text(QByteArray(reinterpret_cast<const char*>(data), int(size)));
    text.Unreadable();

    // The load: every key Qt's reader finds, then the nine.
    text.Read([](QSettings& settings) {
        for (const QString& key : settings.allKeys()) settings.value(key).toString();
    });
    const std::optional<std::vector<int>> lines = text.LinesRead(OwnSettingsKeys());
    if (lines) {
        for (const int line : *lines) {
            if (line >= 0) text.StringValue(line);
        }
    }
    NineSettings was;
    const bool read = ReadNineSettings(text, was).isEmpty();

    std::string finding = CheckUnchangedSave(text, "the file");
    if (!finding.empty()) return finding;

    // A save of changed settings always gives a text, one a load reads them
    // back from, no larger than a load reads.
    const NineSettings set = ChangedSettings(was, size);
    const IniSaveText save = IniTextToSave(text, SettingsGroup, NineAsWritten(set, read ? &was : nullptr),
                                           int(CIniManager::MaxFileSize), ReadsBackAs(set));
    if (save.What == IniSaveText::Refused)
        return "a save of changed settings was refused: " + save.Error.toStdString();
    if (save.Text.size() > CIniManager::MaxFileSize)
        return "a save wrote " + std::to_string(save.Text.size()) + " bytes";
    const CIniText saved(save.Text);
    if (!ReadsBackAs(set)(saved)) return "the saved text does not read back the settings";
    return CheckUnchangedSave(saved, "the saved text");
}

} // namespace Marevane::Fuzzing
