// The system settings and the file they live in.
#pragma once

#include "model/settings/IniText.h"

#include <QObject>
#include <QString>
#include <QStringList>

#include <optional>
#include <string>
#include <vector>

namespace Marevane {

// Read by everything that plays sound, draws or writes the battle log;
// written by the system configuration screen before it saves.
class CSystemConfig {
  public:
    CSystemConfig() = default;
    virtual ~CSystemConfig() = default;

    static CSystemConfig& GetInstance();

    // Restores the values a missing file gives; the log folder is kept.
    void SetDefaults();

    int Sound = 100; // master volume, percent
    int BGM = 80;    // music volume, percent
    int SE = 100;    // sound-effect volume, percent
    bool MuteBGM = false;
    bool MuteSE = false;
    bool OpenGL = true;
    bool Animation = true;
    std::wstring LogPath; // folder of the battle logs; empty: the working directory
    int Language = 0;     // Language: 0 default, 1 English, 2 Japanese
};

// The log folder as Qt's text, every character kept: Qt's own conversion
// of a wide string takes a leading U+FEFF for a byte order mark and drops
// it, and the folder would be another.
QString LogPathText(const std::wstring& path);

// The folder a log-folder name means, for every check of it and for the
// writer alike: a settings file written elsewhere may hold either
// separator. A folder of the name as written is that folder; else, where
// a folder stands at the name with its backslashes read as '/', that one;
// else the name as written, so that a check refuses it as named. Empty:
// the working directory.
QString MeantLogFolder(const QString& name);

// What a load of the settings found.
struct SettingsLoadResult {
    enum Outcome {
        Read,    // Unreadable: values the game could not read, each read as a missing key
        Missing, // the defaults, as the game has always started without a file
        // Not read; the defaults:
        Folder,         // a folder of the name
        NotRegularFile, // a named pipe, a socket or a device: reading might never end
        Unreadable,     // Reason: the system's words
        Oversized,      // larger than CIniManager::MaxFileSize; Size: its size
    };
    Outcome What = Missing;
    QString Reason;
    qint64 Size = 0;
    std::vector<IniKeyName> UnreadableKeys;
};

// What a save of the settings did.
struct SettingsSaveResult {
    enum Outcome {
        Saved, // the changed values set; everything else the file held is as it was
        // Saved; the file as it was kept whole beside it (KeptAs):
        SavedDroppingLines, // the old value of a changed setting ran over lines that went with it (Dropped)
        // Saved alone, the file as it was kept whole beside it (KeptAs):
        SavedAloneHiding,         // with the file's other lines the game would not read the settings back
        SavedAloneChangingOthers, // set among the file's other lines, the settings would change what other
                                  // keys read (Changed)
        SavedAloneTooLarge,       // with them it would be larger than a load reads (CIniManager::MaxFileSize)
        SavedAloneOversized,      // the file was far larger than any settings file, so it was not read
        SavedAloneUnread,         // the game could not read the file as it was (Reason: why)
        SavedAloneTooCostly,      // checking key by key that the settings, set among the file's other
                                  // lines, would change nothing else would cost far more than any
                                  // settings file (thousands of keys under a name of thousands of parts)
        // Not saved: the file is as it was. Reason: why (the system's words where the system refused).
        NotSaved,
        // Not saved: the file is read-only, and it is left as it is.
        NotSavedReadOnly,
    };
    Outcome What = NotSaved;
    QString Reason;
    QString KeptAs;
    std::vector<IniKeyName> Dropped;
    std::vector<IniKeyName> Changed;
    // Values the game could not read that the player has not been told of
    // yet: their lines are kept as they were.
    std::vector<IniKeyName> UnreadableKeys;
    explicit operator bool() const { return What != NotSaved && What != NotSavedReadOnly; }
};

// Reads and writes CSystemConfig::GetInstance() as "Marevane.ini" in the
// working directory.
class CIniManager : public QObject {
    Q_OBJECT
  public:
    // Far more than the nine keys take (about 150 bytes): a larger file is
    // no settings file, and is not read; a save never writes more.
    static constexpr qint64 MaxFileSize = 64 * 1024;

    static CIniManager& GetInstance();

    // Reads only a regular file of at most MaxFileSize bytes; anything else
    // leaves the defaults, as a missing file. The result is also kept for
    // TakeLoadNotice().
    SettingsLoadResult Load();
    // What the player is told of a load, naming the file: why the game
    // started on the defaults; empty when it read the file or found none.
    QString DescribeLoad(const SettingsLoadResult& result) const;
    // The description of the last load, once: the start shows it when the
    // window stands.
    QString TakeLoadNotice();
    // Writes the values that changed where Qt's reader takes them from,
    // adds the keys the file lacks, and keeps everything else the file
    // held: every other key with the text it held, every other byte (model/settings/
    // IniText.h). Where a changed value's old text ran over lines, they go
    // and the file as it was is kept whole beside it (model/FileSave.h:
    // KeepFileBeside); where the text would hide the settings from the next
    // load, be larger than it reads, where the file cannot be read, or
    // where telling its keys apart one by one would cost far more than any
    // settings file, the file holds the settings alone and what it held is
    // kept whole beside it; or nothing is saved. The file is written whole
    // or not at all where its folder allows (model/FileSave.h: through a
    // link to the file it names, keeping its permissions, never over a
    // read-only file).
    SettingsSaveResult Save();
    // What the player is told of a save, naming the file: what became of
    // it; empty when everything was saved.
    QString DescribeSave(const SettingsSaveResult& result) const;

    // The file's text as Load and Save read and write it, apart from the
    // file itself (the settings fuzzer runs them too).
    static const char* const SettingsGroup;
    // "SystemConfig/Sound" and the rest, in the order a load asks for them.
    static QStringList SettingsKeys();
    // The settings as a load reads them from `text` (read for SettingsKeys()):
    // a key that is missing, or whose value the game could not read, reads as
    // 0, false or empty; a log path with an unquoted comma is taken as
    // written. Empty, or why the text could not be read.
    static QString ReadSettings(const CIniText& text, CSystemConfig& config);
    // The nine keys as a save writes them, in the order a load asks for
    // them; changed where `config` differs from `was`, the file's reading
    // (none: all of them).
    static std::vector<IniSetting> SettingsAsWritten(const CSystemConfig& config,
                                                     const std::optional<CSystemConfig>& was);
    // Whether a load of a text gives `config`, volumes as a load clamps them.
    static IniReadsBack ReadsBackAs(const CSystemConfig& config);

    // Another file, for tests; an empty path restores the default.
    void SetFilePath(const QString& path);
    QString GetFilePath() const;

    static const char* const DefaultFileName;

  private:
    CIniManager() = default;

    QString m_filePath;
    SettingsLoadResult m_lastLoad;
    std::vector<IniKeyName> m_toldUnreadable; // of this file, at its load or a save
};

} // namespace Marevane
