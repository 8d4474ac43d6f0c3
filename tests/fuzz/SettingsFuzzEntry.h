// What the settings fuzzer and its corpus replay feed every input to: the
// bytes as the whole of Marevane.ini, run through what a load and a save
// of the game run over them (model/settings/SystemConfig.cpp), in memory.
// Besides ending cleanly, a run checks that the game reads its nine keys
// as Qt's reader reads them in the whole file, and what a save promises
// whatever the file held: it always gives a text the next load reads the
// settings back from, a log folder made of the input's bytes among them; a
// text written by hand as players do is kept in place; and a save that
// changes nothing changes no byte.
#pragma once

#include "model/settings/IniText.h"
#include "model/settings/SystemConfig.h"

#include <QDebug>
#include <QSettings>

#include <algorithm>
#include <cctype>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <optional>
#include <string>
#include <string_view>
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

// Whether two readings of a value are the same: of one type and equal. A
// double is compared by its bits: a NaN, which equals nothing, is the same
// as itself.
inline bool SameReading(const QVariant& a, const QVariant& b)
{
    if (a.userType() != b.userType()) return false;
    if (a.userType() == QMetaType::Double) {
        const double x = a.toDouble();
        const double y = b.toDouble();
        return std::memcmp(&x, &y, sizeof x) == 0;
    }
    if (a.userType() == QMetaType::QVariantList) {
        const QVariantList x = a.toList();
        const QVariantList y = b.toList();
        return x.size() == y.size() && std::equal(x.begin(), x.end(), y.begin(), SameReading);
    }
    return a == b;
}

// A value as a finding shows it.
inline std::string Shown(const QVariant& value)
{
    QString text;
    QDebug(&text) << value;
    return text.left(300).toStdString();
}

// A folder as a finding shows it: what is not printable ASCII by its
// number, as no conversion could lose it.
inline std::string Shown(const std::wstring& folder)
{
    std::string shown = "\"";
    for (const wchar_t c : folder.substr(0, 200)) {
        if (c >= 0x20 && c < 0x7F && c != '\\' && c != '"') {
            shown += char(c);
        } else {
            char number[16];
            std::snprintf(number, sizeof number, "\\u{%x}", unsigned(c));
            shown += number;
        }
    }
    return shown + '"';
}

// The game reads each of its nine keys as Qt's reader reads the whole file
// (where it read the value at all). Qt decodes every value of a section it
// parses, so it is handed the text with each value it would decode
// emptied: were any of the rest one it decodes by a zone file or a count,
// the run would hang or take the memory down. A section's line without a
// ']' gets one at its end: Qt names it the same, but looks for the ']' to
// the text's end, which for a file of such lines takes seconds.
inline std::string CheckReadAsQtReads(const CIniText& text)
{
    const QByteArray& bytes = text.Text();
    struct Edit {
        int From;
        int To;
        const char* Bytes;
    };
    std::vector<Edit> edits;
    for (const IniSection& section : text.Sections()) {
        const int end = section.Start + section.Length;
        if (!bytes.mid(section.Start, section.Length).contains(']')) edits.push_back({end, end, "]"});
    }
    for (int line = 0; line < int(text.KeyLines().size()); ++line) {
        const IniKeyLine& key = text.KeyLines()[std::size_t(line)];
        if (!IniValueReadsByItsText(text.Value(line))) edits.push_back({key.Equals + 1, key.End, ""});
    }
    std::sort(edits.begin(), edits.end(), [](const Edit& x, const Edit& y) { return x.From < y.From; });
    QByteArray decodable;
    int copied = 0;
    for (const Edit& edit : edits) {
        decodable += bytes.mid(copied, edit.From - copied) + edit.Bytes;
        copied = edit.To;
    }
    decodable += bytes.mid(copied);

    const QStringList keys = CIniManager::SettingsKeys();
    std::vector<QVariant> qt;
    const QString error = ReadIniText(decodable, [&](QSettings& settings) {
        for (const QString& key : keys) qt.push_back(settings.value(key));
    });
    if (!error.isEmpty()) return "Qt's reader did not read the text: " + error.toStdString();
    for (std::size_t k = 0; k < qt.size(); ++k) {
        const int line = text.UsedLines()[k];
        if (line >= 0 && text.KeyLines()[std::size_t(line)].Unreadable) continue;
        if (!SameReading(text.UsedValues()[k], qt[k]))
            return "the game read " + keys[int(k)].toStdString() + " as " + Shown(text.UsedValues()[k]) +
                   ", Qt's reader as " + Shown(qt[k]);
    }
    return std::string();
}

