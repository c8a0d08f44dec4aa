/*
 * Finds an external trace viewer and sends to it over a Unix datagram socket whose path is built
 * from XDG_RUNTIME_DIR. Viewer_Socket_Path gives the single candidate place. Socket_Address turns
 * that path into a sockaddr_un and refuses a path that does not fit with its terminating zero;
 * Viewer_Socket_Problem puts that refusal into words for the log. Viewer_channel holds one
 * connected, non-blocking descriptor under its mutex: Connect replaces it, Send writes one
 * datagram to it, and Close or destruction releases it.
 */
#include "Trace_viewer.h"

#include <cstdlib>
#include <cstring>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

namespace trace {

std::string Viewer_Socket_Path() {
    const char* dir = std::getenv("XDG_RUNTIME_DIR");
    // An unset or empty variable gives "", which every caller here reads as no place for a viewer.
    if (!dir || !*dir) return {};
    return std::string(dir) + "/" + Viewer_Socket_Name;
}

std::vector<std::string> Viewer_Candidates() {
    std::string path = Viewer_Socket_Path();
    if (path.empty()) return {};
    return {path};
}

bool Socket_Address(const std::string& path, sockaddr_un& address) {
    address = sockaddr_un{};
    address.sun_family = AF_UNIX;
    // Using >= leaves a byte for the terminating zero, so the longest accepted path is one
    // character shorter than sun_path.
    if (path.empty() || path.size() >= sizeof address.sun_path) return false;
    std::memcpy(address.sun_path, path.c_str(), path.size() + 1);
    return true;
}

std::string Viewer_Socket_Problem() {
    const std::string path = Viewer_Socket_Path();
    sockaddr_un address;
    // Returns "" both when no path is set and when the path fits; text comes back only for a path
    // that is set but too long.
    if (path.empty() || Socket_Address(path, address)) return {};
    return "The trace viewer's socket " + path + " is " + std::to_string(path.size()) +
           " characters long, more than the " + std::to_string(sizeof address.sun_path - 1) +
           " a socket's path may have: no trace line is sent. Set XDG_RUNTIME_DIR to a shorter folder to watch them.";
}

Viewer_channel::~Viewer_channel() { Close_Socket(); }

bool Viewer_channel::Found() const {
    std::lock_guard lock(mutex_);
    return socket_ >= 0;
}

// Close and Connect call this with mutex_ held. Resetting to -1 makes a second call close nothing.
void Viewer_channel::Close_Socket() {
    if (socket_ >= 0) ::close(socket_);
    socket_ = -1;
}

void Viewer_channel::Close() {
    std::lock_guard lock(mutex_);
    Close_Socket();
}

bool Viewer_channel::Connect(const std::string& path) {
    std::lock_guard lock(mutex_);
    // Any earlier connection is dropped first, so a failed Connect leaves the channel with no
    // connection.
    Close_Socket();
    sockaddr_un address;
    if (!Socket_Address(path, address)) return false;

    // Non-blocking: a viewer that reads slowly or not at all must never hold up the program.
    int s = ::socket(AF_UNIX, SOCK_DGRAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    if (s < 0) return false;
    // Connecting succeeds only while a process has the name bound: a stale socket file or any other
    // file there is no viewer.
    if (::connect(s, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0) {
        ::close(s);
        return false;
    }
    socket_ = s;
    return true;
}

bool Viewer_channel::Send(const std::string& bytes) {
    std::lock_guard lock(mutex_);
    if (socket_ < 0) return false;
    // A failed or short send, such as -1 when the viewer's queue is full, compares unequal and
    // returns false. MSG_NOSIGNAL keeps a departed viewer from raising SIGPIPE.
    return ::send(socket_, bytes.data(), bytes.size(), MSG_NOSIGNAL | MSG_DONTWAIT) ==
           static_cast<ssize_t>(bytes.size());
}

}  // namespace trace
