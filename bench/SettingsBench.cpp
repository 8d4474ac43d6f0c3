// marevane-bench-settings: load + save of the settings file as the game does
// them (CIniManager: Load, one setting flipped, Save), for files at the
// size cap (CIniManager::MaxFileSize) made of the hardest values and lines
// Qt's reader can be handed, beside a plain file of the same size; and
// Qt's own reading of the same file (QSettings, the nine keys asked), which
// the game's load and save are held against.
//   marevane-bench-settings [--runs N] [--timeout SECONDS] [--write FOLDER]
//   (default 5 runs per shape, 60 s per run; --write: only write each
//   shape's file into FOLDER, to be looked at)
// Each run is a process of its own, so that no run's memory hides
// another's and a run that crashes or hangs is reported as such. Every run
// writes the file afresh into a folder of its own: a save changes the file
// and may keep the old one beside it, and Qt keeps its parse of a file by
// its path.
#include "model/settings/SystemConfig.h"
#include "tests/model/settings/TypedIniValues.h"

#include <QByteArray>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QSettings>
#include <QString>
#include <QTemporaryDir>

#include <fcntl.h>
#include <poll.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

using namespace Marevane;

namespace {

using Clock = std::chrono::steady_clock;

// Just under the cap, with room for a flipped setting to grow the file.
constexpr int TargetSize = int(CIniManager::MaxFileSize) - 128;

// The nine keys every file starts with.
const char* const Settings = "[SystemConfig]\n"
                             "Sound=100\n"
                             "BGM=80\n"
                             "SE=100\n"
                             "MuteBGM=false\n"
                             "MuteSE=false\n"
                             "OpenGL=true\n"
                             "Animation=true\n"
                             "LogPath=logs\n"
                             "Language=0\n"
                             "\n";
const QByteArray Header = QByteArray(Settings) + "[Other]\n";

// Plain lines up to the target size (within a few bytes).
void PadPlain(QByteArray& text, int& key)
{
    static const QByteArray Value = "some plain text that stands for a value";
    while (TargetSize - text.size() >= 8) {
        QByteArray line = "k" + QByteArray::number(key++).rightJustified(4, '0') + '=';
        const int room = TargetSize - text.size() - line.size() - 1;
        line += Value.left(std::max(1, std::min<int>(room, Value.size())));
        if (text.size() + line.size() + 1 > TargetSize) break;
        text += line + '\n';
    }
}

// After `head`, lines made by `line(i)` while they fit, then plain lines.
QByteArray Repeated(const QByteArray& head, const std::function<QByteArray(int)>& line)
{
    QByteArray text = head;
    for (int i = 0;; ++i) {
        const QByteArray next = line(i) + '\n';
        if (text.size() + next.size() > TargetSize) break;
        text += next;
    }
    int key = 0;
    PadPlain(text, key);
    return text;
}

QByteArray PlainFile()
{
    QByteArray text = Header;
    int key = 0;
    PadPlain(text, key);
    return text;
}

// A user type given by name (type 127, Qt 4 stream): the name a template
// nested as deep as the file holds, "A<A<...A...>>".
QByteArray NestedTypeNameFile()
{
    const auto line = [](int depth) {
        return "x0=" + Testing::TypeByName(127, Testing::NestedTypeName(depth));
    };
    const int fixed = Header.size() + line(1).size() + 1;
    int depth = (TargetSize - fixed) / 3;
    while (depth > 1 && fixed + line(depth).size() - line(1).size() > TargetSize) --depth;
    QByteArray text = Header + line(depth) + '\n';
    int key = 0;
    PadPlain(text, key);
    return text;
}

// A date and time in a zone no system knows ("xy"), as a list's item and as
// the whole value, by turns.
QByteArray UnknownZoneFile()
{
    static const QByteArray DateTime = Testing::DateTimeInZone("xy");
    return Repeated(Header, [](int i) {
        return 'x' + QByteArray::number(i) + '=' + (i % 2 == 0 ? "a, " + DateTime : DateTime);
    });
}

// Lists that claim far more items than the bytes hold: a variant list of
// two billion, a string list of 268 million, by turns.
QByteArray SwollenCountFile()
{
    return Repeated(Header, [](int i) {
        return 'x' + QByteArray::number(i) +
               (i % 2 == 0 ? "=@Variant(\\0\\0\\0\\t\\x7f\\xff\\xff\\xff)"
                           : "=@Variant(\\0\\0\\0\\v\\x10\\0\\0\\0)");
    });
}

// Variant lists of one item nested NestingDepth deep around an integer, as many
// values as the file holds.
constexpr int NestingDepth = 500;
QByteArray DeepNestingFile()
{
    QByteArray stream;
    for (int i = 0; i < NestingDepth; ++i) stream += Testing::BigEndian32(9) + Testing::BigEndian32(1);
    stream += Testing::BigEndian32(2) + Testing::BigEndian32(7);
    const QByteArray value = '=' + Testing::EscapedTypedValue("@Variant(", stream);
    return Repeated(Header, [&](int i) { return 'x' + QByteArray::number(i) + value; });
}

// A section named by 32,000 letters, as a player's file had one.
QByteArray LongSection()
{
    return Settings + ('[' + QByteArray(32000, 'A') + "]\n");
}

// The long section, then lines of nothing but `=`.
QByteArray LongSectionEqualsFile()
{
    return Repeated(LongSection(), [](int) { return QByteArray("="); });
}

// The long section, then keys of no value, each a key of its own.
QByteArray LongSectionKeysFile()
{
    return Repeated(LongSection(), [](int i) { return 'k' + QByteArray::number(i) + '='; });
}

// Lines of one `[`, a section's start that never ends.
QByteArray OpenBracketFile()
{
    return Repeated(Header, [](int) { return QByteArray("["); });
}

struct Shape {
    const char* Name;
    QByteArray (*Make)();
};

const Shape Shapes[] = {
    {"plain", PlainFile},
    {"nested type name", NestedTypeNameFile},
    {"date-times, unknown zone", UnknownZoneFile},
    {"swollen counts", SwollenCountFile},
    {"deep nesting (500)", DeepNestingFile},
    {"long section, = lines", LongSectionEqualsFile},
    {"long section, distinct keys", LongSectionKeysFile},
    {"lines of [", OpenBracketFile},
};

// What a run's process sends back: once the load is done, and once the
// save is; Qt's reading, once it is done.
struct Report {
    enum Stage { LoadDone, RunDone };
    Stage Kind = RunDone;
    double Ms = 0;   // from the start of the load, or of Qt's reading
    long PeakKb = 0; // peak resident memory of the process over the run
    int LoadWhat = 0;
    int Unreadable = 0;
    int SaveWhat = 0;
    int Messages = 0; // Qt's warnings, which the game would print
    int Found = 0;    // of the settings' keys, those Qt's reading found
};

using Send = std::function<void(const Report&)>;

int g_messages = 0;

// Counted, not printed: Qt's warnings on these files quote whole values.
void CountMessage(QtMsgType, const QMessageLogContext&, const QString&)
{
    ++g_messages;
}

long StatusKb(const char* field)
{
    FILE* status = std::fopen("/proc/self/status", "r");
    if (!status) return 0;
    char line[256];
    long kb = 0;
    const std::size_t length = std::strlen(field);
    while (std::fgets(line, sizeof line, status)) {
        if (std::strncmp(line, field, length) == 0 && line[length] == ':') {
            kb = std::atol(line + length + 1);
            break;
        }
    }
    std::fclose(status);
    return kb;
}

// Sets the peak resident memory back to what is resident now, so that each
// run's peak is its own.
bool ResetPeak()
{
    const int fd = open("/proc/self/clear_refs", O_WRONLY | O_CLOEXEC);
    if (fd < 0) return false;
    const bool done = write(fd, "5", 1) == 1;
    close(fd);
    return done;
}

// Should the machine run out of memory, the run is what its killer takes
// (and is reported killed), not the benchmark or another program.
bool KilledFirst()
{
    const int fd = open("/proc/self/oom_score_adj", O_WRONLY | O_CLOEXEC);
    if (fd < 0) return false;
    const bool done = write(fd, "1000", 4) == 4;
    close(fd);
    return done;
}

bool WriteFile(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

// `bytes` as "Marevane.ini" in a new folder under `folder`, which goes with
// the returned object.
std::unique_ptr<QTemporaryDir> FreshFile(const QString& folder, const QByteArray& bytes, QString& path)
{
    auto runFolder = std::make_unique<QTemporaryDir>(folder + QStringLiteral("/run-XXXXXX"));
    path = runFolder->path() + QStringLiteral("/Marevane.ini");
    if (!runFolder->isValid() || !WriteFile(path, bytes)) {
        std::fprintf(stderr, "cannot write %s\n", qPrintable(path));
        std::_Exit(2);
    }
    return runFolder;
}

// Figures from `start`, with the peak since the last ResetPeak().
Report Figures(Report::Stage kind, Clock::time_point start)
{
    Report report;
    report.Kind = kind;
    report.Ms = std::chrono::duration<double, std::milli>(Clock::now() - start).count();
    report.PeakKb = StatusKb("VmHWM");
    report.Messages = g_messages;
    return report;
}

// One load + save of `bytes` as the game does them; `loaded` hears of the
// load before the save starts.
Report RunOnce(const QString& folder, const QByteArray& bytes, const Send& loaded)
{
    QString path;
    const auto runFolder = FreshFile(folder, bytes, path);
    CIniManager& manager = CIniManager::GetInstance();
    CSystemConfig& config = CSystemConfig::GetInstance();
    manager.SetFilePath(path);
    g_messages = 0;
    ResetPeak();
    const auto start = Clock::now();
    const SettingsLoadResult load = manager.Load();
    Report report = Figures(Report::LoadDone, start);
    report.LoadWhat = load.What;
    report.Unreadable = int(load.UnreadableKeys.size());
    loaded(report);
    config.Animation = !config.Animation;
    const SettingsSaveResult save = manager.Save();
    const Report whole = Figures(Report::RunDone, start);
    report.Kind = Report::RunDone;
    report.Ms = whole.Ms;
    report.PeakKb = whole.PeakKb;
    report.Messages = whole.Messages;
    report.SaveWhat = save.What;
    return report;
}

// The keys Qt's reading asks for, in the order a load asks for them.
const char* const QtKeys[] = {"SystemConfig/Sound",     "SystemConfig/BGM",     "SystemConfig/SE",
                              "SystemConfig/MuteBGM",   "SystemConfig/MuteSE",  "SystemConfig/OpenGL",
                              "SystemConfig/Animation", "SystemConfig/LogPath", "SystemConfig/Language"};
constexpr int QtKeyCount = int(std::size(QtKeys));

// Qt's own reading of `bytes`, what the game's load is held against: a
// QSettings over the file, asked for the nine keys. Only the section they
// are in is parsed; the others are only found.
Report ReadWithQt(const QString& folder, const QByteArray& bytes)
{
    QString path; // a path of its own: Qt keeps a parse by the path
    const auto runFolder = FreshFile(folder, bytes, path);
    g_messages = 0;
    ResetPeak();
    const auto start = Clock::now();
    int found = 0;
    {
        QSettings settings(path, QSettings::IniFormat);
        settings.setIniCodec("UTF-8");
        for (const char* key : QtKeys)
            if (settings.value(QLatin1String(key)).isValid()) ++found;
    }
    Report report = Figures(Report::RunDone, start);
    report.Found = found;
    return report;
}

bool WriteAll(int fd, const void* data, std::size_t size)
{
    const char* at = static_cast<const char*>(data);
    while (size > 0) {
        const ssize_t done = write(fd, at, size);
        if (done < 0 && errno == EINTR) continue;
        if (done <= 0) return false;
        at += done;
        size -= std::size_t(done);
    }
    return true;
}

// What a process of its own sent, and how it ended.
struct ChildRun {
    std::vector<Report> Reports; // the last a RunDone, when it finished
    std::string Failure;         // empty: it finished
};

// `body` in a process of its own, made from this one (so that no run
// inherits another's heap), given at most `timeoutSeconds` to send its
// RunDone report.
ChildRun InChild(const std::function<void(const Send&)>& body, int timeoutSeconds)
{
    ChildRun run;
    int pipeFds[2];
    if (pipe(pipeFds) != 0) {
        run.Failure = "no pipe";
        return run;
    }
    std::fflush(stdout);
    std::fflush(stderr);
    const pid_t child = fork();
    if (child == 0) {
        close(pipeFds[0]);
        KilledFirst();
        body([&](const Report& report) {
            if (!WriteAll(pipeFds[1], &report, sizeof report)) std::_Exit(3);
        });
        std::_Exit(0);
    }
    close(pipeFds[1]);
    if (child < 0) {
        close(pipeFds[0]);
        run.Failure = "could not fork";
        return run;
    }
    Report report;
    std::size_t got = 0;
    bool done = false;
    const auto deadline = Clock::now() + std::chrono::seconds(timeoutSeconds);
    bool timedOut = false;
    while (!done) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
        if (left.count() <= 0) {
            timedOut = true;
            break;
        }
        pollfd waitFor{pipeFds[0], POLLIN, 0};
        if (poll(&waitFor, 1, int(std::min<long long>(left.count(), 1000))) <= 0) continue;
        const ssize_t read = ::read(pipeFds[0], reinterpret_cast<char*>(&report) + got, sizeof report - got);
        if (read < 0 && errno == EINTR) continue;
        if (read <= 0) break;
        got += std::size_t(read);
        if (got < sizeof report) continue;
        got = 0;
        run.Reports.push_back(report);
        done = report.Kind == Report::RunDone;
    }
    close(pipeFds[0]);
    if (timedOut) kill(child, SIGKILL);
    int status = 0;
    while (waitpid(child, &status, 0) < 0 && errno == EINTR) {
    }
    if (timedOut) {
        run.Failure = "timed out";
    } else if (WIFSIGNALED(status)) {
        // SIGKILL not sent here: most likely the system's out-of-memory killer.
        const int signal = WTERMSIG(status);
        run.Failure = "crashed: signal " + std::to_string(signal) + " (" + strsignal(signal) + ")";
    } else if (!done || !WIFEXITED(status) || WEXITSTATUS(status) != 0) {
        run.Failure = "failed: exit status " + std::to_string(WEXITSTATUS(status));
    }
    return run;
}

struct GameRun {
    double LoadMs = 0;
    double SaveMs = 0;
    Report Whole;
};

struct ShapeResult {
    QByteArray FileBytes;
    std::vector<GameRun> Runs;
    std::string Failure; // empty: every run of the game finished
    bool FailedInSave = false;
    Report FailedRunLoad; // when FailedInSave: the figures of that run's load
    std::vector<Report> QtRuns;
    std::string QtFailure; // empty: every reading of Qt's finished
};

// The game's load + save, then Qt's reading, each in a process of its own
// that first does the same with the plain file, so that the pages of the
// code it runs are in before the run is measured. A crash or a time-out
// ends that side's runs of the shape.
ShapeResult MeasureShape(const Shape& shape, const QString& folder, int runs, int timeoutSeconds)
{
    ShapeResult result;
    result.FileBytes = shape.Make();
    const QByteArray& bytes = result.FileBytes;
    for (int run = 0; run < runs; ++run) {
        if (result.Failure.empty()) {
            const ChildRun game = InChild(
                [&](const Send& send) {
                    RunOnce(folder, PlainFile(), [](const Report&) {});
                    send(RunOnce(folder, bytes, send));
                },
                timeoutSeconds);
            if (game.Failure.empty()) {
                const Report& load = game.Reports.front();
                const Report& whole = game.Reports.back();
                result.Runs.push_back({load.Ms, whole.Ms - load.Ms, whole});
            } else {
                result.Failure = game.Failure;
                result.FailedInSave = !game.Reports.empty() && game.Reports.front().Kind == Report::LoadDone;
                if (result.FailedInSave) result.FailedRunLoad = game.Reports.front();
            }
        }
        if (result.QtFailure.empty()) {
            const ChildRun qt = InChild(
                [&](const Send& send) {
                    ReadWithQt(folder, PlainFile());
                    send(ReadWithQt(folder, bytes));
                },
                timeoutSeconds);
            if (qt.Failure.empty())
                result.QtRuns.push_back(qt.Reports.back());
            else
                result.QtFailure = qt.Failure;
        }
    }
    return result;
}

template <typename Value> Value Median(std::vector<Value> values)
{
    std::sort(values.begin(), values.end());
    const std::size_t n = values.size();
    return n % 2 == 1 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

const char* LoadName(int what)
{
    switch (what) {
    case SettingsLoadResult::Read:
        return "read";
    case SettingsLoadResult::Missing:
        return "missing";
    case SettingsLoadResult::Folder:
        return "folder";
    case SettingsLoadResult::NotRegularFile:
        return "not a regular file";
    case SettingsLoadResult::Unreadable:
        return "unreadable";
    case SettingsLoadResult::Oversized:
        return "oversized";
    }
    return "?";
}

const char* SaveName(int what)
{
    switch (what) {
    case SettingsSaveResult::Saved:
        return "saved";
    case SettingsSaveResult::SavedDroppingLines:
        return "saved, lines dropped";
    case SettingsSaveResult::SavedAloneHiding:
        return "saved alone (hiding)";
    case SettingsSaveResult::SavedAloneChangingOthers:
        return "saved alone (changing other keys)";
    case SettingsSaveResult::SavedAloneTooLarge:
        return "saved alone (too large)";
    case SettingsSaveResult::SavedAloneOversized:
        return "saved alone (oversized)";
    case SettingsSaveResult::SavedAloneUnread:
        return "saved alone (unread)";
    case SettingsSaveResult::NotSaved:
        return "not saved";
    case SettingsSaveResult::NotSavedReadOnly:
        return "not saved (read-only)";
    }
    return "?";
}

std::string Outcome(const ShapeResult& result)
{
    std::string outcome;
    if (!result.Runs.empty()) {
        const Report& last = result.Runs.back().Whole;
        outcome = std::string("load ") + LoadName(last.LoadWhat);
        if (last.Unreadable > 0)
            outcome += " (" + std::to_string(last.Unreadable) +
                       (last.Unreadable == 1 ? " value unreadable)" : " values unreadable)");
        outcome += std::string(", ") + SaveName(last.SaveWhat);
        if (last.Messages > 0) outcome += "; " + std::to_string(last.Messages) + " Qt warnings";
    }
    if (!result.Failure.empty()) {
        const std::string where = std::string(result.FailedInSave ? " in the save" : " in the load") +
                                  " of run " + std::to_string(result.Runs.size() + 1);
        std::string load;
        if (result.FailedInSave) {
            char figures[96];
            std::snprintf(figures, sizeof figures, " (its load: %.0f ms, peak %.1f MB)",
                          result.FailedRunLoad.Ms, double(result.FailedRunLoad.PeakKb) / 1024.0);
            load = figures;
        }
        outcome = result.Failure + where + load + (outcome.empty() ? "" : "; before, " + outcome);
    }
    if (!result.QtRuns.empty() && result.QtRuns.back().Found != QtKeyCount)
        outcome += "; Qt found " + std::to_string(result.QtRuns.back().Found) + " of the " +
                   std::to_string(QtKeyCount) + " keys";
    if (!result.QtFailure.empty())
        outcome +=
            "; Qt's reading " + result.QtFailure + " in run " + std::to_string(result.QtRuns.size() + 1);
    return outcome;
}

// `value` as `format` prints it; "-" for none.
std::string Figure(const char* format, double value, bool known = true)
{
    if (!known) return "-";
    char text[32];
    std::snprintf(text, sizeof text, format, value);
    return text;
}

std::string Ratio(double value, double against, bool known = true)
{
    if (!known || against <= 0) return "-";
    const double ratio = value / against;
    return Figure(ratio < 100 ? "%.1f" : "%.0f", ratio);
}

double LoadAverage()
{
    double load = -1;
    if (FILE* file = std::fopen("/proc/loadavg", "r")) {
        if (std::fscanf(file, "%lf", &load) != 1) load = -1;
        std::fclose(file);
    }
    return load;
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication application(argc, argv);
    int runs = 5;
    int timeoutSeconds = 60;
    QString writeFolder;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--runs") == 0 && i + 1 < argc) {
            runs = std::max(1, std::atoi(argv[++i]));
        } else if (std::strcmp(argv[i], "--timeout") == 0 && i + 1 < argc) {
            timeoutSeconds = std::max(1, std::atoi(argv[++i]));
        } else if (std::strcmp(argv[i], "--write") == 0 && i + 1 < argc) {
            writeFolder = QString::fromLocal8Bit(argv[++i]);
        } else {
            std::fprintf(stderr, "usage: %s [--runs N] [--timeout SECONDS] [--write FOLDER]\n", argv[0]);
            return 2;
        }
    }
    if (!writeFolder.isEmpty()) {
        int number = 1;
        for (const Shape& shape : Shapes) {
            const QString path = writeFolder + QStringLiteral("/shape-%1.ini").arg(number++);
            if (!WriteFile(path, shape.Make())) {
                std::fprintf(stderr, "cannot write %s\n", qPrintable(path));
                return 1;
            }
            std::printf("%s: %s\n", qPrintable(path), shape.Name);
        }
        return 0;
    }
    QTemporaryDir folder(QDir::tempPath() + QStringLiteral("/marevane-bench-settings-XXXXXX"));
    if (!folder.isValid()) {
        std::fprintf(stderr, "cannot make a temporary folder\n");
        return 1;
    }
    qInstallMessageHandler(CountMessage);
    // Whatever Qt sets up on first use is set up before the shapes'
    // processes are made, so that no shape pays for it.
    RunOnce(folder.path(), PlainFile(), [](const Report&) {});
    ReadWithQt(folder.path(), PlainFile());
    const bool peaksOwn = ResetPeak();

