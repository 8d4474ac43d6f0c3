/*
 * Reads one length-prefixed packet at a time from a non-blocking socket into a buffer that is kept
 * between polls. Each poll first reads a fixed head and takes the total length from it through the
 * packet converter. It then grows the buffer toward that length as bytes arrive, hands the whole
 * packet out and starts again empty.
 */
#include "net/PacketStream.h"

#include "model/NetCodes.h"
#include "net/PosixSocket.h"

#include <algorithm>

namespace Marevane {

namespace {
// The buffer grows with what arrives, never to a length a peer only claims.
constexpr std::size_t GrowthStep = 64 * 1024;
} // namespace

void CPacketReader::Reset()
{
    m_bytes.clear();
    // Releases the memory of a large partial packet that was dropped.
    m_bytes.shrink_to_fit();
    m_received = 0;
    m_expected = 0;
}

MessageCode CPacketReader::Poll(int handle, Packet& packet, std::chrono::milliseconds deadline)
{
    for (;;) {
        const std::size_t wanted = m_expected == 0 ? PacketHeadSize : static_cast<std::size_t>(m_expected);
        // Room for more only once what is there is full.
        if (m_received == m_bytes.size() && m_bytes.size() < wanted) {
            // Example: a 200000-byte packet with its 64-byte head in grows the buffer from 64 to
            // 65600, then 131200, then 200000.
            m_bytes.resize(std::min(wanted, std::max(m_bytes.size() * 2, m_received + GrowthStep)));
        }
        const std::size_t before = m_received;
        const MessageCode result = ReceiveSome(handle, m_bytes.data(), m_bytes.size(), m_received);
        if (result == NetCode::Disconnected) {
            Reset();
            return NetCode::Disconnected;
        }
        if (before == 0 && m_received > 0) m_started = Clock::now();
        if (result == NetCode::ReadNothing || (result == NetCode::ReadPartial && m_received == before)) break;
        if (m_received < wanted) continue;
        if (m_expected == 0) {
            m_expected = CPacketConverter::GetInstance().GetPacketSize(m_bytes.data());
            // A length below the head would mean the head already took bytes of the next packet.
            if (m_expected < PacketHeadSize || m_expected > MaxPacketSize) {
                Reset();
                return NetCode::Disconnected;
            }
            continue;
        }
        m_bytes.resize(m_received);
        packet = std::move(m_bytes);
        m_bytes = Packet();
        m_received = 0;
        m_expected = 0;
        return NetCode::ReadComplete;
    }
    // Checked only when a poll ends without a packet, counted from that packet's first byte.
    if (m_received > 0 && Clock::now() - m_started > deadline) {
        Reset();
        return NetCode::Disconnected;
    }
    return NetCode::ReadNothing;
}

} // namespace Marevane
