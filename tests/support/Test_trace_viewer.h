/*
 * Binds a datagram socket at the trace viewer's path for as long as the object lives, so that
 * trace lines sent there arrive in it, and reads them back without blocking.
 */
#pragma once
// A trace viewer for tests: binds the socket the trace lines go to, and reads back what arrived.
#include "platform/trace/Trace_viewer.h"
#include "shell/mTrace.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

class Test_trace_viewer {
public:
    Test_trace_viewer() : socket_(::socket(AF_UNIX, SOCK_DGRAM, 0)) {
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        std::strcpy(address.sun_path, trace::Viewer_Socket_Path().c_str());
        EXPECT_EQ(::bind(socket_, reinterpret_cast<const sockaddr*>(&address), sizeof address), 0);
        // The reconnect runs after the bind, and again in the destructor after the socket file is
        // gone.
        mTrace::Trace_Reconnect();
    }
    ~Test_trace_viewer() {
        ::close(socket_);
        ::unlink(trace::Viewer_Socket_Path().c_str());
        mTrace::Trace_Reconnect();
    }
    Test_trace_viewer(const Test_trace_viewer&) = delete;
    Test_trace_viewer& operator=(const Test_trace_viewer&) = delete;
    std::vector<std::string> Lines() {
        std::vector<std::string> lines;
        char buffer[4096];
        // Each datagram becomes one line, and any part beyond 4096 bytes is dropped. The loop
        // stops at the first recv that returns 0 or -1, which includes the case where nothing is
        // waiting.
        for (ssize_t n; (n = ::recv(socket_, buffer, sizeof buffer, MSG_DONTWAIT)) > 0;) lines.emplace_back(buffer, n);
        return lines;
    }

private:
    int socket_;
};
