#include "model/TextUtil.h"

#include <gtest/gtest.h>

using namespace Marevane;

TEST(TextUtil, Pow10ByRepeatedSquaring)
{
    EXPECT_EQ(Pow10(0), 1u);
    EXPECT_EQ(Pow10(1), 10u);
    EXPECT_EQ(Pow10(5), 100000u);
    EXPECT_EQ(Pow10(9), 1000000000u);
    EXPECT_EQ(Pow10(10), 1410065408u); // 10^10 mod 2^32
}

TEST(TextUtil, HalfWidth)
{
    EXPECT_EQ(ToHalfWidth(L"\uFF21\uFF22\uFF11\uFF12\u3000\uFF01"), L"AB12 !");
    EXPECT_EQ(ToHalfWidth(L"\uFF02"), L"\uFF02"); // full-width quotation mark stays
    EXPECT_EQ(ToHalfWidth(L"\uFF41\uFF5A\uFF10\uFF19\uFF3A"), L"az09Z");
    EXPECT_EQ(ToHalfWidth(L"\u2019\uFFE5\u2018"), L"'\\`");
    EXPECT_EQ(ToHalfWidth(L"\uFF03\uFF04\uFF05\uFF06\uFF08\uFF09\uFF0A\uFF0B\uFF0C\uFF0D\uFF0E\uFF0F"),
              L"#$%&()*+,-./");
    EXPECT_EQ(
        ToHalfWidth(L"\uFF1A\uFF1B\uFF1C\uFF1D\uFF1E\uFF1F\uFF20\uFF3B\uFF3D\uFF3E\uFF3F\uFF5B\uFF5C\uFF5D"),
        L":;<=>?@[]^_{|}");
    // Not among the converted symbols: ' \ ` ~ in full width, kana, plain ASCII.
    EXPECT_EQ(ToHalfWidth(L"\uFF07\uFF3C\uFF40\uFF5E\u30A2abc"), L"\uFF07\uFF3C\uFF40\uFF5E\u30A2abc");
}

TEST(TextUtil, PadNarrowText)
{
    EXPECT_EQ(PadNarrowText(L"AB"), L"AB  ");
    EXPECT_EQ(PadNarrowText(L"\u6226\u8266"), L"\u6226\u8266");
    EXPECT_EQ(PadNarrowText(L"\uFF71x\u6226"), L"\uFF71x\u6226  "); // half-width katakana is narrow
    EXPECT_EQ(PadNarrowText(L""), L"");
}

TEST(TextUtil, Utf16RoundTripOutsideTheBasicPlane)
{
    const std::wstring wide = L"COM\U0001F6A2\u8266\U00020BB7";
    const std::u16string utf16 = ToU16String(wide);
    EXPECT_EQ(utf16, u"COM\U0001F6A2\u8266\U00020BB7");
    EXPECT_EQ(utf16.size(), 8u); // two pairs
    EXPECT_EQ(ToWString(utf16), wide);
    EXPECT_EQ(ToWString(u"\U0001F6A2").size(), 1u);

    // A lone surrogate survives the trip; a value beyond Unicode does not.
    const std::u16string lone = {u'a', 0xD800, u'b', 0xDC00};
    EXPECT_EQ(ToU16String(ToWString(lone)), lone);
    EXPECT_EQ(ToU16String(std::wstring(1, static_cast<wchar_t>(0x110000))), u"\uFFFD");
}

TEST(TextUtil, NumberText)
{
    EXPECT_EQ(NumberText(0), u"0");
    EXPECT_EQ(NumberText(17), u"17");
    EXPECT_EQ(NumberText(4294967295u), u"4294967295");
}

