// Console input of the text front-end: yes/no questions, the player name,
// typed lines and the grammar of a typed command. Every function reads the
// given wide streams (the console by default) and blocks until a line comes.
//
// Only one thread may read the console at a time.
#pragma once

#include "model/BattleCodes.h"
#include "model/Records.h"
#include "model/Types.h"

#include <iostream>
#include <stdexcept>
#include <string>

namespace Marevane {

// The input ended (end of file or a broken stream) while an answer was
// awaited. The console program turns it into a clean exit.
class CConsoleInputEnded : public std::runtime_error {
  public:
    CConsoleInputEnded() : std::runtime_error("ConsoleInputEnded") {}
};

// Stands in the typed text for bytes that are not UTF-8: the console's
// decoder puts it where such bytes were, and a line holding it is refused.
constexpr wchar_t BadInputMark = L'\uFFFD';

// ReadCommandLine keeps this many characters of a line.
constexpr std::size_t MaxCommandLineLength = 23;
// Typed numbers are cut to this; anything larger lies off every map anyway.
constexpr std::uint32_t MaxTypedNumber = 999;

// Asks until the answer is yes/y (true) or no/n (false), in any letter case.
bool AskYesNo(const std::wstring& prompt, std::wistream& in = std::wcin, std::wostream& out = std::wcout);

// Asks for a name until the player confirms one. A name is checked as the
// unit factory checks it (CUnitFactory::CheckName): one longer than 17
// UTF-16 units is too long, one that shows nothing and one with control,
// format or invisible characters are refused, each with its reason.
std::wstring AskPlayerName(std::wistream& in = std::wcin, std::wostream& out = std::wcout);

// One whole line with its ASCII letters in lower case. No prompt; a line
// that was not UTF-8 is reported on `out` and read again.
std::wstring ReadLowerCaseLine(std::wistream& in = std::wcin, std::wostream& out = std::wcout);

// Prompts for a command (asking again when lastCode is a failure code) and
// reads one line, cut to MaxCommandLineLength characters.
std::wstring ReadCommandLine(MessageCode lastCode = BattleCode::TurnStarts, std::wistream& in = std::wcin,
                             std::wostream& out = std::wcout);

// The pieces of ReadCommandLine, for a front-end that draws more around
// the prompt: the prompt's text, one line read as it was typed (false when
// it was not UTF-8), the report of such a line, and a line cut to length.
std::wstring CommandPromptText(MessageCode lastCode);
bool ReadTypedLine(std::wistream& in, std::wstring& line);
std::wstring BadInputText(const std::wstring& line);
std::wstring CutCommandLine(std::wstring line);

// The typed command of a line. Never fails: unknown or missing words give 0.
CommandInput ParseCommandText(const std::wstring& line);

// An attack or a mine takes the panel next to its ship (or, for a mine,
// its own): the model works the distance out from the direction. Answers
// the refusal of a typed distance beyond that reach, else null; a distance
// left out (0) is the next panel.
const wchar_t* OutOfReachText(const CommandInput& input);

// True when the word sorts between "0" and "9" inclusive: every word starting
// with a digit 0 to 8, and "9" itself.
bool IsNumberToken(const std::wstring& word);

} // namespace Marevane
