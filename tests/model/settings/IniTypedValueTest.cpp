/*
 * Checks the walk over a QVariant data stream, VariantStreamReads and HoldsUnreadableTypedValue
 * against bytes Qt's own writer makes and against streams built by hand. StreamOf gives a real
 * value's bytes, Number writes a type id or a count as four bytes, and Latin1 turns bytes into
 * text that can stand inside "@Variant(...)". The first test walks a value of every known type
 * with bytes after it, and the second sorts counts too large for their bytes, unknown types and
 * cut streams into the walk's ends. The third cuts and swells real streams, and the last checks
 * "@DateTime(" values written at version 5.6.
 */
#include "model/settings/IniTypedValue.h"

#include <QBitArray>
#include <QCborArray>
#include <QCborMap>
#include <QCborValue>
#include <QDataStream>
#include <QDateTime>
#include <QEasingCurve>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonValue>
#include <QLine>
#include <QLocale>
#include <QRect>
#include <QRegExp>
#include <QRegularExpression>
#include <QTimeZone>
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
    // Set before the first write, so the type header and the value both take that version's
    // layout; the walk test compares its Length with the size of exactly these bytes.
    stream.setVersion(QDataStream::Qt_4_0);
    stream << value;
    return bytes;
}

// Every byte, a NUL too.
QString Latin1(const QByteArray& bytes)
{
    // The size is passed explicitly, because a bare char pointer would stop at the first zero
    // byte; Latin-1 maps each byte to the code point of the same value, one for one, so no byte is
    // lost or merged.
    return QString::fromLatin1(bytes.constData(), bytes.size());
}

// Four bytes, most significant first, the byte order QDataStream uses by default for a quint32:
// 0x7FFFFFFF gives 7F FF FF FF.
QByteArray Number(quint32 value)
{
    QByteArray bytes;
    // Shifts of 24, 16, 8 and 0 take the bytes from the top down; the mask keeps one byte before
    // the narrowing cast.
    for (int shift = 24; shift >= 0; shift -= 8) bytes += static_cast<char>((value >> shift) & 0xFF);
    return bytes;
}

// One value of every type the walk knows, as Qt writes them.
std::vector<QVariant> ValuesOfEveryKnownType()
{
    // Spline curves carry segment lists in their stream, unlike a plain curve such as InOutQuad,
    // so both layouts of an easing curve get walked.
    QEasingCurve bezier(QEasingCurve::BezierSpline);
    bezier.addCubicBezierSegment(QPointF(0.1, 0.2), QPointF(0.3, 0.4), QPointF(1, 1));
    QEasingCurve tcb(QEasingCurve::TCBSpline);
    tcb.addTCBSegment(QPointF(0, 0), 0.1, 0.2, 0.3);
    tcb.addTCBSegment(QPointF(1, 1), 0.1, 0.2, 0.3);
    QEasingCurve elastic(QEasingCurve::OutElastic);
    elastic.setAmplitude(2);
    // Thirteen bits is not a whole number of bytes, so the bit array's last byte is only partly
    // used.
    QBitArray bits(13);
    bits.setBit(3);
    // Null and empty values sit beside filled ones, and lists and maps nest other types, so the
    // walk must recurse through each kind of container.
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
        QVariant::fromValue(QJsonDocument::fromJson(R"({"a": [1, "b", null]})")),
        QVariant::fromValue(QJsonDocument::fromJson(R"({"a": 1})").object()),
        QVariant::fromValue(QJsonDocument::fromJson(R"([1, 2.5])").array()),
        QVariant::fromValue(QJsonValue(QStringLiteral("text"))),
        QVariant::fromValue(QJsonValue(2.5)),
        QVariant::fromValue(QJsonValue(true)),
        QVariant::fromValue(QJsonValue()),
        QVariant::fromValue(QJsonValue(QJsonDocument::fromJson(R"([3])").array())),
        QVariant::fromValue(QCborValue(QStringLiteral("cbor"))),
        QVariant::fromValue(QCborArray{1, QStringLiteral("two")}),
        QVariant::fromValue(QCborMap{{QStringLiteral("k"), 3}}),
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
        // Three tails: nothing, the ")" that closes a "@Variant(", and four bytes that would read
        // as one more count. The walk must stop at the value's end whatever follows it.
        for (const QByteArray& after : {QByteArray(), QByteArray(")"), QByteArray("\0\0\0\x02", 4)}) {
            const VariantStreamWalk walk = WalkVariantStream(stream + after);
            EXPECT_EQ(walk.What, VariantStreamWalk::Whole);
            // Length is the size of the value's own stream, never that of the stream with its
            // tail.
            EXPECT_EQ(walk.Length, stream.size());
        }
        // A whole value followed by the closing ")" still counts as readable.
        EXPECT_TRUE(VariantStreamReads(stream + ")"));
        // The second argument is false here: the value stands alone, not as an item of a list.
        EXPECT_FALSE(HoldsUnreadableTypedValue(QStringLiteral("@Variant(") + Latin1(stream) + ")", false));
    }
}

