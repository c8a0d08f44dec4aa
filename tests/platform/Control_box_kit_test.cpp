// The interface kit over its two boards: the simulated one that tests and the developer window drive,
// and a serial adapter's modem lines, here a fake port.
#include "Event_wait.h"
#include "Fake_modem_port.h"
#include "platform/controlbox/Interface_kit.h"
#include "platform/controlbox/Serial_board.h"
#include "platform/controlbox/Serial_modem_port.h"
#include "platform/controlbox/Simulated_board.h"
#include "platform/vb/VbError.h"

#include <QCoreApplication>
#include <gtest/gtest.h>

#include <cerrno>
#include <chrono>
#include <fcntl.h>
#include <memory>
#include <string>
#include <unistd.h>
#include <vector>

using controlbox::Interface_kit;
using controlbox::Modem_port;
using controlbox::Serial_board;
using controlbox::Simulated_board;

namespace {

// What a kit told its owner, one text per event, and the moment of each input change.
struct Heard {
    std::vector<std::string> events;
    std::vector<sys::Moment> moments;
    void Listen(Interface_kit& kit) {
        kit.OnAttach = [this] { events.push_back("attach"); };
        kit.OnDetach = [this] { events.push_back("detach"); };
        kit.OnInputChange = [this](int32_t index, bool state, const sys::Moment& at) {
            events.push_back(std::to_string(index) + (state ? " on" : " off"));
            moments.push_back(at);
        };
    }
};

// A look at the port takes the poll's moment: no later than the moment the look after it begins.
bool In_Order(int32_t earlier, int32_t later) { return sys::Tick_Diff(later, earlier) >= 0; }

class Simulated_kit : public testing::Test {
protected:
    void SetUp() override { Simulated_board::Instance().Reset(); }
    void TearDown() override { Simulated_board::Instance().Reset(); }
};

}  // namespace

TEST_F(Simulated_kit, Reports_attach_inputs_and_detach_and_drives_output_zero) {
    Simulated_board& board = Simulated_board::Instance();
    Interface_kit kit;
    Heard heard;
    heard.Listen(kit);
    EXPECT_TRUE(kit.Simulated());
    EXPECT_NE(kit.Library_Version().find("Phidget COM Library 2.1.6"), std::string::npos);
    EXPECT_NE(kit.Library_Version().find("Phidget21 - Version 2.1.6"), std::string::npos);
    board.Set_Input(2, true);  // before the kit is open: nobody hears it
    kit.Open(0);
    // Not attached: no box, every input reads off, the lamp cannot be switched.
    EXPECT_FALSE(kit.Attached());
    EXPECT_EQ(kit.SerialNumber(), 0);
    EXPECT_FALSE(kit.InputState(2));
    EXPECT_THROW(kit.OutputState(0, true), VbError);
    board.Set_Input(5, true);  // a detached board announces nothing
    board.Attach();
    EXPECT_TRUE(kit.Attached());
    EXPECT_EQ(kit.SerialNumber(), Simulated_board::Simulated_Serial);
    EXPECT_TRUE(kit.InputState(2));
    EXPECT_TRUE(kit.InputState(5));
    board.Set_Input(0, true);
    board.Set_Input(0, true);  // no change, no event
    board.Set_Input(1, true);
    board.Set_Input(0, false);
    std::vector<std::pair<int32_t, bool>> written;
    board.Output_written = [&](int32_t index, bool state) { written.emplace_back(index, state); };
    kit.OutputState(0, true);
    EXPECT_TRUE(kit.OutputState(0));
    EXPECT_TRUE(board.Output(0));
    board.Detach();
    EXPECT_FALSE(kit.Attached());
    EXPECT_FALSE(kit.InputState(1));
    EXPECT_EQ(heard.events, (std::vector<std::string>{"attach", "0 on", "1 on", "0 off", "detach"}));
    EXPECT_EQ(written, (std::vector<std::pair<int32_t, bool>>{{0, true}}));
    // Indexes the kit does not have are errors, not quiet answers.
    for (int32_t index : {-1, Simulated_board::Inputs}) EXPECT_THROW(kit.InputState(index), VbError) << index;
    EXPECT_THROW(kit.OutputState(Simulated_board::Outputs), VbError);
}

