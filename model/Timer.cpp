/*
 * Counts a side's think time down on a worker thread per timer, and runs two Qt timers for timed
 * sequences. A CTimer keeps all its state under one mutex. Launch starts a Loop thread tagged with
 * a generation number, and Start or Restart mark a stretch as counting. Each loop step subtracts
 * the elapsed clock time from the remainder, records a countdown cue, then calls the tick and, at
 * zero, the time-out callback with the lock released. Stop folds a stretch into the lap and total,
 * and EndLoop bumps the generation so an old loop ends. CScheduledExecution calls its count and
 * stop actions from QTimer timeouts on its own thread.
 */
#include "model/Timer.h"
#include "model/BattleCodes.h"

#include <QMetaType>
#include <QTimer>

#include <algorithm>

namespace Marevane {

namespace {

// How long the loop waits while no stretch is counting; a notify from Start wakes it earlier.
constexpr std::chrono::milliseconds IdlePoll{200};
// Length of one countdown step, so the remainder and the cues move in about 100 ms steps.
constexpr std::chrono::milliseconds CountStep{100};
// Start raises a remainder below this to a minute, or to the initial limit when that is shorter.
constexpr std::int64_t GraceMs = 60000;

class CSteadyTimerClock final : public CTimerClock {
  public:
    TimePoint Now() override { return std::chrono::steady_clock::now(); }

    bool WaitFor(std::unique_lock<std::mutex>& lock, std::condition_variable& wake,
                 std::chrono::milliseconds timeout, const std::function<bool()>& done) override
    {
        return wake.wait_for(lock, timeout, done);
    }
};

// Truncates toward zero to whole milliseconds, so 1999 microseconds give 1.
std::int64_t WholeMs(CTimerClock::TimePoint::duration d)
{
    return std::chrono::duration_cast<std::chrono::milliseconds>(d).count();
}

// Callbacks run on the worker; nothing they throw may end the process.
template <typename F, typename... Args> void InvokeQuietly(const F& f, Args... args)
{
    // An empty action is skipped rather than called.
    if (!f) return;
    try {
        f(args...);
    } catch (...) {
    }
}

} // namespace

// 3,725,400 ms gives 1 h, 2 min and 5 s; the leftover 400 ms is dropped.
TimeSpan SplitMilliseconds(std::uint64_t ms)
{
    TimeSpan span;
    span.Hours = ms / 3600000;
    ms %= 3600000;
    span.Minutes = ms / 60000;
    ms %= 60000;
    span.Seconds = ms / 1000;
    return span;
}

std::shared_ptr<CTimerClock> CTimerClock::Steady()
{
    // One instance for the whole process, built on first use by the function-local static.
    static const std::shared_ptr<CTimerClock> clock = std::make_shared<CSteadyTimerClock>();
    return clock;
}

// A null clock falls back to the steady clock. A limit of 0 or less means no countdown: Launch
// starts no worker thread, and only elapsed time is measured.
CTimer::CTimer(std::int64_t limitMs, std::shared_ptr<CTimerClock> clock)
    : m_clock(clock ? std::move(clock) : CTimerClock::Steady()), m_initialLimit(limitMs),
      m_remaining(limitMs), m_hasLimit(limitMs > 0)
{
}

// Stop runs first so the last stretch is counted, then the loop is ended and joined. A thread
// retired from its own callback is detached when the destructor runs on that same thread, because
// a thread joining itself throws.
CTimer::~CTimer()
{
    Stop();
    EndLoop();
    if (m_retired.joinable()) {
        if (m_retired.get_id() == std::this_thread::get_id())
            m_retired.detach();
        else
            m_retired.join();
    }
}

// Leaves the timer not running. A loop that is already launched sees m_running false and ends on
// the notify, so Launch must be called again.
void CTimer::Reset(std::int64_t limitMs)
{
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_initialLimit = limitMs;
        m_remaining = limitMs;
        m_totalElapsed = 0;
        m_active = true;
        m_running = false;
        m_started = false;
        m_hasLimit = limitMs > 0;
    }
    m_wake.notify_all();
}

void CTimer::Start()
{
    StartCounting(true);
}