// A count or length larger than the bytes that follow is found without
// reading the value: Qt's reader would reserve room for it first and throw
// (or, under a sanitizer, abort). A count that the bytes hold is no such
// value.
TEST(IniTypedValueTest, ACountLargerThanTheBytesIsFoundWithoutReadingIt)
{
    // Each count is four bytes after the type id; a list's items each carry their own type id.
    const QByteArray list = Number(QMetaType::QVariantList);
    const QByteArray intOne = Number(QMetaType::Int) + Number(1);
    QByteArray deep;
    // Three hundred nested lists of one item each, with a single Int at the bottom. The bytes hold
    // every item, yet the case expects AsksTooMuch: depth alone is enough to refuse it.
    for (int level = 0; level < 300; ++level) deep += list + Number(1);
    deep += intOne;
    // Each case gives the bytes and the end the walk must report for them.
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
        {"a type no program has, then a list: Qt reads a string in its place and goes on",
         list + Number(2) + Number(60) + Number(0) + list + Number(0x7FFFFFFF),
         VariantStreamWalk::AsksTooMuch},
        {"a type no program has, then a list that fits", list + Number(2) + Number(60) + Number(0) + intOne,
         VariantStreamWalk::Whole},
        {"a picture, which needs a running application", Number(QMetaType::QPixmap) + Number(0),
         VariantStreamWalk::Refused},
        {"a polygon, which reserves by its count", Number(QMetaType::QPolygon) + Number(0x7FFFFFFF),
         VariantStreamWalk::Refused},
        {"a colour in a list", list + Number(1) + Number(QMetaType::QColor) + QByteArray(11, '\0'),
         VariantStreamWalk::Refused},
        {"a cut number", Number(QMetaType::Int) + QByteArray(2, '\0'), VariantStreamWalk::Stopped},
        {"a string of an odd length", Number(QMetaType::QString) + Number(3) + "abc",
         VariantStreamWalk::Stopped},
        {"a number past Qt's own types", Number(0x12345678), VariantStreamWalk::Refused},
        {"a type by a name no type has", Number(127) + Number(5) + QByteArray("QFoo\0", 5),
         VariantStreamWalk::Stopped},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(WalkVariantStream(c.stream).What, c.end);
        // AsksTooMuch and Refused are the ends at which Qt's reader is never handed the stream.
        const bool notForQt = c.end == VariantStreamWalk::AsksTooMuch || c.end == VariantStreamWalk::Refused;
        // Any end but Whole, Stopped included, makes the value unreadable.
        const bool unreadable = c.end != VariantStreamWalk::Whole;
        // VariantStreamReads must say false exactly where the walk reports anything but Whole.
        EXPECT_EQ(!VariantStreamReads(c.stream), unreadable);
        const QString value = QStringLiteral("@Variant(") + Latin1(c.stream) + ")";
        EXPECT_EQ(HoldsUnreadableTypedValue(value, false), unreadable);
        // As an item of a list, only what Qt's reader is never handed is
        // found here; it is the judge of the rest.
        EXPECT_EQ(HoldsUnreadableTypedValue(QStringLiteral("a, ") + value, true), notForQt);
    }
}