TEST_F(Simulated_kit, An_attached_board_attaches_a_kit_at_its_open_and_a_released_kit_hears_nothing) {
    Simulated_board& board = Simulated_board::Instance();
    board.Attach();
    Heard first, second;
    {
        Interface_kit kit;
        first.Listen(kit);
        kit.Open(0);
        Interface_kit other;
        second.Listen(other);
        other.Open(0);
        board.Set_Input(2, true);
    }
    board.Set_Input(2, false);
    EXPECT_EQ(first.events, (std::vector<std::string>{"attach", "2 on"}));
    EXPECT_EQ(second.events, (std::vector<std::string>{"attach", "2 on"}));
}

// Each status line feeds the input the console expects of it; DTR is the lamp. A pulled adapter detaches
// the box, and it attaches again when the port opens again: tried once a second, not at every poll.
TEST(Serial_kit, Modem_lines_map_to_the_inputs_and_dtr_is_output_zero) {
    auto port = std::make_shared<Fake_modem_port::State>();
    port->Set_Lines(Modem_port::DSR);  // the arming switch is on when the box is found
    Interface_kit kit(std::make_shared<Serial_board>(std::make_unique<Fake_modem_port>(port)));
    Heard heard;
    heard.Listen(kit);
    EXPECT_FALSE(kit.Simulated());
    EXPECT_NE(kit.Library_Version().find("Phidget21 - Version 2.1.6"), std::string::npos);
    kit.Open(0);
    ASSERT_TRUE(kit.Attached());
    EXPECT_EQ(kit.SerialNumber(), 4711);
    EXPECT_EQ(kit.InputCount(), 6);
    EXPECT_TRUE(kit.InputState(1));
    EXPECT_EQ(heard.events, (std::vector<std::string>{"attach"}));

    struct Row {
        uint32_t lines;
        std::vector<std::string> events;
    } rows[] = {
        {Modem_port::DSR | Modem_port::CTS, {"0 on"}},
        {Modem_port::DSR | Modem_port::CTS | Modem_port::DCD, {"2 on"}},
        {Modem_port::DSR | Modem_port::RI, {"0 off", "2 off", "5 on"}},
        {Modem_port::DSR | Modem_port::RI, {}},
        {0, {"1 off", "5 off"}},
        {Modem_port::CTS | Modem_port::DSR | Modem_port::DCD | Modem_port::RI, {"0 on", "1 on", "2 on", "5 on"}},
    };
    for (const Row& row : rows) {
        heard.events.clear();
        ASSERT_TRUE(port->Wait_Read(port->Set_Lines(row.lines), Hang_Bound));
        QCoreApplication::processEvents();
        EXPECT_EQ(heard.events, row.events) << row.lines;
        for (int32_t input : {3, 4}) EXPECT_FALSE(kit.InputState(input));
    }
    kit.OutputState(0, true);
    EXPECT_TRUE(kit.OutputState(0));
    EXPECT_TRUE(Wait_For([&] { return port->DTR(); }));
    kit.OutputState(0, false);
    EXPECT_TRUE(Wait_For([&] { return !port->DTR(); }));
    EXPECT_THROW(kit.OutputState(1, true), VbError);

    // Pulled out: detached, inputs read off, the lamp cannot be written; tried again a second later.
    heard.events.clear();
    EXPECT_EQ(kit.Fault(), "");
    const int opens = port->Opens();
    port->Set_Present(false);
    ASSERT_TRUE(Wait_For([&] { return !kit.Attached(); }));
    EXPECT_EQ(kit.Fault(), "No such file or directory");  // why, for the operator
    EXPECT_FALSE(kit.InputState(0));
    EXPECT_THROW(kit.OutputState(0, true), VbError);
    // Two tries while it stays away, a second of polls apart.
    ASSERT_TRUE(Wait_For([&] { return port->Opens() > opens; }));
    const auto first_try = std::chrono::steady_clock::now();
    ASSERT_TRUE(Wait_For([&] { return port->Opens() > opens + 1; }));
    EXPECT_GE(std::chrono::steady_clock::now() - first_try,
              std::chrono::milliseconds(Serial_board::Reopen_Polls * Serial_board::Poll_Interval_ms * 9 / 10));
    EXPECT_FALSE(kit.Attached());
    port->Set_Serial("FT232-A");
    port->Set_Lines(Modem_port::RI);
    port->Set_Present(true);
    ASSERT_TRUE(Wait_For([&] { return kit.Attached(); }));
    EXPECT_EQ(kit.SerialNumber(), 0);  // no number in the adapter's serial text
    EXPECT_EQ(kit.Fault(), "");
    EXPECT_TRUE(kit.InputState(5));
    EXPECT_EQ(heard.events, (std::vector<std::string>{"detach", "attach"}));
}

