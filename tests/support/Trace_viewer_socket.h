#pragma once
// A trace viewer for tests: the socket the trace lines of this process go to while it lives.
#include "platform/trace/Trace_viewer.h"
#include "shell/mTrace.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

namespace test_trace {

class Viewer {
public:
    Viewer() : socket_(::socket(AF_UNIX, SOCK_DGRAM, 0)) {
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        std::strcpy(address.sun_path, trace::Viewer_Socket_Path().c_str());
        EXPECT_EQ(::bind(socket_, reinterpret_cast<const sockaddr*>(&address), sizeof address), 0);
        mTrace::Trace_Reconnect();
    }
    ~Viewer() {
        ::close(socket_);
        ::unlink(trace::Viewer_Socket_Path().c_str());
        mTrace::Trace_Reconnect();
    }
    std::vector<std::string> Lines() {
        std::vector<std::string> lines;
        char buffer[4096];
        for (ssize_t n; (n = ::recv(socket_, buffer, sizeof buffer, MSG_DONTWAIT)) > 0;) lines.emplace_back(buffer, n);
        return lines;
    }

private:
    int socket_;
};

}  // namespace test_trace
