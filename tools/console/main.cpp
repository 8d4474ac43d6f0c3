// marevane-console: plays one battle in the terminal against computer sides.
#include "ConsoleGame.h"

#include "ai/ComputerPlayer.h"
#include "model/FileSizeLimit.h"
#include "model/Random.h"
#include "model/settings/SystemConfig.h"
#include "tools/console/Utf8Input.h"

#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <clocale>
#include <csignal>
#include <exception>
#include <iostream>
#include <locale>
#include <string>
#include <vector>

using namespace Marevane;

namespace {

// Wide console text is UTF-8 whatever the environment says. The standard
// wide output goes through the C library, so its locale is set too.
void UseUtf8Console()
{
    for (const char* name : {"C.UTF-8", "en_US.UTF-8", ""}) {
        try {
            const std::locale locale(name);
            std::locale::global(locale);
            std::setlocale(LC_ALL, name);
            std::wcin.imbue(locale);
            std::wcout.imbue(locale);
            return;
        } catch (const std::runtime_error&) {
            // Not installed here; try the next one.
        }
    }
}

// A standard descriptor closed by whoever started the program would be
// taken by the next pipe or file opened (the signal wake-up pipe, a log),
// and the game would read its own pipe as its input or write into a file.
// Each closed one is opened on /dev/null for reading: the input reads as
// ended, and writes fail as they would on a closed descriptor.
void TakeStandardDescriptors()
{
    for (int standard : {STDIN_FILENO, STDOUT_FILENO, STDERR_FILENO}) {
        if (fcntl(standard, F_GETFD) != -1 || errno != EBADF) continue;
        const int opened = open("/dev/null", O_RDONLY);
        if (opened >= 0 && opened != standard) {
            dup2(opened, standard);
            close(opened);
        }
    }
}

// Ctrl-C, Ctrl-\, SIGTERM, SIGHUP (the terminal closed) and SIGPIPE (the
// output's reader gone): the handler only notes the signal and wakes the
// input's wait through a pipe, both safe in a handler; the game ends at its
// next step and saves its log from the main thread. Every further signal
// is noted the same way, so that it leaves the save to finish: a closed
// terminal sends two SIGHUPs (the shell passes its own on, the system
// sends one more), an impatient player presses Ctrl-C twice. SIGPIPE stays
// caught so that the writes that still go to the gone output fail instead
// of ending the program before its log is saved. The input thread reads and
// sets the signal too: an atomic orders it between threads, where volatile
// orders nothing, and a lock-free one is as safe in a handler.
std::atomic<int> g_signal{0};
static_assert(std::atomic<int>::is_always_lock_free, "the signal handler needs a lock-free atomic");

// The first stop is the one told.
void NoteStop(int number)
{
    int none = 0;
    g_signal.compare_exchange_strong(none, number);
}

int g_wakePipe[2] = {-1, -1};
// Whether the input was a terminal at the start: a hung-up one says no more.
bool g_inputTerminal = false;

extern "C" void NoteSignal(int number)
{
    const int saved = errno;
    NoteStop(number);
    const char byte = 1;
    const ssize_t written = write(g_wakePipe[1], &byte, 1);
    (void)written; // a full pipe is already awake
    errno = saved;
}

// Before anything else, so that a signal in the first moments ends the
// program as cleanly as one in the battle; one that came before it could
// be taken (held back by a blocked mask) is taken here.
void CatchStopSignals()
{
    if (pipe(g_wakePipe) == 0) {
        for (int end : g_wakePipe) {
            fcntl(end, F_SETFL, fcntl(end, F_GETFL) | O_NONBLOCK);
            fcntl(end, F_SETFD, FD_CLOEXEC);
        }
    }
    struct sigaction action {};
    action.sa_handler = NoteSignal;
    sigemptyset(&action.sa_mask);
    // A write under way (the log's messages to a slow terminal) goes on.
    action.sa_flags = SA_RESTART;
    sigset_t stops;
    sigemptyset(&stops);
    for (int number : {SIGINT, SIGQUIT, SIGTERM, SIGHUP, SIGPIPE}) {
        sigaction(number, &action, nullptr);
        sigaddset(&stops, number);
    }
    sigprocmask(SIG_UNBLOCK, &stops, nullptr);
}

// Bytes of the standard input; the input ends early when a stop signal came.
std::size_t ReadStandardInput(char* bytes, std::size_t size)
{
    for (;;) {
        if (g_signal != 0) return 0;
        pollfd waits[2] = {{STDIN_FILENO, POLLIN, 0}, {g_wakePipe[0], POLLIN, 0}};
        const nfds_t count = g_wakePipe[0] >= 0 ? 2 : 1;
        if (poll(waits, count, -1) < 0) {
            if (errno == EINTR) continue;
            return 0;
        }
        if (g_signal != 0) return 0;
        // The terminal closed: its SIGHUP may come a moment after its end
        // of input, and the stop is told as what it is either way.
        if (g_inputTerminal && (waits[0].revents & POLLHUP) != 0) {
            NoteStop(SIGHUP);
            return 0;
        }
        const ssize_t got = read(STDIN_FILENO, bytes, size);
        if (got >= 0) return static_cast<std::size_t>(got);
        if (errno != EINTR && errno != EAGAIN) return 0;
    }
}

} // namespace

int main(int argc, char** argv)
{
    IgnoreFileSizeSignal();
    TakeStandardDescriptors();
    CatchStopSignals();
    g_inputTerminal = isatty(STDIN_FILENO) == 1;
    UseUtf8Console();
    ConsoleOptions options;
    try {
        options = ParseConsoleOptions(std::vector<std::string>(argv + 1, argv + argc));
    } catch (const ConsoleUsageError& error) {
        if (!*error.what()) {
            std::cout << ConsoleUsage << std::flush;
            return 0;
        }
        // Only the error stream is narrow; standard output stays wide.
        std::cerr << "marevane-console: " << error.what() << "\n" << ConsoleUsage;
        return ExitUsage;
    }
    const QString settings = CIniManager::GetInstance().DescribeLoad(CIniManager::GetInstance().Load());
    if (!settings.isEmpty()) std::cerr << "marevane-console: " << settings.toStdString() << "\n";
    // Countdown and set-up pauses are for a player at a terminal; piped,
    // scripted sessions get clean output at once.
    const bool output = isatty(STDOUT_FILENO) == 1;
    const bool terminal = isatty(STDIN_FILENO) == 1 && output;
    options.Countdown = output && options.Countdown.value_or(terminal);
    if (!options.Pauses) options.Pauses = terminal;
    if (options.Seed) SeedRandom(*options.Seed);
    // Computer sides made from here on play the computer opponent at the
    // chosen level, unless the plain brain is asked for.
    if (!options.PlainComputer) ComputerAI::InstallComputerAI();

    CUtf8InputBuffer input(ReadStandardInput);
    std::wistream in(&input);
    in.imbue(std::wcin.getloc());
    try {
        return RunConsoleGame(
            options, in, std::wcout, [] { return g_signal.load(); }, std::cerr);
    } catch (const std::exception& error) {
        std::cerr << "marevane-console: error: " << error.what() << "\n";
        return ExitFailure;
    }
}
