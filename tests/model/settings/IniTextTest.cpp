#include "model/settings/IniText.h"

#include <QFile>
#include <QSettings>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace Marevane;

namespace {

// What Qt's ini reader makes of `key` in `text`.
QVariant QtReads(const QByteArray& text, const QString& key)
{
    QVariant value;
    const QString error = ReadIniText(text, [&](QSettings& settings) { value = settings.value(key); });
    EXPECT_TRUE(error.isEmpty()) << error.toStdString();
    return value;
}

} // namespace

// Strings are written as Qt's own writer wrote them, so that files written
// before read the same and Qt reads back what was written.
TEST(IniTextTest, AStringIsWrittenAsQtsWriterWritesIt)
{
    const QString values[] = {
        QString(),
        QStringLiteral("plain"),
        QStringLiteral("C:\\Logs\\old"),
        QStringLiteral("logs,old"),
        QStringLiteral(" leading"),
        QStringLiteral("trailing "),
        QStringLiteral("semi;colon"),
        QStringLiteral("eq=ual"),
        QStringLiteral("\"quoted\""),
        QStringLiteral("@at the start"),
        QStringLiteral("tab\there\nand a line"),
        QStringLiteral("\x01\x1f\x7f bytes"),
        QString::fromUtf8("\xc3\xa9"
                          "a then a hex digit"),
        QString::fromUtf8("\xe6\x97\xa5\xe6\x9c\xac/\xf0\x9f\x9a\xa2 logs"),
        QString(QChar(0)) + QStringLiteral("1 after a NUL"),
    };
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    int files = 0;
    for (const QString& value : values) {
        SCOPED_TRACE(value.toStdString());
        const QString path = dir.filePath(QStringLiteral("qt%1.ini").arg(++files));
        {
            QSettings qt(path, QSettings::IniFormat);
            qt.setValue(QStringLiteral("Group/Value"), value);
        }
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        EXPECT_EQ(file.readAll(), "[Group]\nValue=" + IniEscapedString(value) + "\n");
        EXPECT_EQ(QtReads("[Group]\nValue=" + IniEscapedString(value) + "\n", QStringLiteral("Group/Value")),
                  QVariant(value));
    }
}

