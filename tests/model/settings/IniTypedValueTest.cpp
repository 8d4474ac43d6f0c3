#include "model/settings/IniTypedValue.h"

#include <QBitArray>
#include <QDataStream>
#include <QDateTime>
#include <QEasingCurve>
#include <QLine>
#include <QLocale>
#include <QRect>
#include <QRegExp>
#include <QRegularExpression>
#include <QUrl>
#include <QUuid>
#include <QVariant>

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

using namespace Marevane;

namespace {

// A value as Qt's writer puts it into "@Variant(...)": its data stream of
// version 4.0.
QByteArray StreamOf(const QVariant& value)
{
    QByteArray bytes;
    QDataStream stream(&bytes, QIODevice::WriteOnly);
    stream.setVersion(QDataStream::Qt_4_0);
    stream << value;
    return bytes;
}

// Every byte, a NUL too.
QString Latin1(const QByteArray& bytes)
{
    return QString::fromLatin1(bytes.constData(), bytes.size());
}

QByteArray Number(quint32 value)
{
    QByteArray bytes;
    for (int shift = 24; shift >= 0; shift -= 8) bytes += static_cast<char>((value >> shift) & 0xFF);
    return bytes;
}

// One value of every type the walk knows, as Qt writes them.
std::vector<QVariant> ValuesOfEveryKnownType()
{
    QEasingCurve bezier(QEasingCurve::BezierSpline);
    bezier.addCubicBezierSegment(QPointF(0.1, 0.2), QPointF(0.3, 0.4), QPointF(1, 1));
    QEasingCurve tcb(QEasingCurve::TCBSpline);
    tcb.addTCBSegment(QPointF(0, 0), 0.1, 0.2, 0.3);
    tcb.addTCBSegment(QPointF(1, 1), 0.1, 0.2, 0.3);
    QEasingCurve elastic(QEasingCurve::OutElastic);
    elastic.setAmplitude(2);
    QBitArray bits(13);
    bits.setBit(3);
    return {
        QVariant(),
        true,
        -7,
        7u,
        qlonglong(-1099511627776),
        qulonglong(1) << 50,
        3.25,
        QVariant::fromValue(1.5f),
        QVariant::fromValue(short(-3)),
        QVariant::fromValue(ushort(3)),
        QVariant::fromValue(long(-5)),
        QVariant::fromValue(ulong(5)),
        QVariant::fromValue(char('c')),
        QVariant::fromValue(static_cast<signed char>(-2)),
        QVariant::fromValue(static_cast<uchar>(2)),
        QChar(0x65e5),
        QString(),
        QStringLiteral("\u00e9t\u00e9 \u65e5\u672c"),
        QByteArray("\0\x01\xff raw", 7),
        QByteArray(),
        QStringList{QStringLiteral("a,b"), QString(), QStringLiteral("c")},
        QVariant::fromValue(QByteArrayList{"x", "", "yz"}),
        QVariantList{1, QStringLiteral("two"), QVariantList{3.5, QVariantMap{{QStringLiteral("k"), 4}}}},
        QVariantMap{{QStringLiteral("a"), QStringList{QStringLiteral("b")}},
                    {QStringLiteral("c"), QVariant()}},
        QVariantHash{{QStringLiteral("h"), QByteArray("v")}},
        bits,
        QDate(2026, 12, 14),
        QTime(9, 36, 12, 5),
        QDateTime(QDate(2026, 12, 14), QTime(9, 36), Qt::UTC),
        QUrl(QStringLiteral("https://example.invalid/a?b=c")),
        QLocale(QLocale::Japanese, QLocale::Japan),
        QRect(1, 2, 3, 4),
        QRectF(1.5, 2, 3, 4),
        QSize(5, 6),
        QSizeF(5.5, 6),
        QLine(1, 2, 3, 4),
        QLineF(1, 2.5, 3, 4),
        QPoint(-1, 2),
        QPointF(-1.5, 2),
        QRegExp(QStringLiteral("a+b"), Qt::CaseInsensitive, QRegExp::Wildcard),
        QRegularExpression(QStringLiteral("^x*$"), QRegularExpression::MultilineOption),
        QUuid(QStringLiteral("{67c8770b-44f1-410a-ab9a-f9b5446f13ee}")),
        QVariant::fromValue(nullptr),
        bezier,
        tcb,
        elastic,
        QEasingCurve(QEasingCurve::InOutQuad),
    };
}

} // namespace

// The walk knows each type's stream as Qt writes it: it ends exactly where
// the value ends (not where the bytes do), and Qt reads the value whole.
TEST(IniTypedValueTest, TheWalkEndsWhereQtsOwnStreamOfEachValueEnds)
{
    for (const QVariant& value : ValuesOfEveryKnownType()) {
        SCOPED_TRACE(value.typeName() ? value.typeName() : "invalid");
        const QByteArray stream = StreamOf(value);
        for (const QByteArray& after : {QByteArray(), QByteArray(")"), QByteArray("\0\0\0\x02", 4)}) {
            const VariantStreamWalk walk = WalkVariantStream(stream + after);
            EXPECT_EQ(walk.What, VariantStreamWalk::Whole);
            EXPECT_EQ(walk.Length, stream.size());
        }
        EXPECT_TRUE(VariantStreamReads(stream + ")"));
        EXPECT_FALSE(HoldsUnreadableTypedValue(QStringLiteral("@Variant(") + Latin1(stream) + ")", false));
    }
}

