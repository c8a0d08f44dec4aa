#pragma once
// A trace viewer for tests: the socket the trace lines of this process go to while it lives.
#include "platform/trace/Trace_viewer.h"
#include "shell/mTrace.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>
#include <sys/socket.h>
#include <unistd.h>

namespace test_trace {

class Viewer {
public:
    // Made known to the program at once, and on leaving forgotten and its socket file removed; or, with
    // `made_known` false, left to the program's own lookups and leaving its socket file behind.
    explicit Viewer(bool made_known = true) : socket_(::socket(AF_UNIX, SOCK_DGRAM, 0)), made_known_(made_known) {
        sockaddr_un address;
        if (!trace::Socket_Address(trace::Viewer_Socket_Path(), address))
            ADD_FAILURE() << "no viewer can bind the trace socket " << trace::Viewer_Socket_Path()
                          << ": its path is longer than a socket's address holds";
        else EXPECT_EQ(::bind(socket_, reinterpret_cast<const sockaddr*>(&address), sizeof address), 0);
        if (made_known_) mTrace::Trace_Reconnect();
    }
    ~Viewer() {
        ::close(socket_);
        if (!made_known_) return;
        ::unlink(trace::Viewer_Socket_Path().c_str());
        mTrace::Trace_Reconnect();
    }
    Viewer(const Viewer&) = delete;
    Viewer& operator=(const Viewer&) = delete;
    // The next line, or "" when none is waiting.
    std::string Line() {
        char buffer[4096];
        const ssize_t n = ::recv(socket_, buffer, sizeof buffer, MSG_DONTWAIT);
        return n > 0 ? std::string(buffer, static_cast<size_t>(n)) : std::string();
    }
    std::vector<std::string> Lines() {
        std::vector<std::string> lines;
        for (std::string line = Line(); !line.empty(); line = Line()) lines.push_back(line);
        return lines;
    }

private:
    int socket_;
    bool made_known_;
};

}  // namespace test_trace
