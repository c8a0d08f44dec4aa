// The one main of every test executable: the program's own application object (offscreen), a scripted
// dialog service, and for each test the state of a new process and a fresh data and runtime folder, so
// that no test touches the user's own or depends on the tests before it.
#include "Test_dialogs.h"
#include "platform/trace/Trace_viewer.h"
#include "platform/ui/Application.h"
#include "platform/ui/Form.h"
#include "platform/vb/Error_trap.h"
#include "platform/vb/Program_state.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <string>
#include <sys/stat.h>

namespace {

std::filesystem::path root;
std::filesystem::path runtime_root;
std::filesystem::path current;
int counter = 0;

class Per_test_setup : public testing::EmptyTestEventListener {
    void OnTestStart(const testing::TestInfo&) override {
        // Each test starts as a new process would: no error reporter (one a failed test left would call
        // into its locals, gone, already while its windows unload), no window loaded, the program-wide
        // state as the program's start finds it.
        vb::Set_Error_Reporter(nullptr);
        ui::Destroy_All_Forms();
        vb::Reset_Program_State();
        const std::string name = "test-" + std::to_string(++counter);
        current = root / name;
        const std::filesystem::path run = runtime_root / name / "run";
        std::filesystem::create_directories(current / "data");
        std::filesystem::create_directories(run);
        chmod(run.c_str(), 0700);
        setenv("XDG_DATA_HOME", (current / "data").c_str(), 1);
        setenv("XDG_RUNTIME_DIR", run.c_str(), 1);
        Test_dialogs::Instance().Reset();
        ui::Set_Dialog_Service(&Test_dialogs::Instance());
    }
    // Runs before the result is printed, so the test shows as failed.
    void OnTestEnd(const testing::TestInfo&) override { Test_dialogs::Instance().Expect_All_Answers_Used(); }
};

// Text is measured and drawn with the fonts the set-up installs and no others, whatever else the machine
// has: the system's rules (aliases, hinting) stay, every font file but those is left out (a file's name has
// a dot, the folders on the way to it have none).
void Use_Only_Installed_Fonts() {
    const std::filesystem::path config = root / "fonts.conf";
    std::ofstream out(config);
    out << "<?xml version=\"1.0\"?>\n<!DOCTYPE fontconfig SYSTEM \"urn:fontconfig:fonts.dtd\">\n<fontconfig>\n"
           "  <include ignore_missing=\"yes\">/etc/fonts/fonts.conf</include>\n"
           "  <selectfont>\n    <rejectfont><glob>/*.*</glob></rejectfont>\n    <acceptfont>\n";
    for (const char* file : {"DejaVuSans.ttf", "DejaVuSans-Bold.ttf", "DejaVuSansMono.ttf", "DejaVuSansMono-Bold.ttf",
                             "DejaVuSerif.ttf", "DejaVuSerif-Bold.ttf"})
        out << "      <glob>/usr/share/fonts/truetype/dejavu/" << file << "</glob>\n";
    out << "    </acceptfont>\n  </selectfont>\n</fontconfig>\n";
    setenv("FONTCONFIG_FILE", config.c_str(), 1);
}

// Each test's runtime folder holds the trace viewer's socket, whose path a socket's address must hold: where
// the temporary folder's path leaves no room for it, the runtime folders go to a short folder of their own.
std::filesystem::path Runtime_Root() {
    sockaddr_un address;
    const std::filesystem::path longest = root / "test-1000000" / "run" / trace::Viewer_Socket_Name;
    if (trace::Socket_Address(longest.string(), address)) return root;
    std::string tmpl = "/tmp/vantorel-run-XXXXXX";
    return mkdtemp(tmpl.data()) ? std::filesystem::path(tmpl) : root;
}

}  // namespace

std::string Test_folder() { return current.string(); }

int main(int argc, char** argv) {
    if (!std::getenv("QT_QPA_PLATFORM")) setenv("QT_QPA_PLATFORM", "offscreen", 1);
    std::string tmpl = (std::filesystem::temp_directory_path() / "vantorel-test-XXXXXX").string();
    if (!mkdtemp(tmpl.data())) return 2;
    root = tmpl;
    runtime_root = Runtime_Root();
    setenv("XDG_DATA_HOME", (root / "data").c_str(), 1);
    setenv("XDG_RUNTIME_DIR", runtime_root.c_str(), 1);
    // What the libraries cache (GStreamer's list of its plugins) stays out of the account's home as well.
    setenv("XDG_CACHE_HOME", (root / "cache").c_str(), 1);
    Use_Only_Installed_Fonts();

    int result = 0;
    {
        // Gone before the folder is: its fonts are read from the configuration there to the end.
        ui::Application app(argc, argv);
        testing::InitGoogleTest(&argc, argv);
        testing::UnitTest::GetInstance()->listeners().Append(new Per_test_setup);
        result = RUN_ALL_TESTS();
    }
    std::error_code ec;
    std::filesystem::remove_all(root, ec);
    std::filesystem::remove_all(runtime_root, ec);
    return result;
}
