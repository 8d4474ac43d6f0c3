/*
 * Finds one key's value in ini text by splitting the text into logical lines the way Qt's ini
 * reader does, while keeping commas inside the string. IniStringValue calls NextLine over the
 * bytes and tracks the current section from bracketed lines. It unescapes each key with
 * UnescapedKey and compares keys after NormalizedKey folds their slashes. The matching value is
 * unescaped with UnescapedString. Each match overwrites the one before it, so the key's last line
 * is what comes back.
 */
#include "model/settings/IniValue.h"

#include <QStringList>

#include <cctype>

namespace Marevane {

namespace {

bool IsSpace(char c)
{
    // Only these four bytes count as blanks; a form feed or a vertical tab stays part of the line.
    return c == ' ' || c == '\t' || c == '\n' || c == '\r';
}

// One logical line from `pos` on, delimited as Qt delimits it: a quoted
// part or a backslash may carry it over a line end, an unquoted ';' ends it
// (and a line that starts with one is a comment). False at the end.
bool NextLine(const QByteArray& text, int& pos, int& start, int& length, int& equals)
{
    const int size = text.size();
    bool inQuotes = false;
    equals = -1;
    // Blanks before the line, line ends included, are skipped, so empty lines between entries
    // never make a line of their own.
    start = pos;
    while (start < size && IsSpace(text.at(start))) ++start;
    int i = start;
    while (i < size) {
        const char c = text.at(i++);
        if (c == '=') {
            // Only the first unquoted '=' splits key from value: "a=b=c" gives key "a" and value
            // "b=c".
            if (!inQuotes && equals == -1) equals = i - 1;
        } else if (c == '\n' || c == '\r') {
            if (i == start + 1) {
                // A line end met right at the start is still leading space, so start moves past it
                // instead of ending an empty line.
                ++start;
            } else if (!inQuotes) {
                // The index steps back onto the line end, so the next call begins on it and skips
                // it as leading space.
                --i;
                break;
            }
        } else if (c == '\\') {
            // The byte after a backslash is taken unseen, so an escaped quote, ';' or line end
            // never ends the line or toggles quoting; a CR LF or LF CR pair after it is swallowed
            // as one continuation.
            if (i < size) {
                const char next = text.at(i++);
                if (i < size) {
                    const char after = text.at(i);
                    if ((next == '\n' && after == '\r') || (next == '\r' && after == '\n')) ++i;
                }
            }
        } else if (c == '"') {
            inQuotes = !inQuotes;
        } else if (c == ';') {
            // A ';' that opens the line makes that line a comment: it is skipped along with the
            // blanks after it, and the line starts again from there.
            if (i == start + 1) {
                while (i < size && text.at(i) != '\n' && text.at(i) != '\r') ++i;
                while (i < size && IsSpace(text.at(i))) ++i;
                start = i;
            } else if (!inQuotes) {
                // An unquoted ';' later in the line ends it; pos stays on the ';', and the next
                // call reads it as the first byte of a comment line.
                --i;
                break;
            }
        }
    }
    pos = i;
    length = i - start;
    return length > 0;
}

// A key or section name: %XX and %UXXXX escapes, '\' for '/'.
QString UnescapedKey(const QByteArray& key)
{
    QString result;
    for (int i = 0; i < key.size();) {
        const char c = key.at(i);
        if (c == '\\') {
            result += QLatin1Char('/');
            ++i;
            continue;
        }
        // A '%' that is the last byte stays literal, and every other byte is taken as Latin-1, one
        // character each.
        if (c != '%' || i == key.size() - 1) {
            result += QLatin1Char(c);
            ++i;
            continue;
        }
        int first = i + 1;
        int digits = 2;
        // %U takes four hex digits and a plain % takes two, so "%41" gives 'A'.
        if (key.at(first) == 'U') {
            ++first;
            digits = 4;
        }
        bool ok = false;
        // With too few bytes left or non-hex digits, ok stays false: the '%' is kept literally,
        // and the bytes after it are read as ordinary characters.
        const uint code = first + digits <= key.size() ? key.mid(first, digits).toUInt(&ok, 16) : 0;
        if (!ok) {
            result += QLatin1Char('%');
            ++i;
            continue;
        }
        result += QChar(static_cast<ushort>(code));
        i = first + digits;
    }
    return result;
}

// The same key however many slashes join or surround its parts.
QString NormalizedKey(const QString& key)
{
    // "/SystemConfig//LogPath/" and "SystemConfig/LogPath" both become "SystemConfig/LogPath".
    return key.split(QLatin1Char('/'), Qt::SkipEmptyParts).join(QLatin1Char('/'));
}

// A value as Qt unescapes a string, commas kept: leading blanks skipped,
// trailing ones cut unless the value was quoted, a closing quote skips the
// blanks after it; C escapes, \x hex and octal; UTF-8 text.
QString UnescapedString(const QByteArray& raw)
{
    static const char escapes[][2] = {{'a', '\a'}, {'b', '\b'},  {'f', '\f'}, {'n', '\n'},
                                      {'r', '\r'}, {'t', '\t'},  {'v', '\v'}, {'"', '"'},
                                      {'?', '?'},  {'\'', '\''}, {'\\', '\\'}};
    const int size = raw.size();
    QString result;
    QByteArray run;
    int i = 0;
    int kept = 0; // escaped characters are never cut as trailing blanks
    bool inQuotes = false;
    bool quoted = false;
    const auto skipBlanks = [&] {
        while (i < size && (raw.at(i) == ' ' || raw.at(i) == '\t')) ++i;
    };
    // Plain bytes gather in run and are decoded as UTF-8 together, so a multi-byte character is
    // decoded whole between escapes.
    const auto flush = [&] {
        result += QString::fromUtf8(run);
        run.clear();
    };
    skipBlanks();
    while (i < size) {
        const char c = raw.at(i++);
        // Quotes are dropped from the result, and a closing quote skips the blanks after it: "a"
        // b gives "ab".
        if (c == '"') {
            flush();
            quoted = true;
            inQuotes = !inQuotes;
            if (!inQuotes) skipBlanks();
            continue;
        }
        if (c != '\\') {
            run += c;
            continue;
        }
        flush();
        // A backslash as the last byte is dropped.
        if (i >= size) break;
        const char e = raw.at(i++);
        bool known = false;
        for (const auto& escape : escapes) {
            if (e == escape[0]) {
                result += QLatin1Char(escape[1]);
                known = true;
                break;
            }
        }
        // \x takes every hex digit that follows, not a fixed count, and adds nothing when none
        // follows. An escape letter that is not known and not a digit adds nothing.
        if (!known && e == 'x') {
            int end = i;
            while (end < size && std::isxdigit(static_cast<unsigned char>(raw.at(end)))) ++end;
            if (end > i) result += QChar(static_cast<ushort>(raw.mid(i, end - i).toUInt(nullptr, 16)));
            i = end;
        } else if (!known && e >= '0' && e <= '7') {
            // Octal takes as many digits 0 to 7 as follow: "\101" gives 'A'.
            uint code = static_cast<uint>(e - '0');
            while (i < size && raw.at(i) >= '0' && raw.at(i) <= '7')
                code = (code << 3) + static_cast<uint>(raw.at(i++) - '0');
            result += QChar(static_cast<ushort>(code));
        } else if (!known && (e == '\n' || e == '\r')) {
            // A backslash before a line end continues the line: the end is dropped, together with
            // one paired CR or LF after it.
            if (i < size && (raw.at(i) == '\n' || raw.at(i) == '\r') && raw.at(i) != e) ++i;
        }
        kept = result.size();
    }
    flush();
    // Only an unquoted value loses trailing blanks, and only those after the last escape: a\x20
    // followed by a blank gives "a" and one blank.
    if (!quoted) {
        int end = result.size();
        while (end > kept &&
               (result.at(end - 1) == QLatin1Char(' ') || result.at(end - 1) == QLatin1Char('\t')))
            --end;
        result.truncate(end);
    }
    // Qt's marks of typed values in text: "@@" stands for "@".
    if (result.startsWith(QLatin1String("@String(")) && result.endsWith(QLatin1Char(')')))
        return result.mid(8, result.size() - 9);
    if (result.startsWith(QLatin1String("@@"))) return result.mid(1);
    return result;
}

} // namespace

std::optional<QString> IniStringValue(const QByteArray& text, const QString& key)
{
    const QString wanted = NormalizedKey(key);
    std::optional<QString> found;
    QString section;
    // When the text starts with these three bytes, reading begins after them.
    int pos = text.startsWith("\xEF\xBB\xBF") ? 3 : 0;
    int start = 0;
    int length = 0;
    int equals = -1;
    while (NextLine(text, pos, start, length, equals)) {
        // A line starting with '[' names a section. The name ends at the first ']' within the
        // line, or at the line's end when there is none.
        if (text.at(start) == '[') {
            const int close = text.indexOf(']', start);
            const QByteArray name =
                (close == -1 || close >= start + length ? text.mid(start + 1, length - 1)
                                                        : text.mid(start + 1, close - start - 1))
                    .trimmed();
            // A section named general, in any case, is the top level, and its keys take no prefix.
            // "%general" becomes the group "general/".
            if (name.compare("general", Qt::CaseInsensitive) == 0) {
                section.clear();
            } else {
                section = name.compare("%general", Qt::CaseInsensitive) == 0
                              ? QString::fromLatin1(name.mid(1))
                              : UnescapedKey(name);
                section += QLatin1Char('/');
            }
            continue;
        }
        if (equals == -1) continue;
        int keyEnd = equals;
        while (keyEnd > start && (text.at(keyEnd - 1) == ' ' || text.at(keyEnd - 1) == '\t')) --keyEnd;
        if (NormalizedKey(section + UnescapedKey(text.mid(start, keyEnd - start))) != wanted) continue;
        // Each match overwrites the one before, so the last line of the key wins. The value runs
        // from just after '=' to the line's end.
        found = UnescapedString(text.mid(equals + 1, start + length - equals - 1));
    }
    return found;
}

} // namespace Marevane