void CTimer::Restart()
{
    StartCounting(false);
}

// Stamps both the stretch start and the step reference point. m_started copies m_running, so a
// Start before Launch marks nothing as counting. The saved remainder lets AccountStretch subtract
// the whole stretch in one go.
void CTimer::StartCounting(bool withGrace)
{
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        const auto now = m_clock->Now();
        m_startTime = now;
        m_notedTime = now;
        if (m_hasLimit) {
            m_active = true;
            // With 20 s left and a 20 min limit this gives 60000; with a 30 s limit it gives
            // 30000.
            if (withGrace && m_remaining > 0 && m_remaining < GraceMs)
                m_remaining = std::min(m_initialLimit, GraceMs);
            m_savedRemaining = m_remaining;
        }
        m_started = m_running;
    }
    m_wake.notify_all();
}

// Does nothing unless a stretch is counting. Once m_started is false, the loop goes back to idle
// polling.
void CTimer::Stop()
{
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        if (!m_started) return;
        m_active = false;
        AccountStretch(m_clock->Now());
    }
    m_wake.notify_all();
}

// Only stops the tick callbacks: Step still counts down, because it checks m_active only to decide
// on the tick.
void CTimer::Pause()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_active = false;
}

// With m_running false the loop's alive() check fails and the loop ends. The thread is joined
// later by EndLoop or the destructor.
void CTimer::Halt()
{
    Stop();
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_running = false;
    }
    m_wake.notify_all();
}

void CTimer::Launch()
{
    LaunchWithCallback(nullptr);
}

void CTimer::LaunchWithCallback(TickAction tick)
{
    // Runs before this method takes the lock, because joining the old thread needs that thread to
    // get the mutex in order to finish.
    EndLoop();
    std::lock_guard<std::mutex> lock(m_mutex);
    m_tick = std::move(tick);
    m_running = true;
    // Without a limit nothing counts down; the flag alone lets Start and
    // Stop measure the time taken.
    if (!m_hasLimit) return;
    try {
        // The generation is passed by value so this loop can tell when a later EndLoop has
        // replaced it.
        m_thread = std::thread(&CTimer::Loop, this, m_generation);
    } catch (...) {
        // If the thread cannot be created, the timer is left not running and the error goes to the
        // caller.
        m_running = false;
        throw;
    }
}

void CTimer::EndLoop()
{
    std::thread old;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_running = false;
        // Bumping the generation ends the old loop even if Launch sets m_running true again right
        // after.
        ++m_generation;
        // Moved out under the lock so that the join below happens without holding it.
        old = std::move(m_thread);
    }
    m_wake.notify_all();
    if (!old.joinable()) return;
    if (old.get_id() != std::this_thread::get_id()) {
        old.join();
        return;
    }
    // Relaunched from one of our own callbacks: that loop sees the new
    // generation and ends as soon as the callback returns.
    if (m_retired.joinable()) m_retired.join();
    m_retired = std::move(old);
}

// Runs with the lock held. The remainder is the value saved at Start minus the whole stretch,
// floored at 0. Saved 60000 and a stretch of 12345 gives 47655. A stretch longer than the saved
// value, or a remainder already at 0, gives 0.
void CTimer::AccountStretch(CTimerClock::TimePoint now)
{
    m_started = false;
    m_lastLap = WholeMs(now - m_startTime);
    m_totalElapsed += m_lastLap;
    if (m_hasLimit)
        m_remaining = (m_remaining > 0 && m_savedRemaining >= m_lastLap) ? m_savedRemaining - m_lastLap : 0;
}

// Holds the lock except while waiting and during callbacks. After a step wait the conditions are
// checked again, so a Stop or EndLoop during the wait skips the step. Anything thrown ends the
// loop quietly.
void CTimer::Loop(std::uint64_t generation)
{
    try {
        std::unique_lock<std::mutex> lock(m_mutex);
        const auto alive = [&] { return m_running && m_generation == generation && m_hasLimit; };
        while (alive()) {
            if (!m_started) {
                m_clock->WaitFor(lock, m_wake, IdlePoll, [&] { return !alive() || m_started; });
                continue;
            }
            m_clock->WaitFor(lock, m_wake, CountStep, [&] { return !alive() || !m_started; });
            if (!alive() || !m_started) continue;
            if (!Step(lock)) return;
        }
    } catch (...) {
    }
}