// A count or length larger than the bytes that follow is found without
// reading the value: Qt's reader would reserve room for it first and throw
// (or, under a sanitizer, abort). A count that the bytes hold is no such
// value.
TEST(IniTypedValueTest, ACountLargerThanTheBytesIsFoundWithoutReadingIt)
{
    const QByteArray list = Number(QMetaType::QVariantList);
    const QByteArray intOne = Number(QMetaType::Int) + Number(1);
    QByteArray deep;
    for (int level = 0; level < 300; ++level) deep += list + Number(1);
    deep += intOne;
    const struct {
        const char* what;
        QByteArray stream;
        VariantStreamWalk::End end;
    } cases[] = {
        {"a list of two billion items", list + Number(0x7FFFFFFF), VariantStreamWalk::AsksTooMuch},
        {"a list of as many items as there are bytes", list + Number(8) + QByteArray(8, '\0'),
         VariantStreamWalk::AsksTooMuch},
        {"a list whose items fit", list + Number(2) + intOne + intOne, VariantStreamWalk::Whole},
        {"a list of strings", Number(QMetaType::QStringList) + Number(0x10000000),
         VariantStreamWalk::AsksTooMuch},
        {"a list of byte arrays, as Qt 4 numbers it",
         Number(QMetaType::QByteArrayList + 97) + Number(0xFFFFFFFE), VariantStreamWalk::AsksTooMuch},
        {"a map", Number(QMetaType::QVariantMap) + Number(5000) + QByteArray(40, '\0'),
         VariantStreamWalk::AsksTooMuch},
        {"a hash, as Qt 4 numbers it", Number(QMetaType::QVariantHash) + Number(0x7FFFFFFF),
         VariantStreamWalk::AsksTooMuch},
        {"a string", Number(QMetaType::QString) + Number(0x7FFFFFFE), VariantStreamWalk::AsksTooMuch},
        {"a byte array", Number(QMetaType::QByteArray) + Number(100) + "abc", VariantStreamWalk::AsksTooMuch},
        {"a bit array", Number(QMetaType::QBitArray) + Number(0xFFFFFFF0), VariantStreamWalk::AsksTooMuch},
        {"a list deep in a map",
         Number(QMetaType::QVariantMap) + Number(1) + Number(2) + QByteArray("\0k", 2) + list +
             Number(0x7FFFFFFF),
         VariantStreamWalk::AsksTooMuch},
        {"a list nested 300 deep", deep, VariantStreamWalk::AsksTooMuch},
        {"a type by the name Qt 4 gave it",
         Number(127) + Number(12) + QByteArray("QStringList\0", 12) + Number(0x7FFFFFFF),
         VariantStreamWalk::AsksTooMuch},
        {"a cut number", Number(QMetaType::Int) + QByteArray(2, '\0'), VariantStreamWalk::Stopped},
        {"a string of an odd length", Number(QMetaType::QString) + Number(3) + "abc",
         VariantStreamWalk::Stopped},
        {"an unknown type", Number(0x12345678), VariantStreamWalk::Stopped},
        {"a type by a name no type has", Number(127) + Number(5) + QByteArray("QFoo\0", 5),
         VariantStreamWalk::Stopped},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(WalkVariantStream(c.stream).What, c.end);
        const bool unreadable = c.end != VariantStreamWalk::Whole;
        EXPECT_EQ(!VariantStreamReads(c.stream), unreadable);
        const QString value = QStringLiteral("@Variant(") + Latin1(c.stream) + ")";
        EXPECT_EQ(HoldsUnreadableTypedValue(value, false), unreadable);
        // As an item of a list, only a count that asks too much is found
        // here; Qt's reader is the judge of the rest.
        EXPECT_EQ(HoldsUnreadableTypedValue(QStringLiteral("a, ") + value, true),
                  c.end == VariantStreamWalk::AsksTooMuch);
    }
}

// No stream ends the program: every cut of every value, and every value
// with any four of its bytes made a count of two billion, is read or
// refused, Qt's reader never handed one it would reserve room for.
TEST(IniTypedValueTest, NoCutOrSwollenStreamEndsTheProgram)
{
    for (const QVariant& value : ValuesOfEveryKnownType()) {
        SCOPED_TRACE(value.typeName() ? value.typeName() : "invalid");
        const QByteArray stream = StreamOf(value);
        for (int size = 0; size < stream.size(); ++size) EXPECT_FALSE(VariantStreamReads(stream.left(size)));
        for (int at = 0; at + 4 <= stream.size(); ++at) {
            QByteArray swollen = stream;
            swollen.replace(at, 4, Number(0x7FFFFFFF));
            VariantStreamReads(swollen);
        }
    }
}
