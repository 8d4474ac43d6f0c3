#include "model/settings/IniText.h"

#include <QCoreApplication>
#include <QDataStream>
#include <QHashFunctions>
#include <QResource>
#include <QSettings>
#include <QStringList>
#include <QVariantMap>

#include <algorithm>
#include <atomic>
#include <cctype>

namespace Marevane {

namespace {

bool IsSpace(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\r';
}

// One logical line from `pos` on, delimited as Qt delimits it: a quoted
// part or a backslash may carry it over a line end, an unquoted ';' ends it
// (and a line that starts with one is a comment). False at the end. `open`:
// it ran to the end of the text still carried on (in quotes, or after a
// backslash that took a line end or nothing), so any text after it would
// join it.
bool NextLine(const QByteArray& text, int& pos, int& start, int& length, int& equals, bool& open)
{
    const int size = text.size();
    bool inQuotes = false;
    bool ended = false;
    int carriedTo = -1; // past a backslash that took a line end, or the text's end
    equals = -1;
    start = pos;
    while (start < size && IsSpace(text.at(start))) ++start;
    int i = start;
    while (i < size && !ended) {
        const char c = text.at(i++);
        if (c == '=') {
            if (!inQuotes && equals == -1) equals = i - 1;
        } else if (c == '\n' || c == '\r') {
            if (i == start + 1) {
                ++start;
            } else if (!inQuotes) {
                --i;
                ended = true;
            }
        } else if (c == '\\') {
            if (i < size) {
                const char next = text.at(i++);
                if (i < size) {
                    const char after = text.at(i);
                    if ((next == '\n' && after == '\r') || (next == '\r' && after == '\n')) ++i;
                }
                if (next == '\n' || next == '\r') carriedTo = i;
            } else {
                carriedTo = i;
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
                ended = true;
            }
        }
    }
    pos = i;
    length = i - start;
    open = !ended && length > 0 && (inQuotes || carriedTo == size);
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
    bool Open = false; // runs on to the text's end: whatever follows would join it
    QString Section;   // a key's section: empty (General) or "Name/"
};

// Where Qt starts to look for lines: past a byte order mark (though the
// general section's first key keeps it in its name).
int TextStart(const QByteArray& text)
{
    return text.startsWith("\xEF\xBB\xBF") ? 3 : 0;
}

// Visits the logical lines of `text`, sections and keys, in order.
template <typename Visit> void ForEachLine(const QByteArray& text, Visit visit)
{
    Line line;
    int pos = TextStart(text);
    while (NextLine(text, pos, line.Start, line.Length, line.Equals, line.Open)) {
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

bool EndsLine(const QByteArray& bytes)
{
    return bytes.isEmpty() || bytes.endsWith('\n') || bytes.endsWith('\r');
}

bool EndsWithBlankLine(const QByteArray& bytes)
{
    return bytes.endsWith("\n\n") || bytes.endsWith("\r\r") || bytes.endsWith("\r\n\r\n");
}

// The text's own line end, as its first line ends; LF for a text of one line.
QByteArray LineEndOf(const QByteArray& text)
{
    for (int i = 0; i < text.size(); ++i) {
        if (text.at(i) == '\n') return QByteArrayLiteral("\n");
        if (text.at(i) == '\r')
            return i + 1 < text.size() && text.at(i + 1) == '\n' ? QByteArrayLiteral("\r\n")
                                                                 : QByteArrayLiteral("\r");
    }
    return QByteArrayLiteral("\n");
}

void PutBigEndian(QByteArray& bytes, quint32 value, int size)
{
    for (int shift = (size - 1) * 8; shift >= 0; shift -= 8)
        bytes += static_cast<char>((value >> shift) & 0xFF);
}

// A resource bundle, as Qt's resource compiler makes them (format 1),
// holding one file `name` with the bytes of `text` at its root.
QByteArray ResourceBundle(const QByteArray& text, const QString& name)
{
    constexpr int HeaderSize = 20;
    constexpr quint32 DirectoryFlag = 0x02;
    constexpr quint32 AnyCountry = 0;
    constexpr quint32 CLanguage = 1;
    QByteArray tree;
    // The root: no name, a folder of one entry, entry 1.
    PutBigEndian(tree, 0, 4);
    PutBigEndian(tree, DirectoryFlag, 2);
    PutBigEndian(tree, 1, 4);
    PutBigEndian(tree, 1, 4);
    // Entry 1: the first name, a file of any locale, the first payload.
    PutBigEndian(tree, 0, 4);
    PutBigEndian(tree, 0, 2);
    PutBigEndian(tree, AnyCountry, 2);
    PutBigEndian(tree, CLanguage, 2);
    PutBigEndian(tree, 0, 4);
    QByteArray payload;
    PutBigEndian(payload, static_cast<quint32>(text.size()), 4);
    payload += text;
    QByteArray names;
    PutBigEndian(names, static_cast<quint32>(name.size()), 2);
    PutBigEndian(names, qt_hash(QStringView(name)), 4);
    for (const QChar c : name) PutBigEndian(names, c.unicode(), 2);

    QByteArray bundle("qres");
    PutBigEndian(bundle, 1, 4);
    PutBigEndian(bundle, HeaderSize, 4);
    PutBigEndian(bundle, static_cast<quint32>(HeaderSize + tree.size()), 4);
    PutBigEndian(bundle, static_cast<quint32>(HeaderSize + tree.size() + payload.size()), 4);
    return bundle + tree + payload + names;
}

// Every key Qt reads from the text but the group's own ones in `values`,
// with its value.
QVariantMap OtherKeys(const QSettings& settings, const QString& group, const IniValues& values)
{
    const QString section = NormalizedKey(group) + QLatin1Char('/');
    QVariantMap others;
    for (const QString& key : settings.allKeys()) {
        const bool isOwn = std::any_of(values.begin(), values.end(), [&](const auto& value) {
            return key == section + NormalizedKey(value.first);
        });
        if (!isOwn) others.insert(key, settings.value(key));
    }
    return others;
}

// Values as Qt stores them, so a NaN (which equals nothing) is the same as
// itself: same type, same bytes.
QByteArray StoredForm(const QVariant& value)
{
    QByteArray bytes;
    QDataStream stream(&bytes, QIODevice::WriteOnly);
    stream.setVersion(QDataStream::Qt_5_15);
    stream << value;
    return bytes;
}

bool SameKeys(const QVariantMap& a, const QVariantMap& b)
{
    if (a.size() != b.size()) return false;
    for (auto i = a.begin(), j = b.begin(); i != a.end(); ++i, ++j) {
        if (i.key() != j.key() || i.value().userType() != j.value().userType() ||
            StoredForm(i.value()) != StoredForm(j.value()))
            return false;
    }
    return true;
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

QByteArray IniWithValues(const QByteArray& text, const QString& group, const IniValues& values)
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
    int groupEnd = -1;    // past the last line of the group's first section that nothing can join
    int firstHeader = -1; // where the text's first section starts
    bool lastOpen = false;
    ForEachLine(text, [&](const Line& line) {
        const int end = line.Start + line.Length;
        lastOpen = line.Open;
        if (line.IsSection) {
            if (firstHeader == -1) firstHeader = line.Start;
            if (first == Inside) first = After;
            if (first == Before && line.Section == section) first = Inside;
        }
        if (first == Inside && !line.Open) groupEnd = LineEnd(text, end);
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

    const QByteArray newLine = LineEndOf(text);
    QByteArray added;
    for (std::size_t i = 0; i < values.size(); ++i) {
        if (!present[i]) added += values[i].first.toUtf8() + '=' + values[i].second + newLine;
    }
    if (!added.isEmpty()) {
        const QByteArray header = '[' + group.toUtf8() + ']' + newLine;
        if (groupEnd >= 0) {
            // The group's last line may be the text's, without its end.
            if (!EndsLine(text.left(groupEnd))) added.prepend(newLine);
            edits.push_back({groupEnd, groupEnd, added});
        } else if (!lastOpen) {
            // A section of its own at the end, after a blank line as Qt
            // writes them.
            QByteArray block = header + added;
            if (!EndsLine(text)) block.prepend(newLine);
            if (text.size() > TextStart(text) && !text.trimmed().isEmpty() && !EndsWithBlankLine(text))
                block.prepend(newLine);
            edits.push_back({text.size(), text.size(), block});
        } else if (firstHeader >= 0) {
            // The end would join the open line: before the first section.
            edits.push_back({firstHeader, firstHeader, header + added + newLine});
        } else {
            // No section at all: the general lines after it go on as such.
            const int start = TextStart(text);
            edits.push_back({start, start, header + added + newLine + "[General]" + newLine});
        }
    }
    std::stable_sort(edits.begin(), edits.end(),
                     [](const Edit& a, const Edit& b) { return a.From < b.From; });
    QByteArray result;
    int copied = 0;
    for (const Edit& edit : edits) {
        result += text.mid(copied, edit.From - copied);
        result += edit.Bytes;
        copied = edit.To;
    }
    result += text.mid(copied);
    return result;
}

QString ReadIniText(const QByteArray& text, const std::function<void(QSettings&)>& read)
{
    // Qt's reader takes the text from a resource registered from memory:
    // a file (or /proc/self/fd) would need /proc, room on a disk and a
    // write that a limit on file sizes may refuse. Each text has a root of
    // its own, so Qt never takes a parse it keeps for another one.
    static std::atomic<quint64> texts{0};
    const QString root = QStringLiteral("/marevane-ini-text-%1").arg(++texts);
    const QByteArray bundle = ResourceBundle(text, QStringLiteral("Marevane.ini"));
    const auto* data = reinterpret_cast<const uchar*>(bundle.constData());
    if (!QResource::registerResource(data, root))
        return QCoreApplication::translate("Marevane::IniText",
                                           "Qt's settings reader could not be given the text");
    QString error;
    {
        QSettings settings(QLatin1Char(':') + root + QStringLiteral("/Marevane.ini"), QSettings::IniFormat);
        if (settings.status() == QSettings::AccessError) {
            error = QCoreApplication::translate("Marevane::IniText",
                                                "Qt's settings reader could not open the text");
        } else {
            // Hand-written text is UTF-8; what the game writes is escaped
            // ASCII (Qt's writer drops characters outside the BMP when it
            // encodes), valid UTF-8 either way.
            settings.setIniCodec("UTF-8");
            read(settings);
        }
    }
    QResource::unregisterResource(data, root);
    return error;
}

IniSaveText IniTextToSave(const QByteArray& old, const QString& group, const IniValues& values, int maxSize,
                          const std::function<bool(QSettings&, const QByteArray&)>& readsBack)
{
    IniSaveText save;
    save.Text = IniWithValues(old, group, values);
    if (save.Text.size() > maxSize) {
        save.What = IniSaveText::TooLarge;
        return save;
    }
    bool holdsValues = false;
    save.Error =
        ReadIniText(save.Text, [&](QSettings& settings) { holdsValues = readsBack(settings, save.Text); });
    // Each reading on a reader of its own: Qt parses a file's sections as
    // keys are asked for, and which of two spellings of a key wins depends
    // on that order.
    QVariantMap others;
    QVariantMap othersBefore;
    if (save.Error.isEmpty())
        save.Error =
            ReadIniText(save.Text, [&](QSettings& settings) { others = OtherKeys(settings, group, values); });
    if (save.Error.isEmpty())
        save.Error =
            ReadIniText(old, [&](QSettings& settings) { othersBefore = OtherKeys(settings, group, values); });
    if (save.Error.isEmpty() && (!holdsValues || !SameKeys(others, othersBefore)))
        save.What = IniSaveText::Hides;
    return save;
}

} // namespace Marevane