// One countdown step; runs with the lock held and calls back without it.
// Answers false once the time is up and the loop must end.
bool CTimer::Step(std::unique_lock<std::mutex>& lock)
{
    const auto now = m_clock->Now();
    // Measured from the last noted time, and only the whole milliseconds counted are added back,
    // so fractions carry into the next step. A clock that goes backwards counts as 0.
    const std::int64_t elapsed = std::max<std::int64_t>(0, WholeMs(now - m_notedTime));
    m_notedTime += std::chrono::milliseconds(elapsed);
    // Floors at 0: 350 left with 420 elapsed gives 0.
    const std::int64_t next = elapsed >= m_remaining ? 0 : m_remaining - elapsed;
    if (m_cuesEnabled) {
        const TimerCue cue = CountdownCue(m_remaining, next);
        // A step with no cue keeps the previous cue until ClearCue.
        if (cue.Code != 0) m_cue = cue;
    }
    m_remaining = next;

    TickAction tick;
    // Callbacks are copied under the lock, so the copy runs even if another thread replaces them
    // during the call.
    if (m_active) tick = m_tick;
    const bool timedOut = m_remaining <= 0;
    TimeOutCallback timeOut;
    if (timedOut) {
        timeOut = m_timeOut;
        // At time up the stretch is closed as Stop would close it, and m_running false lets
        // IsRunning report the end.
        AccountStretch(now);
        m_active = false;
        m_running = false;
    }
    // Unlocked so that callbacks can call this timer's methods, which take the same mutex.
    lock.unlock();

    InvokeQuietly(tick);
    if (timedOut) {
        InvokeQuietly(timeOut, BattleCode::TimeUp);
        // Returns without relocking, and Loop then returns at once.
        return false;
    }
    lock.lock();
    return true;
}

// Crossing a mark, or starting exactly on it and going below, counts as reaching it. 60050 to
// 59950 gives {9,1}. 125000 to 119900 drops a whole minute and gives {8,1}. The alarm marks are
// checked first, so reaching 60000 gives only the alarm.
TimerCue CTimer::CountdownCue(std::int64_t previous, std::int64_t next)
{
    const auto reaches = [&](std::int64_t mark) {
        return (previous > mark && next <= mark) || (previous == mark && next < mark);
    };
    if (reaches(60000)) return {9, 1};
    if (reaches(30000)) return {9, 2};
    if (reaches(15000)) return {9, 3};
    if (next / 60000 < previous / 60000) return {8, 1};
    return {};
}

void CTimer::SetTimeLimit(std::int64_t ms)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    // Never above the initial limit: with a limit of 600000, asking for 900000 gives 600000.
    m_remaining = std::min(ms, m_initialLimit);
}

void CTimer::CapTimeLimit(std::int64_t ms)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    // The limit is replaced outright, even by a larger value, and it then bounds later
    // SetTimeLimit calls and Start's grace; the remainder only goes down.
    m_initialLimit = ms;
    m_remaining = std::min(m_remaining, ms);
}

void CTimer::SetTimeOutCallback(TimeOutCallback callback)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_timeOut = std::move(callback);
}

std::int64_t CTimer::GetTimeLimit() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    // A negative remainder, left by Reset or SetTimeLimit with a negative value, reads as 0.
    return std::max<std::int64_t>(0, m_remaining);
}

TimeSpan CTimer::GetTimeLimitHms() const
{
    return SplitMilliseconds(static_cast<std::uint64_t>(GetTimeLimit()));
}

std::wstring CTimer::GetTimeLimitText() const
{
    // Each nonzero part is followed by its unit mark and zero parts are left out, so 60000 ms
    // gives only minutes and under a second gives an empty text.
    const TimeSpan span = GetTimeLimitHms();
    std::wstring text;
    if (span.Hours != 0) text += std::to_wstring(span.Hours) + L"\u6642\u9593";
    if (span.Minutes != 0) text += std::to_wstring(span.Minutes) + L"\u5206";
    if (span.Seconds != 0) text += std::to_wstring(span.Seconds) + L"\u79d2";
    return text;
}