    std::printf("settings file load + save (CIniManager) and Qt's reading (QSettings), files just under %d "
                "bytes (the cap); runs per shape: %d, each %d s at most; load average %.2f\n",
                int(CIniManager::MaxFileSize), runs, timeoutSeconds, LoadAverage());
    if (!peaksOwn) std::printf("(the peak memory cannot be reset here: each run's peak is its process's)\n");
    const char* const Row = "%-27s %6s %4s %9s %9s %7s %7s %7s %8s %6s  %s\n";
    std::printf(Row, "shape", "bytes", "runs", "load ms", "save ms", "Qt ms", "load/Qt", "save/Qt", "peak MB",
                "x peak", "outcome");
    double plainPeak = 0;
    for (const Shape& shape : Shapes) {
        const ShapeResult result = MeasureShape(shape, folder.path(), runs, timeoutSeconds);
        const bool game = !result.Runs.empty();
        const bool qt = !result.QtRuns.empty();
        std::vector<double> loadMs, saveMs, peak, qtMs;
        for (const GameRun& run : result.Runs) {
            loadMs.push_back(run.LoadMs);
            saveMs.push_back(run.SaveMs);
            peak.push_back(double(run.Whole.PeakKb) / 1024.0);
        }
        for (const Report& run : result.QtRuns) qtMs.push_back(run.Ms);
        const double load = game ? Median(loadMs) : 0;
        const double save = game ? Median(saveMs) : 0;
        const double medianPeak = game ? Median(peak) : 0;
        const double qtMedian = qt ? Median(qtMs) : 0;
        if (&shape == &Shapes[0]) plainPeak = medianPeak;
        std::printf(Row, shape.Name, std::to_string(result.FileBytes.size()).c_str(),
                    std::to_string(result.Runs.size()).c_str(), Figure("%.2f", load, game).c_str(),
                    Figure("%.2f", save, game).c_str(), Figure("%.2f", qtMedian, qt).c_str(),
                    Ratio(load, qtMedian, game && qt).c_str(), Ratio(save, qtMedian, game && qt).c_str(),
                    Figure("%.1f", medianPeak, game).c_str(), Ratio(medianPeak, plainPeak, game).c_str(),
                    Outcome(result).c_str());
        std::fflush(stdout);
    }
    std::printf(
        "load, save: the game's (CIniManager), each run in a process of its own; Qt: a QSettings over "
        "the same file asked for the nine keys, in a process of its own; peak: the game's process's peak "
        "resident memory over its run; x peak: against plain; medians of the runs\n");
    return 0;
}
