// Typed values of an ini text as Qt's writer gives them, for tests of what
// the game makes of a hand-made or hostile Marevane.ini.
#pragma once

#include <QByteArray>

namespace Marevane::Testing {

// A typed value, as an ini text holds its stream: a byte that is not
// plainly printable, or means something to the reader (a comma would make
// a list), escaped by number, and a hex digit right after an escape
// escaped too, or the reader would take it into the escape.
inline QByteArray EscapedTypedValue(const char* mark, const QByteArray& stream)
{
    QByteArray value(mark);
    bool afterEscape = false;
    for (const char c : stream) {
        const auto u = static_cast<uchar>(c);
        const bool hexDigit = (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
        const bool plain =
            u > 0x20 && u < 0x7f && !QByteArray("\\\";,#").contains(c) && !(afterEscape && hexDigit);
        value += plain ? QByteArray(1, c) : "\\x" + QByteArray::number(u, 16);
        afterEscape = !plain;
    }
    return value + ")";
}

inline QByteArray BigEndian32(quint32 number)
{
    QByteArray bytes;
    for (int shift = 24; shift >= 0; shift -= 8) bytes += static_cast<char>((number >> shift) & 0xFF);
    return bytes;
}

// A date and time in a time zone: a stream of version 5.6 of its type, a
// null flag, the day, the time, "a zone", and the zone's id as text. Qt's
// reader takes the id for a file name under the system's zone folder.
inline QByteArray DateTimeInZone(const QByteArray& zone)
{
    QByteArray stream = BigEndian32(16) + '\0' + QByteArray("\0\0\0\0\0%\x8a\xd2", 8) + "\x05&T7" + '\x03';
    stream += BigEndian32(quint32(zone.size() * 2));
    for (const char c : zone) stream += QByteArray(1, '\0') + c;
    return EscapedTypedValue("@DateTime(", stream);
}

// The zone id of a file: from the system's zone folder up to the root.
inline QByteArray ZoneIdOfFile(const QByteArray& absolutePath)
{
    return "../../.." + absolutePath;
}

// A value of a type given by name (Qt 4's user type, stored as 127, or as
// 1024), then the bytes of the value: Qt's reader looks the name up.
inline QByteArray TypeByName(quint32 stored, const QByteArray& name, const QByteArray& then = QByteArray())
{
    return EscapedTypedValue("@Variant(", BigEndian32(stored) + BigEndian32(quint32(name.size() + 1)) + name +
                                              '\0' + then);
}

// A type name of templates nested `depth` deep: "A<A<...A>...>".
inline QByteArray NestedTypeName(int depth)
{
    QByteArray name("A");
    for (int i = 1; i < depth; ++i) name += "<A";
    return name + QByteArray(depth - 1, '>');
}

} // namespace Marevane::Testing