// The values are set on the lines Qt's reader takes the keys from, however
// the file spells them; every other byte stays. Qt reads the new values
// from each result.
TEST(IniTextTest, ValuesAreSetInTheTextAsItIs)
{
    const std::vector<IniSetting> settings = {{QStringLiteral("Sound"), "42"}, {QStringLiteral("BGM"), "7"}};
    const QStringList keys = {QStringLiteral("SystemConfig/Sound"), QStringLiteral("SystemConfig/BGM")};
    const struct {
        const char* what;
        QByteArray before;
        QByteArray after;
        bool drops; // the old value of Sound ran over lines, which go
    } cases[] = {
        {"no text", "", "[SystemConfig]\nBGM=7\nSound=42\n", false},
        {"comments and blanks", "; top\n[SystemConfig]\nSound = 50 ; loud\n# note\n\n[Other]\nK=v ; c\n",
         "; top\n[SystemConfig]\nSound = 42 ; loud\n# note\nBGM=7\n\n[Other]\nK=v ; c\n", false},
        {"another group, no line end", "[Other]\nK=v", "[Other]\nK=v\n\n[SystemConfig]\nBGM=7\nSound=42\n",
         false},
        {"the group's last line without its end", "[SystemConfig]\nSound=1",
         "[SystemConfig]\nSound=42\nBGM=7\n", false},
        {"the group's key spelled in the general section, where Qt does not look for it",
         "[General]\nSystemConfig\\Sound=1\n",
         "[General]\nSystemConfig\\Sound=1\n\n[SystemConfig]\nBGM=7\nSound=42\n", false},
        {"the group twice, the key in both: Qt takes the last",
         "[SystemConfig]\nSound=1\n[X]\na=b\n[SystemConfig]\nSound=2\nBGM=3\n",
         "[SystemConfig]\nSound=1\n[X]\na=b\n[SystemConfig]\nSound=42\nBGM=7\n", false},
        {"a quoted value over two lines", "[SystemConfig]\nSound=\"a\nb\"\nBGM=1\n",
         "[SystemConfig]\nSound=42\nBGM=7\n", true},
        {"an escaped key, an empty value", "[SystemConfig]\n%53ound=\n",
         "[SystemConfig]\n%53ound=42\nBGM=7\n", false},
        {"a comment after the section", "[SystemConfig] ; mine\n[Other]\nK=v\n",
         "[SystemConfig] ; mine\nBGM=7\nSound=42\n[Other]\nK=v\n", false},
        {"a key of the same name elsewhere", "[Other]\nSound=1\n",
         "[Other]\nSound=1\n\n[SystemConfig]\nBGM=7\nSound=42\n", false},
        {"a slash before the key: another key to Qt", "[SystemConfig]\n/Sound=1\n",
         "[SystemConfig]\n/Sound=1\nBGM=7\nSound=42\n", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const CIniText text(c.before, keys);
        const auto lines = text.LinesRead(keys);
        ASSERT_TRUE(lines);
        std::vector<IniKeyName> dropped;
        const QByteArray after =
            IniWithValues(text, *lines, QStringLiteral("SystemConfig"), settings, &dropped);
        EXPECT_EQ(after, c.after);
        EXPECT_EQ(dropped.size(), c.drops ? 1u : 0u);
        EXPECT_EQ(QtReads(after, QStringLiteral("SystemConfig/Sound")).toInt(), 42);
        EXPECT_EQ(QtReads(after, QStringLiteral("SystemConfig/BGM")).toInt(), 7);
    }
}

// The text read from memory is read as Qt reads the same bytes from a file
// (UTF-8): byte order marks, bytes of no text, values carried over lines,
// sections' names with text after them, and the order Qt parses sections
// in as keys are asked for.
TEST(IniTextTest, TheTextReadsAsQtReadsItFromAFile)
{
    const QByteArray texts[] = {
        "\xEF\xBB\xBFK=first key after a byte order mark\n[S]\nK=v\n",
        "\xEF\xBB\xBF[SystemConfig]\r\nSound=5\r\n",
        "[Other]\nname=\xc3\xa9t\xc3\xa9 \xe6\x97\xa5\xe6\x9c\xac\nbad=\xff\xfe bytes\n",
        "motd=hello \\\nworld\nq=\"a\nb\" ; after\n[A] # note\nK=v\n[B] ; note\nL=w\n",
        "[SystemConfig]\nSound=5\nBGM=7\n[SystemConfig\\Advanced]\nK=v\n",
        "x=\"open\n[S]\nK=v\n",
        QByteArray("nul=a\0b\nafter=1\n", 17),
    };
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    int files = 0;
    const auto keysAndSound = [](QSettings& settings) {
        // The settings' key first, as a load asks for it, then every key.
        QStringList read{settings.value(QStringLiteral("SystemConfig/Sound")).toString()};
        for (const QString& key : settings.allKeys())
            read << key + QLatin1Char('=') + settings.value(key).toString();
        return read;
    };
    for (const QByteArray& text : texts) {
        SCOPED_TRACE(text.toStdString());
        const QString path = dir.filePath(QStringLiteral("text%1.ini").arg(++files));
        {
            QFile file(path);
            ASSERT_TRUE(file.open(QIODevice::WriteOnly));
            file.write(text);
        }
        QSettings fromFile(path, QSettings::IniFormat);
        fromFile.setIniCodec("UTF-8");
        QStringList fromMemory;
        EXPECT_TRUE(
            ReadIniText(text, [&](QSettings& settings) { fromMemory = keysAndSound(settings); }).isEmpty());
        EXPECT_EQ(fromMemory, keysAndSound(fromFile));
    }
}

// Asked for every key, Qt's reader is handed long parts of names renamed,
// so that a long section's name is not held once a key: every key is still
// told apart and found as before, by the same lines, however its name meets
// others' (a key of the general section or of another section spelling the
// same name, sections within sections, slashes doubled, leading or ending a
// name, escapes, a byte order mark glued to a key, names such as the new
// ones).
TEST(IniTextTest, KeysAreToldApartAlikeWithTheirNamesShortened)
{
    const QByteArray a(80, 'A');
    const QByteArray b(70, 'B');
    const QByteArray texts[] = {
        "[SystemConfig]\nSound=1\n[" + a + "]\n=\nk=1\n=\nk=2\nj=3\n",
        a + "\\k=1\n[" + a + "]\nk=2\n[General]\n" + a + "/k=3\n",
        "[" + a + "]\n" + b + "\\y=1\ny=2\n[" + a + "\\" + b + "]\ny=3\nz=4\n",
        "[/" + a + "//" + b + "/]\nk=1\n[" + a + "/" + b + "]\nk=2\n/k=3\nk/=4\na//b=5\n",
        "[~1]\nk=1\n[" + a + "]\n~2=2\nk=3\n[%7E3]\n" + b + "=4\n",
        "[%41" + a.mid(1) + "]\nk=1\n[" + a + "]\nk=2\n[%U0041" + a.mid(1) + "]\nj=3\n",
        "\xEF\xBB\xBF" + a + "=1\n[" + a + "]\n\xEF\xBB\xBF" + a + "=2\n",
        "\xEF\xBB\xBF  " + a + "/" + b + "=1\n[" + a + "]\n" + b + "=2\n",
        "[general]\n" + a + "=1\n[%general]\n" + a + "=2\n[" + a + "]\n=3\n",
        "[" + a + "] ; after\nk\"=\"=1\n\"" + b + "=\"=2\n[" + a + "\nk=3\n",
        "[SystemConfig]\nSound=1\n" + a + "=2\n[SystemConfig/" + a + "]\nSound=3\n",
    };
    for (const QByteArray& text : texts) {
        SCOPED_TRACE(text.toStdString());
        const CIniText read(text, {QStringLiteral("SystemConfig/Sound")});
        const auto plain = read.OtherValues(CIniAliases());
        ASSERT_TRUE(plain);
        for (const int longestKept : {0, 3, 63}) {
            SCOPED_TRACE(longestKept);
            const CIniAliases aliases({&read}, longestKept);
            EXPECT_FALSE(aliases.IsEmpty());
            const auto renamed = read.OtherValues(aliases);
            ASSERT_TRUE(renamed);
            EXPECT_EQ(renamed->size(), plain->size());
            for (const auto& [key, line] : *plain) {
                const auto found = renamed->find(aliases.Applied(key));
                ASSERT_NE(found, renamed->end()) << key.toStdString();
                EXPECT_EQ(found->second, line) << key.toStdString();
                EXPECT_EQ(aliases.Original(aliases.Applied(key)), key);
            }
        }
    }
}
