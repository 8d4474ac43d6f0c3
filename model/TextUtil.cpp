/*
 * Converts text between wide strings, UTF-16 and UTF-8, and classifies or rewrites characters for
 * display. Each conversion decodes its input to code points (CodePointOf, DecodeUtf16 or
 * DecodeUtf8) and encodes them with AppendUtf16, AppendUtf8 or a plain wchar_t push. Bad or
 * out-of-range values become U+FFFD, except that DecodeUtf16 keeps lone surrogates. Character
 * classes come from a fixed default-ignorable table plus Qt's QChar categories.
 */
#include "model/TextUtil.h"

#include <QChar>

#include <algorithm>
#include <iterator>
#include <utility>

namespace Marevane {

namespace {

// U+FFFD, written in place of any value that cannot be encoded or decoded.
constexpr char32_t Replacement = 0xFFFD;

bool IsHighSurrogate(char32_t c)
{
    return c >= 0xD800 && c <= 0xDBFF;
}
bool IsLowSurrogate(char32_t c)
{
    return c >= 0xDC00 && c <= 0xDFFF;
}
bool IsSurrogate(char32_t c)
{
    return c >= 0xD800 && c <= 0xDFFF;
}

// A wide character as a code point: the 4-byte wchar_t may hold anything.
char32_t CodePointOf(wchar_t c)
{
    const auto value = static_cast<std::uint32_t>(c);
    // Surrogate values pass through unchanged; only values beyond U+10FFFF are replaced.
    return value > 0x10FFFF ? Replacement : static_cast<char32_t>(value);
}

void AppendUtf16(std::u16string& out, char32_t c)
{
    // Callers pass at most U+10FFFF. Below 0x10000, lone surrogates included, one unit is written;
    // above it, a pair: U+1F600 less 0x10000 is 0xF600, giving 0xD83D and 0xDE00.
    if (c < 0x10000) {
        out.push_back(static_cast<char16_t>(c));
    } else {
        c -= 0x10000;
        out.push_back(static_cast<char16_t>(0xD800 + (c >> 10)));
        out.push_back(static_cast<char16_t>(0xDC00 + (c & 0x3FF)));
    }
}

void AppendUtf8(std::string& out, char32_t c)
{
    // UTF-8 cannot carry surrogates, so a lone surrogate kept by DecodeUtf16 becomes U+FFFD here.
    // U+00E9 gives 0xC3, 0xA9.
    if (IsSurrogate(c) || c > 0x10FFFF) c = Replacement;
    if (c < 0x80) {
        out.push_back(static_cast<char>(c));
    } else if (c < 0x800) {
        out.push_back(static_cast<char>(0xC0 | (c >> 6)));
        out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
    } else if (c < 0x10000) {
        out.push_back(static_cast<char>(0xE0 | (c >> 12)));
        out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
    } else {
        out.push_back(static_cast<char>(0xF0 | (c >> 18)));
        out.push_back(static_cast<char>(0x80 | ((c >> 12) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
    }
}

// Calls put for every code point of UTF-16 text; a lone surrogate is kept
// as it stands, so that a round trip through wide text loses nothing.
template <typename Emit> void DecodeUtf16(const std::u16string& text, Emit put)
{
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char32_t c = text[i];
        if (IsHighSurrogate(c) && i + 1 < text.size() && IsLowSurrogate(text[i + 1])) {
            // 0xD83D, 0xDE00 gives 0x10000 + (0x3D << 10) + 0x200 = 0x1F600.
            put(0x10000 + ((c - 0xD800) << 10) + (static_cast<char32_t>(text[i + 1]) - 0xDC00));
            ++i;
        } else {
            put(c);
        }
    }
}

// Calls put for every code point of UTF-8 text; each malformed sequence,
// overlong form, surrogate or value beyond U+10FFFF gives one U+FFFD.
template <typename Emit> void DecodeUtf8(const std::string& text, Emit put)
{
    const std::size_t size = text.size();
    std::size_t i = 0;
    while (i < size) {
        const auto lead = static_cast<unsigned char>(text[i]);
        std::size_t length = 0;
        char32_t c = 0;
        char32_t minimum = 0;
        if (lead < 0x80) {
            put(lead);
            ++i;
            continue;
        } else if ((lead & 0xE0) == 0xC0) {
            length = 2;
            c = lead & 0x1F;
            minimum = 0x80;
        } else if ((lead & 0xF0) == 0xE0) {
            length = 3;
            c = lead & 0x0F;
            minimum = 0x800;
        } else if ((lead & 0xF8) == 0xF0) {
            length = 4;
            c = lead & 0x07;
            minimum = 0x10000;
        } else {
            // A stray continuation byte or a lead from 0xF8 up gives one U+FFFD and skips only
            // that byte.
            put(Replacement);
            ++i;
            continue;
        }
        std::size_t taken = 1;
        // Stops at the first non-continuation byte, so a cut-short sequence leaves the next
        // character's lead byte for the next pass.
        while (taken < length && i + taken < size &&
               (static_cast<unsigned char>(text[i + taken]) & 0xC0) == 0x80) {
            c = (c << 6) | (static_cast<unsigned char>(text[i + taken]) & 0x3F);
            ++taken;
        }
        // C0 80 decodes to 0, below its minimum 0x80, and F4 90 80 80 decodes to 0x110000; each
        // becomes one U+FFFD.
        if (taken < length || c < minimum || c > 0x10FFFF || IsSurrogate(c)) c = Replacement;
        put(c);
        // A bad sequence yields one replacement for all the bytes it took.
        i += taken;
    }
}

// Unicode's Default_Ignorable_Code_Point: shown as nothing when a font has
// no glyph for them, whether assigned yet or not.
bool IsDefaultIgnorable(char32_t c)
{
    // Inclusive ranges, searched one by one, so their order does not matter.
    static const std::pair<char32_t, char32_t> ranges[] = {
        {0x00AD, 0x00AD},   {0x034F, 0x034F},   {0x061C, 0x061C}, {0x115F, 0x1160}, {0x17B4, 0x17B5},
        {0x180B, 0x180F},   {0x200B, 0x200F},   {0x202A, 0x202E}, {0x2060, 0x206F}, {0x3164, 0x3164},
        {0xFE00, 0xFE0F},   {0xFEFF, 0xFEFF},   {0xFFA0, 0xFFA0}, {0xFFF0, 0xFFF8}, {0x1BCA0, 0x1BCA3},
        {0x1D173, 0x1D17A}, {0xE0000, 0xE0FFF},
    };
    return std::any_of(std::begin(ranges), std::end(ranges),
                       [c](const auto& range) { return c >= range.first && c <= range.second; });
}

// Format characters and default-ignorable code points: they show as
// nothing (or only change how their neighbours show).
bool IsInvisible(char32_t c)
{
    return IsDefaultIgnorable(c) || QChar::category(static_cast<uint>(c)) == QChar::Other_Format;
}

} // namespace

// Squares the base per bit of n: for n = 5 (binary 101) the result goes 10, then 10 × 10000 =
// 100000. Unsigned results wrap from n = 10.
std::uint32_t Pow10(std::uint32_t n)
{
    std::uint32_t result = 1;
    std::uint32_t base = 10;
    while (n > 0) {
        if (n & 1u) result *= base;
        base *= base;
        n >>= 1;
    }
    return result;
}

std::wstring ToHalfWidth(const std::wstring& text)
{
    static const std::wstring symbols = L"!#$%&()*+,-./:;<=>?@[]^_{|}";
    std::wstring result = text;
    for (wchar_t& c : result) {
        const auto value = static_cast<std::uint32_t>(c);
        // Full-width digits and Latin letters move down by 0xFEE0 (U+FF21 becomes 'A'); other
        // full-width punctuation does only if its ASCII match is in symbols, so the full-width
        // quotation mark, backslash and tilde stay.
        if ((value >= 0xFF10 && value <= 0xFF19) || (value >= 0xFF21 && value <= 0xFF3A) ||
            (value >= 0xFF41 && value <= 0xFF5A)) {
            c = static_cast<wchar_t>(value - 0xFEE0);
        } else if (value >= 0xFF01 && value <= 0xFF5E &&
                   symbols.find(static_cast<wchar_t>(value - 0xFEE0)) != std::wstring::npos) {
            c = static_cast<wchar_t>(value - 0xFEE0);
        } else if (value == 0x3000) {
            c = L' ';
        } else if (value == 0x2019) {
            c = L'\'';
        } else if (value == 0xFFE5) {
            c = L'\\';
        } else if (value == 0x2018) {
            c = L'`';
        }
    }
    return result;
}

std::wstring PadNarrowText(const std::wstring& text)
{
    // Appends one space per printable ASCII or U+FF66 to U+FF9D character: "ab" followed by U+30A2
    // gets two spaces.
    const auto narrow = std::count_if(text.begin(), text.end(), [](wchar_t c) {
        const auto value = static_cast<std::uint32_t>(c);
        return (value >= 0x20 && value <= 0x7E) || (value >= 0xFF66 && value <= 0xFF9D);
    });
    return text + std::wstring(static_cast<std::size_t>(narrow), L' ');
}

std::u16string ToU16String(const std::wstring& text)
{
    std::u16string result;
    result.reserve(text.size());
    // The reserve is a lower bound, as code points above U+FFFF take two units.
    for (wchar_t c : text) AppendUtf16(result, CodePointOf(c));
    return result;
}

std::wstring ToWString(const std::u16string& text)
{
    std::wstring result;
    result.reserve(text.size());
    // Surrogate pairs join into one wchar_t; lone surrogates are kept.
    DecodeUtf16(text, [&result](char32_t c) { result.push_back(static_cast<wchar_t>(c)); });
    return result;
}

std::u16string NumberText(std::uint32_t n)
{
    const std::string digits = std::to_string(n);
    return std::u16string(digits.begin(), digits.end());
}

std::string ToUtf8(const std::wstring& text)
{
    std::string result;
    result.reserve(text.size());
    // Surrogate values and values beyond U+10FFFF come out as U+FFFD.
    for (wchar_t c : text) AppendUtf8(result, CodePointOf(c));
    return result;
}

std::string ToUtf8(const std::u16string& text)
{
    std::string result;
    result.reserve(text.size());
    DecodeUtf16(text, [&result](char32_t c) { AppendUtf8(result, c); });
    return result;
}

std::wstring Utf8ToWString(const std::string& text)
{
    std::wstring result;
    result.reserve(text.size());
    DecodeUtf8(text, [&result](char32_t c) { result.push_back(static_cast<wchar_t>(c)); });
    return result;
}

bool IsControlCharacter(char32_t c)
{
    // Printable ASCII and Latin-1 are the common case.
    if (c >= 0x20 && c < 0x7F) return false;
    // From U+00A0 to U+02FF only the soft hyphen counts as control.
    if (c >= 0xA0 && c < 0x300) return c == 0xAD;
    // Values beyond U+10FFFF and invisible characters count as control before the Qt category
    // check.
    if (c > 0x10FFFF || IsInvisible(c)) return true;
    switch (QChar::category(static_cast<uint>(c))) {
    case QChar::Other_Control:
    case QChar::Other_Surrogate:
    case QChar::Separator_Line:
    case QChar::Separator_Paragraph:
        return true;
    default:
        return false;
    }
}

bool HasControlCharacter(const std::wstring& text)
{
    return std::any_of(text.begin(), text.end(),
                       [](wchar_t c) { return IsControlCharacter(static_cast<char32_t>(c)); });
}

bool ShowsNothing(const std::wstring& text)
{
    return std::all_of(text.begin(), text.end(), [](wchar_t wide) {
        const auto c = static_cast<char32_t>(wide);
        // Empty text gives true; values beyond U+10FFFF count as visible, while U+2800 counts as
        // showing nothing.
        if (c > 0x10FFFF) return false;
        return c == 0x2800 || IsInvisible(c) ||
               QChar::category(static_cast<uint>(c)) == QChar::Separator_Space;
    });
}

std::size_t Utf16Length(const std::wstring& text)
{
    // Adds one unit per code point above U+FFFF: "a" followed by U+1F600 has size 2 and length 3.
    return text.size() + static_cast<std::size_t>(std::count_if(text.begin(), text.end(), [](wchar_t c) {
               const char32_t value = CodePointOf(c);
               return value > 0xFFFF;
           }));
}

std::wstring EscapeControlCharacters(const std::wstring& text, bool keepLineBreaks)
{
    // Text with no control character is returned as it is.
    if (!HasControlCharacter(text)) return text;
    static const wchar_t digits[] = L"0123456789ABCDEF";
    std::wstring result;
    result.reserve(text.size() + 8);
    for (std::size_t i = 0; i < text.size(); ++i) {
        const auto c = static_cast<std::uint32_t>(text[i]);
        if (!IsControlCharacter(c)) {
            result.push_back(text[i]);
            continue;
        }
        if (keepLineBreaks && c == U'\n') {
            result.push_back(L'\n');
            continue;
        }
        // With line breaks kept, CR is dropped only before LF, so CRLF becomes LF; a lone CR is
        // escaped.
        if (keepLineBreaks && c == U'\r' && i + 1 < text.size() && text[i + 1] == L'\n') continue;
        const int width = c > 0xFFFF ? 8 : c > 0xFF ? 4 : 2;
        result += width == 8 ? L"\\U" : width == 4 ? L"\\u" : L"\\x";
        for (int shift = (width - 1) * 4; shift >= 0; shift -= 4)
            result.push_back(digits[(c >> shift) & 0xF]);
    }
    return result;
}

std::u16string Utf8ToU16String(const std::string& text)
{
    std::u16string result;
    result.reserve(text.size());
    // Code points above U+FFFF become surrogate pairs; malformed input gives U+FFFD.
    DecodeUtf8(text, [&result](char32_t c) { AppendUtf16(result, c); });
    return result;
}

} // namespace Marevane
