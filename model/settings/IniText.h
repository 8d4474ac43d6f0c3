// Ini text by Qt's rules, without Qt's writer. Qt's ini writer renames a
// cut file into place when the disk is full and still reports no error,
// and it rewrites the whole file from what it parsed, comments lost; so
// the text is written here, line by line, and Qt only reads it, from
// memory. Qt's reader is the one judge of what a text holds and of which
// line holds a key: the lines are delimited here exactly as it delimits
// them, the line it takes a key from is the one it answers for, and a text
// is written only once it has read it back.
#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <functional>
#include <map>
#include <optional>
#include <vector>

class QSettings;

namespace Marevane {

// A key as the player is told of it.
struct IniKeyName {
    QString Group; // as written; "General" for the keys before any section
    QString Key;   // as written
    bool operator==(const IniKeyName& other) const { return Group == other.Group && Key == other.Key; }
};

// One line of a key and its value, as Qt's reader delimits it.
struct IniKeyLine {
    int Start = 0; // the logical line, which a quote or a backslash may carry over line ends
    int End = 0;
    int Equals = 0;    // its '=': Qt's reader takes the value from after it to the line's end
    int ValueFrom = 0; // the value without the blanks around it: what a save replaces
    int ValueTo = 0;
    int Section = -1;        // the section it stands in (CIniText::Sections()); -1: before any
    bool Unreadable = false; // a used key's value the game could not read
};

// One section's header line.
struct IniSection {
    int Start = 0; // the logical line
    int Length = 0;
    int NameFrom = 0; // its name as written, without the blanks around it
    int NameTo = 0;
    // The section as Qt's reader names its keys: empty (General) or
    // "Name/". Sections of one name share it.
    QString Path;
};

class CIniText;

// Long names as Qt's reader is handed them where it is asked for every key
// of a text: each part of a key's name between slashes that is longer than
// `longestKept` (a section's name, say, of thousands of letters) is given
// a short name of its own ("~1", ...) that no name of the texts holds. Qt
// names every key of a section by the section's name and its own, so a
// long name under which a file holds thousands of keys would take
// gigabytes; renamed part by part, every key is told from every other
// exactly as before, and found by the same lookups.
class CIniAliases {
  public:
    CIniAliases() = default;
    explicit CIniAliases(const std::vector<const CIniText*>& texts, int longestKept = 63);
    // `name` with its long parts renamed, and back.
    QString Applied(const QString& name) const;
    QString Original(const QString& name) const;
    bool IsEmpty() const { return m_aliases.empty(); }

  private:
    std::map<QString, QString> m_aliases;
};

// An ini text as Qt's reader takes it, read for the keys the game uses.
// Qt's reader turns a typed value ("@Variant(...)", "@DateTime(...)") into
// a value as it parses a section: a count it reserves for, a type it looks
// up by name, a time zone it opens a file for. So Qt is handed no value of
// a key the game does not use: it is asked which lines hold which keys
// with every value replaced by the number of its line, and each value the
// game uses alone, as Qt's reader delimits it, only where reading it can
// take nothing beyond its own bytes. Every other value is known by its
// text alone. A key line holds offsets and its section's index, its name
// made when asked for; a section holds its path too, built when the text
// is read.
class CIniText {
  public:
    // `used`: the keys the game reads ("Group/Key"), in the order it asks
    // for them (the order Qt parses sections in follows it, and with it
    // which of two spellings of a key wins).
    CIniText(QByteArray text, QStringList used);

    const QByteArray& Text() const { return m_text; }
    const std::vector<IniKeyLine>& KeyLines() const { return m_lines; }
    const std::vector<IniSection>& Sections() const { return m_sections; }
    const QStringList& Used() const { return m_used; }
    // Why Qt's reader could not read the text; empty when it could.
    const QString& Error() const { return m_error; }
    // For each used key, the key line Qt's reader takes it from (an index
    // into KeyLines()), or -1; and its value, invalid where no line holds
    // it or the game could not read it.
    const std::vector<int>& UsedLines() const { return m_usedLines; }
    const std::vector<QVariant>& UsedValues() const { return m_usedValues; }
    // The used keys whose values the game could not read, in the text's order.
    std::vector<IniKeyName> Unreadable() const;
    // A key line's key as the player wrote it.
    IniKeyName Name(int line) const;
    // A key line's value as Qt's reader takes it: all from after its '=' to
    // the line's end, the blanks after a quote included.
    QByteArray Value(int line) const;

    // The key line Qt's reader takes each of `keys` from, asked in this
    // order, or -1. Nothing where the text could not be read, or Qt's reader
    // delimits its values otherwise than they were delimited here (`error`:
    // why).
    std::optional<std::vector<int>> LinesRead(const QStringList& keys, QString* error = nullptr) const;
    // Every key Qt's reader finds but the used ones, renamed by `aliases`,
    // with the key line it takes its value from (-1: Qt's reader gives the
    // key no value). The same text reads as the same value, so a save must
    // keep each one's Value(). Nothing where the text could not be read, Qt's
    // reader delimits its values otherwise than they were delimited here, or
    // asking Qt for every key would cost far more than the text's bytes
    // (`error`: why).
    using OtherKeys = std::map<QString, int>;
    std::optional<OtherKeys> OtherValues(const CIniAliases& aliases, QString* error = nullptr) const;
    // Whether asking Qt's reader for every key would cost far more than any
    // settings file does (thousands of keys under a section's name of
    // thousands of parts), and the reason told of it.
    bool TooCostlyToTellApart(const CIniAliases& aliases) const;
    static QString TooCostlyReason();
    // The value of a key line as a string, commas kept: Qt's reader takes an
    // unquoted comma for a list separator, so a path written by hand with a
    // comma in it ("logs,old") would come back as a list.
    QString StringValue(int line) const;