// A log folder made of the input: the bytes after its last '=' (the value
// of a line, with a line end that closes the input dropped), at most 200,
// read as UTF-8, Latin-1 or UTF-16 as the input's size picks, and put as
// it picks too between the marks Qt's reader decodes a value or a list's
// item by.
inline std::wstring InputFolder(const std::uint8_t* data, std::size_t size)
{
    const std::string_view input(reinterpret_cast<const char*>(data), size);
    const std::size_t equals = input.rfind('=');
    std::string_view bytes = input.substr(equals == std::string_view::npos ? 0 : equals + 1, 200);
    if (bytes.data() + bytes.size() == input.data() + input.size()) {
        if (!bytes.empty() && bytes.back() == '\n') bytes.remove_suffix(1);
        if (!bytes.empty() && bytes.back() == '\r') bytes.remove_suffix(1);
    }
    QString folder;
    switch (size % 3) {
    case 0:
        folder = QString::fromUtf8(bytes.data(), int(bytes.size()));
        break;
    case 1:
        folder = QString::fromLatin1(bytes.data(), int(bytes.size()));
        break;
    default:
        // Code units as they come, lone surrogates and byte order marks too.
        for (std::size_t i = 0; i + 1 < bytes.size(); i += 2)
            folder += QChar(ushort(uchar(bytes[i]) | uchar(bytes[i + 1]) << 8));
    }
    switch (size / 3 % 4) {
    case 1:
        folder = QLatin1String("@Variant(") + folder + QLatin1Char(')');
        break;
    case 2:
        folder = QLatin1String("@DateTime(") + folder + QLatin1Char(')');
        break;
    case 3:
        folder += QLatin1String(",@DateTime(\\0\\0\\0\\x10)");
        break;
    default:
        break;
    }
    return folder.toStdWString();
}

// A text as a player writes one by hand, which a save keeps in place
// whatever it sets: at most half the largest file; printable ASCII; each
// line blank, a comment, a section or a key of plain names, or a line Qt's
// reader skips; no line carried on by a quote or a backslash; no '%',
// which escapes a name.
inline bool IsPlainText(const QByteArray& text)
{
    if (text.size() > CIniManager::MaxFileSize / 2) return false;
    const auto isName = [](const QByteArray& name) {
        return !name.isEmpty() && std::all_of(name.begin(), name.end(), [](char c) {
            return std::isalnum(uchar(c)) != 0 || c == '_' || c == '.' || c == '-' || c == ' ';
        });
    };
    for (QByteArray line : text.split('\n')) {
        if (line.endsWith('\r')) line.chop(1);
        if (std::any_of(line.begin(), line.end(),
                        [](char c) { return (uchar(c) < 0x20 && c != '\t') || uchar(c) > 0x7E; }))
            return false;
        line = line.trimmed();
        if (line.isEmpty() || line.startsWith(';')) continue;
        bool inQuotes = false;
        for (int i = 0; i < line.size(); ++i) {
            if (line.at(i) == '"') inQuotes = !inQuotes;
            if (line.at(i) == '\\' && ++i == line.size()) return false;
        }
        if (inQuotes) return false;
        if (line.startsWith('[')) {
            const int close = line.indexOf(']');
            const QByteArray after = line.mid(close + 1).trimmed();
            if (close < 0 || !isName(line.mid(1, close - 1).trimmed()) ||
                !(after.isEmpty() || after.startsWith(';')))
                return false;
            continue;
        }
        const int equals = line.indexOf('=');
        if (equals >= 0 && !isName(line.left(equals).trimmed())) return false;
    }
    return true;
}

