// Ini text by Qt's rules, without Qt's writer. Qt's ini writer renames a
// cut file into place when the disk is full and still reports no error,
// and it rewrites the whole file from what it parsed, comments lost; so
// the text is written here, line by line, and Qt only reads it, from
// memory.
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

// `text` with each key of `values` set in `group` to its value, given as
// it stands in the file (IniEscapedString for a string). Every line of
// such a key takes the new value where it stands, with its spelling,
// blanks and any comment after it; a key the text lacks is added at the
// end of the group's first section, or in a new section at the end. All
// else is kept byte for byte.
QByteArray IniWithValues(const QByteArray& text, const QString& group,
                         const std::vector<std::pair<QString, QByteArray>>& values);

// Runs `read` on Qt's settings reader over `text`, held in memory: the
// reader never opens the file itself (it may have changed since it was
// read, or become a pipe) and never takes a parse it keeps from another
// text. Empty, or why the text could not be handed to Qt.
QString ReadIniText(const QByteArray& text, const std::function<void(QSettings&)>& read);

} // namespace Marevane
