// One value of an ini file read as a single string. Qt's ini reader takes an
// unquoted comma for a list separator, so a path written by hand with a
// comma in it ("logs,old") comes back as a list; Qt's own writer quotes it.
#pragma once

#include <QByteArray>
#include <QString>

#include <optional>

namespace Marevane {

// The value of `key` ("Group/Key") in the ini text, read by Qt's rules
// (the last line of the key wins; sections, comments, quotes, escapes and
// continued lines as Qt reads them), except that commas are part of the
// string. Nothing when the text holds no such key.
std::optional<QString> IniStringValue(const QByteArray& text, const QString& key);

} // namespace Marevane
