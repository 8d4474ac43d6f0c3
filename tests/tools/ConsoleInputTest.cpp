/*
 * Checks the console input helpers against typed text fed through wide string streams.
 * ParseCommandText and OutOfReachText are tested on single command lines and IsNumberToken on
 * single words. The prompting readers AskYesNo, AskPlayerName, ReadLowerCaseLine and
 * ReadCommandLine are tested on multi-line input. The readers write each prompt and refusal to the
 * output stream they are given, which the tests compare exactly or count with CountOf, and they
 * throw CConsoleInputEnded once input runs out. Refusal texts used by several tests are kept as
 * constants so the expected output can be built from pieces.
 */
#include "tools/console/ConsoleInput.h"

#include <gtest/gtest.h>

#include <cwchar>
#include <sstream>

using namespace Marevane;

namespace {

// Expected refusals as the readers print them, trailing newline included; BadLine has none because
// the offending line, its newline and a re-entry request follow it in the output.
const std::wstring AnswerAgain = L"入力が正しくありません。再入力してください。（yes or no）\n";
const std::wstring NameTooLong = L"文字数が超過しています。再入力してください。\n";
const std::wstring NameRefused = L"この名前は使えません。再入力してください。\n";
const std::wstring NameBlank = L"この名前は空白だけで、何も表示されません。再入力してください。\n";
const std::wstring BadLine = L"UTF-8 の文字として読めない入力がありました（\uFFFD の所）: ";

// Counts non-overlapping occurrences: each search restarts after the end of the previous match, so
// "aaaa" holds "aa" twice.
std::size_t CountOf(const std::wstring& text, const std::wstring& part)
{
    std::size_t count = 0;
    for (std::size_t at = text.find(part); at != std::wstring::npos; at = text.find(part, at + part.size())) {
        ++count;
    }
    return count;
}

// One expected parse: every numeric field a command does not use is expected to be 0, and text is
// expected only for the r command.
struct ParseCase {
    const wchar_t* line;
    std::uint32_t command, ship, direction, distance, row, column;
    const wchar_t* text;
};

} // namespace