// A save of `folder` (with the other settings changed) over `text` gives a
// text whose log folder key reads back as the folder, readable; `inPlace`:
// the save keeps the text.
inline std::string CheckFolderSaved(const CIniText& text, const std::wstring& folder, bool inPlace,
                                    const char* what)
{
    CSystemConfig was;
    const bool read = CIniManager::ReadSettings(text, was).isEmpty();
    CSystemConfig set = ChangedSettings(was, 0);
    set.LogPath = folder;
    const IniSaveText save = IniTextToSave(
        text, CIniManager::SettingsGroup,
        CIniManager::SettingsAsWritten(set, read ? std::optional<CSystemConfig>(was) : std::nullopt),
        int(CIniManager::MaxFileSize), CIniManager::ReadsBackAs(set));
    const std::string folderShown = Shown(folder);
    if (save.What == IniSaveText::Refused)
        return "a save of the log folder " + folderShown + " over " + what +
               " was refused: " + save.Error.toStdString();
    if (inPlace && save.What != IniSaveText::KeepsAll && save.What != IniSaveText::DropsLines)
        return "a save of the log folder " + folderShown + " did not keep " + what + " (outcome " +
               std::to_string(save.What) + ") " + save.Error.toStdString();
    const CIniText next(save.Text, CIniManager::SettingsKeys());
    CSystemConfig back;
    const QString error = CIniManager::ReadSettings(next, back);
    if (!error.isEmpty() || back.LogPath != folder)
        return "the log folder " + folderShown + " saved over " + what + " read back as " +
               Shown(back.LogPath) + " " + error.toStdString();
    const int line = next.UsedLines()[7];
    if (line < 0 || next.KeyLines()[std::size_t(line)].Unreadable)
        return "the log folder " + folderShown + " saved over " + what + " was not read as its key's value";
    return std::string();
}

// The log folder made of the input saved over the input's text (`text`:
// none where it is too large to be read), over an empty text and over a
// plain section of the settings: the last two kept in place.
inline std::string CheckInputFolder(const std::uint8_t* data, std::size_t size, const CIniText* text)
{
    static const CIniText empty(QByteArray(), CIniManager::SettingsKeys());
    static const CIniText plain(IniAloneText(CIniManager::SettingsGroup,
                                             CIniManager::SettingsAsWritten(CSystemConfig(), std::nullopt),
                                             int(CIniManager::MaxFileSize),
                                             CIniManager::ReadsBackAs(CSystemConfig()))
                                    .Text,
                                CIniManager::SettingsKeys());
    const std::wstring folder = InputFolder(data, size);
    std::string finding = CheckFolderSaved(empty, folder, true, "an empty text");
    if (finding.empty()) finding = CheckFolderSaved(plain, folder, true, "a plain section of the settings");
    if (finding.empty() && text != nullptr)
        finding = CheckFolderSaved(*text, folder, IsPlainText(text->Text()), "the file");
    return finding;
}

// Runs the input through a load and the saves. Empty, or the promise of a
// load or a save that the run broke.
inline std::string FeedSettingsText(const std::uint8_t* data, std::size_t size)
{
    // A larger file is not read: a save writes the settings alone.
    if (size > std::size_t(CIniManager::MaxFileSize)) {
        const CSystemConfig set = ChangedSettings(CSystemConfig(), size);
        const IniSaveText alone =
            IniAloneText(CIniManager::SettingsGroup, CIniManager::SettingsAsWritten(set, std::nullopt),
                         int(CIniManager::MaxFileSize), CIniManager::ReadsBackAs(set));
        if (alone.What == IniSaveText::Refused) return "the settings alone were refused";
        return CheckInputFolder(data, size, nullptr);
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

    std::string finding = CheckReadAsQtReads(text);
    if (finding.empty()) finding = CheckUnchangedSave(text, "the file");
    if (finding.empty()) finding = CheckInputFolder(data, size, &text);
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
