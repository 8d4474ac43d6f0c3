// What the settings fuzzer and its corpus replay feed every input to: the
// bytes as the whole of Marevane.ini, run through what a load and a save
// of the game run over them (model/settings/SystemConfig.cpp), in memory.
// Besides ending cleanly, a run checks what a save promises whatever the
// file held: it always gives a text the next load reads the settings back
// from, and a save that changes nothing changes no byte.
#pragma once

#include "model/settings/IniText.h"
#include "model/settings/SystemConfig.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace Marevane::Fuzzing {

// Settings a player may set over the text's: each differs from what was
// read, the log path one of a few that need escapes or quotes.
inline CSystemConfig ChangedSettings(const CSystemConfig& was, std::size_t pick)
{
    const std::wstring paths[] = {
        L"logs,old",
        L" C:\\Logs\\\"x\";y=z ",
        L"@at the start",
        QString::fromUtf8("\xe6\x97\xa5\xe6\x9c\xac/\xf0\x9f\x9a\xa2\tlogs").toStdWString(),
        std::wstring(1, L'\0') + L"1 after a NUL",
    };
    CSystemConfig set;
    set.Sound = (was.Sound + 37) % 101;
    set.BGM = (was.BGM + 1) % 101;
    set.SE = (was.SE + 50) % 101;
    set.MuteBGM = !was.MuteBGM;
    set.MuteSE = !was.MuteSE;
    set.OpenGL = !was.OpenGL;
    set.Animation = !was.Animation;
    set.LogPath = paths[pick % (sizeof(paths) / sizeof(paths[0]))];
    if (set.LogPath == was.LogPath) set.LogPath += L'2';
    set.Language = (was.Language + 1) % 3;
    return set;
}

// A save over `text` of the settings as it reads them changes no byte
// where the text holds all nine keys.
inline std::string CheckUnchangedSave(const CIniText& text, const char* what)
{
    CSystemConfig was;
    if (!CIniManager::ReadSettings(text, was).isEmpty()) return std::string();
    const std::optional<std::vector<int>> lines = text.LinesRead(CIniManager::SettingsKeys());
    if (!lines) return std::string();
    const IniSaveText save =
        IniTextToSave(text, CIniManager::SettingsGroup, CIniManager::SettingsAsWritten(was, was),
                      int(CIniManager::MaxFileSize), CIniManager::ReadsBackAs(was));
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
        const CSystemConfig set = ChangedSettings(CSystemConfig(), size);
        const IniSaveText alone =
            IniAloneText(CIniManager::SettingsGroup, CIniManager::SettingsAsWritten(set, std::nullopt),
                         int(CIniManager::MaxFileSize), CIniManager::ReadsBackAs(set));
        return alone.What == IniSaveText::Refused ? "the settings alone were refused" : std::string();
    }
    const CIniText text(QByteArray(reinterpret_cast<const char*>(data), int(size)),
                        CIniManager::SettingsKeys());
    // Qt's reader takes every text, and delimits its values as they were
    // delimited for it.
    if (!text.Error().isEmpty()) return "the text was not read: " + text.Error().toStdString();
    text.Unreadable();
    for (const int line : text.UsedLines()) {
        if (line >= 0) text.StringValue(line);
    }
    // What a save keeps: every other key Qt's reader finds, by its text.
    text.OtherValues(CIniAliases({&text}));
    CSystemConfig was;
    const bool read = CIniManager::ReadSettings(text, was).isEmpty();

    std::string finding = CheckUnchangedSave(text, "the file");
    if (!finding.empty()) return finding;

    // A save of changed settings always gives a text, one a load reads them
    // back from, no larger than a load reads.
    const CSystemConfig set = ChangedSettings(was, size);
    const IniSaveText save = IniTextToSave(
        text, CIniManager::SettingsGroup,
        CIniManager::SettingsAsWritten(set, read ? std::optional<CSystemConfig>(was) : std::nullopt),
        int(CIniManager::MaxFileSize), CIniManager::ReadsBackAs(set));
    if (save.What == IniSaveText::Refused)
        return "a save of changed settings was refused: " + save.Error.toStdString();
    if (save.What == IniSaveText::AloneUnread)
        return "a save could not read the text it was to keep: " + save.Error.toStdString();
    if (save.Text.size() > CIniManager::MaxFileSize)
        return "a save wrote " + std::to_string(save.Text.size()) + " bytes";
    const CIniText saved(save.Text, CIniManager::SettingsKeys());
    if (!CIniManager::ReadsBackAs(set)(saved)) return "the saved text does not read back the settings";
    return CheckUnchangedSave(saved, "the saved text");
}

} // namespace Marevane::Fuzzing