TEST(ConsoleInput, ParseCommandTextFollowsTheTypedGrammar)
{
    // Word 0 picks the command, word 1 the ship, word 2 the direction or target row, word 3 the
    // distance or target column. For "a  2 n 1" the empty word 1 gives ship 0, "2" is no direction
    // and "n" no number, so only the command survives. Numbers keep their leading digits and stop
    // at 999, so "123456789012", "8888" and 4294967297 (2^32 + 1) all become 999 instead of
    // wrapping.
    const ParseCase cases[] = {
        // line                   cmd ship dir dist row col text
        {L"a 2 ne 1", 1, 2, 5, 1, 0, 0, L""},
        {L"m 1 ne 3", 2, 1, 0, 3, 0, 0, L""}, // moves know only n, e, w, s
        {L"m 1 s 3", 2, 1, 4, 3, 0, 0, L""},
        {L"i 3 c 1", 3, 3, 9, 1, 0, 0, L""},
        {L"a 3 c 1", 1, 3, 0, 1, 0, 0, L""},
        {L"a 1 N 1", 1, 1, 0, 1, 0, 0, L""}, // direction words are lower case only
        {L"t 1 4 5", 4, 1, 0, 0, 4, 5, L""},
        {L"f 2 3 1", 5, 2, 0, 0, 3, 1, L""},
        {L"t 1 n 5", 4, 1, 0, 0, 0, 5, L""}, // a non-numeric row is a direction word, unused
        {L"r I give up", 7, 0, 0, 0, 0, 0, L"I give up"},
        {L"r 1 n 2", 7, 0, 0, 0, 0, 0, L"1 n 2"}, // nothing after the word is parsed
        {L"r", 7, 0, 0, 0, 0, 0, L""},
        {L"r ", 7, 0, 0, 0, 0, 0, L""},
        {L"p 1", 0, 1, 0, 0, 0, 0, L""}, // pass and refuel have no letter
        {L"g 1", 0, 1, 0, 0, 0, 0, L""},
        {L"A 1 n 1", 0, 1, 0, 1, 0, 0, L""},  // upper case is not folded here
        {L"a  2 n 1", 1, 0, 0, 0, 0, 0, L""}, // two blanks: word 1 is empty
        {L"", 0, 0, 0, 0, 0, 0, L""},
        {L"a", 1, 0, 0, 0, 0, 0, L""},
        {L"a 1a n 2x", 1, 1, 1, 2, 0, 0, L""}, // leading digits count
        {L"a 9 n 1", 1, 9, 1, 1, 0, 0, L""},
        {L"a 95 n 1", 1, 0, 1, 1, 0, 0, L""}, // "95" sorts after "9": not a number word
        {L"a 1 n 1 extra words", 1, 1, 1, 1, 0, 0, L""},
        {L"l 2", 8, 2, 0, 0, 0, 0, L""},
        {L"l 2 3 4", 8, 2, 0, 0, 3, 4, L""}, // new flagship named by its panel
        // numbers are bounded: nothing may walk a huge offset
        {L"m 1 s 123456789012", 2, 1, 4, 999, 0, 0, L""},
        {L"t 1 4294967297 1000", 4, 1, 0, 0, 999, 999, L""},
        {L"a 8888 n 1", 1, 999, 1, 1, 0, 0, L""},
    };
    for (const ParseCase& c : cases) {
        // Narrows each wchar_t to char, enough to label the trace for these ASCII lines.
        SCOPED_TRACE(testing::Message() << '"' << std::string(c.line, c.line + std::wcslen(c.line)) << '"');
        const CommandInput input = ParseCommandText(c.line);
        EXPECT_EQ(input.Command, c.command);
        // No line in the table gets a UnitId or ShipType from the parser.
        EXPECT_EQ(input.UnitId, 0u);
        EXPECT_EQ(input.ShipId, c.ship);
        EXPECT_EQ(input.ShipType, 0u);
        EXPECT_EQ(input.Direction, c.direction);
        EXPECT_EQ(input.Distance, c.distance);
        EXPECT_EQ(input.Target, MapPos(c.row, c.column));
        EXPECT_EQ(input.Text, c.text);
    }
}

// An attack and a mine take the next panel whatever is typed: a longer
// distance is refused rather than dropped. Move distances are the unit's
// to check; torpedo and reinforce name a panel instead.
TEST(ConsoleInput, OutOfReachRefusesOnlyAnAttackOrAMineBeyondTheNextPanel)
{
    const std::wstring attack =
        L"攻撃は隣のパネルにしか届きません。距離は 1 と入力するか、省略してください。";
    const std::wstring mine =
        L"機雷は隣か自分のパネルにしか置けません。距離は 1 と入力するか、省略してください。";
    // Distance 0 or an omitted distance passes like 1, and a move, a torpedo or an unknown command
    // is not refused whatever its distance.
    const struct {
        const wchar_t* line;
        std::wstring refusal;
    } cases[] = {
        {L"a 1 n 2", attack}, {L"a 1 ne 9", attack}, {L"a 1 n 1", L""}, {L"a 1 n", L""},   {L"a 1 n 0", L""},
        {L"i 3 c 2", mine},   {L"i 3 s 1", L""},     {L"m 1 s 5", L""}, {L"t 1 4 5", L""}, {L"x 1 n 7", L""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << '"' << std::string(c.line, c.line + std::wcslen(c.line)) << '"');
        const wchar_t* refusal = OutOfReachText(ParseCommandText(c.line));
        // A null return means the command is within reach; it is compared as an empty string.
        EXPECT_EQ(refusal != nullptr ? std::wstring(refusal) : std::wstring(), c.refusal);
    }
}

TEST(ConsoleInput, IsNumberTokenComparesTheWholeWordWithZeroAndNine)
{
    // True when the whole word sorts between "0" and "9" inclusive: "19" and "8x" sort before "9",
    // "95" and "90" after it. "", "-1" and " 1" sort before "0" because '-' and the blank precede
    // '0', and the full-width digit sorts after "9".
    const std::pair<std::wstring, bool> cases[] = {
        {L"0", true},  {L"7", true},   {L"9", true},   {L"19", true},
        {L"8x", true}, {L"95", false}, {L"90", false}, {L"", false},
        {L"a", false}, {L"-1", false}, {L" 1", false}, {L"１", false}, // full-width digit
    };
    for (const auto& [word, expected] : cases) EXPECT_EQ(IsNumberToken(word), expected) << word.size();
}

