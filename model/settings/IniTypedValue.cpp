#include "model/settings/IniTypedValue.h"

#include <QDataStream>
#include <QDateTime>
#include <QMetaType>
#include <QTimeZone>
#include <QVariant>

#include <exception>

namespace Marevane {

namespace {

// Qt's reader of a typed value reads a data stream of version 4.0, whose
// type numbers it maps to Qt 5's.
int Qt5TypeOf(quint32 stored)
{
    if (stored >= 128) return static_cast<int>(stored - 97); // Qt 4's extended core types
    if (stored == 75) return QMetaType::QSizePolicy;
    if (stored > 75 && stored <= 86) return static_cast<int>(stored - 1);
    return static_cast<int>(stored);
}

// Walks a typed value's stream as Qt's data stream reads it, without
// reserving anything.
class CVariantStreamWalk {
  public:
    explicit CVariantStreamWalk(const QByteArray& bytes) : m_bytes(bytes) {}

    using End = VariantStreamWalk::End;
    int Walked() const { return m_pos; }

    End Variant()
    {
        // Qt's reader recurses once per level: a value nested deeply enough
        // would take the stack of the thread reading it. No setting is.
        if (m_depth >= MaxDepth) return End::AsksTooMuch;
        ++m_depth;
        const End end = VariantAtThisDepth();
        --m_depth;
        return end;
    }

  private:
    static constexpr int MaxDepth = 256;
    static constexpr quint32 Null = 0xFFFFFFFF;

    End VariantAtThisDepth()
    {
        quint32 stored = 0;
        if (!Number(stored)) return End::Stopped;
        if (stored != 127) return Value(Qt5TypeOf(stored));
        // A type of Qt 4's user types, by its name.
        const int nameStart = m_pos + 4;
        const End name = Block(false);
        if (name != End::Whole) return name;
        const QByteArray typeName = m_bytes.mid(nameStart, m_pos - nameStart);
        const int type = QMetaType::type(typeName.constData());
        return type == QMetaType::UnknownType ? End::Stopped : Value(type);
    }

    End Value(int type)
    {
        switch (type) {
        case QMetaType::UnknownType: // Qt 4's streams carry a string for it
        case QMetaType::QString:
        case QMetaType::QLocale:
            return Block(true);
        case QMetaType::Nullptr:
            return End::Whole;
        case QMetaType::Bool:
        case QMetaType::Char:
        case QMetaType::UChar:
        case QMetaType::SChar:
        case QMetaType::QCborSimpleType:
            return Sized(1);
        case QMetaType::Short:
        case QMetaType::UShort:
        case QMetaType::QChar:
            return Sized(2);
        case QMetaType::Int:
        case QMetaType::UInt:
        case QMetaType::Float: // single precision in streams before Qt 4.6
        case QMetaType::QDate:
        case QMetaType::QTime:
            return Sized(4);
        case QMetaType::LongLong:
        case QMetaType::ULongLong:
        case QMetaType::Double:
        case QMetaType::Long:
        case QMetaType::ULong:
        case QMetaType::QSize:
        case QMetaType::QPoint:
            return Sized(8);
        case QMetaType::QDateTime:
            return Sized(9);
        case QMetaType::QRect:
        case QMetaType::QSizeF:
        case QMetaType::QLine:
        case QMetaType::QPointF:
        case QMetaType::QUuid:
            return Sized(16);
        case QMetaType::QRectF:
        case QMetaType::QLineF:
            return Sized(32);
        case QMetaType::QByteArray:
        case QMetaType::QUrl: // its encoded form in streams before Qt 4.4
            return Block(false);
        case QMetaType::QBitArray: {
            quint32 bits = 0;
            if (!Number(bits)) return End::Stopped;
            return Bytes((qint64(bits) + 7) / 8);
        }
        case QMetaType::QRegExp: {
            const End pattern = Block(true);
            return pattern == End::Whole ? Sized(3) : pattern;
        }
        case QMetaType::QRegularExpression: {
            const End pattern = Block(true);
            return pattern == End::Whole ? Sized(4) : pattern;
        }
        case QMetaType::QVariant:
            return Variant();
        case QMetaType::QEasingCurve: {
            // Its type, a function's address, whether three numbers follow.
            const int flag = m_pos + 9;
            if (Sized(10) != End::Whole) return End::Stopped;
            return m_bytes.at(flag) == 0 ? End::Whole : Sized(24);
        }
        // Lists: the smallest item is a length or a type, four bytes.
        case QMetaType::QVariantList:
            return Items(4, [this] { return Variant(); });
        case QMetaType::QStringList:
            return Items(4, [this] { return Block(true); });
        case QMetaType::QByteArrayList:
            return Items(4, [this] { return Block(false); });
        case QMetaType::QVariantMap:
        case QMetaType::QVariantHash:
            return Items(8, [this] {
                const End key = Block(true);
                return key == End::Whole ? Variant() : key;
            });
        // JSON and CBOR travel as their text in a byte array.
        case QMetaType::QJsonDocument:
        case QMetaType::QJsonObject:
        case QMetaType::QJsonArray:
        case QMetaType::QCborValue:
        case QMetaType::QCborArray:
        case QMetaType::QCborMap:
            return Block(false);
        case QMetaType::QJsonValue:
            return JsonValue();
        default:
            break;
        }
        if ((type >= QMetaType::FirstGuiType && type <= QMetaType::LastGuiType) ||
            type == QMetaType::QSizePolicy || type >= QMetaType::User)
            return End::Refused;
        // A type no program has: Qt's reader takes a string in its place,
        // and goes on.
        if (!QMetaType::isRegistered(type)) return Block(true);
        return End::Stopped;
    }

