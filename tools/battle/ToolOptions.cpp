/*
 * Parses and checks the command-line values both tools share, and walks the option list. Each
 * number goes through ParseToolNumber before its own range check, and any bad value becomes a
 * ToolUsageError. CheckLogFolder resolves and tests the log folder once, before a battle starts.
 */
#include "ToolOptions.h"

#include "model/TextUtil.h"
#include "model/settings/SystemConfig.h"

#include <QDir>
#include <QFileInfo>

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace Marevane {

std::uint64_t ParseToolNumber(const std::string& text, const char* what)
{
    // stoull would take "-1" as the largest number.
    if (!text.empty() && text[0] != '-' && text[0] != '+') {
        try {
            std::size_t used = 0;
            // Base 0 reads a 0x prefix as hex, so "0x10" gives 16. A trailing character, as in
            // "12a", stops short of the end and is refused below, as is a number too large for
            // stoull, which throws.
            const unsigned long long value = std::stoull(text, &used, 0);
            if (used == text.size()) return value;
        } catch (const std::exception&) {
        }
    }
    throw ToolUsageError(std::string("invalid ") + what + ": " + text);
}

MapPos ParseMapSize(const std::string& text)
{
    // Either case of the letter splits the text, so "5X7" gives 5 rows and 7 columns.
    const auto x = text.find_first_of("xX");
    if (x == std::string::npos) throw ToolUsageError("--size takes RxC");
    const std::uint64_t rows = ParseToolNumber(text.substr(0, x), "row count");
    const std::uint64_t columns = ParseToolNumber(text.substr(x + 1), "column count");
    // "2x5" or "10x5" fails here, after both halves were read as numbers.
    if (rows < 3 || rows > 9 || columns < 3 || columns > 9)
        throw ToolUsageError("--size takes 3 to 9 rows and columns");
    return MapPos(static_cast<std::uint32_t>(rows), static_cast<std::uint32_t>(columns));
}

std::uint32_t ParseSideCount(const std::string& text)
{
    const std::uint64_t sides = ParseToolNumber(text, "side count");
    if (sides < 2 || sides > 4) throw ToolUsageError("--sides takes 2 to 4");
    return static_cast<std::uint32_t>(sides);
}

std::uint32_t ParseSeed(const std::string& text)
{
    const std::uint64_t seed = ParseToolNumber(text, "seed");
    // 4294967295 is taken, while 4294967296 is refused rather than wrapped to 0.
    if (seed > 0xFFFFFFFFu) throw ToolUsageError("--seed takes a 32-bit number");
    return static_cast<std::uint32_t>(seed);
}

namespace {

std::string FolderProblem(const QString& folder)
{
    // The system would take the name only up to the NUL: another folder,
    // and the save after the battle would fail.
    if (folder.contains(QChar(0))) return "the folder name holds a NUL character";
    // An empty name means the working directory; encodeName gives the bytes the system calls take.
    const QByteArray path = QFile::encodeName(folder.isEmpty() ? QStringLiteral(".") : folder);
    struct stat info {};
    // Each failing check answers the system's wording of its error; an empty string means every
    // check passed.
    if (stat(path.constData(), &info) != 0) return std::strerror(errno);
    if (!S_ISDIR(info.st_mode)) return std::strerror(ENOTDIR);
    // Write access lets the log file be made, and search access lets the folder be entered.
    if (access(path.constData(), W_OK | X_OK) != 0) return std::strerror(errno);
    return std::string();
}

} // namespace

LogFolderCheck CheckLogFolder(const QString& name)
{
    LogFolderCheck check;
    check.Folder = MeantLogFolder(name);
    check.Problem = FolderProblem(check.Folder);
    const QString path = QDir::cleanPath(
        QFileInfo(check.Folder.isEmpty() ? QStringLiteral(".") : check.Folder).absoluteFilePath());
    // Shown on the terminal: a control character of a setting must not drive it.
    check.Shown = ToUtf8(EscapeControlCharacters(path.toStdWString()));
    return check;
}

void ReadToolOptions(const std::vector<std::string>& args, const ToolOptionTaker& take)
{
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& arg = args[i];
        // The lambda consumes the next argument only when the taker calls it, so a flag such as
        // --teams leaves the following argument to be read as an option. A value that is present
        // but empty is refused like a missing one.
        const ToolOptionValue value = [&]() -> std::string {
            if (i + 1 >= args.size() || args[i + 1].empty()) throw ToolUsageError("missing value for " + arg);
            return args[++i];
        };
        if (take(arg, value)) continue;
        // --help and -h are tried only after the taker has turned them down; their empty reason
        // tells the caller to print the usage text alone.
        if (arg == "--help" || arg == "-h") throw ToolUsageError("");
        throw ToolUsageError("unknown option " + arg);
    }
}

} // namespace Marevane
