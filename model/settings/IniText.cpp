#include "model/settings/IniText.h"

#include <QSettings>
#include <QStringList>

#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>

#include <cctype>

namespace Marevane {

namespace {

bool IsSpace(char c)
{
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
    start = pos;
    while (start < size && IsSpace(text.at(start))) ++start;
    int i = start;
    while (i < size) {
        const char c = text.at(i++);
        if (c == '=') {
            if (!inQuotes && equals == -1) equals = i - 1;
        } else if (c == '\n' || c == '\r') {
            if (i == start + 1) {
                ++start;
            } else if (!inQuotes) {
                --i;
                break;
            }
        } else if (c == '\\') {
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
            if (i == start + 1) {
                while (i < size && text.at(i) != '\n' && text.at(i) != '\r') ++i;
                while (i < size && IsSpace(text.at(i))) ++i;
                start = i;
            } else if (!inQuotes) {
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
        if (c != '%' || i == key.size() - 1) {
            result += QLatin1Char(c);
            ++i;
            continue;
        }
        int first = i + 1;
        int digits = 2;
        if (key.at(first) == 'U') {
            ++first;
            digits = 4;
        }
        bool ok = false;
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
    const auto flush = [&] {
        result += QString::fromUtf8(run);
        run.clear();
    };
    skipBlanks();
    while (i < size) {
        const char c = raw.at(i++);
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
        if (!known && e == 'x') {
            int end = i;
            while (end < size && std::isxdigit(static_cast<unsigned char>(raw.at(end)))) ++end;
            if (end > i) result += QChar(static_cast<ushort>(raw.mid(i, end - i).toUInt(nullptr, 16)));
            i = end;
        } else if (!known && e >= '0' && e <= '7') {
            uint code = static_cast<uint>(e - '0');
            while (i < size && raw.at(i) >= '0' && raw.at(i) <= '7')
                code = (code << 3) + static_cast<uint>(raw.at(i++) - '0');
            result += QChar(static_cast<ushort>(code));
        } else if (!known && (e == '\n' || e == '\r')) {
            if (i < size && (raw.at(i) == '\n' || raw.at(i) == '\r') && raw.at(i) != e) ++i;
        }
        kept = result.size();
    }
    flush();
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

// One logical line as Qt's reader takes it.
struct Line {
    int Start = 0;
    int Length = 0;
    int Equals = -1; // of the key and its value; -1: none
    bool IsSection = false;
    QString Section; // a key's section: empty (General) or "Name/"
};

// Visits the logical lines of `text`, sections and keys, in order.
template <typename Visit> void ForEachLine(const QByteArray& text, Visit visit)
{
    Line line;
    int pos = text.startsWith("\xEF\xBB\xBF") ? 3 : 0;
    while (NextLine(text, pos, line.Start, line.Length, line.Equals)) {
        line.IsSection = text.at(line.Start) == '[';
        if (line.IsSection) {
            const int close = text.indexOf(']', line.Start);
            const QByteArray name = (close == -1 || close >= line.Start + line.Length
                                         ? text.mid(line.Start + 1, line.Length - 1)
                                         : text.mid(line.Start + 1, close - line.Start - 1))
                                        .trimmed();
            if (name.compare("general", Qt::CaseInsensitive) == 0) {
                line.Section.clear();
            } else {
                line.Section = name.compare("%general", Qt::CaseInsensitive) == 0
                                   ? QString::fromLatin1(name.mid(1))
                                   : UnescapedKey(name);
                line.Section += QLatin1Char('/');
            }
        }
        visit(static_cast<const Line&>(line));
    }
}

// The whole key a key line sets ("Group/Key").
QString KeyOf(const QByteArray& text, const Line& line)
{
    int keyEnd = line.Equals;
    while (keyEnd > line.Start && (text.at(keyEnd - 1) == ' ' || text.at(keyEnd - 1) == '\t')) --keyEnd;
    return NormalizedKey(line.Section + UnescapedKey(text.mid(line.Start, keyEnd - line.Start)));
}

// Past the end of the physical line that holds `pos`: a comment after a
// logical line belongs to it.
int LineEnd(const QByteArray& text, int pos)
{
    while (pos < text.size() && text.at(pos) != '\n' && text.at(pos) != '\r') ++pos;
    if (pos < text.size() && text.at(pos) == '\r') ++pos;
    if (pos < text.size() && text.at(pos) == '\n') ++pos;
    return pos;
}

bool IsBlank(char c)
{
    return c == ' ' || c == '\t';
}

} // namespace

std::optional<QString> IniStringValue(const QByteArray& text, const QString& key)
{
    const QString wanted = NormalizedKey(key);
    std::optional<QString> found;
    ForEachLine(text, [&](const Line& line) {
        if (line.IsSection || line.Equals == -1 || KeyOf(text, line) != wanted) return;
        found = UnescapedString(text.mid(line.Equals + 1, line.Start + line.Length - line.Equals - 1));
    });
    return found;
}

QByteArray IniEscapedString(const QString& value)
{
    // As Qt's writer: an escape by number runs on while hex digits follow,
    // so a digit right after one is escaped too.
    const QString text = value.contains(QChar(0))             ? QStringLiteral("@String(%1)").arg(value)
                         : value.startsWith(QLatin1Char('@')) ? QLatin1Char('@') + value
                                                              : value;
    QByteArray result;
    bool needsQuotes = false;
    bool escapeNextIfDigit = false;
    for (const QChar c : text) {
        const ushort u = c.unicode();
        if (u == ';' || u == ',' || u == '=') needsQuotes = true;
        if (escapeNextIfDigit && u < 0x80 && std::isxdigit(u)) {
            result += "\\x" + QByteArray::number(u, 16);
            continue;
        }
        escapeNextIfDigit = false;
        switch (u) {
        case '\0':
            result += "\\0";
            escapeNextIfDigit = true;
            break;
        case '\a':
            result += "\\a";
            break;
        case '\b':
            result += "\\b";
            break;
        case '\f':
            result += "\\f";
            break;
        case '\n':
            result += "\\n";
            break;
        case '\r':
            result += "\\r";
            break;
        case '\t':
            result += "\\t";
            break;
        case '\v':
            result += "\\v";
            break;
        case '"':
        case '\\':
            result += '\\';
            result += static_cast<char>(u);
            break;
        default:
            if (u <= 0x1F || u >= 0x7F) {
                result += "\\x" + QByteArray::number(u, 16);
                escapeNextIfDigit = true;
            } else {
                result += static_cast<char>(u);
            }
        }
    }
    if (needsQuotes || (!result.isEmpty() && (result.front() == ' ' || result.back() == ' '))) {
        result.prepend('"');
        result += '"';
    }
    return result;
}

QByteArray IniWithValues(const QByteArray& text, const QString& group,
                         const std::vector<std::pair<QString, QByteArray>>& values)
{
    struct Edit {
        int From;
        int To;
        QByteArray Bytes;
    };
    std::vector<Edit> edits;
    std::vector<bool> present(values.size(), false);
    const QString section = NormalizedKey(group) + QLatin1Char('/');
    enum { Before, Inside, After } first = Before;
    int sectionEnd = -1; // past the last line of the group's first section
    ForEachLine(text, [&](const Line& line) {
        const int end = line.Start + line.Length;
        if (line.IsSection) {
            if (first == Inside) first = After;
            if (first == Before && line.Section == section) first = Inside;
        }
        if (first == Inside) sectionEnd = LineEnd(text, end);
        if (line.IsSection || line.Equals == -1) return;
        // Only the group's sections: Qt looks for a group's key there alone
        // (a spelling such as "Group\Key" in the general section is seen
        // only by a reader of every key).
        if (line.Section != section) return;
        const QString key = KeyOf(text, line);
        for (std::size_t i = 0; i < values.size(); ++i) {
            if (key != section + NormalizedKey(values[i].first)) continue;
            // The value alone is replaced; its blanks and comment stay.
            int from = line.Equals + 1;
            while (from < end && IsBlank(text.at(from))) ++from;
            int to = end;
            while (to > from && IsBlank(text.at(to - 1))) --to;
            edits.push_back({from, to, values[i].second});
            present[i] = true;
        }
    });

    const auto endsLine = [](const QByteArray& bytes) {
        return bytes.isEmpty() || bytes.endsWith('\n') || bytes.endsWith('\r');
    };
    QByteArray added;
    for (std::size_t i = 0; i < values.size(); ++i) {
        if (!present[i]) added += values[i].first.toUtf8() + '=' + values[i].second + '\n';
    }
    if (sectionEnd >= 0 && !added.isEmpty()) {
        if (!endsLine(text.left(sectionEnd))) added.prepend('\n');
        edits.push_back({sectionEnd, sectionEnd, added});
        std::stable_sort(edits.begin(), edits.end(),
                         [](const Edit& a, const Edit& b) { return a.From < b.From; });
    }
    QByteArray result;
    int copied = 0;
    for (const Edit& edit : edits) {
        result += text.mid(copied, edit.From - copied);
        result += edit.Bytes;
        copied = edit.To;
    }
    result += text.mid(copied);
    if (sectionEnd < 0) {
        // A section of its own, after a blank line as Qt writes them.
        if (!endsLine(result)) result += '\n';
        if (!result.isEmpty()) result += '\n';
        result += '[' + group.toUtf8() + "]\n" + added;
    }
    return result;
}

QString ReadIniText(const QByteArray& text, const std::function<void(QSettings&)>& read)
{
    const int fd = memfd_create("Marevane.ini", MFD_CLOEXEC);
    if (fd < 0) return qt_error_string(errno);
    int error = 0;
    for (int written = 0; written < text.size() && error == 0;) {
        const ssize_t done =
            write(fd, text.constData() + written, static_cast<std::size_t>(text.size() - written));
        if (done > 0) {
            written += static_cast<int>(done);
        } else if (done == 0 || errno != EINTR) {
            error = done == 0 ? ENOSPC : errno;
        }
    }
    // Qt keeps a parsed file per path and parses it again only when its size
    // or time differs; descriptors' paths come back, so each text has a time
    // of its own.
    static std::atomic<time_t> stamp{0};
    const timespec times[2] = {{0, UTIME_OMIT}, {++stamp, 0}};
    if (error == 0 && futimens(fd, times) != 0) error = errno;
    if (error == 0) {
        QSettings settings(QStringLiteral("/proc/self/fd/%1").arg(fd), QSettings::IniFormat);
        if (settings.status() == QSettings::AccessError) {
            error = EACCES;
        } else {
            read(settings);
        }
    }
    close(fd);
    return error == 0 ? QString() : qt_error_string(error);
}

} // namespace Marevane