TEST(TextUtil, Utf8BothWays)
{
    const std::wstring wide = L"R1C2 \u6226\u8266 \U0001F6A2";
    const std::string utf8 = ToUtf8(wide);
    EXPECT_EQ(utf8, "R1C2 \xE6\x88\xA6\xE8\x89\xA6 \xF0\x9F\x9A\xA2");
    EXPECT_EQ(Utf8ToWString(utf8), wide);
    EXPECT_EQ(ToUtf8(ToU16String(wide)), utf8);
    EXPECT_EQ(Utf8ToU16String(utf8), ToU16String(wide));

    // Malformed input: a stray continuation byte, a cut sequence, an overlong
    // form and an encoded surrogate each give one replacement character.
    EXPECT_EQ(Utf8ToWString("a\x80z"), L"a\uFFFDz");
    EXPECT_EQ(Utf8ToWString("a\xE6\x88"), L"a\uFFFD");
    EXPECT_EQ(Utf8ToWString("\xC0\xAFx"), L"\uFFFDx");
    EXPECT_EQ(Utf8ToWString("\xED\xA0\x80"), L"\uFFFD");
    EXPECT_EQ(ToUtf8(std::u16string(1, static_cast<char16_t>(0xD800))), "\xEF\xBF\xBD");
}

TEST(TextUtil, ControlCharactersAreC0DelC1AndTheLineSeparators)
{
    for (char32_t c = 0; c < 0x20; ++c) EXPECT_TRUE(IsControlCharacter(c)) << unsigned(c);
    EXPECT_TRUE(IsControlCharacter(0x7F));
    for (char32_t c = 0x80; c < 0xA0; ++c) EXPECT_TRUE(IsControlCharacter(c)) << unsigned(c);
    EXPECT_TRUE(IsControlCharacter(0x2028));
    EXPECT_TRUE(IsControlCharacter(0x2029));
    // Ordinary text: ASCII, Latin-1 letters, Japanese, the log's marks, a
    // character beyond the BMP.
    for (char32_t c : {U' ', U'~', U'\u00A0', U'\u00E9', U'\u65E5', U'\u25C6', U'\u25C7', U'\U0001F6A2'})
        EXPECT_FALSE(IsControlCharacter(c)) << unsigned(c);
    EXPECT_FALSE(HasControlCharacter(L"提督 ◆ Round 9"));
    EXPECT_TRUE(HasControlCharacter(std::wstring(L"a\0b", 3)));
}

// Format characters and default-ignorable code points count by rule, not
// by list: each row is one that a list of the zero-width and direction
// characters missed, or a neighbour that stays ordinary text. Beyond the
// BMP the escape keeps all the digits, so a tag letter does not read as
// the ASCII letter it hides.
TEST(TextUtil, FormatAndIgnorableCharactersAreControlsAndTheirNeighboursAreNot)
{
    const struct {
        char32_t c;
        const wchar_t* escaped; // nullptr: ordinary text, kept
    } table[] = {
        {0x00AC, nullptr},          {0x00AD, L"\\xAD"},        {0x00AE, nullptr},
        {0x034E, nullptr},          {0x034F, L"\\u034F"},      {0x061B, nullptr},
        {0x061C, L"\\u061C"},       {0x0600, L"\\u0600"},      {0x115F, L"\\u115F"},
        {0x1160, L"\\u1160"},       {0x180A, nullptr},         {0x180E, L"\\u180E"},
        {0x2060, L"\\u2060"},       {0x2064, L"\\u2064"},      {0x2065, L"\\u2065"},
        {0x206A, L"\\u206A"},       {0x206F, L"\\u206F"},      {0x2070, nullptr},
        {0x3164, L"\\u3164"},       {0x3165, nullptr},         {0x2800, nullptr},
        {0xFE0F, L"\\uFE0F"},       {0xFFA0, L"\\uFFA0"},      {0xFFF9, L"\\uFFF9"},
        {0xFFFB, L"\\uFFFB"},       {0xFFFC, nullptr},         {0xFFFD, nullptr},
        {0xD800, L"\\uD800"},       {0x1BCA0, L"\\U0001BCA0"}, {0x1D173, L"\\U0001D173"},
        {0x1F600, nullptr},         {0x1F3FB, nullptr},        {0xE0001, L"\\U000E0001"},
        {0xE0041, L"\\U000E0041"},  {0xE007F, L"\\U000E007F"}, {0xE0100, L"\\U000E0100"},
        {0x110000, L"\\U00110000"},
    };
    for (const auto& row : table) {
        SCOPED_TRACE(testing::Message() << std::hex << "U+" << static_cast<unsigned>(row.c));
        const std::wstring text = L"COM" + std::wstring(1, static_cast<wchar_t>(row.c)) + L"!";
        EXPECT_EQ(IsControlCharacter(row.c), row.escaped != nullptr);
        const std::wstring escaped = EscapeControlCharacters(text);
        EXPECT_EQ(escaped, row.escaped != nullptr ? L"COM" + std::wstring(row.escaped) + L"!" : text);
        EXPECT_FALSE(HasControlCharacter(escaped));
    }
}

