#include "platform/trace/Trace_viewer.h"

#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <string>
#include <thread>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

namespace {

// A viewer: binds the socket and reads lines.
int Bind_Viewer() {
    int s = ::socket(AF_UNIX, SOCK_DGRAM, 0);
    sockaddr_un address;
    EXPECT_TRUE(trace::Socket_Address(trace::Viewer_Socket_Path(), address)) << trace::Viewer_Socket_Path();
    EXPECT_EQ(::bind(s, reinterpret_cast<const sockaddr*>(&address), sizeof address), 0);
    return s;
}

TEST(Trace_viewer, finds_only_a_bound_viewer_and_delivers_one_datagram_per_line) {
    trace::Viewer_channel channel;
    EXPECT_FALSE(channel.Connect(trace::Viewer_Socket_Path()));  // no socket at all

    int viewer = Bind_Viewer();
    ASSERT_TRUE(channel.Connect(trace::Viewer_Socket_Path()));
    EXPECT_TRUE(channel.Send("line\tone\t"));
    char buffer[64];
    ssize_t n = ::recv(viewer, buffer, sizeof buffer, MSG_DONTWAIT);
    EXPECT_EQ(std::string(buffer, n > 0 ? n : 0), "line\tone\t");

    // The viewer goes away: its socket file stays, but nothing listens, and sends return at once.
    ::close(viewer);
    EXPECT_FALSE(channel.Send("lost"));
    EXPECT_FALSE(channel.Connect(trace::Viewer_Socket_Path()));
}

TEST(Trace_viewer, a_plain_file_with_the_name_is_no_viewer) {
    std::ofstream(trace::Viewer_Socket_Path()) << "1";
    trace::Viewer_channel channel;
    EXPECT_FALSE(channel.Connect(trace::Viewer_Socket_Path()));
}

// The capture worker traces while the window thread looks for the viewer again (at exit): every line
// sent arrives whole. The race itself shows only under ThreadSanitizer.
TEST(Trace_viewer, lines_sent_while_another_thread_looks_for_the_viewer_arrive_whole) {
    int viewer = Bind_Viewer();
    trace::Viewer_channel channel;
    ASSERT_TRUE(channel.Connect(trace::Viewer_Socket_Path()));
    std::thread worker([&] {
        for (int i = 0; i < 200; ++i) channel.Send("line\t" + std::to_string(i) + "\t");
    });
    for (int i = 0; i < 200; ++i) channel.Connect(trace::Viewer_Socket_Path());
    worker.join();
    EXPECT_TRUE(channel.Found());
    char buffer[64];
    for (ssize_t n; (n = ::recv(viewer, buffer, sizeof buffer, MSG_DONTWAIT)) > 0;)
        EXPECT_EQ(std::string(buffer, 5), "line\t");
    ::close(viewer);
}

// A socket's path has at most 107 characters: a viewer is bound and found at a path of 107, while one a
// character longer is never bound or reached past the address's end, and why is said in words naming it.
TEST(Trace_viewer, a_socket_path_longer_than_a_sockets_address_holds_is_never_reached_and_is_told) {
    const std::string runtime = std::getenv("XDG_RUNTIME_DIR");
    const size_t room = 107 - runtime.size() - 2 - std::string(trace::Viewer_Socket_Name).size();
    for (const size_t extra : {size_t{0}, size_t{1}, size_t{100}}) {
        SCOPED_TRACE(extra);
        const std::string folder = runtime + "/" + std::string(room + extra, 'r');
        std::filesystem::create_directory(folder);
        setenv("XDG_RUNTIME_DIR", folder.c_str(), 1);
        const std::string path = trace::Viewer_Socket_Path();
        ASSERT_EQ(path.size(), 107 + extra);
        sockaddr_un address;
        EXPECT_EQ(trace::Socket_Address(path, address), extra == 0);
        trace::Viewer_channel channel;
        if (extra == 0) {
            const int viewer = Bind_Viewer();
            EXPECT_TRUE(channel.Connect(path));
            EXPECT_EQ(trace::Viewer_Socket_Problem(), "");
            ::close(viewer);
        } else {
            EXPECT_FALSE(channel.Connect(path));
            EXPECT_EQ(trace::Viewer_Socket_Problem(),
                      "The trace viewer's socket " + path + " is " + std::to_string(path.size()) +
                          " characters long, more than the 107 a socket's path may have: no trace line is sent. Set "
                          "XDG_RUNTIME_DIR to a shorter folder to watch them.");
        }
        setenv("XDG_RUNTIME_DIR", runtime.c_str(), 1);
    }
}

}  // namespace
