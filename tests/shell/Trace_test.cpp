#include "shell/Module_Vantorel.h"
#include "shell/Module_dependant.h"
#include "shell/mTrace.h"
#include "platform/trace/Trace_viewer.h"
#include "Trace_viewer_socket.h"

#include <cstdlib>
#include <fstream>
#include <functional>
#include <filesystem>
#include <memory>
#include <gtest/gtest.h>
#include <regex>
#include <string>
#include <vector>
#include <unistd.h>

namespace {

// The viewers here are found only by the program's own lookups, as a viewer started beside it would be.
using test_trace::Viewer;

TEST(mTrace, a_line_carries_program_instance_thread_time_and_tab_ended_items) {
    Module_Vantorel::Is_Compiled = true;
    Viewer viewer(false);
    EXPECT_EQ(mTrace::Trace_Enabled(), -1);
    mTrace::Trace(std::string("Heat 3"), 5, true, 2.5, false, "");
    std::string line = viewer.Line();
    std::regex format("test_shell C: " + std::to_string(getpid()) + ": " + std::to_string(gettid()) +
                      R"(: \d{8} \d{6}: Heat 3\t5\tTrue\t2\.5\tFalse\t\t)");
    EXPECT_TRUE(std::regex_match(line, format)) << line;
    EXPECT_EQ(line.find('\0'), std::string::npos);

    Module_Vantorel::Is_Compiled = false;
    Module_dependant::Trace_String("*KDR_error_handler2");
    line = viewer.Line();
    EXPECT_NE(line.find("test_shell I: "), std::string::npos) << line;
    EXPECT_TRUE(line.ends_with(": *KDR_error_handler2\t")) << line;
}

// The lookup walks the places a viewer may be at and takes the first whose connection succeeds; each
// lookup starts from no viewer, so one that has gone is not kept.
TEST(mTrace, the_lookup_takes_only_a_place_a_viewer_has_bound) {
    const std::string path = trace::Viewer_Socket_Path();
    const std::string runtime = std::getenv("XDG_RUNTIME_DIR");
    struct Row {
        const char* what;
        std::function<void()> make;
        int16_t found;
    };
    const Row rows[] = {
        {"nothing there", [] {}, 0},
        {"a plain file", [&] { std::ofstream(path) << "x"; }, 0},
        {"a socket file nobody has bound any more", [] { Viewer stale(false); }, 0},
        {"no runtime folder, so no place to look", [] { unsetenv("XDG_RUNTIME_DIR"); }, 0},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.what);
        std::filesystem::remove(path);
        r.make();
        EXPECT_EQ(mTrace::Trace_Reconnect(), r.found);
        setenv("XDG_RUNTIME_DIR", runtime.c_str(), 1);
    }
    std::filesystem::remove(path);
    auto viewer = std::make_unique<Viewer>(false);
    EXPECT_EQ(mTrace::Trace_Reconnect(), -1);
    viewer.reset();
    std::filesystem::remove(path);
    EXPECT_EQ(mTrace::Trace_Reconnect(), 0);
}

TEST(mTrace, the_viewer_is_looked_for_once_until_reconnect) {
    EXPECT_EQ(mTrace::Trace_Enabled(), 0);
    mTrace::Trace("nobody listens");
    Viewer viewer(false);
    mTrace::Trace("still not noticed");
    EXPECT_EQ(mTrace::Trace_Enabled(), 0);
    EXPECT_EQ(viewer.Line(), "");

    EXPECT_EQ(mTrace::Trace_Reconnect(), -1);
    mTrace::Trace("now");
    EXPECT_NE(viewer.Line().find(": now\t"), std::string::npos);
}

TEST(mTrace, a_viewer_that_does_not_read_loses_lines_without_holding_up_the_program) {
    // Were a send to wait for the viewer, these lines would take hours, not a moment.
    Viewer viewer(false);
    ASSERT_EQ(mTrace::Trace_Enabled(), -1);
    const int sent = 2000;
    for (int i = 1; i <= sent; ++i) mTrace::Trace("line", i);
    std::vector<std::string> queued;
    for (std::string line = viewer.Line(); !line.empty(); line = viewer.Line()) queued.push_back(line);
    ASSERT_FALSE(queued.empty());
    ASSERT_LT(queued.size(), static_cast<size_t>(sent));
    EXPECT_TRUE(queued.front().ends_with(": line\t1\t")) << queued.front();

    // The queue has drained: the next lines arrive as they are sent.
    mTrace::Trace("after");
    EXPECT_TRUE(viewer.Line().ends_with(": after\t"));
    mTrace::Trace("next");
    EXPECT_TRUE(viewer.Line().ends_with(": next\t"));
}

TEST(mTrace, a_viewer_that_has_gone_costs_nothing_and_a_new_one_is_found_by_reconnect) {
    auto viewer = std::make_unique<Viewer>(false);
    ASSERT_EQ(mTrace::Trace_Enabled(), -1);
    viewer.reset();
    std::filesystem::remove(trace::Viewer_Socket_Path());
    for (int i = 0; i < 3; ++i) mTrace::Trace("into nothing", i);
    Viewer again(false);
    EXPECT_EQ(mTrace::Trace_Reconnect(), -1);
    mTrace::Trace("back");
    EXPECT_TRUE(again.Line().ends_with(": back\t"));
    EXPECT_EQ(again.Line(), "");
}

}  // namespace
