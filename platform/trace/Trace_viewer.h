#pragma once
// The channel to an external trace viewer: whatever process has bound the Unix datagram socket named
// after the viewer's window property in $XDG_RUNTIME_DIR. One datagram per trace line.
#include <cstdint>
#include <mutex>
#include <string>
#include <vector>

#include <sys/un.h>

namespace trace {

// The socket's file name; a viewer binds it.
inline constexpr const char* Viewer_Socket_Name = "vbAcceleratorVBTRACER_TRACEWIN";
// "$XDG_RUNTIME_DIR/vbAcceleratorVBTRACER_TRACEWIN"; "" when XDG_RUNTIME_DIR is not set.
std::string Viewer_Socket_Path();
// The places a viewer may be found at, in the order they are tried.
std::vector<std::string> Viewer_Candidates();
// The address of the socket at `path`; false, with no path in `address`, where there is none or it is
// longer than a socket's address holds (107 bytes).
bool Socket_Address(const std::string& path, sockaddr_un& address);
// Why no viewer can ever be found at the socket's place, in words for the event log; "" where one can.
std::string Viewer_Socket_Problem();

// Any thread may trace while another looks for the viewer again: the socket changes under a lock, so
// no descriptor is closed twice (the second close could hit a file opened meanwhile) or sent to closed.
class Viewer_channel {
public:
    Viewer_channel() = default;
    ~Viewer_channel();
    Viewer_channel(const Viewer_channel&) = delete;
    Viewer_channel& operator=(const Viewer_channel&) = delete;

    // Drops the connection to the viewer, if any.
    void Close();
    // Connects to the viewer bound at `path` and keeps the connection; false (and no connection) when
    // no process has the name bound.
    bool Connect(const std::string& path);
    bool Found() const;
    // Sends the bytes as one datagram without waiting: false when the viewer's queue is full or the
    // viewer has gone, and the line is lost.
    bool Send(const std::string& bytes);

private:
    void Close_Socket();
    mutable std::mutex mutex_;
    int socket_ = -1;  // under mutex_
};

}  // namespace trace
