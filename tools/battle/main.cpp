// marevane-battle: plays one battle in memory, without a screen, and prints
// the verdict. A test and benchmark tool: every side is a computer side and
// a seed fixes the whole battle and its log file.
#include "BattleRun.h"
#include "ToolOptions.h"

#include "model/FileSizeLimit.h"
#include "model/Random.h"

#include <cstdint>
#include <exception>
#include <iostream>
#include <sstream>
#include <string>
#include <vector>

using namespace Marevane;

namespace {

// Printed alone on standard output for --help and -h, and after the error on standard error for
// any other bad command line.
const char* const Usage =
    "usage: marevane-battle --sides N --size RxC --mission CODE --rule BITS --seed S --log-dir DIR\n"
    "                       [--max-rounds K] [--levels L1,L2,...] [--teams] [--resign-chance P] [--verbose]\n"
    "                       [--plain-computer] [--stats]\n"
    "  --sides N          2 to 4 sides (default 2)\n"
    "  --size RxC         map rows and columns, 3 to 9 each (default 5x5)\n"
    "  --mission CODE     mission code, decimal or 0x-hex (default 0x10000001)\n"
    "  --rule BITS        game-mode bits, decimal or 0x-hex (default 0x0C)\n"
    "  --seed S           seed of the shared random engine (else MAREVANE_SEED or random)\n"
    "  --log-dir DIR      folder the battle log is written to (default: working directory)\n"
    "  --max-rounds K     the battle ends undecided after round K (default 200)\n"
    "  --levels L,...     computer strength of each side (default 0)\n"
    "  --teams            sides 1 and 3 against sides 2 and 4\n"
    "  --resign-chance P  percent chance per turn that a side resigns with a farewell (default 1)\n"
    "  --verbose          print every log text\n"
    "  --plain-computer   every side plays the plain brain instead of the computer opponent\n"
    "  --plain-sides A,.. only these sides (1-based) play the plain brain\n"
    "  --stats            print decisions, their think time and the brain's fallbacks\n"
    "Exit status: 0 after a whole battle with its log saved; 2 for bad options or a log folder that\n"
    "is missing or cannot be written; 3 when the battle stopped without an end, its result records\n"
    "do not match its turns, or its log could not be saved; 4 on an error.\n";

using UsageError = ToolUsageError;

// Decimal with an optional sign, so "-6" gives -6. "6a" leaves a character unused and is refused,
// and a number outside int range makes stoi throw, which ends in the same refusal.
std::int32_t ParseLevel(const std::string& text)
{
    try {
        std::size_t used = 0;
        const int value = std::stoi(text, &used, 10);
        if (used == text.size()) return value;
    } catch (const std::exception&) {
    }
    throw UsageError("invalid level: " + text);
}

BattleOptions ParseOptions(int argc, char** argv)
{
    BattleOptions options;
    bool plainComputer = false;
    // argv[0], the program name, is left out as ReadToolOptions expects.
    const std::vector<std::string> args(argv + 1, argv + argc);
    ReadToolOptions(args, [&options, &plainComputer](const std::string& arg, const ToolOptionValue& value) {
        if (arg == "--sides") {
            options.Sides = ParseSideCount(value());
        } else if (arg == "--size") {
            const MapPos size = ParseMapSize(value());
            options.Rows = size.x;
            options.Columns = size.y;
        } else if (arg == "--mission") {
            // Any number is taken as a mission code here; no list of known codes is checked,
            // unlike the console game.
            options.Mission = static_cast<MissionType>(ParseToolNumber(value(), "mission code"));
        } else if (arg == "--rule") {
            options.Rule = static_cast<std::uint32_t>(ParseToolNumber(value(), "rule bits"));
        } else if (arg == "--seed") {
            options.Seed = ParseSeed(value());
        } else if (arg == "--log-dir") {
            options.LogDir = QString::fromStdString(value());
        } else if (arg == "--max-rounds") {
            options.MaxRounds = static_cast<std::uint32_t>(ParseToolNumber(value(), "round cap"));
            if (options.MaxRounds == 0) throw UsageError("--max-rounds takes at least 1");
        } else if (arg == "--levels") {
            // Each comma-separated piece must be a level, so the empty piece in "0,,5" is refused
            // by ParseLevel.
            std::stringstream list(value());
            for (std::string level; std::getline(list, level, ',');)
                options.Levels.push_back(ParseLevel(level));
        } else if (arg == "--teams") {
            options.Teams = true;
        } else if (arg == "--resign-chance") {
            options.ResignChance = static_cast<std::uint32_t>(ParseToolNumber(value(), "percentage"));
        } else if (arg == "--verbose") {
            options.Verbose = true;
        } else if (arg == "--plain-computer") {
            plainComputer = true;
        } else if (arg == "--plain-sides") {
            std::stringstream list(value());
            for (std::string side; std::getline(list, side, ',');)
                options.PlainSides.push_back(
                    static_cast<std::uint32_t>(ParseToolNumber(side, "side number")));
        } else if (arg == "--stats") {
            options.Stats = true;
        } else {
            return false;
        }
        return true;
    });
    // Applied after every option is read, so it uses the final side count whatever the order of
    // the options, and it replaces any --plain-sides list. For example, --plain-computer --sides 3
    // gives sides 1, 2 and 3.
    if (plainComputer) {
        options.PlainSides.clear();
        for (std::uint32_t side = 1; side <= options.Sides; ++side) options.PlainSides.push_back(side);
    }
    return options;
}

} // namespace

int main(int argc, char** argv)
{
    IgnoreFileSizeSignal();
    try {
        BattleOptions options = ParseOptions(argc, argv);
        const LogFolderCheck check = CheckLogFolder(options.LogDir);
        // A refused folder ends the run with status 2 before any battle is played.
        if (!check.Problem.empty()) {
            std::cerr << "marevane-battle: battle logs cannot be written to " << check.Shown << ": "
                      << check.Problem << "\n";
            return 2;
        }
        // The log goes where the check looked, whatever changes meanwhile.
        options.LogDir = check.Folder;
        // Seed is optional; the shared engine is seeded here only when --seed was given.
        if (options.Seed) SeedRandom(*options.Seed);
        // PlayBattle's answer becomes the exit status.
        return PlayBattle(options, std::cout);
    } catch (const UsageError& error) {
        // An empty reason is the request for help: the usage text goes to standard output and the
        // status is 0.
        if (!*error.what()) {
            std::cout << Usage << std::flush;
            return 0;
        }
        std::cerr << "marevane-battle: " << error.what() << "\n" << Usage;
        return 2;
    } catch (const std::exception& error) {
        std::cerr << "marevane-battle: error: " << error.what() << "\n";
        return 4;
    }
}
