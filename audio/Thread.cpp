/*
 * Runs an entry function on a std::thread and records its result and a running flag that the owner
 * can poll. start joins any earlier run first, so one Thread object can be started again. The file
 * also holds the engine clock, which a function pointer set atomically can replace, and a Timer
 * that adds up its running spans across start and stop.
 */
#include "audio/Thread.h"

#include "audio/Log.h"

#include <atomic>
#include <cstring>
#include <pthread.h>
#include <system_error>

namespace Daz {

Thread::Thread(EntryFunc entry, int priority) : m_entry(entry), m_priority(priority) {}

Thread::~Thread()
{
    join();
}

void Thread::setName(const char* name)
{
    std::memset(m_name, 0, sizeof m_name);
    // The memset and the limit of size minus one keep a terminator, so names longer than 15
    // characters are cut.
    if (name) std::strncpy(m_name, name, sizeof m_name - 1);
}

bool Thread::start(void* arg)
{
    // Assigning to a joinable std::thread would terminate the program, so any earlier run is
    // waited for first.
    join();
    m_arg = arg;
    // Set before launch, so isRunning is already true when start returns, even if the entry
    // finishes quickly.
    m_running = true;
    try {
        m_thread = std::thread(&Thread::run, this);
    } catch (const std::system_error& error) {
        m_running = false;
        Log::error("Could not start thread %s: %s", m_name, error.what());
        return false;
    }
    // Named from here, so the name shows as soon as start returns.
    if (m_name[0]) pthread_setname_np(m_thread.native_handle(), m_name);
    return true;
}

void Thread::join()
{
    if (m_thread.joinable()) m_thread.join();
}

void Thread::run(Thread* self)
{
    unsigned result = 0;
    try {
        result = self->m_entry(self->m_arg);
    } catch (...) {
        // Nothing may leave an engine thread; the entry's work simply ends.
        Log::error("Thread %s ended on an exception", self->m_name);
    }
    // The result is written before the atomic flag clears, so a caller that sees isRunning false
    // reads the final result.
    self->m_result = result;
    self->m_running = false;
}

namespace {

std::atomic<EngineClock::Func> g_clock{nullptr};

} // namespace

void EngineClock::set(Func func)
{
    g_clock = func;
}

std::int64_t EngineClock::nowNs()
{
    if (Func func = g_clock.load()) return func();
    return std::chrono::duration_cast<std::chrono::nanoseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

void Thread::sleepMs(int ms)
{
    if (ms > 0) std::this_thread::sleep_for(std::chrono::milliseconds(ms));
}

void Timer::start()
{
    if (m_running) return;
    m_start = Clock::now();
    m_running = true;
}

void Timer::stop()
{
    if (!m_running) return;
    // Spans add up: a run of 5 ms, a stop, then a run of 3 ms gives 8 ms.
    m_accumulated += Clock::now() - m_start;
    m_running = false;
}

void Timer::reset()
{
    m_accumulated = Clock::duration(0);
    if (m_running) m_start = Clock::now();
}

float Timer::getElapsedMs() const
{
    Clock::duration total = m_accumulated;
    if (m_running) total += Clock::now() - m_start;
    return std::chrono::duration<float, std::milli>(total).count();
}

} // namespace Daz
