// Ini text by Qt's rules, without Qt's writer. Qt's ini writer renames a
// cut file into place when the disk is full and still reports no error,
// and it rewrites the whole file from what it parsed, comments lost; so
// the text is written here, line by line, and Qt only reads it, from
// memory. Qt's reader is the one judge of what a text holds: the lines
// are delimited here exactly as it delimits them, and a text is written
// only once it has read it back.
#pragma once

#include <QByteArray>
#include <QString>

#include <functional>
#include <optional>
#include <utility>
#include <vector>

class QSettings;

namespace Marevane {

// The value of `key` ("Group/Key") in the ini text, read by Qt's rules
// (the last line of the key wins; sections, comments, quotes, escapes and
// continued lines as Qt reads them), except that commas are part of the
// string: Qt's ini reader takes an unquoted comma for a list separator, so
// a path written by hand with a comma in it ("logs,old") would come back as
// a list. Nothing when the text holds no such key.
std::optional<QString> IniStringValue(const QByteArray& text, const QString& key);

// A string value as Qt's writer puts it in an ini file (no codec: what is
// not ASCII is escaped): quoted where it holds ';', ',' or '=' or starts
// or ends with a blank, "@" doubled at its start, and a string with a NUL
// in it marked as a string.
QByteArray IniEscapedString(const QString& value);

// Keys of one group with their values, each as it stands in the file
// (IniEscapedString for a string).
using IniValues = std::vector<std::pair<QString, QByteArray>>;

// `text` with each key of `values` set in `group`. Every line of such a
// key takes the new value where it stands, with its spelling, blanks and
// any comment after it. A key the text lacks is added after the last line
// of the group's first section; without one, a section of the group is
// added at the end. Added lines take the text's own line end and never
// join a line that runs on to the end (a quote left open, a backslash
// before the end): they go before it. All else is kept byte for byte.
QByteArray IniWithValues(const QByteArray& text, const QString& group, const IniValues& values);

// Runs `read` on Qt's settings reader over `text`, held in memory (no file,
// no /proc, nothing written), its strings read as UTF-8: the reader never
// opens the file itself (it may have changed since it was read, or become
// a pipe) and never takes a parse it keeps from another text. Empty, or
// why the text could not be handed to Qt.
QString ReadIniText(const QByteArray& text, const std::function<void(QSettings&)>& read);

// The text a save writes over a file that held `old`.
struct IniSaveText {
    enum Outcome {
        KeepsAll, // `old` with the values set; every other key reads as it did, every other byte stays
        TooLarge, // that text would be larger than the most a load reads
        Hides,    // Qt would not read that text as `old` with the values set
    };
    Outcome What = KeepsAll;
    QByteArray Text; // IniWithValues(old, ...)
    QString Error;   // Qt could not be given a text
};

// IniWithValues(old, group, values), judged by Qt's reader: `readsBack`
// tells whether a fresh reading of a text (the caller's own load of the
// values, given the reader and the text) gives the values as set, and
// every other key must read as it read in `old`, by a rule that holds for
// every value Qt stores (a NaN equals itself).
IniSaveText IniTextToSave(const QByteArray& old, const QString& group, const IniValues& values, int maxSize,
                          const std::function<bool(QSettings&, const QByteArray&)>& readsBack);

} // namespace Marevane