TEST(ConsoleInput, AskYesNoFoldsLetterCase)
{
    // Answers are trimmed and compared without letter case; "n" with no newline at the end of
    // input still counts as an answer.
    const std::pair<std::wstring, bool> cases[] = {
        {L"YES\n", true}, {L"Y\n", true}, {L"yes\n", true},
        {L"No\n", false}, {L"n", false},  {L"  nO  \n", false},
    };
    for (const auto& [typed, expected] : cases) {
        std::wistringstream in(typed);
        std::wostringstream out;
        EXPECT_EQ(AskYesNo(L"Sure?", in, out), expected) << typed.size();
        EXPECT_EQ(out.str(), L"Sure?\n");
    }
}

TEST(ConsoleInput, AskYesNoAsksAgainAfterAnUnknownAnswer)
{
    std::wistringstream in(L"ok\nyes\n");
    std::wostringstream out;
    EXPECT_TRUE(AskYesNo(L"Sure?", in, out));
    // An unknown answer prints AnswerAgain and then the prompt again before the next line is read.
    EXPECT_EQ(out.str(), L"Sure?\n" + AnswerAgain + L"Sure?\n");
}

TEST(ConsoleInput, AskYesNoDropsWordsTypedAheadOnTheAnswerLine)
{
    // The rest of the answer line is discarded, so "no no" never answers the second question; the
    // second call takes the next line and the third finds no input.
    std::wistringstream in(L"yes no no\nno\n");
    std::wostringstream out;
    EXPECT_TRUE(AskYesNo(L"", in, out));
    EXPECT_FALSE(AskYesNo(L"", in, out));
    EXPECT_THROW(AskYesNo(L"", in, out), CConsoleInputEnded);
}

TEST(ConsoleInput, AskYesNoSkipsTheLineOfAnEarlierFailedRead)
{
    std::wistringstream in(L"abc yes\nno\n");
    int number = 0;
    in >> number; // someone else's number read fails on "abc"
    ASSERT_TRUE(in.fail());
    std::wostringstream out;
    // Getting false, the next line's answer, shows the failed state is cleared rather than taken
    // as end of input, and the "yes" left on the first line is not used.
    EXPECT_FALSE(AskYesNo(L"", in, out));
}

TEST(ConsoleInput, AskYesNoStopsAtTheEndOfInput)
{
    // Empty input, a blank line, an unknown answer then nothing, and an unknown answer followed by
    // an unknown last line without a newline.
    for (const std::wstring typed : {L"", L"   \n", L"ok\n", L"ok\nmaybe"}) {
        std::wistringstream in(typed);
        std::wostringstream out;
        EXPECT_THROW(AskYesNo(L"Sure?", in, out), CConsoleInputEnded) << typed.size();
        // one prompt per answer read, never a loop
        EXPECT_EQ(CountOf(out.str(), L"Sure?\n"), 1 + CountOf(out.str(), AnswerAgain));
        // These inputs hold at most two unknown lines, so at most two re-asks.
        EXPECT_LE(CountOf(out.str(), AnswerAgain), 2u);
    }
}

TEST(ConsoleInput, AskPlayerNameTakesSeventeenCharactersAndRefusesEighteen)
{
    // Seventeen kana, one wchar_t each, sit exactly at the limit; one more is refused with
    // NameTooLong and the name prompt is shown again.
    const std::wstring name17 = L"あいうえおかきくけこさしすせそたち";
    const std::wstring name18 = name17 + L"つ";
    ASSERT_EQ(name17.size(), 17u);

    std::wistringstream in(name18 + L"\n" + name17 + L"\nYes\n");
    std::wostringstream out;
    // The confirming "Yes" is folded like any yes-no answer, and the question quotes the accepted
    // name.
    EXPECT_EQ(AskPlayerName(in, out), name17);
    EXPECT_EQ(out.str(), L"プレイヤー名を入力してください。\n" + NameTooLong +
                             L"プレイヤー名を入力してください。\n"
                             L"プレイヤー名は「" +
                             name17 +
                             L"」でよろしいでしょうか？（yes or no）\n"
                             L"（Notice: 以後タイトル画面に戻るまで変更はできません！）\n");
}

