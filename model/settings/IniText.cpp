#include "model/settings/IniText.h"

#include <QCoreApplication>
#include <QHash>
#include <QHashFunctions>
#include <QPair>
#include <QResource>
#include <QSet>
#include <QSettings>
#include <QStringList>

#include <algorithm>
#include <atomic>
#include <cctype>
#include <cstring>
#include <exception>
#include <new>
#include <set>
#include <utility>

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

// A key or section name as Qt's reader unescapes it: %XX and %UXXXX
// escapes (their digits read as Qt reads them: a sign or a blank before
// them taken), '\' for '/', every other byte a Latin-1 character.
QString UnescapedKey(const char* key, int size)
{
    QString result;
    result.reserve(size);
    for (int i = 0; i < size;) {
        const char c = key[i];
        if (c == '\\') {
            result += QLatin1Char('/');
            ++i;
            continue;
        }
        if (c != '%' || i == size - 1) {
            result += QLatin1Char(c);
            ++i;
            continue;
        }
        int first = i + 1;
        int digits = 2;
        if (key[first] == 'U') {
            ++first;
            digits = 4;
        }
        bool ok = false;
        const int code = first + digits <= size ? QByteArray(key + first, digits).toInt(&ok, 16) : 0;
        if (!ok) {
            result += QLatin1Char('%');
            ++i;
            continue;
        }
        result += QChar(code);
        i = first + digits;
    }
    return result;
}

uint HexDigit(char c)
{
    return static_cast<uint>(c <= '9' ? c - '0' : (c | 0x20) - 'a' + 10);
}

// A value as Qt's reader unescapes a string, commas kept: leading blanks
// skipped; C escapes, \x hex and octal (their bits beyond 16 lost as Qt
// loses them); a closing quote skips the blanks after it; trailing blanks
// cut unless the value was quoted, or it ended in an escape (Qt's reader
// then stops before it cuts them); UTF-8 text. Typed values keep their
// marks.
QString QtUnescaped(const QByteArray& raw)
{
    static const char escapes[][2] = {{'a', '\a'}, {'b', '\b'},  {'f', '\f'}, {'n', '\n'},
                                      {'r', '\r'}, {'t', '\t'},  {'v', '\v'}, {'"', '"'},
                                      {'?', '?'},  {'\'', '\''}, {'\\', '\\'}};
    const int size = raw.size();
    QString result;
    int i = 0;
    int kept = 0; // escaped characters are never cut as trailing blanks
    bool inQuotes = false;
    bool quoted = false;
    bool cut = true;
    const auto skipBlanks = [&] {
        while (i < size && (raw.at(i) == ' ' || raw.at(i) == '\t')) ++i;
    };
    const auto isHex = [](char c) { return std::isxdigit(static_cast<unsigned char>(c)) != 0; };
    skipBlanks();
    while (i < size) {
        const char c = raw.at(i);
        if (c == '"') {
            ++i;
            quoted = true;
            inQuotes = !inQuotes;
            if (!inQuotes) {
                skipBlanks();
                kept = result.size();
            }
            continue;
        }
        if (c != '\\') {
            // A run as Qt's reader converts it: up to the next byte it stops at.
            int j = i + 1;
            while (j < size && raw.at(j) != '\\' && raw.at(j) != '"' && raw.at(j) != ',') ++j;
            result += QString::fromUtf8(raw.constData() + i, j - i);
            i = j;
            continue;
        }
        if (++i >= size) {
            cut = false;
            break;
        }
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
            if (i >= size) {
                cut = false;
                break;
            }
            if (isHex(raw.at(i))) {
                uint code = 0;
                for (; i < size && isHex(raw.at(i)); ++i) code = (code << 4) + HexDigit(raw.at(i));
                result += QChar(static_cast<ushort>(code));
                if (i >= size) {
                    cut = false;
                    break;
                }
            }
        } else if (!known && e >= '0' && e <= '7') {
            uint code = static_cast<uint>(e - '0');
            while (i < size && raw.at(i) >= '0' && raw.at(i) <= '7')
                code = (code << 3) + static_cast<uint>(raw.at(i++) - '0');
            result += QChar(static_cast<ushort>(code));
            if (i >= size) {
                cut = false;
                break;
            }
        } else if (!known && (e == '\n' || e == '\r')) {
            if (i < size && (raw.at(i) == '\n' || raw.at(i) == '\r') && raw.at(i) != e) ++i;
        }
        kept = result.size();
    }
    if (cut && !quoted) {
        int end = result.size();
        while (end > kept &&
               (result.at(end - 1) == QLatin1Char(' ') || result.at(end - 1) == QLatin1Char('\t')))
            --end;
        result.truncate(end);
    }
    return result;
}

