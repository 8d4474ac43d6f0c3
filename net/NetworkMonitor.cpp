/*
 * Polls the battle's connections on a repeating timer and turns each read into signals. The
 * constructor connects the timer to ReceiveData and picks the local side to report client reads
 * with; Start and Stop run the timer. On each tick ReceiveData reads, as its mode says, first
 * through the server and then through the client; every read runs through SafeRead, which turns an
 * exception into a broken connection, and every result goes through Report to Notify, which emits
 * the signals. Since a receiver may stop or destroy the monitor while it is emitting, m_stops and
 * a QPointer let the pass notice this and end at once.
 */
#include "net/NetworkMonitor.h"

#include "model/NetCodes.h"
#include "model/TurnManager.h"
#include "model/Unit.h"
#include "net/PacketConverter.h"
#include "net/TcpClient.h"
#include "net/TcpServer.h"

#include <QMetaType>
#include <QPointer>
#include <QTimer>
#include <QtDebug>

#include <exception>
#include <vector>

namespace Marevane {

namespace {

// Queued connections to the slots and signals need the names known.
void RegisterTypes()
{
    // The static is initialised once, on the first call, so each later monitor does not register
    // the types again.
    static const bool registered = [] {
        qRegisterMetaType<Marevane::MessageCode>("Marevane::MessageCode");
        qRegisterMetaType<Marevane::MonitoringMode>("Marevane::MonitoringMode");
        return true;
    }();
    (void)registered;
}

bool ReadsServer(MonitoringMode mode)
{
    // This relies on the numbering: modes 0 to 4 read through the server and MonitorHost (5) does
    // not.
    return mode <= MonitorCurrentOnly;
}

bool ReadsClient(MonitoringMode mode)
{
    // Only the modes naming the host read the client; MonitorCurrent, MonitorRemote and
    // MonitorCurrentOnly do not.
    return mode == MonitorCurrentAndHost || mode == MonitorRemoteAndHost || mode == MonitorHost;
}

bool ReadsEveryRemote(MonitoringMode mode)
{
    // All other server modes read only the side whose turn it is.
    return mode == MonitorRemoteAndHost || mode == MonitorRemote;
}

} // namespace

CNetworkMonitor::CNetworkMonitor(CTcpServer* server, CTcpClient* client, CTurnManager* turnManager,
                                 QObject* parent)
    : QObject(parent), m_server(server), m_client(client), m_turnManager(turnManager),
      m_timer(new QTimer(this))
{
    RegisterTypes();
    connect(m_timer, &QTimer::timeout, this, &CNetworkMonitor::ReceiveData);
    m_timer->setSingleShot(false);
    // Without a server or a turn manager m_ownUnit stays null.
    if (!m_server || !m_turnManager) return;
    for (CUnit* unit : m_turnManager->GetUnits()) {
        if (!unit || PlaysElsewhere(*unit)) continue;
        m_ownUnit = unit;
        // Each local side overwrites the choice until a manual one ends the loop: local AI,
        // remote, local AI picks the second local AI.
        if (unit->GetUnitType() == UnitManual) break;
    }
}

CNetworkMonitor::~CNetworkMonitor() = default;

bool CNetworkMonitor::IsRunning() const
{
    return m_timer->isActive();
}

void CNetworkMonitor::Start()
{
    m_timer->start(IntervalMs);
}

void CNetworkMonitor::Stop()
{
    // The counter goes up even when the timer was not running, so any pass that is under way sees
    // the stop.
    m_timer->stop();
    ++m_stops;
    emit Stopped();
}

void CNetworkMonitor::SetMode(MonitoringMode mode)
{
    m_mode = mode;
}

bool CNetworkMonitor::PlaysElsewhere(const CUnit& unit)
{
    // A side counts as played elsewhere only when OriginFlag is exactly 1.
    return unit.GetProfile().OriginFlag == 1;
}

void CNetworkMonitor::Notify(MessageCode result, MessageCode code, CUnit* unit)
{
    // The last unit is recorded for every read, even one that completed nothing.
    m_lastUnit = unit;
    // A packet that says the connection failed, or after which the
    // transport dropped the peer (it left), ends the connection as a failed
    // read does; reporting it as an ordinary code would report the same
    // failure again on the next tick.
    const bool failed =
        result == NetCode::Disconnected || (result == NetCode::ReadComplete && code == NetCode::Disconnected);
    if (!failed) {
        // Reads that completed no packet, such as nothing read or a packet only partly read, emit
        // nothing.
        if (result == NetCode::ReadComplete) emit DataReceived(code);
        return;
    }
    // The timer stops before anything is emitted, so receivers of both signals see IsRunning()
    // false.
    m_timer->stop();
    ++m_stops;
    QPointer<CNetworkMonitor> self(this);
    emit Stopped();
    // A receiver of Stopped() may have deleted the monitor; the QPointer is then null and nothing
    // more is emitted from it.
    if (self) emit DataReceived(NetCode::Disconnected);
}

template <typename Read> MessageCode CNetworkMonitor::SafeRead(Read read)
{
    try {
        return read();
    } catch (const std::exception& error) {
        qWarning("Network monitor: a packet could not be read: %s", error.what());
    } catch (...) {
        qWarning("Network monitor: a packet could not be read");
    }
    // A read that throws is reported as Disconnected, which Notify then treats as a failed
    // connection.
    return NetCode::Disconnected;
}

bool CNetworkMonitor::Report(MessageCode result, MessageCode code, CUnit* unit, std::uint64_t stops)
{
    QPointer<CNetworkMonitor> self(this);
    Notify(result, code, unit);
    // A receiver that calls Stop() and then Start() still ends the pass, because the counter has
    // moved.
    return self && m_stops == stops;
}

void CNetworkMonitor::ReceiveData()
{
    // A mode set by a receiver during the pass waits for the next one.
    const MonitoringMode mode = m_mode;
    const std::uint64_t stops = m_stops;
    try {
        // When the server part ends the pass, the client is not read on this tick.
        if (m_server && ReadsServer(mode) && !ReceiveFromServer(mode, stops)) return;
        if (m_client && ReadsClient(mode)) {
            CTcpClient& client = *m_client;
            const MessageCode result = SafeRead([&client] { return client.Receive(); });
            // The result is not checked, since nothing follows it in the pass.
            Report(result, client.GetReceivedData().Code, m_ownUnit, stops);
        }
    } catch (const std::exception& error) {
        // This keeps an exception thrown by a signal receiver from leaving the timer's slot.
        qWarning("Network monitor: a receiver failed: %s", error.what());
    } catch (...) {
        qWarning("Network monitor: a receiver failed");
    }
}

bool CNetworkMonitor::ReceiveFromServer(MonitoringMode mode, std::uint64_t stops)
{
    CTcpServer& server = *m_server;
    if (ReadsEveryRemote(mode) && m_turnManager) {
        // A copy: a receiver may hand the turn manager a new list.
        const std::vector<CUnit*> units = m_turnManager->GetUnits();
        for (CUnit* unit : units) {
            if (!unit || !PlaysElsewhere(*unit)) continue;
            const std::uint64_t hostId = unit->GetHostId();
            // Each remote side gets at most one packet per tick, read by its host id.
            const MessageCode result = SafeRead([&server, hostId] { return server.ReceiveFrom(hostId); });
            // Once a report stops the monitor, the remaining sides wait for a later pass.
            if (!Report(result, server.GetReceivedCode(hostId), unit, stops)) return false;
        }
        return true;
    }
    // Between turns there is nobody to read for, and nobody to report with.
    CUnit* unit = m_turnManager ? m_turnManager->GetCurrentUnit() : nullptr;
    // Returning true here still lets the client be read in modes that name the host.
    if (!unit || !PlaysElsewhere(*unit)) return true;
    const MessageCode result = SafeRead([&server, unit] { return server.ReceiveFromUnit(*unit); });
    return Report(result, server.GetReceivedCodeOfUnit(*unit), unit, stops);
}

} // namespace Marevane

#include "moc_NetworkMonitor.cpp"