TEST(ConsoleInput, AskPlayerNameStartsOverWhenTheNameIsNotConfirmed)
{
    // Answering no to the confirmation drops the name and asks for a new one, so the name prompt
    // appears twice.
    std::wistringstream in(L"Alice\nno\nBob\ny\n");
    std::wostringstream out;
    EXPECT_EQ(AskPlayerName(in, out), L"Bob");
    EXPECT_EQ(CountOf(out.str(), L"プレイヤー名を入力してください。\n"), 2u);
}

TEST(ConsoleInput, AskPlayerNameStopsAtTheEndOfInput)
{
    // Input ends at the name, at the confirmation, or at the name asked again after a refusal.
    for (const std::wstring typed : {L"", L"Alice\n", L"Alice\nno\n"}) {
        std::wistringstream in(typed);
        std::wostringstream out;
        EXPECT_THROW(AskPlayerName(in, out), CConsoleInputEnded) << typed.size();
    }
}

TEST(ConsoleInput, ReadLowerCaseLineFoldsAsciiLettersOnly)
{
    // Only A to Z are folded: Ä and the full-width Ａ stay as typed, the carriage return is
    // dropped, and a last line without a newline is still returned before the next call throws.
    std::wistringstream in(L"B 3 7\r\nÄＡ Xyz\nlast");
    EXPECT_EQ(ReadLowerCaseLine(in, std::wcout), L"b 3 7");
    EXPECT_EQ(ReadLowerCaseLine(in, std::wcout), L"ÄＡ xyz");
    EXPECT_EQ(ReadLowerCaseLine(in, std::wcout), L"last");
    EXPECT_THROW(ReadLowerCaseLine(in, std::wcout), CConsoleInputEnded);
}

TEST(ConsoleInput, ReadCommandLineCutsLongLinesToTwentyThreeCharacters)
{
    // Of 30 characters the first 23 are kept, so the r text loses its last seven digits.
    const std::wstring line = L"r 1234567890123456789012345678";
    ASSERT_EQ(line.size(), 30u);
    std::wistringstream in(line + L"\nm 1 n 2\n");
    std::wostringstream out;
    // The cut-off rest of the long line is not read as a command; the next call gets the next
    // line.
    EXPECT_EQ(ReadCommandLine(51, in, out), L"r 123456789012345678901");
    EXPECT_EQ(ReadCommandLine(51, in, out), L"m 1 n 2");
    EXPECT_EQ(out.str(), L"コマンドを入力してください。\nコマンドを入力してください。\n");
    EXPECT_THROW(ReadCommandLine(51, in, out), CConsoleInputEnded);
}

TEST(ConsoleInput, ReadCommandLineAsksForReentryAfterARefusedCommand)
{
    // The message code chooses the prompt: 97 and 95 give the re-entry prompt, and 51, 87 and 119
    // give the plain one.
    const std::pair<MessageCode, std::wstring> cases[] = {
        {51, L"コマンドを入力してください。\n"},   {87, L"コマンドを入力してください。\n"},
        {119, L"コマンドを入力してください。\n"}, // refused change of flagship is logged, not a failure
        {97, L"コマンドを再入力してください。\n"}, {95, L"コマンドを再入力してください。\n"},
    };
    for (const auto& [code, prompt] : cases) {
        std::wistringstream in(L"a 1 n 1\n");
        std::wostringstream out;
        EXPECT_EQ(ReadCommandLine(code, in, out), L"a 1 n 1");
        EXPECT_EQ(out.str(), prompt) << code;
    }
}