// A string as Qt's reader takes it from its unescaped text: "@@" stands
// for "@", and a string with a NUL in it is marked.
QString WrittenString(const QString& unescaped)
{
    if (unescaped.startsWith(QLatin1String("@String(")) && unescaped.endsWith(QLatin1Char(')')))
        return unescaped.mid(8, unescaped.size() - 9);
    if (unescaped.startsWith(QLatin1String("@@"))) return unescaped.mid(1);
    return unescaped;
}

// One logical line as Qt's reader takes it.
struct Line {
    int Start = 0;
    int Length = 0;
    int Equals = -1; // of the key and its value; -1: none
    bool IsSection = false;
    bool Open = false; // runs on to the text's end: whatever follows would join it
    int NameFrom = 0;  // a section's name as written, without the blanks around it
    int NameTo = 0;
};

// Where Qt starts to look for sections: past a byte order mark.
int TextStart(const QByteArray& text)
{
    return text.startsWith("\xEF\xBB\xBF") ? 3 : 0;
}

bool IsBlank(char c)
{
    return c == ' ' || c == '\t';
}

// What QByteArray::trimmed() drops.
bool IsTrimmed(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

// Visits the logical lines of `text`, sections and keys, in order. Qt's
// reader looks for sections past a byte order mark but reads the keys
// before the first one from the text's start: a key glued to the mark
// (blanks between them at most) has it in its name, and starts at 0.
template <typename Visit> void ForEachLine(const QByteArray& text, Visit visit)
{
    Line line;
    const int textStart = TextStart(text);
    int pos = textStart;
    bool first = true;
    while (NextLine(text, pos, line.Start, line.Length, line.Equals, line.Open)) {
        line.IsSection = text.at(line.Start) == '[';
        if (line.IsSection) {
            // Its name ends at the first ']' of the line, else with the line.
            const char* from = text.constData() + line.Start;
            const auto* close = static_cast<const char*>(std::memchr(from, ']', std::size_t(line.Length)));
            line.NameFrom = line.Start + 1;
            line.NameTo = close != nullptr ? int(close - text.constData()) : line.Start + line.Length;
            while (line.NameFrom < line.NameTo && IsTrimmed(text.at(line.NameFrom))) ++line.NameFrom;
            while (line.NameTo > line.NameFrom && IsTrimmed(text.at(line.NameTo - 1))) --line.NameTo;
        } else if (first && textStart > 0) {
            int before = textStart;
            while (before < line.Start && IsBlank(text.at(before))) ++before;
            if (before == line.Start) {
                line.Length += line.Start;
                line.Start = 0;
            }
        }
        first = false;
        visit(static_cast<const Line&>(line));
    }
}

// A section's name as Qt's reader names its keys: empty (General), or the
// name and a slash.
QString SectionPath(const QByteArray& text, const Line& line)
{
    const char* name = text.constData() + line.NameFrom;
    const int size = line.NameTo - line.NameFrom;
    const QByteArray written = QByteArray::fromRawData(name, size);
    if (written.compare("general", Qt::CaseInsensitive) == 0) return QString();
    QString path = written.compare("%general", Qt::CaseInsensitive) == 0
                       ? QString::fromLatin1(name + 1, size - 1)
                       : UnescapedKey(name, size);
    return path + QLatin1Char('/');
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

// A key as Qt looks it up: the slashes at its ends dropped, runs of them
// made one.
QString NormalizedKey(const QString& key)
{
    return key.split(QLatin1Char('/'), Qt::SkipEmptyParts).join(QLatin1Char('/'));
}

// The value of one key line, from the blanks after its '=' to the last
// byte that is not a blank.
std::pair<int, int> ValueOf(const QByteArray& text, const Line& line)
{
    const int end = line.Start + line.Length;
    int from = line.Equals + 1;
    while (from < end && IsBlank(text.at(from))) ++from;
    int to = end;
    while (to > from && IsBlank(text.at(to - 1))) --to;
    return {from, to};
}

quint32 BigEndianAt(const QByteArray& bytes, int at)
{
    quint32 value = 0;
    for (int i = at; i < at + 4; ++i) value = (value << 8) | static_cast<uchar>(bytes.at(i));
    return value;
}

// A typed value's stream (Qt 4's type numbers) of a number, a truth value,
// a character or text: what Qt's writer gives a setting of the game's, if
// anything but plain text. Reading it takes nothing beyond its own bytes
// (Qt's reader leaves any after the value unread); any other type may
// reserve by a count, look a type up by its name or need a running
// application.
bool IsPlainVariantStream(const QByteArray& stream)
{
    constexpr quint32 Null = 0xFFFFFFFF;
    if (stream.size() < 4) return false;
    const quint32 type = BigEndianAt(stream, 0);
    const int left = stream.size() - 4;
    switch (type) {
    case 1: // bool
        return left >= 1;
    case 2: // int
    case 3: // unsigned int
        return left >= 4;
    case 4: // long long
    case 5: // unsigned long long
    case 6: // double
        return left >= 8;
    case 7: // a character
        return left >= 2;
    case 10: // text, UTF-16: its length in bytes is even
    case 12: // bytes
    {
        if (left < 4) return false;
        const quint32 size = BigEndianAt(stream, 4);
        return size == Null || (qint64(size) <= left - 4 && (size % 2 == 0 || type == 12));
    }
    default:
        return false;
    }
}

const QLatin1String VariantMark("@Variant(");
const QLatin1String DateTimeMark("@DateTime(");

// A value, or an item of a list, as Qt's reader unescapes it, that reading
// takes nothing beyond its own text for. Qt's reader decodes a value only
// where it starts with '@' and ends with ')'; anywhere else a mark is text.
// A date and time is never read: its zone, or the local time's, is a file
// the system opens.
bool ReadsByItsText(const QString& item)
{
    if (!item.startsWith(QLatin1Char('@')) || !item.endsWith(QLatin1Char(')'))) return true;
    if (item.startsWith(DateTimeMark)) return false;
    if (!item.startsWith(VariantMark)) return true; // the other marks are read from the text itself
    return IsPlainVariantStream(
        item.mid(VariantMark.size(), item.size() - VariantMark.size() - 1).toLatin1());
}

// The value split at its unquoted commas: more than one item, and Qt's
// reader takes it for a list.
QList<QByteArray> ListItems(const QByteArray& raw)
{
    QList<QByteArray> items;
    bool inQuotes = false;
    int from = 0;
    for (int i = 0; i < raw.size(); ++i) {
        const char c = raw.at(i);
        if (c == '\\') {
            ++i;
        } else if (c == '"') {
            inQuotes = !inQuotes;
        } else if (c == ',' && !inQuotes) {
            items << raw.mid(from, i - from);
            from = i + 1;
        }
    }
    return items << raw.mid(from);
}

} // namespace

bool IniValueReadsByItsText(const QByteArray& value)
{
    for (const QByteArray& item : ListItems(value)) {
        if (!ReadsByItsText(QtUnescaped(item))) return false;
    }
    return true;
}

namespace {

// A value of a used key as Qt's reader takes it, or nothing where reading
// it could take more than its own text.
std::optional<QVariant> ValueByItsText(const QByteArray& raw)
{
    if (!IniValueReadsByItsText(raw)) return std::nullopt;
    // The value alone: its text reads the same wherever it stands.
    QVariant value;
    const QString error = ReadIniText(
        "[v]\nv=" + raw, [&](QSettings& settings) { value = settings.value(QStringLiteral("v/v")); });
    if (!error.isEmpty()) return std::nullopt;
    return value;
}

// Whether a value's text ran over lines that held anything: a backslash
// that carried an empty line on, or the end a quote left open took, held
// nothing.
bool RunsOverLines(const QByteArray& value)
{
    int i = 0;
    while (i < value.size() && value.at(i) != '\n' && value.at(i) != '\r') ++i;
    for (; i < value.size(); ++i) {
        const char c = value.at(i);
        if (IsSpace(c)) continue;
        if (c == '\\' && (i + 1 == value.size() || value.at(i + 1) == '\n' || value.at(i + 1) == '\r'))
            continue;
        return true;
    }
    return false;
}

// The line a value of a line-numbered text stands for; -1 where Qt's reader
// gave the key no value; nothing where it gave a value that is no line's
// number: it delimits the text otherwise than it was numbered.
std::optional<int> NumberedLine(const QVariant& value, std::size_t lines)
{
    if (!value.isValid()) return -1;
    const QString text = value.toString();
    bool ok = false;
    const int line = text.startsWith(QLatin1Char('L')) ? text.mid(1).toInt(&ok) : -1;
    if (value.userType() != QMetaType::QString || !ok || line < 0 || std::size_t(line) >= lines ||
        text != QStringLiteral("L%1").arg(line))
        return std::nullopt;
    return line;
}

QString NotToldApart()
{
    return QCoreApplication::translate("Marevane::IniText",
                                       "the settings text could not be told apart key by key");
}

// A name as Qt's reader unescapes it back: only letters, digits, '/' and
// '~' as they are, every other character by its number.
QByteArray EscapedName(const QString& name)
{
    QByteArray result;
    for (const QChar c : name) {
        const ushort u = c.unicode();
        if ((u >= 'a' && u <= 'z') || (u >= 'A' && u <= 'Z') || (u >= '0' && u <= '9') || u == '/' ||
            u == '~') {
            result += char(u);
        } else {
            result += "%U" + QByteArray::number(u, 16).rightJustified(4, '0');
        }
    }
    return result;
}

// Where the key of a key line ends: the blanks before its '=' are not part of it.
int KeyEnd(const QByteArray& text, const IniKeyLine& line)
{
    int end = line.Equals;
    while (end > line.Start && IsBlank(text.at(end - 1))) --end;
    return end;
}

// Bytes of a text replaced by others, each edit apart from the rest.
struct TextEdit {
    int From;
    int To;
    QByteArray Bytes;
};

// `text` with `edits` made, in the order they stand in it.
QByteArray WithEdits(const QByteArray& text, std::vector<TextEdit> edits)
{
    std::stable_sort(edits.begin(), edits.end(),
                     [](const TextEdit& a, const TextEdit& b) { return a.From < b.From; });
    QByteArray result;
    result.reserve(text.size() + text.size() / 4);
    int copied = 0;
    for (const TextEdit& edit : edits) {
        result.append(text.constData() + copied, edit.From - copied);
        result += edit.Bytes;
        copied = edit.To;
    }
    result.append(text.constData() + copied, text.size() - copied);
    return result;
}

// Asking Qt's reader for every key of a text costs the length of each
// key's name, its section's included, about four bytes a character in
// all: beyond this, the text is not asked.
constexpr qint64 MostNameCharacters = 2 * 1024 * 1024;

} // namespace

CIniAliases::CIniAliases(const std::vector<const CIniText*>& texts, int longestKept)
{
    // Every part of every name of the texts: the long ones are renamed, and
    // no new name may be one of them.
    std::set<QString> parts;
    const auto addParts = [&](const QString& name) {
        for (const QStringRef& part : name.splitRef(QLatin1Char('/'), Qt::SkipEmptyParts)) {
            if (part.size() > longestKept || part.startsWith(QLatin1Char('~'))) parts.insert(part.toString());
        }
    };
    for (const CIniText* text : texts) {
        const IniSection* last = nullptr;
        for (const IniSection& section : text->Sections()) {
            if (last == nullptr || !last->Path.isSharedWith(section.Path)) addParts(section.Path);
            last = &section;
        }
        for (int line = 0; line < int(text->KeyLines().size()); ++line) {
            const IniKeyLine& key = text->KeyLines()[std::size_t(line)];
            addParts(
                UnescapedKey(text->Text().constData() + key.Start, KeyEnd(text->Text(), key) - key.Start));
        }
    }
    int next = 1;
    for (const QString& part : parts) {
        if (part.size() <= longestKept) continue;
        QString alias;
        do {
            alias = QLatin1Char('~') + QString::number(next++);
        } while (parts.count(alias) != 0);
        m_aliases.emplace(part, alias);
    }
}

QString CIniAliases::Original(const QString& name) const
{
    if (m_aliases.empty()) return name;
    QStringList parts = name.split(QLatin1Char('/'));
    for (QString& part : parts) {
        for (const auto& [original, alias] : m_aliases) {
            if (part == alias) {
                part = original;
                break;
            }
        }
    }
    return parts.join(QLatin1Char('/'));
}

QString CIniAliases::Applied(const QString& name) const
{
    if (m_aliases.empty()) return name;
    QStringList parts = name.split(QLatin1Char('/'));
    for (QString& part : parts) {
        const auto alias = m_aliases.find(part);
        if (alias != m_aliases.end()) part = alias->second;
    }
    return parts.join(QLatin1Char('/'));
}

CIniText::CIniText(QByteArray text, QStringList used) : m_text(std::move(text)), m_used(std::move(used))
{
    // Sections of one name share it, however often it is written.
    QHash<QString, QString> paths;
    ForEachLine(m_text, [&](const Line& line) {
        if (line.IsSection) {
            IniSection section;
            section.Start = line.Start;
            section.Length = line.Length;
            section.NameFrom = line.NameFrom;
            section.NameTo = line.NameTo;
            const QString path = SectionPath(m_text, line);
            section.Path = paths.insert(path, paths.value(path, path)).value();
            m_sections.push_back(section);
            return;
        }
        if (line.Equals == -1) return;
        IniKeyLine key;
        key.Start = line.Start;
        key.End = line.Start + line.Length;
        key.Equals = line.Equals;
        std::tie(key.ValueFrom, key.ValueTo) = ValueOf(m_text, line);
        key.Section = int(m_sections.size()) - 1;
        m_lines.push_back(key);
    });
    const std::size_t count = static_cast<std::size_t>(m_used.size());
    m_usedLines = LinesRead(m_used, &m_error).value_or(std::vector<int>(count, -1));
    m_usedValues.resize(count);
    for (std::size_t k = 0; k < count; ++k) {
        if (m_usedLines[k] < 0) continue;
        const std::optional<QVariant> value = ValueByItsText(Value(m_usedLines[k]));
        m_lines[std::size_t(m_usedLines[k])].Unreadable = !value;
        m_usedValues[k] = value.value_or(QVariant());
    }
}

std::vector<IniKeyName> CIniText::Unreadable() const
{
    std::vector<IniKeyName> names;
    for (int line = 0; line < int(m_lines.size()); ++line) {
        if (m_lines[std::size_t(line)].Unreadable) names.push_back(Name(line));
    }
    return names;
}

IniKeyName CIniText::Name(int line) const
{
    const IniKeyLine& key = m_lines.at(std::size_t(line));
    IniKeyName name;
    // As the player wrote them, not as Qt names them (byte by byte).
    if (key.Section >= 0) {
        const IniSection& section = m_sections[std::size_t(key.Section)];
        name.Group =
            QString::fromUtf8(m_text.constData() + section.NameFrom, section.NameTo - section.NameFrom);
    }
    if (name.Group.isEmpty()) name.Group = QStringLiteral("General");
    name.Key = QString::fromUtf8(m_text.constData() + key.Start, KeyEnd(m_text, key) - key.Start);
    return name;
}

QByteArray CIniText::Value(int line) const
{
    const IniKeyLine& key = m_lines.at(std::size_t(line));
    return m_text.mid(key.Equals + 1, key.End - key.Equals - 1);
}

QByteArray CIniText::LineNumbered(const CIniAliases& aliases) const
{
    std::vector<TextEdit> edits;
    edits.reserve(m_lines.size() + m_sections.size());
    for (const IniSection& section : m_sections) {
        const QString path = aliases.Applied(section.Path);
        const int end = section.Start + section.Length;
        if (path != section.Path) {
            edits.push_back({section.Start, end, '[' + EscapedName(path.chopped(1)) + ']'});
        } else if (std::memchr(m_text.constData() + section.Start, ']', std::size_t(section.Length)) ==
                   nullptr) {
            // A name Qt's reader ends with its line: it looks for a ']' to
            // the text's end, whose scans of a file of such lines would
            // take as long as the lines' number squared.
            edits.push_back({end, end, "]"});
        }
    }
    for (std::size_t i = 0; i < m_lines.size(); ++i) {
        const IniKeyLine& line = m_lines[i];
        if (!aliases.IsEmpty()) {
            const int keyEnd = KeyEnd(m_text, line);
            const QString key = UnescapedKey(m_text.constData() + line.Start, keyEnd - line.Start);
            const QString renamed = aliases.Applied(key);
            if (renamed != key) edits.push_back({line.Start, keyEnd, EscapedName(renamed)});
        }
        edits.push_back({line.ValueFrom, line.ValueTo, 'L' + QByteArray::number(qulonglong(i))});
    }
    return WithEdits(m_text, edits);
}

std::optional<std::vector<int>> CIniText::LinesRead(const QStringList& keys, QString* error) const
{
    // Qt answers for each key with the number of the line it takes, by its
    // own rules of sections, spellings and which line wins.
    std::vector<int> lines(static_cast<std::size_t>(keys.size()), -1);
    bool apart = true;
    const QString why = ReadIniText(LineNumbered(), [&](QSettings& settings) {
        for (int k = 0; k < keys.size() && apart; ++k) {
            const std::optional<int> line = NumberedLine(settings.value(keys[k]), m_lines.size());
            apart = line.has_value();
            lines[static_cast<std::size_t>(k)] = line.value_or(-1);
        }
    });
    if (why.isEmpty() && !apart) {
        if (error != nullptr) *error = NotToldApart();
        return std::nullopt;
    }
    if (!why.isEmpty()) {
        if (error != nullptr) *error = why;
        return std::nullopt;
    }
    return lines;
}

bool CIniText::TooCostlyToTellApart(const CIniAliases& aliases) const
{
    // What Qt's reader will hold: every key's name once, its section's
    // included (a section's lines of one key are one key to it).
    qint64 characters = 0;
    std::vector<int> pathLengths(m_sections.size(), -1);
    QSet<QPair<quintptr, QByteArray>> keys;
    for (const IniKeyLine& line : m_lines) {
        const QString* path = line.Section < 0 ? nullptr : &m_sections[std::size_t(line.Section)].Path;
        const int keyLength = KeyEnd(m_text, line) - line.Start;
        // Sections of one name share it, so its text tells the section.
        const QPair<quintptr, QByteArray> key{
            quintptr(path != nullptr ? path->constData() : nullptr),
            QByteArray::fromRawData(m_text.constData() + line.Start, keyLength)};
        if (keys.contains(key)) continue;
        keys.insert(key);
        characters += keyLength;
        if (path == nullptr) continue;
        int& length = pathLengths[std::size_t(line.Section)];
        if (length < 0) length = aliases.Applied(*path).size();
        characters += length;
    }
    return characters > MostNameCharacters;
}

QString CIniText::TooCostlyReason()
{
    return QCoreApplication::translate(
        "Marevane::IniText", "it holds too many keys under names too long to be told apart one by one");
}

std::optional<CIniText::OtherKeys> CIniText::OtherValues(const CIniAliases& aliases, QString* error) const
{
    if (TooCostlyToTellApart(aliases)) {
        if (error != nullptr) *error = TooCostlyReason();
        return std::nullopt;
    }
    // A key spelled with more slashes ("Group//Key") reads as the key
    // without them: it is a used one to any reader.
    QStringList used;
    for (const QString& key : m_used) used << NormalizedKey(aliases.Applied(key));
    OtherKeys others;
    bool apart = true;
    const QString why = ReadIniText(LineNumbered(aliases), [&](QSettings& settings) {
        for (const QString& key : settings.allKeys()) {
            if (used.contains(NormalizedKey(key))) continue;
            // Qt's reader lists a key of no name, but never gives it a value.
            const std::optional<int> line =
                key.isEmpty() ? -1 : NumberedLine(settings.value(key), m_lines.size());
            if (!line) {
                apart = false;
                return;
            }
            others[key] = *line;
        }
    });
    if (!why.isEmpty() || !apart) {
        if (error != nullptr) *error = why.isEmpty() ? NotToldApart() : why;
        return std::nullopt;
    }
    return others;
}

QString CIniText::StringValue(int line) const
{
    return WrittenString(QtUnescaped(Value(line)));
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

QByteArray IniWithValues(const CIniText& text, const std::vector<int>& lines, const QString& group,
                         const std::vector<IniSetting>& settings, std::vector<IniKeyName>* dropped)
{
    const QByteArray& old = text.Text();
    std::vector<TextEdit> edits;
    std::vector<const IniSetting*> missing;
    for (std::size_t i = 0; i < settings.size(); ++i) {
        const int index = i < lines.size() ? lines[i] : -1;
        if (index < 0) {
            missing.push_back(&settings[i]);
            continue;
        }
        if (!settings[i].Changed) continue;
        // The value alone is replaced; its blanks and comment stay.
        const IniKeyLine& line = text.KeyLines().at(static_cast<std::size_t>(index));
        const QByteArray value = old.mid(line.ValueFrom, line.ValueTo - line.ValueFrom);
        QByteArray bytes = settings[i].Text;
        if (dropped != nullptr && RunsOverLines(value)) dropped->push_back(text.Name(index));
        // A value that ran on to the text's end took its last line end.
        if (value.endsWith('\n') || value.endsWith('\r')) bytes += LineEndOf(old);
        edits.push_back({line.ValueFrom, line.ValueTo, bytes});
    }

    // In the order of their names, as Qt's writer gave them to files before.
    std::stable_sort(missing.begin(), missing.end(),
                     [](const IniSetting* a, const IniSetting* b) { return a->Key < b->Key; });
    const QByteArray newLine = LineEndOf(old);
    QByteArray added;
    for (const IniSetting* setting : missing) added += setting->Key.toUtf8() + '=' + setting->Text + newLine;
    if (!added.isEmpty()) {
        const QString section = group + QLatin1Char('/');
        enum { Before, Inside, After } first = Before;
        int groupEnd = -1;    // past the last line of the group's first section that nothing can join
        int firstHeader = -1; // where the text's first section starts
        bool lastOpen = false;
        bool glued = false; // the first line is a key glued to a byte order mark
        ForEachLine(old, [&](const Line& line) {
            if (firstHeader == -1 && !line.IsSection && line.Start == 0 && TextStart(old) > 0) glued = true;
            lastOpen = line.Open;
            if (line.IsSection) {
                if (firstHeader == -1) firstHeader = line.Start;
                if (first == Inside) first = After;
                if (first == Before && SectionPath(old, line) == section) first = Inside;
            }
            if (first == Inside && !line.Open) groupEnd = LineEnd(old, line.Start + line.Length);
        });
        const QByteArray header = '[' + group.toUtf8() + ']' + newLine;
        if (groupEnd >= 0) {
            // The group's last line may be the text's, without its end.
            if (!EndsLine(old.left(groupEnd))) added.prepend(newLine);
            edits.push_back({groupEnd, groupEnd, added});
        } else if (!lastOpen) {
            // A section of its own at the end, after a blank line as Qt
            // writes them.
            QByteArray block = header + added;
            if (!EndsLine(old)) block.prepend(newLine);
            if (old.size() > TextStart(old) && !old.trimmed().isEmpty() && !EndsWithBlankLine(old))
                block.prepend(newLine);
            edits.push_back({old.size(), old.size(), block});
        } else if (firstHeader >= 0) {
            // The end would join the open line: before the first section.
            edits.push_back({firstHeader, firstHeader, header + added + newLine});
        } else {
            // No section at all: the general lines after it go on as such.
            // A byte order mark Qt's reader takes into the first key's name
            // stays with it; any other stays at the start, with its line.
            const int start = glued ? 0 : TextStart(old) > 0 ? LineEnd(old, TextStart(old)) : 0;
            edits.push_back({start, start, header + added + newLine + "[General]" + newLine});
        }
    }
    return WithEdits(old, edits);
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
                                           "the settings text could not be put in memory for reading");
    QString error;
    try {
        QSettings settings(QLatin1Char(':') + root + QStringLiteral("/Marevane.ini"), QSettings::IniFormat);
        if (settings.status() == QSettings::AccessError) {
            error = QCoreApplication::translate("Marevane::IniText",
                                                "the settings text could not be opened for reading");
        } else {
            // Hand-written text is UTF-8; what the game writes is escaped
            // ASCII (Qt's writer drops characters outside the BMP when it
            // encodes), valid UTF-8 either way.
            settings.setIniCodec("UTF-8");
            read(settings);
        }
    } catch (const std::bad_alloc&) {
        error = QCoreApplication::translate("Marevane::IniText",
                                            "the settings text asks for more memory than there is");
    } catch (const std::exception&) {
        error = QCoreApplication::translate("Marevane::IniText", "the settings text could not be read");
    }
    QResource::unregisterResource(data, root);
    return error;
}

namespace {

// Whether every other key of `next` reads as it did in `old`; `changed`:
// the keys that would not, as the player wrote them where a line tells.
bool SameOtherKeys(const CIniText& old, const CIniText::OtherKeys& before, const CIniText& next,
                   const CIniText::OtherKeys& after, const CIniAliases& aliases,
                   std::vector<IniKeyName>& changed)
{
    const auto named = [&](const QString& key) {
        const QString original = aliases.Original(key);
        const int slash = original.lastIndexOf(QLatin1Char('/'));
        return slash < 0 ? IniKeyName{QStringLiteral("General"), original}
                         : IniKeyName{original.left(slash), original.mid(slash + 1)};
    };
    for (const auto& [key, line] : before) {
        const auto now = after.find(key);
        if (now == after.end()) {
            changed.push_back(line >= 0 ? old.Name(line) : named(key));
        } else if ((line < 0) != (now->second < 0) ||
                   (line >= 0 && old.Value(line) != next.Value(now->second))) {
            changed.push_back(line >= 0 ? old.Name(line) : next.Name(now->second));
        }
    }
    for (const auto& [key, line] : after) {
        if (before.count(key) == 0) changed.push_back(line >= 0 ? next.Name(line) : named(key));
    }
    return changed.empty();
}

} // namespace

IniSaveText IniAloneText(const QString& group, const std::vector<IniSetting>& settings, int maxSize,
                         const IniReadsBack& readsBack)
{
    IniSaveText alone;
    QStringList own;
    for (const IniSetting& setting : settings) own << group + QLatin1Char('/') + setting.Key;
    const CIniText none(QByteArray(), own);
    alone.Text = IniWithValues(none, std::vector<int>(settings.size(), -1), group, settings);
    if (alone.Text.size() > maxSize) {
        alone.Error = QCoreApplication::translate(
                          "Marevane::IniText",
                          "the settings alone would take %1 bytes, more than the %2 the game reads")
                          .arg(alone.Text.size())
                          .arg(maxSize);
    } else if (!readsBack(CIniText(alone.Text, own))) {
        alone.Error = QCoreApplication::translate("Marevane::IniText",
                                                  "the new settings would not read back as they were set");
    } else {
        alone.What = IniSaveText::AloneAsked;
    }
    return alone;
}

IniSaveText IniTextToSave(const CIniText& old, const QString& group, const std::vector<IniSetting>& settings,
                          int maxSize, const IniReadsBack& readsBack)
{
    const auto alone = [&](IniSaveText::Outcome why, const QString& error = QString(),
                           const std::vector<IniKeyName>& changed = {}) {
        IniSaveText save = IniAloneText(group, settings, maxSize, readsBack);
        if (save.What != IniSaveText::Refused) {
            save.What = why;
            save.Error = error;
            save.Changed = changed;
        }
        return save;
    };
    QStringList own;
    for (const IniSetting& setting : settings) own << group + QLatin1Char('/') + setting.Key;
    // Read for the settings' keys, the text knows the lines Qt takes them from.
    QString error = old.Error();
    std::optional<std::vector<int>> lines;
    if (error.isEmpty()) lines = old.Used() == own ? old.UsedLines() : old.LinesRead(own, &error);
    if (!lines) return alone(IniSaveText::AloneUnread, error);

    IniSaveText save;
    save.Text = IniWithValues(old, *lines, group, settings, &save.Dropped);
    if (save.Text.size() > maxSize) return alone(IniSaveText::AloneTooLarge);
    const CIniText next(save.Text, own);
    if (!next.Error().isEmpty() || !readsBack(next)) return alone(IniSaveText::AloneHides);
    // Every other key as it was. Each reading on a reader of its own: Qt
    // parses a file's sections as keys are asked for, and which of two
    // spellings of a key wins depends on that order.
    // The same text reads the same.
    if (save.Text == old.Text()) {
        save.What = IniSaveText::KeepsAll;
        save.Unreadable = next.Unreadable();
        return save;
    }
    const CIniAliases aliases({&old, &next});
    if (old.TooCostlyToTellApart(aliases) || next.TooCostlyToTellApart(aliases))
        return alone(IniSaveText::AloneTooCostly, CIniText::TooCostlyReason());
    const std::optional<CIniText::OtherKeys> before = old.OtherValues(aliases, &error);
    if (!before) return alone(IniSaveText::AloneUnread, error);
    const std::optional<CIniText::OtherKeys> after = next.OtherValues(aliases);
    std::vector<IniKeyName> changed;
    if (!after || !SameOtherKeys(old, *before, next, *after, aliases, changed))
        return alone(IniSaveText::AloneChangesOthers, QString(), changed);
    save.What = save.Dropped.empty() ? IniSaveText::KeepsAll : IniSaveText::DropsLines;
    save.Unreadable = next.Unreadable();
    return save;
}

} // namespace Marevane
