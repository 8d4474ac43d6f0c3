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

// Characters that are not shown as themselves where text from a player or
// a peer is shown or logged, by rule rather than by list: the controls
// (C0 with CR, LF and TAB, DEL, C1), which move the cursor, clear a screen,
// ring a bell or start a terminal's escape sequence; the line and paragraph
// separators; every format character (general category Cf: direction
// marks, overrides and isolates that turn text around, zero-width spaces
// and joiners, the word joiner and invisible operators, tags, the
// interlinear annotation marks, the soft hyphen); every default-ignorable
// code point (fillers, variation selectors, the combining grapheme joiner
// and the code points kept for more of them); and what is no character at
// all (a lone surrogate, a value beyond U+10FFFF). Each of these shows as
// nothing or rearranges what is around it, so it could drive a terminal,
// forge a line or make a name look like another. Joiners and variation
// selectors inside an emoji count too: a name may not hold them, and shown
// text writes them out. Every other character, Japanese and the log's
// marks among them, is ordinary text.
bool IsControlCharacter(char32_t c);
bool HasControlCharacter(const std::wstring& text);

// True when the text shows nothing: every character is a space of any
// width, the blank braille pattern (U+2800) or one of the invisible
// characters above (fillers, joiners, marks). An empty text shows nothing.
bool ShowsNothing(const std::wstring& text);

// The length of the text in UTF-16 units, as the network records and the
// window count it: a character beyond the Basic Multilingual Plane counts 2.
std::size_t Utf16Length(const std::wstring& text);

// The text with each control character written out as a backslash, "x"
// and two hex digits ("\x1B" for ESC), "u" and four beyond U+00FF
// ("\u202E"), or "U" and eight beyond U+FFFF ("\U000E0041"); so a
// farewell or a name can neither forge a line of the log, drive the
// terminal nor pass for other text, and what was sent can still be read.
// With `keepLineBreaks`, LF stays (and CR LF becomes LF): for the board
// text, whose lines are its shape. Escaped text escapes to itself.
std::wstring EscapeControlCharacters(const std::wstring& text, bool keepLineBreaks = false);

} // namespace Marevane