// Bytes that were no UTF-8 reach these functions as BadInputMark: the line
// is shown back and asked for again, and the input goes on.
TEST(ConsoleInput, ALineThatWasNotUtf8IsShownAndAskedAgain)
{
    {
        std::wistringstream in(L"y\uFFFDs\nyes\n");
        std::wostringstream out;
        EXPECT_TRUE(AskYesNo(L"Sure?", in, out));
        EXPECT_EQ(out.str(), L"Sure?\n" + BadLine + L"y\uFFFDs\n再入力してください。\n");
    }
    {
        std::wistringstream in(L"a 1 \uFFFD 1\nm 1 n 2\n");
        std::wostringstream out;
        EXPECT_EQ(ReadCommandLine(51, in, out), L"m 1 n 2");
        // ReadCommandLine repeats its own prompt after the echoed line, while AskYesNo above does
        // not repeat its question.
        EXPECT_EQ(out.str(), L"コマンドを入力してください。\n" + BadLine +
                                 L"a 1 \uFFFD 1\n再入力してください。\nコマンドを入力してください。\n");
    }
    {
        // A mark anywhere in the line, here after a digit, refuses the whole line.
        std::wistringstream in(L"2\uFFFD\n23\n");
        std::wostringstream out;
        EXPECT_EQ(ReadLowerCaseLine(in, out), L"23");
        EXPECT_EQ(CountOf(out.str(), BadLine), 1u);
    }
}

TEST(ConsoleInput, AskPlayerNameRefusesControlCharacters)
{
    // A C0 control, a NUL kept by the explicit length 4, an escape sequence, DEL and a C1 control;
    // the output is searched for the raw name so none of them is echoed.
    const std::wstring names[] = {L"a\x01b", std::wstring(L"ab\0c", 4), L"a\x1b[2J", L"del\x7f", L"c1\x9b"};
    for (const std::wstring& name : names) {
        std::wistringstream in(name + L"\nBob\ny\n");
        std::wostringstream out;
        EXPECT_EQ(AskPlayerName(in, out), L"Bob") << name.size();
        EXPECT_EQ(CountOf(out.str(), NameRefused), 1u);
        EXPECT_EQ(out.str().find(name), std::wstring::npos) << "the name was shown back";
    }
}

// The terminal checks a name as the window and the host do, lengths in
// UTF-16 units: each refusal gives its own reason, and a name the terminal
// takes is one the game takes.
TEST(ConsoleInput, AskPlayerNameRefusesEachNameWithItsReason)
{
    // Each emoji counts as two UTF-16 units, so nine make 18, one over the limit.
    const std::wstring ship(1, static_cast<wchar_t>(0x1F6A2));
    std::wstring nine;
    for (int i = 0; i < 9; ++i) nine += ship;
    // Names made only of blank or invisible characters get NameBlank; names that show as COM with
    // an invisible character inside get NameRefused.
    const struct {
        const char* what;
        std::wstring name;
        // Binds to the namespace constants, which outlive the table.
        const std::wstring& reason;
    } table[] = {
        {"nine emoji, 18 UTF-16 units", nine, NameTooLong},
        {"blank braille", L"\u2800\u2800", NameBlank},
        {"Hangul fillers", L"\u3164\u3164", NameBlank},
        {"a grapheme joiner", L"\u034F", NameBlank},
        {"the computer's name and a word joiner", L"COM\u2060", NameRefused},
        {"tag letters", L"COM\U000E0041", NameRefused},
        {"a soft hyphen", L"CO\u00ADM", NameRefused},
    };
    const std::wstring taken = nine.substr(1) + L"A"; // 17 units
    for (const auto& row : table) {
        SCOPED_TRACE(row.what);
        std::wistringstream in(row.name + L"\n" + taken + L"\ny\n");
        std::wostringstream out;
        // Each refusal is followed by exactly one new prompt, and the second name is accepted at 8
        // × 2 + 1 = 17 units.
        EXPECT_EQ(AskPlayerName(in, out), taken);
        EXPECT_EQ(out.str(), L"プレイヤー名を入力してください。\n" + row.reason +
                                 L"プレイヤー名を入力してください。\n"
                                 L"プレイヤー名は「" +
                                 taken +
                                 L"」でよろしいでしょうか？（yes or no）\n"
                                 L"（Notice: 以後タイトル画面に戻るまで変更はできません！）\n");
    }
}
