// marevane-bench-settings: load + save of the settings file as the game does
// them (CIniManager: Load, one setting flipped, Save), for files at the
// size cap (CIniManager::MaxFileSize) made of the hardest values Qt's reader
// can be handed, beside a plain file of the same size.
//   marevane-bench-settings [--runs N] [--timeout SECONDS] [--write FOLDER]
//   (default 5 runs per shape, 60 s per run; --write: only write each
//   shape's file into FOLDER, to be looked at)
// Each run is a process of its own, so that no run's memory hides
// another's and a run that crashes or hangs is reported as such. Every run
// writes the file afresh into a folder of its own: a save changes the file
// and may keep the old one beside it.
#include "model/settings/SystemConfig.h"
#include "tests/model/settings/TypedIniValues.h"

#include <QByteArray>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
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
#include <string>
#include <vector>

using namespace Marevane;

namespace {

using Clock = std::chrono::steady_clock;

// Just under the cap, with room for a flipped setting to grow the file.
constexpr int TargetSize = int(CIniManager::MaxFileSize) - 128;

const char* const Header = "[SystemConfig]\n"
                           "Sound=100\n"
                           "BGM=80\n"
                           "SE=100\n"
                           "MuteBGM=false\n"
                           "MuteSE=false\n"
                           "OpenGL=true\n"
                           "Animation=true\n"
                           "LogPath=logs\n"
                           "Language=0\n"
                           "\n"
                           "[Other]\n";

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

// Lines made by `line(i)` while they fit, then plain lines.
QByteArray Repeated(const std::function<QByteArray(int)>& line)
{
    QByteArray text = Header;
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
    const int fixed = int(std::strlen(Header)) + line(1).size() + 1;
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
    return Repeated(
        [](int i) { return 'x' + QByteArray::number(i) + '=' + (i % 2 == 0 ? "a, " + DateTime : DateTime); });
}

// Lists that claim far more items than the bytes hold: a variant list of
// two billion, a string list of 268 million, by turns.
QByteArray SwollenCountFile()
{
    return Repeated([](int i) {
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
    return Repeated([&](int i) { return 'x' + QByteArray::number(i) + value; });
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
};

// What a run's process sends back: once the load is done, and once the
// save is.
struct Report {
    enum Stage { LoadDone, RunDone };
    Stage Kind = RunDone;
    double Ms = 0;     // from the start of the load
    long GrowthKb = 0; // peak resident memory over what was resident at the start
    long PeakKb = 0;   // peak resident memory of the process over the run
    int LoadWhat = 0;
    int Unreadable = 0;
    int SaveWhat = 0;
    int Messages = 0; // Qt's warnings, which the game would print
};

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

bool WriteFile(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

// One load + save of `bytes` as the game does them; `loaded` hears of the
// load before the save starts.
Report RunOnce(const QString& folder, const QByteArray& bytes,
               const std::function<void(const Report&)>& loaded)
{
    QTemporaryDir runFolder(folder + QStringLiteral("/run-XXXXXX"));
    const QString path = runFolder.path() + QStringLiteral("/Marevane.ini");
    if (!runFolder.isValid() || !WriteFile(path, bytes)) {
        std::fprintf(stderr, "cannot write %s\n", qPrintable(path));
        std::_Exit(2);
    }
    CIniManager& manager = CIniManager::GetInstance();
    CSystemConfig& config = CSystemConfig::GetInstance();
    manager.SetFilePath(path);
    g_messages = 0;
    ResetPeak();
    const long resident = StatusKb("VmRSS");
    const auto start = Clock::now();
    const auto figures = [&](Report::Stage kind) {
        Report report;
        report.Kind = kind;
        report.Ms = std::chrono::duration<double, std::milli>(Clock::now() - start).count();
        report.PeakKb = StatusKb("VmHWM");
        report.GrowthKb = std::max(0L, report.PeakKb - resident);
        report.Messages = g_messages;
        return report;
    };
    const SettingsLoadResult load = manager.Load();
    Report report = figures(Report::LoadDone);
    report.LoadWhat = load.What;
    report.Unreadable = int(load.UnreadableKeys.size());
    loaded(report);
    config.Animation = !config.Animation;
    const SettingsSaveResult save = manager.Save();
    const Report whole = figures(Report::RunDone);
    report.Kind = Report::RunDone;
    report.Ms = whole.Ms;
    report.PeakKb = whole.PeakKb;
    report.GrowthKb = whole.GrowthKb;
    report.Messages = whole.Messages;
    report.SaveWhat = save.What;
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

struct RunResult {
    Report Whole;
    double LoadMs = 0;
};

struct ShapeResult {
    std::vector<RunResult> Runs;
    QByteArray FileBytes;
    std::string Failure; // empty: every run finished
    bool FailedInSave = false;
    Report FailedRunLoad; // when FailedInSave: the figures of that run's load
};

// One run of `bytes` in a process of its own, made from this one (so that
// no run inherits another's heap), given at most `timeoutSeconds`. The
// process first loads and saves the plain file, so that the pages of the
// code it runs are in before the run is measured. A crash or a time-out
// ends the shape's runs.
bool MeasureRun(const QByteArray& bytes, const QString& folder, int timeoutSeconds, ShapeResult& result)
{
    int pipeFds[2];
    if (pipe(pipeFds) != 0) {
        result.Failure = "no pipe";
        return false;
    }
    std::fflush(stdout);
    std::fflush(stderr);
    const pid_t child = fork();
    if (child == 0) {
        close(pipeFds[0]);
        const auto send = [&](const Report& report) {
            if (!WriteAll(pipeFds[1], &report, sizeof report)) std::_Exit(3);
        };
        RunOnce(folder, PlainFile(), [](const Report&) {});
        send(RunOnce(folder, bytes, send));
        std::_Exit(0);
    }
    close(pipeFds[1]);
    if (child < 0) {
        close(pipeFds[0]);
        result.Failure = "could not fork";
        return false;
    }
    Report report;
    std::size_t got = 0;
    double loadMs = -1; // negative: still loading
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
        if (report.Kind == Report::LoadDone) {
            loadMs = report.Ms;
            result.FailedRunLoad = report;
        } else {
            result.Runs.push_back({report, loadMs});
            done = true;
        }
    }
    close(pipeFds[0]);
    if (timedOut) kill(child, SIGKILL);
    int status = 0;
    while (waitpid(child, &status, 0) < 0 && errno == EINTR) {
    }
    if (timedOut) {
        result.Failure = "timed out";
    } else if (WIFSIGNALED(status)) {
        result.Failure = "crashed: signal " + std::to_string(WTERMSIG(status));
    } else if (!done || !WIFEXITED(status) || WEXITSTATUS(status) != 0) {
        result.Failure = "failed: exit status " + std::to_string(WEXITSTATUS(status));
    }
    if (result.Failure.empty()) return true;
    if (done) result.Runs.pop_back();
    result.FailedInSave = loadMs >= 0;
    return false;
}

ShapeResult MeasureShape(const Shape& shape, const QString& folder, int runs, int timeoutSeconds)
{
    ShapeResult result;
    result.FileBytes = shape.Make();
    for (int run = 0; run < runs; ++run)
        if (!MeasureRun(result.FileBytes, folder, timeoutSeconds, result)) break;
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
    const bool peaksOwn = ResetPeak();

    std::printf(
        "settings file load + save (CIniManager), files just under %d bytes (the cap); runs per shape: "
        "%d, each %d s at most; load average %.2f\n",
        int(CIniManager::MaxFileSize), runs, timeoutSeconds, LoadAverage());
    if (!peaksOwn) std::printf("(the peak memory cannot be reset here: each run's peak is its process's)\n");
    std::printf("%-26s %6s %4s %10s %9s %7s %9s %8s %8s %6s  %s\n", "shape", "bytes", "runs", "ms", "load ms",
                "x time", "growth MB", "x growth", "peak MB", "x peak", "outcome");
    double plainMs = 0;
    double plainGrowth = 0;
    double plainPeak = 0;
    for (const Shape& shape : Shapes) {
        const ShapeResult result = MeasureShape(shape, folder.path(), runs, timeoutSeconds);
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
                std::snprintf(figures, sizeof figures, " (its load: %.0f ms, growth %.1f MB)",
                              result.FailedRunLoad.Ms, double(result.FailedRunLoad.GrowthKb) / 1024.0);
                load = figures;
            }
            outcome = result.Failure + where + load + (outcome.empty() ? "" : "; before, " + outcome);
        }
        if (result.Runs.empty()) {
            std::printf("%-26s %6d %4d %10s %9s %7s %9s %8s %8s %6s  %s\n", shape.Name,
                        result.FileBytes.size(), 0, "-", "-", "-", "-", "-", "-", "-", outcome.c_str());
            continue;
        }
        std::vector<double> ms, loadMs, growth, peak;
        for (const RunResult& run : result.Runs) {
            ms.push_back(run.Whole.Ms);
            loadMs.push_back(run.LoadMs);
            growth.push_back(double(run.Whole.GrowthKb) / 1024.0);
            peak.push_back(double(run.Whole.PeakKb) / 1024.0);
        }
        const double medianMs = Median(ms);
        const double medianGrowth = Median(growth);
        const double medianPeak = Median(peak);
        if (&shape == &Shapes[0]) {
            plainMs = medianMs;
            plainGrowth = medianGrowth;
            plainPeak = medianPeak;
        }
        const auto ratio = [](double value, double plain) {
            char text[32] = "-";
            if (plain > 0) std::snprintf(text, sizeof text, "%.1f", value / plain);
            return std::string(text);
        };
        std::printf("%-26s %6d %4zu %10.2f %9.2f %7s %9.2f %8s %8.1f %6s  %s\n", shape.Name,
                    result.FileBytes.size(), result.Runs.size(), medianMs, Median(loadMs),
                    ratio(medianMs, plainMs).c_str(), medianGrowth, ratio(medianGrowth, plainGrowth).c_str(),
                    medianPeak, ratio(medianPeak, plainPeak).c_str(), outcome.c_str());
        std::fflush(stdout);
    }
    std::printf(
        "ms: load + save, each run in a process of its own; growth: its peak resident memory over what "
        "was resident as it started; peak: the process's peak; x: against plain; medians of the runs\n");
    return 0;
}
