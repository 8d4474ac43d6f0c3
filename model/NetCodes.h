// The connection's own message codes: how a TCP or UDP link opened, closed
// or broke, and what a read of it found.
#pragma once

#include "model/Types.h"

namespace Marevane {

namespace NetCode {
enum Code : MessageCode {
    Connected = 1,            // the server took the connection
    ConnectFailed = 2,        // no connection could be made, or the port is not open
    ConnectRefused = 3,       // the server refused the connection
    ConnectionClosed = 4,     // the link was closed in good order
    ReadNothing = 6,          // nothing has arrived yet
    ReadPartial = 7,          // part of a packet is in
    ReadComplete = 8,         // a whole packet was decoded
    ConnectionsFull = 20,     // the server takes no more connections
    SecondConnection = 21,    // this machine is already connected to the server
    InvalidPacket = 123,      // a packet could not be read
    Disconnected = 124,       // the link broke without a goodbye
    IncompatiblePacket = 125, // a packet of another version
    IncompatibleData = 126,   // data in a format this program does not read
};
} // namespace NetCode

} // namespace Marevane