// A text shows nothing when it holds only spaces of any width, fillers,
// the blank braille pattern and invisible characters.
TEST(TextUtil, ShowsNothingOnlyForBlanksFillersAndInvisibles)
{
    const struct {
        std::wstring text;
        bool nothing;
    } table[] = {
        {L"", true},
        {L"   ", true},
        {L"\u3000\u00A0\u2003", true},
        {L"\u3164\u3164\u3164", true},
        {L"\u115F", true},
        {L"\u2800\u2800", true},
        {L"\u034F", true},
        {L"\u200B\u2060\uFEFF", true},
        {L" \u2800\u3164\u3000", true},
        {L"\U000E0020", true},
        {L"A", false},
        {L" A ", false},
        {L"\u2800\u2801", false},
        {L"\u3000提督", false},
        {L"\x1b", false}, // refused as a control instead
        {L"\u3165", false},
    };
    for (const auto& row : table) {
        EXPECT_EQ(ShowsNothing(row.text), row.nothing) << ToUtf8(EscapeControlCharacters(row.text));
    }
}

TEST(TextUtil, EscapedControlsCanNeitherDriveATerminalNorBreakALine)
{
    const struct {
        const char* what;
        std::wstring text;
        std::wstring escaped;
    } cases[] = {
        {"an escape sequence, a line break and a bell", L"\x1b[2J\n◆Round9 X\a",
         L"\\x1B[2J\\x0A◆Round9 X\\x07"},
        {"a title-setting sequence", L"\x1b]0;pwned\a", L"\\x1B]0;pwned\\x07"},
        {"CR and LF", L"a\r\nb\rc", L"a\\x0D\\x0Ab\\x0Dc"},
        {"NUL and TAB", std::wstring(L"a\0b\tc", 5), L"a\\x00b\\x09c"},
        {"DEL", L"a\x7f", L"a\\x7F"},
        {"C1: NEL and CSI", L"a\u0085b\u009B2J", L"a\\x85b\\x9B2J"},
        {"the line separators", L"a\u2028b\u2029", L"a\\u2028b\\u2029"},
        {"ordinary text", L"提督◆ \U0001F6A2 say \"hi\"\\", L"提督◆ \U0001F6A2 say \"hi\"\\"},
    };
    for (const auto& c : cases) {
        const std::wstring escaped = EscapeControlCharacters(c.text);
        EXPECT_EQ(escaped, c.escaped) << c.what;
        EXPECT_FALSE(HasControlCharacter(escaped)) << c.what;
        EXPECT_EQ(EscapeControlCharacters(escaped), escaped) << c.what << ": escaped text escapes to itself";
    }
}

TEST(TextUtil, BoardTextKeepsItsLinesAndLosesEveryOtherControl)
{
    EXPECT_EQ(EscapeControlCharacters(L"R1｜■\r\nR2｜\x1b[31m\n", true), L"R1｜■\nR2｜\\x1B[31m\n");
    EXPECT_EQ(EscapeControlCharacters(L"a\rb\u0085\n", true), L"a\\x0Db\\x85\n");
}