// No stream ends the program: every cut of every value, and every value
// with any four of its bytes made a count of two billion, is read or
// refused, Qt's reader never handed one it would reserve room for.
TEST(IniTypedValueTest, NoCutOrSwollenStreamEndsTheProgram)
{
    // Every known type again, this time to be cut short and to be swollen.
    for (const QVariant& value : ValuesOfEveryKnownType()) {
        SCOPED_TRACE(value.typeName() ? value.typeName() : "invalid");
        const QByteArray stream = StreamOf(value);
        // Each proper prefix, down to zero bytes, must be refused, since it is missing at least
        // its last byte.
        for (int size = 0; size < stream.size(); ++size) EXPECT_FALSE(VariantStreamReads(stream.left(size)));
        // Each window of four bytes in turn becomes a count of 0x7FFFFFFF, wherever a count might
        // sit.
        for (int at = 0; at + 4 <= stream.size(); ++at) {
            QByteArray swollen = stream;
            swollen.replace(at, 4, Number(0x7FFFFFFF));
            // The result is not checked: the test passes as long as the call returns and the
            // process goes on.
            VariantStreamReads(swollen);
        }
    }
}

// Qt's reader takes "@DateTime(" as any value of a version 5.6 stream; its
// writer gives it a date and time alone. Anything else there is not taken:
// a list would be reserved for by its count, and a zone no system has
// gives a date and time that ends a program writing it again.
TEST(IniTypedValueTest, ADateAndTimeIsTakenOnlyAsQtsWriterGivesIt)
{
    // The same value Qt's writer would put after "@DateTime(", at stream version 5.6.
    const auto written = [](const QDateTime& when) {
        QByteArray bytes;
        QDataStream stream(&bytes, QIODevice::WriteOnly);
        stream.setVersion(QDataStream::Qt_5_6);
        stream << QVariant(when);
        return QStringLiteral("@DateTime(") + Latin1(bytes) + QLatin1Char(')');
    };
    const QDateTime local(QDate(2026, 12, 14), QTime(9, 36));
    // Ten characters of "@DateTime(", then 17 bytes: a type id of four, a null flag of one, a date
    // of eight and a time of four. Index 27 is therefore the byte that says how the time is told.
    QString unknownZone = written(QDateTime(QDate(2026, 12, 14), QTime(9, 36), Qt::UTC));
    QString outOfRange = unknownZone;
    // A value of 7 lies past the four ways Qt tells time.
    outOfRange[10 + 17] = QChar(7);
    unknownZone[10 + 17] = QChar(Qt::TimeZone);
    // A zone needs its name after the time, so a length of 8 and the name's bytes go in just
    // before the closing ")".
    unknownZone.insert(unknownZone.size() - 1, Latin1(Number(8) + QByteArray("\0N\0o\0n\0e", 8)));
    const struct {
        const char* what;
        QString value;
        bool isList;
        bool unreadable;
    } cases[] = {
        {"local time", written(local), false, false},
        {"universal time", written(local.toUTC()), false, false},
        {"an offset", written(QDateTime(local.date(), local.time(), Qt::OffsetFromUTC, 3600)), false, false},
        {"a zone", written(QDateTime(local.date(), local.time(), QTimeZone(QByteArrayLiteral("UTC+02:00")))),
         false, false},
        {"a zone no system has", unknownZone, false, true},
        {"a way of telling time past the four", outOfRange, false, true},
        {"a list of two billion items",
         QStringLiteral("@DateTime(") +
             Latin1(Number(QMetaType::QVariantList) + QByteArray(1, '\0') + Number(0x7FFFFFFF)) + ")",
         false, true},
        {"a list there, as an item of a list",
         QStringLiteral("a, @DateTime(") +
             Latin1(Number(QMetaType::QVariantList) + QByteArray(1, '\0') + Number(0x7FFFFFFF)) + "), b",
         true, true},
        {"the mark inside text", QStringLiteral("see @DateTime(x) there"), false, false},
        {"the mark escaped as text", QStringLiteral("@@DateTime(x)"), false, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // isList asks for the value to be judged as an item of a list, as in the case that wraps
        // it in "a, ... , b".
        EXPECT_EQ(HoldsUnreadableTypedValue(c.value, c.isList), c.unreadable);
    }
}