// The box is read on a thread of its own: a change is stamped when it is read, however long the thread that hears
// it is busy; its changes come in order, once each.
TEST(Serial_kit, A_change_is_stamped_when_the_box_is_read_while_the_hearing_thread_is_busy) {
    auto port = std::make_shared<Fake_modem_port::State>();
    Interface_kit kit(std::make_shared<Serial_board>(std::make_unique<Fake_modem_port>(port)));
    Heard heard;
    heard.Listen(kit);
    kit.Open(0);
    ASSERT_TRUE(kit.Attached());
    heard.events.clear();
    struct Row {
        uint32_t lines;
        std::vector<std::string> events;
    } rows[] = {
        {Modem_port::DCD, {"2 on"}},  // the start button
        {Modem_port::DCD | Modem_port::RI, {"5 on"}},  // the capture switch
        {Modem_port::CTS, {"0 on", "2 off", "5 off"}},
    };
    for (const Row& row : rows) {
        heard.events.clear();
        heard.moments.clear();
        // This thread stays busy, hearing nothing, until the box has read the change and long after.
        const int32_t given = sys::timeGetTime();
        ASSERT_TRUE(port->Wait_Read(port->Set_Lines(row.lines), Hang_Bound));
        const int32_t read_by = sys::timeGetTime();
        for (int look = 0; look < 20; ++look) ASSERT_TRUE(port->Wait_Read(port->Set_Lines(row.lines), Hang_Bound));
        EXPECT_TRUE(heard.events.empty());
        QCoreApplication::processEvents();
        EXPECT_EQ(heard.events, row.events) << row.lines;
        for (const sys::Moment& at : heard.moments) {
            EXPECT_TRUE(In_Order(given, at.tick) && In_Order(at.tick, read_by))
                << "given at " << given << ", read by " << read_by << ", stamped " << at.tick;
        }
    }
}

TEST(Serial_kit, A_port_that_cannot_be_opened_leaves_the_program_without_a_box) {
    auto port = std::make_shared<Fake_modem_port::State>();
    port->Set_Present(false);
    Interface_kit kit(std::make_shared<Serial_board>(std::make_unique<Fake_modem_port>(port)));
    Heard heard;
    heard.Listen(kit);
    kit.Open(0);
    EXPECT_FALSE(kit.Attached());
    EXPECT_EQ(kit.Fault(), "No such file or directory");
    EXPECT_FALSE(kit.InputState(0));
    EXPECT_TRUE(heard.events.empty());
    // A device path that names no port: the real kit is made and simply stays detached.
    std::unique_ptr<Interface_kit> real = Interface_kit::Create("/nonexistent/ttyUSB9");
    real->Open(0);
    EXPECT_FALSE(real->Simulated());
    EXPECT_FALSE(real->Attached());
    EXPECT_FALSE(real->Fault().empty());  // the system's reason, to tell the operator
    EXPECT_TRUE(Interface_kit::Create("")->Simulated());
    EXPECT_EQ(Interface_kit::Create("")->Fault(), "");
}

// A device on the port that sends data (a terminal's echo, a photocell with a serial output): only the
// modem lines are read, and what it sends is never gathered. A pseudo-terminal stands in for the adapter.
TEST(Serial_kit, A_port_that_talks_holds_no_more_than_a_small_buffer) {
    const int device = posix_openpt(O_RDWR | O_NOCTTY | O_NONBLOCK);
    ASSERT_GE(device, 0);
    ASSERT_EQ(grantpt(device), 0);
    ASSERT_EQ(unlockpt(device), 0);
    controlbox::Serial_modem_port port(ptsname(device));
    ASSERT_TRUE(port.Open());
    const std::string chunk(4096, 'x');
    int64_t sent = 0;
    int64_t most_held = 0;
    for (int round = 0; round < 2000 && sent < 4 * 1024 * 1024; ++round) {
        const ssize_t n = write(device, chunk.data(), chunk.size());
        if (n > 0) sent += n;
        QCoreApplication::processEvents();
        most_held = std::max(most_held, port.Held_Input());
        port.Lines();
    }
    port.Close();
    close(device);
    EXPECT_GT(sent, 1024 * 1024);  // the port kept taking what was sent
    EXPECT_LE(most_held, 4096);
}
