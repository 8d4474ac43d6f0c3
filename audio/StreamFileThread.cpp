/*
 * Keeps a mutex-guarded doubly linked list of stream sources and runs a thread that calls each
 * source's fileUpdate in join order, then waits one period. fileUpdateAll holds the list lock for
 * the whole pass, so add and remove wait for a pass in progress to finish. The thread's stop flag
 * and pass count sit under a separate lock, taken only between passes.
 */
#include "audio/StreamFileThread.h"

#include <cmath>

namespace Daz {

namespace {

std::mutex g_listLock;
StreamListMember* g_firstStream = nullptr;
StreamListMember* g_last = nullptr;
int g_count = 0;

} // namespace

void StreamList::add(StreamListMember* member)
{
    std::lock_guard<std::mutex> lock(g_listLock);
    // Null and already listed members are ignored, so a double add never links a member twice.
    if (!member || member->m_listed) return;
    member->m_prevStream = g_last;
    member->m_nextStream = nullptr;
    if (g_last)
        g_last->m_nextStream = member;
    else
        g_firstStream = member;
    g_last = member;
    member->m_listed = true;
    ++g_count;
}

void StreamList::remove(StreamListMember* member)
{
    std::lock_guard<std::mutex> lock(g_listLock);
    // An unlisted member is ignored, so a double remove leaves the list and count intact.
    if (!member || !member->m_listed) return;
    if (member->m_prevStream)
        member->m_prevStream->m_nextStream = member->m_nextStream;
    else
        g_firstStream = member->m_nextStream;
    if (member->m_nextStream)
        member->m_nextStream->m_prevStream = member->m_prevStream;
    else
        g_last = member->m_prevStream;
    member->m_prevStream = member->m_nextStream = nullptr;
    member->m_listed = false;
    --g_count;
}

void StreamList::fileUpdateAll()
{
    std::lock_guard<std::mutex> lock(g_listLock);
    for (StreamListMember* member = g_firstStream; member; member = member->m_nextStream)
        member->fileUpdate();
}

int StreamList::getCount()
{
    std::lock_guard<std::mutex> lock(g_listLock);
    return g_count;
}

std::mutex& StreamList::getLock()
{
    return g_listLock;
}

StreamFileThread* StreamFileThread::s_instance = nullptr;

// Halves round away from zero: 2.5 gives 3, and anything rounding to 0 or below, such as 0.4 or
// -3, gives 0.
int StreamFileThread::periodFor(float periodMs)
{
    const float rounded = std::round(periodMs);
    return rounded > 0.0f ? static_cast<int>(rounded) : 0;
}

StreamFileThread::StreamFileThread(float periodMs)
    : m_thread(&StreamFileThread::threadEntry), m_periodMs(periodFor(periodMs))
{
    m_thread.setName("CK stream file");
}

StreamFileThread::~StreamFileThread()
{
    stop();
}

void StreamFileThread::start()
{
    {
        std::lock_guard<std::mutex> lock(m_lock);
        // Cleared so that a start after a stop runs passes again.
        m_stop = false;
    }
    m_thread.start(this);
}

void StreamFileThread::stop()
{
    {
        std::lock_guard<std::mutex> lock(m_lock);
        // Set under m_lock, the lock the thread reads it under between passes.
        m_stop = true;
    }
    m_wake.signal();
    m_thread.join();
}

int StreamFileThread::getPassCount() const
{
    std::lock_guard<std::mutex> lock(m_lock);
    return m_passes;
}

unsigned StreamFileThread::threadEntry(void* arg)
{
    static_cast<StreamFileThread*>(arg)->run();
    return 0;
}

void StreamFileThread::run()
{
    for (;;) {
        StreamList::fileUpdateAll();
        // With a period of 0 the deadline has already passed, so the next pass follows at once;
        // the loop around the wait retries early wakeups until the deadline or a stop.
        std::unique_lock<std::mutex> lock(m_lock);
        ++m_passes;
        // The pause is a wait, so that a stop need not sit out a whole period.
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(m_periodMs);
        while (!m_stop && std::chrono::steady_clock::now() < deadline) m_wake.waitUntil(lock, deadline);
        if (m_stop) return;
    }
}

} // namespace Daz
