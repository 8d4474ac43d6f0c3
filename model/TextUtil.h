// Text helpers for names, the console and files. std::wstring holds one
// character per element (4 bytes here); network records and files use
// UTF-16 or UTF-8, converted here with surrogate pairs both ways.
#pragma once

#include <cstdint>
#include <string>

namespace Marevane {

// 10 to the n, wrapping on overflow.
std::uint32_t Pow10(std::uint32_t n);

// Full-width digits, letters and common symbols, the ideographic space and
// the curly quotes become ASCII; everything else is kept.
std::wstring ToHalfWidth(const std::wstring& text);

// Adds a space per narrow character, so that in the console the text is as
// wide as if every character were full-width.
std::wstring PadNarrowText(const std::wstring& text);

// Characters outside the Basic Multilingual Plane become surrogate pairs and
// back; a lone surrogate is kept as it stands, a value beyond U+10FFFF
// becomes U+FFFD.
std::u16string ToU16String(const std::wstring& text);
std::wstring ToWString(const std::u16string& text);

std::u16string NumberText(std::uint32_t n);

// UTF-8 for files; malformed input becomes U+FFFD, never a crash.
std::string ToUtf8(const std::wstring& text);
std::string ToUtf8(const std::u16string& text);
std::wstring Utf8ToWString(const std::string& text);
std::u16string Utf8ToU16String(const std::string& text);

// Characters that move the cursor, clear a screen, ring a bell, start a
// terminal's escape sequence or break a line where text from a player or a
// peer is shown or logged: C0 (NUL to US, CR, LF and TAB among them), DEL,
// C1 (U+0080 to U+009F) and the Unicode line and paragraph separators
// (U+2028, U+2029); and those that make text look like other text: the
// direction embeddings, overrides and isolates (U+202A to U+202E, U+2066
// to U+2069), which turn what follows around, and the zero-width
// characters (U+200B to U+200F, U+FEFF), which make two names look alike.
// Every other character, Japanese and the log's marks among them, is
// ordinary text.
bool IsControlCharacter(char32_t c);
bool HasControlCharacter(const std::wstring& text);

// The text with each control character written out as a backslash, "x"
// and two hex digits ("\x1B" for ESC), or "\u" and four beyond U+00FF
// ("\u202E"); so a farewell or a name can neither forge a line of the log,
// drive the terminal nor pass for other text, and what was sent can still
// be read. With
// `keepLineBreaks`, LF stays (and CR LF becomes LF): for the board text,
// whose lines are its shape. Escaped text escapes to itself.
std::wstring EscapeControlCharacters(const std::wstring& text, bool keepLineBreaks = false);

} // namespace Marevane