    // Its kind, then what that kind holds.
    End JsonValue()
    {
        if (Left() < 1) return End::Stopped;
        switch (static_cast<uchar>(m_bytes.at(m_pos++))) {
        case 0x0:  // null
        case 0x80: // undefined
            return End::Whole;
        case 0x1:
            return Sized(1);
        case 0x2:
            return Sized(8);
        case 0x3:
            return Block(true);
        case 0x4:
        case 0x5:
            return Block(false);
        default:
            return End::Stopped;
        }
    }

    bool Number(quint32& value)
    {
        if (Left() < 4) return false;
        value = 0;
        for (int i = 0; i < 4; ++i) value = (value << 8) | static_cast<uchar>(m_bytes.at(m_pos++));
        return true;
    }
    qint64 Left() const { return m_bytes.size() - m_pos; }
    End Sized(qint64 size)
    {
        if (size > Left()) return End::Stopped;
        m_pos += static_cast<int>(size);
        return End::Whole;
    }
    End Bytes(qint64 size)
    {
        if (size > Left()) return End::AsksTooMuch;
        m_pos += static_cast<int>(size);
        return End::Whole;
    }
    // A string (its length in bytes, even) or a byte array.
    End Block(bool isString)
    {
        quint32 size = 0;
        if (!Number(size)) return End::Stopped;
        if (size == Null) return End::Whole;
        if (isString && (size & 1U) != 0) return End::Stopped;
        return Bytes(size);
    }
    template <typename Item> End Items(qint64 smallest, Item item)
    {
        quint32 count = 0;
        if (!Number(count)) return End::Stopped;
        if (qint64(count) * smallest > Left()) return End::AsksTooMuch;
        for (quint32 i = 0; i < count; ++i) {
            const End end = item();
            if (end != End::Whole) return end;
        }
        return End::Whole;
    }

    const QByteArray& m_bytes;
    int m_pos = 0;
    int m_depth = 0;
};

// Qt's data stream of that version reads a value from the bytes without
// an error.
bool StreamReadsAs(const QByteArray& stream, QDataStream::Version version, QVariant& value)
{
    try {
        QDataStream data(stream);
        data.setVersion(version);
        data >> value;
        return data.status() == QDataStream::Ok;
    } catch (const std::exception&) {
        return false;
    }
}

const QLatin1String VariantMark("@Variant(");
const QLatin1String DateTimeMark("@DateTime(");

// Qt's writer gives "@DateTime(" a date and time alone, as a value of
// version 5.6 streams: its type, whether it is null, the day, the time
// and how the time is told (local, universal, an offset, a zone). Qt's
// reader takes any value there, and a zone it does not know gives a date
// and time that ends a program writing it again.
bool IsDateTimeAsWritten(const QByteArray& stream, bool whole)
{
    // The type (4 bytes), the null flag (1), the day (8), the time (4),
    // then the byte that says how the time is told.
    constexpr int HowToldAt = 4 + 1 + 8 + 4;
    if (stream.size() <= HowToldAt || stream.left(4) != QByteArray("\0\0\0\x10", 4) ||
        static_cast<uchar>(stream.at(HowToldAt)) > Qt::TimeZone)
        return false;
    if (!whole) return true;
    QVariant value;
    if (!StreamReadsAs(stream, QDataStream::Qt_5_6, value)) return false;
    const QDateTime when = value.toDateTime();
    return value.userType() == QMetaType::QDateTime &&
           (when.timeSpec() != Qt::TimeZone || when.timeZone().isValid());
}

} // namespace

VariantStreamWalk WalkVariantStream(const QByteArray& stream)
{
    CVariantStreamWalk walk(stream);
    VariantStreamWalk result;
    result.What = walk.Variant();
    result.Length = walk.Walked();
    return result;
}

namespace {
// Qt's reader would reserve for it, or is never handed it.
bool NotForQt(const QByteArray& stream)
{
    const VariantStreamWalk::End end = WalkVariantStream(stream).What;
    return end == VariantStreamWalk::AsksTooMuch || end == VariantStreamWalk::Refused;
}
} // namespace

bool VariantStreamReads(const QByteArray& stream)
{
    if (NotForQt(stream)) return false;
    QVariant value;
    return StreamReadsAs(stream, QDataStream::Qt_4_0, value);
}

bool HoldsUnreadableTypedValue(const QString& value, bool isList)
{
    // Qt's reader takes each item of a list for a value of its own; a mark
    // elsewhere is text.
    const auto startsAnItem = [&](int at) {
        if (at == 0) return true;
        if (!isList) return false;
        while (at > 0 && (value.at(at - 1) == QLatin1Char(' ') || value.at(at - 1) == QLatin1Char('\t')))
            --at;
        return at > 0 && value.at(at - 1) == QLatin1Char(',');
    };
    for (int at = value.indexOf(VariantMark); at != -1; at = value.indexOf(VariantMark, at + 1)) {
        if (startsAnItem(at) && NotForQt(value.mid(at + VariantMark.size()).toLatin1())) return true;
    }
    for (int at = value.indexOf(DateTimeMark); at != -1; at = value.indexOf(DateTimeMark, at + 1)) {
        const bool whole = !isList && value.endsWith(QLatin1Char(')'));
        if (startsAnItem(at) && !IsDateTimeAsWritten(value.mid(at + DateTimeMark.size()).toLatin1(), whole))
            return true;
    }
    return !isList && value.startsWith(VariantMark) && value.endsWith(QLatin1Char(')')) &&
           !VariantStreamReads(value.mid(VariantMark.size()).toLatin1());
}

} // namespace Marevane
