#include "model/settings/IniTypedValue.h"

#include <QDataStream>
#include <QMetaType>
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

const QLatin1String VariantMark("@Variant(");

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
bool AsksTooMuch(const QByteArray& stream)
{
    return WalkVariantStream(stream).What == VariantStreamWalk::AsksTooMuch;
}
} // namespace

bool VariantStreamReads(const QByteArray& stream)
{
    if (AsksTooMuch(stream)) return false;
    try {
        QByteArray bytes = stream;
        QDataStream data(&bytes, QIODevice::ReadOnly);
        data.setVersion(QDataStream::Qt_4_0);
        QVariant value;
        data >> value;
        return data.status() == QDataStream::Ok;
    } catch (const std::exception&) {
        return false;
    }
}

bool HoldsUnreadableTypedValue(const QString& value, bool isList)
{
    // Qt's reader takes each item of a list for a value of its own.
    for (int at = value.indexOf(VariantMark); at != -1; at = value.indexOf(VariantMark, at + 1)) {
        if (AsksTooMuch(value.mid(at + VariantMark.size()).toLatin1())) return true;
    }
    return !isList && value.startsWith(VariantMark) && value.endsWith(QLatin1Char(')')) &&
           !VariantStreamReads(value.mid(VariantMark.size()).toLatin1());
}

} // namespace Marevane