  private:
    // The text with every value replaced by the number of its line, and
    // the long parts of names renamed by `aliases`.
    QByteArray LineNumbered(const CIniAliases& aliases = CIniAliases()) const;

    QByteArray m_text;
    QStringList m_used;
    std::vector<IniKeyLine> m_lines;
    std::vector<IniSection> m_sections;
    QString m_error;
    std::vector<int> m_usedLines;
    std::vector<QVariant> m_usedValues;
};

// Whether reading a value (as CIniText::Value gives it) takes Qt's reader
// nothing beyond its own text: where the value, or an item of the list it
// is to Qt, starts with "@DateTime(" or "@Variant(" and ends with ')', the
// reader decodes it, and only a number, a truth value, a character, text
// or bytes its stream holds whole are read here.
bool IniValueReadsByItsText(const QByteArray& value);

// A string value as Qt's writer puts it in an ini file (no codec: what is
// not ASCII is escaped): quoted where it holds ';', ',' or '=' or starts
// or ends with a blank, "@" doubled at its start, and a string with a NUL
// in it marked as a string.
QByteArray IniEscapedString(const QString& value);

// One key of a group as a save writes it.
struct IniSetting {
    QString Key;
    QByteArray Text; // the value as the file holds it (IniEscapedString for a string)
    // The value differs from the one the text gives: an unchanged key keeps
    // every byte of its line.
    bool Changed = true;
};

// `text` with `settings` set in `group`. A changed key takes its new value
// on the line Qt's reader takes it from (`lines`, as LinesRead gives them
// for the group's keys), where it stands, with its spelling, blanks and any
// comment after it; the keys no line holds are added, in the order of
// their names, after the last line of the group's first section, or,
// without one, in a section of the group at the end. Added lines take the text's own line end and never join
// a line that runs on to the end (a quote left open, a backslash before the end): they go before it. All else
// is kept byte for byte. `dropped`: the keys whose old value ran over more than one line, which go with it.
QByteArray IniWithValues(const CIniText& text, const std::vector<int>& lines, const QString& group,
                         const std::vector<IniSetting>& settings, std::vector<IniKeyName>* dropped = nullptr);

// Runs `read` on Qt's settings reader over `text`, held in memory (no file,
// no /proc, nothing written), its strings read as UTF-8: the reader never
// opens the file itself (it may have changed since it was read, or become
// a pipe) and never takes a parse it keeps from another text. An exception
// from the reader is caught. Empty, or why the text could not be read.
// Only CIniText's texts are to be handed to it: they hold no value that
// reading could make Qt open, reserve or look up anything for.
QString ReadIniText(const QByteArray& text, const std::function<void(QSettings&)>& read);

// Whether the game's own load of a text gives the settings as they are set.
using IniReadsBack = std::function<bool(const CIniText&)>;

// The text a save writes.
struct IniSaveText {
    enum Outcome {
        KeepsAll,   // the old text with the settings set: every other key reads as it did, every other byte
                    // stays
        DropsLines, // so, but a changed value's old text ran over lines that go with it (Dropped)
        // The settings alone; the old text is to be kept elsewhere:
        AloneTooLarge,      // with the rest the text would be larger than the most a load reads
        AloneHides,         // with the rest, the settings would not read back as they were set
        AloneChangesOthers, // with the rest, other keys would not read as they did (Changed)
        AloneUnread,        // the old text could not be read (Error)
        AloneTooCostly,     // telling every key of the texts apart would cost too much (Error)
        AloneAsked,         // the old text is not to be kept at all (IniAloneText)
        Refused,            // no text: the settings alone would not do either (Error)
    };
    Outcome What = Refused;
    QByteArray Text;
    QString Error;
    std::vector<IniKeyName> Dropped;
    std::vector<IniKeyName> Changed;    // keys that would have read otherwise, where they are known
    std::vector<IniKeyName> Unreadable; // used values the game could not read, kept as they were
    bool Alone() const { return What >= AloneTooLarge && What <= AloneAsked; }
};

// The old text with the settings set (IniWithValues), judged by Qt's
// reader: the settings must read back, and every other key must hold the
// same text it held in `old` (CIniText::OtherValues). Where that fails, or
// the text would be larger than `maxSize`, or `old` cannot be read, the
// settings alone (IniAloneText). `old` is read for the settings' keys.
IniSaveText IniTextToSave(const CIniText& old, const QString& group, const std::vector<IniSetting>& settings,
                          int maxSize, const IniReadsBack& readsBack);
// The settings alone, in a section of the group, checked as above.
IniSaveText IniAloneText(const QString& group, const std::vector<IniSetting>& settings, int maxSize,
                         const IniReadsBack& readsBack);

} // namespace Marevane