std::int64_t CTimer::GetInitialLimit() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_initialLimit;
}

std::int64_t CTimer::GetLastLap() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_lastLap;
}

std::int64_t CTimer::GetTotalElapsed() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_totalElapsed;
}

bool CTimer::HasLimit() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_hasLimit;
}

bool CTimer::IsRunning() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_running;
}

bool CTimer::IsStarted() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_started;
}

bool CTimer::IsActive() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_active;
}

void CTimer::EnableCues(bool enabled)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_cuesEnabled = enabled;
}

bool CTimer::AreCuesEnabled() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_cuesEnabled;
}

TimerCue CTimer::GetCue() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_cue;
}

void CTimer::ClearCue()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_cue = {};
}

CTimer& GetSharedTimer()
{
    // Built on first use with the steady clock; nothing here launches it.
    static CTimer timer(1200000);
    return timer;
}

void CapSharedTimeLimit(std::uint32_t minutes)
{
    // Widened before multiplying so that large minute counts cannot wrap in 32 bits.
    GetSharedTimer().CapTimeLimit(static_cast<std::int64_t>(minutes) * 60000);
}

// Both QTimers are children of this object. An interval of 0 means off: Run starts only timers
// with a positive interval.
CScheduledExecution::CScheduledExecution(MessageCode code, QObject* parent)
    : QObject(parent), m_code(code), m_countTimer(new QTimer(this)), m_stopTimer(new QTimer(this))
{
    // Registers MessageCode once per process, so the signals can carry it across queued
    // connections.
    static const int registered = qRegisterMetaType<Marevane::MessageCode>("Marevane::MessageCode");
    (void)registered;
    m_countTimer->setSingleShot(false);
    m_countTimer->setInterval(0);
    m_stopTimer->setSingleShot(true);
    m_stopTimer->setInterval(0);
    connect(m_countTimer, &QTimer::timeout, this, &CScheduledExecution::Count);
    connect(m_stopTimer, &QTimer::timeout, this, &CScheduledExecution::Stop);
}

CScheduledExecution::~CScheduledExecution()
{
    // The actions are dropped before the child timers are deleted.
    m_countAction = nullptr;
    m_stopAction = nullptr;
    delete m_countTimer;
    delete m_stopTimer;
}

void CScheduledExecution::SetCountInterval(int ms)
{
    m_countTimer->setInterval(ms);
}

void CScheduledExecution::SetStopInterval(int ms)
{
    m_stopTimer->setInterval(ms);
}

int CScheduledExecution::GetCountInterval() const
{
    return m_countTimer->interval();
}

int CScheduledExecution::GetStopInterval() const
{
    return m_stopTimer->interval();
}

bool CScheduledExecution::IsCounting() const
{
    return m_countTimer->isActive();
}

bool CScheduledExecution::IsStopPending() const
{
    return m_stopTimer->isActive();
}

void CScheduledExecution::Run()
{
    // QTimer::start on a running timer starts it over, so a second Run restarts the full
    // intervals.
    if (m_countTimer->interval() > 0) m_countTimer->start();
    if (m_stopTimer->interval() > 0) m_stopTimer->start();
}

void CScheduledExecution::Stop()
{
    // Reached when the one-shot timer fires or by a direct call. Both timers stop first, so no
    // Count follows the stop action.
    m_countTimer->stop();
    m_stopTimer->stop();
    InvokeQuietly(m_stopAction);
    emit Stopped(m_code);
}

void CScheduledExecution::Count()
{
    InvokeQuietly(m_countAction);
    emit Counted(m_code);
}

void CScheduledExecution::Clear()
{
    // Stop is called only when something is pending, so the stop action and Stopped fire only for
    // a sequence in progress. Both timers are then switched off and the actions dropped.
    if (m_countTimer->isActive() || m_stopTimer->isActive()) Stop();
    m_countTimer->setInterval(0);
    m_stopTimer->setInterval(0);
    m_countAction = nullptr;
    m_stopAction = nullptr;
}

} // namespace Marevane

#include "moc_Timer.cpp"
